/*
 * Prints an earnings statement for each employee with pay in the current period, two to a page,
 * and then a payroll summary on a page of its own. MnuStandardClick settles StartMidPage and runs
 * the report; RptCurPayrollPrint then walks the employees, and each callback reads the global
 * EmployeeRec together with CompanyRec. The two drawing routines hold the layout and take their
 * figures through the function objects of StatementColumns and SummarySource, so another choice of
 * period can use the same layout. The pages come out in drawing order, so the summary has to
 * follow the last statement.
 */
#include "reports/StandardReport.h"

#include "reports/ReportDraw.h"
#include "reports/ReportForms.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"
#include "report/engine/windows/RpSystem.h"

#include <optional>
#include <vector>

namespace qx {

// Carries the user's answer from MnuStandardClick to RptCurPayrollPrint, which gets nothing but
// the composer as its argument. It outlives a run, so the menu handler clears it before each one.
bool StartMidPage = false;

namespace {

const QString MidPageQuestion = QStringLiteral("Would you like to start printing the report in the middle of the page?");
// Both origins are the y that DrawEarningsStatement measures from, not the top of its ink: the
// title stands 0.125 higher, at 0.5 for the upper statement and 5.875 for the lower. The separator
// has to stay between the upper statement's boxes and that lower title.
constexpr double UpperOrigin = 0.625;
constexpr double LowerOrigin = 6.0;
constexpr double SeparatorY = 5.578125;

// Groups thousands and keeps two decimals, so 1234.5 becomes 1,234.50 with US separators. Hours
// below does the same with six decimals, and also formats the rates.
QString Money(double v) { return FormatFloat(QStringLiteral(",0.00"), v); }
QString Hours(double v) { return FormatFloat(QStringLiteral(",0.000000"), v); }

// Slot 0 of an item is the current period. Third-party sick pay is tested on its own, so an
// employee with no gross and no net still gets a statement when there is such pay.
bool IsProcessed(const EmployeeData& e) {
  return e.GrossWages[0] != 0 || e.NetPay[0] != 0 || e.TPSPGross[0] != 0;
}

void Left(TBaseReport& r, double x, double y, const QString& text) { r.PrintXY(x, y, text); }

// PrintCenter takes only the x to center on, so the baseline has to be set first.
void Center(TBaseReport& r, double x, double y, const QString& text) {
  r.SetYPos(y);
  r.PrintCenter(text, x);
}

// Words from x on baseline y, cut to room.
void Cut(TBaseReport& r, double x, double y, const QString& text, double room) {
  r.SetYPos(y);
  PrintFitted(r, text, x, pjLeft, room, TTextFit::Cut);
}

// Two opposite corners when used as a rectangle, the two end points when used as a line.
struct Segment {
  double X1, Y1, X2, Y2;  // y relative to the box top
};

// Draws the double frames 0.03 apart and the column rules, all measured down from b. The main box
// is 2.45 high and the totals box runs from 2.5 to 2.875. The text positions in
// DrawEarningsStatement are separate constants, so moving a rule here means moving the matching
// column or heading there.
void DrawBoxes(TBaseReport& r, double b) {
  r.SetPen(clBlack, TPenStyle::psSolid, 8, TPenMode::pmCopy);
  static const Segment rectangles[] = {{0.5, 0, 8, 2.45},          {0.53, 0.03, 4.97, 2.42},
                                       {5.03, 0.03, 7.97, 2.42},   {0.5, 2.5, 8, 2.875},
                                       {0.53, 2.53, 2.345, 2.845}, {2.405, 2.53, 7.97, 2.845}};
  static const Segment lines[] = {
      {0.53, 0.1667, 4.97, 0.1667}, {5.03, 0.1667, 7.97, 0.1667}, {0.53, 0.3334, 4.97, 0.3334},
      {5.03, 0.3334, 7.97, 0.3334}, {2.5, 0.1667, 2.5, 2.42},     {1.8, 0.1667, 1.8, 2.42},
      {3.2, 0.1667, 3.2, 2.42},     {4.1, 0.1667, 4.1, 2.42},     {6.2, 0.1667, 6.2, 2.42},
      {7.1, 0.1667, 7.1, 2.42},     {5.0, 0, 5.0, 2.45},          {0.53, 2.6667, 2.345, 2.6667},
      {2.405, 2.6667, 7.97, 2.6667}, {2.375, 2.5, 2.375, 2.875},   {4.25, 2.53, 4.25, 2.845},
      {6.125, 2.53, 6.125, 2.845}};
  for (const Segment& s : rectangles) r.Rectangle(s.X1, b + s.Y1, s.X2, b + s.Y2);
  for (const Segment& s : lines) {
    r.MoveTo(s.X1, b + s.Y1);
    r.LineTo(s.X2, b + s.Y2);
  }
}

// One row of a statement's box: the label, the item, and the rate and hours it shows.
struct StatementRow {
  QString Label;
  // Points into the employee record and does not own the amount, so the rows must be drawn before
  // that record changes to another employee.
  const AmountItem* Item;
  std::optional<double> Rate;
  std::optional<double> Hours;
};

// The number given to rated is the row number that columns.Rates switches on, so 0 to 5 must keep
// their meaning if rows are moved. The other rows leave rate and hours empty. The table has 16
// rows, which just fit the box: the last baseline is 0.4714 + 15 * 0.125 = 2.3464 below the box
// top, above the inner frame at 2.42. One more row would cross it.
std::vector<StatementRow> EarningsRows(const EmployeeData& e, const StatementColumns& columns) {
  const CompanyData& c = CompanyRec;
  auto rated = [&](const QString& label, const AmountItem& item, int row) {
    const RateAndHours shown = columns.Rates(e, row);
    return StatementRow{label, &item, shown.Rate, shown.Hours};
  };
  return {
      rated(e.Salaried ? QStringLiteral("Salary") : QStringLiteral("Regular Wages"), e.Wages, 0),
      rated(QStringLiteral("Over Time Wages"), e.OverTimePay, 1),
      rated(QStringLiteral("Holiday Pay"), e.HolidayPay, 2),
      rated(QStringLiteral("Vacation Pay"), e.VacationPay, 3),
      rated(QStringLiteral("Sick Pay"), e.SickPay, 4),
      rated(e.OtherRateDesc, e.OtherTimePay, 5),
      {QStringLiteral("Bonus"), &e.Bonus, {}, {}},
      {QStringLiteral("Tips"), &e.Tips, {}, {}},
      {QStringLiteral("Dependent Care Benefit"), &e.DepCareBen, {}, {}},
      {QStringLiteral("Fringe Benefit"), &e.FringeBen, {}, {}},
      {c.UserEarnings1, &e.UserPay1, {}, {}},
      {c.UserEarnings2, &e.UserPay2, {}, {}},
      {c.UserEarnings3, &e.UserPay3, {}, {}},
      {c.UserEarnings4, &e.UserPay4, {}, {}},
      {c.UserEarnings5, &e.UserPay5, {}, {}},
      {QStringLiteral("Third-Party Sick Pay"), &e.TPSPTaxable, {}, {}},
  };
}

// The tax labels are built from the employee's own state and city. For state NJ the disability row
// reads "NJ TDI/FLI Tax"; for NY it reads "NY State TDI Tax".
std::vector<StatementRow> DeductionRows(const EmployeeData& e) {
  const QString state = e.StateName;
  const CompanyData& c = CompanyRec;
  return {
      {QStringLiteral("F.I.C.A. Tax"), &e.FICATax, {}, {}},
      {QStringLiteral("Federal Tax"), &e.FederalTax, {}, {}},
      {QStringLiteral("Medicare Tax"), &e.MedicareTax, {}, {}},
      {state + " State Tax", &e.StateTax, {}, {}},
      {e.CityName.Get() + " City Tax", &e.CityTax, {}, {}},
      {state + " State U.I. Tax", &e.UnempTax, {}, {}},
      {state + (state == QLatin1String("NJ") ? " TDI/FLI Tax" : " State TDI Tax"), &e.DisbTax, {}, {}},
      {QStringLiteral("Health Insurance"), &e.HealthIns, {}, {}},
      {QStringLiteral("Pension Plan"), &e.PensionPlans, {}, {}},
      {c.UserDeduct1, &e.UserDeduct1, {}, {}},
      {c.UserDeduct2, &e.UserDeduct2, {}, {}},
      {c.UserDeduct3, &e.UserDeduct3, {}, {}},
      {c.UserDeduct4, &e.UserDeduct4, {}, {}},
      {c.UserDeduct5, &e.UserDeduct5, {}, {}},
  };
}

// A column of a box: a label from Left up to the rule at Right, or a figure right-aligned at
// Right from the rule at Left.
struct BoxColumn {
  double Left, Right;
};
// Where a box's columns stand: the label, rate, hours, this period and to date.
struct BoxColumns {
  BoxColumn Label, Rate, Hours, ThisPeriod, ToDate;
};

// A figure right-aligned in its column, made smaller where it would reach the rule.
void Figure(TBaseReport& r, const BoxColumn& column, double y, const QString& text) {
  r.SetYPos(y);
  PrintFitted(r, text, column.Right, pjRight, RoomBetween(r, column.Left, column.Right), TTextFit::Amount);
}

// The rows of one box from baseline r: the first row of the table at r, each later row
// that prints 0.125 lower; a row prints when this period or to date is not 0.
void DrawRows(TBaseReport& report, double r, const std::vector<StatementRow>& rows, const BoxColumns& at,
              const StatementColumns& columns) {
  double y = r;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StatementRow& row = rows[i];
    const double thisPeriod = columns.ThisPeriod(*row.Item);
    const double toDate = columns.ToDate(*row.Item);
    // A skipped row leaves y alone, so the rows after it close up.
    if (thisPeriod == 0 && toDate == 0) continue;
    // Goes by the table index, not by the rows printed so far. If row 0 is skipped, its line stays
    // blank and the next row that prints stands at r + 0.125.
    if (i > 0) y += 0.125;
    Cut(report, at.Label.Left, y, row.Label, RoomBetween(report, at.Label.Left, at.Label.Right));
    if (row.Rate) Figure(report, at.Rate, y, Hours(*row.Rate));
    if (row.Hours) Figure(report, at.Hours, y, Hours(*row.Hours));
    if (thisPeriod != 0) Figure(report, at.ThisPeriod, y, Money(thisPeriod));
    // Printed even when it is zero, unlike this period's figure, which is left blank. A current
    // 50.00 that cancels an earlier -50.00 shows 50.00 and 0.00.
    Figure(report, at.ToDate, y, Money(toDate));
  }
}

} // namespace

