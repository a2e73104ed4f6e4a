#include "office/Handover.h"

#include "office/Descriptors.h"
#include "office/GroupWrite.h"
#include "office/Steps.h"
#include "office/Walk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace qx::office {

namespace {

// Whether name in folder is the file st describes.
bool StillAt(int folder, const std::string& name, const struct stat& st) {
  const auto seen = EntryIn(folder, name);
  return seen && SameFile(*seen, st);
}

} // namespace

Handover::Handover(int top, const std::string& topPath, std::uint64_t mount, uid_t user, const std::string& name,
                   gid_t group)
    : Top(top), TopPath(topPath), Mount(mount), User(user), Name(name), Group(group) {}

void Handover::Walk(int folder, const std::string& path, bool office, Outcome& out) {
  // What the user owns below is handed over whatever became of the folder itself.
  HandOver(-1, {}, path, folder, out);
  WalkEveryFolder(folder, path, Mount, out, [&](const Found& found) {
    const bool copies = office && found.Folder == folder && IsCopiesFolder(found.Name);
    if (found.Seen.st_uid != User && !copies) return true;
    // What is handed over, or named, is what the walk found at the name: the user's file that a
    // clerk moved away meanwhile is in another folder now, which the walk may have passed.
    FileDescriptor entry(OpenEntryIn(found.Folder, found.Name));
    const auto st = entry.Fd >= 0 ? StatOf(entry.Fd) : std::nullopt;
    if (!st || !SameFile(*st, found.Seen)) {
      out.Refused(found.Path, "moved or removed meanwhile", "run the step again");
      return false;
    }
    if (copies && !S_ISDIR(st->st_mode)) {
      RefuseNoCopiesFolder(TopPath, found.Name, *st, out);
      return false;
    }
    return found.Seen.st_uid != User || HandOver(found.Folder, found.Name, found.Path, entry.Fd, out);
  });
}

void Handover::Entry(int folder, const std::string& name, const std::string& path, int fd, Outcome& out) {
  // Moved out, it has been handed over with what it holds.
  if (HandOver(folder, name, path, fd, out)) Below(fd, path, out);
}

bool Handover::HandOver(int parent, const std::string& name, const std::string& path, int fd, Outcome& out) {
  const auto st = StatOf(fd);
  if (!st || st->st_uid != User) return true; // gone, or no longer theirs
  if (MountOf(fd) != Mount) {
    out.Refused(path, "the top of another disk mounted there, " + Name + "'s", "the step passes over other disks");
    return false;
  }
  if (!S_ISDIR(st->st_mode) && st->st_nlink != 1) {
    RefuseSecondName(path, *st, out);
    return false;
  }
  if (S_ISLNK(st->st_mode)) {
    if (GiveToRoot(fd, path, out)) out.Changed(path + " given to root (was " + Name + "'s)");
    return true;
  }
  // The group is let write it before root takes it, so that no moment shows a file of root's
  // that only root may change; and once more after, as the user may have changed its mode
  // meanwhile, which only root can now.
  std::string why;
  GroupWrite before = LetGroupWrite(fd, Group, why);
  GroupWrite after = before;
  if (before != GroupWrite::NotForTheGroup && before != GroupWrite::Failed) {
    if (!GiveToRoot(fd, path, out)) return false;
    after = LetGroupWrite(fd, Group, why);
  }
  switch (after) {
  case GroupWrite::Writes:
  case GroupWrite::Given:
    out.Changed(path + " given to root (was " + Name + "'s)" +
                (before == GroupWrite::Given || after == GroupWrite::Given ? ", the office group may write it" : ""));
    return true;
  case GroupWrite::Failed:
    break;
  case GroupWrite::NotForTheGroup:
    if (parent < 0) {
      why += "; the step moves no folder it was given";
    } else {
      MoveOut(parent, name, path, fd, *st, why, out);
      return false;
    }
    break;
  }
  // What root took and the group may not write is given back: it is no file of root's.
  if (before != GroupWrite::NotForTheGroup && before != GroupWrite::Failed &&
      ::fchownat(fd, "", User, static_cast<gid_t>(-1), AT_EMPTY_PATH) != 0)
    why += std::string(", and it cannot be given back to ") + Name + ": " + std::strerror(errno);
  out.Refused(path, why);
  return false;
}

