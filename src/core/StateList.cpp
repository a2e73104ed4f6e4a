#include "core/StateList.h"

#include "common/TabListBox.h"
#include "common/ToolBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

constexpr char16_t Escape = 27;

TButton* AddButton(TForm* form, const char* name, const char* caption, int left) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetBounds(left, 237, 88, 25);
  button->SetCaption(caption);
  return button;
}

TLabel* AddLabel(TForm* form, const char* name, int top) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetBounds(8, top, 185, 13);
  return label;
}

} // namespace

TFrmStateList::TFrmStateList(TComponent* owner) : TForm(owner) {
  SetName("FrmStateList");
  SetCaption("State Code List");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(201, 270);
  Label1 = AddLabel(this, "Label1", 6);
  Label2 = AddLabel(this, "Label2", 21);
  StateListBox = new TTabbedListBox(this);
  StateListBox->SetName("StateListBox");
  StateListBox->SetParent(this);
  StateListBox->SetBounds(8, 40, 185, 189);
  for (const char* code : StateCodes) StateListBox->AddItem(QString::fromLatin1(code));
  StateListBox->OnDblClick = [this](TComponent*) { StateListBoxDblClick(); };
  StateListBox->OnKeyPress = [this](TComponent*, QChar& key) { StateListBoxKeyPress(key); };
  BtnOk = AddButton(this, "BtnOk", "&Ok", 8);
  BtnOk->SetDefault(true);
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel = AddButton(this, "BtnCancel", "&Cancel", 105);
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmStateList::AssignLabels(const QString& line1, const QString& line2) {
  Label1->SetCaption(line1);
  Label2->SetCaption(line2);
}

void TFrmStateList::FormShow() { Selection = -1; }

void TFrmStateList::BtnOkClick() {
  Selection = StateListBox->ItemIndex();
  Close();
}

void TFrmStateList::BtnCancelClick() {
  Selection = -1;
  Close();
}

void TFrmStateList::StateListBoxDblClick() {
  if (StateListBox->ItemIndex() >= 0) BtnOkClick();
}

void TFrmStateList::StateListBoxKeyPress(QChar& key) {
  if (key != QChar(Escape)) return;
  key = QChar();
  BtnCancelClick();
}

} // namespace qx
