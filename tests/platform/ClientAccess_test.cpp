// Who may read and write a client, asked of the program and of the system alike, and the
// access of what the program writes from a client: checked by opening each file as the other
// users in child processes, so that what is compared is what the system really lets them do.

#include "platform/sys/ClientAccess.h"

#include "fixtures/AccessList.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

// A user as the system sees them: their id and groups, the first the primary one.
struct Person {
  const char* Name;
  uid_t Uid;
  std::vector<gid_t> Groups;
};

constexpr gid_t Office = 40000, OtherGroup = 40050;
// A owns the clients and writes from them; B is in the client's group; C is another group's
// and named by some lists; D is in the other group that folders and lists name; E is in both.
const Person A{"A", 40001, {Office}}, B{"B", 40002, {Office}}, C{"C", 40003, {40070}}, D{"D", 40004, {OtherGroup}},
    E{"E", 40005, {Office, OtherGroup}};
const Person* const Others[] = {&B, &C, &D, &E};
// A user nobody names, in none of the groups the lists name.
const Person Anyone{"anyone", 40009, {40099}};
// A clerk the system knows, in the office group of the test accounts (OfficeClerksKnown).
const Person Known{"known", test::OfficeClerkB.Uid, {test::OfficeClerkB.Gid}};
// The group of none of the people above, which the lists never name; a writer may make a file
// in it, which then is the file's own group.
constexpr gid_t Unnamed = 40099;
// A group no list or file has: the primary group of each user the written files are tried
// with, so that they may hold any set of the others, Unnamed's absence included.
constexpr gid_t NoFilesGroup = 40098;

// The results of probe for each path, run as person in a child process: the system's own answer.
std::vector<int> AsPerson(const Person& person, const QStringList& paths, int (*probe)(const char* path)) {
  std::vector<QByteArray> names;
  for (const QString& path : paths) names.push_back(QFile::encodeName(path));
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(person.Groups.size(), person.Groups.data()) != 0 || ::setgid(person.Groups.front()) != 0 ||
        ::setuid(person.Uid) != 0)
      ::_exit(1);
    for (const QByteArray& name : names) {
      const char result = char(probe(name.constData()));
      if (::write(channel[1], &result, 1) != 1) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::vector<int> results;
  char result = 0;
  while (::read(channel[0], &result, 1) == 1) results.push_back(result);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return results;
}

// What the caller may do with the file at path: 4 read, 2 write, 1 execute, each on its own,
// and 8 both read and write at once (which one entry of a list must grant).
constexpr int ReadAndWriteAtOnce = 8;
int RightsProbe(const char* path) {
  int rights = ::access(path, X_OK) == 0 ? 1 : 0;
  for (const auto& [flags, right] :
       {std::pair{O_RDONLY, 4}, std::pair{O_WRONLY, 2}, std::pair{O_RDWR, ReadAndWriteAtOnce}}) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      rights |= right;
      ::close(fd);
    }
  }
  return rights;
}

// 1 when the caller may rename the file at path, which they do not own, and so swap it.
int SwapProbe(const char* path) {
  const std::string moved = std::string(path) + ".moved";
  if (::rename(path, moved.c_str()) != 0) return 0;
  return ::rename(moved.c_str(), path) == 0 ? 1 : 2;
}

void Own(const QString& path, mode_t mode, uid_t owner, gid_t group) {
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chown(name.constData(), owner, group), 0);
  ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

// The clients' lists: none, a named user, a named group, the group shut out (its mode shows
// the mask, not the group's rights), a named user denied.
const char* const ClientLists[] = {
    "u::rw-,g::rw-,o::---",
    "u::rw-,u:40003:rw-,g::---,m::rw-,o::---",
    "u::rw-,g::r--,g:40050:rw-,m::rw-,o::---",
    "u::rw-,g::---,g:40050:r--,m::rw-,o::---",
    "u::rw-,u:40002:---,g::rw-,m::rw-,o::r--",
};

