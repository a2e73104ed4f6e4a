#include "core/PayCompute.h"

#include "core/PayBenefits.h"
#include "core/PayTaxFederal.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace qx {
namespace {

// A run of consecutive double fields of the employee record, by offset.
struct DoubleRun {
  std::size_t Begin;
  std::size_t End;
};
#define QX_DOUBLES(first, next) DoubleRun{offsetof(EmployeeData, first), offsetof(EmployeeData, next)}

// The doubles the calculation reads, each run up to the field after it: rates, standard
// hours and deferral percentages; additional taxes and deductions; the period's hours;
// group-term life; every amount group with the user amounts; the user maxima with the
// recurring amounts; the W-4's other income and deductions.
constexpr DoubleRun CalculatedAmounts[] = {
    QX_DOUBLES(RegularRate, OtherRateDesc), QX_DOUBLES(OtherRate, FedWithAllow),
    QX_DOUBLES(FedAddTax, StWithAllow),     QX_DOUBLES(StAddTax, CityWithAllow),
    QX_DOUBLES(CityAddTax, GTLIAutoCalc),   QX_DOUBLES(GTLIFaceAmt, CheckNumber),
    QX_DOUBLES(Wages, UserAction),          QX_DOUBLES(UserMaxAmt, FW2CtrlNum),
    QX_DOUBLES(FW4Box4a, Reserved3984),
};
#undef QX_DOUBLES

constexpr bool AreDoubleRuns() {
  for (const DoubleRun& run : CalculatedAmounts)
    if (run.Begin % alignof(double) != 0 || (run.End - run.Begin) % sizeof(double) != 0 || run.End <= run.Begin)
      return false;
  return std::ranges::is_sorted(CalculatedAmounts, {}, &DoubleRun::Begin);
}
static_assert(AreDoubleRuns(), "each run holds whole doubles, in record order");

constexpr RecordSpan ChainSpan{std::begin(CalculatedAmounts)->Begin,
                               std::prev(std::end(CalculatedAmounts))->End - std::begin(CalculatedAmounts)->Begin};
static_assert(ChainSpan.Offset + ChainSpan.Size <= PayRecordHead);

// The tax chain writes only current amounts, all inside ChainSpan, and every amount it reads
// lies there too; the other fields it reads (frequency, filing status, table numbers) it
// never writes. So a pass of the user fields is a function of ChainSpan's bytes, and once a
// pass leaves them as they were, every later pass would only repeat it.
class ChainInputs {
public:
  explicit ChainInputs(const EmployeeData& e) { std::memcpy(Bytes, Of(e), sizeof Bytes); }
  bool SameAs(const EmployeeData& e) const { return std::memcmp(Bytes, Of(e), sizeof Bytes) == 0; }

private:
  static const unsigned char* Of(const EmployeeData& e) {
    return reinterpret_cast<const unsigned char*>(&e) + ChainSpan.Offset;
  }
  unsigned char Bytes[ChainSpan.Size];
};

constexpr int UserFieldPasses = 5;
constexpr int NumUserFields = 15; // 1..5 earnings, 6..10 deductions, 11..15 liabilities

enum class UserFieldKind { Earnings, Deduction, Liability };

// User field k (1..15): its amount, its recurring amount and its caption in the company.
struct UserField {
  AmountItem EmployeeData::*Amount;
  double EmployeeData::*Recurring;
  ShortString<20> CompanyData::*Caption;
};

constexpr UserField UserFields[NumUserFields] = {
    {&EmployeeData::UserPay1, &EmployeeData::RUserPay1, &CompanyData::UserEarnings1},
    {&EmployeeData::UserPay2, &EmployeeData::RUserPay2, &CompanyData::UserEarnings2},
    {&EmployeeData::UserPay3, &EmployeeData::RUserPay3, &CompanyData::UserEarnings3},
    {&EmployeeData::UserPay4, &EmployeeData::RUserPay4, &CompanyData::UserEarnings4},
    {&EmployeeData::UserPay5, &EmployeeData::RUserPay5, &CompanyData::UserEarnings5},
    {&EmployeeData::UserDeduct1, &EmployeeData::RUserDeduct1, &CompanyData::UserDeduct1},
    {&EmployeeData::UserDeduct2, &EmployeeData::RUserDeduct2, &CompanyData::UserDeduct2},
    {&EmployeeData::UserDeduct3, &EmployeeData::RUserDeduct3, &CompanyData::UserDeduct3},
    {&EmployeeData::UserDeduct4, &EmployeeData::RUserDeduct4, &CompanyData::UserDeduct4},
    {&EmployeeData::UserDeduct5, &EmployeeData::RUserDeduct5, &CompanyData::UserDeduct5},
    {&EmployeeData::UserLib1, &EmployeeData::RUserLib1, &CompanyData::UserLib1},
    {&EmployeeData::UserLib2, &EmployeeData::RUserLib2, &CompanyData::UserLib2},
    {&EmployeeData::UserLib3, &EmployeeData::RUserLib3, &CompanyData::UserLib3},
    {&EmployeeData::UserLib4, &EmployeeData::RUserLib4, &CompanyData::UserLib4},
    {&EmployeeData::UserLib5, &EmployeeData::RUserLib5, &CompanyData::UserLib5},
};

UserFieldKind KindOf(int k) {
  return k <= 5 ? UserFieldKind::Earnings : k <= 10 ? UserFieldKind::Deduction : UserFieldKind::Liability;
}

double& Current(EmployeeData& e, AmountItem EmployeeData::*group) { return (e.*group)[colCurrent]; }

// A pay item: rate x hours (or days), rounded to cents.
struct PayItem {
  AmountItem EmployeeData::*Pay;
  double EmployeeData::*Rate;
  double EmployeeData::*Time;
};

constexpr PayItem PayItems[] = {
    {&EmployeeData::Wages, &EmployeeData::RegularRate, &EmployeeData::RegularTime},
    {&EmployeeData::OverTimePay, &EmployeeData::OverTimeRate, &EmployeeData::OverTime},
    {&EmployeeData::HolidayPay, &EmployeeData::RegularRate, &EmployeeData::HolidayTime},
    {&EmployeeData::VacationPay, &EmployeeData::RegularRate, &EmployeeData::VacationTime},
    {&EmployeeData::SickPay, &EmployeeData::RegularRate, &EmployeeData::SickTime},
    {&EmployeeData::OtherTimePay, &EmployeeData::OtherRate, &EmployeeData::OtherTime},
};

// The parts of gross pay, in the order they are added. The group-term life cost is not pay.
constexpr AmountItem EmployeeData::*GrossItems[] = {
    &EmployeeData::Wages,      &EmployeeData::OverTimePay, &EmployeeData::OtherTimePay, &EmployeeData::HolidayPay,
    &EmployeeData::VacationPay, &EmployeeData::SickPay,    &EmployeeData::Bonus,        &EmployeeData::Tips,
    &EmployeeData::DepCareBen, &EmployeeData::FringeBen,   &EmployeeData::UserPay1,     &EmployeeData::UserPay2,
    &EmployeeData::UserPay3,   &EmployeeData::UserPay4,    &EmployeeData::UserPay5,
};

// The six plans the check deducts.
constexpr AmountItem EmployeeData::*AllPlans[] = {
    &EmployeeData::Plan401k, &EmployeeData::Plan403b,  &EmployeeData::Plan408k6,
    &EmployeeData::Plan457b, &EmployeeData::IRASimple, &EmployeeData::NonQualPlan,
};

constexpr AmountItem EmployeeData::*Deductions[] = {
    &EmployeeData::FICATax,     &EmployeeData::FederalTax,  &EmployeeData::MedicareTax, &EmployeeData::StateTax,
    &EmployeeData::CityTax,     &EmployeeData::UnempTax,    &EmployeeData::DisbTax,     &EmployeeData::HealthIns,
    &EmployeeData::PensionPlans, &EmployeeData::UserDeduct1, &EmployeeData::UserDeduct2, &EmployeeData::UserDeduct3,
    &EmployeeData::UserDeduct4, &EmployeeData::UserDeduct5,
};

constexpr AmountItem EmployeeData::*Liabilities[] = {
    &EmployeeData::FICALib,  &EmployeeData::MedicareLib, &EmployeeData::FUTALib,  &EmployeeData::UnempLib,
    &EmployeeData::DisbLib,  &EmployeeData::UserLib1,    &EmployeeData::UserLib2, &EmployeeData::UserLib3,
    &EmployeeData::UserLib4, &EmployeeData::UserLib5,
};

// The current-period amounts of the groups added up in their order; sums are not rounded.
template <std::size_t N> double SumOfCurrent(const EmployeeData& e, AmountItem EmployeeData::*const (&groups)[N]) {
  double sum = 0;
  for (const auto group : groups) sum += (e.*group)[colCurrent];
  return sum;
}

// The ten taxable-wage bases.
constexpr AmountItem EmployeeData::*TaxableBases[] = {
    &EmployeeData::FedEarnings,  &EmployeeData::StateEarning, &EmployeeData::CityEarnings,
    &EmployeeData::FICAEarnings, &EmployeeData::MedEarnings,  &EmployeeData::FUTAEarnings,
    &EmployeeData::UnempEarning, &EmployeeData::DisbEarnings, &EmployeeData::UICompWages,
    &EmployeeData::DICompWages,
};

// Amounts before tax at the federal level that a state or city taxes unless its table
// allows the plan: each plan whose flag is clear is added back. StateTaxData and
// CityTaxData name their flags alike.
template <class Table> double PlansAddedBack(const EmployeeData& e, const Table& t, double wages) {
  const struct {
    bool Allowed;
    double Amount;
  } plans[] = {
      {t.Allow401k, e.Plan401k[colCurrent]},   {t.Allow403b, e.Plan403b[colCurrent]},
      {t.Allow408k6, e.Plan408k6[colCurrent]}, {t.Allow457b, e.Plan457b[colCurrent]},
      {t.AllowIRASimp, e.IRASimple[colCurrent]}, {t.AllowCafPlan, e.CafePlan[colCurrent]},
  };
  for (const auto& plan : plans)
    if (!plan.Allowed) wages += plan.Amount;
  return wages;
}

// The new value of user field k from its action, in cents: a percentage or multiple of last
// pass's chain results; codes 8..127 keep the amount.
double UserFieldByAction(const EmployeeData& e, int k, double amount, double totalHours) {
  const double m = e.UserAmount[k - 1];
  const auto percentOf = [m](double base) { return RoundProductToPlaces(base, m, 2, RateUnit::Percent); };
  const auto perHour = [m](double hours) { return RoundProductToPlaces(hours, m, 2); };
  const UserFieldKind kind = KindOf(k);
  switch (e.UserAction[k - 1]) {
  case 1: return percentOf(e.Wages[colCurrent]);
  case 2: // an earnings field takes its share of the gross without itself
    return percentOf(kind == UserFieldKind::Earnings ? e.GrossWages[colCurrent] - amount : e.GrossWages[colCurrent]);
  case 3: return perHour(e.RegularTime);
  case 4: return perHour(totalHours);
  case 5: // earnings and deductions take their share of the net with themselves
    return percentOf(kind == UserFieldKind::Liability ? e.NetPay[colCurrent] : e.NetPay[colCurrent] + amount);
  case 6: return percentOf(e.FedEarnings[colCurrent]);
  case 7: return percentOf(e.MedEarnings[colCurrent]);
  default: return RoundToPlaces(amount, 2);
  }
}

} // namespace

