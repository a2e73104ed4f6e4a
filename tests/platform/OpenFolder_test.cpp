#include "platform/sys/OpenFolder.h"

#include "fixtures/ChildTest.h"
#include "fixtures/PinOf.h"
#include "fixtures/PrivateMount.h"
#include "fixtures/RecordingOfficeProgram.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/Exception.h"
#include "platform/sys/FileHold.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Control.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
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

// A folder the user names is reached one name at a time, and a link on the way is followed
// only where it is the user's own or root's, or where nobody but its owner may write in the
// folder that holds it: any other user's link is refused, named with its owner and where it
// leads, even inside a link of the user's own. A link followed leads to the very folder its
// text names, from its own folder or the root.
TEST(OpenFolder, ALinkOnTheWayIsFollowedOnlyWhereNoOtherUserMayHaveLaidIt) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can lay another user's links";
  QTemporaryDir dir;
  ASSERT_TRUE(test::GiveTo(dir.path(), {0, 0}, 0755));
  const QString shared = dir.filePath("office"), privy = dir.filePath("privy"), rootOnly = dir.filePath("rootonly"),
                homeA = dir.filePath("homeA"), homeB = dir.filePath("homeB"), stickyB = dir.filePath("stickyB");
  const test::TestUser root{0, 0}, a = test::ClerkA, b = test::ClerkB;
  for (const QString& made : {shared, privy, rootOnly, homeA, homeB, stickyB}) ASSERT_TRUE(QDir().mkpath(made));
  ASSERT_TRUE(test::GiveTo(shared, {0, a.Gid}, 02770));
  ASSERT_TRUE(test::GiveTo(privy, a, 0700));
  ASSERT_TRUE(test::GiveTo(rootOnly, root, 0755));
  ASSERT_TRUE(test::GiveTo(homeA, a, 0700));
  ASSERT_TRUE(test::GiveTo(homeB, b, 0755));
  ASSERT_TRUE(test::GiveTo(stickyB, b, 01777));
  const auto lay = [](const QString& at, const QString& target, test::TestUser owner) {
    const QByteArray name = QFile::encodeName(at);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0) << at.toStdString();
    ASSERT_EQ(::lchown(name.constData(), owner.Uid, owner.Gid), 0);
  };
  const auto refusal = [](const QString& link, test::TestUser owner, const QString& target, const QString& place) {
    const QString user = owner.Uid == 0 ? QStringLiteral("root") : "the " + test::UserWithId(owner);
    const QString way = link == place ? QString() : ", on the way to " + place;
    return "The link " + link + " of " + user + way + ", leads to " + target +
           ": it is another user's, in a folder where others may change it, so the program does not follow it, and "
           "nothing has been read or written there. Name the place by a path without it, or ask " + user +
           ", who owns it, or an administrator to remove it, then try again.";
  };
  lay(shared + "/bkB", rootOnly, b);        // B's link in the office, to root's folder
  lay(shared + "/privB", privy, b);         // B's link in the office, to A's private folder
  lay(shared + "/bkA", "../privy", a);      // A's own link in the office, relative
  lay(shared + "/bkRoot", privy, root);     // root's link in the office
  lay(homeB + "/usb", rootOnly, b);         // B's link in B's own folder
  lay(stickyB + "/usb", rootOnly, b);       // B's link in B's sticky folder
  lay(homeA + "/Data", shared + "/bkB", a); // A's own link, through B's
  lay(homeA + "/loop", homeA + "/loop", a);
  struct Case {
    const char* Name;
    test::TestUser Who;
    QString Path;
    QString Reached;      // the folder held, where the open goes through
    QString Refused = {}; // the text of a refusal, where it does not
  };
  const Case cases[] = {
      {"root through B's link in the office", root, shared + "/bkB", {},
       refusal(shared + "/bkB", b, rootOnly, shared + "/bkB")},
      {"A through B's link to her own folder", a, shared + "/privB/sub", {},
       refusal(shared + "/privB", b, privy, shared + "/privB/sub")},
      {"A through her own link", a, shared + "/bkA", privy},
      {"root through A's link in the office", root, shared + "/bkA", {},
       refusal(shared + "/bkA", a, privy, shared + "/bkA")},
      {"A through root's link", a, shared + "/bkRoot", privy},
      {"root through B's link in B's own folder", root, homeB + "/usb", rootOnly},
      {"root through B's link in B's sticky folder", root, stickyB + "/usb", rootOnly},
      {"A through B's link inside her own", a, homeA + "/Data", {},
       refusal(shared + "/bkB", b, rootOnly, homeA + "/Data")},
  };
  ASSERT_TRUE(QDir().mkpath(privy + "/sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::AsUser as(c.Who);
    ASSERT_TRUE(as.Taken);
    OpenFolder opened;
    const bool open = opened.Open(c.Path);
    const int error = errno;
    if (c.Refused.isEmpty()) {
      ASSERT_TRUE(open) << opened.RefusalText(c.Path, FileNeed::Read, error).toStdString();
      EXPECT_EQ(opened.Path(), QDir::cleanPath(c.Path));
      struct stat held {}, reached {};
      ASSERT_EQ(::fstat(opened.Descriptor(), &held), 0);
      ASSERT_EQ(::stat(QFile::encodeName(c.Reached).constData(), &reached), 0);
      EXPECT_TRUE(held.st_dev == reached.st_dev && held.st_ino == reached.st_ino);
    } else {
      EXPECT_FALSE(open);
      EXPECT_EQ(error, ELOOP);
      EXPECT_EQ(opened.RefusalText(c.Path + "/ACME.P21", FileNeed::Make, error).toStdString(),
                c.Refused.toStdString());
    }
  }
  const test::AsUser asA(a);
  OpenFolder looped;
  EXPECT_FALSE(looped.Open(homeA + "/loop"));
  EXPECT_EQ(errno, ELOOP);
}

