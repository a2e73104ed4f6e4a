#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Ownership.h"
#include "office/Steps.h"
#include "platform/sys/FilePin.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::office {

namespace {

// The folders set-up keeps in the office for the clients' copies.
const char* const CopiesFolders[] = {"Backup", "Quarterly_Data"};

// Opens the folder at path, as root names it, making it and the folders missing above it,
// each made one entered by its name in the folder above without following a link; -1 with
// errno where it cannot.
int OpenOrMakeFolder(const std::string& path, Outcome& out) {
  const int found = OpenGivenFolder(path);
  if (found >= 0 || errno != ENOENT) return found;
  FileDescriptor folder(OpenGivenFolder(path[0] == '/' ? "/" : "."));
  std::string reached = path[0] == '/' ? "" : ".";
  for (std::size_t start = 0; folder.Fd >= 0 && start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    reached += "/" + name;
    int next = ::openat(folder.Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
      if (::mkdirat(folder.Fd, name.c_str(), 0755) == 0)
        out.Changed(reached + " made");
      else if (errno != EEXIST)
        return -1;
      next = OpenFolderIn(folder.Fd, name);
    }
    folder.Reset(next);
  }
  return folder.Release();
}

// Gives the folder open at fd (at path) group and mode, where it is a folder of root's in
// mount; else says why not, and todo, what root may do.
void GiveFolder(int fd, const std::string& path, gid_t group, const std::string& groupName, mode_t mode,
                std::uint64_t mount, const std::string& todo, Outcome& out) {
  const auto st = StatOf(fd);
  if (!st) {
    out.Refused(path, std::string("it cannot be read: ") + std::strerror(errno));
  } else if (MountOf(fd) != mount) {
    out.Refused(path, "another disk is mounted there", "the step changes nothing on another disk");
  } else if (st->st_uid != 0) {
    out.Refused(path, "a folder of " + Whose(st->st_uid) + ", not root's", todo);
  } else {
    GiveGroupAndMode(fd, path, *st, group, groupName, mode, out);
  }
}

// The copies' folder name in the office (open at office, at path): made where missing, and
// given the group where it is a folder of root's.
void SetUpCopiesFolder(int office, const std::string& path, const std::string& name, gid_t group,
                       const std::string& groupName, std::uint64_t mount, Outcome& out) {
  const std::string at = path + "/" + name;
  if (::mkdirat(office, name.c_str(), 0700) == 0)
    out.Changed(at + " made");
  else if (errno != EEXIST)
    return out.Refused(at, std::string("it cannot be made: ") + std::strerror(errno));
  // What is refused, and the inode its way on moves aside, is what the open found, or what
  // stands there after an open that found no folder, where that is no folder either.
  FileDescriptor folder(OpenFolderIn(office, name));
  struct stat seen {};
  if (folder.Fd >= 0) {
    if (const auto st = StatOf(folder.Fd)) seen = *st;
    else return out.Refused(at, std::string("it cannot be read: ") + std::strerror(errno));
  } else {
    switch (LookAgainAt(office, name, S_IFDIR, seen)) {
    case AtName::Gone: return out.Refused(at, "it was removed while the step ran", "run set-up again");
    case AtName::Changed: return out.Refused(at, "it changed while the step looked at it", "run set-up again");
    case AtName::Other: break;
    }
  }
  if (folder.Fd < 0) return RefuseNoCopiesFolder(path, name, seen, out);
  GiveFolder(folder.Fd, at, group, groupName, 02770, mount, MoveCopiesFolderAside(path, name, seen), out);
}

// Whether the table st describes is one that a clerk's first open made: the group's, which the
// group may read and write, as the program makes it in the program's folder.
bool MadeByAClerk(const struct stat& st, gid_t group) {
  return st.st_gid == group && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
}

// Gives the group every tax table QUILLEX.* in the program's folder (open at program, at
// path) that is a plain file of root's with one name, and lets the group write it; a table a
// clerk made is left as it is where the group may read and write it.
void SetUpTables(int program, const std::string& path, gid_t group, const std::string& groupName,
                 std::uint64_t mount, Outcome& out) {
  const auto entries = EntriesIn(program);
  if (!entries) return out.Refused(path, std::string("its entries cannot be read: ") + std::strerror(errno));
  for (const Listed& entry : *entries) {
    const std::string& name = entry.Name;
    if (name.rfind("QUILLEX.", 0) != 0) continue;
    const std::string at = path + "/" + name;
    FileDescriptor table(OpenFileIn(program, name));
    struct stat seen {};
    const AtName there = table.Fd >= 0 ? AtName::Other : LookAgainAt(program, name, S_IFREG, seen);
    const auto st = table.Fd >= 0 ? StatOf(table.Fd) : std::optional<struct stat>(seen);
    if (there == AtName::Gone || !st) continue; // gone
    if (there == AtName::Changed)
      out.Refused(at, "it changed while the step looked at it", "run set-up again");
    else if (table.Fd < 0 || !S_ISREG(st->st_mode))
      out.Refused(at, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a table",
                  "the program takes no such file for a table: its owner or root removes it");
    else if (st->st_nlink != 1)
      out.Refused(at, "a table with another name", "remove the other names (" +
                  Invocation("remove-second-names", {at, FilePin(*st)}) + ")");
    else if (MountOf(table.Fd) != mount)
      out.Refused(at, "another disk is mounted there", "the step changes nothing on another disk");
    else if (st->st_uid != 0 && !MadeByAClerk(*st, group))
      out.Refused(at, Whose(st->st_uid) + ", not root's", "the step changes only root's tables");
    else if (st->st_uid != 0)
      continue; // the group's already
    else
      GiveGroupAndMode(table.Fd, at, *st, group, groupName, (st->st_mode & 07777) | S_IWGRP, out);
  }
}

} // namespace

