#pragma once
// ToolBox: the small stateless routines every module uses: text, rounding, tolerant number
// conversion and date text; identifier validators and the state-code table; the message
// box of the payroll code, amounts in words, file copy, the folder picker and the
// exception family of user messages.
//
// Dates are "mm/dd/yyyy" texts; the empty date is "  /  /    ". Positions are 1-based.

#include "platform/sys/Exception.h"
#include "platform/sys/FileHold.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>

namespace qx {

// ---- Text routines -------------------------------------------------------------------

// A set of character codes 0..255; characters above 255 are never members.
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(const QString& members);
extern const TCharSet DateChars;    // "/" and digits
extern const TCharSet AmountChars;  // "-", "." and digits
extern const TCharSet IntegerChars; // "-" and digits
extern const TCharSet DigitChars;

extern const QString EmptyDateText; // "  /  /    "

// The text without blanks and control characters at both ends.
QString TrimText(const QString& s);
bool IsBlankText(const QString& s);
QString LeftChars(const QString& s, int n);
QString RightChars(const QString& s, int n);
QString MidChars(const QString& s, int index, int count);
QString TextBeforeChar(const QString& s, QChar c);
QChar FirstCharOrBlank(const QString& s);
QString FilterChars(const QString& s, const TCharSet& set);
QString DoubleAmpersands(const QString& s);
int IndexOfText(const QString& s, const QStringList& list);
QString AddTrailingPathDelimiter(const QString& path);
int CountMatchingFiles(const QString& pathMask);

// ---- Numbers -------------------------------------------------------------------------

// x rounded to `places` decimals (0 or more) by the decimal-text rule: the first 18
// significant digits of x as written, rounded half away from zero at the last place. So
// 0.125 gives 0.13 while 2.675, stored just below the half, gives 2.67.
double RoundToPlaces(double x, int places);

// The unit of a rate in RoundProductToPlaces: a plain factor (a rate per hour) or a percentage.
enum class RateUnit { Plain, Percent };

// amount x rate (a percentage: divided by 100) rounded to `places` decimals half away from
// zero, as the exact decimal product of the two rounds: 3912.50 at 6.2 % is 242.58, where the
// binary product 242.57499... would round down. Exact for factors of up to six decimals, which
// amounts, hours and rates are; a factor that is none (86.666... hours) is multiplied in binary
// and the product rounded with RoundToPlaces.
double RoundProductToPlaces(double amount, double rate, int places, RateUnit unit = RateUnit::Plain);

namespace detail {
// RoundToPlaces as the decimal text itself: x written with `places` decimals from its first
// 18 significant digits, rounded on those digits, and read back. RoundToPlaces computes the
// same with integers up to 22 places and uses this beyond.
double RoundToPlacesByText(double x, int places);
} // namespace detail

std::int32_t RoundToWholeNumber(double x);
// Raise EConvertError for text that is still not a number after filtering.
double TextToAmount(const QString& s);
std::int32_t TextToInteger(const QString& s);
double DigitsToNumber(const QString& s);
double FitFontSize(const QString& text, double fieldWidthInches);

// ---- Dates ---------------------------------------------------------------------------

bool IsValidDateText(const QString& s);
void SplitDateText(const QString& s, int& month, int& day, int& year);
QString JoinDateText(int month, int day, int year);
// These three raise EConvertError for a text that is not a date.
int DaysBetweenDates(const QString& a, const QString& b);
QString AddDaysToDateText(const QString& s, int n);
bool DateInRange(const QString& s, const QString& first, const QString& last);
QString AddMonthsToDateText(const QString& s, int n);
bool IsLeapYearNum(int year);

// ---- Identifier validators and the state-code table ----------------------------------

bool IsValidPhone(const QString& s);
bool IsValidSSN(const QString& s);
bool IsValidEIN(const QString& s);
bool IsValidZip(const QString& s);
bool IsValidZipPlus4(const QString& s);
bool IsValidRoutingNumber(const QString& s);
bool IsValidPTIN(const QString& s);
QString MaskSSN(const QString& s);
QString NumberToSSN(double n);

constexpr int StateCount = 54; // also the index meaning "no state"
extern const char* const StateCodes[StateCount];
int StateCodeIndex(const QString& code);

// ---- Message box, amount in words, file copy, folder picker --------------------------

// TildeToLineBreak is the platform's (platform/ui/Dialogs.h): a message's own text has its
// "~" turned into line breaks before anything is put into it.

// Shows text, as it is, in a message box; flags are the message-box values
// (0, 1, 16, 33, 36, 48, 64, 68, 289, 292, 305, 308); returns 1 OK, 2 Cancel, 6 Yes, 7 No.
int ShowAppMessage(const QString& text, const QString& caption, unsigned flags);
QString HundredsInWords(int n, const QString& scale);
QString AmountInWords(double amount);

// Set when the last CopyFileOrRaise failed.
extern bool CopyFailed;
// Runs copy, which answers false with the reason when it fails, and raises as a failed copy
// does (ECopyFileException, the reason after the copy error's heading).
void CopyOrRaise(const std::function<bool(QString&)>& copy);
void CopyFileOrRaise(const QString& source, const QString& target, bool failIfExists);
// Copies source/target pairs so that all targets are replaced or none; raises like
// CopyFileOrRaise. The files of every source and target are held (HoldOrRaise) from the
// first file step to the last, so that no other running copy of the program changes them
// meanwhile. An earlier copy onto the sources or the targets that did not finish is
// finished first, and the user told (FinishInterruptedCopies). kind tells whether the copies
// make a new client (CopyFilesAllOrNone); made, where given, gets which files the new copies are;
// into, where given, is the targets' folder as the command checked it (UseClientFolderOrRaise),
// in which their files are held.
void CopyFilesOrRaise(const std::vector<FileCopy>& copies, CopyKind kind = CopyKind::Copy,
                      std::vector<FileIdentity>* made = nullptr, const OpenFolder* into = nullptr);
// Raises as a failed copy does when copies cannot go on for what other users left beside
// their sources or targets (UntrustedLeftoversText), or for files at their working names that
// are not the program's own leftovers (ForeignLeftovers): a command that closes the client to
// copy it asks this first, so that such a refusal leaves the client open.
void RefuseUntrustedLeftoversOrRaise(const std::vector<FileCopy>& copies);
// Holds the files named as file is (a client's pair) for a command that copies or replaces
// them; while another running copy of the program holds them, raises as a failed copy does,
// with the system's reason for a sharing violation.
FileHold HoldOrRaise(const QString& file);
// The same, of the files named name in folder, held as the command checked it.
FileHold HoldOrRaise(const OpenFolder& folder, const QString& name);
// Makes the folder beside the clients where a command keeps its copies of client when it is
// missing, and checks that it may be written into (UseClientFolder); raises as a failed copy
// does when not. Answers the folder as checked, held open for the copies written there.
OpenFolder UseClientFolderOrRaise(const QString& folder, const QString& client);
// The folder the user named for a command (a backup's, a new client's), reached as
// OpenFolder::Open reaches it and held for the command's steps in it; raises as a failed copy
// does, naming the link, where a link on the way is not followed (OpenFolder::WayRefused). Not
// held where it cannot be reached otherwise (a missing folder): the command's own steps then
// say why, as they name the files they would make.
OpenFolder ReachFolderOrRaise(const QString& folder);
// Finishes an interrupted copy onto each set of files (FinishInterruptedCopy), each of the
// copies its makers say, and tells the user in one message what each set was left as; what
// lies beside a missing file of one set is trusted as made for the files of every set. False
// with the reason when one could not be finished.
bool FinishInterruptedCopies(const std::vector<std::pair<QStringList, JournalMakers>>& fileSets, QString& reason);
// What the user is told of an interrupted copy onto files that was found and finished.
QString InterruptedCopyText(const QStringList& files, InterruptedCopy found);
// Why a marker or journal left beside a client by a command that did not finish cannot be
// used (it is damaged, or not the client's own), what the client's files were left as, and
// what the user can do: wayOut where given, else to restore the client from a backup or move
// the marker away.
QString UnusableMarkerText(const QString& marker, const QString& wayOut = {});
bool PickFolder(const QString& caption, QString& folder);

// ---- Exception family ----------------------------------------------------------------

class ECustomException : public Exception {
public:
  using Exception::Exception;
};
class ECopyFileException : public ECustomException {
public:
  using ECustomException::ECustomException;
};
class EFieldException : public ECustomException {
public:
  using ECustomException::ECustomException;
};
class ETransferException : public ECustomException {
public:
  using ECustomException::ECustomException;
};
class ERecordSetException : public ECustomException {
public:
  using ECustomException::ECustomException;
};

} // namespace qx
