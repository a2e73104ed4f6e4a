/*
 * Wraps Qt's actions, menus and menu bar as components. Each item holds one QAction, which Add
 * places in a sub-menu or in the bar while Items keeps the order for Count and Item. A trigger of
 * the action, the opening of a sub-menu and a direct call all go through Click, which does nothing
 * for a disabled item. The lists do not own their items: parent, child and bar point at one
 * another, so each destructor clears the links that lead to it.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Keys.h"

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
  // The children live on without a parent; with the link left in place, their own destructors
  // would call Detach on a destroyed item.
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
  // A separator keeps its caption for the program but shows none: the style would draw
  // the text at the line's left.
  const bool separator = caption == u"-";
  ActionRef->setSeparator(separator);
  ActionRef->setText(separator ? QString() : caption);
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
  // Qt shows a check mark only on a checkable action. The action stays checkable afterwards, so a
  // user's click flips the mark before OnClick runs.
  ActionRef->setCheckable(true);
  ActionRef->setChecked(checked);
}

void TMenuItem::SetShortCut(const QKeySequence& shortcut) {
  ActionRef->setShortcut(shortcut);
  // A menu's shortcuts belong to its window: keys typed in a dialog over it stay the dialog's.
  ActionRef->setShortcutContext(Qt::WindowShortcut);
}

void TMenuItem::SetShortCut(int key, TShiftState shift) {
  ActionRef->setShortcut(key == 0 ? QKeySequence() : QKeySequence(QtModifiers(shift) | Qt::Key(QtKeyCode(key))));
  // In this context Qt does not fire the keys across the window, so they do not compete with the
  // form's own key handling.
  ActionRef->setShortcutContext(Qt::WidgetShortcut);
}

QKeySequence TMenuItem::ShortCut() const { return ActionRef->shortcut(); }

QString TMenuItem::Hint() const { return ActionRef->statusTip(); }
void TMenuItem::SetHint(const QString& hint) { ActionRef->setStatusTip(hint); }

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
  // Items may outlive the bar, and their destructors would otherwise erase themselves from a list
  // that is gone.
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
