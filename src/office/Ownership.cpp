#include "office/Ownership.h"

#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Handover.h"
#include "office/Steps.h"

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

// Whether the folder st describes is one set-up made an office of: root's, its new files and
// folders the group's (set-group-ID), which the group may write and nobody else.
bool SetUpAsOffice(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & S_ISGID) && (st.st_mode & S_IWGRP) &&
         !(st.st_mode & S_IWOTH);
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

void GiveToRoot(const Arguments& args, Outcome& out) {
  const std::string& path = args[0];
  const std::string& name = args[1];
  const Pin pin = PinArgument(args[2]);
  const auto [officePath, copies] = SplitPath(path);
  if (!IsCopiesFolder(copies))
    throw UsageError("FOLDER is an office's Backup or Quarterly_Data");
  const auto user = UserId(name);
  if (!user) {
    out.Refused(path, "there is no user " + name);
    return;
  }
  if (*user == 0) throw UsageError("what is root's is root's already");
  // The folder is pinned as remove-second-names pins a file: it is the copies' folder open
  // below an office now, entered without following a link, and the folder the refusal judged
  // (its device and inode). What a user made anywhere else may be theirs alone, or reach out
  // of the office.
  FileDescriptor office(OpenGivenFolder(officePath));
  const auto officeSt = office.Fd >= 0 ? StatOf(office.Fd) : std::nullopt;
  const auto mount = office.Fd >= 0 ? MountOf(office.Fd) : std::nullopt;
  if (!officeSt || !mount)
    return out.Refused(officePath, std::string("no folder can be opened there: ") + std::strerror(errno));
  if (!SetUpAsOffice(*officeSt))
    return out.Refused(path, "the folder that holds it, " + officePath + ", is not set up as an office",
                       "the step gives to root only what a user made in an office's copies' folders");
  FileDescriptor folder(OpenFolderIn(office.Fd, copies));
  const auto st = folder.Fd >= 0 ? StatOf(folder.Fd) : std::nullopt;
  if (!st || !Pinned(*st, pin))
    return out.Refused(path, "it is not the folder " + args[2] + " any more",
                       "nothing was given: open the client again to see what it is now");
  // A disk mounted there, or a folder bind-mounted there, is no part of the office.
  if (MountOf(folder.Fd) != mount)
    return out.Refused(path, "another disk is mounted there", "the step changes nothing on another disk");
  Handover(office.Fd, officePath, *mount, *user, name, officeSt->st_gid).Entry(office.Fd, copies, path, folder.Fd, out);
}

} // namespace qx::office
