// What a leaver hands to root stays the office group's to write: the group's entry (and the
// mask) are let write only where the group may read the file, and only where no user or group
// the list names gains a write by it.

#include "office/GroupWrite.h"

#include "fixtures/AccessList.h"
#include "fixtures/WriteFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qx::office {
namespace {

// The office group of the cases; a file's group is another where the case says so.
constexpr gid_t Office = 40160, Other = 40161;

// A list and group before, what letting the office group write makes of it.
struct GroupWriteCase {
  const char* Name;
  const char* Before;
  gid_t Group;
  const char* After;
  GroupWrite Verdict;
};

class LetGroupWriteFile : public testing::TestWithParam<GroupWriteCase> {};

TEST_P(LetGroupWriteFile, GivesTheGroupWriteOnlyWhereItMayReadAndNobodyElseGains) {
  const GroupWriteCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file another group";
  QTemporaryDir dir;
  const QString path = dir.filePath("ACME.P21.qxrestore");
  test::WriteFile(path, "marker");
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 40162, c.Group), 0);
  if (!test::GiveAccessList(path, c.Before)) GTEST_SKIP() << "this file system keeps no access lists";
  // A descriptor that only locates the file, as the step holds it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW);
  ASSERT_GE(fd, 0);
  std::string why;
  EXPECT_EQ(LetGroupWrite(fd, Office, why), c.Verdict) << why;
  ::close(fd);
  EXPECT_EQ(test::AccessListText(path), QString(c.After));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LetGroupWriteFile,
    testing::Values(
        GroupWriteCase{"GroupReads", "u::rw-,g::r--,o::r--", Office, "user::rw-,group::rw-,other::r--",
                       GroupWrite::Given},
        GroupWriteCase{"GroupWrites", "u::rw-,g::rw-,o::---", Office, "user::rw-,group::rw-,other::---",
                       GroupWrite::Writes},
        GroupWriteCase{"OwnerAlone", "u::rw-,g::---,o::---", Office, "user::rw-,group::---,other::---",
                       GroupWrite::NotForTheGroup},
        GroupWriteCase{"AnotherGroup", "u::rw-,g::r--,o::---", Other, "user::rw-,group::r--,other::---",
                       GroupWrite::NotForTheGroup},
        GroupWriteCase{"MaskHidesGroupRead", "u::rw-,g::r--,m::---,o::---", Office,
                       "user::rw-,group::r--,mask::---,other::---", GroupWrite::NotForTheGroup},
        GroupWriteCase{"ListReadersOnly", "u::rw-,u:40163:r--,g::r--,m::r--,o::---", Office,
                       "user::rw-,user:40163:r--,group::rw-,mask::rw-,other::---", GroupWrite::Given},
        GroupWriteCase{"MaskHidesAUsersWrite", "u::rw-,u:40163:rw-,g::r--,m::r--,o::---", Office,
                       "user::rw-,user:40163:rw-,group::r--,mask::r--,other::---", GroupWrite::NotForTheGroup}),
    [](const testing::TestParamInfo<GroupWriteCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx::office
