#include "platform/sys/FileHold.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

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
  const HoldStatus refused = d.Take(client);
  EXPECT_EQ(refused.Result, HoldResult::Refused);
  EXPECT_TRUE(refused.Reason.contains(dir.filePath(".ACME.lock"))) << refused.Reason.toStdString();
  EXPECT_FALSE(d.Holds());
  EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere")));
}

// A lock file takes the read permissions of the files it holds (of their folder while they
// are not there yet), whatever the umask of its maker, so that every user who may open the
// client may take its lock.
TEST(FileHold, ALockFileIsReadableByWhoeverMayReadTheFiles) {
  struct Case {
    mode_t Client; // 0: no client file yet
    mode_t Folder;
    mode_t Lock;
  };
  const mode_t umaskBefore = ::umask(077);
  for (const Case c : {Case{0644, 0755, 0444}, Case{0640, 0755, 0440}, Case{0600, 0755, 0400}, Case{0, 0750, 0440}}) {
    SCOPED_TRACE(std::to_string(c.Client) + " " + std::to_string(c.Folder));
    QTemporaryDir dir;
    const QString client = dir.filePath("ACME.P21");
    if (c.Client != 0) {
      QFile file(client);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(::chmod(QFile::encodeName(client).constData(), c.Client), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.Folder), 0);
    FileHold hold;
    ASSERT_TRUE(hold.Take(client));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(".ACME.lock")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Lock);
  }
  ::umask(umaskBefore);
}

} // namespace
} // namespace qx
