#include "platform/sys/FileHold.h"

#include "fixtures/AccessList.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <iostream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace qx {
namespace {

// The files of a folder, hidden ones too.
QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A hold whose folder another user moved aside while it was held keeps nothing out any more:
// taking it again says so, whether the folder is gone or another stands at its name.
TEST(FileHold, AHoldWhoseFolderWasMovedAsideIsNotTakenAgain) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), copy = folder + "/ACME.P21";
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "a new folder at its name" : "no folder at its name");
    ASSERT_TRUE(QDir().mkpath(folder));
    FileHold held;
    ASSERT_TRUE(held.Take(copy));
    ASSERT_TRUE(QDir(dir.path()).rename("Backup", "Backup.moved"));
    ASSERT_TRUE(!another || QDir().mkpath(folder));
    FileHold again;
    const HoldStatus status = again.Take(copy);
    EXPECT_EQ(status.Result, HoldResult::Refused);
    EXPECT_TRUE(status.Reason.contains("was moved or removed meanwhile by another user or program"))
        << status.Reason.toStdString();
    held.Release();
    ASSERT_TRUE(QDir(dir.filePath("Backup.moved")).removeRecursively());
    QDir(folder).removeRecursively();
  }
}

// A clerk whose access to the folder was taken away while they held its files (an entry of
// their own in its list, as an office does when a clerk leaves) is told that they may no longer
// open the folder, named with its owner, and not that the lock file was moved.
TEST(FileHold, AHolderShutOutOfTheFolderIsToldSo) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as another user here";
  QTemporaryDir dir;
  const QString folder = dir.filePath("Data"), client = folder + "/ACME.P21";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_TRUE(test::GiveTo(folder, test::ClerkB, 0777));
  FileHold held, again;
  {
    test::AsUser a(test::ClerkA);
    ASSERT_TRUE(held.Take(client));
  }
  const QByteArray shutOut = "u::rwx,u:" + QByteArray::number(test::ClerkA.Uid) + ":---,g::rwx,m::rwx,o::rwx";
  if (!test::GiveAccessList(folder, shutOut.constData())) GTEST_SKIP() << "this file system keeps no access lists";
  HoldStatus status;
  {
    test::AsUser a(test::ClerkA);
    status = again.Take(client);
    held.Release();
  }
  EXPECT_EQ(status.Result, HoldResult::Refused);
  const QString b = "the " + test::UserWithId(test::ClerkB);
  EXPECT_EQ(status.Reason.toStdString(),
            ("The folder " + folder + " of " + b + ", on the way to the lock file " + folder +
             "/.ACME.lock that this command keeps while it works on these files, may no longer be opened by this "
             "user (" + SystemErrorText(EACCES) + "): the command cannot go on, and nothing more has been changed. "
             "Ask " + b + " or an administrator for permission to open that folder, then try again.")
                .toStdString());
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

// What a hold taken in another process said.
struct TakenElsewhere {
  int Result;
  std::string Reason;
};

// The child of TakenInAnotherProcessNamespace: takes the hold of the file named in
// QX_TEST_HOLD_FILE as the user QX_TEST_HOLD_USER, and prints what that gave.
TEST(FileHold, DISABLED_TakeAndTell) {
  test::AsUser user({qEnvironmentVariable("QX_TEST_HOLD_USER").toUInt(), test::ClerkA.Gid});
  ASSERT_TRUE(user.Taken);
  FileHold hold;
  const HoldStatus status = hold.Take(qEnvironmentVariable("QX_TEST_HOLD_FILE"));
  std::cout << "\nresult " << int(status.Result) << "\nreason " << status.Reason.toStdString() << "\n";
}

// Takes the hold of file as user in a child process of a process namespace of its own (a
// sandbox, as a container makes), whose list of locks shows none of the processes here; none
// where no such namespace can be made.
std::optional<TakenElsewhere> TakenInAnotherProcessNamespace(const QString& file, test::TestUser user) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QX_TEST_HOLD_FILE", file);
  environment.insert("QX_TEST_HOLD_USER", QString::number(user.Uid));
  child.setProcessEnvironment(environment);
  child.start("unshare", {"--pid", "--fork", "--mount-proc", QCoreApplication::applicationFilePath(),
                          "--gtest_also_run_disabled_tests", "--gtest_filter=FileHold.DISABLED_TakeAndTell"});
  if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return std::nullopt;
  std::optional<int> result;
  std::optional<std::string> reason;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (line.startsWith("result ")) result = line.mid(7).toInt();
    if (line.startsWith("reason ")) reason = line.mid(7).toStdString();
  }
  if (!result || !reason) return std::nullopt;
  return TakenElsewhere{*result, *reason};
}

