/*
 * Builds the password form in code and runs it modally. Execute makes a new form on each call, so
 * text typed in an earlier try is gone.
 */
#include "common/PWDlg.h"

#include "platform/ui/Application.h"

namespace qx {

TPasswordDlg::TPasswordDlg(TComponent* owner) : TForm(owner) {
  SetName("PasswordDlg");
  SetCaption("Password Dialog");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(265, 105);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetLeft(12);
  Label1->SetTop(12);
  Label1->SetCaption("Enter pasword");

  Password = new TEdit(this);
  Password->SetName("Password");
  Password->SetParent(this);
  Password->SetBounds(12, 32, 241, 21);
  Password->SetPasswordChar('*');

  BtnOk = new TButton(this);
  BtnOk->SetName("BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetBounds(52, 68, 75, 25);
  BtnOk->SetCaption("&Ok");
  BtnOk->SetDefault(true);
  BtnOk->ModalResult = mrOk;

  BtnCancel = new TButton(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetBounds(138, 68, 75, 25);
  BtnCancel->SetCaption("&Cancel");
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;

  // Focus waits for the show event because the form is not yet on screen while the constructor
  // runs.
  OnShow = [this](TForm*) { FormShow(); };
}

void TPasswordDlg::FormShow() { Password->SetFocus(); }

TPasswordDialog::TPasswordDialog(TComponent* owner) : TComponent(owner) {}

bool TPasswordDialog::Execute() {
  TPasswordDlg form(Application);
  form.Password->SetCharCase(PasswordCase);
  if (!Prompt.isEmpty()) form.Label1->SetCaption(Prompt);
  // With no Caption and no Application the title is empty.
  form.SetCaption(!Caption.isEmpty() ? Caption : Application ? Application->Title : QString());
  FCancel = false;
  // A wrong password returns false with FCancel still false, so the caller can tell it from a
  // cancelled prompt.
  if (form.ShowModal() == mrOk) return form.Password->Text() == Password;
  FCancel = true;
  return false;
}

} // namespace qx
