/*
 * Walks the open client's employee records to count, total and export them, and decides whether an
 * employee, the company setup or the check layout is ready for a command. Much of it works through
 * shared buffers: ForEachEmployee brings each record into EmployeeRec, where the callback finds
 * it, and totals and selection checks read EmployeeRec together with CompanyRec. Amounts are
 * picked through tables of member pointers, and limits are compared in whole cents. State names,
 * the file password, the direct deposit text and the web update follow. For an update,
 * IsUpdateAvailable has to run before DownloadUpdate, because it supplies the hash that the
 * downloaded program is compared with.
 */
#include "core/PayUtil.h"

#include "common/PWDlg.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "platform/net/Download.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/ProgramFiles.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace qx {
namespace {

// ---- Amount columns ----

using Item = AmountItem EmployeeData::*;

// The sums of RecalcEmployeeTotals, each in the order it is added up.
constexpr Item GrossItems[] = {&EmployeeData::Wages,       &EmployeeData::VacationPay, &EmployeeData::SickPay,
                               &EmployeeData::OverTimePay, &EmployeeData::HolidayPay,  &EmployeeData::OtherTimePay,
                               &EmployeeData::Bonus,       &EmployeeData::Tips,        &EmployeeData::DepCareBen,
                               &EmployeeData::FringeBen,   &EmployeeData::UserPay1,    &EmployeeData::UserPay2,
                               &EmployeeData::UserPay3,    &EmployeeData::UserPay4,    &EmployeeData::UserPay5};
// NonQualPlan is in this sum but not in DeferralPlans below: it lowers net pay through
// PensionPlans, yet ElectiveDeferralsOf and FirstDeferralPlan do not see it.
constexpr Item PensionItems[] = {&EmployeeData::Plan401k, &EmployeeData::Plan403b,  &EmployeeData::Plan408k6,
                                 &EmployeeData::Plan457b, &EmployeeData::IRASimple, &EmployeeData::NonQualPlan};
// The same deductions as the paycheck's total: the third-party sick pay and additional
// Medicare taxes are not among them.
constexpr Item DeductItems[] = {&EmployeeData::FICATax,     &EmployeeData::FederalTax,  &EmployeeData::MedicareTax,
                                &EmployeeData::StateTax,    &EmployeeData::CityTax,     &EmployeeData::UnempTax,
                                &EmployeeData::DisbTax,     &EmployeeData::HealthIns,   &EmployeeData::PensionPlans,
                                &EmployeeData::UserDeduct1, &EmployeeData::UserDeduct2, &EmployeeData::UserDeduct3,
                                &EmployeeData::UserDeduct4, &EmployeeData::UserDeduct5};
// These amounts end up in TotalLib alone; they are not subtracted from the employee's net pay.
constexpr Item LiabilityItems[] = {&EmployeeData::FICALib,  &EmployeeData::MedicareLib, &EmployeeData::FUTALib,
                                   &EmployeeData::UnempLib, &EmployeeData::DisbLib,     &EmployeeData::UserLib1,
                                   &EmployeeData::UserLib2, &EmployeeData::UserLib3,    &EmployeeData::UserLib4,
                                   &EmployeeData::UserLib5};
// The elective deferral plans, plan 1..5 of FirstDeferralPlan.
constexpr Item DeferralPlans[] = {&EmployeeData::Plan401k, &EmployeeData::Plan403b, &EmployeeData::Plan408k6,
                                  &EmployeeData::Plan457b, &EmployeeData::IRASimple};
// The user deductions, items 6..10, in the order of their tax-deferred flags.
constexpr Item UserDeductions[] = {&EmployeeData::UserDeduct1, &EmployeeData::UserDeduct2, &EmployeeData::UserDeduct3,
                                   &EmployeeData::UserDeduct4, &EmployeeData::UserDeduct5};

// Zero-based index of the year-to-date column. The functions that take an int column count from 1,
// so there the same column is 4.
constexpr std::size_t YearToDate = 3;

// The column is zero-based here, unlike in the callers that take an int. The table's length is
// deduced, so an item added to a table is summed without any further change.
template <std::size_t N> double SumOfColumn(const EmployeeData& e, const Item (&items)[N], std::size_t column) {
  double sum = 0;
  // Floating-point addition depends on its order, so rearranging a table can change the last bits
  // of a sum.
  for (const Item item : items) sum += (e.*item)[column];
  return sum;
}

// ---- Password scrambling ----

// A password character at position i of PlainChars is stored as the character at position
// i of CipherChars. These two tables must never change: a client whose password was
// stored with other tables can no longer be opened with that password. Both hold only
// ASCII letters and digits, which every code page keeps as they are.
constexpr std::string_view PlainChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view CipherChars = "c0bgTLq6GBRnxJkUWoDFmEPVzKAfw7irjyMCs5a4Q8Ydh9tSp2IvelNXH1u3ZO";

// Evaluated at compile time by the assertion below. With equal lengths and each plain character
// found exactly once in both tables, the mapping is reversible, so no two passwords of table
// characters are stored alike. The 62 is ten digits plus two alphabets of 26.
constexpr bool PairsOneToOne(std::string_view plain, std::string_view cipher) {
  if (plain.size() != 62 || cipher.size() != plain.size()) return false;
  for (const char c : plain)
    if (std::ranges::count(cipher, c) != 1 || std::ranges::count(plain, c) != 1) return false;
  return true;
}
static_assert(PairsOneToOne(PlainChars, CipherChars), "the cipher table must be a reordering of the plain table");

// Maps each character through its position in the two tables. A character absent from the first
// table is dropped, not kept, so the result can be shorter than the text: "a-b" yields two
// characters.
QString Translate(const QString& text, std::string_view from, std::string_view to) {
  QString result;
  for (const QChar c : text) {
    // This must come before the narrowing to char below: U+0141 would otherwise be cut to 0x41 and
    // taken for an "A".
    if (c.unicode() >= 128) continue;
    if (const std::size_t at = from.find(char(c.unicode())); at != std::string_view::npos) result += QChar(to[at]);
  }
  return result;
}

} // namespace

