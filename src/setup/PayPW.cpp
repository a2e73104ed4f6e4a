/*
 * Edits the file password held in CompanyRec. Showing the form unscrambles the stored password
 * into PW1; OK compares it with PW2, checks characters and length, scrambles it and posts the
 * company record through StorePassword. A refused entry or a failed post leaves the modal result
 * unset, so the dialog stays open for another try. The key filter and the check on OK share
 * IsPasswordChar, so typed and pasted text meet the same rule.
 */
#include "setup/PayPW.h"

#include "common/EnterAsTab.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace qx {
namespace {

// The rule texts below and the message in BtnOkClick spell these limits out as plain text, so a
// changed limit has to be changed there too.
constexpr int MaxPasswordLength = 12;
constexpr int MinPasswordLength = 5;

const char* const Rules[] = {
    "1. The following characters are allowed: a to z, A to Z, and  0 to  9.",
    "2. The password must be between 5 and  12 characters.",
    "3. The Enter Password and Confirm Password fields must match.",
    "4. Use a combination of upper and lower case characters  and  numbers.",
};

// The form owns the control and so frees it, while the parent only decides where it shows: the
// rule lines belong to the form but sit inside RulesGroup.
template <class Control> Control* Place(TFrmPassword* form, TWinControl* parent, const QString& name) {
  auto* control = new Control(form);
  control->SetName(name);
  control->SetParent(parent);
  return control;
}

TLabel* NewLabel(TFrmPassword* form, TWinControl* parent, const QString& name, int left, int top,
                 const QString& text) {
  auto* label = Place<TLabel>(form, parent, name);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(text);
  return label;
}

TEdit* PasswordEdit(TFrmPassword* form, const QString& name, int top) {
  auto* edit = Place<TEdit>(form, form, name);
  edit->SetBounds(128, top, 160, 21);
  edit->SetMaxLength(MaxPasswordLength);
  edit->SetPasswordChar('*');
  return edit;
}

TButton* NewButton(TFrmPassword* form, const QString& name, const QString& caption, int left) {
  auto* button = Place<TButton>(form, form, name);
  button->SetBounds(left, 212, 75, 25);
  button->SetCaption(caption);
  return button;
}

// Stores the scrambled password in the company record and posts it. When the post fails
// (a browse-only client, a write error) the record keeps its former password.
void StorePassword(const QString& scrambled) {
  // PostRec takes no argument and writes what is in CompanyRec, so the new value must go into the
  // buffer first; this copy is what makes the way back possible.
  const auto former = CompanyRec.FilePassword;
  CompanyRec.FilePassword = scrambled;
  try {
    FrmDataModule->RSCompany->PostRec();
  } catch (...) {
    CompanyRec.FilePassword = former;
    throw;
  }
}

} // namespace

TFrmPassword::TFrmPassword(TComponent* owner) : TForm(owner) {
  SetName("FrmPassword");
  SetCaption("Set/Change Password");
  HelpContext = 44;
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(440, 250);

  Label1 = NewLabel(this, this, "Label1", 16, 18, "Enter Password");
  PW1 = PasswordEdit(this, "PW1", 14);
  Label2 = NewLabel(this, this, "Label2", 16, 48, "Confirm Pasword");
  PW2 = PasswordEdit(this, "PW2", 44);

  RulesGroup = Place<TGroupBox>(this, this, "RulesGroup");
  RulesGroup->SetBounds(8, 80, 424, 118);
  RulesGroup->SetCaption("Password Rules");
  // The loop runs over RuleLines, so Rules needs at least as many entries. The four lines land at
  // 24, 46, 68 and 90 inside the group.
  for (std::size_t i = 0; i < RuleLines.size(); ++i)
    RuleLines[i] = NewLabel(this, RulesGroup, "RuleLine" + QString::number(i + 1), 12, 24 + int(i) * 22, Rules[i]);

  BtnOk = NewButton(this, "BtnOk", "&Ok", 100);
  BtnCancel = NewButton(this, "BtnCancel", "&Cancel", 183);
  BtnCancel->Cancel = true;
  BtnHelp = NewButton(this, "BtnHelp", "&Help", 266);
  BtnHelp->SetHint("Form Help");

  OnShow = [this](TForm*) { FormShow(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  for (TEdit* edit : {PW1, PW2}) edit->OnKeyPress = [this](TComponent*, QChar& key) { PWKeyPress(key); };
  EnterAsTab1 = new TEnterAsTab(this);
  EnterAsTab1->SetParentForm(this);
}

// Only PW1 is filled. On a fresh form PW2 is empty, so even an unchanged password must be typed
// there before OK accepts it.
void TFrmPassword::FormShow() {
  PW1->SetText(UnscramblePassword(CompanyRec.FilePassword));
  PW1->SetFocus();
}

void TFrmPassword::BtnOkClick() {
  const QString password = PW1->Text();
  const auto refuse = [](const QString& message) { ShowAppMessage(message, AppTitle, MB_ICONSTOP); };
  // A blank entry clears the password, and PW2 is not consulted for that.
  if (IsBlankText(password)) {
    StorePassword(QString());
  } else if (password != PW2->Text()) {
    return refuse("The Password and Confirmation fields don't match");
  } else if (!std::ranges::all_of(password, IsPasswordChar)) {
    // Pasted text escapes the key filter; scrambling would drop the other characters and
    // store a password other than the one the user knows.
    return refuse("The Password can only contain the characters a to z, A to Z and 0 to 9");
  } else if (password.trimmed().size() < MinPasswordLength) {
    return refuse("The Password cannot be less than 5 characters");
  } else {
    // The scrambled text, not the typed one, is cut to 12 characters here.
    StorePassword(LeftChars(ScramblePassword(password), MaxPasswordLength));
  }
  SetModalResult(mrOk);
}

void TFrmPassword::BtnCancelClick() { SetModalResult(mrCancel); }

void TFrmPassword::BtnHelpClick() { Application->HelpContext(HelpContext); }

void TFrmPassword::PWKeyPress(QChar& key) {
  // Backspace and Enter must pass the filter: the first to correct an entry, the second for
  // EnterAsTab1.
  if (key != QChar(u'\b') && key != QChar(u'\r') && !IsPasswordChar(key)) key = QChar();
}

} // namespace qx
