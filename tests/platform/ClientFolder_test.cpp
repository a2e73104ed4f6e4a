// Where a command may keep the copies it may have to put back: only in a folder where no
// user who may not already change the client can swap them for others.

#include "platform/sys/ClientFolder.h"

#include "fixtures/AccessList.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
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

} // namespace
} // namespace qx
