// What a leaver's step moves out of the group's reach goes into a folder of root's alone: one
// that a step made before is used again only where it is still root's alone; a clerk's folder
// at that name, or one of root's that others may read, is left as it is, and another is made.

#include "office/Handover.h"

#include "office/Descriptors.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qx::office {
namespace {

constexpr uid_t Leaver = 40180, Clerk = 40181;
constexpr gid_t Office = 40182, LeaversOwn = 40183;

struct AsideCase {
  const char* Name;
  uid_t Owner;
  mode_t Mode;
  bool Used;
};

class ExistingAside : public testing::TestWithParam<AsideCase> {};

TEST_P(ExistingAside, IsUsedOnlyWhereItIsRootsAlone) {
  const AsideCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file another owner";
  QTemporaryDir dir;
  const FileDescriptor top(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  ASSERT_GE(top.Fd, 0);
  ASSERT_EQ(::mkdirat(top.Fd, "left-by-leaver", 0700), 0);
  ASSERT_EQ(::fchownat(top.Fd, "left-by-leaver", c.Owner, 0, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(::fchmodat(top.Fd, "left-by-leaver", c.Mode, 0), 0);
  // A file of the leaver's own group, which the office group may not read: it is moved.
  {
    const FileDescriptor file(::openat(top.Fd, "private", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(file.Fd, 0);
    ASSERT_EQ(::fchown(file.Fd, Leaver, LeaversOwn), 0);
  }
  Outcome out;
  testing::internal::CaptureStdout();
  Handover(top.Fd, "TOP", MountOf(top.Fd).value_or(0), Leaver, "leaver", Office).Below(top.Fd, "TOP", out);
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string aside = c.Used ? "left-by-leaver" : "left-by-leaver.2";
  const auto moved = EntryIn(top.Fd, aside + "/private");
  ASSERT_TRUE(moved) << printed;
  EXPECT_EQ(moved->st_uid, 0u);
  EXPECT_EQ(printed.find("TOP/private moved to TOP/" + aside + "/private and given to root") != std::string::npos, true)
      << printed;
  const auto before = EntryIn(top.Fd, "left-by-leaver");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->st_uid, c.Owner);
  EXPECT_EQ(before->st_mode & 07777, c.Mode);
}

INSTANTIATE_TEST_SUITE_P(Folders, ExistingAside,
                         testing::Values(AsideCase{"RootsAlone", 0, 0700, true},
                                         AsideCase{"AClerks", Clerk, 0700, false},
                                         AsideCase{"RootsOthersMayRead", 0, 0755, false},
                                         AsideCase{"RootsTheGroupMayEnter", 0, 0710, false}),
                         [](const testing::TestParamInfo<AsideCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx::office
