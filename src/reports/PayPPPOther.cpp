/*
 * Shows the current employee's figures summed over a range of posted periods, and prints the
 * window as an image. OtherFirstSlot and OtherLastSlot hold the range last accepted: FormShow sets
 * it, and ComboBoxChange replaces it once the new dates pass the check. After either,
 * ComputeTotals must run before ShowTotals, which displays the sums but does not work them out.
 */
#include "reports/PayPPPOther.h"

#include "reports/History.h"

#include "common/EnterAsTab.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

int OtherFirstSlot = 0;
int OtherLastSlot = 0;

namespace {

constexpr int PanelWidth = 776;
constexpr int WindowClientHeight = 500;
constexpr int DesignHeight = 543;
constexpr int PrintHeight = 503;

} // namespace

QString OtherReportName(int first, int last) {
  const int count = SlotCount();
  // The order of the tests decides where ranges coincide: with a single stored period, 1 to 1 is
  // also the last and the whole history, and is called Initial. With 6 stored, 6 to 6 is Last, 1
  // to 6 Year-to-Date and 2 to 4 Periodic.
  const char* kind = first == 1 && last == 1           ? "Initial"
                     : first == count && last == count ? "Last"
                     : first == 1 && last == count     ? "Year-to-Date"
                                                       : "Periodic";
  return QString::fromLatin1(kind) + " Earnings Report";
}

TFrmPPPOther::TFrmPPPOther(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmPPPOther"));
  SetUpPriorPeriodWindow(*this, QStringLiteral("Other Payroll Periods"), PanelWidth, WindowClientHeight);
  ScrollBox = NewPanelBox(*this, PanelWidth, 461);
  CompanyName = NewTitleLabel(*this, *ScrollBox, QStringLiteral("CompanyName"), 0);
  LblReportName = NewTitleLabel(*this, *ScrollBox, QStringLiteral("LblReportName"), 20);
  LblReportName->SetCaption(QStringLiteral("Payroll Report"));
  EmployeeFullName = NewTitleLabel(*this, *ScrollBox, QStringLiteral("EmployeeFullName"), 40);
  PPPDateFromTo = NewTitleLabel(*this, *ScrollBox, QStringLiteral("PPPDateFromTo"), 60);
  Panel = BuildPriorPeriodPanel(*this, *ScrollBox, 92, PanelKind::Totals);

  GroupPayDates = new TGroupBox(this);
  GroupPayDates->SetName(QStringLiteral("GroupPayDates"));
  GroupPayDates->SetParent(this);
  GroupPayDates->SetBounds(8, 472, 336, 33);
  NewPanelLabel(*this, GroupPayDates, {}, QStringLiteral("Pay Dates:"), 8, 12);
  NewPanelLabel(*this, GroupPayDates, {}, QStringLiteral("From"), 68, 12);
  NewPanelLabel(*this, GroupPayDates, {}, QStringLiteral("To"), 203, 12);
  auto list = [this](const char* name, int left) {
    auto* box = new TComboBox(this);
    box->SetName(QString::fromLatin1(name));
    box->SetParent(GroupPayDates);
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->SetBounds(left, 9, 105, 21);
    // Both lists share the handler, which checks them as a pair.
    box->OnChange = [this](TComponent*) { ComboBoxChange(); };
    return box;
  };
  CbxPayDateFrom = list("CbxPayDateFrom", 95);
  CbxPayDateTo = list("CbxPayDateTo", 224);
  BtnPrint = NewSpeedButton(*this, this, QStringLiteral("BtnPrint"), QStringLiteral("&Print"), 614, 472, 75, 25);
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  BtnClose = NewCloseButton(*this, 698, 472);
  auto* enterAsTab = new TEnterAsTab(this);
  enterAsTab->EnterAsTabKey = true;
  enterAsTab->EscapeAsClose = false;
  enterAsTab->SetParentForm(this);
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmPPPOther::FormShow() {
  CompanyName->SetCaption(DoubleAmpersands(CompanyRec.Name));
  EmployeeFullName->SetCaption("Of Employee " + EmployeeRec.EmpFullName.Get());
  ShowUserCaptions(Panel);
  const int count = SlotCount();
  // Coming from manual entry, the window opens on the newest period alone; otherwise on the whole
  // history.
  OtherFirstSlot = PriorPeriodsFromManualEntry ? count : 1;
  OtherLastSlot = count;
  FillPayDateList(*CbxPayDateFrom);
  FillPayDateList(*CbxPayDateTo);
  // Slot 1 is list item 0. The lists must be filled first, or there is no item to select.
  CbxPayDateFrom->SetItemIndex(OtherFirstSlot - 1);
  CbxPayDateTo->SetItemIndex(OtherLastSlot - 1);
  CbxPayDateFrom->SetFocus();
  ComputeTotals();
  ShowTotals();
}

void TFrmPPPOther::ComputeTotals() {
  HourGlassCursor wait;
  // Starts from zero again, so that a change of dates replaces the sums and does not add to them.
  Totals = PeriodTotals();
  // Slots outside the history (none stored yet: the range 0..0) add nothing.
  for (int s = OtherFirstSlot; s <= OtherLastSlot; ++s) Totals.Add(EmployeeRec, s);
}

void TFrmPPPOther::ShowTotals() {
  LblReportName->SetCaption(OtherReportName(OtherFirstSlot, OtherLastSlot));
  // With no period stored there is no period to name.
  const bool stored = IsSlotInUse(OtherFirstSlot) && IsSlotInUse(OtherLastSlot);
  PPPDateFromTo->SetCaption(stored ? "For the Period " + SlotDateFrom(OtherFirstSlot) + " to " + SlotDateTo(OtherLastSlot)
                                   : QString());
  // The member function hides the free one of the same name, so the namespace has to be spelled
  // out.
  qx::ShowTotals(Panel, Totals);
}

void TFrmPPPOther::ComboBoxChange() {
  try {
    CheckPayDateRange(*CbxPayDateFrom, *CbxPayDateTo);
  } catch (const EFieldException&) {
    // Both lists go back to the range last accepted, whose figures stay shown.
    CbxPayDateFrom->SetItemIndex(OtherFirstSlot - 1);
    CbxPayDateTo->SetItemIndex(OtherLastSlot - 1);
    ComputeTotals();
    ShowTotals();
    // Passed on once lists and figures agree again, so that the caller still learns of the
    // rejected range.
    throw;
  }
  // The old range stays intact until the check has passed, because the handler above restores the
  // lists from it.
  OtherFirstSlot = ChosenSlot(*CbxPayDateFrom);
  OtherLastSlot = ChosenSlot(*CbxPayDateTo);
  ComputeTotals();
  ShowTotals();
}

void TFrmPPPOther::BtnPrintClick() { PrintWindowImage(*this, DesignHeight, PrintHeight); }

} // namespace qx
