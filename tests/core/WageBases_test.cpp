// Every wage base and threshold of the tax chain, reached through year-to-date sums that
// drift in binary: the capped wages come out to the cent and the year's tax is exactly the
// annual maximum (or, for the additional Medicare tax, exactly the threshold rule).

#include "core/PayCompute.h"
#include "core/PayTaxFederal.h"
#include "core/PayTaxState.h"
#include "fixtures/PayrollCase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <numeric>
#include <ostream>

namespace qx {
namespace {

constexpr int Cur = colCurrent;
constexpr int Ytd = colYearToDate;
constexpr int SomeState = 5;
constexpr int NewJersey = 33;

using Item = AmountItem EmployeeData::*;

struct WageBaseCase {
  const char* Name;
  void (*Calc)();
  int StateNumber;
  Item Wages;
  double Current;
  std::initializer_list<double> PostedWages; // the year-to-date wages, added up as posting does
  Item Tax;
  double TaxToDate;
  Item Taxed; // the wages taxed this period at the base's rate
  double TaxedWages, YearTax;
};

void PrintTo(const WageBaseCase& c, std::ostream* os) { *os << c.Name; }

// The 2021 federal table: social security 6.2 % on 142800 (at most 8853.60), additional
// Medicare 0.9 % above 200000, FUTA 0.6 % on 7000 (at most 42.00). The state table below:
// unemployment 1 % on 10000, disability 0.75 % on 138200; New Jersey's maxima are fixed.
const WageBaseCase WageBaseCases[] = {
    {"FutaCappedWagesTrueUpTakesTheCentBack", CalcFUTALiability, SomeState, &EmployeeData::FUTAEarnings, 10000.01,
     {6502.50}, &EmployeeData::FUTALib, 39.02, &EmployeeData::FUTAEarnings, 497.50, 42.00},
    {"SocialSecurityReachedByACent", CalcSocialSecurityTax, SomeState, &EmployeeData::FICAEarnings, 0.01,
     {10000.01, 132799.98}, &EmployeeData::FICATax, 8853.58, &EmployeeData::FICAEarnings, 0.01, 8853.60},
    {"SocialSecurityCrossedWithACentLeft", CalcSocialSecurityTax, SomeState, &EmployeeData::FICAEarnings, 5000.03,
     {10000.01, 132799.98}, &EmployeeData::FICATax, 8853.58, &EmployeeData::FICAEarnings, 0.01, 8853.60},
    {"AdditionalMedicareThresholdReachedIsNotPassed", CalcMedicareTax, SomeState, &EmployeeData::MedEarnings, 0.01,
     {10000.01, 189999.98}, &EmployeeData::AddMedicareTax, 0, &EmployeeData::AddMedEarnings, 0, 0},
    {"AdditionalMedicareOnTheWagesAboveTheThreshold", CalcMedicareTax, SomeState, &EmployeeData::MedEarnings,
     1000.07, {10000.01, 189999.98}, &EmployeeData::AddMedicareTax, 0, &EmployeeData::AddMedEarnings, 1000.06, 9.00},
    {"StateUnemploymentTruesUpToBaseTimesRate", CalcStateUnempTax, SomeState, &EmployeeData::UnempEarning, 532.97,
     {9500.25}, &EmployeeData::UnempTax, 95.01, &EmployeeData::UnempEarning, 499.75, 100.00},
    {"NewJerseyUnemploymentEndsAtItsMaximum", CalcStateUnempTax, NewJersey, &EmployeeData::UnempEarning, 33.32,
     {9999.99}, &EmployeeData::UnempTax, 153.84, &EmployeeData::UnempEarning, 0.01, 153.85},
    {"NewJerseyDisabilityEndsAtItsMaximum", CalcStateDisbTax, NewJersey, &EmployeeData::DisbEarnings, 199.87,
     {138000.50}, &EmployeeData::DisbTax, 1034.99, &EmployeeData::DisbEarnings, 199.50, 1036.50},
    {"EmployerUnemploymentWagesCappedToTheCent", CalcStateUnempLiability, SomeState, &EmployeeData::UICompWages,
     532.97, {8500.25}, &EmployeeData::UnempLib, 0, &EmployeeData::UICompWages, 499.75, 13.49},
    {"EmployerDisabilityWagesCappedToTheCent", CalcStateDisbLiability, SomeState, &EmployeeData::DICompWages, 33.32,
     {4999.99}, &EmployeeData::DisbLib, 0, &EmployeeData::DICompWages, 0.01, 0},
};

class WageBaseTest : public testing::TestWithParam<WageBaseCase> {};

TEST_P(WageBaseTest, ReachedExactlyToTheCent) {
  const WageBaseCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.StateRecNum = c.StateNumber;
  StateRec.UnempTaxRate = 1;
  StateRec.UnempMaxWage = 10000;
  StateRec.DisbTaxRate = 0.75;
  StateRec.DisbMaxWage = 138200;
  CompanyRec.CurrentState = SomeState;
  CompanyRec.UnempTaxRate[SomeState - 1] = 2.7;
  CompanyRec.UnempMaxWage[SomeState - 1] = 9000;
  CompanyRec.DisbTaxRate[SomeState - 1] = 1;
  CompanyRec.DisbMaxWage[SomeState - 1] = 5000;
  (e.*c.Wages)[Cur] = c.Current;
  (e.*c.Wages)[Ytd] = std::accumulate(c.PostedWages.begin(), c.PostedWages.end(), 0.0);
  (e.*c.Tax)[Ytd] = c.TaxToDate;
  c.Calc();
  EXPECT_EQ((e.*c.Taxed)[Cur], c.TaxedWages);
  EXPECT_DOUBLE_EQ((e.*c.Tax)[Cur] + (e.*c.Tax)[Ytd], c.YearTax);
}

INSTANTIATE_TEST_SUITE_P(WageBases, WageBaseTest, testing::ValuesIn(WageBaseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx
