// A file written beside its target: the target changes only when the new file is complete,
// keeps its permissions, and nothing of a failed or abandoned file is left.

#include "platform/sys/ReplacingFile.h"

#include "platform/sys/SharedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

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

} // namespace
} // namespace qx
