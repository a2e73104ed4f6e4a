#pragma once
// What the paychecks and the two check test pages draw alike: where a check on blank stock
// lies on the sheet and where its face items go, the company and bank blocks, the MICR line,
// and the stub's header and frame. Positions are inches from the page's left and top edges;
// text y positions are baselines.

#include <QString>

#include <array>

namespace qx {

class TBaseReport;
struct CompanyData;

// Draws the report project's page of that name onto the running page; a page the project
// lacks draws nothing. The project is open.
void ExecuteProjectPage(const QString& name);

// Keeps the report project open while it lives, so that a run that fails still closes it.
class OpenReportProject {
public:
  OpenReportProject();
  ~OpenReportProject();
  OpenReportProject(const OpenReportProject&) = delete;
  OpenReportProject& operator=(const OpenReportProject&) = delete;
};

// The payee of the test checks.
inline constexpr const char* SamplePayee = "JOHN SAMPLE";

// A check on blank stock: its top offset on the letter sheet, the report-project page that
// draws its art, and the stub top the run uses.
struct CheckSheetPlace {
  double Top;
  const char* Page;
  double StubTop;
};
// By CompanyData.CheckPos: 0 top, 1 middle, 2 bottom; another value places it at the top,
// as the generator setup shows it.
CheckSheetPlace CheckSheetPlaceOf(int checkPos);

// The face positions of a check on blank stock, below its top offset B.
namespace GeneratorFace {
inline constexpr double AddressX = 1;       // payee name, street and city line
inline constexpr double NameY = 1.47;       // the preprinted payee line, kept for the setup
inline constexpr double Address1Y = 2.17;   // payee name in the window-envelope block
inline constexpr double Address2Y = 2.33;   // street; the city line 0.1667 lower
inline constexpr double DateX = 6.1, DateY = 0.75;
inline constexpr double AmountX = 6.3, AmountY = 1.4;
inline constexpr double WordsX = 0.3, WordsY = 1.83;
inline constexpr double WordsEndX = 8.15;  // where the amount-in-words rule ends
inline constexpr double AmountEndX = 8.18; // the right side of the amount's frame
inline constexpr double MemoX = 4.75;      // the memo caption, right of the address block
inline constexpr double StubX = 0.1;
inline constexpr double CheckNumberX = 7.5; // centred, on the date's baseline
inline constexpr double MicrY = 3.25;
} // namespace GeneratorFace

// Writes the generator layout of company.CheckPos into the twelve face positions and the
// stub pair of company.
void ApplyGeneratorLayout(CompanyData& company);

// "***" and the amount formatted ",0.00".
QString CheckAmountText(double amount);

// The company block centred on x 2.25 from B + 0.63: the name (and trade name) in Arial
// nameSize bold, then address, city line and phone in Arial 9, from CompanyRec. Its lines
// stay clear of the bank block: the names made smaller (cut below the floor size), the
// other lines cut.
void PrintCompanyBlock(TBaseReport& report, double top, double nameSize);
// The bank block in Arial 7 centred on x 4.75, from CompanyRec; its lines are cut to stay
// clear of the date.
void PrintBankBlock(TBaseReport& report, double top);
// An amount in words from x on baseline y, in the report's font, within room: made smaller
// until it fits; one that does not fit at the floor size goes on two lines split at the
// blank nearest its middle, the first one line higher. It is never cut.
void PrintAmountInWords(TBaseReport& report, const QString& words, double x, double y, double room);
// The MICR line on baseline y in the font "MICR" 10, with the check number where
// CompanyRec.ChkNumPos puts it: between on-us symbols ending at x 2.7 (1), or after the
// account number (any other value). The routing and account text starts at x 2.8.
void PrintMicrLine(TBaseReport& report, double y, const QString& checkNumber);

// The stub header's values in reading order: company, pay period, employee, pay date,
// social security number, check number, employee number, marital status.
using StubHeaderValues = std::array<QString, 8>;
// Four lines from baseline stubTop in Arial 8: bold labels ending at x 1.4 and 6.65, their
// values from 1.45 and 6.7.
void PrintStubHeader(TBaseReport& report, double stubTop, const StubHeaderValues& values);
// The stub's frames, rules, section titles and column headings below the header of a stub at
// stubTop; gives the baseline of the column headings.
double PrintStubFrame(TBaseReport& report, double stubTop);
// The stub frame's top below the header of a stub at stubTop.
double StubFrameTop(double stubTop);

} // namespace qx
