// The mounts as the kernel lists them, and which are the machine's local disks, each walked
// once: a disk mounted whole is walked from its shortest path and not again through a bind
// mount of it; one mounted only in parts is walked in each; shares and the kernel's own file
// systems not at all.

#include "office/Mounts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qx::office {
namespace {

std::vector<Mount> Listed(const std::string& text) {
  std::istringstream list(text);
  return ParsedMounts(list);
}

TEST(Mounts, PathsAreReadWithTheirEscapesAndOptionalFields) {
  const auto mounts = Listed("36 35 98:0 /data/my\\040disk /mnt/my\\040disk rw,noatime shared:1 master:2 - ext4 "
                             "/dev/sdb1 rw\n"
                             "37 35 0:5 / /proc rw - proc proc rw\n");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].Id, 36u);
  EXPECT_EQ(mounts[0].Device, "98:0");
  EXPECT_EQ(mounts[0].Root, "/data/my disk");
  EXPECT_EQ(mounts[0].Top, "/mnt/my disk");
  EXPECT_EQ(mounts[0].Type, "ext4");
  EXPECT_EQ(mounts[1].Type, "proc");
}

struct DisksCase {
  const char* Name;
  const char* List;
  std::vector<std::string> Tops;
};

class LocalDisksOf : public testing::TestWithParam<DisksCase> {};

TEST_P(LocalDisksOf, WalksEachDiskOnce) {
  std::vector<std::string> tops;
  for (const Mount& disk : LocalDisks(Listed(GetParam().List))) tops.push_back(disk.Top);
  EXPECT_EQ(tops, GetParam().Tops);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LocalDisksOf,
    testing::Values(
        DisksCase{"WholeAndBound",
                  "20 1 8:1 /srv /export/srv rw - ext4 /dev/sda1 rw\n21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "22 1 8:1 / /mnt/again rw - ext4 /dev/sda1 rw\n",
                  {"/"}},
        DisksCase{"OnlyParts",
                  "20 1 8:2 /a /x/a rw - xfs /dev/sda2 rw\n21 1 8:2 /b /x/b rw - xfs /dev/sda2 rw\n",
                  {"/x/a", "/x/b"}},
        DisksCase{"SharesAndKernel",
                  "20 1 0:40 / /net rw - nfs4 server:/export rw\n21 1 0:41 / /smb rw - cifs //server/share rw\n"
                  "22 1 0:5 / /proc rw - proc proc rw\n23 1 0:6 / /sys rw - sysfs sysfs rw\n",
                  {}}),
    [](const testing::TestParamInfo<DisksCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx::office