// A client list drawn at random over the people and groups above: the owner's, group's and
// everyone's rights, some named users and groups (the owner and the owning group among them),
// and a mask that may cut them all.
std::string RandomList(std::mt19937& random) {
  static const char* const rights[] = {"---", "r--", "-w-", "rw-", "--x", "rwx"};
  const auto any = [&] { return rights[random() % std::size(rights)]; };
  std::string list = std::string("u::") + (random() % 4 ? "rw-" : any()) + ",g::" + any() + ",o::" + any();
  bool named = false;
  for (const Person* person : {&A, &B, &C, &D, &E, &Known})
    if (random() % 5 < 2) {
      list += ",u:" + std::to_string(person->Uid) + ":" + any();
      named = true;
    }
  for (const gid_t group : {Office, OtherGroup, gid_t(40070), Known.Groups.front()})
    if (random() % 4 == 0) {
      list += ",g:" + std::to_string(group) + ":" + any();
      named = true;
    }
  if (named) list += std::string(",m::") + any();
  return list;
}

class ClientAccessTest : public testing::Test {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as other users here";
    ASSERT_TRUE(Dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
    for (std::size_t i = 0; i < std::size(ClientLists); ++i) {
      const QString client = Dir.filePath(QString("C%1.P21").arg(i));
      test::WriteFile(client, "client");
      Own(client, 0600, A.Uid, Office);
      if (!test::GiveAccessList(client, ClientLists[i])) GTEST_SKIP() << "this file system keeps no access lists";
      Clients << client;
    }
  }

  // Adds count clients of A's with lists drawn at random (Lists holds every client's list);
  // answers how the draw is told apart, for the trace of a failure.
  std::string AddRandomClients(int count, unsigned seed = 1) {
    std::mt19937 random(seed);
    for (int n = 0; n < count; ++n) {
      const QString client = Dir.filePath(QString("R%1.P21").arg(n));
      test::WriteFile(client, "client");
      Own(client, 0600, A.Uid, Office);
      Lists.push_back(RandomList(random));
      EXPECT_TRUE(test::GiveAccessList(client, Lists.back().c_str()));
      Clients << client;
    }
    return "random lists from seed " + std::to_string(seed);
  }

  QTemporaryDir Dir;
  QStringList Clients;
  std::vector<std::string> Lists{std::begin(ClientLists), std::end(ClientLists)};
};

// The program's answer to "may this user read and write the client" is the system's, for
// every user and list; and a class of users counted as all able to is.
TEST_F(ClientAccessTest, WhoMayReadAndWriteAClientIsWhatTheSystemSays) {
  SCOPED_TRACE(AddRandomClients(24));
  for (const Person* person : {&A, &B, &C, &D, &E}) {
    const std::vector<int> real = AsPerson(*person, Clients, RightsProbe);
    ASSERT_EQ(real.size(), std::size_t(Clients.size()));
    for (qsizetype i = 0; i < Clients.size(); ++i) {
      SCOPED_TRACE(std::string(person->Name) + " on " + Lists[std::size_t(i)]);
      ClientAccess access;
      ASSERT_TRUE(ReadClientAccess(Clients[i], false, access));
      const bool may = real[std::size_t(i)] & ReadAndWriteAtOnce;
      EXPECT_EQ(access.MayReadAndWrite(person->Uid, person->Groups), may);
      const bool mayChange = may || person->Uid == access.Owner;
      for (const gid_t group : person->Groups)
        EXPECT_TRUE(mayChange || !access.EveryMemberMayReadAndWrite(group)) << "a member of " << group;
      EXPECT_TRUE(mayChange || !access.EveryoneMayReadAndWrite());
    }
  }
  ClientAccess office;
  ASSERT_TRUE(ReadClientAccess(Clients[0], false, office));
  EXPECT_TRUE(office.EveryMemberMayReadAndWrite(Office));
  // The owner, who may always give themselves the rights, is no member who may not.
  office.OwnerRights = ReadRight;
  EXPECT_TRUE(office.EveryMemberMayReadAndWrite(Office));
  office.OtherRights = ReadAndWrite;
  EXPECT_TRUE(office.EveryoneMayReadAndWrite());
  // A link is not read as the client unless it is to be followed.
  const QString link = Dir.filePath("link.P21");
  ASSERT_TRUE(QFile::link(Clients[1], link));
  ClientAccess through;
  EXPECT_FALSE(ReadClientAccess(link, false, through));
  ASSERT_TRUE(ReadClientAccess(link, true, through));
  EXPECT_EQ(through.Named.size(), 1u);
}

