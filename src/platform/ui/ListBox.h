#pragma once
// TListBox: a list of text items of which one may be selected. Items may hold tab
// characters and are then drawn in columns, each tab moving on to the next tab stop. Tab
// stops are given in dialog units, four to an average character width of the list's font;
// with none set there is a stop every 32 units, with one set every multiple of it, and past
// the last of several a tab moves the text on by one blank. The list scrolls sideways over
// its horizontal extent when the horizontal scroll bar is on. OnClick fires when the user
// selects an item, with the mouse or the keys.

#include "platform/ui/Control.h"

#include <QStringList>

#include <vector>

class QListWidget;

namespace qx {

class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* owner);

  int ItemCount() const;
  QString Item(int index) const;
  int AddItem(const QString& item);
  // Appends the items in one update of the list.
  void AddItems(const QStringList& items);
  void ClearItems();
  // The selected item, -1 for none; setting it fires no event.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // With multiple selection the user selects several items (Ctrl and Shift clicks), and
  // every change of the selection is a click.
  void SetMultiSelect(bool multiSelect);
  bool Selected(int index) const;
  // Selects or clears an item; fires no event.
  void SetSelected(int index, bool selected);
  int SelCount() const;

  void SetTabStops(const std::vector<int>& dialogUnits);
  int TabStopCount() const { return int(TabStops.size()); }
  // Where the text after the column-th tab of item starts, in pixels from the item's text.
  int ColumnLeft(const QString& item, int column) const;

  void SetHorizontalExtent(int pixels);
  int HorizontalExtent() const { return Extent; }
  void SetHorizontalScrollBar(bool shown);

private:
  QListWidget* List() const;
  int NextTabPixel(int x) const;

  std::vector<int> TabStops; // dialog units
  int Extent = 0;
};

} // namespace qx
