#include "reports/DepartmentalReport.h"

#include "reports/DetailSections.h"
#include "reports/ReportDraw.h"

#include "core/CommandRegistry.h"
#include "core/PayUtil.h"
#include "report/engine/composer/RpBase.h"

#include <QHash>

#include <utility>

namespace qx {

void RptDepartmentalPrint(TBaseReport& r, const QString& reportName) {
  const int column = ReportKind - 8;
  const std::vector<DetailSection> sections = DetailSections(DetailLabels::Department);
  // One walk groups the records by department, compared exactly as stored (case and blanks
  // count; the empty department is one of them), in order of first occurrence; each
  // department's sums add its records in file order.
  std::vector<std::pair<QString, DetailAmounts>> departments;
  QHash<QString, std::size_t> indexOf;
  ForEachEmployee([&] {
    const QString name = EmployeeRec.Department.Get();
    auto found = indexOf.constFind(name);
    if (found == indexOf.cend()) {
      found = indexOf.insert(name, departments.size());
      departments.emplace_back(name, DetailAmounts(sections));
    }
    departments[*found].second.Add(sections, EmployeeRec, column);
  });

  r.SetFont(QStringLiteral("Arial"), 10);
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  bool printed = false;
  for (const auto& [name, amounts] : departments) {
    if (amounts.TotalEarnings == 0) continue;
    if (printed) r.NewPage();
    printed = true;
    PrintDetailHeader(r, reportName, PageLineText(r));
    r.PrintXY(1.0, 1.34, "Department name: " + name);
    SectionPrinter s(r, 1.34 + DetailStep, DetailStep, DetailHeadingGap);
    s.OnNewPage = [&r] { PrintContinuedPageLine(r, PageLineText(r)); };
    PrintDetailSections(s, sections, amounts);
  }
}

} // namespace qx