// A client in its owner's own group whose list lets clerk B in: B finds the lock of the
// owner's running copy in use, takes the lock it left when it stopped, and, where an earlier
// lock file shuts B out, is told it is in use while a copy here holds it; from a process
// namespace that does not show that copy, and once it stopped, that the lock file is in use
// where this computer cannot see or left behind, and to remove it only once no copy has the
// client open.
TEST(FileHold, TheUserAClientsListLetsInTakesItsLock) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString client = dir.filePath("ACME.P21"), lock = dir.filePath(".ACME.lock");
  constexpr gid_t OwnersGroup = 40011;
  test::WriteFile(client, "client");
  ASSERT_TRUE(test::GiveTo(client, {test::ClerkA.Uid, OwnersGroup}, 0600));
  const QByteArray list = "u::rw-,u:" + QByteArray::number(test::ClerkB.Uid) + ":rw-,g::---,m::rw-,o::---";
  if (!test::GiveAccessList(client, list.constData())) GTEST_SKIP() << "this file system keeps no access lists";
  const auto takenByB = [&] {
    test::AsUser b(test::ClerkB);
    EXPECT_TRUE(b.Taken);
    FileHold hold;
    return hold.Take(client);
  };
  const QString unseen = "The lock file " + lock + " of the " + test::UserWithId(test::ClerkA) +
                         ", which this user may not open, is held by no copy of the program that this computer "
                         "shows: it is in use by a copy this computer cannot see (on another computer, or in a "
                         "sandbox or container), or was left behind by one that has stopped (" +
                         SystemErrorText(EACCES) +
                         "), so other running copies of the program cannot be kept from changing these files "
                         "meanwhile. Close the client in every copy of the program of the " +
                         test::UserWithId(test::ClerkA) +
                         "; only once none has it open, remove the lock file where the folder lets you, or ask the " +
                         test::UserWithId(test::ClerkA) + " or an administrator to remove it, then open the client "
                         "again.";
  const auto heldByA = [&] {
    return std::make_unique<test::OtherProcessHold>([&] {
      return test::BecomeFileUser({test::ClerkA.Uid, OwnersGroup}) && test::HoldClient(client);
    });
  };
  for (const bool earlierLock : {false, true}) {
    SCOPED_TRACE(earlierLock ? "a lock file of an earlier version" : "a lock file made now");
    if (earlierLock) {
      test::WriteFile(lock, "");
      ASSERT_TRUE(test::GiveTo(lock, {test::ClerkA.Uid, OwnersGroup}, 0400));
    }
    auto a = heldByA();
    ASSERT_TRUE(a->Holding);
    EXPECT_EQ(takenByB().Result, HoldResult::InUse);
    if (earlierLock) {
      // A copy whose process namespace does not show A's sees no holder: never left behind.
      const std::optional<TakenElsewhere> seen = TakenInAnotherProcessNamespace(client, test::ClerkB);
      if (!seen) GTEST_SKIP() << "no process namespace of its own can be made here";
      EXPECT_EQ(seen->Result, int(HoldResult::NoLock));
      EXPECT_EQ(seen->Reason, unseen.toStdString());
    }
    a->Release(); // A's copy stops without letting go: the lock file stays
    ASSERT_TRUE(QFile::exists(lock));
    const HoldStatus status = takenByB();
    if (!earlierLock) {
      EXPECT_EQ(status.Result, HoldResult::Held) << status.Reason.toStdString();
      continue;
    }
    EXPECT_EQ(status.Result, HoldResult::NoLock);
    EXPECT_EQ(status.Reason.toStdString(), unseen.toStdString());
  }
}

