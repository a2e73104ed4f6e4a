// Federal withholding with the shipped 2021 table, social security and FUTA across their
// wage bases with the true-ups, and the additional Medicare tax.

#include "core/PayTaxFederal.h"

#include "core/PayCompute.h"
#include "fixtures/PayrollCase.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qx {
namespace {

// The calculations take the period's amounts from the current column and put their results there;
// the year-to-date column is input that decides how much of a wage base is left.
constexpr int Cur = colCurrent;
constexpr int Ytd = colYearToDate;
// A true-up adds the difference of two sums, which is a cent only to within a few ulps.
constexpr double Tolerance = 1e-9;

// Parameterised cases print as their names.
template <class Case>
  requires requires(const Case& c) { c.Name; }
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the case types. Otherwise a failing case would print as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

enum Status { Single, Married, HeadOfHousehold };

// The defaults describe a weekly, single employee with a 2020 form, so a case names only what
// differs. Designated initialisers must follow the order of declaration, so moving a member here
// breaks the table below.
struct FederalCase {
  const char* Name;
  // 1 to 4 stand for 52, 26, 24 and 12 periods a year. The case with 2000 at frequency 3 shows it:
  // 2000 x 24 = 48000, less 8600, is A 39400.
  int Frequency = 1;
  Status FilingStatus = Single;
  double Wages = 0;
  bool Form2020 = true;
  bool MultipleJobs = false;
  int Credit = 0;          // step 3
  double OtherIncome = 0;  // step 4(a)
  double Deductions = 0;   // step 4(b)
  int Allowances = 0;      // a W-4 before 2020
  double Additional = 0;   // step 4(c)
  double SickPay = 0;      // third-party sick pay within the wages
  bool WithholdingExempt = false;
  double Expected = 0;
};

// Annual wages A and tax T of each case are in the comments.
const FederalCase FederalCases[] = {
    {.Name = "WeeklySingle", .Wages = 1000, .Expected = 87},                              // A 43400, T 4535
    {.Name = "WeeklyMarried", .FilingStatus = Married, .Wages = 1000, .Expected = 54},    // A 39100, T 2830
    {.Name = "WeeklyHeadOfHousehold", .FilingStatus = HeadOfHousehold, .Wages = 1000, .Expected = 71}, // T 3700
    {.Name = "Biweekly", .Frequency = 2, .Wages = 2000, .Expected = 174},                 // A 43400
    {.Name = "Semimonthly", .Frequency = 3, .Wages = 2000, .Expected = 169},              // A 39400, T 4055
    {.Name = "MonthlyMarried", .Frequency = 4, .FilingStatus = Married, .Wages = 5000, .Expected = 316}, // T 3790
    {.Name = "FirstRowAddsNoAmount", .Wages = 300, .Expected = 6},                        // A 7000, T 305
    {.Name = "BelowTheFirstRow", .Wages = 200, .Additional = 10, .Expected = 10},         // A 1800
    {.Name = "OnARowBoundary", .Frequency = 4, .Wages = 3706.25, .Form2020 = false, .Expected = 389}, // A 44475
    {.Name = "TopRow", .Frequency = 4, .Wages = 50000, .Form2020 = false, .Expected = 15384},
    {.Name = "Allowances", .Wages = 1000, .Form2020 = false, .Credit = 2000, .Allowances = 2, .Expected = 87},
    {.Name = "Credit", .Wages = 1000, .Credit = 2000, .Expected = 49},                    // 2535 / 52
    {.Name = "CreditAboveTheTax", .Wages = 1000, .Credit = 5000, .Additional = 5, .Expected = 5},
    {.Name = "HalfDollarRoundsUpBeforeTheAddition", .Wages = 1000, .Credit = 1545, .Additional = 0.25,
     .Expected = 58.25}, // 2990 / 52 = 57.50
    {.Name = "OtherIncome", .Wages = 1000, .OtherIncome = 5200, .Expected = 107},         // A 48600
    {.Name = "OtherDeductions", .Wages = 1000, .Deductions = 5200, .Expected = 75},       // A 38200
    // Step 2(c) on the checkbox schedule, A with no reduction.
    {.Name = "MultipleJobsSingle", .Wages = 1000, .MultipleJobs = true, .Expected = 154}, // A 52000, T 7984.38
    {.Name = "MultipleJobsMarried", .FilingStatus = Married, .Wages = 2000, .MultipleJobs = true,
     .Expected = 307}, // A 104000, T 15969
    {.Name = "MultipleJobsHeadOfHousehold", .FilingStatus = HeadOfHousehold, .Wages = 1000, .MultipleJobs = true,
     .Expected = 125}, // A 52000, T 6520
    // Where halving the standard schedule is a dollar off the IRS's.
    {.Name = "MultipleJobsRoundedUpThreshold", .Wages = 513.31, .MultipleJobs = true, .Expected = 45}, // T 2365.91
    {.Name = "MultipleJobsRoundedUpThresholdHigher", .Wages = 953.97, .MultipleJobs = true, .Expected = 142},
    {.Name = "MultipleJobsBaseHalvedToTheCent", .Frequency = 4, .Wages = 22364.78, .MultipleJobs = true,
     .Expected = 6585}, // T 78902.13 + 302.36 x 37 % = 79014.00
    {.Name = "SickPayIsNotWithheldOn", .Wages = 1000, .SickPay = 100, .Expected = 75},    // A 38200
    {.Name = "NoWagesNoAddition", .Wages = 0, .Additional = 10, .Expected = 0},
    {.Name = "ExemptFromWithholding", .Wages = 1000, .Additional = 10, .WithholdingExempt = true, .Expected = 10},
};

class FederalWithholdingTest : public testing::TestWithParam<FederalCase> {};

TEST_P(FederalWithholdingTest, Withholds) {
  const FederalCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = std::uint8_t(c.Frequency);
  // The record has three separate flags rather than one status; deriving them from the enum sets
  // exactly one.
  e.Single = c.FilingStatus == Single;
  e.Married = c.FilingStatus == Married;
  e.HOH = c.FilingStatus == HeadOfHousehold;
  // The form decides which inputs count. "Allowances" carries both a credit of 2000 and two
  // allowances on an old form: 52000 - 2 x 4300 = 43400 gives 4535 / 52 = 87, so the credit is
  // ignored.
  e.FW4Process = c.Form2020;
  e.FW4Box2c = c.MultipleJobs;
  e.FW4Box3 = c.Credit;
  e.FW4Box4a = c.OtherIncome;
  e.FW4Box4b = c.Deductions;
  e.FedWithAllow = c.Allowances;
  e.FedAddTax = c.Additional;
  // The sick pay is part of the wages and comes off before they are annualised: (1000 - 100) x 52
  // - 8600 = 38200.
  e.TPSPTaxable[Cur] = c.SickPay;
  // This exemption stops the tax but not the addition: the exempt case still expects its 10, while
  // the case without wages expects 0 although it has the same addition.
  e.FedWithExempt = c.WithholdingExempt;
  e.FedEarnings[Cur] = c.Wages;
  // The function takes no arguments, so the inputs must be in the record by now. For the first
  // case 52000 - 8600 = 43400, 995 + 12 % x 29500 = 4535, and 4535 / 52 = 87.21 becomes 87. The
  // rounding to dollars comes before the addition, which may bring cents.
  CalcFederalWithholding();
  EXPECT_EQ(e.FederalTax[Cur], c.Expected);
}

// The case name becomes part of the test's name, so it must be unique within the table and made of
// letters and digits, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(PayTaxFederalTest, FederalWithholdingTest, testing::ValuesIn(FederalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The 2021 Form W-4 step 2(c) checkbox schedules of IRS Publication 15-T (percentage
// method tables for automated payroll), by filing status: thresholds and tax amounts; the
// rates are the standard schedules' 10, 12, 22, 24, 32, 35 and 37 %.
struct CheckboxSchedule {
  // A row's upper bound is not listed, because it is the next row's Over; the last row has none.
  const char* Name;
  Status FilingStatus;
  double Over[FederalRows];
  double Amount[FederalRows];
};

const CheckboxSchedule PublishedCheckboxSchedules[] = {
    {"Single", Single, {6275, 11250, 26538, 49463, 88738, 110988, 268075},
     {0, 497.50, 2332.00, 7375.50, 16801.50, 23921.50, 78902.13}},
    {"MarriedFilingJointly", Married, {12550, 22500, 53075, 98925, 177475, 221975, 326700},
     {0, 995.00, 4664.00, 14751.00, 33603.00, 47843.00, 84496.75}},
    {"HeadOfHousehold", HeadOfHousehold, {9400, 16500, 36500, 52575, 91850, 114100, 271200},
     {0, 710.00, 3110.00, 6646.50, 16072.50, 23192.50, 78177.50}},
};

class CheckboxScheduleTest : public testing::TestWithParam<CheckboxSchedule> {};

// The program holds no second table: the checkbox schedule is computed from the standard one, so
// this comparison guards both the shipped figures and the rounding.
TEST_P(CheckboxScheduleTest, DerivedFromTheShippedTableIsThePublishedSchedule) {
  const CheckboxSchedule& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.Married = c.FilingStatus == Married;
  e.HOH = c.FilingStatus == HeadOfHousehold;
  e.Single = c.FilingStatus == Single;
  e.FW4Process = true;
  // The standard brackets are kept as an object of their own before the box is ticked, to compare
  // the rates with afterwards.
  const FederalBrackets standard = FederalBracketsFor(e);
  e.FW4Box2c = true;
  // Thresholds are half of the standard ones plus 8600, half dollars rounded up: (44475 + 8600) /
  // 2 = 26537.50 gives 26538. That half dollar can matter: weekly wages of 513.31 are 26692.12 a
  // year and give 2365.91 / 52 = 45.498, so 45, where 26537.50 would give 2366.02 / 52 and so 46.
  const FederalBrackets checkbox = FederalBracketsFor(e);
  for (int i = 0; i < FederalRows; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 1);
    EXPECT_EQ(checkbox.Over[i], c.Over[i]);
    // The last row has no following threshold, and c.Over[i + 1] would lie beyond the array.
    if (i + 1 < FederalRows) {
      EXPECT_EQ(checkbox.NotOver[i], c.Over[i + 1]);
    }
    EXPECT_EQ(checkbox.Amount[i], c.Amount[i]);
    // Only thresholds and amounts are halved; a halved rate would tax the same wages at half the
    // percentage.
    EXPECT_EQ(checkbox.Rate[i], standard.Rate[i]);
  }
  e.FW4Process = false; // the box of a Form W-4 before 2020 means nothing
  EXPECT_EQ(FederalBracketsFor(e).Over[0], standard.Over[0]);
}

