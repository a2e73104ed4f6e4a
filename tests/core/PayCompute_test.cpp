// The paycheck as a whole and the front of the chain: pay items, gross pay and the ten
// taxable-wage bases, recurring entries, the user-defined fields and the check totals.

#include "core/PayCompute.h"

#include "core/PayUtil.h"
#include "fixtures/PayrollCase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

constexpr int Cur = colCurrent;
constexpr int Ytd = colYearToDate;

// Parameterised cases print as their names.
template <class Case>
  requires requires(const Case& c) { c.Name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

// A company in state 5 with employer unemployment 2.7 % on 9000.
void CompanyWithStateUnemployment() {
  CompanyRec.CurrentState = 5;
  CompanyRec.UnempTaxRate[4] = 2.7;
  CompanyRec.UnempMaxWage[4] = 9000;
}

TEST(PayComputeTest, WeeklySingleEmployeeAtFortyHours) {
  EmployeeData& e = test::StartPayrollCase();
  CompanyWithStateUnemployment();
  e.RegularRate = 25;
  e.RegularTime = 40;
  CalculatePayroll();
  EXPECT_EQ(e.GrossWages[Cur], 1000);
  EXPECT_EQ(e.FederalTax[Cur], 87);
  EXPECT_EQ(e.FICATax[Cur], 62.00);
  EXPECT_EQ(e.MedicareTax[Cur], 14.50);
  EXPECT_EQ(e.FUTALib[Cur], 6.00);
  EXPECT_EQ(e.UnempLib[Cur], 27.00);
  EXPECT_EQ(e.StateTax[Cur], 0);
  EXPECT_EQ(e.CityTax[Cur], 0);
  EXPECT_EQ(e.TotalDeduct[Cur], 163.50);
  EXPECT_EQ(e.NetPay[Cur], 836.50);
  EXPECT_EQ(e.TotalLib[Cur], 62.00 + 14.50 + 6.00 + 27.00);
}

TEST(PayComputeTest, PayItemsAreRateTimesHoursRoundedToCents) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 20.125; // exact in binary: x 1 hour is a true half cent
  e.RegularTime = 40;
  e.HolidayTime = 8;
  e.VacationTime = 1;
  e.SickTime = 2;
  e.OverTimeRate = 30.3333;
  e.OverTime = 3;
  e.OtherRate = 2.675; // stored just below 2.675, but the pay is the product as written
  e.OtherTime = 1;
  CalcGrossAndTaxableWages();
  EXPECT_EQ(e.Wages[Cur], 805);
  EXPECT_EQ(e.HolidayPay[Cur], 161);
  EXPECT_EQ(e.VacationPay[Cur], 20.13);
  EXPECT_EQ(e.SickPay[Cur], 40.25);
  EXPECT_EQ(e.OverTimePay[Cur], 91.00);
  EXPECT_EQ(e.OtherTimePay[Cur], 2.68);
  e.RegularRate = 15.05;
  e.RegularTime = 1.9; // 28.595, which the binary product puts just below
  CalcGrossAndTaxableWages();
  EXPECT_EQ(e.Wages[Cur], 28.60);
}

// Which of the ten bases an amount reaches, with a state and a city that treat no plan as
// pre-tax unless a case says so.
struct BasesCase {
  const char* Name;
  void (*Setup)(EmployeeData&);
  double Gross, Fed, State, City, Fica, Futa, Unemp;
};