// ---- Employees -------------------------------------------------------------------------

int EmployeeCount() { return FrmDataModule->RSEmployee->LastRecord(); }

// Answers 0 while there is no data module; EmployeeCount above needs one.
int EmployeeFileRecordCount() { return FrmDataModule ? FrmDataModule->RSEmployee->RecordCount() : 0; }

// Calls visit once for each employee and then goes back to the record that was current before. An
// inactive file means no visits and no change of position. A head other than 0 limits the reads
// during the walk, so visit may then rely only on fields within that part.
void ForEachEmployee(const std::function<void()>& visit, std::size_t head) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  if (!employees.Active()) return;
  employees.RootRec();
  // The loop below tests this shared count again on each turn, so a visit that changes
  // NumEmployees changes the length of the walk.
  NumEmployees = EmployeeCount();
  // The guard inside the lambda runs when the walk ends, whether normally or by an exception, and
  // so before ReturnAfterWalk calls PopRec. With the limit still set, the employee returned to
  // would be read only in part.
  ReturnAfterWalk([&] {
    employees.LimitToHead(head);
    const auto wholeRecords = qScopeGuard([&] { employees.LimitToHead(0); }); // before the return reads
    for (int i = 0; i < NumEmployees; ++i) {
      employees.NextRec();
      visit();
    }
  });
}

// Runs walk and calls PopRec on both the normal and the failing way out. The caller must have
// called RootRec beforehand, as ForEachEmployee does, since this function only undoes that step.
void ReturnAfterWalk(const std::function<void()>& walk) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  try {
    walk();
  } catch (...) {
    // A failure to return is swallowed here so that the walk's own exception, the cause of the
    // trouble, is the one that reaches the caller.
    try {
      employees.PopRec();
    } catch (const std::exception&) {
    }
    throw;
  }
  // After a walk that succeeded there is no earlier error to protect, so a failure here does reach
  // the caller.
  employees.PopRec();
}

// Adds one employee to counts without clearing them, so the caller starts with fresh counts. The
// tests are for non-zero, which makes a negative correction count as processed. An employee with
// gross in two columns raises both WithGross entries but Processed only once.
void CountEmployee(const EmployeeData& e, EmployeeCounts& counts) {
  if (e.GrossWages[0] != 0 || e.NetPay[0] != 0 || e.TPSPGross[0] != 0) ++counts.Processed;
  if (e.RegularRate > 0) ++counts.WithPayRate;
  for (std::size_t c = 0; c < counts.WithGross.size(); ++c)
    if (e.GrossWages[c] != 0) ++counts.WithGross[c];
}

