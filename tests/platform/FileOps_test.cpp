#include "platform/sys/FileOps.h"

#include "fixtures/OtherProcessHold.h"
#include "platform/sys/SharedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileOps, CopyReplacesTargetUnlessFailIfExists) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.P21"), b = dir.filePath("b.P21");
  WriteFile(a, "new contents");
  WriteFile(b, "old");
  QString error;
  EXPECT_FALSE(CopyFileTo(a, b, true, error));
  EXPECT_EQ(ReadFile(b), "old");
  ASSERT_TRUE(CopyFileTo(a, b, false, error)) << error.toStdString();
  EXPECT_EQ(ReadFile(b), "new contents");
  EXPECT_FALSE(QFile::exists(b + ".qxcopy"));
}

TEST(FileOps, CopyOntoItselfIsRefusedWhateverTheSpelling) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.P21");
  WriteFile(a, "precious");
  ASSERT_TRUE(QFile::link(a, dir.filePath("link.P21")));
  QString error;
  for (const QString& target : {a, dir.path() + "/./a.P21", dir.filePath("link.P21")}) {
    EXPECT_FALSE(CopyFileTo(a, target, false, error)) << target.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(ReadFile(a), "precious");
}

TEST(FileOps, MissingSourceGivesTheSystemReason) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(CopyFileTo(dir.filePath("none"), dir.filePath("t"), false, error));
  EXPECT_EQ(error, SystemErrorText(ENOENT));
  EXPECT_FALSE(QFile::exists(dir.filePath("t")));
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST(FileOps, CopyingTogetherReplacesEveryTargetOrNone) {
  QTemporaryDir dir;
  const QString p21 = dir.filePath("ACME.P21"), c21 = dir.filePath("ACME.C21");
  const QString b21 = dir.filePath("b/ACME.P21"), bc21 = dir.filePath("b/ACME.C21");
  ASSERT_TRUE(QDir().mkdir(dir.filePath("b")));
  WriteFile(p21, "current employees");
  WriteFile(c21, "current company");
  WriteFile(b21, "backup employees");
  QString error;

  // The second source is missing: neither target may change.
  EXPECT_FALSE(CopyFilesAllOrNone({{b21, p21}, {bc21, c21}}, error));
  EXPECT_EQ(ReadFile(p21), "current employees");
  EXPECT_EQ(ReadFile(c21), "current company");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

  // A pair naming one file twice is refused before anything is copied.
  WriteFile(bc21, "backup company");
  EXPECT_FALSE(CopyFilesAllOrNone({{b21, p21}, {c21, dir.path() + "/./ACME.C21"}}, error));
  EXPECT_EQ(ReadFile(p21), "current employees");

  // A kept copy left behind by an interrupted earlier run does not block the replacement.
  WriteFile(p21 + ".qxold", "stale");
  ASSERT_TRUE(CopyFilesAllOrNone({{b21, p21}, {bc21, c21}}, error)) << error.toStdString();
  EXPECT_EQ(ReadFile(p21), "backup employees");
  EXPECT_EQ(ReadFile(c21), "backup company");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no staged or kept copies left
}

// A kept old file whose target is missing, left by hand or by an earlier version, may be the
// only copy of that file: a copy onto the target does not remove it, and says how to go on.
TEST(FileOps, AKeptFileWhoseTargetIsMissingIsLeftForTheUser) {
  QTemporaryDir dir;
  const QString p21 = dir.filePath("ACME.P21"), c21 = dir.filePath("ACME.C21");
  const QString b21 = dir.filePath("b.P21"), bc21 = dir.filePath("b.C21");
  WriteFile(p21 + ".qxold", "the only employees");
  WriteFile(c21, "current company");
  WriteFile(b21, "backup employees");
  WriteFile(bc21, "backup company");
  QString error;
  EXPECT_FALSE(CopyFilesAllOrNone({{b21, p21}, {bc21, c21}}, error));
  EXPECT_TRUE(error.contains(p21 + ".qxold")) << error.toStdString();
  EXPECT_EQ(ReadFile(p21 + ".qxold"), "the only employees");
  EXPECT_EQ(ReadFile(c21), "current company");
  EXPECT_FALSE(QFile::exists(p21));
}

// A running copy of the program holds its client open denying writes: no copy may replace
// either of its files, alone or as one of a pair, until it lets go.
TEST(FileOps, CopyOntoAFileAnotherProcessHoldsIsRefusedAndLeavesItAsItWas) {
  QTemporaryDir dir;
  const QString p21 = dir.filePath("ACME.P21"), c21 = dir.filePath("ACME.C21");
  const QString b21 = dir.filePath("b.P21"), bc21 = dir.filePath("b.C21");
  WriteFile(p21, "current employees");
  WriteFile(c21, "current company");
  WriteFile(b21, "backup employees");
  WriteFile(bc21, "backup company");
  const QStringList files = QDir(dir.path()).entryList(QDir::Files);
  QString error;
  {
    test::OtherProcessHold other(c21);
    ASSERT_TRUE(other.Holding);
    EXPECT_FALSE(CopyFileTo(bc21, c21, false, error));
    EXPECT_EQ(error, SharingViolationText);
    error.clear();
    EXPECT_FALSE(CopyFilesAllOrNone({{b21, p21}, {bc21, c21}}, error));
    EXPECT_EQ(error, SharingViolationText);
    EXPECT_EQ(ReadFile(p21), "current employees");
    EXPECT_EQ(ReadFile(c21), "current company");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files); // no staged copy left
  }
  ASSERT_TRUE(CopyFilesAllOrNone({{b21, p21}, {bc21, c21}}, error)) << error.toStdString();
  EXPECT_EQ(ReadFile(c21), "backup company");
}

} // namespace
} // namespace qx
