// Where a command may keep the copies it may have to put back: only in a folder where no
// user who may not already change the client can swap them for others.

#include "platform/sys/ClientFolder.h"

#include "fixtures/AccessList.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

void ChangeMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// The folder and the client are this user's; what decides is who else may rename in the
// folder and whether they may already read and write the client.
TEST(ClientFolder, CopiesCanBeSwappedOnlyByThoseWhoMayRenameInTheFolderButMayNotChangeTheClient) {
  struct Case {
    mode_t Folder, Client;
    bool Swappable;
  };
  const Case cases[] = {
      {0700, 0600, false}, {0755, 0644, false},  // nobody else may write in the folder
      {0777, 0600, true},  {0777, 0644, true},   // everyone may rename, nobody else may change the client
      {0777, 0666, false},                       // everyone may already change the client
      {01777, 0600, false},                      // sticky: only owners rename their own files
      {0770, 0660, false}, {02770, 0660, false}, // a group folder whose clients are the group's
      {0770, 0640, true},  {0770, 0606, true},   // the group may rename but not change the client
      {0777, 0660, true},                        // the group may change it, everyone else may rename
  };
  // The group of both is one with members besides this user, who are neither its owner nor root.
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can give the folder a group of other users here";
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  for (const QString& path : {folder, client}) ASSERT_TRUE(test::GiveTo(path, {0, test::OfficeClerkA.Gid}, 0600));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "folder " << c.Folder << ", client " << c.Client);
    ChangeMode(folder, c.Folder);
    ChangeMode(client, c.Client);
    EXPECT_EQ(OthersMayRenameIn(folder, client), c.Swappable);
  }
  EXPECT_TRUE(OthersMayRenameIn(dir.filePath("missing"), client));
}

// A client's group that is not the folder's grants the folder's group nothing.
TEST(ClientFolder, AGroupFolderOfAnotherGroupThanTheClientsCanSwapItsCopies) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the folder another group here";
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  ChangeMode(client, 0660);
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid(), 40123), 0);
  ChangeMode(folder, 02770);
  EXPECT_TRUE(OthersMayRenameIn(folder, client));
}

// A folder with an access list of its own may let anyone rename there whatever its bits say.
TEST(ClientFolder, AFolderWithAnAccessListOfItsOwnCanSwapItsCopies) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  ChangeMode(client, 0600);
  ChangeMode(folder, 0700);
  const QByteArray path = QFile::encodeName(folder);
  acl_t list = ::acl_from_text("u::rwx,u:40123:rwx,g::---,m::rwx,o::---");
  ASSERT_NE(list, nullptr);
  const int given = ::acl_set_file(path.constData(), ACL_TYPE_ACCESS, list);
  ::acl_free(list);
  if (given != 0 && errno == EOPNOTSUPP) GTEST_SKIP() << "this file system keeps no access lists";
  ASSERT_EQ(given, 0);
  EXPECT_TRUE(OthersMayRenameIn(folder, client));
}

// Who may rename in a folder is its owner, its group's members (those the group lists and those
// whose own group it is) and whom its list lets write, each judged by what the client lets
// them do. A clerk's own folder whose group has no other member is theirs alone, whatever the
// client lets the group do: so is Backup of a client copied back by hand under umask 022.
TEST(ClientFolder, WhoMayRenameIsJudgedByTheFoldersOwnerGroupMembersAndList) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act for the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, ownGroupOfA{clerkA.Uid, test::OwnGroupOfOfficeClerkA};
  const QByteArray b = QByteArray::number(test::OfficeClerkB.Uid);
  struct Case {
    const char* Name;
    test::TestUser Folder;
    const char* FolderList; // or none
    const char* ClientList; // or none: 0640
    bool Swappable;
  };
  const Case cases[] = {
      {"the clerk's own group, with no other member", ownGroupOfA, nullptr, nullptr, false},
      {"the office's group, whose other clerk may not write the client", clerkA, nullptr, nullptr, true},
      {"a list letting in the other clerk, whom the client lets in", ownGroupOfA, "u::rwx,u:B:rwx,g::---,m::rwx,o::---",
       "u::rw-,u:B:rw-,g::r--,m::rw-,o::---", false},
      {"a list letting in the other clerk, whom the client does not", ownGroupOfA,
       "u::rwx,u:B:rwx,g::---,m::rwx,o::---", nullptr, true},
      {"a list whose mask lets nobody named write", ownGroupOfA, "u::rwx,u:B:rwx,g::---,m::r-x,o::---", nullptr, false},
      {"a list letting in the office's group", ownGroupOfA, "u::rwx,g::---,g:40100:rwx,m::rwx,o::---", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
    ASSERT_TRUE(QDir().mkpath(folder));
    test::WriteFile(client, "client");
    ASSERT_TRUE(test::GiveTo(client, ownGroupOfA, 0640));
    ASSERT_TRUE(test::GiveTo(folder, c.Folder, 0770));
    for (const auto& [path, list] : {std::pair{folder, c.FolderList}, std::pair{client, c.ClientList}}) {
      if (!list) continue;
      if (!test::GiveAccessList(path, QByteArray(list).replace(":B:", ":" + b + ":").constData()))
        GTEST_SKIP() << "this file system keeps no access lists";
    }
    EXPECT_EQ(OthersMayRenameIn(folder, client), c.Swappable);
  }
}

