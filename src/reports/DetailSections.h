#pragma once
// The detailed pages of the to-date and departmental reports: their header, and the four
// sections (earnings, deductions, employer tax liabilities, other) that list every amount
// not 0 of one amount column, with the section totals.

#include "core/PayRecords.h"

#include <QString>

#include <vector>

namespace qx {

class SectionPrinter;
class TBaseReport;

// The line step of the sections, and the gap above a section heading.
constexpr double DetailStep = 0.17;
constexpr double DetailHeadingGap = 0.33;

struct DetailLine {
  QString Label;
  AmountItem EmployeeData::*Item;
  QString Format = QStringLiteral(",0.00");
};

struct DetailSection {
  QString Heading;
  std::vector<DetailLine> Lines;
};

// Whose labels the lines carry: the current employee's (work state, city and other-pay
// description in them), the summary's, or the department page's (the summary's, but for
// its regular-wages line).
enum class DetailLabels { Employee, Summary, Department };

std::vector<DetailSection> DetailSections(DetailLabels labels);

// The amounts one page prints.
struct DetailAmounts {
  explicit DetailAmounts(const std::vector<DetailSection>& sections);

  // Adds an employee's amounts of column 1..4 to every line and to the four totals. In the
  // current column the hours and days paid are the period's regular time, as hours for an
  // hourly employee and as days for a salaried one.
  void Add(const std::vector<DetailSection>& sections, const EmployeeData& e, int column);

  std::vector<std::vector<double>> Lines;  // by section, then by line
  // Sums of GrossWages, TotalDeduct, NetPay and TotalLib.
  double TotalEarnings = 0;
  double TotalDeductions = 0;
  double NetAmount = 0;
  double TotalLiabilities = 0;
  // The Form 940 credit reduction, printed after the federal unemployment tax when not 0.
  double CreditReduction = 0;
};

// The page header of a detailed page: the company line at 0.50, the report name, "As of "
// and the report date, and the page line (none when empty), centred, each 0.17 lower.
// Leaves Arial 10, not bold.
void PrintDetailHeader(TBaseReport& report, const QString& reportName, const QString& pageLine);

// The four sections with their rules and totals. A page ends once a line from the section
// 125/127 plan payments on reaches 10.17, and any line that would leave the paper starts a
// new page first.
void PrintDetailSections(SectionPrinter& printer, const std::vector<DetailSection>& sections,
                         const DetailAmounts& amounts);

} // namespace qx
