// The run folders of running copies: a copy that starts removes those of copies that no
// longer run (killed, crashed), with the snapshots they left, and keeps those of copies
// still running.

#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qx {
namespace {

// Another copy of the program, started; Snapshot is the file it keeps in its run folder.
struct Copy {
  Copy() {
    Process.start(QStringLiteral(QX_RUN_FOLDER_COPY));
    EXPECT_TRUE(Process.waitForReadyRead(10000));
    Snapshot = QString::fromLocal8Bit(Process.readLine().trimmed());
    Folder = QFileInfo(Snapshot).absolutePath();
  }
  ~Copy() {
    Process.kill();
    Process.waitForFinished(10000);
  }
  void Close() {
    Process.closeWriteChannel();
    EXPECT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(Process.exitCode(), 0);
  }
  void Kill() {
    Process.kill();
    EXPECT_TRUE(Process.waitForFinished(10000));
  }
  QProcess Process;
  QString Snapshot;
  QString Folder;
};

TEST(RunFolder, AStartingCopyRemovesTheFoldersOfCopiesNoLongerRunning) {
  Copy killed;
  Copy running;
  ASSERT_TRUE(QFile::exists(killed.Snapshot) && QFile::exists(running.Snapshot));
  struct stat folder {};
  ASSERT_EQ(::stat(QFile::encodeName(running.Folder).constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  killed.Kill();
  EXPECT_TRUE(QFile::exists(killed.Snapshot)); // nothing removes it at a kill
  // A folder left by an earlier copy whose process id now belongs to a live process.
  const QString reused = QFileInfo(running.Folder).absolutePath() + "/run-1";
  ASSERT_TRUE(QDir().mkpath(reused));
  QFile left(reused + "/QUILLEX.RPT");
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();

  Copy next;
  next.Close();
  EXPECT_FALSE(QFileInfo::exists(killed.Folder));
  EXPECT_FALSE(QFileInfo::exists(reused));
  EXPECT_TRUE(QFile::exists(running.Snapshot));
  EXPECT_FALSE(QFileInfo::exists(next.Folder));

  running.Close();
  EXPECT_FALSE(QFileInfo::exists(running.Folder));
}

} // namespace
} // namespace qx
