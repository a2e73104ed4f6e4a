// Form NJ-W-3: the figures of the New Jersey employees, the three checks and the parameters.

#include "forms/PayNJW3.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/PayRecords.h"
#include "fixtures/ReportCapture.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// Opens the New Jersey reconciliation worksheet on a client of four employees, drives it through
// three refused prints and one good one, then reads the form's parameters. The figures are annual,
// so Worker fills index 3, and the window adds up only the New Jersey employees with wages. The
// boxes are edited in turn within one window, so each refusal depends on what the step before left
// in them.
const int NJ = StateCodeIndex("NJ") + 1;

EmployeeData Worker(int state, double wages, double tax) {
  EmployeeData e{};
  e.StateRecNum = state;
  e.StateEarning[3] = wages;
  e.StateTax[3] = tax;
  return e;
}

class NJW3Test : public test::TaxFormTest {
protected:
  QString Print(TFrmNJW3& f) {
    Driver.Boxes.clear();
    test::ReportCapture run(Driver, [&] { TestDriver::Click(*f.BtnPrint); });
    const QStringList shown = Messages();
    return shown.isEmpty() ? QString() : shown.front();
  }
};

TEST_F(NJW3Test, FiguresOfTheNewJerseyEmployeesTheirChecksAndTheParameters) {
  CompanyData c = test::SmallCompany();
  c.Address = QStringLiteral("100 Main St");
  c.SuiteNum = QStringLiteral("200");
  c.StateID[NJ - 1] = QStringLiteral("123-456-789/000");
  // The third is of another state and the fourth has no wages, so 2 remain: 30,000 + 12,345.67 =
  // 42,345.67 in wages and 900.50 + 300 = 1,200.50 withheld.
  Open(c, {Worker(NJ, 30000, 900.5), Worker(NJ, 12345.67, 300), Worker(NJ - 1, 5000, 100), Worker(NJ, 0, 0)});
  Show<TFrmNJW3>("TFrmNJW3", [&](TFrmNJW3& f) {
    EXPECT_EQ(f.Caption(), "Form NJ-W-3  State of New Jersey - Annual Reconciliation of Tax Withheld Worksheet");
    EXPECT_EQ(f.TotalEmployees->Text(), "2");
    EXPECT_DOUBLE_EQ(f.TotalIncome->Value(), 42345.67);
    EXPECT_EQ(f.CompAddress->Caption(), "100 MAIN ST STE 200");
    f.TotalEmployees->SetText("0");
    EXPECT_EQ(Print(f), "Box 1 cannot be zero when Box 2 is greater than zero");
    f.TotalEmployees->SetText("2");
    f.TotalIncome->SetValue(0);
    EXPECT_EQ(Print(f), "Box 2 cannot be zero when Box 1 is greater than zero");
    // Box 2 is still 0 from the step before, so only the tax in Box 3 remains to contradict the
    // two zeros.
    f.TotalEmployees->SetText("0");
    EXPECT_EQ(Print(f), "Box 1 and Box 2 cannot be zero when Box 3 is greater than zero");
    EXPECT_TRUE(Project.Executed().isEmpty());
    f.TotalEmployees->SetText("2");
    f.TotalIncome->SetValue(42345.67);
    EXPECT_EQ(Print(f), "");
  });
  auto p = Project.ParamMap("FormNJW3");
  EXPECT_EQ(p["TaxableYear"], "2021");
  EXPECT_EQ(p["FilingYear"], "2022");
  EXPECT_EQ(p["StateID"], "123-456-789/000");
  EXPECT_EQ(p["Address"], "100 MAIN ST STE 200");
  EXPECT_EQ(p["CompName"], "ACME & SONS");
  EXPECT_EQ(p["TotalIncome"], "42,345.67");
  EXPECT_EQ(p["AmountWithheld"], "1,200.50");
  EXPECT_EQ(p["EFile"], "X");
  EXPECT_EQ(p.count("Forms1099"), 0u);
}

} // namespace
} // namespace qx