// A lock file laid and held by a user who may not change the client, their own file or a
// second name of one anybody may read, is no hold of it, in a group folder and in one where
// nobody may remove another's files: the client's owner is told whose file it is and what to
// do, and it is left as it is. Laid by a user who may change the client, it is in use.
TEST(FileHold, ALockFileOfAUserWhoMayNotChangeTheClientIsNamedWithItsOwner) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  const QString b = "the " + test::UserWithId(test::ClerkB);
  for (const mode_t folderMode : {mode_t(02770), mode_t(01777)}) {
    for (const bool secondName : {false, true}) {
      for (const mode_t clientMode : {mode_t(0600), mode_t(0666)}) {
        SCOPED_TRACE(std::to_string(folderMode) + (secondName ? " a second name" : " B's own file") + " client " +
                     std::to_string(clientMode));
        QTemporaryDir dir, elsewhere;
        const QString client = dir.filePath("ACME.P21"), lock = dir.filePath(".ACME.lock");
        test::WriteFile(client, "client");
        ASSERT_TRUE(test::GiveTo(client, test::ClerkA, clientMode));
        ASSERT_TRUE(test::GiveTo(dir.path(), {0, test::ClerkA.Gid}, folderMode));
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
        test::OtherProcessHold laidByB([&] {
          if (!test::BecomeFileUser(test::ClerkB)) return false;
          const QByteArray made = QFile::encodeName(secondName ? elsewhere.filePath("mine") : lock);
          const int fd = ::open(made.constData(), O_RDONLY | O_CREAT | O_EXCL, secondName ? 0644 : 0600);
          if (secondName && ::link(made.constData(), QFile::encodeName(lock).constData()) != 0) return false;
          return fd >= 0 && ::flock(fd, LOCK_EX) == 0; // kept until the child ends
        });
        ASSERT_TRUE(laidByB.Holding);
        test::AsUser a(test::ClerkA);
        ASSERT_TRUE(a.Taken);
        FileHold hold;
        const HoldStatus status = hold.Take(client);
        if (clientMode == 0666) {
          EXPECT_EQ(status.Result, HoldResult::InUse);
          continue;
        }
        EXPECT_EQ(status.Result, HoldResult::NoLock);
        EXPECT_EQ(status.Reason.toStdString(),
                  ("The lock file " + lock + " of " + b +
                      " lies where this program keeps its hold of these files, but whoever made it may not change "
                      "the client's files, so it is no hold of them, and other running copies of the program cannot "
                      "be kept from changing these files meanwhile. Ask " + b +
                      " or an administrator to remove it, or keep the clients in a folder other users cannot write, "
                      "then open the client again.")
                      .toStdString());
        EXPECT_EQ(Entries(dir), QStringList({".ACME.lock", "ACME.P21"}));
        EXPECT_EQ(QFileInfo(lock).size(), 0);
      }
    }
  }
}

#if defined(__x86_64__)
// Makes this process's file system one that can make no unnamed files (O_TMPFILE is refused,
// as a network share or a FAT stick refuses it), and, unless locks, one that cannot lock files
// either (flock fails as on a share mounted without locks).
bool LikeAFileSystemWithout(bool locks) {
  constexpr auto flagsLow = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t); // openat's flags
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, locks ? SECCOMP_RET_ALLOW : SECCOMP_RET_ERRNO | ENOLCK),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsLow),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// Where no unnamed file can be made, the lock file is made under its name: it is readable by
// whoever may read the client and goes with the hold, and where it cannot even be locked it
// goes at once, the client being only looked at. (Each case runs in a process of its own,
// whose file system is made so.)
TEST(FileHold, ALockFileMadeByNameGoesWithTheHoldOrAtOnceWhenNothingCanBeLocked) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the tests make a file system so on x86-64 only";
#else
  QTemporaryDir dir;
  const QString client = dir.filePath("ACME.P21"), lock = dir.filePath(".ACME.lock");
  QFile file(client);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(::chmod(QFile::encodeName(client).constData(), 0640), 0);
  const QString unlockable = "The lock file " + lock + " cannot be locked (" + SystemErrorText(ENOLCK) +
                             "), so other running copies of the program cannot be kept from changing these files "
                             "meanwhile. Keep the client in a folder on a disk that can lock files, then try again.";
  for (const bool locks : {true, false}) {
    SCOPED_TRACE(locks ? "locks work" : "nothing can be locked");
    test::OtherProcessHold copy([&] {
      if (!LikeAFileSystemWithout(locks)) return false;
      FileHold hold;
      const HoldStatus status = hold.Take(client);
      struct stat st {};
      const bool made = ::stat(QFile::encodeName(lock).constData(), &st) == 0;
      const bool asIt = locks ? status && made && (st.st_mode & 07777) == 0440
                              : status.Result == HoldResult::NoLock && status.Reason == unlockable && !made;
      hold.Release();
      return asIt && !QFile::exists(lock);
    });
    EXPECT_TRUE(copy.Holding);
    EXPECT_EQ(Entries(dir), QStringList{"ACME.P21"});
  }
#endif
}

} // namespace
} // namespace qx
