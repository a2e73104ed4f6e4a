/*
 * Edits the calculation rule of one of the fifteen user fields in the shared EmployeeRec. FormShow
 * fills the controls from the record, and FormClose stores whatever they show on every close. Ok
 * therefore validates before it closes, and Cancel first sets the controls to a neutral rule
 * instead of discarding them. SettingBoxes tells the click handlers that code, not the user, is
 * changing a control. Applying to all employees is the one path here that posts records.
 */
#include "setup/PayUserSetup.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

#include <QScopeGuard>

#include <stdexcept>
#include <utility>

namespace qx {
namespace {

// The maximum that Cancel stores, and the largest that fits the field's six digits and two
// decimals.
constexpr double NoMaximum = 999999.99;

struct ActionButton {
  const char* Name;
  const char* Caption;
  int Code;
};
// In the tab order of the group; Code is the stored action.
constexpr ActionButton ActionButtons[] = {
    {"fa_NoAction", "No Action", 0},
    {"fa_Wages", "Percentage of Regular Wages", 1},
    {"fa_GrossWages", "Percentage of Gross Wages", 2},
    {"fa_FedWages", "Percentage of Federal Wages", 6},
    {"fa_MedWages", "Percentage of Medicare Wages", 7},
    {"fa_NetPay", "Percentage of Net Pay", 5},
    {"fa_RegularTime", "Multiplied by Regular Hours", 3},
    {"fa_TotalTime", "Multiplied by Total Hours", 4},
};

// The company's caption of user field n (1..15).
QString UserFieldCaption(int n) {
  // The order is the field numbering: 1 to 5 earnings, 6 to 10 deductions, 11 to 15 the UserLib
  // captions. Field 6 is index 5, UserDeduct1. The index is not checked here; the constructor
  // guarantees the range.
  const CompanyData& c = CompanyRec;
  const ShortString<20>* const captions[] = {&c.UserEarnings1, &c.UserEarnings2, &c.UserEarnings3, &c.UserEarnings4,
                                             &c.UserEarnings5, &c.UserDeduct1,   &c.UserDeduct2,   &c.UserDeduct3,
                                             &c.UserDeduct4,   &c.UserDeduct5,   &c.UserLib1,      &c.UserLib2,
                                             &c.UserLib3,      &c.UserLib4,      &c.UserLib5};
  return captions[n - 1]->Get();
}

bool HasTaxExemptFlag(int n) { return n >= 1 && n <= 10; }
// The deferral arrays hold only these five fields, so they are indexed with n - 6: field 6 is
// entry 0 and field 10 is entry 4.
bool HasDeferralFlags(int n) { return n >= 6 && n <= 10; }

} // namespace

TFrmUserSetup::TFrmUserSetup(TComponent* owner, int fieldNum) : TForm(owner), FieldNum(fieldNum) {
  // FieldNum indexes arrays throughout the form without further checks, so a number outside the
  // range must stop here.
  if (fieldNum < 1 || fieldNum > 15) throw std::out_of_range("user field number outside 1..15");
  SetName("FrmUserSetup");
  SetCaption("User Defined Field Action Setup");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  HelpContext = 38;

  constexpr int left = 8, editLeft = 230;
  UserField = new TEdit(this);
  UserField->SetName("UserField");
  UserField->SetParent(this);
  UserField->SetBounds(left, 8, 200, 21);
  UserField->SetReadOnly(true);
  UserField->SetEnabled(false);
  AddLabel(this, this, "User Field Mutiplier", {left, 42});
  UserAmount = AddMoney(this, this, "UserAmount", 6, 6, {editLeft, 40, 130});
  TGroupBox* group =
      AddGroup(this, this, " Action to be calculated on User Field Mutiplier ", {left, 70, 370, 30 + 8 * 22});
  for (int i = 0; i < 8; ++i) {
    const ActionButton& a = ActionButtons[i];
    auto* radio = new TRadioButton(this);
    radio->SetName(a.Name);
    radio->SetParent(group);
    radio->SetBounds(12, 22 + i * 22, 340, 20);
    radio->SetCaption(a.Caption);
    radio->TabOrder = i;
    // No Action gets no handler, so choosing it leaves the maximum as it is.
    if (a.Code != 0) radio->OnClick = [this](TComponent*) { RadioButtonClick(); };
    // Indexed by the stored code, not by position: the fourth button, with code 6, goes into
    // Actions[6]. The codes 0 to 7 each occur once, so every entry is filled.
    Actions[std::size_t(a.Code)] = radio;
  }
  const int below = 70 + 30 + 8 * 22 + 10;
  AddLabel(this, this, "Maximum amount to be paid/deducted", {left, below + 2});
  UserMaxAmt = AddMoney(this, this, "UserMaxAmt", 6, 2, {editLeft, below, 130});
  UserTaxExemp = AddCheck(this, this, "UserTaxExemp", "Check here if field is tax exempt", {left, below + 30, 370, 20});
  UserTaxDefr = AddCheck(this, this, "UserTaxDefr", "Check here if Federal and State tax deferred",
                         {left, below + 54, 370, 20});
  UserCafePlan = AddCheck(this, this, "UserCafePlan", "Check here if field is an IRC section 125 or 127 plan",
                          {left, below + 78, 370, 20});
  for (TCheckBox* box : {UserTaxExemp, UserTaxDefr, UserCafePlan})
    box->OnClick = [this, box](TComponent*) { CheckBoxClick(box); };

  const int buttonsTop = below + 110;
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {left, buttonsTop});
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {left + 95, buttonsTop});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {left + 190, buttonsTop});
  BtnApplytoAll = AddButton(this, this, "BtnApplytoAll", "&Apply these settings to all employees",
                            {left, buttonsTop + 32, 370});
  SetClientSize(left + 370 + 8, buttonsTop + 32 + 25 + 8);

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  BtnApplytoAll->OnClick = [this](TComponent*) { BtnApplytoAllClick(); };
}

