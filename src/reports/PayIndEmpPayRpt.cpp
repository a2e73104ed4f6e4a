/*
 * Reprints one employee's posted pay periods. FormShow fills the name list from RecIndex and
 * resets the range; BtnOkClick then checks the dates, stores them in FirstSlot and LastSlot, loads
 * the chosen employee and starts one of the two reports. Both print methods walk that range over
 * EmployeeRec and skip slots in which the employee was not paid, so neither may run before the
 * record and the range are set.
 */
#include "reports/PayIndEmpPayRpt.h"

#include "reports/History.h"
#include "reports/HistoryDialog.h"
#include "reports/JournalLayout.h"
#include "reports/PayPriorPayDates.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

int FirstSlot = 1;
int LastSlot = 1;

namespace {

// The statements of this report stand lower in their boxes than those of a pay period.
constexpr double BoxDrop = 0.75;

// The bool counts as 0 or 1. RptEarningsPrint skips by the same test, so this total matches the
// number of statements it places.
int CountPaidSlots(int first, int last) {
  int paid = 0;
  for (int s = first; s <= last; ++s) paid += IsPaidInSlot(EmployeeRec, s);
  return paid;
}

} // namespace

TFrmIndEmpPayRpt::TFrmIndEmpPayRpt(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmIndEmpPayRpt"));
  SetUpHistoryDialog(*this, QStringLiteral("Individual Employee Payroll Report"), 303, 224, true);
  GroupBox1 = NewGroupBox(*this, this, QStringLiteral("Employee Name"), 0, 0, 303, 57);
  GroupBox1->TabOrder = 0;
  CbxEmployeeName = Place(GroupBox1, new TComboBox(this), 8, 20, 285, 21);
  CbxEmployeeName->SetStyle(TComboBoxStyle::csDropDownList);
  GroupBox3 = NewGroupBox(*this, this, QStringLiteral("Report Type"), 0, 63, 303, 57);
  GroupBox3->TabOrder = 1;
  ChkEarnings = Place(GroupBox3, new TRadioButton(this), 45, 24, 113, 17);
  ChkEarnings->SetCaption(QStringLiteral("Earnings Statement"));
  ChkJournal = Place(GroupBox3, new TRadioButton(this), 188, 24, 81, 17);
  ChkJournal->SetCaption(QStringLiteral("Journal"));
  const PayDateRange range = NewPayDateRange(*this, 126, 303, 163, 188);
  GroupBox2 = range.Group;
  GroupBox2->TabOrder = 2;
  LblFrom = range.LblFrom;
  CbxPayDateFrom = range.From;
  LblTo = range.LblTo;
  CbxPayDateTo = range.To;
  BtnOk = Place(this, new TButton(this), 72, 196, 75, 25);
  BtnOk->SetCaption(QStringLiteral("&Ok"));
  BtnOk->TabOrder = 3;
  BtnCancel = Place(this, new TButton(this), 156, 196, 75, 25);
  BtnCancel->SetCaption(QStringLiteral("Cancel"));
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->TabOrder = 4;
  RptEarnings = NewReportComponent(*this, QStringLiteral("TFrmIndEmpPayRpt.RptEarnings"),
                                   [this](TComponent* sender) { RptEarningsPrint(sender); });
  RptJournal = NewReportComponent(*this, QStringLiteral("TFrmIndEmpPayRpt.RptJournal"),
                                  [this](TComponent* sender) { RptJournalPrint(sender); });

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  ChkEarnings->OnClick = [this](TComponent*) { ReportTypeClick(); };
  ChkJournal->OnClick = [this](TComponent*) { ReportTypeClick(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
}

void TFrmIndEmpPayRpt::FormShow() {
  // The list shows "last, first"; the next user of the index rebuilds it in its tabbed form.
  RecIndexTabbed = false;
  RecIndexDirty = true;
  BuildRecordIndex();
  RecIndexTabbed = true;
  RecIndexDirty = true;
  CbxEmployeeName->ClearItems();
  // Item i of the list has to stay RecIndex[i], because BtnOkClick goes from the list position
  // straight back to the index entry.
  for (const RecIndexData& entry : RecIndex) CbxEmployeeName->AddItem(entry.Name);
  CbxEmployeeName->SetItemIndex(0);

  PPPSlot = SlotCount();
  FirstSlot = 1;
  LastSlot = PPPSlot;
  ShowPayDateRange({GroupBox2, LblFrom, CbxPayDateFrom, LblTo, CbxPayDateTo}, FirstSlot, LastSlot);
  ChkEarnings->SetChecked(true);
}

void TFrmIndEmpPayRpt::ReportTypeClick() {
  // Earnings statements start at the first posted period, so that their year-to-date
  // figures run from it.
  if (ChkEarnings->Checked()) {
    // Item 0 is slot 1. A From date picked for the journal is lost here and does not come back on
    // returning to it.
    CbxPayDateFrom->SetItemIndex(0);
    CbxPayDateFrom->SetEnabled(false);
  } else {
    CbxPayDateFrom->SetEnabled(true);
  }
}

void TFrmIndEmpPayRpt::BtnOkClick() {
  CheckPayDateRange(*CbxPayDateFrom, *CbxPayDateTo);
  FirstSlot = ChosenSlot(*CbxPayDateFrom);
  LastSlot = ChosenSlot(*CbxPayDateTo);
  const int chosen = CbxEmployeeName->ItemIndex();
  // Without a valid choice, as with an empty list, the record already loaded is used.
  if (chosen >= 0 && std::size_t(chosen) < RecIndex.size()) {
    TRecordSet& employees = *FrmDataModule->RSEmployee;
    // Index counts from 0 and record numbers from 1, so an Index of 0 is record 1.
    employees.SetCurrentRecord(RecIndex[std::size_t(chosen)].Index + 1);
    employees.GetRec();
  }
  bool netPay = false;
  // Has to follow GetRec, since it tests the employee just loaded. It looks for one slot that is
  // not 0 instead of summing, so 100.00 in one period and -100.00 in another still count as
  // payroll.
  for (int s = FirstSlot; s <= LastSlot; ++s) netPay = netPay || SlotValue(HistoryItem(&EmployeeData::NetPay), s) != 0;
  if (!netPay) throw EFieldException(QStringLiteral("There is no payroll data available for the period selected."));
  if (ChkEarnings->Checked()) RptEarnings->Execute();
  else RptJournal->Execute();
}

// LastSlot is the end of the last range that passed the date check, or the newest slot from
// FormShow if none did.
void TFrmIndEmpPayRpt::FormClose() { PPPSlot = LastSlot; }

void TFrmIndEmpPayRpt::RptEarningsPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  const int paid = CountPaidSlots(FirstSlot, LastSlot);
  StatementToDate toDate;
  int k = 0;
  for (int s = FirstSlot; s <= LastSlot; ++s) {
    if (!IsPaidInSlot(EmployeeRec, s)) continue;
    // Comes before the drawing, so that a statement's to-date figures include its own period. With
    // slots 1 and 3 paid and 2 not, slot 1 is placed as 1 of 2, and slot 3 as 2 of 2 with the
    // amounts of both.
    toDate.Add(EmployeeRec, s);
    // The lambda holds s and toDate by reference, so it has to run before the loop moves on.
    PlaceEarningsStatement(r, ++k, paid, false, [&](double y0) {
      DrawEarningsStatement(r, y0, SlotStatementColumns(s, toDate), SlotStatementPeriod(s), BoxDrop);
    });
  }
}

void TFrmIndEmpPayRpt::RptJournalPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  JournalPage page;
  page.ReportName = QStringLiteral("Employee Payroll Journal");
  page.PeriodLine = "Employee: " + EmployeeRec.EmpFullName.Get();
  // The first column holds period dates here in place of names, hence its own headings.
  page.NameLine1 = QStringLiteral("Pay");
  page.NameLine2 = QStringLiteral("Period");
  page.Middle = {{2.0, QStringLiteral("Pay"), QStringLiteral("Date")}};
  page.Font = QStringLiteral("Tax Font");
  const QString dash = QStringLiteral("  ") + QChar(0x2014) + QStringLiteral("  ");
  JournalWriter journal(r, page);
  for (int s = FirstSlot; s <= LastSlot; ++s) {
    if (!IsPaidInSlot(EmployeeRec, s)) continue;
    // A fresh array per slot: a row shows one period, and journal.Add carries the amounts into the
    // totals.
    JournalAmounts amounts{};
    for (int i = 0; i < JournalAmountCount; ++i)
      amounts[std::size_t(i)] = SlotValue(HistoryItem(JournalAmountItems()[std::size_t(i)]), s);
    journal.Add(amounts);
    journal.Row(SlotDateFrom(s) + dash + SlotDateTo(s), {SlotPayDate(s)}, amounts);
  }
  journal.Totals();
}

} // namespace qx
