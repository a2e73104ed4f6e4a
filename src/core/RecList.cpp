/*
 * Fills and sizes the modal employee list each time it is shown. FormShow copies names from
 * RecIndex in index order, so a line number in the list is also a position in RecIndex. The
 * constructor sets the fixed layout once, and FormShow then fits heights and button tops to the
 * record count. RecIndex must be built before the form is shown, as ShowRecordList does.
 */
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

// Row 0 stands for 2 records, so 5 records give at = 3 and the row {153, 80, 70}. A count below 2
// or above 9 falls outside the table and gets LargestSize.
WindowSize SizeFor(int records) {
  const int at = records - 2;
  return at >= 0 && at < int(std::size(SizeByRecords)) ? SizeByRecords[at] : LargestSize;
}

} // namespace

TFrmRecList::TFrmRecList(TComponent* owner)
    : TPickListForm(owner, "EmployeeListBox", ChosenLine), EmployeeListBox(PickList) {
  SetName("FrmRecList");
  SetCaption("Employee List");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(ListWidth, LargestSize.FormHeight);
  EmployeeListBox->SetBounds(0, 0, ListWidth, LargestSize.ListHeight);
  EmployeeListBox->TabStops()->Add(19);
  BtnOk->SetBounds(44, 0, ButtonWidth, ButtonHeight);
  BtnCancel->SetBounds(135, 0, ButtonWidth, ButtonHeight);
  OnShow = [this](TForm*) { FormShow(); };
  CancelOnEscape(*this);
}

void TFrmRecList::FormShow() {
  ChosenLine = -1;
  // The lesser count bounds the loop, so RecIndex is not read past its end. A negative
  // NumEmployees is raised to 0 first, as the cast to size_t would turn it into a huge number.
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

} // namespace qx
