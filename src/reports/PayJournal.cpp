#include "reports/PayJournal.h"

#include "reports/JournalLayout.h"
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"

#include <cstddef>

namespace qx {
namespace {

// Header line 3: the pay period for the current journal, else the report date.
QString PeriodLine(int column) {
  const CompanyData& c = CompanyRec;
  if (column == 1)
    return "For the Pay Period: " + c.PayDateFrom.Get() + " to " + c.PayDateTo.Get() + ", Pay Date: " + c.PayDate.Get();
  return "As of " + LongDateText(ReportAsOfDate);
}

// Column 2: the check number of the current journal ("N/A" without one), else the last
// four characters of the social security number.
QString SecondColumn(const EmployeeData& e, int column) {
  if (column == 1) return e.CheckNumber >= 1 ? QString::number(e.CheckNumber) : QStringLiteral("N/A");
  return "***" + RightChars(e.SocSecNum, 4);
}

} // namespace

void RptToDateJPrint(TBaseReport& r, const QString& reportName) {
  const int column = (ReportKind + 1) / 2;
  const auto c = std::size_t(column - 1);
  JournalPage page;
  page.ReportName = reportName;
  page.PeriodLine = PeriodLine(column);
  page.Middle = {{2.0, column == 1 ? QStringLiteral("Check") : QStringLiteral("Soc. Sec."), QStringLiteral("number")}};
  JournalWriter journal(r, page);
  ForEachEmployee([&] {
    // A to-date column prints its totals as the parts add up (recomputed in EmployeeRec
    // only, nothing is posted); the current column prints them as the calculation stored them.
    if (column > 1) RecalcEmployeeTotals(column, column);
    const EmployeeData& e = EmployeeRec;
    if (!PaidInColumn(e, column)) return;
    JournalAmounts amounts{};
    for (std::size_t i = 0; i < amounts.size(); ++i) amounts[i] = (e.*JournalAmountItems()[i])[c];
    journal.Add(amounts);
    journal.Row(e.EmpFullName, {SecondColumn(e, column)}, amounts);
  });
  journal.Totals();
}

} // namespace qx
