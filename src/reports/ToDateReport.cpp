#include "reports/ToDateReport.h"

#include "reports/DetailSections.h"
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayUtil.h"
#include "report/engine/composer/RpBase.h"

#include <functional>
#include <numeric>
#include <utility>

namespace qx {
namespace {

double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// The summary: the stored amounts of every record, whether printed or not.
void PrintSummary(TBaseReport& r, const QString& reportName, int column, int printed) {
  const std::vector<DetailSection> sections = DetailSections(DetailLabels::Summary);
  DetailAmounts a(sections);
  ForEachEmployee([&] { a.Add(sections, EmployeeRec, column); });
  // Total earnings leave out the life insurance cost, which is no earnings line.
  a.TotalEarnings = Sum(a.Lines[0]);
  a.TotalDeductions = Sum(a.Lines[1]);
  a.NetAmount = a.TotalEarnings - a.TotalDeductions;
  if (column == 4) {
    a.CreditReduction = CompanyRec.F940TCRAmount;
    a.TotalLiabilities += a.CreditReduction;
  }
  r.NewPage();
  PrintDetailHeader(r, reportName + " Summary", QString());
  SectionPrinter s(r, 1.01 + DetailHeadingGap, DetailStep, DetailHeadingGap);
  PrintDetailSections(s, sections, a);
  s.Closing(DetailHeadingGap, QStringLiteral("Total employees printed"), QString::asprintf("%d", printed));
}

// The current employee's sections below the name line, drawn or only laid out; onNewPage
// is called on each further page they start. Gives the pages they take.
int EmployeeSections(TBaseReport& r, int column, bool drawing, std::function<void()> onNewPage) {
  const std::vector<DetailSection> sections = DetailSections(DetailLabels::Employee);
  DetailAmounts a(sections);
  a.Add(sections, EmployeeRec, column);
  SectionPrinter s(r, 1.34 + DetailStep, DetailStep, DetailHeadingGap);
  if (!drawing) s.CountPagesOnly();
  s.OnNewPage = std::move(onNewPage);
  PrintDetailSections(s, sections, a);
  return s.Pages();
}

} // namespace

void RptToDatePrint(TBaseReport& r, const QString& reportName) {
  const int column = ReportKind / 2 + 1;
  // Counted from the same recomputed totals the sections print from, so that the page
  // lines and the sections agree even where stored totals differ from their parts; a
  // section that runs on to further pages counts them too.
  int n = 0;
  int pages = 0;
  ForEachEmployee([&] {
    RecalcEmployeeTotals(column, column);
    if (!PaidInColumn(EmployeeRec, column)) return;
    ++n;
    pages += EmployeeSections(r, column, false, {});
  });
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  int k = 0;
  int page = 0;
  auto pageLine = [&] { return QString::asprintf("Page %d of %d", ++page, pages); };
  ForEachEmployee([&] {
    RecalcEmployeeTotals(column, column);
    const EmployeeData& e = EmployeeRec;
    if (!PaidInColumn(e, column)) return;
    ++k;
    PrintDetailHeader(r, reportName, pageLine());
    PrintLeftAndRight(r, 1.34, 1.0, "Employee name: " + e.EmpFullName.Get(), 7.5,
                      "Social security number: " + MaskSSN(e.SocSecNum), TTextFit::Cut);
    EmployeeSections(r, column, true, [&] { PrintContinuedPageLine(r, pageLine()); });
    if (n > 1 && k != n) r.NewPage();
  });
  if (k >= 2) PrintSummary(r, reportName, column, k);
}

} // namespace qx
