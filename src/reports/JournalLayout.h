#pragma once
// The landscape layout of the payroll journals: the page header (company, report name,
// period line, page line and the legend of the user deductions), the two heading lines,
// the 17 amount columns from gross pay to net pay ending at 2.75, 3.25 ... 10.75, rows
// 0.13 apart, 48 to a page, and the totals line under a rule. The journals differ in their
// header texts, in the columns between the name and the amounts, and in their headings;
// a JournalPage says how. Texts wider than their room are fitted: the header lines to
// the legend, the legend to the page's margin, a row's name to the column after it and an
// amount to its column's pitch.

#include "core/PayRecords.h"

#include <QString>

#include <array>
#include <vector>

namespace qx {

class TBaseReport;

constexpr int JournalAmountCount = 17;
using JournalAmounts = std::array<double, JournalAmountCount>;

// The amount groups of the 17 amount columns, in column order.
const std::array<AmountItem EmployeeData::*, JournalAmountCount>& JournalAmountItems();
// Where amount column i (0..16) ends.
constexpr double JournalAmountX(int i) { return 2.75 + 0.5 * i; }

// A column between the name and the amounts: its two headings and where it ends.
struct JournalColumn {
  double X;
  QString Line1;
  QString Line2;
};

struct JournalPage {
  QString ReportName;  // header line 2
  QString PeriodLine;  // header line 3
  // The name column's headings at x 0.25; a second line is printed only when given.
  QString NameLine1 = QStringLiteral("Employee name");
  QString NameLine2;
  // At least one; a row's name ends a space before the first one's text.
  std::vector<JournalColumn> Middle;
  // The second heading lines of the five "Other" columns: "(1)" or "1" ...
  bool OtherNumbersInParentheses = true;
  // The face of the headings, rows and totals.
  QString Font = QStringLiteral("Helvetica Narrow");
};

// Prints the page header and the headings; afterwards the cursor stands on heading line 2
// and the font is the journal's face, 7 points, not bold.
void PrintJournalHeader(TBaseReport& report, const JournalPage& page);
// The amounts ending at their columns, on the current baseline, formatted ",0.00"; an
// amount wider than its column's pitch less a space is printed smaller.
void PrintJournalAmounts(TBaseReport& report, const JournalAmounts& amounts);
// A row's name at the left of the current baseline, cut to end a space before next, the
// text that stands right-aligned at nextEnd in the column after it.
void PrintJournalName(TBaseReport& report, const QString& name, const QString& next, double nextEnd);

// Composes a journal: the header on the first page, rows 0.13 apart, 48 to a page, and
// the totals. The totals are what Add was given, which may include rows not printed.
class JournalWriter {
public:
  JournalWriter(TBaseReport& report, JournalPage page);

  void Add(const JournalAmounts& amounts);
  // A row: the name, the texts of the middle columns, the amounts. The 48th row of a page
  // starts the next page, with its header.
  void Row(const QString& name, const std::vector<QString>& middle, const JournalAmounts& amounts);
  // The rule 0.03 under the last baseline, and "Totals" with the totals drop lower.
  void Totals(double drop = 0.16);

private:
  TBaseReport& Report;
  const JournalPage Page;
  JournalAmounts Sums{};
  int RowsOnPage = 0;
};

} // namespace qx
