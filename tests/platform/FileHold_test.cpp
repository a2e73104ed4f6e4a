#include "platform/sys/FileHold.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

// The files of a folder, hidden ones too.
QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Both files of a client are one hold, which nests within the process and leaves nothing
// behind when the last hold goes; a lock file left by a copy that died is taken again, and
// anything but a plain file at its name is refused. (Other processes are kept out: the tests
// of posting, Backup and Restore stop a second copy part-way.)
TEST(FileHold, NestsWithinAProcessAndLeavesNothingBehind) {
  QTemporaryDir dir;
  const QString client = dir.filePath("ACME.P21"), company = dir.filePath("ACME.C21");
  {
    FileHold a, b;
    ASSERT_TRUE(a.Take(client));
    ASSERT_TRUE(b.Take(company));
    EXPECT_EQ(Entries(dir), QStringList{".ACME.lock"});
    a.Release();
    EXPECT_TRUE(b.Holds());
    EXPECT_EQ(Entries(dir), QStringList{".ACME.lock"});
  }
  EXPECT_EQ(Entries(dir), QStringList());

  QFile stale(dir.filePath(".ACME.lock"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  {
    FileHold c;
    EXPECT_TRUE(c.Take(client));
  }
  EXPECT_EQ(Entries(dir), QStringList());

  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath(".ACME.lock")));
  FileHold d;
  const FileStatus refused = d.Take(client);
  EXPECT_EQ(refused.Result, FileResult::Failed);
  EXPECT_TRUE(refused.Reason.contains(dir.filePath(".ACME.lock"))) << refused.Reason.toStdString();
  EXPECT_FALSE(d.Holds());
  EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere")));
}

} // namespace
} // namespace qx