const BasesCase BasesCases[] = {
    {"dependent care is pay but taxed nowhere", [](EmployeeData& e) { e.DepCareBen[Cur] = 100; },
     1100, 1000, 1000, 1000, 1000, 1000, 1000},
    {"group-term life cost is taxable but not pay and not FUTA wages", [](EmployeeData& e) { e.GTLIAmount[Cur] = 20; },
     1000, 1020, 1020, 1020, 1020, 1000, 1000},
    {"a 401(k) deferral the state does not allow stays in state wages", [](EmployeeData& e) { e.Plan401k[Cur] = 50; },
     1000, 950, 1000, 1000, 1000, 1000, 1000},
    {"a 401(k) deferral the state allows leaves state wages",
     [](EmployeeData& e) {
       e.Plan401k[Cur] = 50;
       StateRec.Allow401k = true;
     },
     1000, 950, 950, 1000, 1000, 1000, 1000},
    {"a cafeteria plan the state does not allow",
     [](EmployeeData& e) {
       e.UserDeduct1[Cur] = 30;
       e.UserCafePlan[0] = true;
     },
     1000, 970, 1000, 1000, 970, 970, 1000},
    {"a cafeteria plan the state and city allow",
     [](EmployeeData& e) {
       e.UserDeduct2[Cur] = 30;
       e.UserCafePlan[1] = true;
       StateRec.AllowCafPlan = true;
       CityRec.AllowCafPlan = true;
     },
     1000, 970, 970, 970, 970, 970, 1000},
    {"a tax-deferred deduction leaves federal and state wages only",
     [](EmployeeData& e) {
       e.UserDeduct5[Cur] = 40;
       e.UserTaxDefr[4] = true;
     },
     1000, 960, 960, 1000, 1000, 1000, 1000},
    {"a tax-exempt user earning leaves every base",
     [](EmployeeData& e) {
       e.UserPay3[Cur] = 60;
       e.UserTaxExemp[2] = true;
     },
     1060, 1000, 1000, 1000, 1000, 1000, 1000},
    {"a tax-exempt user deduction leaves every base",
     [](EmployeeData& e) {
       e.UserDeduct1[Cur] = 25;
       e.UserTaxExemp[5] = true;
     },
     1000, 975, 975, 975, 975, 975, 975},
    {"a fringe benefit is pay, taxed except by FUTA", [](EmployeeData& e) { e.FringeBen[Cur] = 10; },
     1010, 1010, 1010, 1010, 1010, 1000, 1010},
    {"third-party sick pay is taxable, not pay", [](EmployeeData& e) { e.TPSPTaxable[Cur] = 100; },
     1000, 1100, 1100, 1100, 1100, 1100, 1000},
};

class TaxableBasesTest : public testing::TestWithParam<BasesCase> {};

TEST_P(TaxableBasesTest, AmountsReachTheirBases) {
  const BasesCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.CityRecNum = 2; // a city table, so that its flags count
  e.RegularRate = 25;
  e.RegularTime = 40;
  c.Setup(e);
  CalcGrossAndTaxableWages();
  EXPECT_DOUBLE_EQ(e.GrossWages[Cur], c.Gross);
  EXPECT_DOUBLE_EQ(e.FedEarnings[Cur], c.Fed);
  EXPECT_DOUBLE_EQ(e.StateEarning[Cur], c.State);
  EXPECT_DOUBLE_EQ(e.CityEarnings[Cur], c.City);
  EXPECT_DOUBLE_EQ(e.FICAEarnings[Cur], c.Fica);
  EXPECT_DOUBLE_EQ(e.MedEarnings[Cur], c.Fica);
  EXPECT_DOUBLE_EQ(e.FUTAEarnings[Cur], c.Futa);
  for (const AmountItem* base : {&e.UnempEarning, &e.DisbEarnings, &e.UICompWages, &e.DICompWages})
    EXPECT_DOUBLE_EQ((*base)[Cur], c.Unemp);
}

INSTANTIATE_TEST_SUITE_P(PayComputeTest, TaxableBasesTest, testing::ValuesIn(BasesCases));

TEST(PayComputeTest, TipsLeaveGrossPayWhenTheCompanyExcludesThemButStayTaxed) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.Tips[Cur] = 50;
  RunTaxChain();
  const double netWithTips = e.NetPay[Cur];
  EXPECT_EQ(e.GrossWages[Cur], 1000);
  EXPECT_EQ(e.FedEarnings[Cur], 1050);
  EXPECT_EQ(e.FICAEarnings[Cur], 1050);
  EXPECT_EQ(e.MedEarnings[Cur], 1050);

  CompanyRec.IncludeTips = true;
  RunTaxChain();
  EXPECT_EQ(e.GrossWages[Cur], 1050);
  EXPECT_DOUBLE_EQ(e.NetPay[Cur], netWithTips + 50);
}

