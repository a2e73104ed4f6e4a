/*
 * Builds a small text prompt and runs it modally. InputQuery fills in the caption, prompt and
 * starting text before showing it, and reads the edit back after it closes.
 */
#include "platform/ui/InputBox.h"

namespace qx {

TInputQueryForm::TInputQueryForm(TComponent* owner) : TForm(owner) {
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(260, 95);
  Prompt = new TLabel(this);
  Prompt->SetParent(this);
  Prompt->SetBounds(8, 8, 244, 15);
  Edit = new TEdit(this);
  Edit->SetParent(this);
  Edit->SetBounds(8, 28, 244, 21);
  BtnOk = new TButton(this);
  BtnOk->SetParent(this);
  BtnOk->SetBounds(96, 62, 75, 25);
  BtnOk->SetCaption("OK");
  BtnOk->SetDefault(true);
  BtnOk->ModalResult = mrOk;
  BtnCancel = new TButton(this);
  BtnCancel->SetParent(this);
  BtnCancel->SetBounds(177, 62, 75, 25);
  BtnCancel->SetCaption("Cancel");
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;
  // Selecting the whole text lets the user's first keystroke replace the value InputQuery put
  // there.
  OnShow = [this](TForm*) {
    Edit->SetFocus();
    Edit->SelectAll();
  };
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  TInputQueryForm form(Application);
  form.SetCaption(caption);
  form.Prompt->SetCaption(prompt);
  form.Edit->SetText(value);
  // Any result other than mrOk leaves the caller's value untouched.
  if (form.ShowModal() != mrOk) return false;
  value = form.Edit->Text();
  return true;
}

} // namespace qx
