#pragma once
// Drawing helpers the payroll reports share: the company line, the page line, and the
// section printer of the summary pages (headings, detail lines that print only when not 0,
// rules under the amounts, totals), which starts a new page before a line would leave the
// paper.

#include "core/PayRecords.h"
#include "report/engine/composer/RpFitText.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qx {

class TBaseReport;
struct EmployeeData;

// The edges of the printable area of the reports' letter pages in portrait, 0.25 in from
// the paper's edges.
constexpr double PrintableLeft = 0.25;
constexpr double PrintableRight = 8.25;

// The company's name and trade name, each without blanks at its ends, joined by one blank
// (printed also when the trade name is blank).
QString CompanyNameLine();

// Prints a line of a page heading centred on the page (x 4.25) at baseline y, in the
// current font; a line that would reach into the page's 0.25 in margins is made smaller.
void PrintHeadingLine(TBaseReport& report, double y, const QString& text);

// The heading of a detailed page: the company line at 0.50 in Arial 14 bold, then each of
// lines 0.17 lower in Arial 12 bold, all centred. Leaves Arial 10, not bold, and gives the
// baseline of the last line.
double PrintPageHead(TBaseReport& report, const QStringList& lines);

// The page line alone at the top (0.50) of a page a long section runs on to, centred in
// Arial 12 bold. Leaves Arial 10, not bold.
void PrintContinuedPageLine(TBaseReport& report, const QString& pageLine);

// Prints left from x and right ending at rightEdge on baseline y: right is fitted by fit
// into the room from x to rightEdge, left is cut to end a blank's width before it.
void PrintLeftAndRight(TBaseReport& report, double y, double x, const QString& left, double rightEdge,
                       const QString& right, TTextFit fit);

// The filing status ("Married", else "HOH", else "Single"), "/" and the federal
// allowances with at least two digits: "Married/03".
QString MaritalStatusText(const EmployeeData& e);

// "Page " + the current page + " of " + the page count, through the composer's macros, so
// that the playback fills in both.
QString PageLineText(TBaseReport& report);

// The employee was paid in amount column 1..4: its gross pay, net pay or third-party sick
// pay there is not 0.
bool PaidInColumn(const EmployeeData& e, int column);

// A report date ("mm/dd/yyyy") as the report headers print it: "December 31, 2021".
QString LongDateText(const QString& date);

// The body of a summary page. Y is the running baseline; headings print at x 2, detail
// lines at x 2.5, amounts right at 6.5, each line Step below the one before and a new
// heading HeadingGap down (two steps unless given). Once the overflow is armed, a printed line that leaves Y at 10.17
// or more ends the page, and Y restarts at 0.5. Independently, a line whose baseline would
// fall below 10.75 starts a new page first, Y restarting the same way. A label is cut
// where it would reach its amount; an amount prints whole.
class SectionPrinter {
public:
  SectionPrinter(TBaseReport& report, double startY, double step);
  SectionPrinter(TBaseReport& report, double startY, double step, double headingGap);

  double Y;
  const double Step;
  const double HeadingGap;

  // A section heading: at the start baseline for the first, else HeadingGap lower.
  void Heading(const QString& text);
  // A detail line, only when the value is not 0; format is FormatFloat's.
  void Line(const QString& label, double value, const QString& format = QStringLiteral(",0.00"));
  // A total one step lower at x 2; the amount as given.
  void Total(const QString& label, const QString& amount);
  void Total(const QString& label, double value) { Total(label, Amount(value)); }
  // The rule from 5.5 to 6.5 under the current line, at Y + 0.03; double adds one at Y + 0.06.
  void Rule(bool twice = false);
  // From now on, a printed line at Y 10.17 or more ends the page.
  void ArmOverflow() { Overflow = true; }
  // From now on the lines are only laid out, not drawn, and the pages they would start are
  // only counted.
  void CountPagesOnly() { Drawing = false; }
  // The pages the lines have taken so far, the first one included.
  int Pages() const { return PagesTaken; }
  // Called on each page the printer starts, before the line that goes on it.
  std::function<void()> OnNewPage;
  // A line printed at an advance of its own (the last line of a summary): label at x 2,
  // the text right at 6.5.
  void Closing(double advance, const QString& label, const QString& value);

  static QString Amount(double value);

private:
  // Moves Y down by advance, first starting a new page when the line would leave the paper.
  void Advance(double advance);
  void Printed();
  void StartPage();

  TBaseReport& Report;
  bool First = true;
  bool Overflow = false;
  bool Drawing = true;
  int PagesTaken = 1;
};

} // namespace qx