TEST(PayComputeTest, TheCheckDeductsTheNonQualifiedPlanAsPostingDoes) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.Plan401kPct = 4;
  e.RNonQualPlan = 25;
  e.RHealthIns = 12.5;
  CalculatePayroll();
  EXPECT_DOUBLE_EQ(e.PensionPlans[Cur], 40 + 25);
  EXPECT_DOUBLE_EQ(e.FedEarnings[Cur], 960); // the non-qualified plan stays taxable
  const EmployeeData calculated = e;
  RecalcEmployeeTotals(1); // what posting stores
  for (const auto total : {&EmployeeData::GrossWages, &EmployeeData::PensionPlans, &EmployeeData::TotalDeduct,
                           &EmployeeData::NetPay, &EmployeeData::TotalLib})
    EXPECT_EQ((e.*total)[Cur], (calculated.*total)[Cur]);
}

TEST(PayComputeTest, NetPayMayBeNegative) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 10;
  e.RegularTime = 1;
  e.RHealthIns = 50;
  CalculatePayroll();
  EXPECT_LT(e.NetPay[Cur], 0);
  EXPECT_DOUBLE_EQ(e.NetPay[Cur], 10 - e.TotalDeduct[Cur]);
}

struct WithholdingCase {
  const char* Name;
  std::function<void(EmployeeData&)> Setup;
  double Federal, State, City;
};

// A weekly single employee paid 1000, in a state that takes 2 % and a city that takes 1 %:
// 87.00, 20.00 and 10.00 are withheld before any additional amount. An additional amount is
// never negative, but a record may hold one (another tool wrote it, or an older version
// took one): no withholding from positive wages then goes below 0.
const WithholdingCase WithholdingCases[] = {
    {"AdditionalAmountsAreAdded",
     [](EmployeeData& e) {
       e.FedAddTax = 10;
       e.StAddTax = 1.5;
       e.CityAddTax = 2;
     },
     97, 21.5, 12},
    {"FederalNegativeAdditionalAboveTheTax",
     [](EmployeeData& e) {
       e.FW4Box3 = 2000; // 49.00 before the additional amount
       e.FedAddTax = -50;
     },
     0, 20, 10},
    {"FederalNegativeAdditional", [](EmployeeData& e) { e.FedAddTax = -500; }, 0, 20, 10},
    {"FederalExemptFromWithholding",
     [](EmployeeData& e) {
       e.FedWithExempt = true;
       e.FedAddTax = -500;
     },
     0, 20, 10},
    {"StateNegativeAdditional", [](EmployeeData& e) { e.StAddTax = -500; }, 87, 0, 10},
    {"StateExemptFromWithholding",
     [](EmployeeData& e) {
       e.StWithExempt = true;
       e.StAddTax = -5;
     },
     87, 0, 10},
    {"CityNegativeAdditional", [](EmployeeData& e) { e.CityAddTax = -500; }, 87, 20, 0},
};

class WithholdingTest : public testing::TestWithParam<WithholdingCase> {};

TEST_P(WithholdingTest, NeverBelowZeroOnPositiveWages) {
  const WithholdingCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  StateRec.S_ButNotOver[0] = CityRec.S_ButNotOver[0] = 999999999999;
  StateRec.S_TaxRate[0] = 2;
  CityRec.S_TaxRate[0] = 1;
  e.CityRecNum = 2;
  e.RegularRate = 25;
  e.RegularTime = 40;
  c.Setup(e);
  RunTaxChainWithUserFields();
  EXPECT_EQ(e.FederalTax[Cur], c.Federal);
  EXPECT_DOUBLE_EQ(e.StateTax[Cur], c.State);
  EXPECT_DOUBLE_EQ(e.CityTax[Cur], c.City);
  EXPECT_DOUBLE_EQ(e.NetPay[Cur], 1000 - 62 - 14.5 - c.Federal - c.State - c.City);
}

