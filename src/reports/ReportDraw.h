#pragma once
// Drawing helpers the payroll reports share: the company line, the page line, and the
// section printer of the summary pages (headings, detail lines that print only when not 0,
// rules under the amounts, totals), which starts a new page before a line would leave the
// paper.

#include <QString>

namespace qx {

class TBaseReport;

// The company's name and trade name, each without blanks at its ends, joined by one blank
// (printed also when the trade name is blank).
QString CompanyNameLine();

// "Page " + the current page + " of " + the page count, through the composer's macros, so
// that the playback fills in both.
QString PageLineText(TBaseReport& report);

// The body of a summary page. Y is the running baseline; headings print at x 2, detail
// lines at x 2.5, amounts right at 6.5, each line Step below the one before and a new
// heading two steps down. Once the overflow is armed, a printed line that leaves Y at 10.17
// or more ends the page, and Y restarts at 0.5. Independently, a line whose baseline would
// fall below 10.75 starts a new page first, Y restarting the same way.
class SectionPrinter {
public:
  SectionPrinter(TBaseReport& report, double startY, double step);

  double Y;
  const double Step;

  // A section heading: at the start baseline for the first, else two steps lower.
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
  // A line printed at an advance of its own (the last line of a summary): label at x 2,
  // the text right at 6.5.
  void Closing(double advance, const QString& label, const QString& value);

  static QString Amount(double value);

private:
  // Moves Y down by advance, first starting a new page when the line would leave the paper.
  void Advance(double advance);
  void Printed();

  TBaseReport& Report;
  bool First = true;
  bool Overflow = false;
};

} // namespace qx
