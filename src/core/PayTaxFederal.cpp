#include "core/PayTaxFederal.h"

#include "core/PayCompute.h"
#include "core/PayUtil.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// The annual reduction of a Form W-4 of 2020 or later (step 1(c) filing status).
constexpr double MarriedReduction = 12900;
constexpr double OtherReduction = 8600;

// Annual tax on annual wages: the first row with Over < wages <= NotOver (the top row has
// no upper bound); the first row's tax amount is not added; wages in no row pay nothing.
double BracketTax(const FederalBrackets& t, double wages) {
  if (wages < t.Over[0]) return 0;
  for (int i = 0; i < FederalRows; ++i) {
    const bool top = i == FederalRows - 1;
    if (t.Over[i] < wages && (top || wages <= t.NotOver[i]))
      return (wages - t.Over[i]) * t.Rate[i] / 100 + (i == 0 ? 0 : t.Amount[i]);
  }
  return 0;
}

// The IRS's threshold of a step 2(c) row: half the standard bound with the reduction added
// back, rounded up to a whole dollar.
double MultipleJobsBound(double standardBound, double reduction) { return std::ceil((standardBound + reduction) / 2); }

} // namespace

FederalBrackets FederalBracketsFor(const EmployeeData& e) {
  const FederalTaxData& f = FederalRec;
  FederalBrackets t{};
  const auto copy = [&t](const double* over, const double* notOver, const double* amount, const double* rate) {
    std::copy_n(over, FederalRows, t.Over);
    std::copy_n(notOver, FederalRows, t.NotOver);
    std::copy_n(amount, FederalRows, t.Amount);
    std::copy_n(rate, FederalRows, t.Rate);
  };
  if (e.Married) copy(f.MWagesOver, f.MWagesNotOver, f.MTaxAmount, f.MTaxRate);
  else if (e.HOH) copy(f.HOHWagesOver, f.HOHWagesNotOver, f.HOHTaxAmount, f.HOHTaxRate);
  else copy(f.SWagesOver, f.SWagesNotOver, f.STaxAmount, f.STaxRate);
  if (e.FW4Process && e.FW4Box2c) {
    const double reduction = e.Married ? MarriedReduction : OtherReduction;
    for (int i = 0; i < FederalRows; ++i) {
      t.Over[i] = MultipleJobsBound(t.Over[i], reduction);
      if (i < FederalRows - 1) t.NotOver[i] = MultipleJobsBound(t.NotOver[i], reduction);
      t.Amount[i] = RoundToPlaces(t.Amount[i] / 2, 2);
    }
  }
  return t;
}

void CalcFederalWithholding() {
  EmployeeData& e = EmployeeRec;
  double& wages = e.FedEarnings[colCurrent];
  double& tax = e.FederalTax[colCurrent];
  if (e.FedExempt) wages = 0;
  if (e.FedWithExempt || wages == 0) {
    tax = wages > 0 ? WithholdingWithAdditional(0, e.FedAddTax) : 0;
    return;
  }
  const int periods = PeriodsPerYear(e.Frequency);
  // Third-party sick pay is in the wages but withheld on by the third party.
  double annual = wages * periods - e.TPSPTaxable[colCurrent] * periods;
  const FederalBrackets brackets = FederalBracketsFor(e);
  double annualTax = 0;
  if (e.FW4Process) {
    annual = annual + e.FW4Box4a - e.FW4Box4b;
    // The step 2(c) schedule already holds the reduction.
    if (!e.FW4Box2c) annual -= e.Married ? MarriedReduction : OtherReduction;
    annualTax = std::max(BracketTax(brackets, annual) - e.FW4Box3, 0.0);
  } else {
    annualTax = BracketTax(brackets, annual - e.FedWithAllow * FederalRec.ExemptionVal);
  }
  tax = WithholdingWithAdditional(RoundToPlaces(annualTax / periods, 0), e.FedAddTax);
}