void Handover::MoveOut(int parent, const std::string& name, const std::string& path, int fd, const struct stat& st,
                       const std::string& why, Outcome& out) {
  const int aside = RootsAlone(out);
  if (aside < 0)
    return out.Refused(path, why + ", and no folder of root's alone can be made to move it to", "it stays " +
                       Name + "'s");
  std::string moved = name;
  int renamed = ::renameat2(parent, name.c_str(), aside, moved.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EEXIST) {
    moved = name + "." + std::to_string(st.st_ino);
    renamed = ::renameat2(parent, name.c_str(), aside, moved.c_str(), RENAME_NOREPLACE);
  }
  if (renamed != 0)
    return out.Refused(path, why + ", and it cannot be moved to " + AsidePath + ": " + std::strerror(errno),
                       "it stays " + Name + "'s");
  const std::string movedPath = AsidePath + "/" + moved;
  // A clerk who may write in its folder may have put another file at its name meanwhile: that
  // is put back.
  if (!StillAt(aside, moved, st)) {
    if (::renameat2(aside, moved.c_str(), parent, name.c_str(), RENAME_NOREPLACE) == 0)
      return out.Refused(path, "another file was put at its name while the step ran", "run the step again");
    return out.Refused(movedPath, "moved there from " + path + ", but it is another file that was put at that name "
                       "while the step ran, and it cannot be put back: " + std::strerror(errno),
                       "move it back by hand");
  }
  const auto now = StatOf(fd);
  if ((now && now->st_uid == 0) || GiveToRoot(fd, movedPath, out))
    out.Changed(path + " moved to " + movedPath + " and given to root (was " + Name + "'s): " + why);
  if (!S_ISDIR(st.st_mode)) return;
  // What the folder holds is out of every clerk's reach with it, and root's as the rest.
  FileDescriptor folder(OpenFolderIn(aside, moved));
  const auto opened = folder.Fd >= 0 ? StatOf(folder.Fd) : std::nullopt;
  if (!opened || !SameFile(*opened, st)) return;
  WalkMount(folder.Fd, movedPath, Mount, out, [&](const Found& found) {
    if (found.Seen.st_uid != User) return true;
    FileDescriptor entry(OpenEntryIn(found.Folder, found.Name));
    const auto seen = entry.Fd >= 0 ? StatOf(entry.Fd) : std::nullopt;
    if (seen && !S_ISDIR(seen->st_mode) && seen->st_nlink != 1)
      RefuseSecondName(found.Path, *seen, out);
    else if (seen && GiveToRoot(entry.Fd, found.Path, out))
      out.Changed(found.Path + " given to root (was " + Name + "'s)");
    return true;
  });
}

int Handover::RootsAlone(Outcome& out) {
  if (Aside.Fd >= 0 || AsideFailed) return Aside.Fd;
  // A clerk may make or rename entries in the top folder: the folder is one of root's alone
  // that a step made there before (no clerk can make one, nor move one there from another
  // folder), or one made under a name nothing has; either is used only where what is opened
  // at that name is root's alone. So a step run again makes no new folder.
  int error = 0;
  for (int n = 1; n <= 100 && Aside.Fd < 0; ++n) {
    std::string name = "left-by-" + Name;
    if (n > 1) name.append(".").append(std::to_string(n));
    const bool made = ::mkdirat(Top, name.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
      error = errno;
      break;
    }
    FileDescriptor folder(OpenFolderIn(Top, name));
    const auto st = folder.Fd >= 0 ? StatOf(folder.Fd) : std::nullopt;
    if (st && st->st_uid == 0 && (st->st_mode & 0077) == 0 && MountOf(folder.Fd) == Mount) {
      Aside.Reset(folder.Release());
      AsidePath = TopPath + "/" + name;
      if (made) out.Changed(AsidePath + " made, a folder of root's alone, for what the office group may not read");
    }
  }
  if (Aside.Fd < 0) {
    AsideFailed = true;
    out.Refused(TopPath + "/left-by-" + Name, std::string("no folder of root's alone can be made there") +
                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
  return Aside.Fd;
}

bool Handover::GiveToRoot(int fd, const std::string& path, Outcome& out) {
  const auto st = StatOf(fd);
  if (!st || st->st_uid != User) return false; // no longer theirs
  if (::fchownat(fd, "", 0, static_cast<gid_t>(-1), AT_EMPTY_PATH) == 0) return true;
  out.Refused(path, std::string("it cannot be given to root: ") + std::strerror(errno));
  return false;
}

} // namespace qx::office
