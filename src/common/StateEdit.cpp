#include "common/StateEdit.h"

#include "common/ToolBox.h"
#include "platform/ui/Keys.h"

namespace qx {
namespace {

constexpr char16_t Backspace = 8;

bool BeginsWith(int index, QChar letter) { return QChar::fromLatin1(StateCodes[index][0]) == letter; }

} // namespace

TStateEdit::TStateEdit(TComponent* owner) : TComboBox(owner) {
  SetStyle(TComboBoxStyle::csDropDownList);
  SetWidth(50);
  for (const char* code : StateCodes) AddItem(QString::fromLatin1(code));
  SetItemIndex(-1);
}

// A key that changes the choice is the user's choice, so OnChange fires as for a click.
void TStateEdit::Choose(int index) {
  if (index == ItemIndex()) return;
  SetItemIndex(index);
  Change();
}

void TStateEdit::KeyDown(int& key, TShiftState shift) {
  TComboBox::KeyDown(key, shift);
  if (key != VK_DELETE) return;
  key = 0;
  if (OkToDel) Choose(-1);
}

// Within the codes of a letter the next one is chosen, after the last (or from a code of
// another letter) the first.
void TStateEdit::KeyPress(QChar& key) {
  TComboBox::KeyPress(key);
  const QChar letter = key.toUpper();
  key = QChar();
  if (letter == Backspace) {
    if (OkToDel) Choose(-1);
    return;
  }
  if (letter < u'A' || letter > u'Z') return;
  int first = -1;
  for (int i = 0; i < StateCount; ++i) {
    if (!BeginsWith(i, letter)) continue;
    if (first < 0) first = i;
    if (i > ItemIndex()) {
      const bool current = ItemIndex() >= 0 && BeginsWith(ItemIndex(), letter);
      Choose(current ? i : first);
      return;
    }
  }
  if (first >= 0) Choose(first);
}

} // namespace qx
