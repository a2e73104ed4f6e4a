// The walk of root's steps through a disk: it goes down a tree deeper than the descriptors it
// may open, coming back to a folder whose descriptor it dropped by that folder's names from
// one it holds; where such a folder, or the file at a name, changed meanwhile, or a listed
// entry is gone from its name, it is left as it was where the step must see it (the office's,
// the leaver's, or below the leaver's), and else passed over (or passed by). The walk of every
// folder names a folder that anything was put in after it was read.

#include "office/Walk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qx::office {
namespace {

constexpr uid_t Leaver = 40170, Other = 40171;
// A walk whose office has no folders: only the leaver's folders are the step's to see.
const FolderIds NoOffice;

// Makes depth folders, each named d in the one before, from the open folder from; the
// deepest, open, or -1 where one cannot be made.
int Chain(int from, int depth) {
  FileDescriptor folder(::dup(from));
  for (int level = 0; level < depth && folder.Fd >= 0; ++level)
    folder.Reset(::mkdirat(folder.Fd, "d", 0755) == 0 ? OpenFolderIn(folder.Fd, "d") : -1);
  return folder.Release();
}

// Makes the folder name in the open folder in, of owner, and opens it; -1 where it cannot.
int Folder(int in, const char* name, uid_t owner = 0) {
  if (::mkdirat(in, name, 0755) != 0 || ::fchownat(in, name, owner, 0, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  return OpenFolderIn(in, name);
}

bool End(int in) {
  const FileDescriptor file(::openat(in, "end", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  return file.Fd >= 0;
}

// Lays, in the open folder in, depth folders that fork into x and y, each with depth more
// folders and a file end at the bottom: whichever the walk takes first, it comes back to the
// fork, whose descriptor it dropped on its way down.
bool Fork(int in, int depth) {
  const FileDescriptor fork(Chain(in, depth));
  for (const char* name : {"x", "y"}) {
    const FileDescriptor branch(Folder(fork.Fd, name));
    const FileDescriptor bottom(branch.Fd >= 0 ? Chain(branch.Fd, depth) : -1);
    if (bottom.Fd < 0 || !End(bottom.Fd)) return false;
  }
  return true;
}

// The highest descriptor this process holds.
int HighestOpen() {
  int highest = 2;
  for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) highest = std::max(highest, fd.toInt());
  return highest;
}

// What a walk from the open folder top (named TOP) visited, with what it printed.
struct Walked {
  std::vector<std::string> Paths;
  std::string Printed;
  int Status;
};

Walked WalkFrom(int top, const std::function<void(const Found&)>& also = nullptr, const FolderIds* office = nullptr,
                std::optional<uid_t> user = std::nullopt, bool everyFolder = false) {
  Walked walked;
  Outcome out;
  testing::internal::CaptureStdout();
  const Visit visit = [&](const Found& found) {
    walked.Paths.push_back(found.Path);
    if (also) also(found);
    return true;
  };
  if (everyFolder)
    WalkEveryFolder(top, "TOP", MountOf(top).value_or(0), out, visit);
  else
    WalkMount(top, "TOP", MountOf(top).value_or(0), out, visit, nullptr, office, user);
  walked.Printed = testing::internal::GetCapturedStdout();
  walked.Status = out.ExitStatus();
  return walked;
}

bool MakeFile(int in, const char* name) {
  const FileDescriptor file(::openat(in, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  return file.Fd >= 0;
}

std::string Ends(const std::vector<std::string>& paths) {
  std::string ends;
  for (const std::string& path : paths)
    if (path.find("/end") != std::string::npos) ends += path.substr(path.rfind('/')) + ' ';
  return ends;
}

TEST(Walk, GoesDownATreeDeeperThanTheDescriptorsItMayOpen) {
  constexpr int Depth = 200;
  QTemporaryDir dir;
  const FileDescriptor top(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  ASSERT_TRUE(top.Fd >= 0 && Fork(top.Fd, Depth));
  // Far fewer descriptors than the tree has levels, restored after.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit lowered = before;
  lowered.rlim_cur = static_cast<rlim_t>(HighestOpen() + 1 + 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const Walked walked = WalkFrom(top.Fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(walked.Printed, "");
  EXPECT_EQ(walked.Status, 0);
  std::string chain = "TOP";
  for (int level = 0; level < Depth; ++level) chain += "/d";
  std::vector<std::string> ends;
  for (const std::string& path : walked.Paths)
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, "/end") == 0) ends.push_back(path);
  std::sort(ends.begin(), ends.end());
  const std::string below = chain.substr(3) + "/end";
  EXPECT_EQ(ends, (std::vector<std::string>{chain + "/x" + below, chain + "/y" + below}));
  EXPECT_EQ(walked.Paths.size(), static_cast<std::size_t>(Depth + 2 * (1 + Depth + 1)));
}

// Where the walk must see a folder, a file moved from name to name while the walk looks at
// each is not missed: once the walk has looked at the first of two files, their names are
// exchanged, so that the second name holds the file already seen; that name is left as it
// was, and the step is run again.
TEST(Walk, NamesANameThatTookAnotherFileThanTheFolderListed) {
  QTemporaryDir dir;
  const FileDescriptor top(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  ASSERT_GE(top.Fd, 0);
  for (const char* name : {"one", "two"}) {
    const FileDescriptor file(::openat(top.Fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    ASSERT_GE(file.Fd, 0);
  }
  bool exchanged = false;
  const Walked walked = WalkFrom(top.Fd, [&](const Found&) {
    if (exchanged) return;
    exchanged = true;
    ASSERT_EQ(::renameat2(top.Fd, "one", top.Fd, "two", RENAME_EXCHANGE), 0);
  });
  ASSERT_EQ(walked.Paths.size(), 1u);
  const std::string other = walked.Paths[0] == "TOP/one" ? "TOP/two" : "TOP/one";
  EXPECT_EQ(walked.Printed, "left as it was: " + other +
                                ", it changed while the step went through it (another file is at its name now); run "
                                "the step again\n");
  EXPECT_EQ(walked.Status, 1);
}

// A folder p in a folder l, each of an owner, with the fork below p, which the walk comes
// back to through p; once the walk has reached the first end, p is exchanged for another
// folder (of another user, outside the walk), so that p's name leads elsewhere.
struct ChangedCase {
  const char* Name;
  uid_t AboveOwner; // l's
  uid_t Owner;      // p's
  bool InOffice;    // l is one of the office's folders
  bool Refused;     // else passed over
};

class ChangedFolder : public testing::TestWithParam<ChangedCase> {};

TEST_P(ChangedFolder, IsLeftAsItWasWhereTheStepMustSeeItElsePassedOver) {
  const ChangedCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a folder another owner";
  QTemporaryDir dir;
  const FileDescriptor base(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  const FileDescriptor top(Folder(base.Fd, "top"));
  const FileDescriptor elsewhere(Folder(base.Fd, "elsewhere"));
  const FileDescriptor above(Folder(top.Fd, "l", c.AboveOwner));
  const FileDescriptor p(Folder(above.Fd, "p", c.Owner));
  const FileDescriptor other(Folder(elsewhere.Fd, "q", Other));
  ASSERT_TRUE(p.Fd >= 0 && other.Fd >= 0 && Fork(p.Fd, 30) && End(other.Fd));
  const auto st = StatOf(above.Fd);
  const FolderIds office{{st->st_dev, st->st_ino}}, none;
  bool exchanged = false;
  const Walked walked = WalkFrom(top.Fd, [&](const Found& found) {
    if (found.Name != "end" || exchanged) return;
    exchanged = true;
    ASSERT_EQ(::renameat2(above.Fd, "p", elsewhere.Fd, "q", RENAME_EXCHANGE), 0);
  }, c.InOffice ? &office : &none, Leaver);
  const std::string changed = "TOP/l/p, it changed while the step went through it (another folder is at its name now)";
  EXPECT_EQ(walked.Printed, c.Refused ? "left as it was: " + changed + "; run the step again\n"
                                      : "passed over: " + changed + ", and again when looked at once more; it lies "
                                        "outside the office's folders\n");
  EXPECT_EQ(walked.Status, c.Refused ? 1 : 0);
  // One end, and nothing of the folder that took p's name.
  EXPECT_EQ(std::count_if(walked.Paths.begin(), walked.Paths.end(),
                          [](const std::string& path) { return path.find("/end") != std::string::npos; }),
            1);
}

// A folder reached again by its names from the top, where the same folder is now mounted at
// one of them (a bind mount of itself: the same device and inode): the walk goes no further
// into that mount, and names the folder.
TEST(Walk, NamesAFolderReachedAgainWhereAnotherMountStandsAtItsName) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root mounts";
  QTemporaryDir dir;
  const std::string base = QFile::encodeName(dir.path()).toStdString();
  const FileDescriptor top(OpenGivenFolder(base));
  ASSERT_TRUE(top.Fd >= 0 && Fork(top.Fd, 30));
  const std::string first = base + "/d";
  bool mounted = false;
  const Walked walked = WalkFrom(top.Fd, [&](const Found& found) {
    if (found.Name != "end" || mounted) return;
    mounted = ::mount(first.c_str(), first.c_str(), nullptr, MS_BIND, nullptr) == 0;
  });
  if (!mounted) GTEST_SKIP() << "no bind mount can be made here";
  ASSERT_EQ(::umount2(first.c_str(), MNT_DETACH), 0);
  EXPECT_EQ(walked.Printed, "left as it was: TOP/d, it changed while the step went through it (another disk is "
                            "mounted there now); run the step again\n");
  EXPECT_EQ(walked.Status, 1);
  EXPECT_EQ(Ends(walked.Paths), "/end ");
}

// A folder exchanged, once visited, for another folder (outside the walk) before the walk
// enters it: the walk enters only the folder its listing showed, and names the name.
TEST(Walk, EntersAFolderOnlyWhereItIsTheOneSeen) {
  QTemporaryDir dir;
  const FileDescriptor base(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  const FileDescriptor top(Folder(base.Fd, "top"));
  const FileDescriptor elsewhere(Folder(base.Fd, "elsewhere"));
  const FileDescriptor seen(Folder(top.Fd, "a"));
  const FileDescriptor other(Folder(elsewhere.Fd, "q"));
  ASSERT_TRUE(seen.Fd >= 0 && other.Fd >= 0 && MakeFile(seen.Fd, "inside") && MakeFile(other.Fd, "outside"));
  const Walked walked = WalkFrom(top.Fd, [&](const Found& found) {
    if (found.Path == "TOP/a") {
      ASSERT_EQ(::renameat2(top.Fd, "a", elsewhere.Fd, "q", RENAME_EXCHANGE), 0);
    }
  });
  EXPECT_EQ(walked.Printed, "left as it was: TOP/a, it changed while the step went through it (another folder is at "
                            "its name now); run the step again\n");
  EXPECT_EQ(walked.Status, 1);
  EXPECT_EQ(walked.Paths, std::vector<std::string>{"TOP/a"});
}

// An entry the listing showed, moved out of the folder before the walk looks at it (a file,
// moved once another entry is visited), or before it enters it (a folder, moved once visited):
// named where the step must see the folder, passed by where it need not.
struct GoneCase {
  const char* Name;
  bool Folder;
  bool MustSee;
};

class GoneEntry : public testing::TestWithParam<GoneCase> {};

TEST_P(GoneEntry, IsNamedWhereTheStepMustSeeItsFolder) {
  const GoneCase& c = GetParam();
  QTemporaryDir dir;
  const FileDescriptor base(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  const FileDescriptor top(Folder(base.Fd, "top"));
  const FileDescriptor elsewhere(Folder(base.Fd, "elsewhere"));
  ASSERT_TRUE(top.Fd >= 0 && elsewhere.Fd >= 0);
  if (c.Folder)
    ASSERT_GE(FileDescriptor(Folder(top.Fd, "sub")).Fd, 0);
  else
    ASSERT_TRUE(MakeFile(top.Fd, "one") && MakeFile(top.Fd, "two"));
  std::string moved;
  const Walked walked = WalkFrom(top.Fd, [&](const Found& found) {
    if (!moved.empty()) return;
    moved = c.Folder ? found.Name : found.Name == "one" ? "two" : "one";
    ASSERT_EQ(::renameat(top.Fd, moved.c_str(), elsewhere.Fd, moved.c_str()), 0);
  }, c.MustSee ? nullptr : &NoOffice, Leaver);
  EXPECT_EQ(walked.Printed,
            c.MustSee ? "left as it was: TOP/" + moved + ", moved or removed meanwhile; run the step again\n" : "");
  EXPECT_EQ(walked.Status, c.MustSee ? 1 : 0);
  EXPECT_EQ(walked.Paths.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Entries, GoneEntry,
                         testing::Values(GoneCase{"FileToBeLookedAt", false, true},
                                         GoneCase{"FolderToBeEntered", true, true},
                                         GoneCase{"FileOutsideTheOffice", false, false},
                                         GoneCase{"FolderOutsideTheOffice", true, false}),
                         [](const testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.Name); });

// Two folders, a file f in each; a file x, outside the walk, is put in the folder the walk
// reads first: once the walk has left that folder and visits the other (so that x stands in
// no folder when read), or while the walk is in it, after its listing. The walk of every
// folder names that folder either way; a file taken out of it, as a step moves one aside, is
// no change that it names.
enum class Moment { OnceLeft, WhileIn, TakenOut };

struct PutInCase {
  const char* Name;
  Moment When;
  const char* Why; // none where nothing is named
};

class PutInAfterRead : public testing::TestWithParam<PutInCase> {};

TEST_P(PutInAfterRead, IsNamedByTheWalkOfEveryFolder) {
  const PutInCase& c = GetParam();
  QTemporaryDir dir;
  const FileDescriptor base(OpenGivenFolder(QFile::encodeName(dir.path()).toStdString()));
  const FileDescriptor top(Folder(base.Fd, "top"));
  const FileDescriptor elsewhere(Folder(base.Fd, "elsewhere"));
  ASSERT_TRUE(elsewhere.Fd >= 0 && MakeFile(elsewhere.Fd, "x"));
  // Folders the group may write in, as the office's are: one only root may write in is not
  // looked at again.
  for (const char* name : {"a", "b"}) {
    const FileDescriptor folder(Folder(top.Fd, name));
    ASSERT_TRUE(folder.Fd >= 0 && ::fchmod(folder.Fd, 02770) == 0 && MakeFile(folder.Fd, "f"));
  }
  std::string first;
  bool done = false;
  const Walked walked = WalkFrom(top.Fd, [&](const Found& found) {
    if (found.Path.size() == 5 && first.empty()) first = found.Name; // TOP/a or TOP/b
    if (done || first.empty()) return;
    const FileDescriptor in(OpenFolderIn(top.Fd, first));
    const bool now = c.When == Moment::OnceLeft ? found.Path.size() == 5 && found.Name != first
                                                : found.Path == "TOP/" + first + "/f";
    if (!now) return;
    done = true;
    if (c.When == Moment::TakenOut)
      ASSERT_EQ(::renameat(in.Fd, "f", elsewhere.Fd, "taken"), 0);
    else
      ASSERT_EQ(::renameat(elsewhere.Fd, "x", in.Fd, "x"), 0);
  }, nullptr, std::nullopt, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(walked.Printed, c.Why ? "left as it was: TOP/" + first + ", it changed while the step went through it (" +
                                        c.Why + "); run the step again\n"
                                  : std::string());
  EXPECT_EQ(walked.Status, c.Why ? 1 : 0);
  EXPECT_EQ(std::count(walked.Paths.begin(), walked.Paths.end(), "TOP/" + first + "/x"), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, PutInAfterRead,
                         testing::Values(PutInCase{"OnceTheWalkLeftIt", Moment::OnceLeft, "its entries or rights were changed"},
                                         PutInCase{"WhileTheWalkIsInIt", Moment::WhileIn, "something was put in it"},
                                         PutInCase{"TakenOut", Moment::TakenOut, nullptr}),
                         [](const testing::TestParamInfo<PutInCase>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Owners, ChangedFolder,
                         testing::Values(ChangedCase{"TheLeavers", Other, Leaver, false, true},
                                         ChangedCase{"BelowTheLeavers", Leaver, Other, false, true},
                                         ChangedCase{"InTheOffice", Other, Other, true, true},
                                         ChangedCase{"AnotherUsersOutside", Other, Other, false, false}),
                         [](const testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx::office
