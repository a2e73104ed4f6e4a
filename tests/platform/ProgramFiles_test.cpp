// What the program takes from its own folder as part of itself, and what it writes there: every
// clerk may make files in that folder, so only files and folders of the program's owner (root,
// who owns the test program) that no other user may change are its own, and what it writes
// there it makes anew, never through another user's link or into another user's file.

#include "platform/sys/ProgramFiles.h"

#include "fixtures/AccessList.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qx {
namespace {

constexpr test::TestUser Root{0, 0};

QByteArray Name(const QString& path) { return QFile::encodeName(path); }

void Plain(const QString& path, test::TestUser owner, mode_t mode) {
  test::WriteFile(path, "page");
  ASSERT_TRUE(test::GiveTo(path, owner, mode));
}

void Folder(const QString& path, test::TestUser owner, mode_t mode) {
  ASSERT_TRUE(QDir().mkpath(path));
  ASSERT_TRUE(test::GiveTo(path, owner, mode));
}

void Link(const QString& path, const QString& target, test::TestUser owner) {
  ASSERT_EQ(::symlink(Name(target).constData(), Name(path).constData()), 0);
  ASSERT_EQ(::lchown(Name(path).constData(), owner.Uid, owner.Gid), 0);
}

QString OwnerText(test::TestUser user) { return user.Uid == 0 ? QStringLiteral("root") : "the " + test::UserWithId(user); }

class ProgramFiles : public testing::Test {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
    ASSERT_TRUE(QDir().mkpath(Program));
  }
  QTemporaryDir Dir;
  const QString Program = Dir.filePath("bin");
  QString In(const QString& name) const { return Program + "/" + name; }
};

