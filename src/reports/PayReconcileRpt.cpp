/*
 * Prints one row for each paycheck in a range of posted slots, slot by slot and in file order
 * within a slot, with the totals at the end. The Ok button stores the range in RegisterFirstSlot
 * and RegisterLastSlot and runs the report, whose print handler reads them. The handler first has
 * GatherRows collect the rows in one pass over the employee records, then prints from memory. The
 * optional period name is carried from one showing of the dialog to the next in CustomPeriodName.
 */
#include "reports/PayReconcileRpt.h"

#include "reports/History.h"
#include "reports/HistoryDialog.h"
#include "reports/JournalLayout.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <vector>

namespace qx {

int RegisterFirstSlot = 1;
int RegisterLastSlot = 1;

namespace {

constexpr double PageBreakY = 8.0;
constexpr int NameLength = 26;
constexpr double NameX = 0.25;
constexpr double PayDateX = 1.75;  // the pay date ends here

// One paycheck of the range: the record it belongs to and what its row shows.
struct RegisterRow {
  int Record;
  int CheckNumber;
  JournalAmounts Amounts;
};

// The rows of each slot of the range, in file order, and the names of the records: every
// employee record is read once.
struct RegisterRows {
  std::vector<QString> Names;             // by record - 1
  std::vector<std::vector<RegisterRow>> BySlot;  // by slot - first
};

// Reads by employee but files by slot, which gives the printing order without reading the records
// again for each slot. It moves the record set and overwrites EmployeeRec, so the caller has to
// save and restore the position.
RegisterRows GatherRows(int first, int last, int records) {
  RegisterRows rows;
  // A range of 3 to 5 makes three lists, and slot 4 goes to list 1. A reversed range makes none
  // and returns before any record is read.
  rows.BySlot.resize(std::size_t(std::max(0, last - first + 1)));
  if (rows.BySlot.empty()) return rows;
  std::array<int, JournalAmountCount> items{};
  // The item numbers are looked up once here, since they are the same for every employee and slot.
  for (int i = 0; i < JournalAmountCount; ++i) items[std::size_t(i)] = HistoryItem(JournalAmountItems()[std::size_t(i)]);
  const int gross = HistoryItem(&EmployeeData::GrossWages);
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  rows.Names.reserve(std::size_t(records));
  for (int j = 1; j <= records; ++j) {
    employees.SetCurrentRecord(j);
    employees.GetRec();
    // Pushed for every record, paid or not, so that record j is always found at j - 1.
    rows.Names.push_back(LeftChars(EmployeeRec.EmpFullName, NameLength));
    for (int s = first; s <= last; ++s) {
      // No gross wages in the slot means no row.
      if (SlotValue(gross, s) == 0) continue;
      RegisterRow row{j, SlotCheckNumber(s), {}};
      for (int i = 0; i < JournalAmountCount; ++i) row.Amounts[std::size_t(i)] = SlotValue(items[std::size_t(i)], s);
      rows.BySlot[std::size_t(s - first)].push_back(row);
    }
  }
  return rows;
}

} // namespace

TFrmReconcileRpt::TFrmReconcileRpt(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmReconcileRpt"));
  SetUpHistoryDialog(*this, QStringLiteral("Payroll Register Report"), 300, 167, true);
  BtnOk = Place(this, new TButton(this), 70, 140, 75, 25);
  BtnOk->SetCaption(QStringLiteral("&Ok"));
  BtnOk->TabOrder = 0;
  BtnCancel = Place(this, new TButton(this), 154, 140, 75, 25);
  BtnCancel->SetCaption(QStringLiteral("Cancel"));
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->TabOrder = 1;
  const PayDateRange range = NewPayDateRange(*this, 0, 300, 157, 181);
  GroupBox1 = range.Group;
  GroupBox1->TabOrder = 2;
  LblFrom = range.LblFrom;
  CbxPayDateFrom = range.From;
  LblTo = range.LblTo;
  CbxPayDateTo = range.To;
  GroupBox2 = NewGroupBox(*this, this, QStringLiteral("Payroll Period Name (optional)"), 0, 68, 300, 57);
  GroupBox2->TabOrder = 3;
  CustPayPerRpt = Place(GroupBox2, new TEdit(this), 8, 20, 285, 21);
  CustPayPerRpt->SetMaxLength(65);
  RptReconcile = NewReportComponent(*this, QStringLiteral("TFrmReconcileRpt.RptReconcile"),
                                    [this](TComponent* sender) { RptReconcilePrint(sender); });

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
}

void TFrmReconcileRpt::FormShow() {
  RegisterFirstSlot = 1;
  RegisterLastSlot = SlotCount();
  ShowPayDateRange({GroupBox1, LblFrom, CbxPayDateFrom, LblTo, CbxPayDateTo}, RegisterFirstSlot, RegisterLastSlot);
  // The name typed earlier is put back into the box after the range has been reset to the whole
  // history.
  CbxPayDateFrom->SetFocus();
  CustPayPerRpt->SetText(CustomPeriodName);
}

void TFrmReconcileRpt::BtnOkClick() {
  // Checked before the range is stored. No result is tested here, so only an exception from the
  // check keeps the report from running.
  CheckPayDateRange(*CbxPayDateFrom, *CbxPayDateTo);
  RegisterFirstSlot = ChosenSlot(*CbxPayDateFrom);
  RegisterLastSlot = ChosenSlot(*CbxPayDateTo);
  RptReconcile->Execute();
}

// Keeps the name however the dialog is closed, with Cancel too.
void TFrmReconcileRpt::FormClose() { CustomPeriodName = CustPayPerRpt->Text(); }

void TFrmReconcileRpt::RptReconcilePrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.PushRec();
  const int records = EmployeeCount();
  const int first = RegisterFirstSlot;
  const int last = RegisterLastSlot;
  RegisterRows rows;
  // PopRec must match PushRec on both ways out, so a failure while reading restores the record
  // first and is then passed on.
  try {
    rows = GatherRows(first, last, records);
  } catch (...) {
    employees.PopRec();
    throw;
  }
  employees.PopRec();