INSTANTIATE_TEST_SUITE_P(PayComputeTest, WithholdingTest, testing::ValuesIn(WithholdingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Manual entry corrects an overpaid check with negative wages: the taxes the calculation
// gives back stay negative, and so does a withholding typed back by hand.
TEST(PayComputeTest, ACorrectionOfNegativeWagesKeepsItsNegativeTaxes) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = -40;
  RunTaxChainWithUserFields();
  EXPECT_EQ(e.GrossWages[Cur], -1000);
  EXPECT_EQ(e.MedicareTax[Cur], -14.5);
  EXPECT_EQ(e.FederalTax[Cur], 0);
  e.FederalTax[Cur] = -87;
  RecalcEmployeeTotals(colCurrent + 1, colCurrent + 1); // manual entry's Calculate
  EXPECT_EQ(e.FederalTax[Cur], -87);
  EXPECT_DOUBLE_EQ(e.NetPay[Cur], -1000 + 14.5 + 87);
}

TEST(PayComputeTest, RecurringEntriesFillFieldsWithACaptionWithinTheirMaximum) {
  EmployeeData& e = test::StartPayrollCase();
  CompanyRec.UserEarnings1 = QStringLiteral("Shift bonus");
  CompanyRec.UserDeduct1 = QStringLiteral("Union dues");
  CompanyRec.UserLib2 = QStringLiteral("Pension match");
  e.RDepCareBen = 100;
  e.RFringeBen = 10;
  e.RGTLIAmount = 7;
  e.RHealthIns = 20;
  e.RNonQualPlan = 30;
  e.RUserPay1 = 40;
  e.RUserPay2 = 44; // no caption: not applied
  e.UserPay2[Cur] = 5;
  e.RUserDeduct1 = 50;
  e.UserMaxAmt[5] = 500;
  e.UserDeduct1[Ytd] = 480;
  e.RUserLib2 = 60;
  ApplyRecurringEntries();
  EXPECT_EQ(e.DepCareBen[Cur], 100);
  EXPECT_EQ(e.FringeBen[Cur], 10);
  EXPECT_EQ(e.GTLIAmount[Cur], 7);
  EXPECT_EQ(e.HealthIns[Cur], 20);
  EXPECT_EQ(e.NonQualPlan[Cur], 30);
  EXPECT_EQ(e.UserPay1[Cur], 40);
  EXPECT_EQ(e.UserPay2[Cur], 5);
  EXPECT_EQ(e.UserDeduct1[Cur], 20);
  EXPECT_EQ(e.UserLib2[Cur], 60);

  e.GTLIAutoCalc = true; // the cost is computed, not copied
  e.GTLIAmount[Cur] = 3;
  ApplyRecurringEntries();
  EXPECT_EQ(e.GTLIAmount[Cur], 3);
}

// One pass of the user fields on last pass's results: wages 800 (40 h at 20, 5 more hours
// of other time), gross 1000, net 700, federal wages 900, Medicare wages 950.
struct ActionCase {
  int Field; // 1..15
  int Action;
  double Multiplier;
  double Before;
  double After;
};

const ActionCase ActionCases[] = {
    {1, 1, 10, 0, 80},             // % of regular wages
    {1, 2, 10, 100, 90},           // earnings: % of gross without itself
    {6, 2, 10, 100, 100},          // deductions: % of all gross
    {11, 3, 2.5, 0, 100},          // x regular hours
    {12, 4, 2, 0, 90},             // x total hours
    {7, 5, 10, 50, 75},            // deductions: % of net with itself
    {13, 5, 10, 50, 70},           // liabilities: % of net
    {8, 6, 5, 0, 45},              // % of federal wages
    {14, 7, 2, 0, 19},             // % of Medicare wages
    {2, 7, 0.3333, 0, 3.17},       // rounded to cents
    {9, 8, 99, 12.346, 12.35},     // an unknown code keeps the amount, rounded
    {9, 0, 99, 12.346, 12.346},    // no action: kept as it is
    {10, 200, 99, 12.346, 12.346}, // a code above 127 counts as none
};

constexpr AmountItem EmployeeData::*UserFieldAmounts[] = {
    &EmployeeData::UserPay1,    &EmployeeData::UserPay2,    &EmployeeData::UserPay3,    &EmployeeData::UserPay4,
    &EmployeeData::UserPay5,    &EmployeeData::UserDeduct1, &EmployeeData::UserDeduct2, &EmployeeData::UserDeduct3,
    &EmployeeData::UserDeduct4, &EmployeeData::UserDeduct5, &EmployeeData::UserLib1,    &EmployeeData::UserLib2,
    &EmployeeData::UserLib3,    &EmployeeData::UserLib4,    &EmployeeData::UserLib5,
};

void PrintTo(const ActionCase& c, std::ostream* os) {
  *os << "field " << c.Field << " action " << c.Action << " x " << c.Multiplier;
}

class UserActionTest : public testing::TestWithParam<ActionCase> {};

TEST_P(UserActionTest, FieldFollowsItsAction) {
  const ActionCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 20;
  e.RegularTime = 40;
  e.OtherTime = 5;
  e.Wages[Cur] = 800;
  e.GrossWages[Cur] = 1000;
  e.NetPay[Cur] = 700;
  e.FedEarnings[Cur] = 900;
  e.MedEarnings[Cur] = 950;
  e.UserAction[c.Field - 1] = std::uint8_t(c.Action);
  e.UserAmount[c.Field - 1] = c.Multiplier;
  AmountItem& field = e.*UserFieldAmounts[c.Field - 1];
  field[Cur] = c.Before;
  ApplyUserFieldActions();
  EXPECT_DOUBLE_EQ(field[Cur], c.After);
}

INSTANTIATE_TEST_SUITE_P(PayComputeTest, UserActionTest, testing::ValuesIn(ActionCases));

TEST(PayComputeTest, ComputedUserFieldsStayWithinTheirAnnualMaximum) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.UserAction[5] = 2; // 5 % of gross: 50
  e.UserAmount[5] = 5;
  e.UserMaxAmt[5] = 500;
  e.UserDeduct1[Ytd] = 480;
  CalculatePayroll();
  EXPECT_EQ(e.UserDeduct1[Cur], 20);
  e.UserDeduct1[Ytd] = 500;
  CalculatePayroll();
  EXPECT_EQ(e.UserDeduct1[Cur], 0);
}