// Where the copies of a client are kept, nobody who may swap them for others may not already
// read and write the client; and the office (a setgid group folder of the group's clients)
// needs no other place.
TEST_F(ClientAccessTest, CopiesAreCountedSafeOnlyWhereNobodyWhoMayNotChangeTheClientMaySwapThem) {
  struct FolderLayout {
    mode_t Mode;
    gid_t Group;
  };
  const FolderLayout layouts[] = {{0777, 0},           {01777, 0},          {0770, Office}, {02770, Office},
                                  {0770, OtherGroup},  {0775, Office},      {0755, 0},      {0730, Office}};
  for (const FolderLayout& layout : layouts) {
    const QString folder = Dir.filePath(QString("Backup%1-%2").arg(layout.Mode, 0, 8).arg(layout.Group));
    ASSERT_TRUE(QDir().mkpath(folder));
    Own(folder, layout.Mode, A.Uid, layout.Group);
    QStringList copies;
    for (qsizetype i = 0; i < Clients.size(); ++i) {
      copies << folder + QString("/C%1.P21").arg(i);
      test::WriteFile(copies.back(), "copy");
      Own(copies.back(), 0600, A.Uid, Office);
    }
    for (const Person* person : Others) {
      const std::vector<int> swaps = AsPerson(*person, copies, SwapProbe);
      const std::vector<int> rights = AsPerson(*person, Clients, RightsProbe);
      ASSERT_EQ(swaps.size(), std::size_t(Clients.size()));
      for (qsizetype i = 0; i < Clients.size(); ++i) {
        SCOPED_TRACE(testing::Message() << person->Name << ", folder " << std::oct << layout.Mode << std::dec << " of "
                                        << layout.Group << ", client " << ClientLists[i]);
        ASSERT_NE(swaps[std::size_t(i)], 2);
        const bool swapsWhatTheyMayNotChange = swaps[std::size_t(i)] == 1 && (rights[std::size_t(i)] & 6) != 6;
        EXPECT_TRUE(!swapsWhatTheyMayNotChange || OthersMayRenameIn(folder, Clients[i]));
      }
    }
  }
  EXPECT_FALSE(OthersMayRenameIn(Dir.filePath("Backup2770-40000"), Clients[0]));
}

// The office's own folders need no other place for the copies, also while a copy onto the
// client keeps it aside and when its list names a read-only user whom the folder shuts out;
// a folder nobody else may write in needs nothing of the client; a named user who may not
// change the client counts where the system puts them in the folder's group, or does not
// know them.
TEST_F(ClientAccessTest, WhoMayRenameInAFolderIsJudgedFromWhatTheSystemKnows) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no account \"nobody\" here";
  const gid_t office = test::OfficeClerkA.Gid;
  const QString officeFolder = Dir.filePath("office"), ownFolder = Dir.filePath("own");
  ASSERT_TRUE(QDir().mkpath(officeFolder) && QDir().mkpath(ownFolder));
  Own(officeFolder, 02770, test::OfficeClerkA.Uid, office);
  Own(ownFolder, 0755, FileSystemUser(), 0);
  ASSERT_TRUE(QDir().mkpath(officeFolder + "/Backup") && QDir().mkpath(ownFolder + "/Backup"));
  Own(officeFolder + "/Backup", 02770, test::OfficeClerkA.Uid, office);
  const QByteArray auditor = QByteArray::number(nobody->pw_uid);
  struct Case {
    const char* Name;
    QString Folder;
    QByteArray List; // of the client, 0660 of the office
    bool MovedAside; // by a copy onto it: only the file kept for it is there
    bool Expected;
  };
  const Case cases[] = {
      {"the office's client", officeFolder, "u::rw-,g::rw-,o::---", false, false},
      {"the office's client kept aside", officeFolder, "u::rw-,g::rw-,o::---", true, false},
      {"a read-only auditor outside the office", officeFolder, "u::rw-,u:" + auditor + ":r--,g::rw-,m::rw-,o::---",
       false, false},
      {"the same kept aside", officeFolder, "u::rw-,u:" + auditor + ":r--,g::rw-,m::rw-,o::---", true, false},
      {"a clerk of the office named read-only", officeFolder, "u::rw-,u:40102:r--,g::rw-,m::rw-,o::---", false, true},
      {"a read-only user the system does not know", officeFolder,
       "u::rw-,u:" + QByteArray::number(test::UnknownUid(40003)) + ":r--,g::rw-,m::rw-,o::---", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString client = c.Folder + "/ACME.P21", kept = client + ".qxold";
    test::WriteFile(client, "client");
    Own(client, 0660, test::OfficeClerkA.Uid, office);
    ASSERT_TRUE(test::GiveAccessList(client, c.List.constData()));
    if (c.MovedAside) {
      ASSERT_TRUE(QFile::rename(client, kept));
    }
    EXPECT_EQ(OthersMayRenameIn(c.Folder + "/Backup", client), c.Expected);
    QFile::remove(client);
    QFile::remove(kept);
  }
  EXPECT_FALSE(OthersMayRenameIn(ownFolder + "/Backup", ownFolder + "/GONE.P21"));
}