int PeriodsPerYear(int frequency) {
  switch (frequency) {
  case 2: return 26;
  case 3: return 24;
  case 4: return 12;
  default: return 52;
  }
}

RecordSpan CalculatedAmountsSpan() { return ChainSpan; }

bool HasCalculableAmounts(const EmployeeData& e) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&e);
  for (const DoubleRun& run : CalculatedAmounts)
    for (std::size_t at = run.Begin; at < run.End; at += sizeof(double)) {
      double amount;
      std::memcpy(&amount, bytes + at, sizeof amount);
      if (!(std::fabs(amount) <= MaxMoneyAmount)) return false; // NaN fails too
    }
  return true;
}

void TrueUpToMaximum(double& tax, double taxToDate, double maximum) {
  const std::int64_t most = MoneyCents(maximum);
  if (most <= 0) return; // a tax without a rate or a maximum has nothing to reach
  const std::int64_t due = most - MoneyCents(taxToDate); // below 0 where the year holds more
  if (MoneyCents(tax) != due) tax = double(due) / 100;
}

double WithholdingWithAdditional(double tax, double additional) { return std::max(tax + additional, 0.0); }

void CalculatePayroll() {
  ApplyRecurringEntries();
  RunTaxChainWithUserFields();
}

void RunTaxChainWithUserFields() {
  RunTaxChain();
  for (int pass = 0; pass < UserFieldPasses; ++pass) {
    const ChainInputs before(EmployeeRec);
    ApplyUserFieldActions();
    if (before.SameAs(EmployeeRec)) break; // the passes left would change nothing
  }
}