StatementColumns CurrentStatementColumns() {
  StatementColumns columns;
  columns.ThisPeriod = [](const AmountItem& a) { return a[0]; };
  // Slot 3 does not include the current period, so slot 0 is added: 500 now and 2,000 in slot 3
  // give 2,500 to date.
  columns.ToDate = [](const AmountItem& a) { return a[0] + a[3]; };
  columns.Rates = [](const EmployeeData& e, int row) -> RateAndHours {
    const bool hourly = !e.Salaried;
    auto when = [](bool condition, double value) { return condition ? std::optional<double>(value) : std::nullopt; };
    auto both = [&](bool condition, double rate, double hours) {
      return RateAndHours{when(condition, rate), when(condition, hours)};
    };
    // The case numbers are those EarningsRows passes. Salaried employees get no rate or hours in
    // rows 0 to 4, while row 5 depends on OtherTime alone. An hourly employee's regular rate shows
    // even with no regular time. Vacation and sick pay are tested by the amount paid, so hours
    // without pay stay hidden.
    switch (row) {
    case 0: return {when(hourly, e.RegularRate), when(hourly && e.RegularTime != 0, e.RegularTime)};
    case 1: return {when(hourly && e.OverTime > 0, e.OverTimeRate), when(hourly && e.OverTime != 0, e.OverTime)};
    case 2: return both(hourly && e.HolidayTime != 0, e.RegularRate, e.HolidayTime);
    case 3: return both(hourly && e.VacationPay[0] != 0, e.RegularRate, e.VacationTime);
    case 4: return both(hourly && e.SickPay[0] != 0, e.RegularRate, e.SickTime);
    default: return both(e.OtherTime != 0, e.OtherRate, e.OtherTime);
    }
  };
  columns.Totals = [](const EmployeeData& e) {
    // Tips are added to the year-to-date gross only when IncludeTips is off. With gross of 900 and
    // 9,000 and tips of 100 and 1,000 in slots 0 and 3, the result is 11,000 with it off and 9,900
    // with it on.
    const double grossToDate = e.GrossWages[0] + e.GrossWages[3] + (CompanyRec.IncludeTips ? 0 : e.Tips[0] + e.Tips[3]);
    return StatementTotals{grossToDate, e.GrossWages[0], e.TotalDeduct[0], e.NetPay[0]};
  };
  return columns;
}

