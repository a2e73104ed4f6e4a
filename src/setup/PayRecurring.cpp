/*
 * Shows one employee's recurring amounts and keeps the form, the record buffers and the record
 * file in step while the user moves between employees. Before each navigator action the entries
 * are validated, copied to the buffers and posted; afterwards the form is filled again from the
 * record now current. Closing goes through the same save step and is refused when it fails. The
 * captions typed for the user fields decide which amounts can be edited, and the amount entered
 * last decides which field the Setup button works on.
 */
#include "setup/PayRecurring.h"

#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"
#include "setup/PayUserSetup.h"

#include <algorithm>
#include <memory>

namespace qx {
namespace {

const QColor Yellow(255, 255, 0);
constexpr int Margin = 8, RowPitch = 25, EditWidth = 100, CaptionWidth = 160;

// One row of the left-hand group. Name becomes the component's name, Dollars is passed on as the
// size of the whole-number part, and Limit goes to the edit's MaxValue.
struct AmountField {
  const char* Name;
  const char* Caption;
  int Dollars;
  double Limit; // 0: none
};
constexpr AmountField AmountFields[] = {
    {"RDepCareBen", "Dependent care benefit", 9, 0},
    {"RFringeBen", "Fringe benefit", 9, 0},
    {"RGTLIAmount", "Cost of group-term life ins. over $50,000", 9, 0},
    {"RHealthIns", "Health insurance premiums", 9, 0},
    {"Plan401kPct", "Per-cent of contribution to 401(k) plan", 2, 100},
    {"Plan403bPct", "Per-cent of contribution to 403(b) plan", 2, 100},
    {"Plan408k6Pct", "Per-cent of contribution to 408(k)(6) plan", 3, 100},
    {"Plan457bPct", "Per-cent of contribution to 457(b) plan", 2, 100},
    {"IRASimplePct", "Per-cent of contribution to I.R.A. Simple plan", 3, 100},
    {"RNonQualPlan", "Contribution to nonqualified plan", 9, 0},
};

struct UserGroup {
  const char* Caption;
  const char* CaptionName; // the company's caption field
  const char* AmountName;  // the employee's recurring amount
};
// The order fixes the field numbers: group g covers g * 5 + 1 to g * 5 + 5, and
// EmployeeRec.UserAction is indexed by the same numbers less one. Reordering the rows would tie
// amounts to the wrong rules.
constexpr UserGroup UserGroups[] = {
    {"User Defined Earnings:", "UserEarnings", "RUserPay"},
    {"User Defined Deductions:", "UserDeduct", "RUserDeduct"},
    {"User Defined Liabilities:", "UserLib", "RUserLib"},
};

} // namespace

TFrmRecurring::TFrmRecurring(TComponent* owner) : TForm(owner) {
  SetName("FrmRecurring");
  SetCaption("Recurring Payroll Entries");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  HelpContext = 37;

  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetBounds(Margin, Margin, RSNavigator->Width(), RSNavigator->Height());
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  // Indexed by the button's enumerator value, so the texts must stand in the order of
  // TNavigationButtons from nbFirst to nbList.
  const char* const hints[] = {"First Employee (Alt+F)", "Next Employee (Alt+N)", "Prior Employee (Alt+P)",
                               "Last Employee (Alt+L)", "List Employees (Alt+I)"};
  for (int b = nbFirst; b <= nbList; ++b) RSNavigator->SetBtnHint(TNavigationButtons(b), hints[b]);

  const TNotifyEvent otherEnter = [this](TComponent*) { UserFieldsEnter(); };
  constexpr int top = 40;
  const int amountsHeight = 28 + int(std::size(AmountFields)) * RowPitch;
  TGroupBox* amounts = AddGroup(this, this, "", {Margin, top, 400, amountsHeight});
  for (int i = 0; i < int(std::size(AmountFields)); ++i) {
    const AmountField& f = AmountFields[i];
    AddLabel(this, amounts, f.Caption, {10, 22 + i * RowPitch});
    // No member keeps these edits, so code outside this loop has to find them through the form,
    // for instance by name.
    TDollarEdit* edit = AddMoney(this, amounts, f.Name, f.Dollars, 2, {290, 20 + i * RowPitch, EditWidth});
    edit->MaxValue = f.Limit;
    edit->OnEnter = otherEnter;
  }

  constexpr int userLeft = 2 * Margin + 400, userWidth = CaptionWidth + EditWidth + 30;
  const int groupHeight = 28 + 5 * RowPitch;
  for (int g = 0; g < 3; ++g) {
    const UserGroup& group = UserGroups[g];
    TGroupBox* box = AddGroup(this, this, group.Caption, {userLeft, top + g * (groupHeight + 4), userWidth, groupHeight});
    for (int i = 1; i <= 5; ++i) {
      // Fields are numbered from 1 and the arrays from 0. The third deduction has g = 1 and i = 3,
      // so n = 8: its controls are UserDeduct3 and RUserDeduct3, both at index 7.
      const int n = g * 5 + i;
      const int rowTop = 20 + (i - 1) * RowPitch;
      auto* caption = new TEdit(this);
      caption->SetName(QString("%1%2").arg(group.CaptionName).arg(i));
      caption->SetParent(box);
      caption->SetBounds(10, rowTop, CaptionWidth, 21);
      caption->SetMaxLength(20);
      caption->OnEnter = otherEnter;
      // Leaving a caption re-evaluates the amounts, so a newly named field opens before the focus
      // reaches its amount.
      caption->OnExit = [this](TComponent*) { UserFieldsExit(); };
      UserCaptions[std::size_t(n - 1)] = caption;
      TDollarEdit* amount =
          AddMoney(this, box, QString("%1%2").arg(group.AmountName).arg(i), 9, 2, {20 + CaptionWidth, rowTop, EditWidth});
      // The tag carries the field number to RUserFieldsEnter, which all fifteen amounts share.
      amount->Tag = n;
      amount->OnEnter = [this](TComponent* sender) { RUserFieldsEnter(sender); };
      UserAmounts[std::size_t(n - 1)] = amount;
    }
  }

  const int gtliTop = top + amountsHeight + Margin;
  constexpr int gtliHeight = 146;
  TGroupBox* gtli =
      AddGroup(this, this, "Group-Term Life Insurance Coverage over $50,000", {Margin, gtliTop, 400, gtliHeight});
  GTLIAutoCalc = AddCheck(this, gtli, "GTLIAutoCalc",
                          "Check here to automatically calculate, and complete the following fields:", {10, 20, 380, 20});
  GTLIAutoCalc->OnClick = [this](TComponent*) { GTLIAutoCalcClick(); };
  GTLIAutoCalc->OnEnter = otherEnter;
  AddLabel(this, gtli, "Date of birth", {10, 48});
  DateOfBirth = new TDateEdit(this);
  DateOfBirth->SetName("DateOfBirth");
  DateOfBirth->SetParent(gtli);
  DateOfBirth->SetBounds(290, 46, EditWidth, 21);
  DateOfBirth->OnEnter = otherEnter;
  // The two long captions are wider than the room beside their fields: they wrap.
  const auto addWrappedCaption = [&](const char* caption, int captionTop) {
    auto* label = new TLabel(this);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetParent(gtli);
    label->SetBounds(10, captionTop, 275, 28);
    label->SetCaption(caption);
  };
  addWrappedCaption("Face amount of insurance coverage (must be over $50,000)", 74);
  GTLIFaceAmt = AddMoney(this, gtli, "GTLIFaceAmt", 9, 2, {290, 76, EditWidth});
  GTLIFaceAmt->OnEnter = otherEnter;
  addWrappedCaption("Amount, if any, that the employee is paying for insurance coverage", 108);
  GTLIEmpPmt = AddMoney(this, gtli, "GTLIEmpPmt", 9, 2, {290, 110, EditWidth});
  GTLIEmpPmt->OnEnter = otherEnter;

  const int userGroupsBottom = top + 3 * groupHeight + 2 * 4;
  // The buttons go below the taller column. The left one ends at 326 + 146 = 472 and the right one
  // at 40 + 3 * 153 + 8 = 507, so they stand at 515.
  const int buttonsTop = std::max(gtliTop + gtliHeight, userGroupsBottom) + Margin;
  const int right = userLeft + userWidth;
  BtnSetup = AddButton(this, this, "BtnSetup", "&Setup", {right - 290, buttonsTop});
  BtnClose = AddButton(this, this, "BtnClose", "&Close", {right - 190, buttonsTop});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {right - 90, buttonsTop});
  BtnSetup->SetEnabled(false);
  SetClientSize(right + Margin, buttonsTop + 25 + Margin);
  // Taken while the amount still has its normal colour; SetupFields later paints with it to remove
  // the yellow.
  WindowColor = UserAmounts[0]->Color();