// Makes a ramfs, which keeps no access lists, at path; false where this system lets no test
// mount one.
bool MountWithoutLists(const QString& path) {
  return QDir().mkpath(path) && ::mount("qx-test", QFile::encodeName(path).constData(), "ramfs", 0, "mode=0755") == 0;
}

// The users the written files are tried with: each of the people above, and one nobody names,
// in every set of the groups the lists, folders and written files have (a user the system does
// not know may be in any, and a process of one it knows may hold more or fewer groups than it
// lists for them today), each set under a group no file has as its primary one.
std::vector<Person> EveryoneInEveryGroupSet() {
  const gid_t named[] = {Office, OtherGroup, 40070, Known.Groups.front(), Unnamed};
  std::vector<Person> everyone;
  for (const Person* person : {&A, &B, &C, &D, &E, &Known, &Anyone})
    for (unsigned set = 0; set < 1u << std::size(named); ++set) {
      everyone.push_back({person->Name, person->Uid, {NoFilesGroup}});
      for (std::size_t i = 0; i < std::size(named); ++i)
        if (set >> i & 1) everyone.back().Groups.push_back(named[i]);
    }
  return everyone;
}

// Whether someone is person as the fixture has them: the same user in the same groups.
bool IsAsDeclared(const Person& someone, const Person& person) {
  std::vector<gid_t> declared = person.Groups, groups(someone.Groups.begin() + 1, someone.Groups.end());
  std::sort(declared.begin(), declared.end());
  return someone.Uid == person.Uid && groups == declared;
}

std::string Describe(const Person& person) {
  std::string text = std::string(person.Name) + " in";
  for (const gid_t group : person.Groups) text += " " + std::to_string(group);
  return text;
}