// The refusal as the program shows it: raised, in the application's exception box; the box's
// text as shown.
QString ShownAsRaised(const QString& refusal) {
  TestDriver driver;
  RunHandler([&] { throw EInOutError(refusal); });
  return driver.Boxes.empty() ? QString() : driver.Boxes.back().Text;
}

// The step a refusal prints for a file or folder in a folder the program holds open names it by
// the path the user gave, quoted whole, whatever the folder's name holds: run through a shell
// as printed, the office program is given exactly the path and the pin, and nothing else runs
// (no file is made by a command in the name), a "~" in it (a folder so named, or a short name
// of a FAT disk) included, which the box shows as it is. So it is of a second name of a copy's
// source or target, of a file at a backup's name that a user who may not change the client
// made, and of a backup folder such a user made.
TEST(OpenFolder, AStepPrintedForAHeldFolderGivesTheOfficeProgramItsPathWhateverItsName) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can lay another user's files";
  const test::RecordingOfficeProgram office;
  ASSERT_TRUE(office.Made);
  const QString wide = QString(127, QChar(0xe9)) + "'"; // 255 bytes in UTF-8
  QString quoted;
  while (quoted.size() < 240) quoted += "'$(touch PWNED)";
  quoted = quoted.left(240) + QString(15, 'x'); // 255 bytes
  const QStringList names{"office", "Bob's USB", "o'x/$(touch PWNED)'/usb", "say \"$(touch PWNED)\"",
                          "`touch PWNED`", "back\\1slash\\", "-leading dash", " blank at both ends ",
                          "new\nline", "pay~roll", "PAYROL~1", wide, quoted};
  // A way to the refusal: what it lays in the folder (a second name goes in other), what the
  // program does there, refused, and the arguments its step is to give the office program.
  struct Way {
    const char* Name;
    std::function<void(const QString& folder, const QString& other)> Lay;
    std::function<bool(const QString& folder, QString& error)> Run;
    std::function<QStringList(const QString& folder)> Arguments;
  };
  const QString b = QString::number(test::ClerkB.Uid);
  const auto backup = [](const QString& folder, QString& error) {
    return CopyFilesAllOrNone({{folder + "/ACME.P21", folder + "/Backup/ACME.P21"},
                               {folder + "/ACME.C21", folder + "/Backup/ACME.C21"}},
                              error, CopyKind::Backup);
  };
  const auto secondName = [](const char* name) {
    return [=](const QString& folder) {
      const QString path = folder + "/" + name;
      return QStringList{"remove-second-names", path, test::PinOf(path)};
    };
  };
  const auto giveBackupToRoot = [&](const QString& folder) {
    return QStringList{"give-to-root", folder + "/Backup", b, test::PinOf(folder + "/Backup")};
  };
  const Way ways[] = {
      {"a second name of a copy's source",
       [](const QString& folder, const QString& other) {
         ASSERT_EQ(::link(QFile::encodeName(folder + "/ACME.P21").constData(),
                          QFile::encodeName(other + "/second").constData()), 0);
       },
       backup, secondName("ACME.P21")},
      {"a second name of a copy's target",
       [](const QString& folder, const QString& other) {
         test::WriteFile(folder + "/Backup/ACME.C21", "earlier copy");
         ASSERT_EQ(::link(QFile::encodeName(folder + "/Backup/ACME.C21").constData(),
                          QFile::encodeName(other + "/second").constData()), 0);
       },
       backup, secondName("Backup/ACME.C21")},
      {"another user's file at a backup's name",
       [](const QString& folder, const QString&) {
         test::WriteFile(folder + "/Backup/ACME.P21", "B's own");
         ASSERT_TRUE(test::GiveTo(folder + "/Backup/ACME.P21", test::ClerkB, 0644));
       },
       backup, giveBackupToRoot},
      {"a backup folder of another user's",
       [](const QString& folder, const QString&) { ASSERT_TRUE(test::GiveTo(folder + "/Backup", test::ClerkB, 0755)); },
       [](const QString& folder, QString& error) {
         return UseClientFolder(folder + "/Backup", folder + "/ACME.P21", error);
       },
       giveBackupToRoot},
  };
  for (const Way& way : ways)
    for (const QString& name : names) {
      SCOPED_TRACE(std::string(way.Name) + " in " + name.toStdString());
      QTemporaryDir dir;
      const QString folder = dir.filePath(name), other = dir.filePath("other"), shell = dir.filePath("shell");
      for (const QString& made : {folder + "/Backup", other, shell}) ASSERT_TRUE(QDir().mkpath(made));
      for (const char* file : {"ACME.P21", "ACME.C21"}) test::WriteFile(folder + "/" + file, "A's employees");
      way.Lay(folder, other);
      ASSERT_FALSE(testing::Test::HasFatalFailure());
      QString error;
      EXPECT_FALSE(way.Run(folder, error));
      const QString shown = ShownAsRaised(error);
      const QString step = test::PrintedStep(shown);
      ASSERT_FALSE(step.isEmpty()) << shown.toStdString();
      QString shellError;
      EXPECT_TRUE(office.RunAsPrinted(step, shell, shellError)) << shellError.toStdString();
      // Each argument ended by a NUL, which no argument holds.
      EXPECT_EQ(office.Given().join(QChar(0)).toStdString(), way.Arguments(folder).join(QChar(0)).toStdString())
          << step.toStdString();
      for (QDirIterator found(dir.path(), {"PWNED"}, QDir::Files, QDirIterator::Subdirectories); found.hasNext();)
        ADD_FAILURE() << "the step ran a command that made " << found.next().toStdString();
    }
}

} // namespace
} // namespace qx
