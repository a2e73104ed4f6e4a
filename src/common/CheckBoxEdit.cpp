#include "common/CheckBoxEdit.h"

#include "platform/ui/Keys.h"

namespace qx {

TCheckBoxEdit::TCheckBoxEdit(TComponent* owner) : TEdit(owner) {
  SetBounds(0, 0, 21, 21);
  SetAlignment(TAlignment::taCenter);
  SetMaxLength(1);
  SetCursor(TCursor::crHandPoint);
  TFont font;
  font.Name = "Tahoma";
  font.Size = 10;
  font.Bold = true;
  SetFont(font);
}

void TCheckBoxEdit::SetChecked(bool checked) {
  if (checked == IsChecked) return;
  IsChecked = checked;
  SetText(checked ? QStringLiteral("X") : QString());
}

void TCheckBoxEdit::Click() {
  if (!ReadOnly()) SetChecked(!Checked());
  TEdit::Click();
}

// Keys that would delete or move the caret are swallowed; keys that type a character go
// on to the key press, where all but the space bar are dropped (Enter and Esc still reach
// the form first).
void TCheckBoxEdit::KeyDown(int& key, TShiftState shift) {
  TEdit::KeyDown(key, shift);
  switch (key) {
  case VK_DELETE:
  case VK_INSERT:
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
  case VK_HOME:
  case VK_END:
  case VK_PRIOR:
  case VK_NEXT:
    key = 0;
    break;
  default:
    break;
  }
}

void TCheckBoxEdit::KeyPress(QChar& key) {
  if (key == u' ') TEdit::KeyPress(key);
  if (key == u' ' && !ReadOnly()) SetChecked(!Checked());
  key = QChar();
}

} // namespace qx
