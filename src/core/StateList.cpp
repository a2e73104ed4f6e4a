/*
 * Builds the state-code dialog on top of TPickListForm, which is handed the list box name and the
 * Selection member. The codes are added in StateCodes order, so a row's index is also its index in
 * that table.
 */
#include "core/StateList.h"

#include "common/TabListBox.h"
#include "common/ToolBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

TLabel* AddLabel(TForm* form, const char* name, int top) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetBounds(8, top, 185, 13);
  return label;
}

} // namespace

TFrmStateList::TFrmStateList(TComponent* owner)
    : TPickListForm(owner, "StateListBox", Selection), StateListBox(PickList) {
  SetName("FrmStateList");
  SetCaption("State Code List");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(201, 270);
  Label1 = AddLabel(this, "Label1", 6);
  Label2 = AddLabel(this, "Label2", 21);
  StateListBox->SetBounds(8, 40, 185, 189);
  for (const char* code : StateCodes) StateListBox->AddItem(QString::fromLatin1(code));
  CancelOnEscape(*StateListBox);
  BtnOk->SetBounds(8, 237, 88, 25);
  BtnCancel->SetBounds(105, 237, 88, 25);
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmStateList::AssignLabels(const QString& line1, const QString& line2) {
  Label1->SetCaption(line1);
  Label2->SetCaption(line2);
}

// Clears the last pick whenever the dialog is shown, so a form shown a second time does not report
// the earlier choice when nothing is picked.
void TFrmStateList::FormShow() { Selection = -1; }

} // namespace qx
