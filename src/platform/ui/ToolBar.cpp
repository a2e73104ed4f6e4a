/*
 * Lays the visible controls of a bar out in one left-to-right row, keeping each control's own
 * width.
 */
#include "platform/ui/ToolBar.h"

#include <QFrame>

namespace qx {

namespace {
// Space before the first control and above every control.
constexpr int Indent = 2;
constexpr int SeparatorWidth = 8;
} // namespace

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner, new QFrame()) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  TabStop = false;
  SetHeight(29);
  SetAlign(TAlign::alTop);
}

void TToolBar::AddSeparator() {
  auto* line = new QFrame();
  line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  auto* separator = new TControl(this, line);
  separator->SetWidth(SeparatorWidth);
  // Leaves the indent free above and below: 29 - 2 * 2 = 25 at the initial height.
  separator->SetHeight(Height() - 2 * Indent);
  separator->SetParent(this);
}

void TToolBar::AlignControls() {
  int left = Indent;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = ControlAt(i);
    // Hidden controls take no room: visible widths 23, 8 and 23 start at 2, 25 and 33.
    if (!c->Visible()) continue;
    PlaceChild(*c, left, Indent);
    left += c->Width();
  }
}

} // namespace qx
