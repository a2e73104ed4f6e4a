#pragma once
// TControlScrollBar: one scroll bar of a scroll box, the Windows way. Range is the length
// of the scrollable area (the box scrolls when it is longer than the client area), Position
// the offset of the visible part, from 0 to Range less the client length, and Increment the
// step of a line.

#include "platform/ui/StdCtrls.h"

class QScrollArea;
class QScrollBar;

namespace qx {

enum class TScrollBarKind { sbHorizontal, sbVertical };

class TControlScrollBar {
public:
  TControlScrollBar(TScrollBox& box, TScrollBarKind kind);

  int Range() const;
  void SetRange(int range);
  int Position() const;
  // Kept within 0 .. Range - client length.
  void SetPosition(int position);
  int Increment = 8;
  bool IsScrollBarVisible() const;
  // The bar's thickness when it is shown.
  int Size() const;
  // The box's client length along the bar (without the bars shown).
  int ClientLength() const;

private:
  QScrollBar* Bar() const;
  QScrollArea* Area;
  TScrollBarKind Kind;
};

// The thickness of the box's border, outer size less client size when no bar is shown.
int ScrollBoxBorder(const TScrollBox& box);

} // namespace qx
