/*
 * Builds a list with an OK and a Cancel button, and turns clicks and Escape into a number written
 * through a reference the constructor was given. The variable behind that reference must outlive
 * the form. BtnOkClick and BtnCancelClick set it before they call Close, and nothing else here
 * writes it.
 */
#include "core/PickListForm.h"

#include "common/TabListBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

constexpr char16_t Escape = 27;

TButton* AddButton(TForm* form, const char* name, const char* caption) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetCaption(caption);
  return button;
}

} // namespace

TPickListForm::TPickListForm(TComponent* owner, const char* listName, int& answer)
    : TForm(owner), PickList(new TTabbedListBox(this)), Answer(answer) {
  PickList->SetName(listName);
  PickList->SetParent(this);
  PickList->OnDblClick = [this](TComponent*) { PickListDblClick(); };
  BtnOk = AddButton(this, "BtnOk", "&Ok");
  BtnOk->SetDefault(true);
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel = AddButton(this, "BtnCancel", "&Cancel");
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
}

void TPickListForm::CancelOnEscape(TWinControl& control) {
  control.OnKeyPress = [this](TComponent*, QChar& key) {
    if (key != QChar(Escape)) return;
    // Clearing the key leaves the control no Escape to handle itself.
    key = QChar();
    BtnCancelClick();
  };
}

void TPickListForm::BtnOkClick() {
  Answer = PickList->ItemIndex();
  Close();
}

void TPickListForm::BtnCancelClick() {
  Answer = -1;
  Close();
}

void TPickListForm::PickListDblClick() {
  // A negative index means no line is chosen: a double-click then leaves the window open, while OK
  // would close with that index as the answer.
  if (PickList->ItemIndex() >= 0) BtnOkClick();
}

} // namespace qx
