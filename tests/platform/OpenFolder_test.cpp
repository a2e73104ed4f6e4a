#include "platform/sys/OpenFolder.h"

#include "fixtures/ChildTest.h"
#include "fixtures/PrivateMount.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/FileHold.h"
#include "platform/sys/FileOps.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace qx {
namespace {

// The child of WithoutProcEveryWayIntoAFolderSaysItCannotBeReached: takes /proc away from
// itself (a file system of its own over it, in a mount namespace of its own), then opens the
// folder QX_TEST_HELD_FOLDER, holds its client, checks its Backup for copies and copies the
// client there. Each refuses, saying that the program cannot reach the folder it holds.
TEST(OpenFolder, DISABLED_WithoutProc) {
  const QString folder = qEnvironmentVariable("QX_TEST_HELD_FOLDER"), client = folder + "/ACME.P21";
  if (!test::MountPrivately("none", "/proc", "tmpfs"))
    GTEST_SKIP() << "/proc cannot be taken away here: " << SystemErrorText(errno).toStdString();
  const auto giveBack = qScopeGuard([] { ::umount2("/proc", MNT_DETACH); });
  const std::string unreached =
      ("The program cannot reach the folder " + folder + ", which it holds open, through the system's entry for it "
       "in /proc/self/fd (" + SystemErrorText(ENOENT) + "): nothing has been read or written there. Ask an "
       "administrator to mount the system's process folder at /proc, as the system mounts it, then try again.")
          .toStdString();
  OpenFolder opened;
  EXPECT_FALSE(opened.Open(folder));
  EXPECT_TRUE(opened.Unreachable());
  EXPECT_EQ(opened.RefusalText(client, FileNeed::Read, errno).toStdString(), unreached);
  FileHold hold;
  const HoldStatus held = hold.Take(client);
  EXPECT_EQ(held.Result, HoldResult::Refused);
  EXPECT_EQ(held.Reason.toStdString(), unreached);
  QString error;
  EXPECT_FALSE(UseClientFolder(folder + "/Backup", client, error));
  EXPECT_EQ(error.toStdString(), unreached);
  EXPECT_FALSE(CopyFileTo(client, folder + "/Backup/ACME.P21", false, error));
  EXPECT_EQ(error.toStdString(), unreached);
}

// Where /proc cannot be reached (taken away after the program started), no held folder
// reads as missing: every way into one says that the program cannot reach it, and why, and
// nothing is made there.
TEST(OpenFolder, WithoutProcEveryWayIntoAFolderSaysItCannotBeReached) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take /proc away";
  QTemporaryDir dir;
  test::WriteFile(dir.filePath("ACME.P21"), "client");
  ASSERT_TRUE(QDir(dir.path()).mkdir("Backup"));
  const auto child = test::StartChildTest("OpenFolder.DISABLED_WithoutProc", {{"QX_TEST_HELD_FOLDER", dir.path()}}, true);
  ASSERT_TRUE(child->waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child->readAll());
  if (output.contains("[  SKIPPED ] 1 test")) GTEST_SKIP() << output.toStdString();
  EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"ACME.P21", "Backup"}));
  EXPECT_EQ(QDir(dir.filePath("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

} // namespace
} // namespace qx