TEST(PayComputeTest, PercentagesOfGrossAndNetSettleOverTheFivePasses) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.UserAction[0] = 2; // earnings: 10 % of the other gross
  e.UserAmount[0] = 10;
  e.UserAction[10] = 5; // liability: 10 % of net pay
  e.UserAmount[10] = 10;
  CalculatePayroll();
  EXPECT_EQ(e.UserPay1[Cur], 100);
  EXPECT_EQ(e.GrossWages[Cur], 1100);
  EXPECT_EQ(e.UserLib1[Cur], RoundToPlaces(e.NetPay[Cur] * 10 / 100, 2));
}

// An earning of half the federal wages, itself among them, only approaches 1000: each
// pass halves the distance (500, 750, 875, 937.50, 968.75). The driver makes exactly five.
TEST(PayComputeTest, TheDriverMakesExactlyFivePassesOfTheUserFields) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.UserAction[0] = 6;
  e.UserAmount[0] = 50;
  CalculatePayroll();
  EXPECT_EQ(e.UserPay1[Cur], 968.75);
  EXPECT_EQ(e.GrossWages[Cur], 1968.75);
  EXPECT_EQ(e.FedEarnings[Cur], 1968.75); // the chain was rerun after the last pass
}

TEST(PayComputeTest, AFieldWithoutACaptionIsStillComputedByItsAction) {
  EmployeeData& e = test::StartPayrollCase();
  e.RegularRate = 25;
  e.RegularTime = 40;
  e.RUserPay4 = 70; // not applied: the company has no caption for it
  e.UserAction[3] = 1;
  e.UserAmount[3] = 1;
  CalculatePayroll();
  EXPECT_EQ(e.UserPay4[Cur], 10);
}

// Whole paychecks worked by hand. Pay is a salary of one period (rate x 1); the employee is
// single on a 2020 W-4, in a state without taxes unless the case says otherwise.
struct PaycheckCase {
  const char* Name;
  void (*Setup)(EmployeeData&);
  std::vector<std::pair<AmountItem EmployeeData::*, double>> Expected; // current amounts
};

void Salary(EmployeeData& e, int frequency, double pay) {
  e.Frequency = frequency;
  e.RegularRate = pay;
  e.RegularTime = 1;
}

constexpr int Weekly = 1, Semimonthly = 3, Monthly = 4;
constexpr int NewJersey = 33;