// Works downward from y0, each block placed relative to the one above. The font is set at the
// start, so nothing depends on what was drawn before. Widths are measured in the current font, so
// the size changes must stay ahead of the fitting calls that follow them.
void DrawEarningsStatement(TBaseReport& r, double y0, const StatementColumns& columns, const StatementPeriod& period,
                           double boxDrop) {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;

  r.SetFont(QStringLiteral("Arial"), 14);
  r.SetBold(true);
  Center(r, 4.25, y0 - 0.125, QStringLiteral("Earnings Statement"));
  r.SetBold(false);
  r.SetFontSize(10);

  // The company block; a blank trade name gives its line to the address. Its lines stay
  // clear of the pay period's labels at 5.25.
  const double company = RoomBetween(r, 0.5, 5.25);
  // Without a trade name the address takes y2, where the blank name prints nothing, and the city
  // line and everything below move up 0.15. For y0 = 0.625 the employee block then starts at 1.425
  // instead of 1.575. The pay period, pay date and check number keep their places.
  const bool noTradeName = IsBlankText(c.TradeName);
  const double y1 = y0 + 0.2;
  const double y2 = y1 + 0.15;
  Cut(r, 0.5, y1, TrimText(c.Name).toUpper(), company);
  Left(r, 5.25, y1, QStringLiteral("Pay Period:"));
  Left(r, 6.25, y1, period.DateFrom + " to " + period.DateTo);
  Cut(r, 0.5, y2, TrimText(c.TradeName).toUpper(), company);
  Left(r, 5.25, y2, QStringLiteral("Pay Date:"));
  Left(r, 6.25, y2, period.PayDate);
  // The fitted text is kept because its width decides how much room the suite has left.
  const QString street = FitWords(r, c.Address.Get().toUpper(), company);
  Left(r, 0.5, noTradeName ? y2 : y2 + 0.15, street);
  if (!IsBlankText(c.SuiteNum)) {
    const QString suite = FitWords(r, " STE " + c.SuiteNum.Get(), company - r.TextWidth(street));
    // Continues from where the street ended, so no other printing may come between the two.
    if (!suite.isEmpty()) r.Print(suite);
  }
  const double yc = y2 + 0.15;
  // A check number of zero or less means the statement shows no check line.
  if (period.CheckNumber > 0) {
    Left(r, 5.25, yc, QStringLiteral("Check #:"));
    Left(r, 6.25, yc, QString::number(period.CheckNumber));
  }
  const double yt = noTradeName ? yc : yc + 0.15;
  Cut(r, 0.5, yt, CompanyCityLine.toUpper(), company);

  // The employee block.
  const double ye = yt + 0.3;
  Left(r, 0.5, ye, QStringLiteral("Employee Number:"));
  // Pads to at least three digits: 7 prints as 007, while 1234 stays whole.
  Left(r, 2.25, ye, QString::asprintf("%.3d", int(e.EmployeeNum)));
  // The employee's name and address run up to the printable area's edge, the department
  // and position up to the address.
  const double employee = PrintableRight - 5.25;
  Cut(r, 5.25, ye, e.EmpFullName.Get().toUpper(), employee);
  Left(r, 0.5, ye + 0.15, QStringLiteral("Department/Position:"));
  Cut(r, 2.25, ye + 0.15, e.Department.Get() + '/' + e.Position.Get(), RoomBetween(r, 2.25, 5.25));
  Cut(r, 5.25, ye + 0.15, e.Address.Get().toUpper(), employee);
  Left(r, 0.5, ye + 0.3, QStringLiteral("Social Security Number:"));
  Left(r, 2.25, ye + 0.3, MaskSSN(e.SocSecNum));
  Cut(r, 5.25, ye + 0.3, e.EmpCityStateZip.Get().toUpper(), employee);
  Left(r, 0.5, ye + 0.45, QStringLiteral("Marital Status:"));
  Left(r, 2.25, ye + 0.45, MaritalStatusText(e));

  // The caller's boxDrop sets the gap between the employee block and the boxes; headings, rows and
  // totals all hang from b and move with it.
  const double b = ye + boxDrop;
  DrawBoxes(r, b);

  r.SetFontSize(8.5);
  r.SetBold(true);
  const double h1 = b + 0.138;
  Center(r, 2.75, h1, QStringLiteral("Rates, Hours and Earnings"));
  Center(r, 6.5, h1, QStringLiteral("Taxes and Deductions"));
  r.SetFontSize(7.5);
  r.SetBold(false);
  const double h2 = h1 + 0.1667;
  struct Heading {
    double X;
    const char* Text;
  };
  static const Heading headings[] = {{1.15, "Description"}, {2.15, "Rate"},        {2.85, "Hours"},
                                     {3.65, "This Period"}, {4.55, "Year-To-Date"}, {5.6, "Description"},
                                     {6.65, "This Period"}, {7.55, "Year-To-Date"}};
  for (const Heading& h : headings) Center(r, h.X, h2, QString::fromLatin1(h.Text));

  const double rows = h2 + 0.1667;
  // The figure columns end 0.05 short of the rules DrawBoxes puts at 2.5, 3.2 and 4.1, and the
  // last one ends 0.07 inside the frame at 4.97. The deductions below pass empty rate and hours
  // columns, which is sound only because none of their rows has a rate or hours.
  DrawRows(r, rows, EarningsRows(e, columns), {{0.6, 1.8}, {1.8, 2.45}, {2.5, 3.15}, {3.2, 4.05}, {4.1, 4.9}},
           columns);
  DrawRows(r, rows, DeductionRows(e), {{5.1, 6.2}, {}, {}, {6.2, 7.05}, {7.1, 7.9}}, columns);

  r.SetBold(true);
  const double t = h2 + 2.3333;
  const StatementTotals sums = columns.Totals(e);
  // Each X is the middle of a cell 1.875 wide, starting at 0.5: the first cell runs to 2.375 and
  // centers on 1.4375. The amounts array is matched by position, so both lists must keep the same
  // order.
  const Heading totals[] = {{1.4375, "Gross Pay Year-to-Date"},
                            {3.3125, "Gross Pay This Period"},
                            {5.1875, "Total Deductions This Period"},
                            {7.0625, "Net Pay This Period"}};
  const double amounts[] = {sums.GrossToDate, sums.GrossThisPeriod, sums.DeductionsThisPeriod, sums.NetThisPeriod};
  for (const Heading& h : totals) Center(r, h.X, t, QString::fromLatin1(h.Text));
  r.SetFontSize(10);
  for (std::size_t i = 0; i < std::size(totals); ++i) Center(r, totals[i].X, t + 0.1783, Money(amounts[i]));
}

