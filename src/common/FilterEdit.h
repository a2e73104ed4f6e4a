#pragma once
// TFilterEdit: the text edit of the forms. Only the characters of ValidChars may be typed,
// a required field may not be left blank, Ctrl+L and Ctrl+U change the letter case of the
// text, and a refused key may beep.
//
// ValidChars is written "[item,item,...]": an item is one character, or a range "x..y"; a
// quote takes the next character literally ("','" is the comma); blanks between items are
// dropped, but an item that is a lone blank is the blank. "[]" lets every key through.

#include "common/ToolBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

class TFilterEdit : public TEdit {
public:
  explicit TFilterEdit(TComponent* owner);

  bool BeepOnInvalid = false;
  bool RequiredField = false;

  const QString& ValidChars() const { return ValidText; }
  // A text not enclosed in "[" and "]" is kept as "Invalid format " and the text, and the
  // keys allowed stay as they were.
  void SetValidChars(const QString& text);

  // The text trimmed, with its first letter and every letter after a blank in capitals.
  void CapitalizeFirst();

protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;

private:
  QString ValidText = QStringLiteral("[]");
  TCharSet Allowed; // empty: every key
};

} // namespace qx