bool IsCopiesFolder(const std::string& name) {
  return std::any_of(std::begin(CopiesFolders), std::end(CopiesFolders),
                     [&](const char* copies) { return name == copies; });
}

std::string MoveCopiesFolderAside(const std::string& path, const std::string& name, const struct stat& seen) {
  return "move it aside (" + Invocation("move-aside", {path, name, FilePin(seen)}) +
         ") and run set-up again, which makes a new folder";
}

void RefuseNoCopiesFolder(const std::string& path, const std::string& name, const struct stat& seen, Outcome& out) {
  out.Refused(path + "/" + name, KindOf(seen) + " of " + Whose(seen.st_uid) + ", not a folder",
              MoveCopiesFolderAside(path, name, seen));
}

void SetUp(const Arguments& args, Outcome& out) {
  const std::string &path = args[0], &groupName = args[1], &programPath = args[2];
  const auto group = GroupId(groupName);
  if (!group)
    return out.Refused("the office", "there is no group " + groupName,
                       "make it (groupadd " + ShellWord(groupName) + ")");
  FileDescriptor office(OpenOrMakeFolder(path, out));
  const auto mount = office.Fd >= 0 ? MountOf(office.Fd) : std::nullopt;
  if (!mount) {
    out.Refused(path, std::string("no folder can be made or opened there: ") + std::strerror(errno));
  } else {
    // The step that gives to root what a clerk made takes only an office's copies' folders:
    // the folder root names here is given to root by hand, its name being root's to give.
    GiveFolder(office.Fd, path, *group, groupName, 02770, *mount,
               "give it to root (chown root " + ShellQuoted(path) + "), or name a folder of root's, and run set-up again",
               out);
    for (const char* name : CopiesFolders) SetUpCopiesFolder(office.Fd, path, name, *group, groupName, *mount, out);
  }
  FileDescriptor program(OpenGivenFolder(programPath));
  const auto programMount = program.Fd >= 0 ? MountOf(program.Fd) : std::nullopt;
  if (!programMount)
    return out.Refused(programPath, std::string("no folder can be opened there: ") + std::strerror(errno));
  GiveFolder(program.Fd, programPath, *group, groupName, 03775, *programMount,
             "the program's folder is root's: build the program as root", out);
  SetUpTables(program.Fd, programPath, *group, groupName, *programMount, out);
}

} // namespace qx::office
