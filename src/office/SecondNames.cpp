#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Mounts.h"
#include "office/Steps.h"
#include "office/Walk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace qx::office {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The client as the step pinned it: the folder it was found in, its name there (and path, for
// messages), what that folder and the client's file are.
struct Client {
  int Folder;
  const std::string& Name;
  const std::string& Path;
  struct stat FolderSeen;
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
// root's, say) never has the client lose the name it was given through the step.
void RemoveOtherName(const Found& found, const Client& client, Outcome& out) {
  const auto here = StatOf(found.Folder);
  if (!here || (SameFile(*here, client.FolderSeen) && found.Name == client.Name)) return; // the client's own name
  if (!NameOf(client.Folder, client.Name, client.File))
    return out.Refused(client.Path, "its name was moved while the step ran", "run the step again");
  const std::string aside = ".qxoffice." + std::to_string(::getpid()) + "." + std::to_string(client.File.st_ino);
  if (::renameat2(found.Folder, found.Name.c_str(), found.Folder, aside.c_str(), RENAME_NOREPLACE) != 0)
    return out.Refused(found.Path, std::string("it cannot be removed: ") + std::strerror(errno));
  if (NameOf(found.Folder, aside, client.File) && NameOf(client.Folder, client.Name, client.File)) {
    // Between the look at the name aside and unlinkat, only a user who may write in that
    // folder can put another entry at that name, and in a folder with the sticky bit only an
    // entry of their own: what is removed is then a name that user could remove themselves.
    if (::unlinkat(found.Folder, aside.c_str(), 0) != 0)
      out.Refused(found.Path, std::string("it cannot be removed: ") + std::strerror(errno));
    else
      out.Changed(found.Path + " removed, another name of " + client.Path);
  } else if (::renameat2(found.Folder, aside.c_str(), found.Folder, found.Name.c_str(), RENAME_NOREPLACE) != 0) {
    out.Refused(found.Path, "it was moved aside to " + aside + " while the client's name was moved, and cannot be "
                "put back: " + std::strerror(errno), "move it back by hand");
  } else {
    out.Refused(client.Path, "its name was moved while the step ran", "run the step again");
  }
}

} // namespace

void RemoveSecondNames(const Arguments& args, Outcome& out) {
  const std::string& path = args[0];
  const ino_t inode = InodeArgument(args[1]);
  const auto [folderPath, name] = SplitPath(path);
  if (name.empty() || name == "." || name == ".." || name == "/") throw UsageError("FILE is the path of a file");
  FileDescriptor folder(OpenGivenFolder(folderPath));
  if (folder.Fd < 0) return out.Refused(path, std::string("its folder cannot be opened: ") + std::strerror(errno));
  // The file is pinned twice: it is the file open at the name now, and it is the file the
  // refusal saw (its inode); a name a clerk moved meanwhile, or a second name of another file
  // put at the client's name, is refused.
  FileDescriptor file(OpenEntryIn(folder.Fd, name));
  const auto st = file.Fd >= 0 ? StatOf(file.Fd) : std::nullopt;
  const auto folderSt = StatOf(folder.Fd);
  if (!st || !folderSt) return out.Refused(path, std::string("it cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(st->st_mode)) return out.Refused(path, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a plain file");
  if (st->st_ino != inode)
    return out.Refused(path, "it is not the file of inode " + args[1] + " any more (what is there now is " +
                                 Whose(st->st_uid) + ", of inode " + std::to_string(st->st_ino) + ")",
                       "nothing was removed: open the client again to see what it is now");
  if (st->st_nlink == 1) return;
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
  const Client client{folder.Fd, name, path, *folderSt, *st};
  // The office's own folders are the client's folder and those below it.
  const FolderIds office{{folderSt->st_dev, folderSt->st_ino}};
  WalkMount(
      top.Fd, mount->Top, *mountId, out,
      [&](const Found& found) {
        if (S_ISREG(found.Seen.st_mode) && SameFile(found.Seen, *st)) RemoveOtherName(found, client, out);
      },
      [&](const Listed& entry) { return entry.Type == DT_REG && entry.Inode == st->st_ino; }, &office);
  const auto after = StatOf(file.Fd);
  if (after && after->st_nlink > 1)
    out.Refused(path, "it still has " + std::to_string(after->st_nlink - 1) + " other names outside " + mount->Top,
                "they lie in another mount; run the step with the file's path in a mount of the whole disk");
}

} // namespace qx::office
