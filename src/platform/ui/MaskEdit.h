#pragma once
// TMaskEdit: a one-line edit whose text follows an edit mask, written the Windows way as
// "body;save;blank". In the body "0" is a digit that must be typed, "9" a digit that may be
// left out, "!" is accepted and ignored, "\" makes the next character a literal and every
// other character is a literal that the caret steps over. The text always holds the
// literals, and the blank character (the third field; "_" when missing) in every position
// not typed, so an empty date mask "!99/99/9999;1; " reads "  /  /    ".

#include "platform/ui/StdCtrls.h"

namespace qx {

class TMaskEdit : public TEdit {
public:
  explicit TMaskEdit(TComponent* owner);

  const QString& EditMask() const { return Mask; }
  void SetEditMask(const QString& mask);

  QString Text() const override;

private:
  QString Mask;
};

} // namespace qx