// A folder of clerk A's own that an entry of its list alone lets clerk B into (no default
// entries), and A's client there, of A's own group, whose list lets B read and write it. The
// folder a command makes for the client's copies lets the other clerk make files there, whoever
// made it, and is trusted by them; it gives nobody else anything.
TEST(ClientFolder, AFolderMadeForAClientLetsInEveryoneTheClientLetsChangeIt) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  const test::TestUser a{test::OfficeClerkA.Uid, test::OwnGroupOfOfficeClerkA}, b = test::OfficeClerkB;
  QTemporaryDir dir;
  const QString folder = dir.filePath("clerka"), client = folder + "/ACME.P21";
  ASSERT_TRUE(QDir().mkpath(folder));
  ChangeMode(dir.path(), 0755);
  test::WriteFile(client, "client");
  ASSERT_TRUE(test::GiveTo(folder, a, 0770) && test::GiveTo(client, a, 0600));
  const QByteArray bEntry = "u:" + QByteArray::number(b.Uid) + ":rw";
  if (!test::GiveAccessList(folder, "u::rwx,g::rwx,o::---," + bEntry + "x,m::rwx") ||
      !test::GiveAccessList(client, "u::rw-,g::rw-,o::---," + bEntry + "-,m::rw-"))
    GTEST_SKIP() << "this file system keeps no access lists";
  struct Direction {
    const char* Name;
    test::TestUser Maker, User;
  };
  for (const Direction& d : {Direction{"A makes Backup, B uses it", a, b}, Direction{"B makes it, A uses it", b, a}}) {
    SCOPED_TRACE(d.Name);
    const QString made = folder + "/" + (d.Maker.Uid == a.Uid ? "Backup" : "Quarterly_Data");
    for (const test::TestUser& user : {d.Maker, d.User}) {
      const test::InGroupsOf groups(user);
      const test::AsUser as(user);
      ASSERT_TRUE(groups.Taken && as.Taken);
      QString error;
      ASSERT_TRUE(UseClientFolder(made, client, error)) << error.toStdString();
      const QString copy = made + "/copy of " + QString::number(user.Uid);
      const int fd = ::open(QFile::encodeName(copy).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      EXPECT_GE(fd, 0) << "made by " << d.Maker.Uid << ", written by " << user.Uid << ": " << std::strerror(errno);
      if (fd >= 0) ::close(fd);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, d.Maker.Uid);
    EXPECT_EQ(st.st_mode & 07, 0u) << "everyone else gets nothing";
  }
}

// The folder made for the copies of an everyday client is what it was when it took the
// permissions of the folder above: one user's own folder under umask 022 or 077, and the
// README's office (a setgid group folder of the group's clients). A user who may read the
// client may list the folder and reach its copies. No access list is needed for any of them.
TEST(ClientFolder, AFolderMadeForAnEverydayClientIsAsItWas) {
  struct Case {
    const char* Name;
    mode_t Folder, Client, Made;
  };
  const Case cases[] = {{"umask 022", 0755, 0644, 0755}, {"umask 077", 0700, 0600, 0700},
                        {"the office", 02770, 0660, 02770}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString client = dir.filePath("ACME.P21"), made = dir.filePath("Backup");
    test::WriteFile(client, "client");
    ChangeMode(dir.path(), c.Folder);
    ChangeMode(client, c.Client);
    QString error;
    ASSERT_TRUE(UseClientFolder(made, client, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Made);
    EXPECT_EQ(::acl_extended_file(QFile::encodeName(made).constData()), 0);
  }
}

// Where the system refuses a file because of its folder, the refusal names whose folder it is.
TEST(ClientFolder, AFileInAFolderThisUserMayNotOpenNamesTheFoldersOwner) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  QTemporaryDir dir;
  ChangeMode(dir.path(), 0755);
  const QString folder = dir.filePath("Backup"), lock = folder + "/.ACME.lock";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(test::GiveTo(folder, test::OfficeClerkA, 0700));
  const test::AsUser as(test::OfficeClerkB);
  ASSERT_TRUE(as.Taken);
  EXPECT_EQ(FileRefusalText(lock, FileNeed::Write, EACCES).toStdString(),
            ("The file " + lock + " cannot be written by this user (Permission denied). Ask qxtestclerka, who owns "
             "its folder " + folder + ", for permission to open it, then try again.")
                .toStdString());
}

} // namespace
} // namespace qx
