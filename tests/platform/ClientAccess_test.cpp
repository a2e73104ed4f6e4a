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

// What the caller may do with the file at path: 4 read, 2 write, each on its own, and 8 both
// at once (which one entry of a list must grant).
constexpr int ReadAndWriteAtOnce = 8;
int RightsProbe(const char* path) {
  int rights = 0;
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
// everyone's rights, some named users and groups, and a mask that may cut them all.
std::string RandomList(std::mt19937& random) {
  static const char* const rights[] = {"---", "r--", "-w-", "rw-", "--x", "rwx"};
  const auto any = [&] { return rights[random() % std::size(rights)]; };
  std::string list = std::string("u::") + (random() % 4 ? "rw-" : any()) + ",g::" + any() + ",o::" + any();
  bool named = false;
  for (const Person* person : Others)
    if (random() % 5 < 2) {
      list += ",u:" + std::to_string(person->Uid) + ":" + any();
      named = true;
    }
  for (const gid_t group : {Office, OtherGroup, gid_t(40070)})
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
  std::string AddRandomClients(int count) {
    std::random_device seeds;
    const unsigned seed = seeds();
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
      for (const gid_t group : person->Groups)
        EXPECT_TRUE(may || !access.EveryMemberMayReadAndWrite(group)) << "a member of " << group;
      EXPECT_TRUE(may || !access.EveryoneMayReadAndWrite());
    }
  }
  ClientAccess office;
  ASSERT_TRUE(ReadClientAccess(Clients[0], false, office));
  EXPECT_TRUE(office.EveryMemberMayReadAndWrite(Office));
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

// Every file a command writes from a client, in every kind of folder, by the client's owner,
// by a user of its group, by one its list or everyone's rights let in from another group,
// lets nobody read or write it who may not read or write the client; where the file system
// keeps lists, the client's owner and the writer keep just what they have on the client. Each
// takes the client's group where its writer may give it, and a new client (Save As) the group
// of a setgid folder it is made in. The clients are the fixture's and lists drawn at random.
TEST_F(ClientAccessTest, NothingWrittenFromAClientGrantsAnyoneMoreThanTheClient) {
  SCOPED_TRACE(AddRandomClients(8));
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
    bool NewClient;
    bool Changes; // the client: only a user who may read and write it runs the command
  };
  const Command commands[] = {
      {"a backup copy", [](const QString& client, const QString& target) {
         QString error;
         return CopyFilesAllOrNone({{client, target}}, error);
       }, false, false},
      {"a marker", [](const QString& client, const QString& target) {
         ClientAccess access;
         HeldMarker marker;
         QString error;
         return ReadClientAccess(client, true, access) && marker.Create(target, "Posting\n", {access}, error);
       }, false, true},
      {"a W-2 PDF", [](const QString& client, const QString& target) {
         return bool(ReplaceFileWith(target, "%PDF-1.4", client));
       }, false, false},
      {"Save As", [](const QString& client, const QString& target) {
         QString error;
         return CopyFilesAllOrNone({{client, target}}, error, CopyKind::NewClient);
       }, true, false},
  };
  struct Written {
    QString Path;
    qsizetype Client;
    const Person* Writer;
    gid_t Group;
    bool NewClientInAnotherGroup;
    bool Lists;
  };
  std::vector<Written> written;
  std::map<const Person*, std::vector<int>> onClients; // each person's rights on each client
  for (const Person* person : {&A, &B, &C, &D, &E}) onClients[person] = AsPerson(*person, Clients, RightsProbe);
  for (const Folder& f : folders) {
    const QString folder = Dir.filePath(f.Name);
    ASSERT_TRUE(QDir().mkpath(folder));
    Own(folder, f.Mode, 0, f.Group);
    ASSERT_TRUE(!f.Default || test::GiveAccessList(folder, f.Default, ACL_TYPE_DEFAULT));
    for (const Person* writer : {&A, &B, &C, &D}) {
      test::AsUser as({writer->Uid, writer->Groups.front()});
      ASSERT_TRUE(as.Taken);
      for (const Command& command : commands)
        for (qsizetype i = 0; i < Clients.size(); ++i) {
          const int may = onClients[writer][std::size_t(i)];
          if (!(may & 4) || (command.Changes && !(may & ReadAndWriteAtOnce))) continue;
          const QString target = folder + "/" + writer->Name + " " + command.Name + QString::number(i);
          ASSERT_TRUE(command.Write(Clients[i], target))
              << command.Name << " by " << writer->Name << " into " << f.Name.toStdString() << " from "
              << Lists[std::size_t(i)];
          // The client's group where the writer is in it; else what the folder or the writer gives.
          const gid_t own = writer->Groups.front(), folderGroup = f.Mode & S_ISGID ? f.Group : own;
          const gid_t group = command.NewClient ? folderGroup : own == Office ? Office : folderGroup;
          written.push_back({target, i, writer, group, command.NewClient && f.Group == OtherGroup, f.Lists});
        }
    }
  }
  QStringList paths;
  for (const Written& w : written) {
    paths << w.Path;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(w.Path).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, w.Group) << w.Path.toStdString();
  }
  for (const Person* person : {&A, &B, &C, &D, &E}) {
    const std::vector<int>& clients = onClients[person];
    const std::vector<int> files = AsPerson(*person, paths, RightsProbe);
    ASSERT_EQ(files.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      const Written& w = written[i];
      // The writer's own entry grants each right the client grants them, which the client may
      // give through two entries that each grant one.
      const int compared = person == w.Writer ? 6 : 6 | ReadAndWriteAtOnce;
      const int client = clients[std::size_t(w.Client)] & compared, file = files[i] & compared;
      SCOPED_TRACE(person->Name + (": " + w.Path.mid(Dir.path().size() + 1).toStdString()) + " from " +
                   Lists[std::size_t(w.Client)]);
      // A new client taken into another group's setgid folder is that group's to work on.
      EXPECT_TRUE(w.NewClientInAnotherGroup || (file & ~client) == 0)
          << "rights " << file << " where the client grants " << client;
      if (w.Lists && (person == &A || person == w.Writer)) {
        EXPECT_EQ(file, client) << "the owner or the writer";
      }
    }
  }
  if (withoutLists) ::umount2(QFile::encodeName(ramfs).constData(), MNT_DETACH);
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
