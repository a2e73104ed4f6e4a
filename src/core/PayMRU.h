#pragma once
// The ten most recent client files, most recent first, and their menu.

#include <QStringList>

#include <array>

namespace qx {

class TMenuItem;

constexpr int RecentFileCount = 10;

// Ten entries; empty texts are free slots. Empty until start-up loads it.
extern QStringList RecentFileList;

// The "Recent Clients" submenu and its ten items, created by the main window.
struct RecentFilesMenuItems {
  TMenuItem* SubMenu = nullptr;
  std::array<TMenuItem*, RecentFileCount> Items{};
};
extern RecentFilesMenuItems RecentFilesMenu;

// Puts path at the top of the list; an entry equal to it (without regard to case) moves.
void AddRecentFile(const QString& path);
// Shows the list in the ten menu items; the submenu is enabled when the first is shown.
void RefreshRecentFilesMenu();

} // namespace qx
