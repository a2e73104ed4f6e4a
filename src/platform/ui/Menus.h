#pragma once
// TMainMenu and TMenuItem: the menu bar of a form. An item with sub-items opens a menu;
// a caption of "-" is a separator. Captions use "&" for the accelerator, "&&" for "&".

#include "platform/ui/Control.h"

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace qx {

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  QAction* Action() const { return ActionRef; }

  const QString& Caption() const { return CaptionText; }
  void SetCaption(const QString& caption);
  // An item keeps its enabled state while hidden (the toolkit reports hidden actions as
  // disabled).
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Checked() const;
  void SetChecked(bool checked);
  // A shortcut that runs the item from anywhere in the program.
  void SetShortCut(const QKeySequence& shortcut);
  // A Windows key code with its modifiers (key 0: none), shown beside the caption; the
  // form's own key handling runs it, as it does an action's shortcut.
  void SetShortCut(int key, TShiftState shift);
  QKeySequence ShortCut() const;
  // Shown in the status line while the item is highlighted.
  QString Hint() const;
  void SetHint(const QString& hint);
  int HelpContext = 0;
  int Tag = 0;

  // Adds a sub-item (the item becomes a sub-menu) and returns it.
  TMenuItem* Add(TMenuItem* item);
  int Count() const { return int(Items.size()); }
  TMenuItem* Item(int index) const { return Items[std::size_t(index)]; }
  TMenuItem* ParentItem() const { return ParentRef; }

  // Runs OnClick as a click of the user does (tests and keyboard shortcuts use it); an
  // item with sub-items is clicked each time its menu opens.
  void Click();
  TNotifyEvent OnClick;

private:
  void Detach(TMenuItem* child);

  QAction* ActionRef;
  QMenu* SubMenu = nullptr;
  TMenuItem* ParentRef = nullptr;
  class TMainMenu* MenuRef = nullptr; // set for the items of the menu bar itself
  std::vector<TMenuItem*> Items;
  QString CaptionText;
  bool IsEnabled = true;
  friend class TMainMenu;
};

class TMainMenu : public TComponent {
public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;

  QMenuBar* MenuBar() const { return Bar; }
  TMenuItem* Add(TMenuItem* item);
  int Count() const { return int(Items.size()); }
  TMenuItem* Item(int index) const { return Items[std::size_t(index)]; }

private:
  friend class TMenuItem;
  QMenuBar* Bar;
  std::vector<TMenuItem*> Items;
};

} // namespace qx