namespace {

// A line of the summary: its label and what an employee adds to it.
struct SummaryLine {
  QString Label;
  std::function<double(const EmployeeData&)> Value;
  QString Format = QStringLiteral(",0.00");
};

// The order of a section's lines is also the index of their sums in DrawPayrollSummary.
struct SummarySection {
  QString Heading;
  std::vector<SummaryLine> Lines;
};

// The value functions refer to source instead of copying it, so source must outlive the returned
// sections. The user-defined labels are read from CompanyRec when the list is built.
std::vector<SummarySection> SummarySections(const SummarySource& source) {
  const CompanyData& c = CompanyRec;
  using E = EmployeeData;
  // Passes a pointer to the member, not a value, so source.Amount decides which period of the item
  // counts, and the same line works for each employee.
  auto Item = [&source](const QString& label, AmountItem E::*item) {
    return SummaryLine{label, [&source, item](const E& e) { return source.Amount(e, item); }};
  };
  // The line number is a plain index that source.Time must understand; here it runs from 0 to 6.
  auto Time = [&source](const QString& label, int line) {
    return SummaryLine{label, [&source, line](const E& e) { return source.Time(e, line); },
                       QStringLiteral(",0.000000")};
  };
  return {
      {"Earnings:",
       {Item("Regular Wages and Salaries", &E::Wages), Item("Over Time Wages", &E::OverTimePay),
        Item("Holiday Pay", &E::HolidayPay), Item("Vacation Pay", &E::VacationPay), Item("Sick Pay", &E::SickPay),
        Item("Other Pay", &E::OtherTimePay), Item("Bonuses", &E::Bonus), Item("Tips", &E::Tips),
        Item("Dependent Care Benefits", &E::DepCareBen), Item("Fringe Benefits", &E::FringeBen),
        Item(c.UserEarnings1, &E::UserPay1), Item(c.UserEarnings2, &E::UserPay2), Item(c.UserEarnings3, &E::UserPay3),
        Item(c.UserEarnings4, &E::UserPay4), Item(c.UserEarnings5, &E::UserPay5)}},
      {"Deductions:",
       {Item("F.I.C.A. Tax", &E::FICATax), Item("Federal Income Tax", &E::FederalTax),
        Item("Medicare Tax", &E::MedicareTax), Item("State Income Tax", &E::StateTax),
        Item("City Income Tax", &E::CityTax), Item("State Unemployment Tax", &E::UnempTax),
        Item(source.DisabilityLabel, &E::DisbTax), Item("Health Insurance", &E::HealthIns),
        Item("Pension Plans Contribution", &E::PensionPlans), Item(c.UserDeduct1, &E::UserDeduct1),
        Item(c.UserDeduct2, &E::UserDeduct2), Item(c.UserDeduct3, &E::UserDeduct3),
        Item(c.UserDeduct4, &E::UserDeduct4), Item(c.UserDeduct5, &E::UserDeduct5)}},
      {"Employer Tax Liabilities:",
       {Item("F.I.C.A. Tax", &E::FICALib), Item("Medicare Tax", &E::MedicareLib),
        Item("Federal Unemployment Tax", &E::FUTALib), Item("State Unemployment Tax", &E::UnempLib),
        Item("State Disability Tax", &E::DisbLib), Item(c.UserLib1, &E::UserLib1), Item(c.UserLib2, &E::UserLib2),
        Item(c.UserLib3, &E::UserLib3), Item(c.UserLib4, &E::UserLib4), Item(c.UserLib5, &E::UserLib5)}},
      {"Other:",
       {Item("Allocated Tips", &E::AllocatedTip), Time("Hours Paid", 0), Time("Days Paid", 1),
        Time("Over Time Paid", 2), Time("Holiday Time Paid", 3), Time("Vacation Time Paid", 4),
        Time("Sick Time Paid", 5), Time("Other Time Paid", 6),
        Item("Cost of Life Insurance in Excess of $50,000", &E::GTLIAmount),
        Item("Contributions to 401(k) Plan", &E::Plan401k), Item("Contributions to 403(b) Plan", &E::Plan403b),
        Item("Contributions to 408(k)(6) Plan", &E::Plan408k6), Item("Contributions to 457(b) Plan", &E::Plan457b),
        Item("Contributions to IRA Simple", &E::IRASimple),
        Item("Contributions to Non-Qualified Plan", &E::NonQualPlan),
        Item("Payments to Section 125/127 Plan", &E::CafePlan), Item("Federal Taxable Earnings", &E::FedEarnings),
        Item("Social Security Wages", &E::FICAEarnings), Item("Medicare Wages", &E::MedEarnings),
        Item("Federal Unemployment Wages", &E::FUTAEarnings), Item("Gross Third-Party Sick Pay", &E::TPSPGross),
        Item("Taxable Third-Party Sick Pay", &E::TPSPTaxable), Item("State Taxable Earnings", &E::StateEarning),
        Item("City Taxable Earnings", &E::CityEarnings), Item("State Unemployment Wages", &E::UnempEarning),
        Item("State Disability Wages", &E::DisbEarnings)}},
  };
}

// The first line after which a page may end.
const QString OverflowLine = QStringLiteral("Payments to Section 125/127 Plan");

} // namespace

