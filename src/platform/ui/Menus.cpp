#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace qx {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), ActionRef(new QAction()) {
  QObject::connect(ActionRef, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem() {
  if (ParentRef) ParentRef->Detach(this);
  if (MenuRef) MenuRef->Items.erase(std::remove(MenuRef->Items.begin(), MenuRef->Items.end(), this), MenuRef->Items.end());
  for (TMenuItem* child : Items) child->ParentRef = nullptr;
  delete SubMenu;
  delete ActionRef;
}

void TMenuItem::Detach(TMenuItem* child) {
  Items.erase(std::remove(Items.begin(), Items.end(), child), Items.end());
  if (SubMenu) SubMenu->removeAction(child->ActionRef);
}

void TMenuItem::SetCaption(const QString& caption) {
  CaptionText = caption;
  ActionRef->setSeparator(caption == "-");
  ActionRef->setText(caption);
}

bool TMenuItem::Enabled() const { return IsEnabled; }

void TMenuItem::SetEnabled(bool enabled) {
  IsEnabled = enabled;
  ActionRef->setEnabled(enabled);
}
bool TMenuItem::Visible() const { return ActionRef->isVisible(); }
void TMenuItem::SetVisible(bool visible) { ActionRef->setVisible(visible); }
bool TMenuItem::Checked() const { return ActionRef->isChecked(); }

void TMenuItem::SetChecked(bool checked) {
  ActionRef->setCheckable(true);
  ActionRef->setChecked(checked);
}

void TMenuItem::SetShortCut(const QKeySequence& shortcut) {
  ActionRef->setShortcut(shortcut);
  // A menu's shortcuts belong to its window: keys typed in a dialog over it stay the dialog's.
  ActionRef->setShortcutContext(Qt::WindowShortcut);
}

QKeySequence TMenuItem::ShortCut() const { return ActionRef->shortcut(); }

TMenuItem* TMenuItem::Add(TMenuItem* item) {
  if (!SubMenu) {
    SubMenu = new QMenu();
    ActionRef->setMenu(SubMenu);
    // Opening a sub-menu clicks its item, so that its handler can set up the entries first.
    QObject::connect(SubMenu, &QMenu::aboutToShow, [this] { Click(); });
  }
  item->ParentRef = this;
  Items.push_back(item);
  SubMenu->addAction(item->ActionRef);
  return item;
}

void TMenuItem::Click() {
  if (!Enabled()) return;
  if (OnClick) RunHandler([&] { OnClick(this); });
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), Bar(new QMenuBar()) { Bar->setNativeMenuBar(false); }

TMainMenu::~TMainMenu() {
  for (TMenuItem* item : Items) item->MenuRef = nullptr;
  delete Bar;
}

TMenuItem* TMainMenu::Add(TMenuItem* item) {
  item->MenuRef = this;
  Items.push_back(item);
  Bar->addAction(item->ActionRef);
  return item;
}

} // namespace qx
