/*
 * Shows one employee's figures for one posted slot and lets the user move through both. PPPSlot
 * holds the slot and EmployeeRec the employee; the handlers change one of them and then refresh
 * the parts that depend on it. A change of slot goes through ShowSlot, while a move of the
 * navigator ends in RSNavigatorAfterAction, which also rewrites the employee's header. FormShow
 * sets the starting slot and fills everything once. The summary window works on the same PPPSlot,
 * so it opens on the slot in view.
 */
#include "reports/PayPriorPayPeriods.h"

#include "reports/History.h"
#include "reports/PayPPPOther.h"
#include "reports/PayPPPSummary.h"
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/TaxFormRecords.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace qx {

namespace {

constexpr int PanelWidth = 776;
constexpr int WindowClientHeight = 557;
// Both heights go to PrintWindowImage, and the buttons and group boxes are placed at fixed
// positions, so a change of layout has to be checked against these values too.
constexpr int DesignHeight = 600;
constexpr int PrintHeight = 563;

} // namespace

TFrmPriorPayPeriods::TFrmPriorPayPeriods(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmPriorPayPeriods"));
  SetUpPriorPeriodWindow(*this, QStringLiteral("Prior Payroll Periods"), PanelWidth, WindowClientHeight);
  ScrollBox = NewPanelBox(*this, PanelWidth, 517);
  // Makes a label inside the scroll box. The results dropped below are labels that need no member,
  // most of them fixed texts.
  auto label = [this](const char* name, const QString& caption, int left, int top, bool bold = false) {
    return NewPanelLabel(*this, ScrollBox, QString::fromLatin1(name), caption, left, top, bold);
  };
  CompanyName = label("CompanyName", {}, 4, 0, true);
  CompanyTradeName = label("CompanyTradeName", {}, 4, 16, true);
  CompanyAddress = label("CompanyAddress", {}, 4, 32, true);
  CompanyCityStateZip = label("CompanyCityStateZip", {}, 4, 48, true);
  label("LblPayPeriod", QStringLiteral("Pay Period:"), 485, 0);
  label("PPPDateFromTo", {}, 553, 0);
  label("LblPayDate", QStringLiteral("Pay Date:"), 485, 16);
  label("PPPPayDate", {}, 553, 16);
  LblCheckNumber = label("LblCheckNumber", QStringLiteral("Check #:"), 485, 32);
  PPPCheckNumber = label("PPPCheckNumber", {}, 553, 32);
  label("LblEmployeeNum", QStringLiteral("Employee Number:"), 4, 68);
  EmployeeNum = label("EmployeeNum", {}, 130, 68);
  label("LblEmployeeDepPos", QStringLiteral("Department/Position:"), 4, 84);
  EmployeeDeptPos = label("EmployeeDeptPos", {}, 130, 84);
  label("LblSocSecNum", QStringLiteral("Social Security Number:"), 4, 100);
  EmployeeSocSecNum = label("EmployeeSocSecNum", {}, 130, 100);
  label("LblMarriedFedWithAllow", QStringLiteral("Marital Status:"), 4, 116);
  EmployeeMarriedFedWithAllow = label("EmployeeMarriedFedWithAllow", {}, 130, 116);
  label("LblRegularRate", QStringLiteral("Rate:"), 4, 132);
  EmployeeRegularRate = label("EmployeeRegularRate", {}, 130, 132);
  EmployeeFullName = label("EmployeeFullName", {}, 485, 68, true);
  EmployeeAddress = label("EmployeeAddress", {}, 485, 84, true);
  EmployeeCityStateZip = label("EmployeeCityStateZip", {}, 485, 100, true);
  TLabel* statement = label("LblEarningsStatement", QStringLiteral("Earnings Statement"), 0, 0, true);
  TFont big = statement->Font();
  big.Size = 12;
  // Auto-sizing has to be off for the right alignment to show, or the label would shrink to its
  // text. The fixed width puts the right edge at 619 + 150 = 769, inside the panel's 776.
  statement->SetAutoSize(false);
  statement->SetFont(big);
  statement->SetBounds(619, 126, 150, 19);
  statement->SetAlignment(TAlignment::taRightJustify);
  Panel = BuildPriorPeriodPanel(*this, *ScrollBox, 148, PanelKind::View);

  GroupPayDate = new TGroupBox(this);
  GroupPayDate->SetName(QStringLiteral("GroupPayDate"));
  GroupPayDate->SetParent(this);
  GroupPayDate->SetBounds(8, 528, 269, 37);
  NewPanelLabel(*this, GroupPayDate, {}, QStringLiteral("Pay Dates"), 8, 15);
  CbxPayDates = new TComboBox(this);
  CbxPayDates->SetName(QStringLiteral("CbxPayDates"));
  CbxPayDates->SetParent(GroupPayDate);
  CbxPayDates->SetStyle(TComboBoxStyle::csDropDownList);
  CbxPayDates->SetBounds(61, 11, 105, 21);
  CbxPayDates->OnChange = [this](TComponent*) { CbxPayDatesChange(); };
  struct PayDateButton {
    // A reference to the member pointer, so that the loop below can fill BtnFirst and the others
    // through the table.
    TSpeedButton*& Button;
    const char* Name;
    const char* Hint;
    const char* Glyph;
    int Left;
  };
  const PayDateButton payDateButtons[] = {
      {BtnFirst, "BtnFirst", "First Pay Date", ":/images/nav_first.png", 173},
      {BtnNext, "BtnNext", "Next Pay Date", ":/images/nav_next.png", 195},
      {BtnPrior, "BtnPrior", "Prior Pay Date", ":/images/nav_prior.png", 217},
      {BtnLast, "BtnLast", "Last Pay Date", ":/images/nav_last.png", 239},
  };
  for (const PayDateButton& b : payDateButtons) {
    b.Button = NewSpeedButton(*this, GroupPayDate, QString::fromLatin1(b.Name), {}, b.Left, 11, 22, 21);
    b.Button->SetHint(QString::fromLatin1(b.Hint));
    b.Button->SetGlyph(QString::fromLatin1(b.Glyph));
    // The pointer is copied into the handler, because the table and b are gone once the
    // constructor returns.
    b.Button->OnClick = [this, button = b.Button](TComponent*) { ButtonClick(button); };
  }

  GroupEmployees = new TGroupBox(this);
  GroupEmployees->SetName(QStringLiteral("GroupEmployees"));
  GroupEmployees->SetParent(this);
  GroupEmployees->SetBounds(281, 528, 185, 37);
  NewPanelLabel(*this, GroupEmployees, {}, QStringLiteral("Employees"), 8, 15);
  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName(QStringLiteral("RSNavigator"));
  RSNavigator->SetParent(GroupEmployees);
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  RSNavigator->SetBounds(67, 11, 110, 21);
  // Indexed by the TNavigationButtons value, so the texts must keep the order of that enumeration
  // from nbFirst to nbList.
  const char* hints[] = {"First Employee", "Next Employee", "Prior Employee", "Last Employee", "List Employee"};
  for (int b = nbFirst; b <= nbList; ++b) RSNavigator->SetBtnHint(TNavigationButtons(b), QString::fromLatin1(hints[b]));
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [this](TComponent*) { RSNavigatorBtnListClick(); };

  BtnPrint = NewSpeedButton(*this, this, QStringLiteral("BtnPrint"), QStringLiteral("P&rint"), 464, 529, 75, 25);
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  BtnSummary = NewSpeedButton(*this, this, QStringLiteral("BtnSummary"), QStringLiteral("&Summary"), 543, 529, 75, 25);
  BtnSummary->OnClick = [this](TComponent*) { BtnSummaryClick(); };
  BtnOther = NewSpeedButton(*this, this, QStringLiteral("BtnOther"), QStringLiteral("&Other"), 622, 529, 75, 25);
  BtnOther->OnClick = [this](TComponent*) { BtnOtherClick(); };
  BtnClose = NewCloseButton(*this, 701, 529);

  OnShow = [this](TForm*) { FormShow(); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
}

void TFrmPriorPayPeriods::FormShow() {
  const CompanyData& c = CompanyRec;
  // Opens on the latest slot. This comes first because the list entry and ShowSlot below both work
  // from PPPSlot.
  PPPSlot = SlotCount();
  // An ampersand in a caption marks the shortcut letter, as in &Summary, so names and addresses
  // have theirs doubled to appear as typed.
  CompanyName->SetCaption(DoubleAmpersands(c.Name));
  CompanyTradeName->SetCaption(DoubleAmpersands(c.TradeName));
  // A suite is added to the street line: "10 Main St" with suite "4" gives "10 Main St Ste 4". A
  // blank suite leaves the address alone.
  const QString address = IsBlankText(c.SuiteNum) ? c.Address.Get() : c.Address.Get() + " Ste " + c.SuiteNum.Get();
  CompanyAddress->SetCaption(DoubleAmpersands(address));
  CompanyCityStateZip->SetCaption(DoubleAmpersands(CompanyCityLine));
  // Without a trade name the address and city lines move up a line.
  const bool tradeName = !IsBlankText(c.TradeName);
  // Both positions are set in either case, so a later show with a trade name puts the lines back
  // to 32 and 48.
  CompanyAddress->SetTop(tradeName ? 32 : 16);
  CompanyCityStateZip->SetTop(tradeName ? 48 : 32);
  ShowUserCaptions(Panel);
  // A range needs at least two posted slots to differ from the single period already in view.
  BtnOther->SetEnabled(SlotCount() > 1);
  ShowEmployeeHeader();
  FillPayDateList(*CbxPayDates);
  // The list must be filled before an entry can be selected. Slot 1 is entry 0.
  CbxPayDates->SetItemIndex(PPPSlot - 1);
  ShowSlot();
  // Without a data module the navigator gets no record set.
  RSNavigator->SetRecordSet(FrmDataModule ? FrmDataModule->RSEmployee : nullptr);
}

// PPPSlot must already hold the new slot, as all three steps read it.
void TFrmPriorPayPeriods::ShowSlot() {
  PriorPeriodRecordToForm(*this);
  SetPayDateButtons();
  ShowCheckNumber();
}

void TFrmPriorPayPeriods::ShowEmployeeHeader() {
  const EmployeeData& e = EmployeeRec;
  // Pads to at least three digits: 7 shows as 007, while 1234 stays as it is.
  EmployeeNum->SetCaption(QString::asprintf("%.3d", int(e.EmployeeNum)));
  EmployeeFullName->SetCaption(DoubleAmpersands(e.EmpFullName));
  EmployeeAddress->SetCaption(DoubleAmpersands(e.Address));
  EmployeeCityStateZip->SetCaption(DoubleAmpersands(e.EmpCityStateZip));
  EmployeeDeptPos->SetCaption(DoubleAmpersands(e.Department.Get() + '/' + e.Position.Get()));
  EmployeeSocSecNum->SetCaption(e.SocSecNum);
  EmployeeMarriedFedWithAllow->SetCaption(MaritalStatusText(e));
  // Six decimals with a thousands separator, so a rate of 1234.5 shows as 1,234.500000.
  EmployeeRegularRate->SetCaption(FormatFloat(QStringLiteral(",0.000000"), e.RegularRate));
}

// These states are what keeps PPPSlot in range: ButtonClick adds or subtracts 1 without a check of
// its own. At slot 1 First and Prior are off, at the last slot Next and Last, and with a single
// slot all four.
void TFrmPriorPayPeriods::SetPayDateButtons() {
  const bool notFirst = PPPSlot > 1;
  const bool notLast = PPPSlot < SlotCount();
  BtnFirst->SetEnabled(notFirst);
  BtnPrior->SetEnabled(notFirst);
  BtnNext->SetEnabled(notLast);
  BtnLast->SetEnabled(notLast);
}

// The caption and the number are hidden together when the current employee's slot has check number
// 0. It depends on both the slot and the employee, so a change of either has to call it.
void TFrmPriorPayPeriods::ShowCheckNumber() {
  const bool paidByCheck = SlotCheckNumber(PPPSlot) != 0;
  LblCheckNumber->SetVisible(paidByCheck);
  PPPCheckNumber->SetVisible(paidByCheck);
}

void TFrmPriorPayPeriods::CbxPayDatesChange() {
  PPPSlot = CbxPayDates->ItemIndex() + 1;
  ShowSlot();
}

// Any button other than the first three counts as BtnLast. The list is set afterwards so that it
// agrees with the slot reached by the button.
void TFrmPriorPayPeriods::ButtonClick(TSpeedButton* button) {
  if (button == BtnFirst) PPPSlot = 1;
  else if (button == BtnNext) PPPSlot = PPPSlot + 1;
  else if (button == BtnPrior) PPPSlot = PPPSlot - 1;
  else PPPSlot = SlotCount();
  ShowSlot();
  CbxPayDates->SetItemIndex(PPPSlot - 1);
}

// Runs when the navigator has moved, with the new employee in EmployeeRec. The slot stays, so the
// pay-date buttons and the list need no refresh, but the figures and the check number do.
void TFrmPriorPayPeriods::RSNavigatorAfterAction() {
  ShowEmployeeHeader();
  PriorPeriodRecordToForm(*this);
  ShowCheckNumber();
}

void TFrmPriorPayPeriods::RSNavigatorBtnListClick() { ShowRecordList(); }

void TFrmPriorPayPeriods::FormKeyDown(int& key, TShiftState shift) { RSNavigator->KeyDownHandler(key, shift); }

void TFrmPriorPayPeriods::BtnPrintClick() { PrintWindowImage(*this, DesignHeight, PrintHeight); }

// The window is built anew for each click and destroyed at the end of the statement, once
// ShowModal has returned.
void TFrmPriorPayPeriods::BtnSummaryClick() { std::make_unique<TFrmPPPSummary>(Application)->ShowModal(); }

void TFrmPriorPayPeriods::BtnOtherClick() { std::make_unique<TFrmPPPOther>(Application)->ShowModal(); }

} // namespace qx