// Stores the counts with the file's present change number. CountEmployees reuses them only while
// that number is unchanged, so call this after the last write of a walk; a later write makes the
// counts stale and forces a new count.
void RememberEmployeeCounts(const EmployeeCounts& counts) {
  FrmDataModule->KnownEmployeeCounts = {counts, FrmDataModule->RSEmployee->Changes()};
}

EmployeeCounts CountEmployees() {
  EmployeeCounts counts;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  if (!employees.Active()) return counts;
  NumEmployees = EmployeeCount();
  // The remembered counts hold only for the same change number and are passed over when the file
  // is browse-only; then the records are counted anew.
  if (const auto& known = FrmDataModule->KnownEmployeeCounts;
      known && known->second == employees.Changes() && !employees.BrowseOnly()) {
    // Reading the record here gives the shortcut the same effect as a full count: EmployeeRec is
    // loaded again, so edits not yet posted do not survive a call on either path.
    employees.GetRec();
    return known->first;
  }
  // The records are looked at where they are read, not copied into EmployeeRec: the menus
  // recount after every pay-cycle command, and the walk should cost no more than reading.
  const auto record = std::make_unique<EmployeeData>();
  // Record numbers start at 1, so the last one is NumEmployees itself.
  for (int n = 1; n <= NumEmployees; ++n) {
    employees.PeekRec(n, record.get(), sizeof(EmployeeData));
    CountEmployee(*record, counts);
  }
  // As after every walk, the current employee is back in EmployeeRec as stored.
  employees.GetRec();
  // The fresh counts are only returned, not put into KnownEmployeeCounts; the next call walks
  // again unless RememberEmployeeCounts is used.
  return counts;
}

// Each of these three can cost a walk through the file and reloads EmployeeRec. A caller that
// needs several figures should call CountEmployees once and read them from its result.
int CountProcessedEmployees() { return CountEmployees().Processed; }
int CountEmployeesWithPayRate() { return CountEmployees().WithPayRate; }
// The column counts from 1. Column 0 wraps to a huge index, and at() throws for that as for a
// column past the end.
int CountEmployeesWithGross(int column) { return CountEmployees().WithGross.at(std::size_t(column - 1)); }

// ---- The current employee in the current pay period ------------------------------------

namespace {

// The whole pay period must lie within the suspension, both end days included. Suspended 03/01 to
// 03/31, an employee is refused for 03/08 to 03/14 but not for 03/25 to 04/07, which runs past the
// end.
bool SuspendedForPeriod(const EmployeeData& e) {
  // Both dates are required: a suspension without a readable end date does not suspend.
  if (!StoredDate(e.DateSuspend).isValid() || !StoredDate(e.DateSuspEnds).isValid()) return false;
  return DaysBetweenDates(e.DateSuspend, CompanyRec.PayDateFrom) >= 0 &&
         DaysBetweenDates(CompanyRec.PayDateTo, e.DateSuspEnds) >= 0;
}

QString RefusalReason(const EmployeeData& e, SelectableResult result) {
  switch (result) {
  case srSuspended: return "This employee is suspended from " + e.DateSuspend.Get() + " to " + e.DateSuspEnds.Get();
  case srResigned: return "This employee has been terminated or resigned on " + e.DateResigned.Get();
  case srDeceased: return QStringLiteral("This employee is deceased.");
  case srWrongFrequency:
    return TildeToLineBreak(QStringLiteral("This employee's payroll frequency is not consistent with~the current "
                                           "payroll frequency that is being processed."));
  case srSelectable: break;
  }
  return {};
}

} // namespace

bool IsSuspendedForPeriod() { return SuspendedForPeriod(EmployeeRec); }

