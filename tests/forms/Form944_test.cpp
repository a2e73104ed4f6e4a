// Form 944: the monthly liability from the posted periods, line 13's boxes, the small
// employer who prints without monthly figures, and the voucher's address.

#include "forms/Form944.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayAutomatic.h"
#include "core/PayCompute.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/PayRecords.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/SampleRecords.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

#include <QDate>

#include <algorithm>
#include <cstring>
#include <string>

namespace qx {
namespace {

int Item(const char* group) {
  for (int i = 0; i < NumHistoryItems; ++i)
    if (std::strcmp(AmountGroupName(i), group) == 0) return i;
  return -1;
}

// An employee paid in the first count posted periods: per period FICA 62 + 62, Medicare
// 14.50 + 14.50 and federal tax 100.
EmployeeData PaidInPeriods(int count) {
  EmployeeData e{};
  for (int k = 0; k < count; ++k) {
    e.PPPAmount[Item("FICATax")][k] = 62;
    e.PPPAmount[Item("FICALib")][k] = 62;
    e.PPPAmount[Item("MedicareTax")][k] = 14.5;
    e.PPPAmount[Item("MedicareLib")][k] = 14.5;
    e.PPPAmount[Item("FederalTax")][k] = 100;
  }
  return e;
}

class Form944Test : public test::TaxFormTest {
protected:
  TModalResult Show(const std::function<void(TFrm944&)>& handler) {
    return TaxFormTest::Show<TFrm944>("TFrm944", handler);
  }
};

TEST_F(Form944Test, MonthlyLiabilityFromThePayDatesOfThePostedPeriods) {
  CompanyData c = test::SmallCompany();
  c.PPPCount = 4;
  const char* const payDates[] = {"01/15/2021", "01/29/2021", "03/31/2021", "13/45/2021"};
  for (int k = 0; k < 4; ++k) c.PPPPayDate[k] = QString::fromLatin1(payDates[k]);
  Open(c, {PaidInPeriods(4), PaidInPeriods(4)});
  Show([&](TFrm944& f) {
    EXPECT_DOUBLE_EQ(f.F944TaxLib[1]->Value(), 1012);
    EXPECT_DOUBLE_EQ(f.F944TaxLib[2]->Value(), 0);
    EXPECT_DOUBLE_EQ(f.F944TaxLib[3]->Value(), 506);
    for (int m = 4; m <= 12; ++m) EXPECT_DOUBLE_EQ(f.F944TaxLib[m]->Value(), 0) << m;
    EXPECT_DOUBLE_EQ(f.F944TotalLib->Value(), 1518);
    // A typed month counts in 13m at once.
    f.F944TaxLib[2]->SetValue(2);
    f.BtnCalculateClick();
    EXPECT_DOUBLE_EQ(f.F944TotalLib->Value(), 1520);
  });
}

std::string Cents(double amount) { return QString::number(RoundToPlaces(amount, 2), 'f', 2).toStdString(); }

// A check's federal deposit taxes worked out from its wages, the wages paid before it in the
// year and the 2021 rates: social security 6.2 % each side up to 142,800 of wages, Medicare
// 1.45 % each side, and the employee's additional 0.9 % on wages above 200,000.
double DepositTaxes(double wages, double paidBefore, double federalTax) {
  const double socialSecurityWages = std::clamp(142800 - paidBefore, 0.0, wages);
  const double wagesAbove200000 = std::clamp(paidBefore + wages - 200000, 0.0, wages);
  return federalTax + 2 * RoundToPlaces(socialSecurityWages * 0.062, 2) + 2 * RoundToPlaces(wages * 0.0145, 2) +
         RoundToPlaces(wagesAbove200000 * 0.009, 2);
}

// A year posted one pay date at a time, each check computed by the program's calculation and
// stored as posting stores it. One employee is paid the wages of the table, the other 1,000
// each time.
TEST_F(Form944Test, EachMonthIsTheDepositTaxesOfItsChecksAndLine13mIsLine9) {
  const struct {
    const char* PayDate;
    double Wages;
  } periods[] = {
      {"01/15/2021", 50000}, // January: nobody near 200,000
      {"01/29/2021", 50000},
      {"06/15/2021", 60000}, // June: past the social security base, still under 200,000
      {"07/15/2021", 60000}, // July: crosses 200,000, 20,000 above it
      {"12/15/2021", 30000}, // December: wholly above 200,000
  };
  FederalRec = test::ShippedFederalTable();
  CompanyData c = test::SmallCompany();
  std::vector<EmployeeData> staff = {test::ProcessedEmployee(1, 0), test::ProcessedEmployee(2, 0)};
  double paidBefore[] = {0, 0};
  double expected[13] = {};
  for (const auto& period : periods) {
    c.PayDateFrom = c.PayDateTo = c.PayDate = QString::fromLatin1(period.PayDate);
    ++c.PPPCount;
    CompanyRec = c;
    const int month = QDate::fromString(period.PayDate, "MM/dd/yyyy").month();
    for (std::size_t i = 0; i < staff.size(); ++i) {
      const double wages = i == 0 ? period.Wages : 1000;
      EmployeeRec = staff[i];
      EmployeeRec.RegularTime = 40;
      EmployeeRec.RegularRate = wages / 40;
      CalculatePayroll();
      expected[month] += DepositTaxes(wages, paidBefore[i], EmployeeRec.FederalTax[colCurrent]);
      paidBefore[i] += wages;
      SavePriorPeriod();
      int paid = 0;
      PostEmployeeToDate(MonthInQuarter(month), paid);
      ClearEmployeeColumn(EmployeeRec, colCurrent + 1);
      staff[i] = EmployeeRec;
    }
    c = CompanyRec;
  }
  Open(c, staff);
  AnswerCopyDialog(false);
  Show([&](TFrm944& f) {
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(Cents(f.F944TaxLib[m]->Value()), Cents(expected[m])) << "month " << m;
    const std::string line9 = Cents(f.F944Amount[16]->Value());
    EXPECT_EQ(Cents(f.F944TotalLib->Value()), line9);
    const test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnPrint); });
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    EXPECT_TRUE(run.Previewed);
    auto form = Project.ParamMap("Form944");
    EXPECT_EQ(form["F944ChkMark5"], "X");
    EXPECT_EQ(form["F944TotalLib"].toStdString(), line9);
  });
}