  JournalPage page;
  page.ReportName = QStringLiteral("Payroll Register");
  // Read from the box itself, because CustomPeriodName is written only when the dialog closes. A
  // blank name gives way to the dates, from the start of the first slot to the end of the last.
  page.PeriodLine = IsBlankText(CustPayPerRpt->Text())
                        ? "For the Pay Period " + SlotDateFrom(first) + " to " + SlotDateTo(last)
                        : CustPayPerRpt->Text();
  page.Middle = {{PayDateX, QStringLiteral("Pay"), QStringLiteral("Date")},
                 {2.25, QStringLiteral("Check"), QStringLiteral("number")}};
  auto header = [&] {
    PrintJournalHeader(r, page);
    r.NewLine();
  };

  JournalAmounts totals{};
  r.SetMarginBottom(PageBreakY);
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  header();
  for (int s = first; s <= last; ++s) {
    const QString payDate = SlotPayDate(s);
    for (const RegisterRow& row : rows.BySlot[std::size_t(s - first)]) {
      for (int i = 0; i < JournalAmountCount; ++i) totals[std::size_t(i)] += row.Amounts[std::size_t(i)];
      PrintJournalName(r, rows.Names[std::size_t(row.Record - 1)], payDate, PayDateX);
      r.PrintRight(payDate, PayDateX);
      r.PrintRight(row.CheckNumber >= 1 ? QString::number(row.CheckNumber) : QStringLiteral("N/A"), 2.25);
      PrintJournalAmounts(r, row.Amounts);
      r.NewLine();
      // The row of the last record in the last slot doesn't start a new page, so the totals follow
      // directly below it. With 40 records and a range of 3 to 5, that is record 40 in slot 5.
      const bool lastPass = s == last && row.Record == records;
      if (r.YPos() >= r.MarginBottom() && !lastPass) {
        r.NewPage();
        header();
      }
    }
  }

  r.SetBold(true);
  // The rule above the totals is drawn 0.1 higher than the text position, from the name column to
  // the last amount column.
  const double y = r.YPos();
  r.MoveTo(NameX, y - 0.1);
  r.LineTo(JournalAmountX(JournalAmountCount - 1), y - 0.1);
  r.PrintLeft(QStringLiteral("Totals"), NameX);
  PrintJournalAmounts(r, totals);
}

} // namespace qx
