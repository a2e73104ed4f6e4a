// A file written beside its target: the target changes only when the new file is complete,
// keeps its permissions, and nothing of a failed or abandoned file is left.

#include "platform/sys/ReplacingFile.h"

#include "fixtures/ChildTest.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/SharedFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

class ReplacingFileTest : public testing::Test {
protected:
  ReplacingFileTest() {
    QFile f(Target);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(Old) == Old.size());
  }
  ~ReplacingFileTest() override { FailNthFileWrite(0); }

  QByteArray Content() const {
    QFile f(Target);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir Dir;
  const QString Target = Dir.filePath("Report.pdf");
  const QByteArray Old = "old report";
};

TEST_F(ReplacingFileTest, CommitPutsTheWholeFileInPlaceWithTheOldPermissions) {
  ASSERT_TRUE(QFile::setPermissions(Target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ReplacingFile file;
  ASSERT_TRUE(file.Open(Target));
  // A writer that goes back to patch what it wrote, past what the buffer holds.
  const QByteArray big(300000, 'b');
  ASSERT_EQ(file.write("head ????"), 9);
  ASSERT_EQ(file.write(big), big.size());
  EXPECT_EQ(Content(), Old);
  ASSERT_TRUE(file.seek(5));
  ASSERT_EQ(file.write("done"), 4);
  ASSERT_TRUE(file.seek(file.size()));
  ASSERT_EQ(file.write(" tail"), 5);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Content(), "head done" + big + " tail");
  EXPECT_EQ(QFile::permissions(Target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup);
  EXPECT_EQ(Files(), QStringList{"Report.pdf"});
}

// A writer may play back what it wrote so far, a patch it went back for included, while the
// target stays as it was.
TEST_F(ReplacingFileTest, WhatWasWrittenReadsBackBeforeItIsCommitted) {
  ReplacingFile file;
  ASSERT_TRUE(file.Open(Target));
  ASSERT_EQ(file.write("page ?, page 2"), 14);
  ASSERT_TRUE(file.seek(5) && file.write("1") == 1 && file.seek(0));
  EXPECT_EQ(file.readAll(), "page 1, page 2");
  EXPECT_EQ(Content(), Old);
  ASSERT_TRUE(file.write(", page 3") == 8 && file.Commit());
  EXPECT_EQ(Content(), "page 1, page 2, page 3");
}

TEST_F(ReplacingFileTest, AFileNotCommittedOrFailingLeavesTheTargetAsItWas) {
  {
    ReplacingFile abandoned;
    ASSERT_TRUE(abandoned.Open(Target));
    ASSERT_EQ(abandoned.write("half"), 4);
  }
  EXPECT_EQ(Content(), Old);
  EXPECT_EQ(Files(), QStringList{"Report.pdf"});

  // The write that fails is taken back by the writer, yet the file must not be committed.
  ReplacingFile failing;
  ASSERT_TRUE(failing.Open(Target));
  const QByteArray block(200000, 'x');
  FailNthFileWrite(1);
  ASSERT_EQ(failing.write(block), block.size());
  EXPECT_EQ(failing.write(block), -1);
  EXPECT_EQ(failing.errorString(), "No space left on device");
  const FileStatus committed = failing.Commit();
  EXPECT_FALSE(committed);
  EXPECT_EQ(committed.Reason, "No space left on device");
  EXPECT_EQ(Content(), Old);
  EXPECT_EQ(Files(), QStringList{"Report.pdf"});
}

// A link laid at the target lends nothing of what it leads to: a report of the user's own
// under umask 077 comes out 0600 through a link to the user's 0644 file, which stays as it
// was; and a file that must not replace one already there (Keep) leaves that one alone.
TEST_F(ReplacingFileTest, ALinkAtTheTargetLendsNothingAndKeepLeavesWhatIsThere) {
  const QString shown = Dir.filePath("public.txt");
  QFile f(shown);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("public") == 6);
  f.close();
  ASSERT_TRUE(QFile::setPermissions(shown, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  const QString linked = Dir.filePath("Linked.pdf");
  ASSERT_TRUE(QFile::link(shown, linked));
  const mode_t umaskBefore = ::umask(077);
  const FileStatus written = ReplaceFileWith(linked, "report", QString());
  ::umask(umaskBefore);
  ASSERT_TRUE(written) << written.Reason.toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(linked).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(shown).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  QFile kept(shown);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "public");

  ReplacingFile file;
  ASSERT_TRUE(file.Open(Target));
  ASSERT_EQ(file.write("new"), 3);
  EXPECT_EQ(file.Commit(ReplacingFile::Existing::Keep).Error, EEXIST);
  EXPECT_EQ(Content(), Old);
  QStringList files = Files();
  files.sort();
  EXPECT_EQ(files, (QStringList{"Linked.pdf", "Report.pdf", "public.txt"}));
}

// Sets or clears the append-only flag of folder, in which names can then be made but not
// removed; false where the file system or this user may not.
bool SetAppendOnly(const QString& folder, bool on) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return done;
}

nlink_t Links(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_nlink : 0;
}

// On a file system without RENAME_NOREPLACE (taken through the test seam), Keep gives the new
// file the target's name as a second name and takes its working name away: one name is left,
// and a file already at the target stays. Where the working name cannot be taken away (the
// folder is append-only: names can be made there, not removed), the file is in place all the
// same and the commit succeeds; with its working name as its second name it still opens as a
// plain file of its own, and loses that name at the first open that may remove it.
TEST_F(ReplacingFileTest, WithoutRenameNoReplaceKeepLinksThenUnlinksAndAWorkingNameThatStaysIsNoFailure) {
  ASSERT_TRUE(qputenv("QX_TEST_WITHOUT_RENAME_NOREPLACE", "1"));
  const auto seamOff = qScopeGuard([] { qunsetenv("QX_TEST_WITHOUT_RENAME_NOREPLACE"); });
  const auto commit = [](const QString& target) {
    ReplacingFile file;
    EXPECT_TRUE(file.Open(target));
    EXPECT_EQ(file.write("table"), 5);
    return file.Commit(ReplacingFile::Existing::Keep);
  };
  EXPECT_EQ(commit(Target).Error, EEXIST);
  EXPECT_EQ(Content(), Old);
  ASSERT_TRUE(QFile::remove(Target));
  const FileStatus made = commit(Target);
  ASSERT_TRUE(made) << made.Reason.toStdString();
  EXPECT_EQ(Content(), "table");
  EXPECT_EQ(Links(Target), 1u);
  EXPECT_EQ(Files(), QStringList{"Report.pdf"});

  const QString folder = Dir.filePath("appending"), table = folder + "/QUILLEX.ST";
  ASSERT_TRUE(QDir().mkdir(folder));
  if (!SetAppendOnly(folder, true)) GTEST_SKIP() << "no append-only folder here";
  auto appending = qScopeGuard([&] { SetAppendOnly(folder, false); });
  const FileStatus placed = commit(table);
  EXPECT_TRUE(placed) << placed.Reason.toStdString();
  EXPECT_EQ(Links(table), 2u);
  const auto open = [&] {
    SharedFile opened;
    const FileStatus status =
        opened.Open(table, FileAccess::Read, FileSharing::DenyNone, FileCreation::OpenExisting, FileKind::Plain);
    EXPECT_TRUE(status) << status.Reason.toStdString();
    char bytes[5] = {};
    EXPECT_TRUE(opened.ReadAt(0, bytes, sizeof bytes));
    return QByteArray(bytes, sizeof bytes);
  };
  EXPECT_EQ(open(), "table");
  EXPECT_EQ(Links(table), 2u); // the working name stays where it may not be removed
  appending.dismiss();
  ASSERT_TRUE(SetAppendOnly(folder, false));
  EXPECT_EQ(open(), "table");
  EXPECT_EQ(Links(table), 1u);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"QUILLEX.ST"});
}

