/*
 * Wraps a QListWidget whose delegate draws items in tab-aligned columns. Painting and size hints
 * both take column positions from ColumnLeft, which steps through the tab stops with NextTabPixel,
 * so the drawn text and the scroll width follow the same stops. Changing the stops or the extent
 * therefore forces a new layout. The user's selections reach Click through the list's signals,
 * which the selecting and clearing setters block while they work.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/EventBridge.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qx {
namespace {

constexpr int DefaultTabStop = 32; // dialog units
constexpr int DialogUnitsPerChar = 4;

// Draws an item's tab-separated parts at the list box's columns.
class TabbedItemDelegate : public QStyledItemDelegate {
public:
  TabbedItemDelegate(const TListBox* box, QObject* parent) : QStyledItemDelegate(parent), Box(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // With the text removed, the style draws only the background, selection and other decoration;
    // the parts are drawn on top below.
    item.text.clear();
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QStringList parts = text.split(u'\t');
    for (int column = 0; column < parts.size(); ++column) {
      const int left = area.left() + Box->ColumnLeft(text, column);
      painter->drawText(QRect(left, area.top(), std::max(0, area.right() - left), area.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[column]);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data().toString();
    const QStringList parts = text.split(u'\t');
    // The item ends where its last part ends. split gives at least one part even for an empty
    // text, so back() is valid.
    const int width = Box->ColumnLeft(text, int(parts.size()) - 1) + option.fontMetrics.horizontalAdvance(parts.back());
    // Counting the extent in each item's width lets the list scroll that far even when its texts
    // are short.
    size.setWidth(std::max({size.width(), width, Box->HorizontalExtent()}));
    return size;
  }

private:
  const TListBox* Box;
};

} // namespace

TListBox::TListBox(TComponent* owner) : TWinControl(owner, new QListWidget()) {
  QListWidget* list = List();
  // The view does not own its delegate; making the list its parent ties its lifetime to the list.
  list->setItemDelegate(new TabbedItemDelegate(this, list));
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Double-clicks land on the list's viewport.
  list->viewport()->installEventFilter(new detail::EventBridge(this, list->viewport()));
  QObject::connect(list, &QListWidget::currentRowChanged, [this] {
    // A row that is current but not selected gives -1 here, so merely focusing the list is no
    // click.
    if (ItemIndex() >= 0) RunHandler([&] { Click(); });
  });
}

QListWidget* TListBox::List() const { return static_cast<QListWidget*>(Widget()); }

int TListBox::ItemCount() const { return List()->count(); }
// index must be within 0 .. ItemCount() - 1, as the item is used without a null check.
QString TListBox::Item(int index) const { return List()->item(index)->text(); }

int TListBox::AddItem(const QString& item) {
  List()->addItem(item);
  return ItemCount() - 1;
}

void TListBox::AddItems(const QStringList& items) { List()->addItems(items); }

void TListBox::ClearItems() {
  const QSignalBlocker block(List());
  List()->clear();
}

// The view makes its first row current when it takes the focus, without selecting it; only
// a selected row counts, as in a Windows list box.
int TListBox::ItemIndex() const {
  const QListWidgetItem* current = List()->currentItem();
  // With multiple selection this can be -1 while other rows are still selected; SelCount counts
  // those.
  return current && current->isSelected() ? List()->currentRow() : -1;
}

void TListBox::SetItemIndex(int index) {
  const QSignalBlocker block(List());
  List()->setCurrentRow(index);
}

void TListBox::SetMultiSelect(bool multiSelect) {
  QListWidget* list = List();
  // Returning when nothing changes also prevents a second connection, which would run Click twice
  // for one change.
  if (multiSelect == (list->selectionMode() == QAbstractItemView::ExtendedSelection)) return;
  list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  // The list serves as the connection's context object, which is how the disconnect below finds
  // the lambda.
  if (multiSelect)
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { RunHandler([&] { Click(); }); });
  else
    QObject::disconnect(list, &QListWidget::itemSelectionChanged, list, nullptr);
}

bool TListBox::Selected(int index) const {
  // item() gives null for an index out of range, which counts as not selected.
  const QListWidgetItem* item = List()->item(index);
  return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
  const QSignalBlocker block(List());
  if (QListWidgetItem* item = List()->item(index)) item->setSelected(selected);
}

int TListBox::SelCount() const { return int(List()->selectedItems().size()); }

void TListBox::SetTabStops(const std::vector<int>& dialogUnits) {
  TabStops = dialogUnits;
  // Item widths depend on the stops, so the size hints must be taken again before repainting.
  List()->doItemsLayout();
  List()->viewport()->update();
}

int TListBox::NextTabPixel(int x) const {
  const int charWidth = QFontMetrics(List()->font()).averageCharWidth();
  const auto pixels = [&](int units) {
    // Multiplying in 64 bits and capping at half the int range keeps huge stops from overflowing,
    // here and in the rounding below.
    return int(std::min<std::int64_t>(std::int64_t(units) * charWidth / DialogUnitsPerChar, std::numeric_limits<int>::max() / 2));
  };
  if (TabStops.size() > 1) {
    for (const int stop : TabStops)
      if (pixels(stop) > x) return pixels(stop);
    return x + QFontMetrics(List()->font()).horizontalAdvance(u' ');
  }
  // At least 1, since a stop of 0 would otherwise divide by zero.
  const int step = std::max(1, pixels(TabStops.empty() ? DefaultTabStop : TabStops.front()));
  // Rounds up to the next multiple, never staying at x: with 6-pixel characters the default step
  // is 32 * 6 / 4 = 48, so 50 and 48 both give 96.
  return (x / step + 1) * step;
}

int TListBox::ColumnLeft(const QString& item, int column) const {
  const QFontMetrics metrics(List()->font());
  const QStringList parts = item.split(u'\t');
  int x = 0;
  // Each part is measured from where the previous tab landed. A column beyond the last part gets
  // the last part's position.
  for (int i = 0; i < column && i + 1 < parts.size(); ++i) x = NextTabPixel(x + metrics.horizontalAdvance(parts[i]));
  return x;
}

void TListBox::SetHorizontalExtent(int pixels) {
  Extent = pixels;
  // The delegate's size hints include the extent, so they must be taken again.
  List()->doItemsLayout();
}

void TListBox::SetHorizontalScrollBar(bool shown) {
  List()->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace qx