void TFrmUserSetup::FormShow() {
  const EmployeeData& e = EmployeeRec;
  const int i = FieldNum - 1;
  // Keeps the click handlers quiet while the boxes are filled; otherwise setting one box could
  // clear the others. The earlier value is put back afterwards.
  const bool before = std::exchange(SettingBoxes, true);
  UserField->SetText(UserFieldCaption(FieldNum));
  UserAmount->SetValue(e.UserAmount[i]);
  // A stored code above 7 has no button and shows as No Action; closing the form then stores 0.
  const int action = e.UserAction[i] <= 7 ? e.UserAction[i] : 0;
  Actions[std::size_t(action)]->SetChecked(true);
  UserTaxExemp->SetEnabled(HasTaxExemptFlag(FieldNum));
  UserTaxExemp->SetChecked(HasTaxExemptFlag(FieldNum) && e.UserTaxExemp[i]);
  UserTaxDefr->SetEnabled(HasDeferralFlags(FieldNum));
  UserCafePlan->SetEnabled(HasDeferralFlags(FieldNum));
  // The range test has to come first: for field 3 the index would be -3, and the short circuit
  // keeps it from being used.
  UserTaxDefr->SetChecked(HasDeferralFlags(FieldNum) && e.UserTaxDefr[FieldNum - 6]);
  UserCafePlan->SetChecked(HasDeferralFlags(FieldNum) && e.UserCafePlan[FieldNum - 6]);
  SettingBoxes = before;
  // Last: checking an action above clears the maximum.
  UserMaxAmt->SetValue(e.UserMaxAmt[i]);
}

// Returns 0 both for No Action and when no button is checked.
int TFrmUserSetup::CheckedAction() const {
  for (int code = 1; code <= 7; ++code)
    if (Actions[std::size_t(code)]->Checked()) return code;
  return 0;
}

