/*
 * Builds the table of labels and record fields behind the detailed report pages, sums employees
 * into a matching grid of amounts, and prints both. The table drives each step: a line's section
 * and position find its sum, and its member pointer finds the field in the employee record. One
 * table therefore has to serve for constructing the amounts, adding to them and printing them. The
 * labels are taken from the shared employee and company records when the table is built, so those
 * must be filled beforehand.
 */
#include "reports/DetailSections.h"

#include "reports/ReportDraw.h"

#include "core/CommandRegistry.h"
#include "report/engine/composer/RpBase.h"

namespace qx {

std::vector<DetailSection> DetailSections(DetailLabels labels) {
  const EmployeeData& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  const bool own = labels == DetailLabels::Employee;
  // With a work state of Ohio, an employee's line reads "Ohio state income tax"; the other label
  // sets have no single state to name and read "State income tax". The city lines follow the same
  // pattern.
  const QString st = own ? e.StateName.Get() + ' ' : QString();
  const QString city = own ? e.CityName.Get() + ' ' : QString();
  // The employee's labels name the state or city in front; the others start in capitals.
  auto state = [&](const char* what) { return own ? st + what : QChar(what[0]).toUpper() + QString(what + 1); };
  auto local = [&](const char* what) { return own ? city + what : QChar(what[0]).toUpper() + QString(what + 1); };
  const QString regular = own ? (e.Salaried ? QStringLiteral("Regular salary") : QStringLiteral("Regular wages"))
                          : labels == DetailLabels::Summary ? QStringLiteral("Regular Wages and Salaries")
                                                            : QStringLiteral("Regular Wages and salaries");
  // Time is shown with six decimals, while lines that give no format keep the two decimals set as
  // the default in DetailLine.
  const QString hours = QStringLiteral(",0.000000");
  using E = EmployeeData;
  // The order of the four sections is fixed, because PrintDetailSections picks them by index 0 to
  // 3 and puts the matching total after each. A line added here is summed and printed without
  // further change, but it does not alter a section total, which comes from a field of its own.
  return {
      {QStringLiteral("Earnings:"),
       {{regular, &E::Wages},
        {QStringLiteral("Over time pay"), &E::OverTimePay},
        {QStringLiteral("Holiday pay"), &E::HolidayPay},
        {QStringLiteral("Vacation pay"), &E::VacationPay},
        {QStringLiteral("Sick pay"), &E::SickPay},
        {own ? e.OtherRateDesc.Get() : QStringLiteral("Other pay"), &E::OtherTimePay},
        {QStringLiteral("Bonuses"), &E::Bonus},
        {QStringLiteral("Tips"), &E::Tips},
        {QStringLiteral("Dependent care benefits"), &E::DepCareBen},
        {QStringLiteral("Fringe benefits"), &E::FringeBen},
        {c.UserEarnings1, &E::UserPay1},
        {c.UserEarnings2, &E::UserPay2},
        {c.UserEarnings3, &E::UserPay3},
        {c.UserEarnings4, &E::UserPay4},
        {c.UserEarnings5, &E::UserPay5}}},
      {QStringLiteral("Deductions:"),
       {{own ? QStringLiteral("F.I.C.A. tax") : QStringLiteral("F.I.C.A. Tax"), &E::FICATax},
        {QStringLiteral("Federal income tax"), &E::FederalTax},
        {QStringLiteral("Medicare tax"), &E::MedicareTax},
        {state("state income tax"), &E::StateTax},
        {local("city income tax"), &E::CityTax},
        {state("state unemployment tax"), &E::UnempTax},
        {state("state disability tax"), &E::DisbTax},
        {QStringLiteral("Health insurance"), &E::HealthIns},
        {QStringLiteral("Pension plans contribution"), &E::PensionPlans},
        {c.UserDeduct1, &E::UserDeduct1},
        {c.UserDeduct2, &E::UserDeduct2},
        {c.UserDeduct3, &E::UserDeduct3},
        {c.UserDeduct4, &E::UserDeduct4},
        {c.UserDeduct5, &E::UserDeduct5}}},
      {QStringLiteral("Employer tax liabilities:"),
       {{QStringLiteral("F.I.C.A. Tax"), &E::FICALib},
        {QStringLiteral("Medicare tax"), &E::MedicareLib},
        {QStringLiteral("Federal unemployment tax"), &E::FUTALib},
        {state("state unemployment tax"), &E::UnempLib},
        {state("state disability tax"), &E::DisbLib},
        {c.UserLib1, &E::UserLib1},
        {c.UserLib2, &E::UserLib2},
        {c.UserLib3, &E::UserLib3},
        {c.UserLib4, &E::UserLib4},
        {c.UserLib5, &E::UserLib5}}},
      {QStringLiteral("Other:"),
       {{QStringLiteral("Allocated tips"), &E::AllocatedTip},
        {QStringLiteral("Hours paid"), &E::HoursPaid, hours},
        {QStringLiteral("Days paid"), &E::DaysPaid, hours},
        {QStringLiteral("Over time paid"), &E::OverTimePaid, hours},
        {QStringLiteral("Holiday time paid"), &E::HolidayPaid, hours},
        {QStringLiteral("Vacation time paid"), &E::VacationPaid, hours},
        {QStringLiteral("Sick time paid"), &E::SickTimePaid, hours},
        {QStringLiteral("Other time paid"), &E::OtherTimePaid, hours},
        {QStringLiteral("Cost of life insurance in excess of $50,000"), &E::GTLIAmount},
        {QStringLiteral("Contributions to 401(k) plan"), &E::Plan401k},
        {QStringLiteral("Contributions to 403(b) plan"), &E::Plan403b},
        {QStringLiteral("Contributions to 408(k)(6) Plan"), &E::Plan408k6},
        {QStringLiteral("Contributions to 457(b) plan"), &E::Plan457b},
        {QStringLiteral("Contributions to IRA simple"), &E::IRASimple},
        {QStringLiteral("Contributions to non-qualified plan"), &E::NonQualPlan},
        {QStringLiteral("Payments to Section 125/127 plan"), &E::CafePlan},
        {QStringLiteral("Federal taxable earnings"), &E::FedEarnings},
        {QStringLiteral("Social security wages"), &E::FICAEarnings},
        {QStringLiteral("Medicare wages"), &E::MedEarnings},
        {QStringLiteral("Federal unemployment wages"), &E::FUTAEarnings},
        {QStringLiteral("Gross Third-Party Sick Pay"), &E::TPSPGross},
        {QStringLiteral("Taxable Third-Party Sick Pay"), &E::TPSPTaxable},
        {state("state taxable earnings"), &E::StateEarning},
        {local("city taxable earnings"), &E::CityEarnings},
        {state("state unemployment wages"), &E::UnempEarning},
        {state("state disability wages"), &E::DisbEarnings}}},
  };
}

// Each section gets a row of zeros as long as its list of lines, so that Add can index without
// checking; the 15 earnings lines give a row of 15.
DetailAmounts::DetailAmounts(const std::vector<DetailSection>& sections) {
  for (const DetailSection& s : sections) Lines.emplace_back(s.Lines.size(), 0.0);
}

void DetailAmounts::Add(const std::vector<DetailSection>& sections, const EmployeeData& e, int column) {
  // Columns count from 1 and the stored items from 0. The column must be 1 to 4: a 0 would wrap to
  // a huge unsigned index.
  const auto c = std::size_t(column - 1);
  for (std::size_t s = 0; s < sections.size(); ++s)
    for (std::size_t i = 0; i < sections[s].Lines.size(); ++i) {
      const AmountItem EmployeeData::*item = sections[s].Lines[i].Item;
      double value = (e.*item)[c];
      // In column 1 an hourly employee with a regular time of 40 adds 40 to the hours and 0 to the
      // days, and a salaried one with 10 adds 0 and 10. The two lines are recognised by their
      // member pointers, so their labels and places may change freely. Columns 2 to 4 take the
      // stored amounts.
      if (column == 1 && item == &EmployeeData::HoursPaid) value = e.Salaried ? 0 : e.RegularTime;
      else if (column == 1 && item == &EmployeeData::DaysPaid) value = e.Salaried ? e.RegularTime : 0;
      Lines[s][i] += value;
    }
  // The totals come from the record's own total fields, not from the lines above. The departmental
  // report skips a department whose TotalEarnings is 0, so this sum also decides whether a page is
  // printed.
  TotalEarnings += e.GrossWages[c];
  TotalDeductions += e.TotalDeduct[c];
  NetAmount += e.NetPay[c];
  TotalLiabilities += e.TotalLib[c];
}

void PrintDetailHeader(TBaseReport& r, const QString& reportName, const QString& pageLine) {
  // An empty page line is left out of the list altogether, so the header has two lines under the
  // company line instead of three.
  QStringList lines{reportName, "As of " + LongDateText(ReportAsOfDate)};
  if (!pageLine.isEmpty()) lines << pageLine;
  PrintPageHead(r, lines);
}

void PrintDetailSections(SectionPrinter& s, const std::vector<DetailSection>& sections, const DetailAmounts& a) {
  // Prints the heading and lines of one section. No amount is tested for 0 here: each one is
  // handed to the printer with its label and format.
  auto lines = [&](std::size_t n) {
    s.Heading(sections[n].Heading);
    for (std::size_t i = 0; i < sections[n].Lines.size(); ++i) {
      const DetailLine& line = sections[n].Lines[i];
      // Arming comes before the line is printed so that the plan payments line itself already
      // counts for the page end. Moving this line within its section moves the point from which
      // the limit applies.
      if (line.Item == &EmployeeData::CafePlan) s.ArmOverflow();
      s.Line(line.Label, a.Lines[n][i], line.Format);
      // The credit reduction has no line in the table because it is no field of the employee
      // record. Add never touches it, so it stays 0 unless the caller sets it.
      if (line.Item == &EmployeeData::FUTALib)
        s.Line(QStringLiteral("Federal unemployment credit reduction tax"), a.CreditReduction);
    }
  };
  lines(0);
  s.Rule();
  s.Total(QStringLiteral("Total earnings"), a.TotalEarnings);
  s.Rule();
  lines(1);
  s.Rule();
  s.Total(QStringLiteral("Total deductions"), a.TotalDeductions);
  s.Rule();
  // The net amount closes the first two sections together, so it has to follow both the earnings
  // and the deductions.
  s.Total(QStringLiteral("Net amount paid"), a.NetAmount);
  s.Rule(true);
  lines(2);
  s.Rule();
  s.Total(QStringLiteral("Total employer liabilities"), a.TotalLiabilities);
  s.Rule(true);
  // The last section mixes hours, wage bases and plan contributions, so it ends without a total.
  lines(3);
}

} // namespace qx