// The tests run in a fixed order and the first that applies is reported, so an employee both
// suspended and deceased comes back as srSuspended.
SelectableResult EmployeeSelectable(const EmployeeData& e) {
  const CompanyData& c = CompanyRec;
  if (SuspendedForPeriod(e)) return srSuspended;
  // Someone who left during the period can still be paid for it. Resigned on 03/10, the employee
  // is selectable for a period starting 03/10 or earlier and refused for one starting 03/11.
  if (StoredDate(e.DateResigned).isValid() && DaysBetweenDates(e.DateResigned, c.PayDateFrom) > 0) return srResigned;
  if (e.Deceased) return srDeceased;
  // A filter of 0 lets every frequency through.
  if (c.PayFrequencyFilter != 0 && c.PayFrequencyFilter != e.Frequency) return srWrongFrequency;
  return srSelectable;
}

SelectableResult CheckEmployeeSelectable(bool showMessage) {
  const EmployeeData& e = EmployeeRec;
  const SelectableResult result = EmployeeSelectable(e);
  if (showMessage && result != srSelectable)
    ShowAppMessage(e.EmpFullName.Get().trimmed() + TildeToLineBreak(" cannot be selected.~") + RefusalReason(e, result),
                   AppTitle, MB_ICONSTOP);
  return result;
}

// Accepts only the form MM/DD/YYYY with leading zeros; "3/5/2021" is too short and gives an
// invalid date. A well-formed but impossible date such as 02/30/2021 also comes back invalid from
// QDate, so callers need only test isValid().
QDate StoredDate(const ShortString<10>& text) {
  // The stored length is capped at the field's ten characters, so a larger length byte cannot lead
  // the checks below past the text.
  if (std::min<int>(text.Len, 10) != 10) return {};
  const char* const d = text.Data;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (d[2] != '/' || d[5] != '/' || !std::all_of(d, d + 2, isDigit) || !std::all_of(d + 3, d + 5, isDigit) ||
      !std::all_of(d + 6, d + 10, isDigit))
    return {};
  // Reads the digits from position from up to, not including, to; they were checked above.
  // "03/15/2021" gives 2021, 3 and 15, passed in QDate's order of year, month, day.
  const auto number = [d](int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i) n = n * 10 + (d[i] - '0');
    return n;
  };
  return QDate(number(6, 10), number(0, 2), number(3, 5));
}

// ---- Company ---------------------------------------------------------------------------

bool IsCompanySetupComplete() {
  const CompanyData& c = CompanyRec;
  // CurrentState counts from 1, so 0, no state chosen, becomes -1 and fails the range test on the
  // next line before any array is indexed.
  const int state = c.CurrentState - 1;
  const bool stateTaxed = state >= 0 && state < StateCount && (c.UnempTaxRate[state] > 0 || c.DisbTaxRate[state] > 0);
  // Every entry of this list is evaluated, even after a fault is found. The entry for StateID
  // therefore needs stateTaxed in front of it, which is true only when state is a valid index.
  const std::initializer_list<bool> faults = {
      IsBlankText(c.Name),
      IsBlankText(c.Address),
      IsBlankText(c.City),
      IsBlankText(c.State),
      !IsValidZip(c.ZipCode),
      !IsValidPhone(c.PhoneNumber),
      !IsValidEIN(c.FederalID),
      IsBlankText(c.FourCharID),
      c.DirDeposit && IsBlankText(c.AccountID),
      c.Designee && IsBlankText(c.DesigneeName),
      c.Designee && !IsValidPhone(c.DesigneePhone),
      c.Designee && c.DesigneePIN.Get().size() < 5,
      stateTaxed && IsBlankText(c.StateID[state]),
  };
  return std::ranges::none_of(faults, [](bool fault) { return fault; });
}

bool IsCheckPrintSetupComplete() {
  const CompanyData& c = CompanyRec;
  // A coordinate of 0 means the item has not been placed, so both coordinates of each item must be
  // non-zero. The stub's position matters only when stubs are printed.
  const bool bodySet = c.vpFullName != 0 && c.hpFullName != 0 && c.vpCheckDate != 0 && c.hpCheckDate != 0 &&
                       c.vpAmount != 0 && c.hpAmount != 0 && c.vpAmountText != 0 && c.hpAmountText != 0;
  return bodySet && (!c.PrintStub || (c.vpCheckStub != 0 && c.hpCheckStub != 0));
}

// The employee and company files count as one client: if either is browse-only, both are treated
// so. Any other set answers for itself alone.
bool InBrowseMode(const TRecordSet& set) {
  const TFrmDataModule* module = FrmDataModule;
  if (module && (&set == module->RSEmployee || &set == module->RSCompany))
    return module->RSEmployee->BrowseOnly() || module->RSCompany->BrowseOnly();
  return set.BrowseOnly();
}