// Writes only this field's entries and leaves the rest of the record alone, which lets
// BtnApplytoAllClick use it on other employees. A disabled box is skipped, which keeps the stored
// flag and also avoids an index outside the deferral arrays.
void TFrmUserSetup::StoreRule(EmployeeData& e) const {
  const int i = FieldNum - 1;
  e.UserAmount[i] = UserAmount->Value();
  e.UserAction[i] = std::uint8_t(CheckedAction());
  e.UserMaxAmt[i] = UserMaxAmt->Value();
  if (UserTaxExemp->Enabled()) e.UserTaxExemp[i] = UserTaxExemp->Checked();
  if (UserTaxDefr->Enabled()) e.UserTaxDefr[FieldNum - 6] = UserTaxDefr->Checked();
  if (UserCafePlan->Enabled()) e.UserCafePlan[FieldNum - 6] = UserCafePlan->Checked();
}

// Changes the record in memory only; posting is left to others.
void TFrmUserSetup::FormClose() { StoreRule(EmployeeRec); }

// A maximum entered for one action is not carried over to another, and with a positive multiplier
// ValidateSetup then asks for a new one.
void TFrmUserSetup::RadioButtonClick() {
  if (!SettingBoxes) UserMaxAmt->SetValue(0);
}

// Keeps at most one of the three boxes checked. The flag is set first because clearing a box may
// call this handler again.
void TFrmUserSetup::CheckBoxClick(TCheckBox* clicked) {
  if (SettingBoxes) return;
  SettingBoxes = true;
  for (TCheckBox* box : {UserTaxExemp, UserTaxDefr, UserCafePlan})
    if (box != clicked) box->SetChecked(false);
  SettingBoxes = false;
}

// Throws at the first rule broken and so keeps the form open. Action 2 with multiplier 0.05 and
// maximum 0 fails the second test; action 0 with multiplier 0 is a valid empty rule.
void TFrmUserSetup::ValidateSetup() {
  const int action = CheckedAction();
  const double multiplier = UserAmount->Value();
  if (action != 0 && multiplier == 0) {
    UserAmount->SetFocus();
    throw EFieldException(
        TildeToLineBreak("User Field Multiplier must be entered when~an Action to be calculated has been set"));
  }
  if (action != 0 && multiplier > 0 && UserMaxAmt->Value() == 0) {
    UserMaxAmt->SetFocus();
    throw EFieldException("Maximum amount to be paid/deducted must be entered");
  }
  if (action == 0 && multiplier > 0)
    throw EFieldException(
        TildeToLineBreak("When User Field Multiplier has been entered~an Action to be calculated must be set"));
}

void TFrmUserSetup::BtnOkClick() {
  ValidateSetup();
  SetModalResult(mrOk);
  // A modal form ends through its modal result; one shown otherwise has to be closed explicitly.
  if (!IsModal()) Close();
}

void TFrmUserSetup::BtnCancelClick() {
  if (ShowAppMessage("Close this window and cancel User Defined Field Action Setup?", AppTitle,
                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
    return;
  // These values are not just for show: FormClose stores them, so a confirmed cancel leaves the
  // field with action 0, multiplier 0, the highest maximum and its enabled flags cleared.
  const bool before = std::exchange(SettingBoxes, true);
  UserAmount->SetValue(0);
  Actions[0]->SetChecked(true);
  UserMaxAmt->SetValue(NoMaximum);
  for (TCheckBox* box : {UserTaxExemp, UserTaxDefr, UserCafePlan}) box->SetChecked(false);
  SettingBoxes = before;
  SetModalResult(mrCancel);
  if (!IsModal()) Close();
}

void TFrmUserSetup::BtnHelpClick() { Application->HelpContext(HelpContext); }

void TFrmUserSetup::BtnApplytoAllClick() {
  Screen.SetCursor(TCursor::crHourGlass);
  const auto restoreCursor = qScopeGuard([] { Screen.SetCursor(TCursor::crDefault); });
  // The walk reads every employee into the buffer; the shown employee's entries not yet
  // posted are kept aside and get the rule as well.
  const EmployeeData pending = EmployeeRec;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  ForEachEmployee([&] {
    StoreRule(EmployeeRec);
    employees.PostRec();
  });
  // Without this the buffer would be left holding an employee from the walk. The rule is then
  // stored again because the copy was taken before it was applied.
  EmployeeRec = pending;
  StoreRule(EmployeeRec);
}

} // namespace qx