// New Jersey's 2021 employee rates: unemployment 0.425 % on 36200, disability and family
// leave 0.75 % on 138200.
void NewJerseyFigures() {
  StateRec.UnempTaxRate = 0.425;
  StateRec.UnempMaxWage = 36200;
  StateRec.DisbTaxRate = 0.75;
  StateRec.DisbMaxWage = 138200;
}

const PaycheckCase PaycheckCases[] = {
    // 10 % of 1000.00 is deferred: federal wages 900.00, FUTA wages 1000.00, FUTA 0.6 % = 6.00.
    {"a 401(k) deferral is FUTA wages",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.Plan401kPct = 10;
     },
     {{&EmployeeData::Plan401k, 100}, {&EmployeeData::FUTAEarnings, 1000}, {&EmployeeData::FUTALib, 6.00}}},
    // 4.4 % of 6278.75 is 276.265; born in 1962 the limit is 26000, already deferred: nothing.
    {"a deferral with a fraction of a cent adds nothing at the limit",
     [](EmployeeData& e) {
       Salary(e, Semimonthly, 6278.75);
       e.DateOfBirth = QStringLiteral("07/01/1962");
       e.Plan401kPct = 4.4;
       e.Plan401k[Ytd] = 26000;
     },
     {{&EmployeeData::Plan401k, 0}}},
    // 17 % of 13127.50 is 2231.675; 19500 - 17391.34 = 2108.66 is left under the limit.
    {"a deferral with a fraction of a cent stops at the limit",
     [](EmployeeData& e) {
       Salary(e, Monthly, 13127.50);
       e.Plan401kPct = 17;
       e.Plan401k[Ytd] = 17391.34;
     },
     {{&EmployeeData::Plan401k, 2108.66}}},
    // FUTA wages 920.25 (the 6 % deferral of 55.22 included), 7000 - 6292.10 = 707.90 of them
    // under the base; 0.6 % is 4.2474, 4.25, which would make the year 42.01: trued up to
    // 42.00 - 37.76 = 4.24.
    {"FUTA wages reach the base and the year's FUTA is trued up",
     [](EmployeeData& e) {
       Salary(e, Semimonthly, 920.25);
       e.Plan401kPct = 6;
       e.FUTAEarnings[Ytd] = 6292.10;
       e.FUTALib[Ytd] = 37.76;
     },
     {{&EmployeeData::FUTAEarnings, 707.90}, {&EmployeeData::FUTALib, 4.24}}},
    // Wages to date with a fraction of a cent, 6292.10 in whole cents: 707.90 reach the base;
    // 0.6 % is 4.25, trued up to 42.00 - 37.76 = 4.24.
    {"FUTA wages to date with a fraction of a cent reach the base in whole cents",
     [](EmployeeData& e) {
       Salary(e, Semimonthly, 920.25);
       e.Plan401kPct = 6;
       e.FUTAEarnings[Ytd] = 6292.105;
       e.FUTALib[Ytd] = 37.76;
     },
     {{&EmployeeData::FUTAEarnings, 707.90}, {&EmployeeData::FUTALib, 4.24}}},
    // A year that already holds more FUTA than the 42.00 maximum: the check that reaches the
    // base brings it down to the maximum, 0.60 trued down to -0.50.
    {"a year above the maximum is brought down to it",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.FUTAEarnings[Ytd] = 6900;
       e.FUTALib[Ytd] = 42.50;
     },
     {{&EmployeeData::FUTAEarnings, 100}, {&EmployeeData::FUTALib, -0.50}}},
    // Born in 1980, a SARSEP's limit is 19500: 5 % of 5000.00 = 250.00 fits after 13500.
    // Federal: (4750 x 12 - 8600) = 48400; 4664 + 22 % of (48400 - 44475) = 5527.50 a year,
    // 460.63 a month, 461.
    {"a SARSEP's limit is 19500",
     [](EmployeeData& e) {
       Salary(e, Monthly, 5000);
       e.DateOfBirth = QStringLiteral("03/15/1980");
       e.Plan408k6Pct = 5;
       e.Plan408k6[Ytd] = 13500;
     },
     {{&EmployeeData::Plan408k6, 250}, {&EmployeeData::FederalTax, 461}}},
    // At 61 a SIMPLE IRA's limit is 16500: 250.00 fits after 13500; federal as above, 461.
    {"a SIMPLE IRA's limit at 50 or over is 16500",
     [](EmployeeData& e) {
       Salary(e, Monthly, 5000);
       e.DateOfBirth = QStringLiteral("03/15/1960");
       e.IRASimplePct = 5;
       e.IRASimple[Ytd] = 13500;
     },
     {{&EmployeeData::IRASimple, 250}, {&EmployeeData::FederalTax, 461}}},
    // New Jersey's record as the table ships, without rates or wage bases: no unemployment or
    // disability tax, and no true-up to the state's maxima.
    {"New Jersey without its figures withholds no unemployment or disability tax",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.StateRecNum = NewJersey;
     },
     {{&EmployeeData::UnempTax, 0}, {&EmployeeData::DisbTax, 0}}},
    // The same with taxes to date from checks paid before the figures were cleared: a maximum of
    // 0 is nothing to true up to, and nothing is given back.
    {"New Jersey without its figures gives back no tax to date",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.StateRecNum = NewJersey;
       e.UnempTax[Ytd] = 153.85;
       e.DisbTax[Ytd] = 1036.50;
     },
     {{&EmployeeData::UnempTax, 0}, {&EmployeeData::DisbTax, 0}}},
    // 0.425 % of 1000.00 = 4.25; 0.75 % = 7.50.
    {"New Jersey with its figures",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.StateRecNum = NewJersey;
       NewJerseyFigures();
     },
     {{&EmployeeData::UnempTax, 4.25}, {&EmployeeData::DisbTax, 7.50}}},
    // A rate without a wage base is no figure either: no unemployment tax; disability 7.50.
    {"New Jersey with a rate but no wage base",
     [](EmployeeData& e) {
       Salary(e, Weekly, 1000);
       e.StateRecNum = NewJersey;
       NewJerseyFigures();
       StateRec.UnempMaxWage = 0;
     },
     {{&EmployeeData::UnempTax, 0}, {&EmployeeData::DisbTax, 7.50}}},
};