  OnShow = [this](TForm*) { FormShow(); };
  OnCloseQuery = [this](TForm*, bool& canClose) { FormCloseQuery(canClose); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  BtnSetup->OnClick = [this](TComponent*) { BtnSetupClick(); };
  BtnClose->OnClick = [this](TComponent*) { BtnCloseClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  RSNavigator->OnBeforeAction = [this](TComponent*) { RSNavigatorBeforeAction(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [this](TComponent*) { RSNavigatorBtnListClick(); };
}

// The fields are filled before SetupFields and GTLIAutoCalcClick run, because those two read the
// captions and the check box from the form. The navigator gets its record set before it is
// initialised.
void TFrmRecurring::FormShow() {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.GetRec();
  RecurringRecordToForm(*this);
  RSNavigator->SetRecordSet(&employees);
  RSNavigator->InitNavigator();
  UpdateFormCaption();
  SetupFields();
  GTLIAutoCalcClick();
}

void TFrmRecurring::SetupFields() {
  for (int n = 1; n <= UserFieldCount; ++n) {
    TDollarEdit& amount = *UserAmounts[std::size_t(n - 1)];
    // The caption is read from the edit, not from the company record, so one just typed counts
    // before it is saved. The colour, by contrast, comes from the employee buffer.
    amount.SetReadOnly(IsBlankText(UserCaptions[std::size_t(n - 1)]->Text()));
    amount.SetColor(EmployeeRec.UserAction[n - 1] != 0 ? Yellow : WindowColor);
  }
}

void TFrmRecurring::UpdateFormCaption() { SetCaption("Recurring Payroll Entries - " + EmployeeRec.EmpFullName.Get()); }

void TFrmRecurring::ValidateGroupTermLife() {
  // With the calculation off its fields are disabled and whatever they hold is not checked. With
  // it on they are enabled, so the focus can be set to them.
  if (!GTLIAutoCalc->Checked()) return;
  if (!IsValidDateText(DateOfBirth->Text())) {
    DateOfBirth->SetFocus();
    throw EFieldException("Date of Birth is invalid");
  }
  // The limit itself is refused: 50,000.00 fails and 50,000.01 passes.
  if (GTLIFaceAmt->Value() <= 50000) {
    GTLIFaceAmt->SetFocus();
    throw EFieldException("Face amount of insurance coverage must be over $50,000");
  }
}

// Validation runs before the copy, so a refused entry leaves the buffers as they were, and the
// post comes last because it writes what the copy put there.
void TFrmRecurring::RSNavigatorBeforeAction() {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  if (InBrowseMode(employees)) return; // shown, not saved
  ValidateGroupTermLife();
  RecurringFormToRecord(*this);
  employees.PostRec();
}

// Repeats the fill of FormShow for the record now current; without the last two calls the locks,
// colours and enabled fields would still be those of the previous employee.
void TFrmRecurring::RSNavigatorAfterAction() {
  RecurringRecordToForm(*this);
  UpdateFormCaption();
  SetupFields();
  GTLIAutoCalcClick();
}

void TFrmRecurring::RSNavigatorBtnListClick() { ShowRecordList(); }

void TFrmRecurring::FormCloseQuery(bool& canClose) {
  try {
    RSNavigatorBeforeAction();
  } catch (...) {
    // The form stays open with the entries in it, and the rethrown exception still gets its
    // message to the user.
    canClose = false;
    throw;
  }
}

// KeyPreview brings the keys here first, whichever field has the focus, so the navigator's Alt
// shortcuts work throughout the form.
void TFrmRecurring::FormKeyDown(int& key, TShiftState shift) { RSNavigator->KeyDownHandler(key, shift); }

void TFrmRecurring::BtnCloseClick() { Close(); }

void TFrmRecurring::BtnHelpClick() { Application->HelpContext(HelpContext); }

void TFrmRecurring::BtnSetupClick() {
  // Saves what has been typed to the buffers first, since the reload after the dialog would
  // otherwise overwrite it with the old values. Nothing is posted here.
  RecurringFormToRecord(*this);
  auto setup = std::make_unique<TFrmUserSetup>(Application, UserFieldNum);
  setup->ShowModal();
  setup.reset();
  RecurringRecordToForm(*this);
  // The dialog may have changed the field's action, so the yellow marks are worked out again.
  SetupFields();
}

void TFrmRecurring::UserFieldsExit() { SetupFields(); }

// The cast holds because only the TDollarEdit amounts use this handler. Setup is offered only for
// a field with a caption, as an amount without one is read-only.
void TFrmRecurring::RUserFieldsEnter(TComponent* sender) {
  auto& amount = static_cast<TDollarEdit&>(*sender);
  UserFieldNum = amount.Tag;
  BtnSetup->SetEnabled(!amount.ReadOnly());
}

// Entered from the other fields, so Setup is available only right after a user amount. The button
// itself does not call this, which keeps it enabled when it takes the focus; UserFieldNum keeps
// its last value.
void TFrmRecurring::UserFieldsEnter() { BtnSetup->SetEnabled(false); }

// Also called directly after the form is filled, so the three fields match the check box without a
// click.
void TFrmRecurring::GTLIAutoCalcClick() {
  const bool on = GTLIAutoCalc->Checked();
  DateOfBirth->SetEnabled(on);
  GTLIFaceAmt->SetEnabled(on);
  GTLIEmpPmt->SetEnabled(on);
}

} // namespace qx