INSTANTIATE_TEST_SUITE_P(PayTaxFederalTest, CheckboxScheduleTest, testing::ValuesIn(PublishedCheckboxSchedules),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PayTaxFederalTest, AValueOnARowBoundaryBelongsToTheLowerRow) {
  EmployeeData& e = test::StartPayrollCase();
  // In the shipped table rows 2 and 3 give the same tax at their common bound, so the choice of
  // row would not show. With the amount raised to 5000 it does: row 2 gives 4664 / 12 = 389 and
  // row 3, twelve cents above the bound, 5000.03 / 12 = 417.
  FederalRec.STaxAmount[2] = 5000; // row 3 no longer joins row 2
  e.Frequency = 4;
  e.FW4Process = false;
  e.FedEarnings[Cur] = 3706.25; // A = 44475, row 2's upper bound
  CalcFederalWithholding();
  EXPECT_EQ(e.FederalTax[Cur], 389);
  e.FedEarnings[Cur] = 3706.26;
  CalcFederalWithholding();
  EXPECT_EQ(e.FederalTax[Cur], 417);
}

TEST(PayTaxFederalTest, ExemptFromFederalWagesStoresNoWages) {
  EmployeeData& e = test::StartPayrollCase();
  // FedExempt goes further than FedWithExempt: the wages themselves are cleared and the addition
  // of 10 is dropped.
  e.FedExempt = true;
  e.FedAddTax = 10;
  e.FedEarnings[Cur] = 1000;
  CalcFederalWithholding();
  EXPECT_EQ(e.FedEarnings[Cur], 0);
  EXPECT_EQ(e.FederalTax[Cur], 0);
}

