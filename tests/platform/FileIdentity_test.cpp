#include "platform/sys/FileIdentity.h"

#include "fixtures/LoopDisk.h"
#include "fixtures/WriteFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// What is at a path is told by itself: a link, not the file it leads to, and a name given
// to another file is another file.
TEST(FileIdentity, ALinkIsNotTheFileItLeadsTo) {
  QTemporaryDir dir;
  const QString file = dir.filePath("file"), link = dir.filePath("link");
  test::WriteFile(file, "bytes");
  ASSERT_TRUE(QFile::link(file, link));
  struct stat own {};
  ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &own), 0);
  const std::optional<FileIdentity> atFile = FileIdentityAt(file), atLink = FileIdentityAt(link);
  ASSERT_TRUE(atFile && atLink);
  EXPECT_EQ(atLink->Inode, own.st_ino);
  EXPECT_FALSE(atFile->Matches(*atLink));
  EXPECT_EQ(FileIdentityAt(dir.filePath("missing")), std::nullopt);
}

// Each kind of disk, and whether a record of a file there tells it from the next file its
// owner makes at the freed inode number: by the birth time where the disk keeps one, else by
// the inode's generation (ext4 made with 128-byte inodes keeps no birth time); a disk that
// keeps neither (exFAT) has records that do not tell, and owner and inode alone never do.
// exFAT is mounted through its FUSE helper whatever driver the kernel has, so that the
// generation is asked of a file system in user space, which copies out the request's whole
// size even when it refuses it.
TEST(FileIdentity, AFileAtAFreedInodeNumberIsAnotherWhereTheDiskTellsItApart) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<test::LoopDisk>()> Disk; // none: the test's own folder
    bool Birth, Generation;
  };
  const Case cases[] = {
      {"the test's own folder", nullptr, true, false},
      {"ext4 with 128-byte inodes", [] { return std::make_unique<test::LoopDisk>(QStringList{"-I", "128"}); }, false,
       true},
      {"exFAT", [] { return std::make_unique<test::LoopDisk>("mkfs.exfat", QStringList{}, "exfat-fuse"); }, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir own;
    std::unique_ptr<test::LoopDisk> disk = c.Disk ? c.Disk() : nullptr;
    if (disk && !disk->Mount()) {
      // Root has what it takes to make each disk (scripts/setup installs the tools): a disk
      // that cannot be made there is a fault of the test machine, not a case to pass over.
      if (::geteuid() == 0) ADD_FAILURE() << c.Name << ": " << disk->Refusal;
      else std::cout << "skipped " << c.Name << ": " << disk->Refusal << "\n";
      continue;
    }
    const QString first = (disk ? disk->Path() : own.path()) + "/first", second = first + ".next";
    test::WriteFile(first, "the first file");
    const std::optional<FileIdentity> recorded = FileIdentityAt(first);
    ASSERT_TRUE(recorded);
    if (!c.Disk && !recorded->Birth) GTEST_SKIP() << "the test's folder keeps no birth times";
    EXPECT_EQ(bool(recorded->Birth), c.Birth);
    EXPECT_EQ(bool(recorded->Generation), c.Generation);
    EXPECT_EQ(recorded->Tells(), c.Birth || c.Generation);
    EXPECT_FALSE((FileIdentity{recorded->Inode, std::nullopt, recorded->Owner}).Tells());
    {
      const int fd = ::open(QFile::encodeName(first).constData(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const std::optional<FileIdentity> opened = FileIdentityOf(fd);
      ::close(fd);
      ASSERT_TRUE(opened);
      EXPECT_TRUE(recorded->Matches(*opened));
      EXPECT_EQ(opened->Generation, recorded->Generation);
    }
    // The owner's next file, made once the first is gone.
    ASSERT_TRUE(QFile::remove(first));
    test::WriteFile(second, "the next file");
    const std::optional<FileIdentity> next = FileIdentityAt(second);
    ASSERT_TRUE(next);
    if (next->Inode != recorded->Inode) {
      std::cout << "skipped the freed inode number on " << c.Name << ": the next file got another\n";
      continue;
    }
    EXPECT_EQ(recorded->Matches(*next), !recorded->Tells());
  }
}

} // namespace
} // namespace qx
