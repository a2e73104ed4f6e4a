#pragma once
// Routines over the open client: walking and counting the employees, whether the current
// employee may be paid this period, whether the company and check setups are complete,
// the browse-mode refusal of pay-cycle commands, an employee's derived totals, two small
// calculation helpers, state names, and the client file's password (its scrambled form
// and the prompt at open). They work on CompanyRec, EmployeeRec and the data module's
// record sets.

#include "common/ToolBox.h"
#include "core/ShortString.h"
#include "platform/sys/InPlaceWrite.h"

#include <QDate>
#include <QIODevice>
#include <QString>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace qx {

struct EmployeeData;
class TRecordSet;

// ---- Employees -----------------------------------------------------------------------

// RSEmployee's last record number.
int EmployeeCount();
// Whole records in the employee file; 0 when no client is open.
int EmployeeFileRecordCount();

// Reads every employee of the open client into EmployeeRec in turn and calls visit after
// each read; sets NumEmployees first. Afterwards RSEmployee is back on the employee that
// was current and EmployeeRec holds it as stored, so a caller posts pending changes
// before. Nothing happens when no client is open. A walk that uses and changes only the
// first head bytes of each record (0: the whole record) reads and posts only those.
void ForEachEmployee(const std::function<void()>& visit, std::size_t head = 0);
// Runs a walk of RSEmployee whose caller saved the current employee first (RootRec or
// PushRec), then returns to that employee and reads it again (PopRec), also when the walk
// raises, so that no later post writes one employee's data over another's. The walk's
// failure is the one reported.
void ReturnAfterWalk(const std::function<void()>& walk);

// What a refresh of the menus needs to know about the employees, from one walk.
struct EmployeeCounts {
  int Processed = 0;              // a current gross, net pay or third-party sick pay
  int WithPayRate = 0;            // a regular rate above 0
  std::array<int, 4> WithGross{}; // a gross in amount column 1..4 (index 0..3)
};
// Counts the open client's employees; answers the counts RememberEmployeeCounts was given
// when no employee record has been written since, without a walk.
EmployeeCounts CountEmployees();
// Adds one employee to counts.
void CountEmployee(const EmployeeData& e, EmployeeCounts& counts);
// Counts a command's own walk over every employee made as it wrote them, for the next
// CountEmployees (the menus recount after every pay-cycle command).
void RememberEmployeeCounts(const EmployeeCounts& counts);
int CountProcessedEmployees();
int CountEmployeesWithPayRate();
int CountEmployeesWithGross(int column); // column 1..4

// ---- The current employee in the current pay period ---------------------------------

enum SelectableResult { srSelectable, srSuspended, srResigned, srDeceased, srWrongFrequency };
// May EmployeeRec be paid in CompanyRec's current period: the first rule that holds
// (suspended for the whole period, resigned before it, deceased, another pay frequency
// than the one processed) gives the result. With showMessage, a refusal is shown in a
// stop box.
SelectableResult CheckEmployeeSelectable(bool showMessage);
// The same rules for any employee record, without a message.
SelectableResult EmployeeSelectable(const EmployeeData& e);
// The employee's suspension covers the whole current period.
bool IsSuspendedForPeriod();

// A stored date as IsValidDateText and SplitDateText read its text: a full "mm/dd/yyyy"
// that names a real day, else the invalid date. Read from the bytes, for walks that test
// every employee's dates.
QDate StoredDate(const ShortString<10>& text);

// ---- Company ---------------------------------------------------------------------------

// The company record has what the tax forms and deposits need.
bool IsCompanySetupComplete();
// The check printing positions of payee, date and amounts (and the stub when printed) are set.
bool IsCheckPrintSetupComplete();
// Whether this copy of the program may not write set: the set was opened browse-only
// (another running copy holds the file, or it cannot be written), or it is one of the open
// client's two files and either of them was. The one rule for what a window saves as it
// closes, moves to another record or prints: where it holds, the window neither checks
// nor saves what it shows and says nothing, so it closes and moves on as a view. Commands
// that exist to change the client refuse instead (CheckNotBrowseMode).
bool InBrowseMode(const TRecordSet& set);
// Posts the current record of set, unless this copy may not write it (InBrowseMode).
void PostUnlessBrowseMode(TRecordSet& set);
// Raises ERecordSetException when the client is open browse-only.
void CheckNotBrowseMode();
// The open client is the template file, which may be viewed and set up but not processed.
bool IsTemplateClientOpen();

// ---- Calculation -----------------------------------------------------------------------

// The gross pay of e in amount column 1..4: the fifteen earnings items, less the tips when
// the company does not count tips in gross pay.
double GrossPayOf(const EmployeeData& e, int column);
// The elective deferrals of e to the five qualified plans in amount column 1..4; the
// non-qualified plan is not among them.
double ElectiveDeferralsOf(const EmployeeData& e, int column);
// The user deductions of e marked tax-deferred, in amount column 1..4.
double TaxDeferredDeductionsOf(const EmployeeData& e, int column);
// What a check takes out of the income-tax wages but leaves in the FUTA, social security and
// Medicare wages, in amount column 1..4: the elective deferrals and the tax-deferred user
// deductions. The paycheck takes exactly these out, and Form 940 adds them back to federal
// wages to find the payments.
double IncomeTaxOnlyDeductionsOf(const EmployeeData& e, int column);

