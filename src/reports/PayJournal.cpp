#include "reports/PayJournal.h"

#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"

#include <array>
#include <cmath>

namespace qx {
namespace {

constexpr int RowsPerPage = 48;
constexpr double RowStep = 0.13;

struct AmountColumn {
  const char* Heading1;
  const char* Heading2;
  AmountItem EmployeeData::*Item;
};

// Columns 3 to 19, right-aligned from 2.75 in steps of 0.5; each has a total.
using E = EmployeeData;
constexpr std::array<AmountColumn, 17> Amounts{{
    {"Gross", "pay", &E::GrossWages},
    {"F.I.C.A.", "tax", &E::FICATax},
    {"Federal", "tax", &E::FederalTax},
    {"Medicare", "tax", &E::MedicareTax},
    {"State", "tax", &E::StateTax},
    {"City", "tax", &E::CityTax},
    {"State un-", "emp. tax", &E::UnempTax},
    {"State disb.", "tax", &E::DisbTax},
    {"Health", "ins.", &E::HealthIns},
    {"Pension", "plan", &E::PensionPlans},
    {"Other", "(1)", &E::UserDeduct1},
    {"Other", "(2)", &E::UserDeduct2},
    {"Other", "(3)", &E::UserDeduct3},
    {"Other", "(4)", &E::UserDeduct4},
    {"Other", "(5)", &E::UserDeduct5},
    {"Total", "deductions", &E::TotalDeduct},
    {"Net", "pay", &E::NetPay},
}};

double AmountX(std::size_t i) { return 2.75 + 0.5 * double(i); }

// Amounts as the journal prints them. Most cells of a journal are 0, whose text is made once.
class MoneyText {
public:
  QString operator()(double value) const {
    return value == 0 && !std::signbit(value) ? Zero : FormatFloat(Format, value);
  }

private:
  const QString Format = QStringLiteral(",0.00");
  const QString Zero = FormatFloat(Format, 0.0);
};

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

void PrintHeader(TBaseReport& r, const QString& reportName, int column) {
  const CompanyData& c = CompanyRec;
  r.SetFont(QStringLiteral("Arial"), 10);
  r.SetBold(true);
  r.PrintXY(0.25, 0.66, c.Name.Get() + ' ' + c.TradeName.Get());
  r.PrintXY(0.25, 0.82, reportName);
  r.PrintXY(0.25, 0.98, PeriodLine(column));
  r.PrintXY(0.25, 1.14, PageLineText(r));
  r.SetFontSize(8);
  r.SetBold(false);
  const QString captions[] = {c.UserDeduct1, c.UserDeduct2, c.UserDeduct3, c.UserDeduct4, c.UserDeduct5};
  for (int i = 0; i < 5; ++i) r.PrintXY(8.0, 0.66 + 0.12 * i, QStringLiteral("Other (%1) = ").arg(i + 1) + captions[i]);

  r.SetFont(QStringLiteral("Helvetica Narrow"), 7);
  r.SetBold(true);
  r.PrintXY(0.25, 1.46, QStringLiteral("Employee name"));
  r.PrintRight(column == 1 ? QStringLiteral("Check") : QStringLiteral("Soc. Sec."), 2.0);
  for (std::size_t i = 0; i < Amounts.size(); ++i) r.PrintRight(QString::fromLatin1(Amounts[i].Heading1), AmountX(i));
  r.GotoXY(0.5, 1.59);
  r.PrintRight(QStringLiteral("number"), 2.0);
  for (std::size_t i = 0; i < Amounts.size(); ++i) r.PrintRight(QString::fromLatin1(Amounts[i].Heading2), AmountX(i));
  r.SetBold(false);
}

} // namespace

void RptToDateJPrint(TBaseReport& r, const QString& reportName) {
  const int column = (ReportKind + 1) / 2;
  const auto c = std::size_t(column - 1);
  const MoneyText money;
  std::array<double, Amounts.size()> totals{};
  int rows = 0;
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  PrintHeader(r, reportName, column);
  ForEachEmployee([&] {
    // A to-date column prints its totals as the parts add up (recomputed in EmployeeRec
    // only, nothing is posted); the current column prints them as the calculation stored them.
    if (column > 1) RecalcEmployeeTotals(column, column);
    const EmployeeData& e = EmployeeRec;
    if (!PaidInColumn(e, column)) return;
    ++rows;
    r.GotoXY(0.25, r.YPos() + RowStep);
    r.Print(e.EmpFullName);
    r.PrintRight(SecondColumn(e, column), 2.0);
    for (std::size_t i = 0; i < Amounts.size(); ++i) {
      const double value = (e.*Amounts[i].Item)[c];
      totals[i] += value;
      r.PrintRight(money(value), AmountX(i));
    }
    // A full page ends here, even before the totals alone.
    if (rows == RowsPerPage) {
      rows = 0;
      r.NewPage();
      PrintHeader(r, reportName, column);
    }
  });
  const double y = r.YPos();
  r.MoveTo(0.25, y + 0.03);
  r.LineTo(10.75, y + 0.03);
  r.GotoXY(0.25, y + 0.16);
  r.Print(QStringLiteral("Totals"));
  for (std::size_t i = 0; i < Amounts.size(); ++i) r.PrintRight(money(totals[i]), AmountX(i));
}

} // namespace qx