void CalcSocialSecurityTax() {
  EmployeeData& e = EmployeeRec;
  const FederalTaxData& f = FederalRec;
  double& wages = e.FICAEarnings[colCurrent];
  double& tax = e.FICATax[colCurrent];
  double& employer = e.FICALib[colCurrent];
  if (e.FICAExempt) wages = 0;
  if (wages == 0) {
    // No part of a tax that is not due can be on sick pay; an amount left from an earlier
    // calculation of the period would be posted and reported.
    tax = 0;
    employer = 0;
    e.TPSPFICATax[colCurrent] = 0;
    return;
  }
  const bool reachesBase = ReachesBase(wages + e.FICAEarnings[colYearToDate], f.MaxFICAWages);
  wages = TaxableUnderWageBase(wages, e.FICAEarnings[colYearToDate], f.MaxFICAWages);
  tax = wages > 0 ? RoundProductToPlaces(wages, f.FICARate, 2, RateUnit::Percent) : 0;
  if (reachesBase) TrueUpToMaximum(tax, e.FICATax[colYearToDate], f.MaxFICATax);
  employer = tax;
  e.TPSPFICATax[colCurrent] = RoundProductToPlaces(e.TPSPTaxable[colCurrent], f.FICARate, 2, RateUnit::Percent);
  tax -= e.TPSPFICATax[colCurrent];
}

void CalcMedicareTax() {
  EmployeeData& e = EmployeeRec;
  const FederalTaxData& f = FederalRec;
  double& wages = e.MedEarnings[colCurrent];
  double& tax = e.MedicareTax[colCurrent];
  if (e.MedExempt) wages = 0;
  if (wages == 0) {
    // As for social security: nothing left from an earlier calculation of the period.
    tax = 0;
    e.MedicareLib[colCurrent] = 0;
    e.AddMedEarnings[colCurrent] = 0;
    e.AddMedicareTax[colCurrent] = 0;
    e.TPSPMedicareTax[colCurrent] = 0;
    return;
  }
  tax = RoundProductToPlaces(wages, f.MedicareRate, 2, RateUnit::Percent);
  e.MedicareLib[colCurrent] = tax;
  CalcAdditionalMedicareTax();
  tax += e.AddMedicareTax[colCurrent]; // the employee's alone
  e.TPSPMedicareTax[colCurrent] =
      RoundProductToPlaces(e.TPSPTaxable[colCurrent], f.MedicareRate, 2, RateUnit::Percent);
  tax -= e.TPSPMedicareTax[colCurrent];
}

void CalcAdditionalMedicareTax() {
  EmployeeData& e = EmployeeRec;
  const FederalTaxData& f = FederalRec;
  const double wages = e.MedEarnings[colCurrent];
  const double toDate = e.MedEarnings[colYearToDate];
  double& extraWages = e.AddMedEarnings[colCurrent];
  double& extraTax = e.AddMedicareTax[colCurrent];
  if (CompareInCents(wages + toDate, f.MedExclWages) <= 0) {
    extraWages = 0;
    extraTax = 0;
    return;
  }
  // Crossing the threshold now (the wages above it, in whole cents), or past it.
  extraWages = CompareInCents(toDate, f.MedExclWages) <= 0
                   ? double(MoneyCents(wages + toDate) - MoneyCents(f.MedExclWages)) / 100
                   : wages;
  extraTax = RoundProductToPlaces(extraWages, f.MedSurcharge, 2, RateUnit::Percent);
}

void CalcFUTALiability() {
  EmployeeData& e = EmployeeRec;
  const FederalTaxData& f = FederalRec;
  double& wages = e.FUTAEarnings[colCurrent];
  double& tax = e.FUTALib[colCurrent];
  if (e.FUTAExempt) wages = 0;
  if (wages == 0) {
    tax = 0;
    return;
  }
  wages = TaxableUnderWageBase(wages, e.FUTAEarnings[colYearToDate], f.MaxFUTAWages);
  tax = wages > 0 ? RoundProductToPlaces(wages, f.FUTARate, 2, RateUnit::Percent) : 0;
  if (ReachesBase(wages + e.FUTAEarnings[colYearToDate], f.MaxFUTAWages))
    TrueUpToMaximum(tax, e.FUTALib[colYearToDate], f.MaxFUTATax);
}

} // namespace qx