// Skips the write silently in browse mode, and the caller is not told. Commands that must not run
// at all then use CheckNotBrowseMode, which raises an exception, before they change anything.
void PostUnlessBrowseMode(TRecordSet& set) {
  if (!InBrowseMode(set)) set.PostRec();
}

void CheckNotBrowseMode() {
  if (InBrowseMode(*FrmDataModule->RSEmployee))
    throw ERecordSetException(QStringLiteral("Function is not executable in browse mode."));
}

bool IsTemplateClientOpen() { return ClientFileName.compare(TemplateFileName, Qt::CaseInsensitive) == 0; }

// ---- Calculation -----------------------------------------------------------------------

double GrossPayOf(const EmployeeData& e, int column) {
  const auto c = std::size_t(column - 1);
  double gross = SumOfColumn(e, GrossItems, c);
  // Tips are part of GrossItems and are taken out again when the company does not include them:
  // wages of 500 and tips of 80 give 580 with them and 500 without.
  if (!CompanyRec.IncludeTips) gross -= e.Tips[c];
  return gross;
}

double ElectiveDeferralsOf(const EmployeeData& e, int column) {
  return SumOfColumn(e, DeferralPlans, std::size_t(column - 1));
}

double TaxDeferredDeductionsOf(const EmployeeData& e, int column) {
  double sum = 0;
  // The flag and the deduction share an index, so the order of UserDeductions must stay that of
  // UserTaxDefr.
  for (std::size_t i = 0; i < std::size(UserDeductions); ++i)
    if (e.UserTaxDefr[i]) sum += (e.*UserDeductions[i])[std::size_t(column - 1)];
  return sum;
}

double IncomeTaxOnlyDeductionsOf(const EmployeeData& e, int column) {
  return ElectiveDeferralsOf(e, column) + TaxDeferredDeductionsOf(e, column);
}

// Columns count from 1 and both ends are included; 1 to 4 covers everything, and a higher
// lastColumn is cut off at year-to-date. A firstColumn of 0 wraps to a huge index, and nothing is
// recalculated.
void RecalcEmployeeTotals(int firstColumn, int lastColumn) {
  EmployeeData& e = EmployeeRec;
  for (std::size_t c = std::size_t(firstColumn - 1); c < std::size_t(lastColumn) && c <= YearToDate; ++c) {
    e.GrossWages[c] = GrossPayOf(e, int(c) + 1);
    // This has to precede the deductions, because PensionPlans is itself one of DeductItems;
    // computed later, the total would still hold the previous pension amount.
    e.PensionPlans[c] = SumOfColumn(e, PensionItems, c);
    e.TotalDeduct[c] = SumOfColumn(e, DeductItems, c);
    e.NetPay[c] = e.GrossWages[c] - e.TotalDeduct[c];
    e.TotalLib[c] = SumOfColumn(e, LiabilityItems, c);
  }
}

namespace {

// Units beyond this saturate: far outside any money field, and small enough that a
// difference of two, less a third, stays a 64-bit integer.
constexpr std::int64_t MoneyUnitsLimit = std::int64_t(1) << 61;

} // namespace

// Turns an amount into whole cents, so that amounts can be compared exactly. Values too large,
// infinities included, stop at the limit instead of overflowing.
std::int64_t MoneyCents(double amount) {
  if (std::isinf(amount)) return amount > 0 ? MoneyUnitsLimit : -MoneyUnitsLimit;
  const double cents = RoundToPlaces(amount, 2) * 100; // 0 for a NaN
  // The limits are tested while the value is still a double, since llround has no defined result
  // for a value outside the integer's range.
  if (cents >= double(MoneyUnitsLimit)) return MoneyUnitsLimit;
  if (cents <= -double(MoneyUnitsLimit)) return -MoneyUnitsLimit;
  // The product can fall just short of a whole number: 1.15 * 100 is 114.99999999999999, which a
  // plain cast would cut to 114 and llround makes 115.
  return std::llround(cents);
}

