// The rule where the program moves bytes from one file into another, judged through open files
// of given owners and bits: what the owner of a file may give themselves, what a recorded copy
// vouches for, and who else may write a file.

#include "platform/sys/AccessRule.h"

#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/FilePermissions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>

namespace qx {
namespace {

using test::ClerkA;
using test::ClerkB;

// A file of the test's, with its owner and group and bits, open for reading.
struct OwnedFile {
  test::TestUser Owner;
  mode_t Mode;
};

class AccessRule : public testing::Test {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
    ASSERT_TRUE(Dir.isValid());
  }
  // Makes the file name as given and answers its path.
  QString Make(const QString& name, const OwnedFile& file) {
    const QString path = Dir.filePath(name);
    test::WriteFile(path, name.toUtf8());
    EXPECT_TRUE(test::GiveTo(path, file.Owner, file.Mode));
    return path;
  }

  QTemporaryDir Dir;
};

// The bytes of a copy of A's go into a file written, judged with the copy's marker where it is
// a recorded one. Its owner may give themselves any right, so a file of A's that A's bits keep
// from writing takes A's copy. A recorded copy is vouched for (its group, who may read the file
// written and not the copy, gains nothing) only where nobody but its maker may write the marker
// or the copy, and its maker may write the file written; else the refusal names who would gain
// which right.
TEST_F(AccessRule, WhatVouchesForARecordedCopyAndWhatItsOwnerMayGiveThemself) {
  const QString b = UserName(ClerkB.Uid), group = "the members of " + GroupName(ClerkA.Gid);
  struct Case {
    const char* Name;
    OwnedFile Written;
    std::optional<OwnedFile> Marker; // none: no recorded copy
    QString Gains;                   // empty: the bytes may go; else who gains, "%1" the copy, "%2" the file written
  };
  const Case cases[] = {
      {"a file its owner's bits keep from writing", {ClerkA, 0400}, std::nullopt, {}},
      {"a copy that is not recorded", {ClerkA, 0660}, std::nullopt, group + " may read %2 and may not read %1"},
      {"a marker only the copy's maker may write", {ClerkA, 0660}, OwnedFile{ClerkA, 0600}, {}},
      {"a marker the group may write", {ClerkA, 0660}, OwnedFile{ClerkA, 0660},
       group + " may read %2 and may not read %1"},
      {"a file written that the copy's maker may not write", {ClerkB, 0640}, OwnedFile{ClerkA, 0600},
       b + " may read %2 and may not read %1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString copy = Make("copy", {ClerkA, 0600}), written = Make("written", c.Written);
    const FileDescriptor from(::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC));
    const FileDescriptor to(::open(QFile::encodeName(written).constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(from.Fd >= 0 && to.Fd >= 0);
    MarkerWriters marker;
    std::optional<RecordedCopy> recorded;
    if (c.Marker) {
      marker.Path = Make("copy.qxrestore", *c.Marker);
      ASSERT_TRUE(ReadClientAccess(marker.Path, false, marker.Access));
      marker.Maker = c.Marker->Owner.Uid;
      recorded = RecordedCopy{&marker};
    }
    QString error;
    EXPECT_EQ(MayMoveBytes(from.Fd, copy, to.Fd, written, error, recorded), c.Gains.isEmpty()) << error.toStdString();
    if (!c.Gains.isEmpty()) {
      EXPECT_TRUE(error.contains(c.Gains.arg(copy, written))) << error.toStdString();
    }
  }
}

// A copy serves a client where everyone who may read or write the client may read the copy: a
// user who may only write the client is shut out of a copy they may not read.
TEST_F(AccessRule, ACopyServesItsClientWhereWhoeverMayReadOrWriteItMayReadTheCopy) {
  const struct {
    mode_t Client, Copy;
    bool Serves;
  } cases[] = {
      {0660, 0640, true},
      {0640, 0600, false},
      {0620, 0600, false}, // the group may write the client and may not read the copy
      {0620, 0640, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "client " << c.Client << ", copy " << c.Copy);
    EXPECT_EQ(CopyServesClient(Make("copy", {ClerkA, c.Copy}), Make("client", {ClerkA, c.Client})), c.Serves);
  }
}

// Whether nobody but a user may write a file: its owner may (whatever its bits), and so may
// every user and group its list or bits let write, and everyone its bits let; root, who may
// write anything, is left aside, as is a list's entry for the owner, which the system passes
// over.
TEST(AccessRuleJudge, NobodyButAUserMayWriteAFileTheyOrRootOwnWhoseAccessLetsNobodyElse) {
  const uid_t a = 40001, b = 40002;
  const gid_t group = 40000, other = 40050;
  const struct {
    const char* Name;
    ClientAccess Access;
    bool NoneBut;
  } cases[] = {
      {"the user's, read by all", {a, group, ReadAndWrite, ReadRight, ReadRight, {}}, true},
      {"another user's", {b, group, ReadRight, 0, 0, {}}, false},
      {"root's", {0, group, ReadAndWrite, ReadRight, 0, {}}, true},
      {"the group's to write", {a, group, ReadAndWrite, WriteRight, 0, {}}, false},
      {"everyone's to write", {a, group, ReadAndWrite, 0, WriteRight, {}}, false},
      {"another user's to write by the list", {a, group, ReadAndWrite, 0, 0, {{false, b, WriteRight}}}, false},
      {"another user's to read by the list", {a, group, ReadAndWrite, 0, 0, {{false, b, ReadRight}}}, true},
      {"the owner named by the list", {a, group, ReadAndWrite, 0, 0, {{false, a, ReadAndWrite}}}, true},
      {"root named by the list", {a, group, ReadAndWrite, 0, 0, {{false, 0, ReadAndWrite}}}, true},
      {"another group's to write by the list", {a, group, ReadAndWrite, 0, 0, {{true, other, WriteRight}}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(NoneButMayWrite(c.Access, a), c.NoneBut) << c.Name;
}

} // namespace
} // namespace qx
