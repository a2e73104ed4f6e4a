/*
 * Prints one posted slot again, either as earnings statements closed by a summary or as a journal.
 * The Ok button turns the chosen date into SelectedSlot and runs one of two report components,
 * whose print handlers read that slot. Both handlers walk the employees through EmployeeRec and
 * skip those not paid in the slot. The builders above them draw nothing: they return functions and
 * labels from which the drawing code takes its figures.
 */
#include "reports/PayPriorPayDates.h"

#include "reports/History.h"
#include "reports/HistoryDialog.h"
#include "reports/JournalLayout.h"

#include "core/PayUtil.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

int SelectedSlot = 1;

namespace {

using E = EmployeeData;

// The summary of slot s over every employee.
SummarySource SlotSummarySource(int s) {
  SummarySource source;
  // The slot is captured by value here and below, so the functions stay valid after this call has
  // returned.
  source.Amount = [s](const E& e, AmountItem E::*item) { return SlotValue(e, HistoryItem(item), s); };
  source.Time = [s](const E& e, int line) {
    static AmountItem E::*const times[] = {&E::HoursPaid,   &E::DaysPaid,     &E::OverTimePaid, &E::HolidayPaid,
                                           &E::VacationPaid, &E::SickTimePaid, &E::OtherTimePaid};
    if ((line == 0 && e.Salaried) || (line == 1 && !e.Salaried)) return 0.0;
    return SlotValue(e, HistoryItem(times[line]), s);
  };
  source.Totals = [s](const E& e) {
    const double earnings = SlotEarnings(e, s, CompanyRec.IncludeTips);
    const double deductions = SlotValue(e, HistoryItem(&E::TotalDeduct), s);
    return std::array<double, 4>{earnings, deductions, earnings - deductions,
                                 SlotValue(e, HistoryItem(&E::TotalLib), s)};
  };
  source.PeriodLine = "For the Payroll Period " + SlotDateFrom(s) + " to " + SlotDateTo(s);
  source.PayDateLine = "Pay Date " + SlotPayDate(s);
  source.DisabilityLabel = QStringLiteral("State Disabilty Ttax");
  source.ClosingLabel = QStringLiteral("Total employees processed");
  return source;
}

int CountPaidInSlot(int s) {
  // IsPaidInSlot counts as 0 or 1 in the sum, so three paid employees out of five give 3.
  int paid = 0;
  ForEachEmployee([&] { paid += IsPaidInSlot(EmployeeRec, s); });
  return paid;
}

} // namespace

// Adds to what is already there, so each slot must be added once and each employee needs a fresh
// object. Items is indexed by history item number, the same number by which SlotStatementColumns
// looks the sums up.
void StatementToDate::Add(const EmployeeData& e, int s) {
  for (int item = 0; item < NumHistoryItems; ++item) Items[std::size_t(item)] += SlotValue(e, item, s);
  Gross += SlotEarnings(e, s, true);
}

// The result keeps a reference to toDate, which must therefore live until the statement is drawn.
// EmployeeRec must also still hold the statement's employee by then, as the items are read from it
// at that time.
StatementColumns SlotStatementColumns(int s, const StatementToDate& toDate) {
  // The items are members of EmployeeRec, the employee of the statement.
  auto itemOf = [](const AmountItem& a) { return HistoryItem(EmployeeRec, a); };
  StatementColumns columns;
  columns.ThisPeriod = [s, itemOf](const AmountItem& a) { return SlotValue(itemOf(a), s); };
  columns.ToDate = [&toDate, itemOf](const AmountItem& a) { return toDate.Items[std::size_t(itemOf(a))]; };
  columns.Rates = [s](const E& e, int row) -> RateAndHours {
    static AmountItem E::*const pay[] = {&E::Wages,       &E::OverTimePay, &E::HolidayPay,
                                         &E::VacationPay, &E::SickPay,     &E::OtherTimePay};
    static AmountItem E::*const hours[] = {&E::HoursPaid,    &E::OverTimePaid, &E::HolidayPaid,
                                           &E::VacationPaid, &E::SickTimePaid, &E::OtherTimePaid};
    const double h = SlotValue(e, HistoryItem(hours[row]), s);
    // Zero hours must leave here, before the division below. An hourly employee with 800.00 of
    // wages for 40 hours gets a rate of 20.00 and 40 hours; a salaried one gets an empty pair.
    if (e.Salaried || h == 0) return {};
    return {SlotValue(e, HistoryItem(pay[row]), s) / h, h};
  };
  columns.Totals = [s, &toDate](const E& e) {
    // The two gross figures can differ in kind: toDate.Gross has the tips in it whatever the
    // company's setting, this one follows IncludeTips. With 1000 earned and 200 deducted the net
    // is 800.
    const double gross = SlotEarnings(e, s, CompanyRec.IncludeTips);
    const double deductions = SlotValue(e, HistoryItem(&E::TotalDeduct), s);
    return StatementTotals{toDate.Gross, gross, deductions, gross - deductions};
  };
  return columns;
}

StatementPeriod SlotStatementPeriod(int s) {
  return {SlotDateFrom(s), SlotDateTo(s), SlotPayDate(s), SlotCheckNumber(s)};
}

