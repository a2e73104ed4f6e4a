#include "platform/sys/FolderRenamers.h"

#include "platform/sys/FilePermissions.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>

namespace qx {
namespace {

// Whether every member of group, those it lists and those whose own group it is, may already
// change the client: so they may where the client lets every member of the group read and
// write it, or where each of them is a user it lets. A user the client names whom the system
// does not know may be in any group: one it does not let change it makes the answer no.
bool EveryMemberMayChange(gid_t group, const ClientAccess& access) {
  if (access.EveryMemberMayReadAndWrite(group)) return true;
  for (const NamedAccess& named : access.Named)
    if (!named.IsGroup && !access.MayChange(uid_t(named.Id)) && !::getpwuid(uid_t(named.Id))) return false;
  const std::optional<std::vector<uid_t>> members = GroupMembers(group);
  return members && std::all_of(members->begin(), members->end(), [&](uid_t uid) { return access.MayChange(uid); });
}

} // namespace

bool OthersMayRenameIn(const QString& folder, const ClientAccess* client) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return true;
  // Besides the folder's owner and root, only those its bits or its list let write there may
  // rename what another user made, and nobody where the sticky bit is set.
  OtherWriters writers;
  if (ClientAccess folderAccess; !(st.st_mode & S_ISVTX)) {
    if (!ReadFolderAccess(folder, folderAccess)) return true;
    writers = OtherWritersOf(folderAccess);
  }
  // A folder of this user's or root's in which nobody else may rename needs nothing of the
  // client to be judged.
  const bool ownerTrusted = st.st_uid == 0 || st.st_uid == FileSystemUser();
  if (ownerTrusted && writers.None()) return false;
  // Those who may rename there and may already change the client gain nothing by swapping
  // its copies: a group folder whose clients are the group's needs no other place.
  if (!client || !(ownerTrusted || client->MayChange(st.st_uid))) return true;
  const auto mayChange = [&](uid_t uid) { return client->MayChange(uid); };
  const auto everyMember = [&](gid_t group) { return EveryMemberMayChange(group, *client); };
  return !std::all_of(writers.Users.begin(), writers.Users.end(), mayChange) ||
         !std::all_of(writers.Groups.begin(), writers.Groups.end(), everyMember) ||
         (writers.Everyone && !client->EveryoneMayReadAndWrite());
}

} // namespace qx