void RunTaxChain() {
  CalcGrossAndTaxableWages();
  CalcSocialSecurityTax();
  CalcFederalWithholding();
  CalcMedicareTax();
  CalcFUTALiability();
  CalcStateWithholding();
  CalcCityWithholding();
  CalcStateUnempTax();
  CalcStateUnempLiability();
  CalcStateDisbTax();
  CalcStateDisbLiability();
  CalcCheckTotals();
}

void ApplyRecurringEntries() {
  EmployeeData& e = EmployeeRec;
  e.DepCareBen[colCurrent] = e.RDepCareBen;
  e.FringeBen[colCurrent] = e.RFringeBen;
  if (!e.GTLIAutoCalc) e.GTLIAmount[colCurrent] = e.RGTLIAmount; // else CalcGTLICost computes it
  e.HealthIns[colCurrent] = e.RHealthIns;
  e.NonQualPlan[colCurrent] = e.RNonQualPlan;
  // A user field without a caption is not in use and keeps its amount.
  for (int k = 1; k <= NumUserFields; ++k) {
    const UserField& field = UserFields[k - 1];
    if ((CompanyRec.*field.Caption).IsBlank()) continue;
    AmountItem& amount = e.*field.Amount;
    amount[colCurrent] = TaxableUnderWageBase(e.*field.Recurring, amount[colYearToDate], e.UserMaxAmt[k - 1]);
  }
}

