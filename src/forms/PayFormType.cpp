/*
 * Builds the W-2 copy dialog in code and carries its answers in two globals, W2FormType and
 * W2MaskSSN. FormShow turns the stored number into a checked button and FormClose turns the
 * checked button back into a number, while the mask choice is written at each click.
 */
#include "forms/PayFormType.h"

#include "core/FormLayout.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmFormType::TFrmFormType(TComponent* owner) : TForm(owner) {
  SetName("FrmFormType");
  SetCaption("Form W-2 Type");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  // Wide enough for the mask box's caption on one line.
  SetClientSize(224, 200);
  AddLabel(this, this, "Select a Form Type to print", {8, 8});
  TGroupBox* group = AddGroup(this, this, "", {8, 26, 208, 106});
  auto radio = [this, group](const char* name, const char* caption, int top) {
    auto* button = new TRadioButton(this);
    button->SetName(name);
    button->SetParent(group);
    button->SetCaption(caption);
    button->SetBounds(16, top, 160, 17);
    return button;
  };
  RbEmployee = radio("RbEmployee", "Employee Copy", 14);
  RbEmployer = radio("RbEmployer", "Employer Copy", 36);
  RbState = radio("RbState", "State Filing Copy", 58);
  RbSSA = radio("RbSSA", "SSA Laser Copy", 80);
  ChkMaskSSN = AddCheck(this, this, "ChkMaskSSN", "&Mask SSN on Employee/Employer Copy", {8, 140, 208, 17});
  ChkMaskSSN->OnClick = [this](TComponent*) { W2MaskSSN = ChkMaskSSN->Checked(); };
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {33, 167, 75, 25});
  BtnOk->SetDefault(true);
  BtnOk->ModalResult = mrOk;
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {116, 167, 75, 25});
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;
  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
}

void TFrmFormType::FormShow() {
  TRadioButton* kinds[] = {RbEmployee, RbEmployer, RbState, RbSSA};
  // The array order is the numbering of W2FormType: 0 employee, 1 employer, 2 state, 3 SSA. A
  // value above 3 would index past the array, so it falls back to the employee copy.
  TRadioButton* chosen = W2FormType <= 3 ? kinds[W2FormType] : RbEmployee;
  chosen->SetChecked(true);
  if (chosen->CanFocus()) chosen->SetFocus();
  ChkMaskSSN->SetChecked(true);
  W2MaskSSN = true; // also when the box was checked already
}

void TFrmFormType::FormClose() {
  const TRadioButton* kinds[] = {RbEmployee, RbEmployer, RbState, RbSSA};
  // This array must keep the order of the one in FormShow, or a choice would come back as another
  // copy at the next show.
  for (std::uint8_t kind = 0; kind < 4; ++kind)
    if (kinds[kind]->Checked()) W2FormType = kind;
}

} // namespace qx
