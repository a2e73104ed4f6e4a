// The entry that shuts a user out of a file (u:USER:---): it takes every right off that user
// and gives nobody else one, the list's mask included.

#include "office/AccessList.h"

#include "fixtures/AccessList.h"
#include "fixtures/WriteFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qx::office {
namespace {

// A list before, what the entry for user 40150 makes of it, and whether it is a change.
struct ShutOutCase {
  const char* Name;
  const char* Before;
  const char* After;
  EntryGiven Given;
};

class ShutOutOfFile : public testing::TestWithParam<ShutOutCase> {};

// Where the list has a mask narrower than its entries grant (the group's bits taken off by
// chmod), the mask stays: a mask made anew from the entries would give user 40151 and the
// group the write they do not have.
TEST_P(ShutOutOfFile, TakesTheUsersRightsAndGivesNone) {
  const ShutOutCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("ACME.P21");
  test::WriteFile(path, "client");
  if (!test::GiveAccessList(path, c.Before)) GTEST_SKIP() << "this file system keeps no access lists";
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string error;
  EXPECT_EQ(ShutOutOf(fd, 40150, error), c.Given) << error;
  ::close(fd);
  EXPECT_EQ(test::AccessListText(path), QString(c.After));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ShutOutOfFile,
    testing::Values(
        ShutOutCase{"BitsOnly", "u::rw-,g::r--,o::---", "user::rw-,user:40150:---,group::r--,mask::r--,other::---",
                    EntryGiven::Added},
        ShutOutCase{"NarrowMask", "u::rw-,u:40151:rw-,g::rw-,m::r--,o::---",
                    "user::rw-,user:40150:---,user:40151:rw-,group::rw-,mask::r--,other::---", EntryGiven::Added},
        ShutOutCase{"UserHadRights", "u::rw-,u:40150:rw-,g::r--,m::rw-,o::---",
                    "user::rw-,user:40150:---,group::r--,mask::rw-,other::---", EntryGiven::Added},
        ShutOutCase{"AlreadyShutOut", "u::rw-,u:40150:---,g::r--,m::r--,o::---",
                    "user::rw-,user:40150:---,group::r--,mask::r--,other::---", EntryGiven::AlreadyThere}),
    [](const testing::TestParamInfo<ShutOutCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx::office
