#include "office/Ownership.h"

#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Steps.h"
#include "office/Walk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qx::office {

namespace {

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
  return text;
}

// Gives the entry open at fd (at path; a link itself where fd was opened at one) to root,
// where fd shows it is still user's and in mount.
void GiveEntryToRoot(int fd, const std::string& path, uid_t user, const std::string& name, std::uint64_t mount,
                     Outcome& out) {
  const auto st = StatOf(fd);
  if (!st || st->st_uid != user) return; // gone, or no longer theirs
  if (MountOf(fd) != mount) {
    out.Refused(path, "the top of another disk mounted there, " + name + "'s", "the step passes over other disks");
    return;
  }
  if (::fchownat(fd, "", 0, static_cast<gid_t>(-1), AT_EMPTY_PATH) != 0)
    out.Refused(path, std::string("it cannot be given to root: ") + std::strerror(errno));
  else
    out.Changed(path + " given to root (was " + name + "'s)");
}

} // namespace

void GiveGroupAndMode(int fd, const std::string& path, const struct stat& st, gid_t group, const std::string& groupName,
                      mode_t mode, Outcome& out) {
  std::string given;
  if (st.st_gid != group) {
    if (::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
      out.Refused(path, "its group cannot be given: " + std::string(std::strerror(errno)));
      return;
    }
    given = "group " + groupName;
  }
  // A new group takes the set-user-ID and set-group-ID bits off a file: the mode is read again.
  const auto now = StatOf(fd);
  if (!now) {
    out.Refused(path, std::string("it cannot be read: ") + std::strerror(errno));
    return;
  }
  if ((now->st_mode & 07777) != mode) {
    if (::fchmod(fd, mode) != 0) {
      out.Refused(path, "its mode cannot be given: " + std::string(std::strerror(errno)));
      return;
    }
    given += (given.empty() ? "" : " and ") + std::string("mode ") + Octal(mode);
  }
  if (!given.empty()) out.Changed(path + " given " + given);
}

void GiveToRootIn(int folder, const std::string& path, uid_t user, const std::string& name, Outcome& out) {
  const auto mount = MountOf(folder);
  if (!mount) {
    out.Refused(path, std::string("its mount cannot be read: ") + std::strerror(errno));
    return;
  }
  GiveEntryToRoot(folder, path, user, name, *mount, out);
  WalkMount(folder, path, *mount, out, [&](const Found& found) {
    if (found.Seen.st_uid != user) return;
    FileDescriptor entry(OpenEntryIn(found.Folder, found.Name));
    if (entry.Fd >= 0) GiveEntryToRoot(entry.Fd, found.Path, user, name, *mount, out);
  });
}

void GiveToRoot(const Arguments& args, Outcome& out) {
  const std::string& path = args[0];
  const std::string& name = args[1];
  const ino_t inode = InodeArgument(args[2]);
  const auto [officePath, copies] = SplitPath(path);
  if (copies != "Backup" && copies != "Quarterly_Data")
    throw UsageError("FOLDER is an office's Backup or Quarterly_Data");
  const auto user = UserId(name);
  if (!user) {
    out.Refused(path, "there is no user " + name);
    return;
  }
  if (*user == 0) throw UsageError("what is root's is root's already");
  // The folder is pinned as remove-second-names pins a file: it is the copies' folder open
  // below the office now, entered without following a link, and the folder the refusal judged
  // (its inode).
  FileDescriptor office(OpenGivenFolder(officePath));
  const auto officeSt = office.Fd >= 0 ? StatOf(office.Fd) : std::nullopt;
  if (!officeSt) {
    out.Refused(officePath, std::string("no folder can be opened there: ") + std::strerror(errno));
    return;
  }
  if (officeSt->st_uid != 0 || !(officeSt->st_mode & S_ISGID)) {
    out.Refused(officePath, "no folder set up as an office (a folder of root's whose new files are its group's)",
                "the step gives to root only what is in an office's copies' folders");
    return;
  }
  FileDescriptor folder(OpenFolderIn(office.Fd, copies));
  const auto st = folder.Fd >= 0 ? StatOf(folder.Fd) : std::nullopt;
  if (!st || st->st_ino != inode) {
    out.Refused(path, "it is not the folder of inode " + args[2] + " any more",
                "nothing was given: open the client again to see what it is now");
    return;
  }
  if (MountOf(folder.Fd) != MountOf(office.Fd)) {
    out.Refused(path, "another disk is mounted there", "the step changes nothing on another disk");
    return;
  }
  GiveToRootIn(folder.Fd, path, *user, name, out);
}

} // namespace qx::office
