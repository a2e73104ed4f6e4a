#include "office/GroupPrograms.h"

#include "office/Descriptors.h"
#include "office/Mounts.h"
#include "office/Walk.h"

#include <cerrno>
#include <cstring>

namespace qx::office {

namespace {

bool GroupProgramOf(const struct stat& st, uid_t user, gid_t group) {
  return S_ISREG(st.st_mode) && st.st_uid == user && st.st_gid == group &&
         (st.st_mode & (S_ISGID | S_IXGRP)) == (S_ISGID | S_IXGRP);
}

// Takes the bit off each program of the user's of group below the folder open at top (at
// path), within its mount.
void TakeBitOffBelow(int top, const std::string& path, uid_t user, gid_t group, const FolderIds& office,
                     Outcome& out) {
  const auto mount = MountOf(top);
  if (!mount) return out.Refused(path, std::string("its mount cannot be read: ") + std::strerror(errno));
  WalkMount(top, path, *mount, out, [&](const Found& found) {
    if (!GroupProgramOf(found.Seen, user, group)) return true;
    FileDescriptor file(OpenFileIn(found.Folder, found.Name));
    const auto st = file.Fd >= 0 ? StatOf(file.Fd) : std::nullopt;
    if (!st || !GroupProgramOf(*st, user, group) || MountOf(file.Fd) != mount) return true;
    if (::fchmod(file.Fd, st->st_mode & 07777 & ~S_ISGID) != 0)
      out.Refused(found.Path, std::string("its set-group-ID bit cannot be taken off: ") + std::strerror(errno));
    else
      out.Changed(found.Path + ": set-group-ID bit taken off");
    return true;
  }, nullptr, &office, user);
}

} // namespace

void TakeGroupBitOff(const std::vector<std::string>& disks, uid_t user, gid_t group, const FolderIds& office,
                     Outcome& out) {
  if (!disks.empty()) {
    for (const std::string& disk : disks) {
      FileDescriptor top(OpenGivenFolder(disk));
      if (top.Fd < 0)
        out.Refused(disk, std::string("no folder can be opened there: ") + std::strerror(errno));
      else
        TakeBitOffBelow(top.Fd, disk, user, group, office, out);
    }
    return;
  }
  const auto mounts = Mounts();
  if (!mounts) return out.Refused("the machine's disks", "the list of mounts cannot be read");
  for (const Mount& disk : LocalDisks(*mounts)) {
    // A disk that another is mounted over is reached by no path, so no program on it is
    // started by its name: it is passed over.
    FileDescriptor top(OpenGivenFolder(disk.Top));
    if (top.Fd >= 0 && MountOf(top.Fd) == disk.Id) TakeBitOffBelow(top.Fd, disk.Top, user, group, office, out);
  }
}

} // namespace qx::office
