#pragma once
// TStatusBar: the line along the bottom of a window showing one simple text.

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