// Recomputes gross pay, deferrals, deductions, net pay and liabilities of EmployeeRec in
// amount columns firstColumn (1 posting, 2 the to-date columns) to lastColumn. Nothing is
// rounded or posted.
void RecalcEmployeeTotals(int firstColumn, int lastColumn = 4);
// Money as a whole number of cents, rounded as RoundToPlaces rounds. Wage bases, thresholds
// and annual maxima are tested in cents: a sum of cent amounts drifts in binary by a tiny
// fraction, and must still meet a base it reaches exactly. Not a number gives 0; amounts
// beyond 2^61 cents either way (infinities too) give that bound, so that no sum or
// difference of a few of them overflows.
std::int64_t MoneyCents(double amount);
// An amount against a base or threshold, both taken to whole cents as MoneyCents takes them.
// Every question whether an accumulated amount reached a wage base, a limit or a threshold is
// asked here: a year that adds up to 7000.00 in cents and holds 6999.9999999999991 in binary
// has reached 7000.
std::strong_ordering CompareInCents(double amount, double threshold);
inline bool ReachesBase(double amount, double base) { return CompareInCents(amount, base) >= 0; }
// The part of current that still lies under an annual base, given the year-to-date amount.
// The room left is the base less the year-to-date amount in whole cents, so that the capped
// part is a whole number of cents and a year that has reached the base (ReachesBase) keeps
// nothing more. A part within the room is current as is.
double TaxableUnderWageBase(double current, double yearToDate, double base);
// plan := 1..5 for the first of 401(k), 403(b), 408(k)(6), 457(b) and SIMPLE IRA with a
// year-to-date deferral above 0 cents, else 0; returns plan != 0.
bool FirstDeferralPlan(int& plan);

// ---- States ----------------------------------------------------------------------------

extern const char* const StateNames[StateCount]; // in StateCodes order
// The full name of a state code, compared without regard to case; empty when unknown.
QString StateNameOf(const QString& code);

// ---- File password ---------------------------------------------------------------------

// The characters a password may hold: 0-9, A-Z and a-z.
bool IsPasswordChar(QChar c);
// The stored form of a password and back. Characters other than those are dropped.
QString ScramblePassword(const QString& text);
QString UnscramblePassword(const QString& text);
// Asks for the client's file password, up to three tries. When it is not given, the client
// is left closed: FileIsOpen false, no client file name, RSCompany closed.
void PromptFilePassword();

// ---- Web update ------------------------------------------------------------------------

// A failed download of the web update. Not a user-message exception of the payroll family.
class EDownloadException : public Exception {
public:
  using Exception::Exception;
};

// The program file a downloaded update is saved as, in the program folder; shutdown deletes
// the one this run saved (RemoveWebUpdateFiles).
inline const QString UpdateProgramName = QStringLiteral("QUILLEX21-X64.EXE");
// The version file saved from the server, in the program folder; shutdown deletes the one
// this run saved (RemoveWebUpdateFiles).
inline const QString UpdateVersionFileName = QStringLiteral("update.ini");

// What one web update has learnt and written: the digest its version file gives the new
// program, and the version file and program file as this run made them, so that only that
// program file is opened, and only those files are removed at shutdown.
struct WebUpdate {
  QString Sha256;
  std::optional<FileIdentity> VersionFile;
  std::optional<FileIdentity> Program;
};

// The machine has a network connection.
bool IsInternetConnected();
// Downloads the address into file, open for writing; true only on success (any failure
// gives false).
bool DownloadUrlToFile(const QString& url, QIODevice& file);
// The update server: the "Server" value under the settings key "Update", else the
// publisher's own, without a trailing "/".
QString UpdateServerAddress();
// The update's files are made anew in the program folder, for this user alone, never
// through a link nor into a file another user put there: such a file is named, with its
// owner, in the EDownloadException raised for it, and nothing is written.
// Downloads the version file into the program folder and tells whether its version is
// newer than this program's, keeping its digest and the file's identity in update. A version
// file that is no INI text, or whose version is no number, offers nothing newer. Raises EDownloadException
// "Unable to contact server." when the download fails.
bool IsUpdateAvailable(WebUpdate& update);
// Downloads the new program file and keeps it as UpdateProgramName only when its SHA-256
// digest matches the "SHA256" value of the version file, recording it in update. Raises
// EDownloadException "Unable to download update." when the download fails, and "The
// downloaded update could not be verified and was not started." when the digest is missing
// or differs; the file is then gone.
bool DownloadUpdate(WebUpdate& update);

// ---- Direct deposit ----------------------------------------------------------------------

struct CompanyData;

// The deposit file of the open client: the employee file's path with the extension ".txt".
QString DirectDepositFileName();

// One line of the deposit file, Windows-1252, ended by CR LF: account ID, name (its first 22
// characters), account number, routing number, employee ID, net pay with two decimals and a
// ".", the pay day without a leading zero, "22" for a "Checking" account else "32", each
// followed by ",". Texts go as stored, except that a comma inside one is written as a blank,
// so that the bank reads every field where it belongs.
QByteArray DirectDepositLine(const CompanyData& company, const EmployeeData& employee, int payDay);

// Collects the deposit lines of a walk and writes the file at its end. Creating it deletes the
// previous period's file. Write puts the lines under a temporary name and renames it, so a
// failure (raised as EInOutError) leaves no partial file for the bank; with no line it
// writes no file.
class TDirectDepositFile {
public:
  TDirectDepositFile();
  // Adds the employee's line when it is flagged for direct deposit and its current net pay
  // is above 0.
  void Add(const EmployeeData& employee);
  void Write() const;

private:
  QString FileName;
  int PayDay = 0;
  QByteArray Lines;
};

// Writes the deposit file of the current period from every employee, in file order.
void ExportDirectDeposit();

} // namespace qx