void CalcGrossAndTaxableWages() {
  EmployeeData& e = EmployeeRec;
  for (const PayItem& item : PayItems) Current(e, item.Pay) = RoundProductToPlaces(e.*item.Rate, e.*item.Time, 2);
  CalcGTLICost();

  const double gross = SumOfCurrent(e, GrossItems);
  e.GrossWages[colCurrent] = gross;
  const double depCare = e.DepCareBen[colCurrent];
  const double gtli = e.GTLIAmount[colCurrent];
  const double tpsp = e.TPSPTaxable[colCurrent];
  double& federal = e.FedEarnings[colCurrent];
  federal = gross - depCare + gtli;
  CalcPlanDeferrals(); // a percentage of the federal wages just set

  const double pension = ElectiveDeferralsOf(e, colCurrent + 1);
  e.PensionPlans[colCurrent] = pension;
  double cafe = 0;
  for (int k = 6; k <= 10; ++k)
    if (e.UserCafePlan[k - 6]) cafe += Current(e, UserFields[k - 1].Amount);
  e.CafePlan[colCurrent] = cafe;

  federal = federal - pension - cafe + tpsp;
  e.StateEarning[colCurrent] = PlansAddedBack(e, EmployeeStateTable(), federal);
  e.CityEarnings[colCurrent] = PlansAddedBack(e, EmployeeCityTable(), federal);
  e.FICAEarnings[colCurrent] = gross - depCare - cafe + tpsp + gtli;
  e.MedEarnings[colCurrent] = gross - depCare - cafe + tpsp + gtli;
  // Elective deferrals are FUTA wages, as they are social security and Medicare wages;
  // fringe benefits and group-term life cost are not.
  e.FUTAEarnings[colCurrent] = gross - depCare - cafe + tpsp - e.FringeBen[colCurrent];
  for (const auto base : {&EmployeeData::UnempEarning, &EmployeeData::UICompWages, &EmployeeData::DisbEarnings,
                          &EmployeeData::DICompWages})
    Current(e, base) = gross - depCare;

  // Tax-exempt user earnings and deductions leave every base; tax-deferred deductions
  // leave the federal and state income-tax wages only.
  for (int k = 1; k <= 10; ++k) {
    if (!e.UserTaxExemp[k - 1]) continue;
    const double amount = Current(e, UserFields[k - 1].Amount);
    for (const auto base : TaxableBases) Current(e, base) -= amount;
  }
  const double deferred = TaxDeferredDeductionsOf(e, colCurrent + 1);
  e.FedEarnings[colCurrent] -= deferred;
  e.StateEarning[colCurrent] -= deferred;
}

void ApplyUserFieldActions() {
  EmployeeData& e = EmployeeRec;
  const double totalHours = e.RegularTime + e.OverTime + e.OtherTime + e.HolidayTime + e.VacationTime + e.SickTime;
  for (int k = 1; k <= NumUserFields; ++k) {
    const std::uint8_t action = e.UserAction[k - 1];
    if (action == 0 || action > 127) continue; // a fixed amount, not capped
    AmountItem& field = e.*UserFields[k - 1].Amount;
    const double amount = UserFieldByAction(e, k, field[colCurrent], totalHours);
    field[colCurrent] = TaxableUnderWageBase(amount, field[colYearToDate], e.UserMaxAmt[k - 1]);
  }
  RunTaxChain();
}

void CalcCheckTotals() {
  EmployeeData& e = EmployeeRec;
  if (!CompanyRec.IncludeTips) e.GrossWages[colCurrent] -= e.Tips[colCurrent];
  // The check deducts the non-qualified plan as well, as the to-date totals do, so that
  // the net pay printed is the net pay posted.
  e.PensionPlans[colCurrent] = SumOfCurrent(e, AllPlans);
  e.TotalDeduct[colCurrent] = SumOfCurrent(e, Deductions);
  e.NetPay[colCurrent] = e.GrossWages[colCurrent] - e.TotalDeduct[colCurrent];
  e.TotalLib[colCurrent] = SumOfCurrent(e, Liabilities);
}

} // namespace qx