TEST_F(ProgramFiles, OnlyPlainFilesAndFoldersOfTheProgramsOwnerThatNoOtherUserMayChangeAreItsOwn) {
  struct Case {
    const char* What;
    QString Name;                 // the file asked for, below the program's folder
    std::function<void()> Lay;    // what lies there
    ProgramFileFound Found;
    QString Named;                // what the refusal names, with its owner
  };
  const QString root = OwnerText(Root), b = OwnerText(test::ClerkB);
  const Case cases[] = {
      {"root's page", "Help/1.html", [&] { Folder(In("Help"), Root, 0755), Plain(In("Help/1.html"), Root, 0644); },
       ProgramFileFound::Own, {}},
      {"no page", "Help/1.html", [&] { Folder(In("Help"), Root, 0755); }, ProgramFileFound::Missing, {}},
      {"no folder", "Help/1.html", [] {}, ProgramFileFound::Missing, {}},
      {"another clerk's file", "MICR.ttf", [&] { Plain(In("MICR.ttf"), test::ClerkB, 0644); }, ProgramFileFound::Foreign,
       "The file " + In("MICR.ttf") + " of " + b},
      {"root's file the group may write", "Inst 941.pdf", [&] { Plain(In("Inst 941.pdf"), {0, test::ClerkB.Gid}, 0664); },
       ProgramFileFound::Foreign, "The file " + In("Inst 941.pdf") + " of " + root},
      {"root's file everyone may write", "SYSFUNC.RVC", [&] { Plain(In("SYSFUNC.RVC"), Root, 0646); },
       ProgramFileFound::Foreign, "The file " + In("SYSFUNC.RVC") + " of " + root},
      {"root's page in another clerk's folder", "Help/1.html",
       [&] { Folder(In("Help"), test::ClerkB, 0755), Plain(In("Help/1.html"), Root, 0644); }, ProgramFileFound::Foreign,
       "The folder " + In("Help") + " of " + b},
      {"root's page in a folder everyone may write", "Help/1.html",
       [&] { Folder(In("Help"), Root, 01777), Plain(In("Help/1.html"), Root, 0644); }, ProgramFileFound::Foreign,
       "The folder " + In("Help") + " of " + root},
      {"root's link to root's file", "F941P1.png",
       [&] { Plain(In("real.png"), Root, 0644), Link(In("F941P1.png"), In("real.png"), Root); }, ProgramFileFound::Foreign,
       "The link " + In("F941P1.png") + " of " + root},
      {"another clerk's link to root's folder", "Help/1.html",
       [&] { Folder(In("real"), Root, 0755), Plain(In("real/1.html"), Root, 0644), Link(In("Help"), In("real"), test::ClerkB); },
       ProgramFileFound::Foreign, "The link " + In("Help") + " of " + b},
      {"root's pipe", "MICR.ttf", [&] { ASSERT_EQ(::mkfifo(Name(In("MICR.ttf")).constData(), 0644), 0); },
       ProgramFileFound::Foreign, "The file " + In("MICR.ttf") + " of " + root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(QDir(Program).removeRecursively() && QDir().mkpath(Program));
    c.Lay();
    const ProgramFileStatus found = CheckProgramFile(Program, c.Name);
    EXPECT_EQ(found.Found, c.Found);
    EXPECT_TRUE(c.Named.isEmpty() ? found.Refusal.isEmpty() : found.Refusal.startsWith(c.Named + " is not used"))
        << found.Refusal.toStdString();
    QByteArray bytes = "left";
    EXPECT_EQ(ReadProgramFile(Program, c.Name, bytes).Found, c.Found);
    EXPECT_EQ(bytes, c.Found == ProgramFileFound::Own ? QByteArray("page") : QByteArray());
  }
}

TEST_F(ProgramFiles, AFileThatAnAccessListLetsAnotherUserWriteIsNotTheProgramsOwn) {
  Plain(In("MICR.ttf"), Root, 0644);
  const QByteArray list = "u::rw-,u:" + QByteArray::number(test::ClerkB.Uid) + ":rw-,g::r--,m::rw-,o::r--";
  if (!test::GiveAccessList(In("MICR.ttf"), list.constData())) GTEST_SKIP() << "this file system keeps no access lists";
  EXPECT_EQ(CheckProgramFile(Program, "MICR.ttf").Found, ProgramFileFound::Foreign);
}

// Help pages and instructions go to the desktop, and fonts are loaded, only where they are the
// program's own; what is not is named with its owner.
TEST_F(ProgramFiles, DocumentsAndFontsAreTakenOnlyWhereTheyAreTheProgramsOwn) {
  TestDriver driver;
  Folder(In("Help"), test::ClerkB, 0755);
  Plain(In("Help/1.html"), test::ClerkB, 0644);
  test::WriteFile(In("MICR.ttf"), "no font");
  ASSERT_TRUE(test::GiveTo(In("MICR.ttf"), test::ClerkB, 0644));
  QString refusal;
  EXPECT_FALSE(OpenProgramDocument(Program, "Help/1.html", refusal));
  EXPECT_TRUE(refusal.startsWith("The folder " + In("Help") + " of the " + test::UserWithId(test::ClerkB)));
  EXPECT_FALSE(Application->AddProgramFont(Program, "MICR.ttf", refusal));
  EXPECT_TRUE(refusal.startsWith("The file " + In("MICR.ttf") + " of the " + test::UserWithId(test::ClerkB)));
  EXPECT_FALSE(Application->AddProgramFont(Program, "missing.ttf", refusal));
  EXPECT_TRUE(refusal.isEmpty());
  EXPECT_TRUE(driver.OpenedAddresses.empty());

  ASSERT_TRUE(test::GiveTo(In("Help"), Root, 0755) && test::GiveTo(In("Help/1.html"), Root, 0644));
  ASSERT_TRUE(QFile::remove(In("MICR.ttf")) && QFile::copy(QStringLiteral(QX_SHIPPED_MICR_FONT), In("MICR.ttf")));
  ASSERT_TRUE(test::GiveTo(In("MICR.ttf"), Root, 0644));
  EXPECT_TRUE(Application->AddProgramFont(Program, "MICR.ttf", refusal));
  EXPECT_TRUE(OpenProgramDocument(Program, "Help/1.html", refusal));
  EXPECT_EQ(driver.OpenedAddresses, std::vector<QString>{In("Help/1.html")});
}

// Whatever its writer's umask, or the default access list of its folder (which the umask does
// not narrow), a file the program makes in its folder is the writer's alone from the start:
// made 0600, while it is still empty, before a byte is written into it.
TEST_F(ProgramFiles, AFileMadeInTheFolderIsItsWritersAloneBeforeItsFirstByte) {
  const QByteArray everyRight = "u::rwx,g::rwx,g:" + QByteArray::number(test::ClerkB.Gid) + ":rwx,m::rwx,o::rwx";
  const struct {
    const char* What;
    mode_t Umask;
    const char* Defaults; // the folder's default access list, where it has one
  } settings[] = {
      {"umask 000", 000, nullptr},
      {"umask 022", 022, nullptr},
      {"a default list giving the group and a named group every right", 022, everyRight.constData()},
  };
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.What);
    if (setting.Defaults && !test::GiveAccessList(Program, setting.Defaults, ACL_TYPE_DEFAULT))
      GTEST_SKIP() << "this file system keeps no access lists";
    const mode_t before = ::umask(setting.Umask);
    QString refusal;
    const int fd = MakeOwnFileInProgramFolder(Program, "update.ini", refusal);
    ::umask(before);
    ASSERT_GE(fd, 0) << refusal.toStdString();
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// Clerk B, of the group that the folder's default access list gives every right, opens the
// file's name again and again while A makes the file anew, time after time: B never holds it,
// not even in the moment after it is made. B begins before A does.
TEST_F(ProgramFiles, AnotherUserOfTheGroupNeverHoldsAFileMadeInTheFolder) {
  constexpr int Runs = 3000;
  ASSERT_TRUE(test::GiveTo(Dir.path(), Root, 0755) && test::GiveTo(Program, Root, 0777));
  if (!test::GiveAccessList(Program, "u::rwx,g::rwx,m::rwx,o::rwx", ACL_TYPE_DEFAULT))
    GTEST_SKIP() << "this file system keeps no access lists";
  const QByteArray made = Name(In("update.ini"));
  std::atomic<bool> stop = false, begun = false;
  std::atomic<long> tries = 0, held = 0;
  const auto begin = [&] {
    begun = true;
    begun.notify_all();
  };
  std::thread clerkB([&] {
    const auto ended = qScopeGuard(begin); // however the thread ends
    const test::AsUser b(test::ClerkB);
    if (!b.Taken) return;
    while (!stop) {
      const int fd = ::open(made.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ++held;
        ::close(fd);
      }
      if (++tries == 1) begin();
    }
  });
  begun.wait(false);
  int madeRuns = 0;
  {
    const test::AsUser a(test::ClerkA);
    for (QString refusal; madeRuns < Runs; ++madeRuns) {
      const int fd = MakeOwnFileInProgramFolder(Program, "update.ini", refusal);
      if (fd < 0) break;
      ::close(fd);
    }
  }
  stop = true;
  clerkB.join();
  EXPECT_EQ(madeRuns, Runs);
  EXPECT_GT(tries, 0) << "clerk B never looked";
  EXPECT_EQ(held, 0) << "of " << tries << " opens by clerk B";
}

// What the program writes into its folder, as clerk A in a folder where every clerk may make
// files and none may remove another's (as the README's office has it), and as root.
TEST_F(ProgramFiles, AFileWrittenIntoTheFolderIsMadeAnewForItsWriterAloneAndNeverThroughAnotherUsersFile) {
  ASSERT_TRUE(test::GiveTo(Dir.path(), Root, 0755) && test::GiveTo(Program, Root, 01777));
  const QString victim = Dir.filePath("private");
  Plain(victim, test::ClerkA, 0600);
  struct Case {
    const char* What;
    test::TestUser Writer;
    std::function<void()> Lay;
    QString Refusal; // empty: the file is made
  };
  const QString target = In("update.ini");
  const QString ask = " stands where the program saves a file of its own, which it only makes anew for the user who "
                      "runs it. Ask the " + test::UserWithId(test::ClerkB) + " or an administrator to remove it, then try again.";
  const QString ofB = " of the " + test::UserWithId(test::ClerkB);
  const Case cases[] = {
      {"nothing there", test::ClerkA, [] {}, {}},
      {"A's own file", test::ClerkA, [&] { Plain(target, test::ClerkA, 0644); }, {}},
      {"A's own link", test::ClerkA, [&] { Link(target, victim, test::ClerkA); }, {}},
      {"B's link, for A", test::ClerkA, [&] { Link(target, victim, test::ClerkB); }, "The link " + target + ofB + ask},
      {"B's link, for root", Root, [&] { Link(target, victim, test::ClerkB); }, "The link " + target + ofB + ask},
      {"B's file, for A", test::ClerkA, [&] { Plain(target, test::ClerkB, 0666); }, "The file " + target + ofB + ask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ::unlink(Name(target).constData());
    c.Lay();
    struct stat before {};
    ::lstat(Name(target).constData(), &before);
    QString refusal = "left";
    int fd = -1;
    {
      test::AsUser writer(c.Writer);
      ASSERT_TRUE(writer.Taken);
      fd = MakeOwnFileInProgramFolder(Program, "update.ini", refusal);
    }
    EXPECT_EQ(refusal, c.Refusal);
    struct stat after {};
    ASSERT_EQ(::lstat(Name(target).constData(), &after), 0);
    if (c.Refusal.isEmpty()) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::write(fd, "new", 3), 3);
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_EQ(after.st_mode & 07777, 0600u);
      EXPECT_EQ(after.st_uid, c.Writer.Uid);
      ::close(fd);
      QFile made(target);
      ASSERT_TRUE(made.open(QIODevice::ReadOnly));
      EXPECT_EQ(made.readAll(), "new"); // nothing of what lay there before
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, before.st_uid);
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "page");
  }
}

} // namespace
} // namespace qx
