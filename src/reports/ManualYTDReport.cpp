/*
 * Prints the year-to-date payroll report of the employee in EmployeeRec. ManualYTDClick sets up a
 * report component and executes it, and the component calls back ReportSystemPrint to draw the
 * page. The drawing recalculates the employee's totals, then walks through a table of labels and
 * amount groups, printing the lines and totals through one SectionPrinter. Both global records
 * must therefore hold the wanted company and employee before the report is executed.
 */
#include "reports/ManualYTDReport.h"

#include "reports/ReportDraw.h"
#include "reports/ReportForms.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <vector>

namespace qx {

namespace {

// The distance between lines, shared by the page headings and the body.
constexpr double LineStep = 0.17;

using E = EmployeeData;

// One printed line. Item names an amount group without reading it; the amount is fetched when the
// line is printed, so building the table does not fix any figures.
struct YTDLine {
  QString Label;
  AmountItem E::*Item;
  bool Time = false;  // hours and days: ",0.000000"
};

// The detail lines of the four sections, in order.
std::vector<std::vector<YTDLine>> Sections(const EmployeeData& e) {
  // The record supplies label texts only. The order of the four lists must match the headings
  // array and the details calls in ReportSystemPrint, because a section is found by its index
  // alone. State and city names are put in front of fixed words, so a state name of Ohio gives
  // "Ohio state income tax".
  const CompanyData& c = CompanyRec;
  const QString state = e.StateName;
  const QString city = e.CityName;
  return {
      {{e.Salaried ? "Regular salary" : "Regular wages", &E::Wages},
       {"Over time pay", &E::OverTimePay},
       {"Holiday pay", &E::HolidayPay},
       {"Vacation pay", &E::VacationPay},
       {"Sick pay", &E::SickPay},
       {e.OtherRateDesc, &E::OtherTimePay},
       {"Bonuses", &E::Bonus},
       {"Tips", &E::Tips},
       {"Dependent care benefits", &E::DepCareBen},
       {"Fringe benefits", &E::FringeBen},
       {c.UserEarnings1, &E::UserPay1},
       {c.UserEarnings2, &E::UserPay2},
       {c.UserEarnings3, &E::UserPay3},
       {c.UserEarnings4, &E::UserPay4},
       {c.UserEarnings5, &E::UserPay5}},
      {{"F.I.C.A. tax", &E::FICATax},
       {"Federal income tax", &E::FederalTax},
       {"Medicare tax", &E::MedicareTax},
       {state + " state income tax", &E::StateTax},
       {city + " city income tax", &E::CityTax},
       {state + " state unemployment tax", &E::UnempTax},
       {state + " state disability tax", &E::DisbTax},
       {"Health insurance", &E::HealthIns},
       {"Pension plans contribution", &E::PensionPlans},
       {c.UserDeduct1, &E::UserDeduct1},
       {c.UserDeduct2, &E::UserDeduct2},
       {c.UserDeduct3, &E::UserDeduct3},
       {c.UserDeduct4, &E::UserDeduct4},
       {c.UserDeduct5, &E::UserDeduct5}},
      {{"F.I.C.A. Tax", &E::FICALib},
       {"Medicare tax", &E::MedicareLib},
       {"Federal unemployment tax", &E::FUTALib},
       {state + " state unemployment tax", &E::UnempLib},
       {state + " state disability tax", &E::DisbLib},
       {c.UserLib1, &E::UserLib1},
       {c.UserLib2, &E::UserLib2},
       {c.UserLib3, &E::UserLib3},
       {c.UserLib4, &E::UserLib4},
       {c.UserLib5, &E::UserLib5}},
      {{"Allocated tips", &E::AllocatedTip},
       {"Hours paid", &E::HoursPaid, true},
       {"Days paid", &E::DaysPaid, true},
       {"Over time paid", &E::OverTimePaid, true},
       {"Holiday time paid", &E::HolidayPaid, true},
       {"Vacation time paid", &E::VacationPaid, true},
       {"Sick time paid", &E::SickTimePaid, true},
       {e.OtherRateDesc + " paid", &E::OtherTimePaid, true},
       {"Cost of life insurance in excess of $50,000", &E::GTLIAmount},
       {"Contributions to 401(k) plan", &E::Plan401k},
       {"Contributions to 403(b) plan", &E::Plan403b},
       {"Contributions to 408(k)(6) Plan", &E::Plan408k6},
       {"Contributions to 457(b) plan", &E::Plan457b},
       {"Contributions to IRA simple", &E::IRASimple},
       {"Contributions to non-qualified plan", &E::NonQualPlan},
       {"Payments to Section 125/127 plan", &E::CafePlan},
       {"Federal taxable earnings", &E::FedEarnings},
       {"Social security wages", &E::FICAEarnings},
       {"Medicare wages", &E::MedEarnings},
       {"Federal unemployment wages", &E::FUTAEarnings},
       {"Gross Third-Party Sick Pay", &E::TPSPGross},
       {"Taxable Third-Party Sick Pay", &E::TPSPTaxable},
       {state + " state taxable earnings", &E::StateEarning},
       {city + " city taxable earnings", &E::CityEarnings},
       {state + " state unemployment wages", &E::UnempEarning},
       {state + " state disability wages", &E::DisbEarnings}},
  };
}

// Each amount on the report is read through this function, lines and totals alike, so the column
// is chosen in one place.
double YearToDate(const AmountItem& item) { return item[3]; }

} // namespace

QString AsOfLine(const QString& payDateFrom) {
  // The test comes first so that only a valid date is split and encoded; otherwise the line ends
  // after "As of ".
  if (!IsValidDateText(payDateFrom)) return QStringLiteral("As of ");
  int month = 0, day = 0, year = 0;
  SplitDateText(payDateFrom, month, day, year);
  // The line names the day before the period starts. Subtracting from the encoded date carries
  // over months and years: a start on January 1 gives December 31 of the year before.
  return "As of " + FormatDateTime(QStringLiteral("mmmm d, yyyy"), EncodeDate(year, month, day) - 1);
}

void ReportSystemPrint(TComponent* sender) {
  // The cast is not checked at run time, so the sender must be the report being drawn, not the
  // control that was clicked.
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  // A reference, not a copy, so the amounts read below are those in EmployeeRec after the
  // recalculation.
  EmployeeData& e = EmployeeRec;
  double y = 0.5;
  r.SetFont(QStringLiteral("Arial"), 14);
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  r.SetBold(true);
  PrintHeadingLine(r, y, CompanyNameLine());
  r.SetFontSize(12);
  // The step is added before the line is printed, so the four headings stand at 0.5, 0.67, 0.84
  // and 1.01, and the body starts at 1.51.
  PrintHeadingLine(r, y += LineStep, QStringLiteral("Year-to-Date Payroll Report"));
  PrintHeadingLine(r, y += LineStep, "Of Employee " + e.EmpFullName.Get());
  PrintHeadingLine(r, y += LineStep, AsOfLine(CompanyRec.PayDateFrom));
  r.SetBold(false);
  r.SetFontSize(10);

  // Must run before the amounts are read, as the totals below come from stored groups and are not
  // added up from the printed lines.
  RecalcEmployeeTotals(2);
  // The body can need more than a page: it goes on at the top of the next.
  SectionPrinter body(r, y + 0.5, LineStep, 0.33);
  body.ArmOverflow();
  const QString headings[] = {"Earnings:", "Deductions:", "Employer tax liabilities:", "Other:"};
  const std::vector<std::vector<YTDLine>> sections = Sections(e);
  // One index picks both the heading and its lines, so the two arrays have to stay in step, with s
  // from 0 to 3.
  auto details = [&](std::size_t s) {
    body.Heading(headings[s]);
    for (const YTDLine& line : sections[s])
      body.Line(line.Label, YearToDate(e.*line.Item), line.Time ? QStringLiteral(",0.000000") : QStringLiteral(",0.00"));
  };
  details(0);
  body.Rule();
  body.Total(QStringLiteral("Total earnings"), YearToDate(e.GrossWages));
  body.Rule();
  details(1);
  body.Rule();
  body.Total(QStringLiteral("Total deductions"), YearToDate(e.TotalDeduct));
  body.Rule();
  // The net amount follows the deductions and precedes the employer's liabilities, which have
  // their own total.
  body.Total(QStringLiteral("Net amount paid"), YearToDate(e.NetPay));
  body.Rule(true);
  details(2);
  body.Rule();
  body.Total(QStringLiteral("Total employer liabilities"), YearToDate(e.TotalLib));
  body.Rule(true);
  // The last section mixes hours, days and money, and ends without a total.
  details(3);
}

void ManualYTDClick(TComponent* sender) {
  // The component is local and is destroyed when the click handler returns. Without a sender,
  // Application takes its place as the constructor argument.
  TRvSystem report(sender ? sender : Application);
  ConfigureReportComponent(report, QStringLiteral("TFrmManual.ReportSystem"));
  // Has to be set before Execute, which would otherwise have no procedure to draw with.
  report.OnPrint = ReportSystemPrint;
  report.Execute();
}

} // namespace qx
