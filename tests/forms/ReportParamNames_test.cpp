// Every parameter a form sends is one its report prints: the names against params.txt of
// the report project's tables, for each report the tables list.

#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/ScheduleB.h"

#include "common/CheckBoxEdit.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "forms/TaxFormFixture.h"
#include "taxforms/TaxFormTable.h"

#include <set>

namespace qx {
namespace {

// A company whose every form line and box is filled, with a designee, a signer and a
// preparer, so that each form sends all it can.
CompanyData FilledCompany() {
  CompanyData c = test::SmallCompany();
  c.Designee = true;
  c.DesigneeName = QStringLiteral("Bo");
  c.DesigneePhone = QStringLiteral("330-555-0102");
  c.DesigneePIN = QStringLiteral("12345");
  c.SignerName = QStringLiteral("Ann Lee");
  c.SignerTitle = QStringLiteral("Owner");
  c.SignForm = c.PrintDate = true;
  c.PhoneNumber = QStringLiteral("330-555-0101");
  for (double& a : c.F941Amount) a = 1;
  for (double& a : c.F941_Amount) a = 1;
  c.F941Amount[11] = 1000; // 5f: a balance due, so the voucher prints
  for (double* month : {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3})
    for (int d = 0; d < 32; ++d) month[d] = 1;
  c.TaxLibQtr = 1;
  c.F941ChkMark7 = c.F941ChkMark8 = c.F941ChkMark9 = true;
  c.F941EndDate = QStringLiteral("06/30/2021");
  c.F941COBRANum = 2;
  c.F940SchAChk1 = c.F940Type1 = c.F940Type2 = c.F940Type3 = c.F940Type4 = true;
  c.F940StateCode = QStringLiteral("VI");
  for (double& a : c.F940Amount) a = 1000;
  c.F940Amount[10] = 0; // nothing deposited: a balance due
  for (ByteBool& s : c.F940States) s = true;
  for (double& w : c.F940CRWages) w = 1;
  c.F944Amount13 = 5000;
  c.F944ChkMark6 = true;
  c.F944EndDate = QStringLiteral("12/31/2021");
  for (double& a : c.F944_Amount) a = 1;
  c.F944Amount36 = c.F944Amount37 = c.F944Amount38 = 1;
  return c;
}

class ReportParamNamesTest : public test::TaxFormTest {};

TEST_F(ReportParamNamesTest, EverySentNameIsPrintedByItsReport) {
  PreparerRec.PrepName = QStringLiteral("Pat Doe");
  PreparerRec.FirmName = QStringLiteral("Doe Tax");
  PreparerRec.SignForm = PreparerRec.PrintDate = PreparerRec.SelfEmp = true;
  EmployeeData e{};
  e.FedEarnings[2] = e.FedEarnings[3] = 10000;
  e.FUTAEarnings[3] = 7000;
  Open(FilledCompany(), {e});
  for (bool filing : {true, false}) {
    FilingCopy = filing;
    TaxFormTest::Show<TFrm941>("TFrm941", [&](TFrm941& f) { PrintLog(f); });
    TaxFormTest::Show<TFrmScheduleB>("TFrmScheduleB", [&](TFrmScheduleB& f) { PrintLog(f); });
    TaxFormTest::Show<TFrm940>("TFrm940", [&](TFrm940& f) { PrintLog(f); });
    TaxFormTest::Show<TFrm944>("TFrm944", [&](TFrm944& f) {
      f.ChkMark[4]->SetChecked(false); // box 5: the months print too
      PrintLog(f);
    });
  }
  const taxforms::ParamSet listed = taxforms::ReadParams(QStringLiteral(QX_TAXFORMS_DIR));
  std::map<QString, std::set<QString>> sent;
  QString report;
  for (const QString& entry : Project.Log) {
    if (entry.startsWith("Select ")) report = entry.mid(7);
    else if (entry.startsWith("Set ")) sent[report].insert(entry.mid(4, entry.indexOf('=') - 4));
  }
  for (const char* expected : {"Form941", "Form941V", "ScheduleB", "Form940", "Form940V", "ScheduleA", "Form944",
                               "Form944V"})
    EXPECT_TRUE(sent.count(expected)) << expected;
  ASSERT_TRUE(listed.contains("ScheduleB"));
  for (const auto& [name, names] : sent) {
    if (!listed.contains(name)) continue; // its table is not written yet
    const QStringList& printed = listed[name].Names;
    for (const QString& param : names) EXPECT_TRUE(printed.contains(param)) << name.toStdString() << ": " << param.toStdString();
  }
}

} // namespace
} // namespace qx
