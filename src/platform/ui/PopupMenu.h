#pragma once
// TPopupMenu: a context menu of menu items, opened by the right mouse button over the
// controls it is attached to. An item may be in a main menu and a pop-up menu at once.

#include "platform/ui/Menus.h"

#include <memory>

class QMenu;

namespace qx {

class TControl;

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  TMenuItem* Add(TMenuItem* item);
  int Count() const { return int(Items.size()); }
  TMenuItem* Item(int index) const { return Items[std::size_t(index)]; }
  // The control's context menu becomes this one.
  void AttachTo(TControl& control);

private:
  std::unique_ptr<QMenu> Menu;
  std::vector<TMenuItem*> Items;
};

} // namespace qx