// Tells less, equal or greater without binary residue: 0.1 + 0.2 and 0.3 differ as doubles but are
// both 30 cents here.
std::strong_ordering CompareInCents(double amount, double threshold) {
  return MoneyCents(amount) <=> MoneyCents(threshold);
}

double TaxableUnderWageBase(double current, double yearToDate, double base) {
  // yearToDate must not yet include current, or current would be counted twice against the base.
  // With a base of 7000, 6800 so far and 500 now, the room is 20000 cents and 200 is taxable; with
  // 7000 or more so far, nothing is.
  const std::int64_t room = MoneyCents(base) - MoneyCents(yearToDate);
  if (room <= 0) return 0;
  // An amount that fits is returned as it came, not rounded to cents; only the capped result below
  // is in whole cents. A negative amount is taxable at 0.
  if (MoneyCents(current) <= room) return current > 0 ? current : 0;
  return double(room) / 100;
}

// Sets plan to the first deferral plan with a year-to-date amount, or to 0 with a false result
// when there is none. With amounts in both Plan403b and Plan457b the answer is 2. Amounts are
// rounded first, so a residue below half a cent does not count as a plan.
bool FirstDeferralPlan(int& plan) {
  plan = 0;
  for (std::size_t i = 0; i < std::size(DeferralPlans) && plan == 0; ++i)
    if (RoundToPlaces((EmployeeRec.*DeferralPlans[i])[YearToDate], 2) > 0) plan = int(i) + 1;
  return plan != 0;
}

// ---- States ----------------------------------------------------------------------------

const char* const StateNames[StateCount] = {"Alaska",         "Alabama",      "Arkansas",       "Arizona",
                                            "California",     "Colorado",     "Connecticut",    "District of Columbia",
                                            "Delaware",       "Florida",      "Georgia",        "Guam",
                                            "Hawaii",         "Iowa",         "Idaho",          "Illinois",
                                            "Indiana",        "Kansas",       "Kentucky",       "Louisiana",
                                            "Massachusetts",  "Maryland",     "Maine",          "Michigan",
                                            "Minnesota",      "Missouri",     "Mississippi",    "Montana",
                                            "North Carolina", "North Dakota", "Nebraska",       "New Hampshire",
                                            "New Jersey",     "New Mexico",   "Nevada",         "New York",
                                            "Ohio",           "Oklahoma",     "Oregon",         "Pennsylvania",
                                            "Puerto Rico",    "Rhode Island", "South Carolina", "South Dakota",
                                            "Tennessee",      "Texas",        "Utah",           "Virginia",
                                            "Virgin Islands", "Vermont",      "Washington",     "Wisconsin",
                                            "West Virginia",  "Wyoming"};

// StateNames must keep the same order as the indexes of StateCodeIndex. An index of StateCount or
// more gives an empty name.
QString StateNameOf(const QString& code) {
  const int index = StateCodeIndex(code);
  return index < StateCount ? QString::fromLatin1(StateNames[index]) : QString();
}

// ---- File password ---------------------------------------------------------------------

bool IsPasswordChar(QChar c) { return c.unicode() < 128 && PlainChars.find(char(c.unicode())) != std::string_view::npos; }

// The two directions undo each other only for text made of characters that IsPasswordChar accepts;
// others are lost in scrambling and cannot be brought back.
QString ScramblePassword(const QString& text) { return Translate(text, PlainChars, CipherChars); }
QString UnscramblePassword(const QString& text) { return Translate(text, CipherChars, PlainChars); }

constexpr int PasswordTries = 3;

// Reports its outcome through FileIsOpen, not a return value: a correct password leaves the open
// state untouched, while a cancel or a third wrong entry clears it with the file names and closes
// the company file. Callers have to look at FileIsOpen afterwards.
void PromptFilePassword() {
  TFrmDataModule& dm = *FrmDataModule;
  TPasswordDialog& dialog = *dm.PasswordDialog;
  dialog.Password = UnscramblePassword(CompanyRec.FilePassword);
  dialog.Caption = QFileInfo(CompanyFileName).fileName();
  for (int tries = 0; tries < PasswordTries; ++tries) {
    if (dialog.Execute()) return;
    // Cancelling skips both the message and the remaining tries, but goes through the same closing
    // steps as running out of them.
    if (dialog.FCancel) break;
    ShowAppMessage("Incorrect Password", AppTitle, MB_ICONSTOP);
  }
  FileIsOpen = false;
  ClientFileName.clear();
  dm.RSEmployee->FileName.clear();
  dm.RSCompany->CloseRecSet();
}