// What is wrong with the access list of the file at path: a list the system would refuse, or
// one that names the file's own owner or group. Empty where nothing is.
std::string ListFault(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return "the file cannot be read";
  const acl_t list = ::acl_get_file(name.constData(), ACL_TYPE_ACCESS);
  if (!list) return errno == EOPNOTSUPP ? "" : "the list cannot be read";
  std::string fault = ::acl_valid(list) == 0 ? "" : "the system refuses the list";
  acl_entry_t entry = nullptr;
  for (int at = ACL_FIRST_ENTRY; fault.empty() && ::acl_get_entry(list, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    ::acl_get_tag_type(entry, &tag);
    if (tag != ACL_USER && tag != ACL_GROUP) continue;
    const auto* id = static_cast<const unsigned*>(::acl_get_qualifier(entry));
    if (id && *id == (tag == ACL_USER ? st.st_uid : st.st_gid)) fault = "the list names the file's own owner or group";
    ::acl_free(const_cast<unsigned*>(id));
  }
  ::acl_free(list);
  return fault;
}

// Makes the file twin with the owner and group of the file at path, and as bits what its
// list's entries for its owner, owning group and everyone give: the file without its list.
bool MakeBitsAlone(const QString& path, const QString& twin) {
  ClientAccess file;
  if (!ReadClientAccess(path, false, file)) return false;
  test::WriteFile(twin, "bits");
  const QByteArray name = QFile::encodeName(twin);
  return ::chown(name.constData(), file.Owner, file.Group) == 0 &&
         ::chmod(name.constData(), mode_t(file.OwnerRights << 6 | file.GroupRights << 3 | file.OtherRights)) == 0;
}

// Writes a file of kind what from client at target, as MakeFileWithAccess does for a lock,
// in place of whatever is at target.
template <Made What> bool MadeFrom(const QString& client, const QString& target) {
  ClientAccess access;
  if (!ReadClientAccess(client, true, access)) return false;
  const std::optional<FilePermissions> replaced = ReplacedPermissions(target);
  if (replaced && !QFile::remove(target)) return false;
  const int fd = MakeFileWithAccess(target, {access, replaced, What});
  return fd >= 0 && ::close(fd) == 0;
}

// Every file a command writes from a client, in every kind of folder, by the client's owner,
// by a user of its group, by one its list or everyone's rights let in from another group, by
// root, new or in place of a file of the writer's or the owner's, lets nobody read or write it
// who may not read or write the client; where the file system keeps lists and nothing was
// replaced, the client's owner and the writer keep just what they have on the client. Each
// takes the client's group where its writer may give it, and a new client (Save As) the group
// of a setgid folder it is made in. Its list is valid, names neither its own owner nor group,
// and is written only where the bits alone would give some user other rights. The clients are
// the fixture's and lists drawn at random, and so are the folder each is written into and the
// file it replaces; users are tried in every set of the groups that are named.
TEST_F(ClientAccessTest, NothingWrittenFromAClientGrantsAnyoneMoreThanTheClient) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
  const unsigned seed = 89;
  SCOPED_TRACE(AddRandomClients(24, seed));
  std::mt19937 random(seed);
  struct Folder {
    QString Name;
    mode_t Mode;
    gid_t Group;
    const char* Default; // a default access list, or none
    bool Lists = true;
  };
  std::vector<Folder> folders{{"plain", 0777, 0, nullptr},
                              {"setgid of the client's group", 02777, Office, nullptr},
                              {"setgid of another group", 02777, OtherGroup, nullptr},
                              {"default list naming a user", 0777, 0, "u::rwx,u:40003:rwx,g::---,m::rwx,o::---"},
                              {"default list naming another group", 0777, 0, "u::rwx,g::---,g:40050:rwx,m::rwx,o::---"}};
  const QString ramfs = Dir.filePath("ramfs");
  const bool withoutLists = MountWithoutLists(ramfs);
  if (withoutLists) {
    folders.push_back({"ramfs/plain", 0777, 0, nullptr, false});
    folders.push_back({"ramfs/setgid of another group", 02777, OtherGroup, nullptr, false});
  } else {
    std::cout << "No file system without access lists could be mounted: those folders are not tried.\n";
  }
  struct Command {
    const char* Name;
    bool (*Write)(const QString& client, const QString& target);
    Made What;
    bool Changes;  // the client: only a user who may read and write it runs the command
    bool Replaces; // a file at the target, which may be there
  };
  const Command commands[] = {
      {"a backup copy", [](const QString& client, const QString& target) {
         QString error;
         return CopyFilesAllOrNone({{client, target}}, error);
       }, Made::Copy, false, true},
      {"a marker", [](const QString& client, const QString& target) {
         ClientAccess access;
         HeldMarker marker;
         QString error;
         return ReadClientAccess(client, true, access) && marker.Create(target, "Posting\n", {access}, {client}, error);
       }, Made::Marker, true, false},
      {"a W-2 PDF", [](const QString& client, const QString& target) {
         return bool(ReplaceFileWith(target, "%PDF-1.4", client));
       }, Made::Copy, false, true},
      {"Save As", [](const QString& client, const QString& target) {
         QString error;
         return CopyFilesAllOrNone({{client, target}}, error, CopyKind::NewClient);
       }, Made::NewClient, false, true},
      {"a lock", MadeFrom<Made::Lock>, Made::Lock, false, false},
  };
  const Person root{"root", 0, {0}};
  struct Written {
    QString Path;
    qsizetype Client;
    const Person* Writer;
    Made What;
    gid_t Group;
    bool NewClientInAnotherGroup;
    bool Lists;
    bool Replaced;
  };
  std::vector<Written> written;
  const std::vector<Person> everyone = EveryoneInEveryGroupSet();
  std::vector<std::vector<int>> onClients; // each one's rights on each client
  for (const Person& someone : everyone) onClients.push_back(AsPerson(someone, Clients, RightsProbe));
  const auto onClient = [&](const Person& person, qsizetype client) {
    for (std::size_t i = 0; i < everyone.size(); ++i)
      if (IsAsDeclared(everyone[i], person)) return onClients[i][std::size_t(client)];
    return 0xf; // root
  };
  for (const Folder& f : folders) {
    const QString folder = Dir.filePath(f.Name);
    ASSERT_TRUE(QDir().mkpath(folder));
    Own(folder, f.Mode, 0, f.Group);
    ASSERT_TRUE(!f.Default || test::GiveAccessList(folder, f.Default, ACL_TYPE_DEFAULT));
  }
  const mode_t replacedModes[] = {0600, 0640, 0644, 0660, 0666, 0606, 0604};
  for (const Person* writer : {&A, &B, &C, &D, &root}) {
    for (const Command& command : commands)
      for (qsizetype i = 0; i < Clients.size(); ++i) {
        const int may = onClient(*writer, i);
        if (!(may & 4) || (command.Changes && !(may & ReadAndWriteAtOnce))) continue;
        const Folder& f = folders[random() % folders.size()];
        const QString target = Dir.filePath(f.Name) + "/" + writer->Name + " " + command.Name + QString::number(i);
        // What it replaces: a file of the writer's or of the client's owner's, in their own
        // group or the client's, kept wider or narrower than the client.
        const bool replaces = command.Replaces && random() % 3 == 0;
        const Person& replacedOwner = random() % 2 ? *writer : A;
        if (replaces) {
          test::WriteFile(target, "replaced");
          Own(target, replacedModes[random() % std::size(replacedModes)], replacedOwner.Uid,
              random() % 2 ? replacedOwner.Groups.front() : Office);
        }
        // The writer holds its groups as a login does, and makes files with its first one or
        // with a group nothing names, holding the others only as supplementary groups (which a
        // user the system cannot look up holds as much as one it can).
        const gid_t fileGroup = random() % 2 ? writer->Groups.front() : Unnamed;
        bool wrote = false;
        {
          const test::InGroupsOf held(writer->Groups);
          test::AsUser as({writer->Uid, fileGroup});
          ASSERT_TRUE(held.Taken && as.Taken);
          wrote = command.Write(Clients[i], target);
        }
        // A command may refuse to replace another user's file, and then leaves it as it was.
        if (!wrote && replaces && &replacedOwner != writer) {
          QFile kept(target);
          EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == "replaced") << target.toStdString();
          continue;
        }
        ASSERT_TRUE(wrote) << command.Name << " by " << writer->Name << " into " << f.Name.toStdString() << " from "
                           << Lists[std::size_t(i)];
        // The client's group where the writer may give it; else what the folder or the writer gives.
        const gid_t made = f.Mode & S_ISGID ? f.Group : fileGroup;
        const bool newClientTakesFolders = command.What == Made::NewClient && !replaces && (f.Mode & S_ISGID);
        const gid_t wanted = newClientTakesFolders ? f.Group : Office;
        const bool mayGive = writer == &root || made == wanted ||
                             std::find(writer->Groups.begin(), writer->Groups.end(), wanted) != writer->Groups.end();
        written.push_back({target, i, writer, command.What, mayGive ? wanted : made,
                           newClientTakesFolders && f.Group != Office, f.Lists, replaces});
      }
  }
  QStringList paths, twins;
  for (const Written& w : written) {
    SCOPED_TRACE(w.Path.mid(Dir.path().size() + 1).toStdString() + " from " + Lists[std::size_t(w.Client)]);
    paths << w.Path;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(w.Path).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, w.Group);
    EXPECT_EQ(ListFault(w.Path), "");
    const bool listed = ::acl_extended_file(QFile::encodeName(w.Path).constData()) == 1;
    twins << (listed ? w.Path + ".bits" : QString());
    if (listed) {
      ASSERT_TRUE(MakeBitsAlone(w.Path, twins.back()));
    }
  }
  std::vector<bool> listNeeded(written.size(), false);
  for (std::size_t p = 0; p < everyone.size(); ++p) {
    const Person& someone = everyone[p];
    // The files and their twins in one child process, as each child costs a fork.
    const std::vector<int> probed = AsPerson(someone, paths + twins, RightsProbe);
    ASSERT_EQ(probed.size(), 2 * written.size());
    const std::vector<int> files(probed.begin(), probed.begin() + std::ptrdiff_t(written.size())),
        bits(probed.begin() + std::ptrdiff_t(written.size()), probed.end());
    for (std::size_t i = 0; i < written.size(); ++i) {
      const Written& w = written[i];
      if (!twins[qsizetype(i)].isEmpty() && files[i] != bits[i]) listNeeded[i] = true;
      // The writer owns what they write: they are tried only in the groups they wrote in.
      const bool writer = someone.Uid == w.Writer->Uid;
      if (writer && !IsAsDeclared(someone, *w.Writer)) continue;
      // The writer's own entry grants each right the client grants them, which the client may
      // give through two entries that each grant one.
      const int compared = writer ? 7 : 7 | ReadAndWriteAtOnce;
      const int client = onClients[p][std::size_t(w.Client)] & compared, file = files[i] & compared;
      SCOPED_TRACE(Describe(someone) + ": " + w.Path.mid(Dir.path().size() + 1).toStdString() + " from " +
                   Lists[std::size_t(w.Client)]);
      // A marker's owner reads and writes it: its maker, or the client's owner, to whom root
      // gives it and who may always give themselves the rights on the client. A lock grants no
      // more than reading.
      const uid_t owner = w.Writer == &root ? A.Uid : w.Writer->Uid;
      const int kept = w.What == Made::Lock                              ? client & 4
                       : w.What == Made::Marker && someone.Uid == owner ? (compared & ~1) | (client & 1)
                                                                        : client;
      // A new client taken into another group's setgid folder is that group's to work on.
      EXPECT_TRUE(w.NewClientInAnotherGroup || (file & ~kept) == 0)
          << "rights " << file << " where the client grants " << client;
      if (w.Lists && !w.Replaced && (IsAsDeclared(someone, A) || writer)) {
        EXPECT_EQ(file, kept) << "the owner or the writer";
      }
    }
  }
  for (std::size_t i = 0; i < written.size(); ++i)
    EXPECT_TRUE(twins[qsizetype(i)].isEmpty() || listNeeded[i])
        << written[i].Path.toStdString() << " from " << Lists[std::size_t(written[i].Client)]
        << " has a list where its bits alone give everyone the same: " << test::AccessListText(written[i].Path).toStdString();
  if (withoutLists) ::umount2(QFile::encodeName(ramfs).constData(), MNT_DETACH);
}

