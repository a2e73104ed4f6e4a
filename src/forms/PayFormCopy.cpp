/*
 * Builds a small modal dialog in code and ties its two radio buttons to the flag FilingCopy.
 * FormShow checks the button that matches the flag and FormClose writes the buttons' state back,
 * so a caller sets the flag before the show and reads it after the close.
 */
#include "forms/PayFormCopy.h"

#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmFormCopy::TFrmFormCopy(TComponent* owner) : TForm(owner) {
  SetName("FrmFormCopy");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  SetClientSize(164, 136);
  AddLabel(this, this, "Select a Form Type to print", {8, 8});
  TGroupBox* group = AddGroup(this, this, "", {8, 26, 148, 64});
  auto radio = [this, group](const char* name, const char* caption, int top) {
    auto* button = new TRadioButton(this);
    button->SetName(name);
    button->SetParent(group);
    button->SetCaption(caption);
    button->SetBounds(16, top, 120, 17);
    return button;
  };
  RbFilingCopy = radio("RbFilingCopy", "Filing Copy", 14);
  RbFileCopy = radio("RbFileCopy", "File Copy", 36);
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {8, 102, 70, 25});
  BtnOk->SetDefault(true);
  BtnOk->ModalResult = mrOk;
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {86, 102, 70, 25});
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;
  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
}

void TFrmFormCopy::FormShow() {
  if (FilingCopy) RbFilingCopy->SetChecked(true);
  else RbFileCopy->SetChecked(true);
}

// Reading one button is enough: both have the group as parent, so checking one unchecks the other
// and false means the file copy.
void TFrmFormCopy::FormClose() { FilingCopy = RbFilingCopy->Checked(); }

} // namespace qx