TFrmPriorPayDatesRpt::TFrmPriorPayDatesRpt(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmPriorPayDatesRpt"));
  SetUpHistoryDialog(*this, QStringLiteral("Prior Earnings Statement Report"), 205, 168, true);
  GroupBox1 = NewGroupBox(*this, this, QStringLiteral("Select Report Type"), 0, 0, 205, 57);
  GroupBox1->TabOrder = 0;
  ChkEarnings = Place(GroupBox1, new TRadioButton(this), 7, 24, 113, 17);
  ChkEarnings->SetCaption(QStringLiteral("Standard"));
  ChkJournal = Place(GroupBox1, new TRadioButton(this), 136, 24, 58, 17);
  ChkJournal->SetCaption(QStringLiteral("Journal"));
  GroupBox2 = NewGroupBox(*this, this, QStringLiteral("Select Pay Date"), 0, 69, 205, 57);
  GroupBox2->TabOrder = 1;
  CbxPayDate = NewPayDateList(*this, GroupBox2, 85, 22);
  BtnOk = Place(this, new TButton(this), 20, 140, 75, 25);
  BtnOk->SetCaption(QStringLiteral("&Ok"));
  BtnOk->TabOrder = 2;
  BtnCancel = Place(this, new TButton(this), 108, 140, 75, 25);
  BtnCancel->SetCaption(QStringLiteral("Cancel"));
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->TabOrder = 3;
  // The print handlers are bound here and run later, when BtnOkClick executes the component.
  RptPriorPayDates = NewReportComponent(*this, QStringLiteral("TFrmPriorPayDatesRpt.RptPriorPayDates"),
                                        [this](TComponent* sender) { RptPriorPayDatesPrint(sender); });
  RptPriorDatesJ = NewReportComponent(*this, QStringLiteral("TFrmPriorPayDatesRpt.RptPriorDatesJ"),
                                      [this](TComponent* sender) { RptPriorDatesJPrint(sender); });

  OnShow = [this](TForm*) { FormShow(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
}

void TFrmPriorPayDatesRpt::FormShow() {
  // Starts on the latest posted slot. Slots count from 1 and list entries from 0, so with six
  // slots the entry selected is 5.
  SelectedSlot = SlotCount();
  FillPayDateList(*CbxPayDate);
  CbxPayDate->SetItemIndex(SelectedSlot - 1);
  ChkEarnings->SetChecked(true);
}

void TFrmPriorPayDatesRpt::BtnOkClick() {
  // Must come before Execute, since the print handlers take the slot from SelectedSlot and not
  // from the list.
  SelectedSlot = ChosenSlot(*CbxPayDate);
  if (ChkEarnings->Checked()) RptPriorPayDates->Execute();
  else RptPriorDatesJ->Execute();
}

void TFrmPriorPayDatesRpt::RptPriorPayDatesPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  const int s = SelectedSlot;
  // Counted in a pass of its own because each statement is placed with the total number of
  // statements as well as its own number.
  const int paid = CountPaidInSlot(s);
  int j = 0;
  ForEachEmployee([&] {
    if (!IsPaidInSlot(EmployeeRec, s)) return;
    StatementToDate toDate;
    // Sums the slots from 1 up to and including the printed one, so a reprint of slot 3 shows the
    // figures as they stood then, without slots 4 and later.
    for (int t = 1; t <= s; ++t) toDate.Add(EmployeeRec, t);
    PlaceEarningsStatement(r, ++j, paid, false, [&](double y0) {
      DrawEarningsStatement(r, y0, SlotStatementColumns(s, toDate), SlotStatementPeriod(s));
    });
  });
  // With no statement drawn the summary takes the first page.
  DrawPayrollSummary(r, SlotSummarySource(s), paid, j > 0);
}

void TFrmPriorPayDatesRpt::RptPriorDatesJPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  const int s = SelectedSlot;
  JournalPage page;
  page.ReportName = QStringLiteral("Employee Payroll Journal");
  page.PeriodLine =
      "For the Pay Period: " + SlotDateFrom(s) + " to " + SlotDateTo(s) + ", Pay Date: " + SlotPayDate(s);
  page.NameLine1 = QStringLiteral("Employee Name");
  page.Middle = {{2.0, QStringLiteral("Check"), QStringLiteral("number")}};
  page.OtherNumbersInParentheses = false;
  JournalWriter journal(r, page);
  ForEachEmployee([&] {
    if (!IsPaidInSlot(EmployeeRec, s)) return;
    JournalAmounts amounts{};
    for (int i = 0; i < JournalAmountCount; ++i)
      amounts[std::size_t(i)] = SlotValue(HistoryItem(JournalAmountItems()[std::size_t(i)]), s);
    // A slot without a check number of 1 or more prints as N/A.
    const int check = SlotCheckNumber(s);
    journal.Add(amounts);
    journal.Row(EmployeeRec.EmpFullName, {check >= 1 ? QString::number(check) : QStringLiteral("N/A")}, amounts);
  });
  journal.Totals(0.161);
}

} // namespace qx