// ---- Direct deposit ----------------------------------------------------------------------

namespace {

constexpr int DepositNameLength = 22;

// The stored bytes of a text field, at most limit of them, with commas as blanks.
template <int N> QByteArray DepositField(const ShortString<N>& field, int limit = N) {
  QByteArray bytes(field.Data, std::min({int(field.Len), N, limit}));
  // The comma separates the fields of a line, so one inside a name would shift every field after
  // it. Replacing it one for one keeps the length: "Smith, Ann" becomes "Smith  Ann".
  bytes.replace(',', ' ');
  return bytes;
}

} // namespace

QString DirectDepositFileName() {
  // completeBaseName drops only the last extension, so a client named pay.east.dat exports to
  // pay.east.txt in the same folder.
  const QFileInfo client(ClientFileName);
  return client.path() + "/" + client.completeBaseName() + ".txt";
}

QByteArray DirectDepositLine(const CompanyData& company, const EmployeeData& employee, int payDay) {
  // QString::number ignores the user's locale: the amount always has a ".".
  const QByteArray amount = QString::number(RoundToPlaces(employee.NetPay[0], 2), 'f', 2).toLatin1();
  // The comparison is exact: a blank type or "checking" in lower case falls to the second code.
  const QByteArray code = employee.AccountType.Get() == QLatin1String("Checking") ? "22" : "32";
  QByteArray line;
  // The order of this list is the order in the file. A comma follows each field, the last one too,
  // so a line ends with the code, a comma and the line break.
  for (const QByteArray& field :
       {DepositField(company.AccountID), DepositField(employee.EmpFullName, DepositNameLength),
        DepositField(employee.BankAcctNum), DepositField(employee.BankRouting), DepositField(employee.EmployeeID),
        amount, QByteArray::number(payDay), code})
    line += field + ',';
  return line + "\r\n";
}

TDirectDepositFile::TDirectDepositFile() : FileName(DirectDepositFileName()) {
  int month = 0, year = 0;
  // Only the day is kept, for the lines that Add builds; month and year are needed just for the
  // call.
  SplitDateText(CompanyRec.PayDate, month, PayDay, year);
  // The earlier export is removed before any employee is read. Since Write makes no file when
  // there are no deposits, an old one would otherwise remain and look like this period's.
  if (QString reason; !RemoveLeftover(FileName, reason))
    throw EInOutError("Unable to delete the file " + FileName + TildeToLineBreak("~") + reason);
}

void TDirectDepositFile::Add(const EmployeeData& employee) {
  // A net pay of zero or less adds no line, even for an employee set to direct deposit.
  if (employee.DirDeposit && employee.NetPay[0] > 0) Lines += DirectDepositLine(CompanyRec, employee, PayDay);
}

void TDirectDepositFile::Write() const {
  if (Lines.isEmpty()) return;
  // The file lies beside the client, and whoever may read the client may read it.
  if (const FileStatus status = ReplaceFileWith(FileName, Lines, OpenClientAccess()); !status)
    throw EInOutError("Unable to write the file " + FileName + TildeToLineBreak("~") + status.Reason);
}

void ExportDirectDeposit() {
  // Construction removes the old file, the walk only gathers lines in memory, and Write stores
  // them at once. If the walk fails, no partly filled file is left, but the old one is already
  // gone.
  TDirectDepositFile file;
  ForEachEmployee([&] { file.Add(EmployeeRec); });
  file.Write();
}

} // namespace qx

// ---- Web update ------------------------------------------------------------------------

