#pragma once
// TStatusBar: a panel showing one simple text. It aligns itself to the bottom of what it is
// put on, the line along the bottom of a form; a tool bar places it in its row instead.

#include "platform/ui/Control.h"

class QLabel;

namespace qx {

class TStatusBar : public TWinControl {
public:
  explicit TStatusBar(TComponent* owner);
  QString SimpleText() const;
  void SetSimpleText(const QString& text);

private:
  QLabel* Text;
};

} // namespace qx
