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

// Gives the file name in place the entry u:user:--- (userName), where it is a plain file
// with one name in the place's mount; a missing file is named where required.
void ShutOutOfFile(const Place& place, const std::string& name, bool required, uid_t user,
                   const std::string& userName, Outcome& out) {
  const std::string at = place.Path + "/" + name;
  FileDescriptor file(OpenFileIn(place.Folder, name));
  const auto st = file.Fd >= 0 ? StatOf(file.Fd) : EntryIn(place.Folder, name);
  if (!st) {
    if (required) out.Refused(at, "nothing is there");
    return;
  }
  if (file.Fd < 0 || !S_ISREG(st->st_mode))
    return out.Refused(at, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a plain file",
                       "the step passes over anything else");
  // A second name may be a file of anyone's elsewhere (a clerk may give any file they may
  // read and write another name here), which the entry must not reach.
  if (st->st_nlink != 1) {
    const std::string removal = Invocation("remove-second-names", {at, std::to_string(st->st_ino)});
    return out.Refused(at, "a file with another name",
                       "remove its other names (" + removal + ") and run the step again");
  }
  if (MountOf(file.Fd) != place.Mount)
    return out.Refused(at, "another disk is mounted there", "the step changes nothing on another disk");
  std::string error;
  switch (ShutOutOf(file.Fd, user, error)) {
  case EntryGiven::Added: out.Changed(at + " given the entry u:" + userName + ":---"); break;
  case EntryGiven::AlreadyThere: break;
  case EntryGiven::Failed: out.Refused(at, error); break;
  }
}

// The copies' folder name in place, in the same mount; none (named in out where it is
// something else) where there is none.
std::optional<Place> CopiesFolder(const Place& place, const std::string& name, FileDescriptor& folder, Outcome& out) {
  const std::string at = place.Path + "/" + name;
  folder.Reset(OpenFolderIn(place.Folder, name));
  if (folder.Fd < 0) {
    if (const auto st = EntryIn(place.Folder, name))
      out.Refused(at, KindOf(*st) + " of " + Whose(st->st_uid) + ", not a folder", "the copies there were passed over");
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
  for (const char* extension : {".P21", ".C21", ".Dep", ".Pos"})
    ShutOutOfFile(office, client + extension, true, *user, userName, out);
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
      if (ofClient) ShutOutOfFile(*copies, copy.Name, false, *user, userName, out);
    }
  }
}

} // namespace qx::office