SummarySource CurrentSummarySource() {
  const CompanyData& c = CompanyRec;
  SummarySource source;
  source.Amount = [](const EmployeeData& e, AmountItem EmployeeData::*item) { return (e.*item)[0]; };
  // RegularTime counts hours for hourly employees and days for salaried ones, so one of the first
  // two entries is always 0: a salaried employee with 10 adds 0 hours and 10 days. The index is
  // not checked and must be from 0 to 6.
  source.Time = [](const EmployeeData& e, int line) {
    const double times[] = {e.Salaried ? 0 : e.RegularTime, e.Salaried ? e.RegularTime : 0, e.OverTime,
                            e.HolidayTime, e.VacationTime, e.SickTime, e.OtherTime};
    return times[line];
  };
  // The order is fixed: gross, deductions, net and employer liabilities, as DrawPayrollSummary
  // picks them by position.
  source.Totals = [](const EmployeeData& e) {
    return std::array<double, 4>{e.GrossWages[0], e.TotalDeduct[0], e.NetPay[0], e.TotalLib[0]};
  };
  source.PeriodLine = "For the Payroll Period " + c.PayDateFrom.Get() + " to " + c.PayDateTo.Get();
  source.PayDateLine = "Pay Date " + c.PayDate.Get();
  return source;
}

