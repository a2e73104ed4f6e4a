#pragma once
// TComboBox: a drop-down list, with or without an edit part. The list may be kept sorted:
// AddItem then places an item in letter order (without regard to case), while InsertItem
// puts it where it is told even in a sorted list, so a history can keep its newest entry
// on top. Changes of the list never change the text of the edit part, and OnChange fires
// only for what the user does (typing, choosing an item, a key the control acts on).

#include "platform/ui/Control.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

namespace qx {

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* owner);

  TComboBoxStyle Style() const { return ComboStyle; }
  void SetStyle(TComboBoxStyle style);

  int ItemCount() const;
  QString Item(int index) const;
  QStringList Items() const;
  // Adds at the end, or in letter order when Sorted; returns the new item's index.
  int AddItem(const QString& item);
  // Inserts at index (0..ItemCount), sorted or not.
  void InsertItem(int index, const QString& item);
  void DeleteItem(int index);
  void ClearItems();
  // The first item equal to text without regard to case, or -1.
  int IndexOfItem(const QString& text) const;

  bool Sorted() const { return IsSorted; }
  // Switching it on sorts the items already there.
  void SetSorted(bool sorted);

  // The selected item, -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int index);

  QString Text() const;
  void SetText(const QString& text);
  // Limits what the user types into the edit part; 0 means no limit.
  void SetMaxLength(int length);
  void SetDropDownCount(int rows);
  // The caret position in the edit part, and a selection from start over length characters
  // that leaves the caret at start.
  int SelStart() const;
  void SetSelection(int start, int length);

  TNotifyEvent OnChange;

protected:
  // The user changed the text or the selection; the default fires OnChange.
  virtual void Change();
  bool Editable() const { return ComboStyle != TComboBoxStyle::csDropDownList; }

private:
  QComboBox* Combo() const;
  QLineEdit* EditPart() const;
  void ApplyStyle();
  // Runs a change of the list, keeping the edit part's text as it was.
  template <class F> void KeepingText(F change);

  TComboBoxStyle ComboStyle = TComboBoxStyle::csDropDown;
  bool IsSorted = false;
  int MaxChars = 0;
};

} // namespace qx
