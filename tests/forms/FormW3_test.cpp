// Form W-3: the totals of the employees' W-2s and the single-state rule, the check-one
// groups and box 13's shortcut, the checks before printing, and the report handed to the
// project for the file and the filing copy.

#include "forms/FormW3.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormFixture.h"

namespace qx {
namespace {

const int Ytd = 3;

// State number of a state code.
int StateNumber(const char* code) { return StateCodeIndex(QString::fromLatin1(code)) + 1; }

CompanyData NewYorkCompany() {
  CompanyData c = test::SmallCompany();
  c.State = QStringLiteral("NY");
  c.CurrentState = StateNumber("NY");
  c.StateID[c.CurrentState - 1] = QStringLiteral("NY-778899");
  c.SignerName = QStringLiteral("Ann Boss");
  c.SignerTitle = QStringLiteral("Owner");
  c.PhoneNumber = QStringLiteral("(212) 555-0100");
  return c;
}

EmployeeData Worker(const QString& last, const char* state, double wages) {
  EmployeeData e{};
  e.FirstName = QStringLiteral("Pat");
  e.LastName = last;
  e.StateName = QString::fromLatin1(state);
  e.StateRecNum = StateNumber(state);
  e.FedEarnings[Ytd] = wages;
  e.FICAEarnings[Ytd] = wages;
  e.MedEarnings[Ytd] = wages;
  return e;
}

EmployeeData Ann() {
  EmployeeData e = Worker(QStringLiteral("O'Neil"), "NY", 45000);
  e.FederalTax[Ytd] = 4200;
  e.FICAEarnings[Ytd] = 48000;
  e.Tips[Ytd] = 2000;
  e.FICATax[Ytd] = 2976;
  e.MedEarnings[Ytd] = 48000;
  e.MedicareTax[Ytd] = 696;
  return e;
}

class FormW3Test : public test::TaxFormTest {
protected:
  void TearDown() override {
    W3SingleState = false;
    TaxFormTest::TearDown();
  }
};

TEST_F(FormW3Test, TotalsAreTheSumsOfTheW2BoxesAndTheCurrentEmployeeStays) {
  EmployeeData ann = Ann();
  ann.AllocatedTip[Ytd] = 30;
  ann.DepCareBen[Ytd] = 1000;
  ann.PensionPlans[Ytd] = 3500;
  ann.NonQualPlan[Ytd] = 500;
  ann.StateEarning[Ytd] = 45000;
  ann.StateTax[Ytd] = 1800;
  ann.CityEarnings[Ytd] = 45000;
  ann.CityTax[Ytd] = 900;
  ann.TPSPFICATax[Ytd] = 62;
  ann.TPSPMedicareTax[Ytd] = 14.5;
  EmployeeData bo = Worker(QStringLiteral("Ruiz"), "NJ", 20000.25);
  bo.Tips[Ytd] = 100;
  bo.FICATax[Ytd] = 1240;
  bo.FW2Box16Amt = 500;
  bo.FW2Box17Amt = 20;
  bo.FW2Box18Amt = 300;
  bo.FW2Box19Amt = 10;
  CompanyData company = NewYorkCompany();
  company.FW3Box18 = 7; // typed in an earlier showing: recomputed
  Open(company, {ann, bo});
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.SetCurrentRecord(2);
  employees.GetRec();

  TFrmW3::CalcFields();

  const CompanyData& c = CompanyRec;
  const double expected[12] = {65000.25, 4200, 46000 + 19900.25, 2976 + 62 + 1240, 68000.25, 696 + 14.5,
                               2100,     30,   0,                1000,              500,      3000};
  for (int n = 1; n <= 12; ++n) EXPECT_DOUBLE_EQ(c.FW3Amount[n - 1], expected[n - 1]) << "box " << n;
  EXPECT_DOUBLE_EQ(c.FW3Box16, 45500);
  EXPECT_DOUBLE_EQ(c.FW3Box17, 1820);
  EXPECT_DOUBLE_EQ(c.FW3Box18, 45300);
  EXPECT_DOUBLE_EQ(c.FW3Box19, 910);
  EXPECT_TRUE(c.FW3ChkMark[12]); // third-party sick pay
  EXPECT_FALSE(W3SingleState);
  EXPECT_EQ(employees.CurrentRecord(), 2);
  EXPECT_EQ(EmployeeRec.LastName.Get(), "Ruiz");
}

TEST_F(FormW3Test, SingleStateOnlyWhenEveryW2StateIsTheCompanys) {
  struct Case {
    const char* State;
    const char* SecondState;
    double SickPayTax;
    bool Single;
  };
  const Case cases[] = {
      {"NY", "", 0, true},    {"NJ", "", 0, false},   {"NY", "NJ", 0, false},
      {"NY", "NY", 0, true},  {"NY", "", -5, true}, // a correction lowering sick-pay tax marks nothing
  };
  for (const Case& k : cases) {
    EmployeeData e = Worker(QStringLiteral("Lee"), k.State, 100);
    e.FW2Box15Text = QString::fromLatin1(k.SecondState);
    e.TPSPFICATax[Ytd] = k.SickPayTax;
    Open(NewYorkCompany(), {e});
    W3SingleState = !k.Single;
    TFrmW3::CalcFields();
    EXPECT_EQ(W3SingleState, k.Single) << k.State << "/" << k.SecondState;
    EXPECT_FALSE(CompanyRec.FW3ChkMark[12]) << k.State;
  }
}

} // namespace
} // namespace qx
