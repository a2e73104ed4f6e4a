#include "core/PayTaxFederal.h"

#include "core/PayCompute.h"
#include "core/PayUtil.h"

#include <algorithm>

namespace qx {
namespace {

constexpr int FederalRows = 7;

// The annual reduction of a Form W-4 of 2020 or later (step 1(c) filing status).
constexpr double MarriedReduction = 12900;
constexpr double OtherReduction = 8600;

struct FederalBrackets {
  const double* Over;
  const double* NotOver;
  const double* Amount;
  const double* Rate;
};

// Married rows for a married employee, else head-of-household rows, else single rows.
FederalBrackets BracketsFor(const EmployeeData& e) {
  const FederalTaxData& f = FederalRec;
  if (e.Married) return {f.MWagesOver, f.MWagesNotOver, f.MTaxAmount, f.MTaxRate};
  if (e.HOH) return {f.HOHWagesOver, f.HOHWagesNotOver, f.HOHTaxAmount, f.HOHTaxRate};
  return {f.SWagesOver, f.SWagesNotOver, f.STaxAmount, f.STaxRate};
}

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

} // namespace

void CalcFederalWithholding() {
  EmployeeData& e = EmployeeRec;
  double& wages = e.FedEarnings[colCurrent];
  double& tax = e.FederalTax[colCurrent];
  if (e.FedExempt) wages = 0;
  if (e.FedWithExempt || wages == 0) {
    tax = wages > 0 ? e.FedAddTax : 0;
    return;
  }
  const int periods = PeriodsPerYear(e.Frequency);
  // Third-party sick pay is in the wages but withheld on by the third party.
  double annual = wages * periods - e.TPSPTaxable[colCurrent] * periods;
  const FederalBrackets brackets = BracketsFor(e);
  double annualTax = 0;
  if (e.FW4Process) {
    annual = annual + e.FW4Box4a - e.FW4Box4b;
    const double reduction = e.Married ? MarriedReduction : OtherReduction;
    // Multiple jobs (step 2(c)): the IRS checkbox schedules are the standard ones at twice
    // the wages less the reduction, halved.
    annualTax = e.FW4Box2c ? BracketTax(brackets, 2 * annual - reduction) / 2
                           : BracketTax(brackets, annual - reduction);
    annualTax = std::max(annualTax - e.FW4Box3, 0.0);
  } else {
    annualTax = BracketTax(brackets, annual - e.FedWithAllow * FederalRec.ExemptionVal);
  }
  tax = RoundToPlaces(annualTax / periods, 0) + e.FedAddTax;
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
  const double year = wages + e.FICAEarnings[colYearToDate];
  wages = TaxableUnderWageBase(wages, e.FICAEarnings[colYearToDate], f.MaxFICAWages);
  tax = wages > 0 ? RoundProductToPlaces(wages, f.FICARate, 2, RateUnit::Percent) : 0;
  if (year >= f.MaxFICAWages) TrueUpToMaximum(tax, e.FICATax[colYearToDate], f.MaxFICATax);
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
  const double year = wages + toDate;
  double& extraWages = e.AddMedEarnings[colCurrent];
  double& extraTax = e.AddMedicareTax[colCurrent];
  if (year <= f.MedExclWages) {
    extraWages = 0;
    extraTax = 0;
    return;
  }
  extraWages = toDate <= f.MedExclWages ? year - f.MedExclWages : wages; // crossing the threshold now, or past it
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
  if (wages + e.FUTAEarnings[colYearToDate] >= f.MaxFUTAWages)
    TrueUpToMaximum(tax, e.FUTALib[colYearToDate], f.MaxFUTATax);
}

} // namespace qx