// Sums over all employees first and draws afterwards, because every printed line needs its
// finished total. No IsProcessed test is made here; processed is only printed in the closing line.
void DrawPayrollSummary(TBaseReport& r, const SummarySource& source, int processed, bool newPage) {
  std::vector<SummarySection> sections = SummarySections(source);
  std::vector<std::vector<double>> totals;
  for (const SummarySection& s : sections) totals.emplace_back(s.Lines.size(), 0.0);
  std::array<double, 4> bottom{};
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    for (std::size_t s = 0; s < sections.size(); ++s)
      for (std::size_t i = 0; i < sections[s].Lines.size(); ++i) totals[s][i] += sections[s].Lines[i].Value(e);
    // The section totals come from the employee's own stored totals, not from adding up the lines
    // printed above them.
    const std::array<double, 4> adds = source.Totals(e);
    for (std::size_t i = 0; i < bottom.size(); ++i) bottom[i] += adds[i];
  });

  // A caller that has drawn nothing yet passes false, otherwise the report would open with a blank
  // page.
  if (newPage) r.NewPage();
  r.GotoXY(0.5, 0.5);
  r.SetFont(QStringLiteral("Arial"), 12);
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  r.SetBold(true);
  PrintHeadingLine(r, 0.5, CompanyNameLine());
  PrintHeadingLine(r, 0.6667, QStringLiteral("Payroll Summary"));
  PrintHeadingLine(r, 0.8334, source.PeriodLine);
  PrintHeadingLine(r, 1.0001, source.PayDateLine);
  r.SetBold(false);
  r.SetFontSize(10);

  // The body starts two steps of 0.1667 below the last heading line at 1.0001. The printer keeps
  // the position between calls, so the order of the calls below is the order on the page.
  SectionPrinter body(r, 1.3335, 0.1667);
  auto details = [&](std::size_t s) {
    body.Heading(sections[s].Heading);
    for (std::size_t i = 0; i < sections[s].Lines.size(); ++i) {
      const SummaryLine& line = sections[s].Lines[i];
      // Found by comparing label text, so OverflowLine and the label in SummarySections must be
      // changed together; if they differ, overflow is never armed.
      if (line.Label == OverflowLine) body.ArmOverflow();
      body.Line(line.Label, totals[s][i], line.Format);
    }
  };
  details(0);
  body.Rule();
  body.Total(QStringLiteral("Total Earnings"), bottom[0]);
  body.Rule();
  details(1);
  body.Rule();
  body.Total(QStringLiteral("Total Deductions"), bottom[1]);
  body.Rule();
  body.Total(QStringLiteral("Net Amount Paid"), bottom[2]);
  body.Rule(true);
  details(2);
  body.Rule();
  body.Total(QStringLiteral("Total Employer Liabilities"), bottom[3]);
  body.Rule(true);
  details(3);
  body.Closing(2 * body.Step, source.ClosingLabel, QString::asprintf("%d", processed));
}

