// Where a command may keep the copies it may have to put back: only in a folder where no
// user who may not already change the client can swap them for others.

#include "platform/sys/ClientFolder.h"

#include "fixtures/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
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
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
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

} // namespace
} // namespace qx