// The cases are positional and the doubles stand side by side, so two swapped values still
// compile. TaxedWages is what the calculation leaves in the current column, the part of the wages
// that still fits under the base.
struct SocialSecurityCase {
  const char* Name;
  double Wages, WagesToDate, TaxToDate, SickPay;
  bool Exempt;
  double TaxedWages, Tax, Employer;
};

// The 2021 base is 142800 and the maximum tax 8853.60.
const SocialSecurityCase SocialSecurityCases[] = {
    {"UnderTheBase", 1000, 0, 0, 0, false, 1000, 62.00, 62.00},
    {"CrossingTheBaseTruesUpToTheMaximum", 1500, 142000, 8803.99, 0, false, 800, 49.61, 49.61},
    {"AtTheBaseWithTheMaximumPaid", 1500, 142800, 8853.60, 0, false, 0, 0, 0},
    {"AtTheBaseWithACentMissing", 1500, 142800, 8853.59, 0, false, 0, 0.01, 0.01},
    // 0.09 of wages left, 0.01 of tax, trued down to the maximum: the 0.02 withheld too much
    // goes back, and the employer's share with it.
    {"ReachingTheBaseAboveTheMaximumGivesTheExcessBack", 1000, 142799.91, 8853.62, 0, false, 0.09, -0.02, -0.02},
    {"Exempt", 1000, 0, 0, 0, true, 0, 0, 0},
    {"ThirdPartySickPayIsTheThirdPartysToWithhold", 1000, 0, 0, 100, false, 1000, 55.80, 62.00},
    {"AnExactHalfCentRoundsUp", 3912.50, 0, 0, 0, false, 3912.50, 242.58, 242.58}, // 242.575
};

