#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Mounts.h"
#include "office/Steps.h"
#include "office/Walk.h"
#include "platform/sys/FilePin.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace qx::office {

namespace {

// The client as the step pinned it: the folder it was found in, its name there (and path, for
// messages), and what the client's file is.
struct Client {
  int Folder;
  const std::string& Name;
  const std::string& Path;
  struct stat File;
};

// Whether name in folder is a name of the file.
bool NameOf(int folder, const std::string& name, const struct stat& file) {
  const auto st = EntryIn(folder, name);
  return st && SameFile(*st, file);
}

// Removes found, another name of the client's file. It is first moved aside, within its
// folder, to a name of the step's own, and removed only where that name is the client's and
// the client's own name still holds the client; else it is moved back. So a clerk who
// exchanges the client's name with another meanwhile (with a second name of a file of
// root's, say) never has the client lose the name it was given through the step. True where
// the name was removed.
bool RemoveOtherName(const Found& found, const Client& client, Outcome& out) {
  if (!NameOf(client.Folder, client.Name, client.File)) {
    out.Refused(client.Path, "its name was moved while the step ran", "run the step again");
    return false;
  }
  const std::string aside = ".qxoffice." + std::to_string(::getpid()) + "." + std::to_string(client.File.st_ino);
  if (::renameat2(found.Folder, found.Name.c_str(), found.Folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
    out.Refused(found.Path, std::string("it cannot be removed: ") + std::strerror(errno));
    return false;
  }
  if (NameOf(found.Folder, aside, client.File) && NameOf(client.Folder, client.Name, client.File)) {
    // Between the look at the name aside and unlinkat, only a user who may write in that
    // folder can put another entry at that name, and in a folder with the sticky bit only an
    // entry of their own: what is removed is then a name that user could remove themselves.
    if (::unlinkat(found.Folder, aside.c_str(), 0) != 0) {
      out.Refused(found.Path, std::string("it cannot be removed: ") + std::strerror(errno));
      return false;
    }
    out.Changed(found.Path + " removed, another name of " + client.Path);
    return true;
  }
  if (::renameat2(found.Folder, aside.c_str(), found.Folder, found.Name.c_str(), RENAME_NOREPLACE) != 0) {
    out.Refused(found.Path, "it was moved aside to " + aside + " while the client's name was moved, and cannot be "
                "put back: " + std::strerror(errno), "move it back by hand");
  } else {
    out.Refused(client.Path, "its name was moved while the step ran", "run the step again");
  }
  return false;
}

// Whether found, another name of the client's file, is one the step keeps, named in out: a
// name in the program's folder (program), or in a folder only root may write, is no name a
// clerk made.
bool KeptName(const Found& found, const struct stat& folder, const std::optional<struct stat>& program, Outcome& out) {
  if (program && SameFile(folder, *program))
    out.Refused(found.Path, "a name in the program's folder, which the step never removes",
                "where it is no table of the program's, root removes it");
  else if (OnlyRootWritesIn(folder))
    out.Refused(found.Path, "a name in a folder that no user but root may write, which the step never removes");
  else
    return false;
  return true;
}

} // namespace

void RemoveSecondNames(const Arguments& args, Outcome& out) {
  const std::string& path = args[0];
  const Pin pin = PinArgument(args[1]);
  // Named apart, not bound as a pair: the walk's visitor below takes the name.
  const auto split = SplitPath(path);
  const std::string &folderPath = split.first, &name = split.second;
  if (name.empty() || name == "." || name == ".." || name == "/") throw UsageError("FILE is the path of a file");
  FileDescriptor folder(OpenGivenFolder(folderPath));
  if (folder.Fd < 0) return out.Refused(path, std::string("its folder cannot be opened: ") + std::strerror(errno));
  // The file is pinned twice: it is the file open at the name now, and it is the file the
  // refusal saw (its device and inode); a name a clerk moved meanwhile, or a second name of
  // another file put at the client's name, is refused.
  FileDescriptor file(OpenEntryIn(folder.Fd, name));
  const auto st = file.Fd >= 0 ? StatOf(file.Fd) : std::nullopt;
  const auto folderSt = StatOf(folder.Fd);
  if (!st || !folderSt) return out.Refused(path, std::string("it cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(st->st_mode)) return out.Refused(path, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a plain file");
  if (!Pinned(*st, pin))
    return out.Refused(path, "it is not the file " + args[1] + " any more (what is there now is " +
                                 Whose(st->st_uid) + ", " + FilePin(*st) + ")",
                       "nothing was removed: open the client again to see what it is now");
  if (st->st_nlink == 1) return;
  // A name in the program's folder, or in a folder only root may write, is the file's own; any
  // other name of a file of root's may be a clerk's second name of a table, whose other names
  // are root's.
  const auto program = ProgramFolder();
  const bool ownName = (program && SameFile(*folderSt, *program)) || OnlyRootWritesIn(*folderSt);
  if (st->st_uid == 0 && !ownName)
    return out.Refused(path, "a file of root's, not a client's: nothing was removed",
                       "move this name aside (" + Invocation("move-aside", {folderPath, name, args[1]}) + ")");
  // The other names are looked for in the mount that holds the file, from its top, and in no
  // other mount: a bind mount of the same disk (which shows the client's own name again) or
  // another disk mounted below is passed over.
  const auto mountId = MountOf(file.Fd);
  const auto mount = mountId ? MountById(*mountId) : std::nullopt;
  if (!mount) return out.Refused(path, "the mount that holds it cannot be found");
  FileDescriptor top(OpenGivenFolder(mount->Top));
  if (top.Fd < 0 || MountOf(top.Fd) != *mountId || MountOf(folder.Fd) != *mountId)
    return out.Refused(path, "the top of the mount that holds it, " + mount->Top + ", cannot be reached",
                       "another disk may be mounted over it");
  const Client client{folder.Fd, name, path, *st};
  nlink_t left = 0; // other names found and not removed, each named in out
  // The office's own folders are the client's folder and those below it.
  const FolderIds office{{folderSt->st_dev, folderSt->st_ino}};
  WalkMount(
      top.Fd, mount->Top, *mountId, out,
      [&](const Found& found) {
        if (!S_ISREG(found.Seen.st_mode) || !SameFile(found.Seen, *st)) return true;
        const auto here = StatOf(found.Folder);
        if (here && SameFile(*here, *folderSt) && found.Name == name) return true; // the client's own name
        if (!here || KeptName(found, *here, program, out) || !RemoveOtherName(found, client, out)) ++left;
        return true;
      },
      [&](const Listed& entry) { return entry.Type == DT_REG && entry.Inode == st->st_ino; }, &office);
  // Only names the walk did not come upon are counted here: those it found are named above.
  const auto after = StatOf(file.Fd);
  if (after && after->st_nlink > 1 + left)
    out.Refused(path,
                "it still has " + std::to_string(after->st_nlink - 1 - left) + " other names the step did not find below " +
                    mount->Top,
                "run the step again; names it does not find then lie in another mount: run it with the file's path "
                "in a mount of the whole disk");
}

} // namespace qx::office