// What the kernel lets users the system knows do with files written from a client, where
// whether a list is needed depends on the groups the system gives them: an office whose group
// gives both clerks their rights needs no list, whoever writes and however the client names
// them; one user's own client of a group they are not in stays plain; a clerk the client shuts
// out by name stays so in whatever groups a session of theirs holds; a restore by a user
// outside the client's group leaves them and the owner what the client gave them.
TEST_F(ClientAccessTest, WrittenFilesNameOnlyWhomTheirBitsCannotGiveTheirRights) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
  const gid_t office = test::OfficeClerkA.Gid;
  const Person clerkA{"clerk A", test::OfficeClerkA.Uid, {office, test::OwnGroupOfOfficeClerkA}},
      clerkB{"clerk B", test::OfficeClerkB.Uid, {office}};
  struct Case {
    const char* Name;
    const char* List; // of the client, clerk A's
    gid_t Group;      // of the client
    const Person* Writer;
    bool Restores; // the client from a copy of it, else backs it up
    bool Listed;
    // Their rights on what is written; clerk B also in a session that holds the client's group,
    // as one from before they left it does.
    int ClerkA, ClerkB, ClerkBInClientsGroup, WriterRights;
  };
  const Case cases[] = {
      {"the office's client backed up by the other clerk", "u::rw-,g::rw-,o::---", office, &clerkB, false, false, 14,
       14, 14, 14},
      {"the same restored by the other clerk", "u::rw-,g::rw-,o::---", office, &clerkB, true, false, 14, 14, 14, 14},
      {"an office that names every clerk, the owner too", "u::rw-,u:40101:rw-,u:40102:rw-,g::rw-,m::rw-,o::---",
       office, &clerkB, false, false, 14, 14, 14, 14},
      {"a list that lets the owner only read by name", "u::rw-,u:40101:r--,u:40102:rw-,g::---,m::rw-,o::---", office,
       &clerkB, false, true, 14, 14, 14, 14},
      {"one user's own client of a group they are not in", "u::rw-,g::r--,o::r--", OtherGroup, &clerkA, false, false,
       14, 4, 4, 14},
      {"a clerk shut out by name, whom leaving the group would let read", "u::rw-,u:40102:---,g::---,m::rw-,o::r--",
       office, &clerkA, false, true, 14, 0, 0, 14},
      {"everyone's but the group's, restored from outside the group", "u::rw-,g::---,o::rw-", office, &C, true, true, 14,
       0, 0, 14},
      {"a clerk shut out by name, whose group the system no longer lists", "u::rw-,u:40102:---,g::rw-,m::rw-,o::---",
       test::OwnGroupOfOfficeClerkA, &clerkA, false, true, 14, 0, 0, 14},
  };
  const QString folder = Dir.filePath("office");
  ASSERT_TRUE(QDir().mkpath(folder));
  Own(folder, 0777, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString client = folder + "/ACME.C21", copy = folder + "/Backup.C21";
    for (const QString& path : {client, copy}) {
      QFile::remove(path);
      test::WriteFile(path, "client");
      Own(path, 0600, clerkA.Uid, c.Group);
      ASSERT_TRUE(test::GiveAccessList(path, c.List));
    }
    const QString written = c.Restores ? client : folder + "/ACME.BAK";
    if (!c.Restores) QFile::remove(written);
    {
      test::AsUser as({c.Writer->Uid, c.Writer->Groups.front()});
      ASSERT_TRUE(as.Taken);
      QString error;
      ASSERT_TRUE(CopyFilesAllOrNone({{c.Restores ? copy : client, written}}, error)) << error.toStdString();
    }
    EXPECT_EQ(::acl_extended_file(QFile::encodeName(written).constData()), c.Listed ? 1 : 0)
        << test::AccessListText(written).toStdString();
    const Person clerkBInClientsGroup{"clerk B holding the client's group", clerkB.Uid, {office, c.Group}};
    const std::pair<const Person*, int> expectations[] = {{&clerkA, c.ClerkA},
                                                          {&clerkB, c.ClerkB},
                                                          {&clerkBInClientsGroup, c.ClerkBInClientsGroup},
                                                          {c.Writer, c.WriterRights}};
    for (const auto& [person, expected] : expectations) {
      const std::vector<int> rights = AsPerson(*person, {written}, RightsProbe);
      ASSERT_EQ(rights.size(), 1u);
      EXPECT_EQ(rights.front(), expected) << person->Name << " on " << test::AccessListText(written).toStdString();
    }
  }
}

// A client opened through a link gives what is written from it its own access, list and all.
TEST_F(ClientAccessTest, AClientOpenedThroughALinkGivesItsAccessAndList) {
  const QString link = Dir.filePath("link.P21"), exported = Dir.filePath("W2.pdf");
  ASSERT_TRUE(QFile::link(Clients[1], link));
  const FileStatus status = ReplaceFileWith(exported, "%PDF-1.4", link);
  ASSERT_TRUE(status) << status.Reason.toStdString();
  ClientAccess client, pdf;
  ASSERT_TRUE(ReadClientAccess(Clients[1], false, client));
  ASSERT_TRUE(ReadClientAccess(exported, false, pdf));
  EXPECT_EQ(pdf.Group, client.Group);
  EXPECT_EQ(pdf.GroupRights, client.GroupRights);
  ASSERT_EQ(pdf.Named.size(), 1u);
  EXPECT_EQ(pdf.Named.front().Id, C.Uid);
}

} // namespace
} // namespace qx
