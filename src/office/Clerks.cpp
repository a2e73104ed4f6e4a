#include "office/AccessList.h"
#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/GroupPrograms.h"
#include "office/Handover.h"
#include "office/Processes.h"
#include "office/Steps.h"

#include <cerrno>
#include <cstring>

namespace qx::office {

namespace {

// Opens the folder at path, as root names it, and gives it the entry u:user:--- (name); the
// folder's descriptor, or -1 where it cannot be opened.
int OpenShutOut(const std::string& path, uid_t user, const std::string& name, Outcome& out) {
  const int fd = OpenGivenFolder(path);
  std::string error;
  if (fd < 0) {
    out.Refused(path, std::string("no folder can be opened there: ") + std::strerror(errno));
    return fd;
  }
  switch (ShutOutOf(fd, user, error)) {
  case EntryGiven::Added: out.Changed(path + " given the entry u:" + name + ":---"); break;
  case EntryGiven::AlreadyThere: break;
  case EntryGiven::Failed: out.Refused(path, error); break;
  }
  return fd;
}

// Hands what user (name) owns in the folder open at folder (at path, as root names it), the
// office where office is set, over to root, for the office group group.
void HandOverIn(int folder, const std::string& path, bool office, uid_t user, const std::string& name, gid_t group,
                Outcome& out) {
  const auto mount = MountOf(folder);
  if (!mount) return out.Refused(path, std::string("its mount cannot be read: ") + std::strerror(errno));
  Handover handover(folder, path, *mount, user, name, group);
  if (office)
    handover.Office(out);
  else
    handover.Below(folder, path, out);
}

} // namespace

void AddClerk(const Arguments& args, Outcome& out) {
  const std::string &group = args[0], &user = args[1];
  if (!GroupId(group))
    return out.Refused(user, "there is no group " + group, "make it (groupadd " + ShellWord(group) + ")");
  const auto uid = UserId(user);
  if (!uid) return out.Refused(user, "there is no such user");
  // A clerk who left keeps the leave step's entries, which shut them out whatever their groups.
  const std::string program = ThisProgramsFolder();
  const FileDescriptor folder(OpenGivenFolder(program));
  if (folder.Fd >= 0 && ShutOutBy(folder.Fd, *uid))
    return out.Refused(user, "the entry u:" + user + ":--- that the leave step gave the program's folder " + program +
                       " (and the shared folder) shuts them out", "take those entries away (setfacl -x " +
                       ShellQuoted("u:" + user) + " " + ShellQuoted(program) +
                       "; the same with the shared folder) and run the step again");
  if (ListedInGroup(user, group)) return;
  std::string error;
  if (RunGpasswd("-a", user, group, error))
    out.Changed(user + " put in " + group + " (they log out and in again)");
  else
    out.Refused(user, error);
}

void Leave(const Arguments& args, Outcome& out) {
  const std::string &groupName = args[0], &name = args[1];
  const auto user = UserId(name);
  const auto group = GroupId(groupName);
  if (!user || !group) return out.Refused(name, "there is no user " + name + " or no group " + groupName);
  if (*user == 0) throw UsageError("root does not leave");
  std::string error;
  if (ListedInGroup(name, groupName)) {
    if (RunGpasswd("-d", name, groupName, error))
      out.Changed(name + " taken out of " + groupName);
    else
      out.Refused(name, error);
  }
  // The group the account gives its user is no list's to take away.
  if (OwnGroupOf(name) == group)
    out.Refused(name, groupName + " is their own group, which their account gives them",
                "give them another (usermod -g OTHER_GROUP " + ShellWord(name) + ") and run the step again");
  // The entries keep a session of the leaver's that still runs, and still holds the group,
  // from reaching anything in the folders by name before its processes are ended.
  const FileDescriptor office(OpenShutOut(args[2], *user, name, out));
  const FileDescriptor program(OpenShutOut(args[3], *user, name, out));
  EndProcessesOf(*user, name, out);
  if (office.Fd >= 0) HandOverIn(office.Fd, args[2], true, *user, name, *group, out);
  if (program.Fd >= 0) HandOverIn(program.Fd, args[3], false, *user, name, *group, out);
  FolderIds own;
  for (const FileDescriptor* folder : {&office, &program})
    if (const auto st = folder->Fd >= 0 ? StatOf(folder->Fd) : std::nullopt) own.emplace_back(st->st_dev, st->st_ino);
  TakeGroupBitOff({args.begin() + 4, args.end()}, *user, *group, own, out);
}

} // namespace qx::office