// A new working file that another start takes for one left behind, locks and removes after it
// is made and before it is held (the making stopped there in a child process), is not the
// maker's: making the file alone says that another opener took it and leaves nothing, and a
// replacing write makes another working file, which it puts in place whole.
TEST_F(ReplacingFileTest, ANewFileTakenBeforeItIsHeldIsNotTheMakersAndTheWriteMakesAnother) {
  const struct {
    const char* Command;
    QByteArray After; // the target once the child has ended
    int Stops;        // the files the child makes
  } cases[] = {{"create", Old, 1}, {"replace", "new report", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    const auto child = test::StartChildTest(
        "ReplacingFileTest.DISABLED_ChildMakesAWorkingFile",
        {{"QX_NEW_FILE_CHILD_TARGET", Target}, {"QX_NEW_FILE_CHILD_COMMAND", c.Command}}, true);
    for (int stop = 1; stop <= c.Stops; ++stop) {
      ASSERT_TRUE(test::WaitUntilStopped(*child)) << "stop " << stop << "\n" << child->readAll().toStdString();
      if (stop == 1) {
        WorkingFile::RemoveLeftBehind(Target);
        EXPECT_EQ(Files(), QStringList{"Report.pdf"}); // the new file was taken away
      }
      ASSERT_EQ(::kill(pid_t(child->processId()), SIGCONT), 0);
    }
    ASSERT_TRUE(child->waitForFinished(90000));
    const QByteArray output = child->readAll();
    EXPECT_TRUE(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0) << output.toStdString();
    EXPECT_EQ(Content(), c.After);
    EXPECT_EQ(Files(), QStringList{"Report.pdf"});
  }
}

// The target's folder is held from the file's making to its putting in place, or its
// discarding: where the folder is moved away meanwhile and a link laid at its name to another
// folder (as another user of the folder above may), the file is put in place, and a discarded
// one removed, in the folder held, where it now is; the other folder stays as it was.
TEST_F(ReplacingFileTest, EveryStepGoesThroughTheFolderHeldWhateverIsLaidAtItsName) {
  const QString folder = Dir.filePath("out"), moved = Dir.filePath("moved"), other = Dir.filePath("other");
  ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(other));
  ReplacingFile kept, discarded;
  ASSERT_TRUE(kept.Open(folder + "/Report.pdf"));
  ASSERT_TRUE(discarded.Open(folder + "/Draft.pdf"));
  ASSERT_EQ(kept.write("the report"), 10);
  ASSERT_TRUE(QFile::rename(folder, moved) && QFile::link(other, folder));
  ASSERT_TRUE(kept.Commit());
  discarded.Discard();
  EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
  EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Report.pdf"});
  QFile written(moved + "/Report.pdf");
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "the report");
}

// Makes a working file of QX_NEW_FILE_CHILD_TARGET, stopped before each new file is held:
// "create" makes one alone and expects it taken from it, "replace" writes the target anew.
TEST_F(ReplacingFileTest, DISABLED_ChildMakesAWorkingFile) {
  const QString target = qEnvironmentVariable("QX_NEW_FILE_CHILD_TARGET");
  if (target.isEmpty()) GTEST_SKIP();
  ASSERT_TRUE(qputenv("QX_TEST_STOP_BEFORE_NEW_FILE_HELD", "1"));
  if (qEnvironmentVariable("QX_NEW_FILE_CHILD_COMMAND") == "create") {
    SharedFile file;
    const FileStatus status = file.Create(FreshWorkingName(target), FileSharing::DenyWrite, {});
    EXPECT_EQ(status.Result, FileResult::InUse) << status.Reason.toStdString();
    EXPECT_FALSE(file.IsOpen());
  } else {
    const FileStatus status = ReplaceFileWith(target, "new report", QString());
    EXPECT_TRUE(status) << status.Reason.toStdString();
  }
}

} // namespace
} // namespace qx
