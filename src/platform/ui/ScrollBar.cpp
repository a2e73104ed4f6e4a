/*
 * Reads and sets one direction of a scroll box through its QScrollArea, keeping no position or
 * range of its own: the range is the inner widget's length and the position is the Qt bar's value.
 */
#include "platform/ui/ScrollBar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace qx {

TControlScrollBar::TControlScrollBar(TScrollBox& box, TScrollBarKind kind)
    : Area(static_cast<QScrollArea*>(box.Widget())), Kind(kind) {}

QScrollBar* TControlScrollBar::Bar() const {
  return Kind == TScrollBarKind::sbHorizontal ? Area->horizontalScrollBar() : Area->verticalScrollBar();
}

int TControlScrollBar::Range() const {
  const QWidget* inner = Area->widget();
  return Kind == TScrollBarKind::sbHorizontal ? inner->width() : inner->height();
}

int TControlScrollBar::ClientLength() const {
  const QWidget* view = Area->viewport();
  return Kind == TScrollBarKind::sbHorizontal ? view->width() : view->height();
}

void TControlScrollBar::SetRange(int range) {
  QWidget* inner = Area->widget();
  range = std::max(range, 0);
  if (Kind == TScrollBarKind::sbHorizontal) inner->resize(range, inner->height());
  else inner->resize(inner->width(), range);
  // The bar follows at once, also while the box is not on the screen.
  Bar()->setRange(0, std::max(0, range - ClientLength()));
}

int TControlScrollBar::Position() const { return Bar()->value(); }

void TControlScrollBar::SetPosition(int position) {
  // The last position shows the end of the range: with a range of 500 and a client length of 200,
  // a position of 450 becomes 300. When the range is shorter than the client length the limit is
  // 0.
  Bar()->setValue(std::clamp(position, 0, std::max(0, Range() - ClientLength())));
}

bool TControlScrollBar::IsScrollBarVisible() const { return Bar()->isVisible(); }

int TControlScrollBar::Size() const {
  return Area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Bar());
}

int ScrollBoxBorder(const TScrollBox& box) { return 2 * static_cast<QScrollArea*>(box.Widget())->frameWidth(); }

} // namespace qx