// j counts from 1, and count must be the number of statements that will be drawn. With three, the
// first goes to the upper half with a separator, the second to the lower half followed by a new
// page, and the third to the upper half of page two. midPage puts every statement in the lower
// half, so it suits a single statement only.
void PlaceEarningsStatement(TBaseReport& r, int j, int count, bool midPage, const std::function<void(double y0)>& draw) {
  const double y0 = midPage || j % 2 == 0 ? LowerOrigin : UpperOrigin;
  draw(y0);
  // No page is started after the last statement. With two statements the summary's own NewPage
  // comes next, and a second one here would leave an empty page between them.
  if (j % 2 == 0 && j < count) {
    r.NewPage();
  } else if (y0 == UpperOrigin) {
    r.PushFont();
    r.SetFont(QStringLiteral("Courier New"), 12);
    // Twelve-point Courier New sets ten characters to the inch, so 75 dashes span 7.5 inches, from
    // 0.5 to 8, the width of the boxes.
    r.PrintXY(0.5, SeparatorY, QString(75, QLatin1Char('-')));
    r.PopFont();
  }
}

void RptCurPayrollPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  // Counted before any drawing, since PlaceEarningsStatement must know at each even statement
  // whether another follows.
  const int processed = CountProcessedEmployees();
  const StatementColumns columns = CurrentStatementColumns();
  const CompanyData& c = CompanyRec;
  int j = 0;
  ForEachEmployee([&] {
    if (!IsProcessed(EmployeeRec)) return;
    // j grows only for employees who pass the test above, so skipped employees leave no gap on the
    // page.
    PlaceEarningsStatement(r, ++j, processed, StartMidPage, [&](double y0) {
      DrawEarningsStatement(r, y0, columns, {c.PayDateFrom, c.PayDateTo, c.PayDate, EmployeeRec.CheckNumber});
    });
  });
  // With no statement drawn the summary takes the first page.
  DrawPayrollSummary(r, CurrentSummarySource(), processed, j > 0);
}

// The question is asked only when a single statement will print, and its default button is No. Any
// answer but Yes leaves the statement in the upper half. StartMidPage has to be settled before
// Execute, as the drawing procedure reads it during the run.
void MnuStandardClick(TComponent*) {
  StartMidPage = false;
  if (CountProcessedEmployees() == 1 &&
      ShowAppMessage(MidPageQuestion, AppTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    StartMidPage = true;
  TRvSystem report(Application);
  ConfigureReportComponent(report, QStringLiteral("TFrmMain.RptCurPayroll"));
  report.OnPrint = RptCurPayrollPrint;
  report.Execute();
}

} // namespace qx
