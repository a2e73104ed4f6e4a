// Who may open what the program writes for a client: the group a file is written in, a
// folder's setgid group, a client's access control list, and the refusal of bits for a file
// this user does not own.

#include "platform/sys/FilePermissions.h"

#include "fixtures/AccessList.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

using test::WriteFile;

// Makes path with mode, owner and group (as root).
QString Made(const QString& path, mode_t mode, uid_t owner, gid_t group) {
  WriteFile(path, "old");
  const QByteArray name = QFile::encodeName(path);
  EXPECT_EQ(::chown(name.constData(), owner, group), 0);
  EXPECT_EQ(::chmod(name.constData(), mode), 0);
  return path;
}

// A file written from a client takes the client's group, in a folder with the setgid bit of
// another group too, and never more bits than the client; a report of the user's own keeps
// the group of the file it replaces; a new client saved into a setgid folder takes its group.
TEST(FilePermissions, AFileWrittenFromAClientTakesItsGroupAndANewClientItsSetgidFoldersGroup) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files any group here";
  QTemporaryDir dir;
  const uid_t me = ::geteuid();
  const QString office = dir.filePath("office"); // a group's folder
  ASSERT_TRUE(QDir().mkpath(office));
  ASSERT_EQ(::chown(QFile::encodeName(office).constData(), 0, 40000), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(office).constData(), 02770), 0);
  const QString client = Made(dir.filePath("ACME.P21"), 0640, 40001, 40000);
  const QString homeClient = Made(dir.filePath("HOME.P21"), 0660, 40001, 40011);
  struct Case {
    const char* Name;
    std::function<bool(const QString& target)> Write;
    QString Target;
    bool Replaces;
    mode_t Mode;
    gid_t Group;
  };
  const Case cases[] = {
      {"a report of the user's own", [](const QString& t) { return bool(ReplaceFileWith(t, "new", QString())); },
       dir.filePath("own.pdf"), true, 0640, 1234},
      {"a report from a client of another group", [&](const QString& t) { return bool(ReplaceFileWith(t, "new", client)); },
       dir.filePath("client.pdf"), true, 0640, 40000},
      {"a copy into a setgid folder", [&](const QString& t) {
         QString error;
         return CopyFilesAllOrNone({{homeClient, t}}, error);
       }, office + "/HOME.P21", false, 0660, 40011},
      {"a new client saved into a setgid folder", [&](const QString& t) {
         QString error;
         return CopyFilesAllOrNone({{homeClient, t}}, error, CopyKind::NewClient);
       }, office + "/NEW.P21", false, 0660, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Replaces) Made(c.Target, 0640, me, 1234);
    ASSERT_TRUE(c.Write(c.Target));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(c.Target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    EXPECT_EQ(st.st_gid, c.Group);
  }
}

// A file system without permission bits refuses them for a file of this user's; refused
// for somebody else's file, they are a failure.
TEST(FilePermissions, BitsRefusedForAnotherUsersFileAreAFailure) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  const QString path = Made(dir.filePath("ACME.P21"), 0666, test::ClerkA.Uid, test::ClerkA.Gid);
  test::AsUser clerkB(test::ClerkB);
  ASSERT_TRUE(clerkB.Taken);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(GivePermissions(fd, {0600, test::ClerkA.Uid, test::ClerkA.Gid}));
  EXPECT_EQ(errno, EPERM);
  ::close(fd);
}

// A client whose list grants its group less than a named clerk: each copy of it, new or in
// place of a file, and a file written from its data carry the very same list.
TEST(FilePermissions, WhatIsWrittenFromAClientCarriesItsAccessControlList) {
  QTemporaryDir dir;
  const QString client = dir.filePath("ACME.P21");
  WriteFile(client, "client");
  if (!test::GiveAccessList(client, "user::rw-,group::r--,user:1003:rw-,mask::rw-,other::---"))
    GTEST_SKIP() << "this file system keeps no access control lists";
  const QString expected = test::AccessListText(client);
  ASSERT_TRUE(expected.contains("user:1003:rw-")) << expected.toStdString();
  const QString replaced = dir.filePath("OLD.P21");
  WriteFile(replaced, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0660), 0); // narrows nothing of the client's
  QString reason;
  ASSERT_TRUE(CopyFileTo(client, dir.filePath("NEW.P21"), false, reason)) << reason.toStdString();
  ASSERT_TRUE(CopyFilesAllOrNone({{client, replaced}}, reason)) << reason.toStdString();
  const FileStatus exported = ReplaceFileWith(dir.filePath("W2.pdf"), "report", client);
  ASSERT_TRUE(exported) << exported.Reason.toStdString();
  for (const QString& copy : {dir.filePath("NEW.P21"), replaced, dir.filePath("W2.pdf")})
    EXPECT_EQ(test::AccessListText(copy), expected) << copy.toStdString();
}

} // namespace
} // namespace qx
