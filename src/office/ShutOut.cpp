#include "office/AccessList.h"
#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Steps.h"

#include <cerrno>
#include <cstring>

namespace qx::office {

namespace {

// Where the step looks for files: a folder open by descriptor, its path, and the mount the
// files must lie in.
struct Place {
  int Folder;
  std::string Path;
  std::uint64_t Mount;
};

// The shut-out: the user (userName) it shuts out, and the client's owner, whose files alone
// it gives the entry.
struct Shut {
  uid_t User;
  const std::string& UserName;
  uid_t Owner;
};

// The file name in place, opened and judged: a plain file in the place's mount, neither the
// user's own nor of another owner than the client's (where owner is given), with one name;
// else -1, named in out (a missing file where required).
int OpenClientsFile(const Place& place, const std::string& name, bool required, uid_t user,
                    std::optional<uid_t> owner, Outcome& out) {
  const std::string at = place.Path + "/" + name;
  FileDescriptor file(OpenFileIn(place.Folder, name));
  struct stat seen {};
  const AtName there = file.Fd >= 0 ? AtName::Other : LookAgainAt(place.Folder, name, S_IFREG, seen);
  const auto st = file.Fd >= 0 ? StatOf(file.Fd) : std::optional<struct stat>(seen);
  if (there == AtName::Gone || !st) {
    if (required) out.Refused(at, "nothing is there");
    return -1;
  }
  if (there == AtName::Changed) {
    out.Refused(at, "it changed while the step looked at it", "run the step again");
    return -1;
  }
  if (file.Fd < 0 || !S_ISREG(st->st_mode)) {
    out.Refused(at, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a plain file", "the step passes over anything else");
    return -1;
  }
  if (MountOf(file.Fd) != place.Mount) {
    out.Refused(at, "another disk is mounted there", "the step changes nothing on another disk");
    return -1;
  }
  // A clerk who stays in the group may rename the client's files and put a file of their own,
  // or another's, at a client's name: an entry there shuts nobody out of the client.
  if (st->st_uid == user) {
    out.Refused(at, "a file of " + Whose(user) + " own, not the client's",
                "an entry keeps nobody out of their own file: put the client's file back at its name");
    return -1;
  }
  if (owner && st->st_uid != *owner) {
    out.Refused(at, "a file of " + Whose(st->st_uid) + ", not of the client's owner, " + UserName(*owner),
                "the step gives the entry only to files of the client's owner");
    return -1;
  }
  // A second name may be a file of anyone's elsewhere (a clerk may give any file they may
  // read and write another name here), which the entry must not reach.
  if (st->st_nlink != 1) {
    RefuseSecondName(at, *st, out);
    return -1;
  }
  return file.Release();
}

// Gives the file open at fd (at) the entry u:user:---.
void ShutOutOfFile(int fd, const std::string& at, const Shut& shut, Outcome& out) {
  std::string error;
  switch (ShutOutOf(fd, shut.User, error)) {
  case EntryGiven::Added: out.Changed(at + " given the entry u:" + shut.UserName + ":---"); break;
  case EntryGiven::AlreadyThere: break;
  case EntryGiven::Failed: out.Refused(at, error); break;
  }
}

// Gives the client's file name in place the entry, where it is judged the client's
// (OpenClientsFile).
void ShutOutOfFile(const Place& place, const std::string& name, bool required, const Shut& shut, Outcome& out) {
  const FileDescriptor file(OpenClientsFile(place, name, required, shut.User, shut.Owner, out));
  if (file.Fd >= 0) ShutOutOfFile(file.Fd, place.Path + "/" + name, shut, out);
}

// The copies' folder name in place, in the same mount; none (named in out where it is
// something else) where there is none.
std::optional<Place> CopiesFolder(const Place& place, const std::string& name, FileDescriptor& folder, Outcome& out) {
  const std::string at = place.Path + "/" + name;
  folder.Reset(OpenFolderIn(place.Folder, name));
  if (folder.Fd < 0) {
    struct stat seen {};
    const AtName there = LookAgainAt(place.Folder, name, S_IFDIR, seen);
    if (there == AtName::Changed)
      out.Refused(at, "it changed while the step looked at it", "run the step again");
    else if (there == AtName::Other)
      out.Refused(at, KindOf(seen) + " of " + Whose(seen.st_uid) + ", not a folder", "the copies there were passed over");
    return std::nullopt;
  }
  if (MountOf(folder.Fd) != place.Mount) {
    out.Refused(at, "another disk is mounted there", "the step changes nothing on another disk");
    return std::nullopt;
  }
  return Place{folder.Fd, at, place.Mount};
}

// Whether name is a quarter's copy of the client client: client_1Q.P21 and so on.
bool QuarterCopy(const std::string& name, const std::string& client) {
  const std::size_t n = client.size();
  return name.size() > n + 4 && name.compare(0, n, client) == 0 && name[n] == '_' && name[n + 2] == 'Q' &&
         name[n + 3] == '.';
}

} // namespace

void ShutOut(const Arguments& args, Outcome& out) {
  const std::string &userName = args[0], &path = args[1], &client = args[2];
  if (client.empty() || client.find('/') != std::string::npos) throw UsageError("NAME is a client's name, no path");
  const auto user = UserId(userName);
  if (!user) return out.Refused(path + "/" + client, "there is no user " + userName);
  FileDescriptor folder(OpenGivenFolder(path));
  const auto mount = folder.Fd >= 0 ? MountOf(folder.Fd) : std::nullopt;
  if (!mount) return out.Refused(path, std::string("no folder can be opened there: ") + std::strerror(errno));
  const Place office{folder.Fd, path, *mount};
  // The client's own file names its owner, whose files alone are the client's; where it is
  // not judged the client's, no file is.
  const FileDescriptor main(OpenClientsFile(office, client + ".P21", true, *user, std::nullopt, out));
  const auto mainSt = main.Fd >= 0 ? StatOf(main.Fd) : std::nullopt;
  if (!mainSt)
    return out.Refused(path + "/" + client, "the client's owner cannot be told from " + client + ".P21",
                       "the step gives the entry to none of its files");
  const Shut shut{*user, userName, mainSt->st_uid};
  ShutOutOfFile(main.Fd, path + "/" + client + ".P21", shut, out);
  for (const char* extension : {".C21", ".Dep", ".Pos"})
    ShutOutOfFile(office, client + extension, true, shut, out);
  FileDescriptor copiesFolder;
  for (const char* name : {"Backup", "Quarterly_Data"}) {
    const auto copies = CopiesFolder(office, name, copiesFolder, out);
    if (!copies) continue;
    const auto entries = EntriesIn(copies->Folder);
    if (!entries) {
      out.Refused(copies->Path, std::string("its entries cannot be read: ") + std::strerror(errno));
      continue;
    }
    for (const Listed& copy : *entries) {
      const bool ofClient =
          std::string(name) == "Backup" ? copy.Name.rfind(client + ".", 0) == 0 : QuarterCopy(copy.Name, client);
      if (ofClient) ShutOutOfFile(*copies, copy.Name, false, shut, out);
    }
  }
}

} // namespace qx::office