TEST_F(Form944Test, SmallEmployerPrintsWithoutMonthlyFigures) {
  CompanyData c = test::SmallCompany();
  c.F944Amount13 = 2499.99; // line 6: line 9 is 2,499.99
  c.SuiteNum = QStringLiteral("4B");
  c.F944Amount17 = 1000;   // 10a
  Open(c, {EmployeeData{}});
  AnswerCopyDialog(true, false);
  Show([&](TFrm944& f) {
    EXPECT_DOUBLE_EQ(f.F944Amount[16]->Value(), 2499.99);
    EXPECT_TRUE(f.ChkMark[4]->Checked());
    EXPECT_FALSE(f.ChkMark[5]->Checked());
    TestDriver::Click(*f.BtnPrint);
    EXPECT_TRUE(Messages().isEmpty());
    PrintLog(f);
    EXPECT_EQ(Project.Executed(), QStringList({"Form944", "Form944V"}));
    auto form = Project.ParamMap("Form944");
    EXPECT_EQ(form["F944ChkMark4"], "X");
    EXPECT_EQ(form.count("F944TotalLib"), 0u);
    EXPECT_EQ(form["F944COBRANum"], "0");
    EXPECT_EQ(form["F944Amount18"], "1499.99");
    auto voucher = Project.ParamMap("Form944V");
    EXPECT_EQ(voucher["F944VBalDue1"], "1499");
    EXPECT_EQ(voucher["F944VBalDue2"], "99");
    EXPECT_EQ(voucher["Address"], "12 ELM ST STE 4B");
    // From 2,500.00 on the monthly figures are required and printed.
    f.F944Amount[13]->SetValue(2500);
    f.BtnCalculateClick();
    EXPECT_TRUE(f.ChkMark[5]->Checked());
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Messages(),
              QStringList({"Unable to print Form 944.~Line 9 does not equal line 13m (Total liability for year)."}));
    f.F944TaxLib[12]->SetValue(2500);
    f.BtnCalculateClick();
    Project.Log.clear();
    PrintLog(f);
    form = Project.ParamMap("Form944");
    EXPECT_EQ(form["F944TaxLib12"], "2500.00");
    EXPECT_EQ(form["F944TotalLib"], "2500.00");
    EXPECT_EQ(form.count("F944TaxLib1"), 0u);
  });
}

TEST_F(Form944Test, OverpaymentAndHelpMessages) {
  CompanyData c = test::SmallCompany();
  c.F944Amount17 = 1; // 10a 1.00 over a zero return
  Open(c, {EmployeeData{}});
  Show([&](TFrm944& f) {
    TestDriver::Click(*f.BtnPrint);
    TestDriver::Click(*f.BtnHelp);
    EXPECT_EQ(Messages(), QStringList({"Unable to print Form 944.~Line 12 shows an overpayment, however, you have "
                                       "notchecked to have it applied to next return or refunded.",
                                       "The IRS Instructions are not available"}));
  });
}

} // namespace
} // namespace qx