namespace qx {
namespace {

const QString DefaultUpdateServer = QStringLiteral("https://www.quillex.com");
const QString UpdateSection = QStringLiteral("Quillex2021");

// This program's version: the first seven characters of its version text read as a number.
double CurrentVersion() { return LeftChars(VersionText, 7).toDouble(); }

// The value of key in section of an INI text, both names compared without regard to case
// as the Windows profile reader does; empty when the text has none.
QString IniValue(const QByteArray& text, const QString& section, const QString& key) {
  // Returns the first match in the text. Keys before the first heading or in other sections are
  // ignored, and the value runs from the first "=" to the end of the line, so it may itself
  // contain that sign.
  bool inSection = false;
  for (const QByteArray& raw : text.split('\n')) {
    // Trimming also removes the carriage return that splitting at the line feed leaves in Windows
    // text; with it, a heading would not end in "]".
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (inSection && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

// Downloads the update server's file at address into the program folder as name, made anew for
// this user alone (MakeOwnFileInProgramFolder), and leaves file open on it at its start, so
// that it is read through the very file this run wrote. Raises failure where the file cannot
// be made or the download fails (what was written is then gone), and a message naming what
// another user put at the name.
void DownloadUpdateFile(const QString& address, const QString& name, const QString& failure, QFile& file) {
  QString refusal;
  const int fd = MakeOwnFileInProgramFolder(ProgramFolder, name, refusal);
  if (fd < 0) throw EDownloadException(refusal.isEmpty() ? failure : refusal);
  // Once opened, the QFile owns the descriptor and closes it. Only when opening fails does it have
  // to be closed by hand, and closing it in both cases would close it twice.
  const bool opened = file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
  if (!opened) ::close(fd);
  // The order matters: flush writes out buffered bytes after the download, and seek then puts the
  // caller at the start. Any step that fails skips the rest and removes the file.
  if (!opened || !DownloadUrlToFile(UpdateServerAddress() + address, file) || !file.flush() || !file.seek(0)) {
    file.close();
    DeleteFileIfExists(ProgramFolder + name);
    throw EDownloadException(failure);
  }
}

} // namespace

bool IsInternetConnected() { return InternetConnected(); }

// Turns every exception into false, so callers handle one kind of failure; the error text is not
// passed on.
bool DownloadUrlToFile(const QString& url, QIODevice& file) {
  try {
    QString error;
    return DownloadTo(url, file, error);
  } catch (...) {
    return false;
  }
}

QString UpdateServerAddress() {
  QString server;
  if (AppRegistry && AppRegistry->OpenKey(SettingsRoot + "Update", false)) {
    server = AppRegistry->ReadString("Server");
    AppRegistry->CloseKey();
  }
  if (IsBlankText(server)) server = DefaultUpdateServer;
  while (server.endsWith(u'/')) server.chop(1);
  // Trailing slashes are gone by now because the addresses appended to this begin with one.
  return server;
}

// Fills update even when the answer is false. A failed download raises an exception instead, so
// false means that the server was reached but offers nothing newer.
bool IsUpdateAvailable(WebUpdate& update) {
  QFile file;
  DownloadUpdateFile("/public/update.txt", UpdateVersionFileName, "Unable to contact server.", file);
  update.VersionFile = FileIdentityOf(file.handle());
  const QByteArray text = file.readAll();
  update.Sha256 = IniValue(text, UpdateSection, "SHA256");
  bool isNumber = false;
  const double offered = IniValue(text, UpdateSection, "Version").toDouble(&isNumber);
  // A missing or unreadable version is no update, and neither is an equal one: with 1.20 running,
  // 1.25 is offered and 1.20 is not.
  return isNumber && CurrentVersion() < offered;
}

// Needs the update that IsUpdateAvailable filled, for its Sha256. It either returns true or
// throws, so callers must be ready for the exception.
bool DownloadUpdate(WebUpdate& update) {
  QFile file;
  DownloadUpdateFile("/public/" + UpdateProgramName, UpdateProgramName, "Unable to download update.", file);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const bool hashed = hash.addData(&file);
  const QString actual = QString::fromLatin1(hash.result().toHex());
  // The identity is taken from the handle that was just hashed, and so before the file is closed.
  update.Program = FileIdentityOf(file.handle());
  file.close();
  // An empty expected hash is refused like a wrong one, so a version file without that entry
  // cannot lead to an unchecked program.
  if (!hashed || !update.Program || update.Sha256.isEmpty() || update.Sha256.compare(actual, Qt::CaseInsensitive) != 0) {
    // Cleared so that update does not go on naming a file that is deleted on the next line.
    update.Program.reset();
    DeleteFileIfExists(ProgramFolder + UpdateProgramName);
    throw EDownloadException("The downloaded update could not be verified and was not started.");
  }
  return true;
}

} // namespace qx
