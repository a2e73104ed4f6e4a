// Retirement deferrals within their 2021 limits and the group-term life cost by age band.

#include "core/PayBenefits.h"

#include "core/PayCompute.h"
#include "fixtures/PayrollCase.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qx {
namespace {

// Runs CalcPlanDeferrals and CalcGTLICost over tables of inputs and expected amounts. Both take no
// arguments and work on the employee record that test::StartPayrollCase returns by reference, so a
// test has to start the case, fill the fields, call the function and then read the current column,
// in that order. Two single tests cover the opposite case, where an amount already entered has to
// survive the call.
constexpr int Cur = colCurrent;
constexpr int Ytd = colYearToDate;

struct DeferralCase {
  const char* PlanName;
  const char* BirthDate;
  // Pointers to members let one test body serve plans that live in different fields; Plan and
  // Percent in a row have to name the same plan.
  AmountItem EmployeeData::*Plan;
  double EmployeeData::*Percent;
  double Pct;
  double FederalWages;
  double ToDate;
  double Expected;
};

// In the first rows 10 % of 1000 asks for 100, but the year to date stands 50 below the limit, so
// only 50 is withheld. Age counts as reached in the year: born 06/30/1971 is 50 in 2021 and gets
// the higher limit, born 01/01/1972 is 49 and does not. With 30 % the wish is 300, cut to the 100
// left at 19400 and to 0 at 19500.
const DeferralCase DeferralCases[] = {
    {"401(k)", "06/30/1971", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 10, 1000, 25950, 50},       // catch-up: 26000
    {"401(k)", "01/01/1972", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 10, 1000, 19450, 50},       // 19500
    {"403(b)", "  /  /    ", &EmployeeData::Plan403b, &EmployeeData::Plan403bPct, 10, 1000, 19450, 50},       // no birth date
    {"457(b)", "03/15/1960", &EmployeeData::Plan457b, &EmployeeData::Plan457bPct, 10, 1000, 25950, 50},       // catch-up
    {"SIMPLE IRA", "03/15/1960", &EmployeeData::IRASimple, &EmployeeData::IRASimplePct, 10, 1000, 16450, 50}, // catch-up: 16500
    {"SIMPLE IRA", "01/01/1972", &EmployeeData::IRASimple, &EmployeeData::IRASimplePct, 10, 1000, 13450, 50}, // 13500
    {"408(k)(6)", "06/30/1971", &EmployeeData::Plan408k6, &EmployeeData::Plan408k6Pct, 10, 1000, 25950, 50},  // catch-up: 26000
    {"408(k)(6)", "01/01/1972", &EmployeeData::Plan408k6, &EmployeeData::Plan408k6Pct, 10, 1000, 19450, 50},  // 19500
    {"401(k)", "01/01/1980", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 30, 1000, 19400, 100},
    {"401(k)", "01/01/1980", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 30, 1000, 19500, 0},
    // Whole cents, half up: 61.7285 and 230.769 are withheld as 61.73 and 230.77.
    {"401(k)", "01/01/1980", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 5, 1234.57, 0, 61.73},
    {"401(k)", "01/01/1980", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 10, 2307.69, 0, 230.77},
    // A year that holds a fraction of a cent from older checks, 19299.99 in cents, ends at the
    // limit's cent: 19500.00.
    {"401(k)", "01/01/1980", &EmployeeData::Plan401k, &EmployeeData::Plan401kPct, 10, 2307.69, 19299.994, 200.01},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DeferralCase; without it a failing row would print as raw bytes.
void PrintTo(const DeferralCase& c, std::ostream* os) {
  *os << c.PlanName << ", born " << c.BirthDate << ", " << c.Pct << " % of " << c.FederalWages << ", " << c.ToDate
      << " to date";
}

class DeferralTest : public testing::TestWithParam<DeferralCase> {};

TEST_P(DeferralTest, DeferralStaysWithinThePlansLimit) {
  const DeferralCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.DateOfBirth = QString(c.BirthDate);
  e.*c.Percent = c.Pct;
  (e.*c.Plan)[Ytd] = c.ToDate;
  e.FedEarnings[Cur] = c.FederalWages;
  CalcPlanDeferrals();
  // Compares doubles exactly, so a result left unrounded, such as 61.7285, fails.
  EXPECT_EQ((e.*c.Plan)[Cur], c.Expected);
}

// Rows are named by their index, so a row inserted in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(PayBenefitsTest, DeferralTest, testing::ValuesIn(DeferralCases));

// Relies on the started case having Plan403bPct at zero. The wages are there so that a
// recalculation would show: 0 % of 1000 would overwrite the 42 with 0.
TEST(PayBenefitsTest, APlanAtZeroPercentKeepsItsAmount) {
  EmployeeData& e = test::StartPayrollCase();
  e.FedEarnings[Cur] = 1000;
  e.Plan403b[Cur] = 42;
  CalcPlanDeferrals();
  EXPECT_EQ(e.Plan403b[Cur], 42);
}

struct LifeCase {
  const char* BirthDate;
  // Held as an int so that PrintTo shows a number; a std::uint8_t would be streamed as a
  // character.
  int Frequency;
  double Face;
  double EmployeePays;
  double Expected;
};

// The first row traced: 150000 less the excluded 50000 leaves 100 thousands, at 0.10 a month 120 a
// year, or 10.00 in each of 12 periods. The employee's payment comes off the yearly cost: (120 -
// 60) / 12 = 5.00, and 150 against 120 gives 0, not a negative amount. Rows born on January 1 sit
// on both sides of a band's edge.
const LifeCase LifeCases[] = {
    {"05/05/1979", 4, 150000, 0, 10.00},   // 42: 100 x 0.10 x 12 = 120 a year
    {"05/05/1979", 4, 150000, 150, 0},     // the employee pays more than the cost
    {"05/05/1979", 4, 150000, 60, 5.00},   // pays part of it
    {"05/05/1979", 4, 50000, 0, 0},        // nothing above the exclusion
    {"05/05/1979", 1, 150000, 0, 2.31},    // weekly: 120 / 52
    {"12/31/1996", 4, 150000, 0, 6.00},    // turns 25 in 2021: the 25-29 band all year
    {"01/01/1997", 4, 150000, 0, 5.00},    // 24
    {"01/01/1992", 4, 150000, 0, 6.00},    // 29
    {"01/01/1991", 4, 150000, 0, 8.00},    // 30
    {"01/01/1986", 4, 150000, 0, 9.00},    // 35
    {"01/01/1982", 4, 150000, 0, 9.00},    // 39
    {"01/01/1981", 4, 150000, 0, 10.00},   // 40
    {"01/01/1976", 4, 150000, 0, 15.00},   // 45
    {"01/01/1971", 4, 150000, 0, 23.00},   // 50
    {"01/01/1966", 4, 150000, 0, 43.00},   // 55
    {"01/01/1961", 4, 150000, 0, 66.00},   // 60
    {"01/01/1956", 4, 150000, 0, 127.00},  // 65
    {"01/01/1952", 4, 150000, 0, 127.00},  // 69
    {"01/01/1951", 4, 150000, 0, 206.00},  // 70
    {"01/01/1871", 4, 150000, 0, 206.00},  // 150
    {"  /  /    ", 4, 150000, 0, 0},        // no age, no premium
    {"01/01/2022", 4, 150000, 0, 0},        // born after the tax year
};

void PrintTo(const LifeCase& c, std::ostream* os) {
  *os << "born " << c.BirthDate << ", frequency " << c.Frequency << ", " << c.Face << " coverage, " << c.EmployeePays
      << " paid";
}

class GroupTermLifeTest : public testing::TestWithParam<LifeCase> {};

TEST_P(GroupTermLifeTest, CostPerPeriodByAgeBand) {
  const LifeCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.GTLIAutoCalc = true;
  e.DateOfBirth = QString(c.BirthDate);
  e.Frequency = std::uint8_t(c.Frequency);
  e.GTLIFaceAmt = c.Face;
  e.GTLIEmpPmt = c.EmployeePays;
  CalcGTLICost();
  EXPECT_EQ(e.GTLIAmount[Cur], c.Expected);
}

INSTANTIATE_TEST_SUITE_P(PayBenefitsTest, GroupTermLifeTest, testing::ValuesIn(LifeCases));

TEST(PayBenefitsTest, WithoutAutomaticCostTheAmountIsLeftAlone) {
  EmployeeData& e = test::StartPayrollCase();
  e.DateOfBirth = QStringLiteral("05/05/1979");
  e.GTLIFaceAmt = 150000;
  e.GTLIAmount[Cur] = 7.5;
  CalcGTLICost();
  EXPECT_EQ(e.GTLIAmount[Cur], 7.5);
}

} // namespace
} // namespace qx
