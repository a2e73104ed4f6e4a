#include "core/PayBenefits.h"

#include "core/PayCompute.h"
#include "core/PayUtil.h"

#include <optional>

namespace qx {
namespace {

constexpr int TaxYear = 2021;

// Elective deferral limits of 2021; the catch-up limit applies from the year a person
// turns 50, that is to those born in 1971 or earlier.
constexpr int LastCatchUpBirthYear = TaxYear - 50;
constexpr int NoCatchUpBirthYear = LastCatchUpBirthYear + 1; // without a valid birth date

struct DeferralPlan {
  double EmployeeData::*Percent;
  AmountItem EmployeeData::*Amount;
  double Limit;
  double CatchUpLimit;
};

constexpr DeferralPlan DeferralPlans[] = {
    {&EmployeeData::Plan401kPct, &EmployeeData::Plan401k, 19500, 26000},
    {&EmployeeData::Plan403bPct, &EmployeeData::Plan403b, 19500, 26000},
    {&EmployeeData::Plan408k6Pct, &EmployeeData::Plan408k6, 19500, 26000},
    {&EmployeeData::Plan457bPct, &EmployeeData::Plan457b, 19500, 26000},
    {&EmployeeData::IRASimplePct, &EmployeeData::IRASimple, 13500, 16500},
};

constexpr double GroupTermLifeExclusion = 50000;

// IRS uniform premiums (Table I): monthly cost per 1000 of coverage by age band.
struct AgeBand {
  int MaxAge;
  double MonthlyRate;
};

constexpr AgeBand PremiumBands[] = {
    {24, 0.05}, {29, 0.06}, {34, 0.08}, {39, 0.09}, {44, 0.10},  {49, 0.15},
    {54, 0.23}, {59, 0.43}, {64, 0.66}, {69, 1.27}, {150, 2.06},
};

// An age outside 0..150 (a birth date blanked or after 2021) has no premium: without a
// real age no cost is imputed.
double MonthlyPremium(int age) {
  if (age < 0) return 0;
  for (const AgeBand& band : PremiumBands)
    if (age <= band.MaxAge) return band.MonthlyRate;
  return 0;
}

int BirthYear(const EmployeeData& e) { return StoredDate(e.DateOfBirth).year(); } // 0 when not valid

// Without a valid birth date, no catch-up.
int DeferralBirthYear(const EmployeeData& e) {
  const int year = BirthYear(e);
  return year != 0 ? year : NoCatchUpBirthYear;
}

} // namespace

void CalcPlanDeferrals() {
  EmployeeData& e = EmployeeRec;
  std::optional<int> birthYear; // read when a plan needs it
  for (const DeferralPlan& plan : DeferralPlans) {
    const double percent = e.*plan.Percent;
    if (percent <= 0) continue;
    if (!birthYear) birthYear = DeferralBirthYear(e);
    const double limit = *birthYear <= LastCatchUpBirthYear ? plan.CatchUpLimit : plan.Limit;
    AmountItem& amount = e.*plan.Amount;
    // A check withholds whole cents: the deferral is rounded before it leaves the wages.
    const double deferral = RoundProductToPlaces(e.FedEarnings[colCurrent], percent, 2, RateUnit::Percent);
    amount[colCurrent] = TaxableUnderWageBase(deferral, amount[colYearToDate], limit);
  }
}

void CalcGTLICost() {
  EmployeeData& e = EmployeeRec;
  if (!e.GTLIAutoCalc) return;
  const double rate = MonthlyPremium(TaxYear - BirthYear(e));
  double cost = (e.GTLIFaceAmt - GroupTermLifeExclusion) / 1000 * rate * 12;
  cost = cost > e.GTLIEmpPmt ? cost - e.GTLIEmpPmt : 0;
  e.GTLIAmount[colCurrent] = RoundToPlaces(cost / PeriodsPerYear(e.Frequency), 2);
}

} // namespace qx
