/*
 * Wraps a QComboBox, which itself holds the items, the selection and the text. Changes made by the
 * program block the combo's signals, while the user's choices and typing arrive through two
 * connections that both end in Change. Edits of the list go through KeepingText, and ApplyStyle
 * adds or drops the edit part as the style requires.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/LengthLimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace qx {
namespace {

// Both the sort and the search for an insertion place use this comparison, so they agree on the
// order.
bool SortsBefore(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

} // namespace

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox()) {
  QComboBox* combo = Combo();
  // Otherwise Enter in the edit part would make Qt add the typed text to the list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(combo, &QComboBox::activated, [this] { RunHandler([&] { Change(); }); });
  // Called directly because SetStyle returns early when the style is unchanged, as it is for the
  // default.
  ApplyStyle();
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }
QLineEdit* TComboBox::EditPart() const { return Combo()->lineEdit(); }

void TComboBox::SetStyle(TComboBoxStyle style) {
  if (style == ComboStyle) return;
  ComboStyle = style;
  ApplyStyle();
}

void TComboBox::ApplyStyle() {
  QComboBox* combo = Combo();
  // Noted before setEditable, which may create the edit part. Going from csDropDown to csSimple
  // keeps the same edit, and connecting it again would run Change twice for each keystroke.
  const bool hadEdit = EditPart() != nullptr;
  combo->setEditable(Editable());
  QLineEdit* edit = EditPart();
  if (!edit || hadEdit) return; // a new edit part is set up once
  combo->setCompleter(nullptr); // completion, where a control wants it, is its own
  detail::LimitTypedLength(edit, MaxChars);
  // textEdited is not emitted for setText, so SetText and KeepingText stay silent here although
  // they block only the combo's signals.
  QObject::connect(edit, &QLineEdit::textEdited, [this] { RunHandler([&] { Change(); }); });
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

// The text is read before the change, because clearing the list, for one, also empties the edit.
// Without an edit part nothing is put back, and the text follows the current item.
template <class F> void TComboBox::KeepingText(F change) {
  const QSignalBlocker block(Combo());
  const QString text = Text();
  change(*Combo());
  if (Editable()) EditPart()->setText(text);
}

int TComboBox::ItemCount() const { return Combo()->count(); }
QString TComboBox::Item(int index) const { return Combo()->itemText(index); }

QStringList TComboBox::Items() const {
  QStringList items;
  for (int i = 0; i < ItemCount(); ++i) items << Item(i);
  return items;
}

int TComboBox::AddItem(const QString& item) {
  int index = ItemCount();
  if (IsSorted) {
    const QStringList items = Items();
    // upper_bound places a new item after its equals: adding "pear" to "Apple", "Pear" gives index
    // 2.
    index = int(std::upper_bound(items.begin(), items.end(), item, SortsBefore) - items.begin());
  }
  InsertItem(index, item);
  return index;
}

void TComboBox::InsertItem(int index, const QString& item) {
  KeepingText([&](QComboBox& c) { c.insertItem(index, item); });
}

void TComboBox::DeleteItem(int index) {
  KeepingText([&](QComboBox& c) { c.removeItem(index); });
}

void TComboBox::ClearItems() {
  KeepingText([](QComboBox& c) { c.clear(); });
}

int TComboBox::IndexOfItem(const QString& text) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (QString::compare(Item(i), text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TComboBox::SetSorted(bool sorted) {
  if (sorted == IsSorted) return;
  IsSorted = sorted;
  if (!sorted) return;
  QStringList items = Items();
  // Stable, so items that differ only in case keep their relative order.
  std::stable_sort(items.begin(), items.end(), SortsBefore);
  KeepingText([&](QComboBox& c) {
    c.clear();
    c.addItems(items);
  });
}

int TComboBox::ItemIndex() const { return Combo()->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  const QSignalBlocker block(Combo());
  Combo()->setCurrentIndex(index);
  if (index < 0 && Editable()) EditPart()->clear();
}

QString TComboBox::Text() const { return Combo()->currentText(); }

void TComboBox::SetText(const QString& text) {
  const QSignalBlocker block(Combo());
  if (Editable()) EditPart()->setText(text);
  else Combo()->setCurrentIndex(Combo()->findText(text, Qt::MatchFixedString));
}

void TComboBox::SetMaxLength(int length) {
  // A negative length becomes 0, no limit. The value is kept so that ApplyStyle can give it to an
  // edit part created later.
  MaxChars = std::max(length, 0);
  if (QLineEdit* edit = EditPart()) detail::LimitTypedLength(edit, MaxChars);
}

void TComboBox::SetDropDownCount(int rows) { Combo()->setMaxVisibleItems(rows); }

int TComboBox::SelStart() const { return Editable() ? EditPart()->cursorPosition() : 0; }

void TComboBox::SetSelection(int start, int length) {
  if (!Editable()) return;
  // Selecting from the far end back leaves Qt's caret at start, as Windows has it.
  EditPart()->setSelection(start + length, -length);
}

} // namespace qx