class SocialSecurityTest : public testing::TestWithParam<SocialSecurityCase> {};

TEST_P(SocialSecurityTest, TaxUpToTheWageBase) {
  const SocialSecurityCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.FICAEarnings[Cur] = c.Wages;
  e.FICAEarnings[Ytd] = c.WagesToDate;
  e.FICATax[Ytd] = c.TaxToDate;
  // Sick pay lowers only the employee's share: 6.2 % of 900 is 55.80, while the employer owes
  // 62.00 on the full 1000 and the taxed wages stay at 1000.
  e.TPSPTaxable[Cur] = c.SickPay;
  e.FICAExempt = c.Exempt;
  CalcSocialSecurityTax();
  EXPECT_EQ(e.FICAEarnings[Cur], c.TaxedWages);
  // When the base is reached the tax is the maximum less the tax to date: 8853.60 - 8803.99 =
  // 49.61, although 6.2 % of the remaining 800 is 49.60. Such a difference is not an exact cent in
  // binary, hence the tolerance.
  EXPECT_NEAR(e.FICATax[Cur], c.Tax, Tolerance);
  EXPECT_NEAR(e.FICALib[Cur], c.Employer, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(PayTaxFederalTest, SocialSecurityTest, testing::ValuesIn(SocialSecurityCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PayTaxFederalTest, YearToDateSocialSecurityTaxEndsAtExactlyTheMaximum) {
  EmployeeData& e = test::StartPayrollCase();
  e.FICAEarnings[Ytd] = 142000;
  e.FICATax[Ytd] = 8803.99;
  e.FICAEarnings[Cur] = 1500;
  CalcSocialSecurityTax();
  // Here the comparison is exact: the true-up exists so that the year's sum lands on the maximum,
  // even where the period's own amount is a few ulps off a cent.
  EXPECT_EQ(e.FICATax[Cur] + e.FICATax[Ytd], FederalRec.MaxFICATax);
}

// Tax is the employee's total, the basic and the additional part together; Employer has no
// additional part. Crossing the threshold with 199000 + 3000 leaves 2000 above it: 43.50 + 18.00 =
// 61.50 against 43.50.
struct MedicareCase {
  const char* Name;
  double Wages, WagesToDate, SickPay;
  double ExtraWages, ExtraTax, Tax, Employer;
};

// 1.45 %, and 0.9 % more on the year's wages above 200000.
const MedicareCase MedicareCases[] = {
    {"UnderTheThreshold", 3000, 100000, 0, 0, 0, 43.50, 43.50},
    {"CrossingTheThreshold", 3000, 199000, 0, 2000, 18.00, 61.50, 43.50},
    {"PastTheThreshold", 3000, 202000, 0, 3000, 27.00, 70.50, 43.50},
    {"ThirdPartySickPay", 1000, 0, 100, 0, 0, 13.05, 14.50},
    {"AnExactHalfCentRoundsUp", 54450, 0, 0, 0, 0, 789.53, 789.53},                  // 789.525
    {"AnExactHalfCentOfAdditionalTaxRoundsUp", 1005, 200000, 0, 1005, 9.05, 23.62, 14.57}, // 9.045
};

class MedicareTest : public testing::TestWithParam<MedicareCase> {};

TEST_P(MedicareTest, TaxAndAdditionalTax) {
  const MedicareCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.MedEarnings[Cur] = c.Wages;
  e.MedEarnings[Ytd] = c.WagesToDate;
  e.TPSPTaxable[Cur] = c.SickPay;
  CalcMedicareTax();
  EXPECT_EQ(e.AddMedEarnings[Cur], c.ExtraWages);
  EXPECT_EQ(e.AddMedicareTax[Cur], c.ExtraTax);
  // The total adds two separately rounded amounts, such as 14.57 + 9.05 = 23.62, so it may be off
  // by a few ulps; the other amounts are compared exactly.
  EXPECT_DOUBLE_EQ(e.MedicareTax[Cur], c.Tax);
  EXPECT_EQ(e.MedicareLib[Cur], c.Employer);
}

INSTANTIATE_TEST_SUITE_P(PayTaxFederalTest, MedicareTest, testing::ValuesIn(MedicareCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PayTaxFederalTest, MedicareExemptPaysNothing) {
  EmployeeData& e = test::StartPayrollCase();
  // The exemption must clear the wages as well as the two taxes, or untaxed wages would be left in
  // the record as taxable.
  e.MedExempt = true;
  e.MedEarnings[Cur] = 1000;
  CalcMedicareTax();
  EXPECT_EQ(e.MedEarnings[Cur], 0);
  EXPECT_EQ(e.MedicareTax[Cur], 0);
  EXPECT_EQ(e.MedicareLib[Cur], 0);
}

// Recalculating the period after the employee became exempt leaves none of the first
// calculation's additional Medicare or sick-pay taxes to be posted.
TEST(PayTaxFederalTest, ATaxNoLongerDueLeavesNothingOfAnEarlierCalculation) {
  EmployeeData& e = test::StartPayrollCase();
  e.TPSPTaxable[Cur] = 100;
  e.MedEarnings[Ytd] = 250000;
  e.FICAEarnings[Cur] = e.MedEarnings[Cur] = 3000;
  CalcSocialSecurityTax();
  CalcMedicareTax();
  // These assertions stop the test if the first calculation left nothing behind, since the zeros
  // expected at the end would then prove nothing. The amounts are 6.2 % and 1.45 % of the 100 of
  // sick pay and 0.9 % of 3000, as the year is already past 200000.
  ASSERT_EQ(e.TPSPFICATax[Cur], 6.20);
  ASSERT_EQ(e.AddMedicareTax[Cur], 27.00);
  ASSERT_EQ(e.TPSPMedicareTax[Cur], 1.45);

  // The record is not reset between the two calculations, so each function has to clear its own
  // earlier results even when it has no tax to compute.
  e.FICAExempt = e.MedExempt = true;
  CalcSocialSecurityTax();
  CalcMedicareTax();
  for (const AmountItem* amount : {&e.FICATax, &e.TPSPFICATax, &e.MedicareTax, &e.AddMedEarnings, &e.AddMedicareTax,
                                   &e.TPSPMedicareTax})
    EXPECT_EQ((*amount)[Cur], 0);
}

// Only the employer pays this tax, so there is one result. Near the base it is 42.00 less the tax
// to date: 3.01 after 38.99, and -0.12 after 42.12, whatever 0.6 % of the remaining wages would
// be.
struct FutaCase {
  const char* Name;
  double Wages, WagesToDate, TaxToDate;
  bool Exempt;
  double TaxedWages, Tax;
};

// 0.6 % on 7000, at most 42.00.
const FutaCase FutaCases[] = {
    {"UnderTheBase", 1000, 0, 0, false, 1000, 6.00},
    {"CrossingTheBase", 1000, 6500, 39.00, false, 500, 3.00},
    {"CrossingTheBaseTruesUp", 1000, 6500, 38.99, false, 500, 3.01},
    {"CrossingTheBaseAboveTheMaximumTruesDown", 1000, 6998.16, 42.12, false, 1.84, -0.12},
    {"AtTheBase", 1000, 7000, 42.00, false, 0, 0},
    {"Exempt", 1000, 0, 0, true, 0, 0},
    {"AnExactHalfCentRoundsUp", 2712.50, 0, 0, false, 2712.50, 16.28}, // 16.275
};

class FutaTest : public testing::TestWithParam<FutaCase> {};

TEST_P(FutaTest, LiabilityUpToTheWageBase) {
  const FutaCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.FUTAEarnings[Cur] = c.Wages;
  e.FUTAEarnings[Ytd] = c.WagesToDate;
  e.FUTALib[Ytd] = c.TaxToDate;
  e.FUTAExempt = c.Exempt;
  CalcFUTALiability();
  EXPECT_EQ(e.FUTAEarnings[Cur], c.TaxedWages);
  EXPECT_NEAR(e.FUTALib[Cur], c.Tax, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(PayTaxFederalTest, FutaTest, testing::ValuesIn(FutaCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx
