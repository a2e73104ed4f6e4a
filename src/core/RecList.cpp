#include "core/RecList.h"

#include "common/TabListBox.h"
#include "core/PayDataModule.h"
#include "core/RecIndex.h"
#include "platform/ui/StdCtrls.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace qx {
namespace {

constexpr char16_t Escape = 27;
constexpr int ListWidth = 254;
constexpr int ButtonWidth = 75, ButtonHeight = 25;

// The window grows with the file's record count up to nine records; larger files scroll.
struct WindowSize {
  int FormHeight;
  int ButtonTop;
  int ListHeight;
};
constexpr WindowSize SizeByRecords[] = {
    {121, 48, 33},   // 2 records
    {129, 56, 43},   // 3
    {141, 68, 57},   // 4
    {153, 80, 70},   // 5
    {165, 92, 82},   // 6
    {180, 108, 97},  // 7
    {193, 120, 110}, // 8
    {205, 132, 121}, // 9
};
constexpr WindowSize LargestSize{217, 144, 134};

WindowSize SizeFor(int records) {
  const int at = records - 2;
  return at >= 0 && at < int(std::size(SizeByRecords)) ? SizeByRecords[at] : LargestSize;
}

TButton* AddButton(TForm* form, const char* name, const char* caption, int left) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetBounds(left, 0, ButtonWidth, ButtonHeight);
  button->SetCaption(caption);
  return button;
}

} // namespace

TFrmRecList::TFrmRecList(TComponent* owner) : TForm(owner) {
  SetName("FrmRecList");
  SetCaption("Employee List");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(ListWidth, LargestSize.FormHeight);
  EmployeeListBox = new TTabbedListBox(this);
  EmployeeListBox->SetName("EmployeeListBox");
  EmployeeListBox->SetParent(this);
  EmployeeListBox->SetBounds(0, 0, ListWidth, LargestSize.ListHeight);
  EmployeeListBox->TabStops()->Add(19);
  EmployeeListBox->OnDblClick = [this](TComponent*) { EmployeeListBoxDblClick(); };
  BtnOk = AddButton(this, "BtnOk", "&Ok", 44);
  BtnOk->SetDefault(true);
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel = AddButton(this, "BtnCancel", "&Cancel", 135);
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  OnShow = [this](TForm*) { FormShow(); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
}

void TFrmRecList::FormShow() {
  ChosenLine = -1;
  const std::size_t lines = std::min(RecIndex.size(), std::size_t(std::max(NumEmployees, 0)));
  QStringList names;
  names.reserve(qsizetype(lines));
  for (std::size_t i = 0; i < lines; ++i) names.append(RecIndex[i].Name);
  EmployeeListBox->ClearItems();
  EmployeeListBox->AddItems(names);
  const WindowSize size = SizeFor(NumEmployeeRecords);
  SetHeight(size.FormHeight);
  EmployeeListBox->SetHeight(size.ListHeight);
  BtnOk->SetTop(size.ButtonTop);
  BtnCancel->SetTop(size.ButtonTop);
}

void TFrmRecList::BtnOkClick() {
  ChosenLine = EmployeeListBox->ItemIndex();
  Close();
}

void TFrmRecList::BtnCancelClick() {
  ChosenLine = -1;
  Close();
}

void TFrmRecList::EmployeeListBoxDblClick() {
  if (EmployeeListBox->ItemIndex() >= 0) BtnOkClick();
}

void TFrmRecList::FormKeyPress(QChar& key) {
  if (key != QChar(Escape)) return;
  key = QChar();
  BtnCancelClick();
}

} // namespace qx
