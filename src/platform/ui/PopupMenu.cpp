/*
 * Shows a QMenu filled with the actions of menu items when an attached control asks for its
 * context menu.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/ui/Control.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace qx {

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), Menu(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu() = default;

TMenuItem* TPopupMenu::Add(TMenuItem* item) {
  Items.push_back(item);
  Menu->addAction(item->Action());
  return item;
}

void TPopupMenu::AttachTo(TControl& control) {
  QWidget* widget = control.Widget();
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // The connection lives as long as the widget, which may outlast the menu; the guarded pointer
  // then reads null and nothing opens.
  QPointer<QMenu> menu = Menu.get();
  QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [menu, widget](const QPoint& at) {
    if (menu) menu->exec(widget->mapToGlobal(at));
  });
}

} // namespace qx
