#include "platform/sys/FileOps.h"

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
