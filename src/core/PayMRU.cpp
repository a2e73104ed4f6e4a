/*
 * Keeps the list of recent clients at a fixed length and copies it into the menu.
 */
#include "core/PayMRU.h"

#include "common/ToolBox.h"
#include "platform/ui/Menus.h"

namespace qx {

QStringList RecentFileList;
RecentFilesMenuItems RecentFilesMenu;

void AddRecentFile(const QString& path) {
  // Runs from the end so that a removal shifts no entry still to be looked at.
  for (qsizetype i = RecentFileList.size() - 1; i >= 0; --i)
    if (RecentFileList[i].compare(path, Qt::CaseInsensitive) == 0) RecentFileList.removeAt(i);
  while (RecentFileList.size() > RecentFileCount - 1) RecentFileList.removeLast();
  while (RecentFileList.size() < RecentFileCount - 1) RecentFileList.append(QString());
  // After the cutting and padding nine entries stand here, so the list has ten again.
  RecentFileList.prepend(path);
}

void RefreshRecentFilesMenu() {
  if (!RecentFilesMenu.SubMenu) return;
  for (int i = 0; i < RecentFileCount; ++i) {
    TMenuItem* item = RecentFilesMenu.Items[std::size_t(i)];
    const QString entry = i < RecentFileList.size() ? RecentFileList[i] : QString();
    item->SetCaption("&" + QString::number(i) + " " + DoubleAmpersands(entry));
    item->SetVisible(!entry.isEmpty());
  }
  RecentFilesMenu.SubMenu->SetEnabled(RecentFilesMenu.Items[0]->Visible());
}

} // namespace qx
