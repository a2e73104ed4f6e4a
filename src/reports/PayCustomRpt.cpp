/*
 * Adds up posted pay periods and prints the sums, either as detailed pages closed by a summary or
 * as a journal. The dialog turns the two chosen dates into CustomFirstSlot and CustomLastSlot, and
 * the print handlers read that range back, so it has to be set before a report is executed.
 * Figures come from whichever employee ForEachEmployee has just made current: EmployeeFigures sums
 * them, HasPage decides on a page, and DrawDetails lays the lines out through a SectionPrinter.
 * The detailed report goes through the employees twice, first to count pages and then to draw
 * them.
 */
#include "reports/PayCustomRpt.h"

#include "reports/History.h"
#include "reports/HistoryDialog.h"
#include "reports/JournalLayout.h"
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayUtil.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace qx {

// The print handlers and PeriodLine read these two instead of taking the range as arguments.
// FormShow puts them back to the whole history, and BtnOkClick sets them to the chosen dates.
int CustomFirstSlot = 1;
int CustomLastSlot = 1;

namespace {

using E = EmployeeData;

// The figures of an employee, or of all of them, over the range: every history item
// summed, the total earnings (tips only when the company counts them in gross pay, never
// the group-term life cost) and the net amount paid, total earnings less deductions.
struct RangeFigures {
  // Indexed by the number HistoryItem gives for a field, the same numbering SlotValue takes. The
  // braces start the sums at 0, which EmployeeFigures and the summary rely on.
  std::array<double, NumHistoryItems> Items{};
  double TotalEarnings = 0;
  double Net = 0;

  double operator[](AmountItem E::*item) const { return Items[std::size_t(HistoryItem(item))]; }
  // Adds the derived totals as they stand instead of working them out again, so the summary's
  // earnings and net are the sums of the employees' own.
  void Add(const RangeFigures& other) {
    for (std::size_t i = 0; i < Items.size(); ++i) Items[i] += other.Items[i];
    TotalEarnings += other.TotalEarnings;
    Net += other.Net;
  }
};

// Sums the slots first to last, both included; a first above last gives zeros throughout. The
// employee must already be loaded, since SlotEarnings is handed EmployeeRec and SlotValue takes no
// employee at all.
RangeFigures EmployeeFigures(int first, int last) {
  RangeFigures f;
  for (int s = first; s <= last; ++s) {
    for (int item = 0; item < NumHistoryItems; ++item) f.Items[std::size_t(item)] += SlotValue(item, s);
    f.TotalEarnings += SlotEarnings(EmployeeRec, s, CompanyRec.IncludeTips);
  }
  // Must follow the loop, as it uses both finished sums. Net is derived here and not read from the
  // stored NetPay item: earnings of 1,000.00 and deductions of 220.00 give 780.00.
  f.Net = f.TotalEarnings - f[&E::TotalDeduct];
  return f;
}

// Either figure is enough: deductions of 50.00 without earnings give a net of -50.00 and so a
// page. An employee with nothing but employer liabilities in the range has 0 in both and gets
// none. Both passes of the detailed report must use this same test, or the page count drifts from
// the pages drawn.
bool HasPage(const RangeFigures& f) { return f.TotalEarnings != 0 || f.Net != 0; }

// A line of a detailed page: its label on an employee's page and on the summary, its
// item and formats.
struct DetailLine {
  QString Label;
  QString SummaryLabel;
  AmountItem E::*Item;
  QString Format = QStringLiteral(",0.00");
  // Falls back on Format, which must stay declared before it because members are initialized in
  // declaration order. Sick time is the line that sets the two apart: six decimals on the
  // employee's page, four on the summary.
  QString SummaryFormat = Format;
};

struct DetailGroup {
  QString Heading;
  std::vector<DetailLine> Lines;
};

// The four groups of EmployeeRec's page; the summary's own labels beside them.
std::vector<DetailGroup> DetailGroups() {
  // Some labels hold the current employee's state, city or other-rate description, so the table is
  // built afresh for each drawing and cannot be kept from one employee to the next.
  const E& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  const QString st = e.StateName;
  const QString city = e.CityName;
  const QString hours = QStringLiteral(",0.000000");
  auto same = [](const QString& label, AmountItem E::*item) { return DetailLine{label, label, item}; };
  // For amounts of time, which are shown with six decimals where money has two.
  auto time = [&](const QString& label, const QString& summary, AmountItem E::*item) {
    return DetailLine{label, summary, item, hours, hours};
  };
  // The order of the groups is fixed: DrawDetails takes them by position, 0 to 3, and puts a total
  // after each of the first three.
  return {
      {"Earnings:",
       {{e.Salaried ? QStringLiteral("Regular salary") : QStringLiteral("Regular wages"),
         QStringLiteral("Regular wages and salaries"), &E::Wages},
        same("Over time pay", &E::OverTimePay), same("Holiday pay", &E::HolidayPay),
        same("Vacation pay", &E::VacationPay), same("Sick pay", &E::SickPay),
        {e.OtherRateDesc, QStringLiteral("Other pay"), &E::OtherTimePay}, same("Bonuses", &E::Bonus),
        same("Tips", &E::Tips), same("Dependent care benefits", &E::DepCareBen),
        same("Fringe Benefits", &E::FringeBen), same(c.UserEarnings1, &E::UserPay1),
        same(c.UserEarnings2, &E::UserPay2), same(c.UserEarnings3, &E::UserPay3), same(c.UserEarnings4, &E::UserPay4),
        same(c.UserEarnings5, &E::UserPay5)}},
      {"Deductions:",
       {same("F.I.C.A. tax", &E::FICATax), same("Federal income tax", &E::FederalTax),
        same("Medicare tax", &E::MedicareTax), {st + " state income tax", "State income tax", &E::StateTax},
        {city + " city income tax", "City income tax", &E::CityTax},
        {st + " state unemployment tax", "State unemployment tax", &E::UnempTax},
        {st + " state disability tax", "State disability tax", &E::DisbTax}, same("Health insurance", &E::HealthIns),
        same("Pension plans contribution", &E::PensionPlans), same(c.UserDeduct1, &E::UserDeduct1),
        same(c.UserDeduct2, &E::UserDeduct2), same(c.UserDeduct3, &E::UserDeduct3),
        same(c.UserDeduct4, &E::UserDeduct4), same(c.UserDeduct5, &E::UserDeduct5)}},
      {"Employer tax liabilities:",
       {same("F.I.C.A. tax", &E::FICALib), same("Medicare tax", &E::MedicareLib),
        same("Federal unemployment tax", &E::FUTALib),
        {st + " state unemployment tax", "State unemployment tax", &E::UnempLib},
        {st + " state disability tax", "State disability tax", &E::DisbLib}, same(c.UserLib1, &E::UserLib1),
        same(c.UserLib2, &E::UserLib2), same(c.UserLib3, &E::UserLib3), same(c.UserLib4, &E::UserLib4),
        same(c.UserLib5, &E::UserLib5)}},
      {"Other:",
       {same("Allocated tips", &E::AllocatedTip), time("Hours paid", "Hours paid", &E::HoursPaid),
        time("Days paid", "Days paid", &E::DaysPaid), time("Over time paid", "Over time paid", &E::OverTimePaid),
        time("Holiday time paid", "Holiday time paid", &E::HolidayPaid),
        time("Vacation time paid", "Vacation time paid", &E::VacationPaid),
        {"Sick time paid", "Sick time paid", &E::SickTimePaid, hours, QStringLiteral(",0.0000")},
        time(e.OtherRateDesc, "Other Time Paid", &E::OtherTimePaid),
        same("Cost of life insurance in excess of $50,000", &E::GTLIAmount),
        same("Contributions to 401(k) plan", &E::Plan401k), same("Contributions to 403(b) plan", &E::Plan403b),
        same("Contributions to 408(k)(6) plan", &E::Plan408k6), same("Contributions to 457(b) plan", &E::Plan457b),
        same("Contributions to IRA simple", &E::IRASimple),
        same("Contributions to non-qualified plan", &E::NonQualPlan),
        same("Payments to Section 125/127 plan", &E::CafePlan), same("Federal taxable earnings", &E::FedEarnings),
        same("Social security wages", &E::FICAEarnings), same("Medicare wages", &E::MedEarnings),
        same("Federal unemployment wages", &E::FUTAEarnings),
        {st + " state taxable earnings", "State taxable earnings", &E::StateEarning},
        {city + " city taxable earnings", "City taxable earnings", &E::CityEarnings},
        same("Gross Third-Party Sick Pay", &E::TPSPGross), same("Taxable Third-Party Sick Pay", &E::TPSPTaxable),
        {st + " state unemployment wages", "State unemployment wages", &E::UnempEarning},
        {st + " state disability wages", "State disability wages", &E::DisbEarnings}}},
  };
}

// The line of the "Other:" group from which a full page ends.
constexpr AmountItem E::*OverflowItem = &E::CafePlan;

// The four groups of a detailed page, with the employee's labels or the summary's.
void DrawDetails(SectionPrinter& body, const RangeFigures& f, bool summary) {
  // On the summary, SummaryLabel replaces the labels tied to one employee, so it does not matter
  // whose record was loaded last.
  const std::vector<DetailGroup> groups = DetailGroups();
  auto details = [&](std::size_t g) {
    body.Heading(groups[g].Heading);
    for (const DetailLine& line : groups[g].Lines) {
      // Armed just before this line is printed, so the lines above it are laid out without it. The
      // trigger is a field and not a position, so lines added to the group do not shift it.
      if (line.Item == OverflowItem) body.ArmOverflow();
      body.Line(summary ? line.SummaryLabel : line.Label, f[line.Item], summary ? line.SummaryFormat : line.Format);
    }
  };
  details(0);
  body.Rule();
  body.Total(QStringLiteral("Total earnings"), f.TotalEarnings);
  body.Rule();
  details(1);
  body.Rule();
  body.Total(QStringLiteral("Total deductions"), f[&E::TotalDeduct]);
  body.Rule();
  // Stands before the employer liabilities because they are no part of it.
  body.Total(QStringLiteral("Net amount paid"), f.Net);
  body.Rule(true);
  details(2);
  body.Rule();
  body.Total(QStringLiteral("Total employer liabilities"), f[&E::TotalLib]);
  body.Rule(true);
  details(3);
}

// An employee's detailed page from baseline y on, drawn or only laid out; onNewPage is
// called on each further page it starts. Gives the pages it takes.
int EmployeeDetails(TBaseReport& r, double y, const RangeFigures& f, bool drawing, std::function<void()> onNewPage) {
  // Counting and drawing share this routine, with the same start and spacing, so a change to the
  // lines affects both passes alike.
  SectionPrinter body(r, y, 0.17, 0.33);
  // Has to be set before DrawDetails, or the counting pass would print its lines.
  if (!drawing) body.CountPagesOnly();
  body.OnNewPage = std::move(onNewPage);
  DrawDetails(body, f, false);
  return body.Pages();
}

} // namespace

TFrmCustomPayRpt::TFrmCustomPayRpt(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmCustomPayRpt"));
  SetUpHistoryDialog(*this, QStringLiteral("Custom Period Payroll Report"), 300, 292, true);
  GroupBox4 = NewGroupBox(*this, this, QStringLiteral("Report Type"), 0, 0, 300, 57);
  GroupBox4->TabOrder = 0;
  ChkStandard = Place(GroupBox4, new TRadioButton(this), 45, 25, 116, 17);
  ChkStandard->SetCaption(QStringLiteral("Standard (detailed)"));
  ChkJournal = Place(GroupBox4, new TRadioButton(this), 181, 25, 58, 17);
  ChkJournal->SetCaption(QStringLiteral("Journal"));
  const PayDateRange range = NewPayDateRange(*this, 65, 300, 157, 181);
  GroupBox1 = range.Group;
  GroupBox1->TabOrder = 1;
  LblFrom = range.LblFrom;
  CbxPayDateFrom = range.From;
  LblTo = range.LblTo;
  CbxPayDateTo = range.To;
  GroupBox2 = NewGroupBox(*this, this, QStringLiteral("Report Name (Optional)"), 0, 130, 300, 57);
  GroupBox2->TabOrder = 2;
  CustPayPerRptName = Place(GroupBox2, new TEdit(this), 8, 20, 285, 21);
  CustPayPerRptName->SetMaxLength(65);
  GroupBox3 = NewGroupBox(*this, this, QStringLiteral("Payroll Period Name (optional)"), 0, 195, 300, 57);
  GroupBox3->TabOrder = 3;
  CustPayPerRpt = Place(GroupBox3, new TEdit(this), 8, 20, 285, 21);
  CustPayPerRpt->SetMaxLength(65);
  // Ok gets no ModalResult, unlike Cancel: its work is done in BtnOkClick, which may reject the
  // range.
  BtnOk = Place(this, new TButton(this), 70, 265, 75, 25);
  BtnOk->SetCaption(QStringLiteral("&Ok"));
  BtnOk->TabOrder = 4;
  BtnCancel = Place(this, new TButton(this), 154, 265, 75, 25);
  BtnCancel->SetCaption(QStringLiteral("Cancel"));
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->TabOrder = 5;
  // One component per report type, each bound to its own print method; BtnOkClick chooses which
  // one to execute.
  RptCustomPay = NewReportComponent(*this, QStringLiteral("TFrmCustomPayRpt.RptCustomPay"),
                                    [this](TComponent* sender) { RptCustomPayPrint(sender); });
  RptCustomPayJ = NewReportComponent(*this, QStringLiteral("TFrmCustomPayRpt.RptCustomPayJ"),
                                     [this](TComponent* sender) { RptCustomPayJPrint(sender); });

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
}

// Each showing starts from the full range and the detailed report, whatever was chosen before. The
// two optional texts come back as FormClose saved them.
void TFrmCustomPayRpt::FormShow() {
  CustomFirstSlot = 1;
  CustomLastSlot = SlotCount();
  ChkStandard->SetChecked(true);
  ShowPayDateRange({GroupBox1, LblFrom, CbxPayDateFrom, LblTo, CbxPayDateTo}, CustomFirstSlot, CustomLastSlot);
  CbxPayDateFrom->SetFocus();
  CustPayPerRptName->SetText(CustomReportName);
  CustPayPerRpt->SetText(CustomPeriodName);
}

void TFrmCustomPayRpt::BtnOkClick() {
  // Throws EFieldException for a range it rejects, so it must come first: the slots then keep
  // their former values and nothing is printed.
  CheckPayDateRange(*CbxPayDateFrom, *CbxPayDateTo);
  CustomFirstSlot = ChosenSlot(*CbxPayDateFrom);
  CustomLastSlot = ChosenSlot(*CbxPayDateTo);
  if (ChkStandard->Checked()) RptCustomPay->Execute();
  else RptCustomPayJ->Execute();
}

// Does not look at how the dialog was closed, so the texts are kept after Cancel too.
void TFrmCustomPayRpt::FormClose() {
  CustomReportName = CustPayPerRptName->Text();
  CustomPeriodName = CustPayPerRpt->Text();
}

QString TFrmCustomPayRpt::ReportName(const QString& defaultName) const {
  return IsBlankText(CustPayPerRptName->Text()) ? defaultName : CustPayPerRptName->Text();
}

// A typed name replaces the dates entirely. Otherwise slots 2 to 4 give the start date of period 2
// and the end date of period 4.
QString TFrmCustomPayRpt::PeriodLine(const QString& rangeLead) const {
  return IsBlankText(CustPayPerRpt->Text())
             ? rangeLead + SlotDateFrom(CustomFirstSlot) + " to " + SlotDateTo(CustomLastSlot)
             : CustPayPerRpt->Text();
}

void TFrmCustomPayRpt::RptCustomPayPrint(TComponent* sender) {
  // The cast is unchecked, so the sender has to be the report composer.
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  const int first = CustomFirstSlot;
  const int last = CustomLastSlot;
  const QString name = ReportName(QStringLiteral("Custom Period Payroll Report"));
  const QString period = PeriodLine(QStringLiteral("For the period "));
  // Counted by the test that gives an employee a page, so that the page lines count the
  // pages printed and no blank page follows the last one. The name line stands at 1.34.
  constexpr double NameY = 1.34;
  int employees = 0;
  int pages = 0;
  // The total must be known before the first page line is drawn. If two employees get pages and
  // one of them runs on to a second, employees is 2 and pages is 3.
  ForEachEmployee([&] {
    const RangeFigures f = EmployeeFigures(first, last);
    if (!HasPage(f)) return;
    ++employees;
    pages += EmployeeDetails(r, NameY + 0.17, f, false, {});
  });

  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  RangeFigures summary;
  int n = 0;
  int page = 0;
  // Each call moves the number on, so it must be made once per page: for the head of an employee's
  // first page and for each continuation.
  auto pageLine = [&] { return QString::asprintf("Page %d of %d", ++page, pages); };
  ForEachEmployee([&] {
    const RangeFigures f = EmployeeFigures(first, last);
    // Comes before the test, so that amounts of an employee without a page, such as employer
    // liabilities, still reach the summary. The number of employees printed there leaves such an
    // employee out.
    summary.Add(f);
    if (!HasPage(f)) return;
    ++n;
    PrintPageHead(r, {name, period, pageLine()});
    PrintLeftAndRight(r, NameY, 1.0, "Employee name: " + EmployeeRec.EmpFullName.Get(), 7.5,
                      "Social security number: " + MaskSSN(EmployeeRec.SocSecNum), TTextFit::Cut);
    EmployeeDetails(r, NameY + 0.17, f, true, [&] { PrintContinuedPageLine(r, pageLine()); });
    // Breaks between employees but not after the last: with 3 of them, after the first and the
    // second.
    if (n != employees) r.NewPage();
  });
  // A summary needs at least two printed employees. The page break comes after this test, so a
  // report without a summary does not end on an empty page.
  if (n <= 1) return;
  r.NewPage();
  // The head goes without a page line, as the summary is not among the pages counted above.
  const double y = PrintPageHead(r, {name + " Summary", period}) + 0.17 + 0.33;
  SectionPrinter body(r, y + 0.17, 0.17, 0.33);
  DrawDetails(body, summary, true);
  body.Closing(0.33, QStringLiteral("Total Employees Printed"), QString::asprintf("%d", n));
}

void TFrmCustomPayRpt::RptCustomPayJPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  const int first = CustomFirstSlot;
  const int last = CustomLastSlot;
  JournalPage page;
  page.ReportName = ReportName(QStringLiteral("Custom Period Payroll Journal"));
  page.PeriodLine = PeriodLine(QStringLiteral("For the Pay Period "));
  page.Middle = {{2.0, QStringLiteral("Soc. Sec."), QStringLiteral("number")}};
  // The step from column to history item is the same for every employee, so it is worked out once,
  // ahead of the loops.
  std::array<int, JournalAmountCount> items{};
  for (int i = 0; i < JournalAmountCount; ++i) items[std::size_t(i)] = HistoryItem(JournalAmountItems()[std::size_t(i)]);
  JournalWriter journal(r, page);
  ForEachEmployee([&] {
    JournalAmounts amounts{};
    for (int s = first; s <= last; ++s)
      for (int i = 0; i < JournalAmountCount; ++i) amounts[std::size_t(i)] += SlotValue(items[std::size_t(i)], s);
    // Added even when no row follows, so the totals also take in an employee whose first and last
    // columns are 0 but who has amounts between them.
    journal.Add(amounts);
    if (amounts.front() != 0 || amounts.back() != 0)
      journal.Row(EmployeeRec.EmpFullName, {"***" + RightChars(EmployeeRec.SocSecNum, 4)}, amounts);
  });
  journal.Totals();
}

} // namespace qx
