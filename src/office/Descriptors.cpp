/*
 * Opens, examines and lists files by descriptor, and turns paths and names into text for messages
 * and shell lines. A walk starts with OpenGivenFolder, the one open here that follows links, and
 * goes down a single name at a time through the openat calls. Failures come back as -1 or an empty
 * optional, with errno kept for the caller's message.
 */
#include "office/Descriptors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qx::office {

int OpenGivenFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int OpenFolderIn(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A pipe or a device can open here too, so the caller has to check the type with StatOf before
// treating it as a plain file.
int OpenFileIn(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenEntryIn(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::uint64_t> MountOf(int fd) {
  struct statx st {};
  // statx can succeed without filling in the mount, so the returned mask is checked as well;
  // otherwise a 0 would pass for a mount number.
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &st) != 0 || !(st.stx_mask & STATX_MNT_ID))
    return std::nullopt;
  return st.stx_mnt_id;
}

std::optional<struct stat> EntryIn(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> StatOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return st;
}

std::optional<std::vector<Listed>> EntriesIn(int folder) {
  // Opening "." anew gives the listing its own read position, which a dup would share with folder.
  // closedir later closes this descriptor and leaves the caller's open.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return std::nullopt;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    const int error = errno;
    ::close(own);
    errno = error;
    return std::nullopt;
  }
  std::vector<Listed> entries;
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({name, entry->d_ino, entry->d_type});
    // readdir gives null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  // A listing cut short by an error is dropped whole, so no caller takes it for complete.
  if (error != 0) {
    errno = error;
    return std::nullopt;
  }
  return entries;
}

// seen is left untouched when the result is Gone.
AtName LookAgainAt(int folder, const std::string& name, mode_t wanted, struct stat& seen) {
  const auto st = EntryIn(folder, name);
  if (!st) return AtName::Gone;
  seen = *st;
  return (st->st_mode & S_IFMT) == wanted ? AtName::Changed : AtName::Other;
}

// A root folder of mode 0755 passes; 0775 and 1777 do not.
bool OnlyRootWritesIn(const struct stat& st) { return st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH)); }

// Inode numbers are unique only within one device, so both are compared.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string KindOf(const struct stat& st) {
  switch (st.st_mode & S_IFMT) {
  case S_IFLNK: return "a link";
  case S_IFDIR: return "a folder";
  case S_IFREG: return "a plain file";
  case S_IFIFO: return "a pipe";
  case S_IFSOCK: return "a socket";
  default: return "a device";
  }
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ShellWord(const std::string& text) {
  // Empty text is quoted too, as '', or the argument would vanish from the line.
  const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789_./-") == std::string::npos;
  return plain ? text : ShellQuoted(text);
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  // Trailing slashes go first, but a lone "/" stays: "/srv/a/" gives "/srv" and "a", "/a" gives
  // "/" and "a", "a" gives "." and "a", and "/" gives "/" and an empty name.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return {".", trimmed};
  return {slash == 0 ? "/" : trimmed.substr(0, slash), trimmed.substr(slash + 1)};
}

} // namespace qx::office