class PaycheckTest : public testing::TestWithParam<PaycheckCase> {};

TEST_P(PaycheckTest, ComesOutAsWorkedByHand) {
  const PaycheckCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  c.Setup(e);
  CalculatePayroll();
  for (const auto& [item, expected] : c.Expected) EXPECT_EQ((e.*item)[Cur], expected);
}

INSTANTIATE_TEST_SUITE_P(PayComputeTest, PaycheckTest, testing::ValuesIn(PaycheckCases));

// The tax of the check that reaches the base makes the year exactly a positive maximum, up or
// down; a maximum of 0 is no figure to reach and leaves the tax as computed.
TEST(PayComputeTest, TrueUpBringsTheYearToAPositiveMaximum) {
  const struct {
    const char* Name;
    double Tax, TaxToDate, Maximum, Expected;
  } cases[] = {
      {"a cent short", 3.00, 38.99, 42.00, 3.01},
      {"FUTA rounded past the maximum", 0.01, 42.12, 42.00, -0.12},
      {"social security rounded past the maximum", 0.01, 8853.62, 8853.60, -0.02},
      {"a year well above the maximum", 0.60, 45.00, 42.00, -3.00},
      {"no maximum", 4.25, 0, 0, 4.25},
      {"no maximum with tax to date", 4.25, 153.85, 0, 4.25},
  };
  for (const auto& c : cases) {
    double tax = c.Tax;
    TrueUpToMaximum(tax, c.TaxToDate, c.Maximum);
    EXPECT_EQ(tax, c.Expected) << c.Name;
  }
}

TEST(PayComputeTest, AFrequencyOutsideTheFourCountsAsWeekly) {
  EXPECT_EQ(PeriodsPerYear(1), 52);
  EXPECT_EQ(PeriodsPerYear(2), 26);
  EXPECT_EQ(PeriodsPerYear(3), 24);
  EXPECT_EQ(PeriodsPerYear(4), 12);
  EXPECT_EQ(PeriodsPerYear(0), 52);
}

} // namespace
} // namespace qx
