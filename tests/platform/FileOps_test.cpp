#include "platform/sys/FileOps.h"

#include "fixtures/AccessList.h"
#include "fixtures/ChildTest.h"
#include "fixtures/Deadline.h"
#include "fixtures/LoopDisk.h"
#include "fixtures/OfficeProgram.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PinOf.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientFolder.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SharedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {
namespace {

using test::WriteFile;

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the program makes for a client, it makes with the client's permissions whatever the
// umask of the user who makes it (077 here): a copy takes those of the file it replaces, as
// far as its source grants them (a copy kept from some readers stays so), or else of its source, a marker can be read and written by
// whoever may change the files it stands for, a whole file written anew takes those of its
// client file, and a folder beside the clients those of the folder it is made in, its
// setgid bit included. As root, the owner and group go with them.
TEST(FileOps, WhatIsMadeForAClientTakesItsPermissionsWhateverTheUmask) {
  QTemporaryDir dir;
  const bool root = ::geteuid() == 0;
  const auto made = [&](const QString& name, mode_t mode) {
    const QString path = dir.filePath(name);
    WriteFile(path, name.toUtf8());
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    EXPECT_TRUE(!root || ::chown(QFile::encodeName(path).constData(), 40001, 40000) == 0);
    return path;
  };
  const auto ok = [](bool done, QString& error, const QString& path) {
    if (done) error = path;
    return done;
  };
  struct Case {
    const char* Name;
    std::function<bool(QString& error)> Make; // on success error is the path of what was made
    mode_t Mode;
  };
  ASSERT_TRUE(QDir().mkpath(dir.filePath("pair")) && QDir().mkpath(dir.filePath("Data")));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("Data")).constData(), 02775), 0); // a group's folder
  const mode_t umaskBefore = ::umask(077);
  const Case cases[] = {
      {"a copy onto a new file", [&](QString& error) {
         return ok(CopyFileTo(made("s1", 0664), dir.filePath("new.P21"), false, error), error, dir.filePath("new.P21"));
       }, 0664},
      {"a copy over a file", [&](QString& error) {
         const QString target = made("old.P21", 0626);
         return ok(CopyFileTo(made("s2", 0666), target, false, error), error, target);
       }, 0626},
      {"copies together, a new file", [&](QString& error) {
         const QString target = dir.filePath("pair/new.C21");
         const std::vector<FileCopy> copies{{made("s3", 0640), target}, {made("s4", 0666), made("pair/old.P21", 0622)}};
         return ok(CopyFilesAllOrNone(copies, error), error, target);
       }, 0640},
      {"copies together, a file replaced", [&](QString& error) { return ok(true, error, dir.filePath("pair/old.P21")); },
       0622},
      {"a marker", [&](QString& error) {
         HeldMarker marker;
         ClientAccess client;
         return ok(ReadClientAccess(made("m", 0444), false, client) &&
                       marker.Create(dir.filePath("m.qxrestore"), "mark", {client}, {dir.filePath("m")}, error),
                   error, dir.filePath("m.qxrestore"));
       }, 0644}, // its maker may always remove what it wrote
      {"a whole file written anew", [&](QString& error) {
         const FileStatus status = ReplaceFileWith(dir.filePath("ACME.Dep"), "Sales\r\n", made("ACME.P21", 0664));
         error = status.Reason;
         return ok(bool(status), error, dir.filePath("ACME.Dep"));
       }, 0664},
      {"a whole file written over", [&](QString& error) {
         const QString path = made("ACME.Pos", 0660);
         const FileStatus status = ReplaceFileWith(path, "Clerk\r\n", dir.filePath("ACME.P21"));
         error = status.Reason;
         return ok(bool(status), error, path);
       }, 0660},
      {"a folder beside the clients", [&](QString& error) {
         return ok(CreateClientFolderIfMissing(dir.filePath("Data/Backup/")), error, dir.filePath("Data/Backup"));
       }, 02775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QString path;
    ASSERT_TRUE(c.Make(path)) << path.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    if (root && !S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_uid, 40001u);
      EXPECT_EQ(st.st_gid, 40000u);
    }
  }
  ::umask(umaskBefore);
}

// A neighbour who may not be trusted (clerk B) makes files of its own, and holds them open,
// where the commands of the clerk who works on a client of A's (0600) write: at the
// targets and at their working names. Nothing the clerk writes reaches B's files, what is
// written is no wider than the client and never becomes B's, and where B's file cannot be
// removed (a sticky folder) the command is refused with a text that names B. B's files at the
// working names of copies together and of markers are no leftovers of the program's for A's
// client: they stay, and the command is refused naming B wherever it could remove them.
struct Neighbourhood {
  const char* Name;
  mode_t Folder;
  bool ClerkIsRoot;
};

void PrintTo(const Neighbourhood& n, std::ostream* out) { *out << n.Name; }

class UntrustedNeighbour : public testing::TestWithParam<Neighbourhood> {};

TEST_P(UntrustedNeighbour, NothingIsWrittenIntoItsFilesNorWiderThanTheClient) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  const QString shared = dir.filePath("shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, test::ClerkA.Gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), GetParam().Folder), 0);
  const QString client = shared + "/ACME.P21";
  WriteFile(client, "the client's records");
  ASSERT_TRUE(test::GiveTo(client, test::ClerkA, 0600));
  ClientAccess clientAccess;
  ASSERT_TRUE(ReadClientAccess(client, false, clientAccess));
  const bool refused = GetParam().Folder & S_ISVTX && !GetParam().ClerkIsRoot;

  std::vector<int> planted; // B's files, held open
  const auto plant = [&](const QStringList& names) {
    test::AsUser b(test::ClerkB);
    for (const QString& name : names) {
      const int fd = ::open(QFile::encodeName(shared + "/" + name).constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
      ASSERT_GE(fd, 0) << name.toStdString();
      ASSERT_EQ(::fchmod(fd, 0666), 0);
      planted.push_back(fd);
    }
  };
  struct Case {
    const char* Name;
    QStringList Planted;
    std::function<bool(QString& error)> Write;
    const char* Written; // the file the command writes, in the shared folder
    bool AtWorkingNames = false; // B's files lie where the command keeps its working files
  };
  const auto copy = [&](const QString& target) {
    return [&, target](QString& error) { return CopyFileTo(client, shared + "/" + target, false, error); };
  };
  const Case cases[] = {
      {"a copy over B's file", {"Backup.P21"}, copy("Backup.P21"), "Backup.P21"},
      {"a copy whose working name B holds", {"Save.P21.qxcopy"}, copy("Save.P21"), "Save.P21"},
      {"copies together over B's files and working names",
       {"Q.P21", "Q.C21.qxnew", "Q.P21.qxnew.qxcopy"},
       [&](QString& error) {
         return CopyFilesAllOrNone({{client, shared + "/Q.C21"}, {client, shared + "/Q.P21"}}, error);
       },
       "Q.P21", true},
      {"a whole file written over B's",
       {"ACME.txt"},
       [&](QString& error) {
         const FileStatus status = ReplaceFileWith(shared + "/ACME.txt", "net pay and bank accounts\r\n", client);
         error = status.Reason;
         return bool(status);
       },
       "ACME.txt"},
      {"a marker whose working name B holds",
       {"ACME.P21.qxrestore.part"},
       [&](QString& error) {
         HeldMarker marker;
         return marker.Create(shared + "/ACME.P21.qxrestore", "Posting\n", {clientAccess}, {shared + "/ACME.P21"}, error);
       },
       "ACME.P21.qxrestore", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    plant(c.Planted);
    QString error;
    bool written = false;
    if (GetParam().ClerkIsRoot) written = c.Write(error);
    else {
      test::AsUser a(test::ClerkA);
      written = c.Write(error);
    }
    const QString b = test::UserWithId(test::ClerkB);
    if (!refused && c.AtWorkingNames) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(error.contains(QRegularExpression("of the " + b + " lies? where this command keeps its working files")))
          << error.toStdString();
      EXPECT_TRUE(error.contains(QRegularExpression((GetParam().ClerkIsRoot ? "Move" : "Ask the " + b + " to move") +
                                                    QString(" (it|them) to another folder, then try again."))))
          << error.toStdString();
    } else if (refused) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(error.contains(QRegularExpression("of the " + b + " stands? where this command writes")))
          << error.toStdString();
      EXPECT_TRUE(error.contains(QRegularExpression("Ask the " + b + " to remove (it|them), then try again.")))
          << error.toStdString();
    } else {
      ASSERT_TRUE(written) << error.toStdString();
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(shared + "/" + c.Written).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
      EXPECT_EQ(st.st_uid, test::ClerkA.Uid);
    }
  }
  for (const int fd : planted) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "B's file received bytes";
    ::close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UntrustedNeighbour,
    testing::Values(Neighbourhood{"open", 0777, false}, Neighbourhood{"group", 02770, false},
                    Neighbourhood{"sticky", 01777, false}, Neighbourhood{"openAsRoot", 0777, true}),
    [](const testing::TestParamInfo<Neighbourhood>& info) { return std::string(info.param.Name); });

// What another user left beside a client is refused as what they may not change, unless only
// the groups of that user, which the system cannot look up, would tell: then it says so.
TEST(FileOps, TheRefusalOfWhatAnotherUserLeftSaysWhatItCouldNotTell) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  const QString client = dir.filePath("ACME.P21"), left = client + ".qxrestore";
  WriteFile(client, "the client's records");
  WriteFile(left, "Posting\n");
  ASSERT_TRUE(test::GiveTo(left, test::ClerkB, 0600));
  const QString b = "the " + test::UserWithId(test::ClerkB);
  const std::string mayNot = "whoever made it may not change the client's files";
  for (const auto& [mode, why] : {std::pair{mode_t(0600), mayNot},
                                  std::pair{mode_t(0660), "the system cannot look up " + b.toStdString() +
                                                              " to tell whether whoever made it may change the "
                                                              "client's files"}}) {
    ASSERT_TRUE(test::GiveTo(client, test::ClerkA, mode));
    EXPECT_EQ(UntrustedFilesText({left}, {client}).toStdString(),
              "The file " + left.toStdString() + " of " + b.toStdString() +
                  " lies where a command of this program keeps what it needs to finish, but " + why +
                  ", so it is not used: nothing has been changed. Ask " + b.toStdString() +
                  " or an administrator to remove it, or keep the clients in a folder other users cannot write, "
                  "then try again.");
  }
}

// A marker's working name that another user made and this user may not open (B's own
// command makes it 0600 until it gives it its permissions) may be that user's command at
// work: it stays, and the refusal says what failed, opening it, not removing it, which the
// open folder allows.
TEST(FileOps, AMarkersWorkingNameThisUserMayNotOpenIsNamedAsSuch) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString marker = dir.filePath("ACME.P21.qxrestore");
  WriteFile(UnfinishedMarkerName(marker), "");
  ASSERT_TRUE(test::GiveTo(UnfinishedMarkerName(marker), test::ClerkB, 0600));
  test::AsUser a(test::ClerkA);
  HeldMarker held;
  QString error;
  const ClientAccess clerkAOnly{test::ClerkA.Uid, test::ClerkA.Gid, ReadAndWrite, 0, 0, {}};
  EXPECT_FALSE(held.Create(marker, "Posting\n", {clerkAOnly}, {dir.filePath("ACME.P21")}, error));
  EXPECT_EQ(error.toStdString(),
            ("The file " + UnfinishedMarkerName(marker) + " of the " + test::UserWithId(test::ClerkB) +
             " stands where this command writes, and this user may not open it (" + SystemErrorText(EACCES) +
             ") to tell whether a command is still writing it: nothing has been written into it, and the command "
             "cannot go on. Ask the " + test::UserWithId(test::ClerkB) + " to remove it, then try again.")
                .toStdString());
  EXPECT_TRUE(IsPlainFile(UnfinishedMarkerName(marker)));
  EXPECT_TRUE(IsAbsent(marker));
}

// Clerk B's files in the way of clerk A's copies: each refusal names every one of them with
// B, asks for what is needed (their removal, not leave to read them), calls a folder a
// folder, and never offers B's file as A's kept copy. A kept file of B's whose target is
// missing is no copy of A's, nor a leftover of the program's for A's client: it stays, named.
TEST(FileOps, RefusalsOverAnotherUsersFilesNameThemAllWithTheirOwner) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString b = test::UserWithId(test::ClerkB);
  struct Case {
    const char* Name;
    mode_t Folder;
    std::vector<std::pair<const char*, mode_t>> Planted; // B's files (a mode of 0: a folder)
    bool Pair;                                           // a copy of the pair, else of one file
    std::function<QString(const QString& folder)> Told;
  };
  const Case cases[] = {
      {"several names of a pair in a sticky folder",
       01777,
       {{"Q.P21.qxnew", 0666}, {"Q.C21.qxnew.qxcopy", 0666}, {"Q.P21.qxold", 0666}},
       true,
       [&](const QString& f) {
         return "The files " + f + "/Q.C21.qxnew.qxcopy, " + f + "/Q.P21.qxnew and " + f + "/Q.P21.qxold of the " +
                b + " stand where this command writes, and this user may not remove them (" +
                SystemErrorText(EPERM) + "): nothing has been written into them, and the command cannot go on. Ask "
                "the " + b + " to remove them, then try again.";
       }},
      {"a target this user may not open", 0777, {{"Q.P21", 0600}}, false, [&](const QString& f) {
         return "The file " + f + "/Q.P21 of the " + b + " stands where this command writes, and this user may not "
                "open it (" + SystemErrorText(EACCES) + "): nothing has been written into it, and the command cannot "
                "go on. Ask the " + b + " to remove it, then try again.";
       }},
      {"a folder at a new copy's name", 0777, {{"Q.P21.qxnew", 0}}, true, [&](const QString& f) {
         return "The folder " + f + "/Q.P21.qxnew of the " + b + " stands where a plain file is needed. Ask the " +
                b + ", who owns it, or an administrator to remove it, then try again.";
       }},
      {"a kept file whose target is missing", 0777, {{"Q.P21.qxold", 0666}}, true, [&](const QString& f) {
         return "The file " + f + "/Q.P21.qxold of the " + b + " lies where this command keeps its working files, "
                "but it is no leftover of the program's for this client (those are made by a user who may change the "
                "client, and everyone who may use the client may read them), so it is left as it is: nothing has "
                "been changed. Ask the " + b + " to move it to another folder, then try again.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString folder = dir.filePath(c.Name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString client = folder + "/ACME.P21";
    WriteFile(client, "the client's records");
    ASSERT_TRUE(test::GiveTo(client, test::ClerkA, 0600));
    for (const auto& [name, mode] : c.Planted) {
      const QString path = folder + "/" + name;
      if (mode == 0) ASSERT_TRUE(QDir().mkpath(path));
      else WriteFile(path, "B's");
      ASSERT_TRUE(test::GiveTo(path, test::ClerkB, mode == 0 ? 0777 : mode));
    }
    ASSERT_TRUE(test::GiveTo(folder, {0, 0}, c.Folder));
    QString error;
    bool copied = false;
    {
      test::AsUser a(test::ClerkA);
      copied = c.Pair ? CopyFilesAllOrNone({{client, folder + "/Q.C21"}, {client, folder + "/Q.P21"}}, error)
                      : CopyFileTo(client, folder + "/Q.P21", false, error);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(error.toStdString(), c.Told(folder).toStdString());
    for (const auto& [name, mode] : c.Planted) {
      if (mode != 0) {
        EXPECT_EQ(ReadFile(folder + "/" + name), "B's") << name;
      }
    }
  }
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

// A copy gives nobody a right its source does not: where the access it is to have would let
// someone read it who may not read the source, or leaves someone who may write the source
// unable to write it, nothing is written, the target stays as it was, and the refusal names
// both files and who would gain what.
TEST(FileOps, ACopyGivesNobodyARightItsSourceDoesNot) {
  struct Case {
    const char* Name;
    mode_t Source, Target, Access; // Access: the access the copy is given (0: its source's)
    const char* Told;              // none: copied
  };
  const Case cases[] = {
      {"a copy with its source's access", 0640, 0640, 0, nullptr},
      {"a copy over a file that keeps it private", 0644, 0600, 0, nullptr},
      {"a copy of a private file given a client's wider access", 0600, 0640, 0660,
       "may read %2 and may not read %1, so they would read what it holds"},
      {"a copy of a file everyone may write given a client's access that lets them not write it", 0666, 0644, 0644,
       "every user may write %1 and may not write %2, so they would write into it whatever they put in %1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString source = dir.filePath("source.P21"), target = dir.filePath("target.P21");
    WriteFile(source, "the source");
    WriteFile(target, "the target");
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.Source), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.Target), 0);
    std::optional<ClientAccess> access;
    if (c.Access) {
      const QString like = dir.filePath("client.P21");
      WriteFile(like, "a client");
      ASSERT_EQ(::chmod(QFile::encodeName(like).constData(), c.Access), 0);
      ASSERT_TRUE(ReadClientAccess(like, false, access.emplace()));
    }
    QString error;
    const bool copied = CopyFilesAllOrNone({{source, target, access}}, error);
    EXPECT_EQ(copied, !c.Told) << error.toStdString();
    EXPECT_EQ(ReadFile(target), c.Told ? "the target" : "the source");
    if (c.Told) {
      EXPECT_TRUE(error.contains(QString(c.Told).arg(source, target))) << error.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.qx*"}, QDir::Files | QDir::Hidden), QStringList());
  }
}

// A clerk who is not the client's owner writes its copy twice, the second over the first: the
// second keeps what the client grants its owner and its group as the first does, whether the
// owner is outside the client's group or the client's list lets in the office, whose clerk
// writes it with a group of their own. The first copy names them in its list, whose mask its
// group bits are.
TEST(FileOps, ACopyOverAnEarlierOneKeepsTheClientsOwnerAndGroupIn) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
  const gid_t office = test::OfficeClerkA.Gid, own = test::OwnGroupOfOfficeClerkA, writersOwn = 40120;
  const struct {
    const char* Name;
    test::TestUser Owner; // of the client, with the client's group
    const char* List;
    test::TestUser Writer; // with the group their files are made in
    std::vector<gid_t> WriterGroups;
  } cases[] = {
      {"an owner outside the client's group", {test::OfficeClerkB.Uid, own}, "u::rw-,g::rw-,o::---",
       test::OfficeClerkA, {office, own}},
      {"the office let in by the client's list", {test::OfficeClerkA.Uid, own},
       "u::rw-,g::rw-,g:40100:rw-,m::rw-,o::---", {test::OfficeClerkB.Uid, writersOwn}, {writersOwn, office}},
  };
  ASSERT_EQ(office, 40100u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString client = dir.filePath("ACME.P21"), copy = dir.filePath("Backup.P21");
    WriteFile(client, "the client's records");
    ASSERT_TRUE(test::GiveTo(client, c.Owner, 0660));
    if (!test::GiveAccessList(client, c.List)) GTEST_SKIP() << "this file system keeps no access lists";
    for (const int round : {1, 2}) {
      SCOPED_TRACE(round);
      {
        const test::InGroupsOf groups(c.WriterGroups);
        const test::AsUser writer(c.Writer);
        ASSERT_TRUE(groups.Taken && writer.Taken);
        QString error;
        ASSERT_TRUE(CopyFilesAllOrNone({{client, copy}}, error)) << error.toStdString();
      }
      ClientAccess written;
      ASSERT_TRUE(ReadClientAccess(copy, false, written));
      EXPECT_EQ(written.RightsOf(c.Owner.Uid, *KnownGroups(c.Owner.Uid)) & ReadAndWrite, ReadAndWrite);
      EXPECT_TRUE(written.EveryMemberMayReadAndWrite(own));
      EXPECT_FALSE(written.MayReadAndWrite(test::ClerkA.Uid, {test::ClerkA.Gid})) << "a stranger";
    }
  }
}

// A disk that keeps no permission bits of its files (an exFAT or FAT stick) gives a copy written
// there the bits it gives every file, which its owner chose when they mounted it: the backup of
// a private client is written there all the same, whole.
TEST(FileOps, ACopyOntoADiskWithoutPermissionBitsHasTheDisksOwn) {
  test::LoopDisk disk("mkfs.exfat", {}, "exfat-fuse");
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  QTemporaryDir dir;
  const QString source = dir.filePath("ACME.P21"), target = disk.Path() + "/ACME.P21";
  WriteFile(source, "a private client");
  ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0600), 0);
  QString error;
  ASSERT_TRUE(CopyFilesAllOrNone({{source, target}}, error)) << error.toStdString();
  EXPECT_EQ(ReadFile(target), "a private client");
  EXPECT_NE(QFileInfo(target).permissions() & QFileDevice::ReadOther, 0) << "the disk keeps permission bits";
  EXPECT_EQ(QDir(disk.Path()).entryList({"*.qx*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The mount options of a disk mounted for clerk A, as a stick of A's is.
QStringList MountedForClerkA() {
  return {"uid=" + QString::number(test::ClerkA.Uid), "gid=" + QString::number(test::ClerkA.Gid)};
}

// A clerk's office folder on the disk of the test: the folder the clerks share (2770, the
// clerks' group, so that either may rename in it) and clerk A's private client in it.
struct Office {
  QTemporaryDir Dir;
  QString Folder = Dir.filePath("office");
  QString Client = Folder + "/ACME.P21";
  QString Company = Folder + "/ACME.C21";

  // False where the folder could not be set up.
  bool Make(mode_t clientMode) {
    if (!QDir().mkpath(Folder) || ::chmod(QFile::encodeName(Dir.path()).constData(), 0755) != 0 ||
        ::chown(QFile::encodeName(Folder).constData(), 0, test::ClerkA.Gid) != 0 ||
        ::chmod(QFile::encodeName(Folder).constData(), 02770) != 0)
      return false;
    WriteFile(Client, "A's employees");
    WriteFile(Company, "A's company");
    return test::GiveTo(Client, test::ClerkA, clientMode) && test::GiveTo(Company, test::ClerkA, clientMode);
  }
  // The client's pair, copied into folder.
  std::vector<FileCopy> CopiesInto(const QString& folder) const {
    return {{Company, folder + "/ACME.C21"}, {Client, folder + "/ACME.P21"}};
  }
};

// Everything in folder, hidden files and working names included.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A disk that keeps no permission bits lets every user of it read a private client's copy: it
// is written there only in a folder the user named and the program reached without a link and
// without a folder in which a clerk who may not change the client may rename.
TEST(FileOps, ADiskWithoutPermissionBitsTakesAPrivateCopyOnlyWhereTheUserNamedIt) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  test::LoopDisk disk("mkfs.exfat", {}, "exfat-fuse", MountedForClerkA());
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  Office office;
  ASSERT_TRUE(office.Make(0600));
  const QString stick = disk.Path() + "/stick", link = office.Folder + "/stick";
  const QString above = QFileInfo(disk.Path()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(stick));
  ASSERT_EQ(::symlink(QFile::encodeName(stick).constData(), QFile::encodeName(link).constData()), 0);
  ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), test::ClerkA.Uid, test::ClerkA.Gid), 0);
  ASSERT_EQ(::chown(QFile::encodeName(above).constData(), 0, test::ClerkA.Gid), 0);
  const QString a = test::UserWithId(test::ClerkA);
  const struct {
    const char* Name;
    QString Named;    // the folder the user names
    mode_t AboveDisk; // the folder the disk is mounted in
    QString Told;     // empty where the copy is written
  } cases[] = {
      {"named on the disk", stick, 0755, {}},
      // Her own link in the office, which another clerk may rename aside for one of his.
      {"named through her own link", link, 0755, "reached it through the link " + link + " of the " + a},
      {"named through a folder the clerks may rename in", stick, 02770,
       "reached it through the folder " + above + " of root, in which users who may not change the client may "
       "rename disk to lead elsewhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), c.AboveDisk), 0);
    QString error;
    bool copied = false;
    {
      test::AsUser a(test::ClerkA);
      copied = CopyFilesAllOrNone(office.CopiesInto(c.Named), error, CopyKind::Backup);
    }
    if (c.Told.isEmpty()) {
      EXPECT_TRUE(copied) << error.toStdString();
      EXPECT_EQ(ReadFile(stick + "/ACME.P21"), "A's employees");
      for (const QString& name : Entries(stick)) QFile::remove(stick + "/" + name);
      continue;
    }
    EXPECT_FALSE(copied);
    EXPECT_TRUE(error.startsWith("The folder " + QDir::cleanPath(c.Named) + ", where this command writes its copies"))
        << error.toStdString();
    EXPECT_TRUE(error.contains(c.Told)) << error.toStdString();
    EXPECT_EQ(Entries(stick), QStringList());
  }
}

// Posting's copies and File > Backup of a private client, while another clerk exchanges the
// client's Backup folder with a link to a folder on a disk that keeps no permission bits, again
// and again, and reads whatever lands there: each copy goes into the folder that was checked,
// or is refused; no byte of the client reaches that disk, and nothing is left there.
TEST(FileOps, CopiesGoIntoTheFolderCheckedWhileAnotherClerkSwapsItForALink) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  test::LoopDisk disk("mkfs.exfat", {}, "exfat-fuse", MountedForClerkA());
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  Office office;
  ASSERT_TRUE(office.Make(0600));
  const QString backup = office.Folder + "/Backup", stolen = disk.Path() + "/stolen", link = office.Folder + "/B";
  ASSERT_TRUE(QDir().mkpath(stolen));
  {
    test::AsUser a(test::ClerkA);
    QString error;
    ASSERT_TRUE(UseClientFolder(backup, office.Client, error)) << error.toStdString();
  }
  std::atomic<bool> stop = false, read = false;
  std::atomic<long> exchanges = 0;
  std::thread clerkB([&] {
    test::AsUser b(test::ClerkB);
    if (!b.Taken || ::symlink(QFile::encodeName(stolen).constData(), QFile::encodeName(link).constData()) != 0) return;
    const QByteArray first = QFile::encodeName(backup), second = QFile::encodeName(link);
    const auto exchange = [&] {
      return ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) == 0;
    };
    while (!stop && exchange()) {
      ++exchanges;
      for (const QString& name : Entries(stolen))
        if (ReadFile(stolen + "/" + name).contains("A's")) read = true;
    }
    if (exchanges % 2 != 0 && exchange()) ++exchanges; // each name where it was
  });
  int written = 0;
  {
    test::AsUser a(test::ClerkA);
    for (int round = 0; round < 40; ++round) {
      QString error;
      OpenFolder held;
      // As posting: the folder checked, then the copies through it; as File > Backup: by name.
      written += UseClientFolder(backup, office.Client, held, error) &&
                 CopyFilesAllOrNone(office.CopiesInto(backup), error, CopyKind::Backup, nullptr, &held);
      written += CopyFilesAllOrNone(office.CopiesInto(backup), error, CopyKind::Backup);
      ASSERT_EQ(Entries(stolen), QStringList()) << "round " << round;
    }
  }
  stop = true;
  clerkB.join();
  EXPECT_FALSE(read) << "the other clerk read the client on their disk";
  EXPECT_GT(exchanges, 0);
  EXPECT_GT(written, 0);
  EXPECT_EQ(ReadFile(backup + "/ACME.P21"), "A's employees");
}

// A file another user made at a backup's name is the program's own copy only where that user
// may change the client: otherwise it is named with its owner and left, and nothing is copied.
TEST(FileOps, AnotherUsersFileAtABackupsNameIsReplacedOnlyWhereTheyMayChangeTheClient) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  const QString b = test::UserWithId(test::ClerkB);
  const struct {
    const char* Name;
    mode_t Client;
    bool Replaced;
  } cases[] = {
      {"a private client", 0600, false},
      {"a client every user may change", 0666, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Office office;
    ASSERT_TRUE(office.Make(c.Client));
    const QString backup = office.Folder + "/Backup", left = backup + "/ACME.P21";
    ASSERT_TRUE(QDir().mkpath(backup));
    ASSERT_TRUE(test::GiveTo(backup, {0, test::ClerkA.Gid}, 02770));
    WriteFile(left, "B's own");
    ASSERT_TRUE(test::GiveTo(left, test::ClerkB, 0644));
    QString error;
    bool copied = false;
    {
      test::AsUser a(test::ClerkA);
      copied = CopyFilesAllOrNone(office.CopiesInto(backup), error, CopyKind::Backup);
    }
    EXPECT_EQ(copied, c.Replaced) << error.toStdString();
    EXPECT_EQ(ReadFile(left), c.Replaced ? "A's employees" : "B's own");
    if (!c.Replaced) {
      // B, whom the system does not know, cannot be asked: an administrator gives the file to root.
      EXPECT_EQ(error, "The file " + left + " of the " + b + " stands where this command writes its copies of the "
                       "client, but it was made by a user who may not change the client, so it is no copy of the "
                       "program's and is left as it is: nothing has been changed. Ask an administrator to give it "
                       "to root ('" + ProgramFolderPath() + "/qxoffice' give-to-root '" + backup + "' '" +
                       QString::number(test::ClerkB.Uid) + "' '" + test::PinOf(backup) +
                       "'), then try again.");
      EXPECT_FALSE(QFileInfo::exists(backup + "/ACME.C21"));
    }
  }
}

// Another clerk's file at a backup's name is theirs to move away where they may still write in
// its folder; where they may not (a clerk out of the office's group), the refusal gives the
// administrator's step instead, which gives it to root as a folder such a clerk made is given.
TEST(FileOps, AnotherClerksFileAtABackupsNameIsTheirsToMoveOrAnAdministratorsToGiveToRoot) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks here";
  for (const bool bMayWrite : {true, false}) {
    SCOPED_TRACE(bMayWrite ? "B may write in Backup/" : "B may not write in Backup/");
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString client = dir.filePath("ACME.P21"), backup = dir.filePath("Backup"), left = backup + "/ACME.P21";
    WriteFile(client, "A's employees");
    ASSERT_TRUE(test::GiveTo(client, test::OfficeClerkA, 0600));
    ASSERT_TRUE(QDir().mkpath(backup));
    ASSERT_TRUE(test::GiveTo(backup, {0, test::OfficeClerkA.Gid}, 02770));
    // The entry a leave step gives: the group's rights no longer reach B.
    if (!bMayWrite && !test::GiveAccessList(backup, "u::rwx,u:40102:---,g::rwx,m::rwx,o::---"))
      GTEST_SKIP() << "the file system keeps no access lists";
    WriteFile(left, "B's own");
    ASSERT_TRUE(test::GiveTo(left, test::OfficeClerkB, 0644));
    QString error;
    {
      test::AsUser a(test::OfficeClerkA);
      EXPECT_FALSE(CopyFilesAllOrNone({{client, left}}, error, CopyKind::Backup));
    }
    EXPECT_EQ(ReadFile(left), "B's own");
    const QString way = bMayWrite ? QStringLiteral("Ask qxtestclerkb to move it to another folder")
                                  : "Ask an administrator to give it to root ('" + ProgramFolderPath() +
                                        "/qxoffice' give-to-root '" + backup + "' 'qxtestclerkb' '" +
                                        test::PinOf(backup) + "')";
    EXPECT_TRUE(error.endsWith(": nothing has been changed. " + way + ", then try again.")) << error.toStdString();
  }
}

// What lies at a command's working name is the program's own leftover, which the next command
// removes, where it shuts out nobody who may use the client, or where it is empty: a command
// killed right after it made a working file, before it gave it the client's access, leaves one
// that only its maker may read. A file of the same owner with bytes in it, kept from others,
// is not the program's.
TEST(FileOps, AnEmptyWorkingFileIsALeftoverAndAPrivateFileWithBytesIsNot) {
  QTemporaryDir dir;
  const QString client = dir.filePath("ACME.P21"), left = client + ".qxrestore.part";
  WriteFile(client, "the client");
  ASSERT_EQ(::chmod(QFile::encodeName(client).constData(), 0644), 0);
  const struct {
    const char* Name;
    QByteArray Bytes;
    mode_t Mode;
    bool Leftover;
  } cases[] = {
      {"a working file with the client's access", "marker", 0644, true},
      {"an empty working file its maker alone may read", "", 0600, true},
      {"a file with bytes its owner alone may read", "private", 0600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(left, c.Bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), c.Mode), 0);
    EXPECT_EQ(LeftoverFor(left, {client}), c.Leftover);
  }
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

TEST(FileOps, AMissingSourceOrTargetFolderIsNamed) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(CopyFileTo(dir.filePath("none"), dir.filePath("t"), false, error));
  EXPECT_EQ(error, "The file " + dir.filePath("none") + " does not exist. Choose the folder that holds it, then try "
                   "again.");
  EXPECT_FALSE(QFile::exists(dir.filePath("t")));
  WriteFile(dir.filePath("s"), "source");
  EXPECT_FALSE(CopyFileTo(dir.filePath("s"), dir.filePath("gone/t"), false, error));
  EXPECT_EQ(error, "The folder " + dir.filePath("gone") + " does not exist. Choose a folder that exists, then try "
                   "again.");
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

// A link at a target's name, or at the working name of a marker, leading to a file that
// another running copy of the program holds: each copy refuses the target as no plain file,
// and the marker's working name goes itself. The file the link leads to is never opened (its
// holder would have kept the command out), and stays as it was.
TEST(FileOps, ALinkAtANameACommandHoldsOrRemovesIsNeverFollowed) {
  QTemporaryDir dir;
  const QString held = dir.filePath("held"), source = dir.filePath("b.P21"), target = dir.filePath("ACME.P21");
  const QString marker = dir.filePath("ACME.P21.qxmark"), unfinished = UnfinishedMarkerName(marker);
  WriteFile(held, "another copy's");
  WriteFile(source, "backup");
  ASSERT_TRUE(QFile::link(held, target) && QFile::link(held, unfinished));
  test::OtherProcessHold other(held);
  ASSERT_TRUE(other.Holding);
  QString error;
  EXPECT_FALSE(CopyFileTo(source, target, false, error));
  EXPECT_EQ(error.toStdString(), NotPlainFileText(target).toStdString());
  error.clear();
  EXPECT_FALSE(CopyFilesAllOrNone({{source, target}}, error));
  EXPECT_EQ(error.toStdString(), NotPlainFileText(target).toStdString());
  const FileStatus removed = RemoveUnfinishedMarker(marker, {source});
  EXPECT_TRUE(removed) << removed.Reason.toStdString();
  EXPECT_TRUE(IsAbsent(unfinished));
  EXPECT_EQ(ReadFile(held), "another copy's");
  EXPECT_TRUE(QFileInfo(target).isSymLink());
}

// A client's pair in "client", its backup in "usb", and a file of nobody's in "other" that
// planted hard links lead to.
struct Folders {
  QTemporaryDir Root;
  Folders() {
    for (const char* folder : {"client", "usb", "other"}) EXPECT_TRUE(QDir(Root.path()).mkdir(folder));
    WriteFile(Path("client/ACME.P21"), "current employees");
    WriteFile(Path("client/ACME.C21"), "current company");
    WriteFile(Path("usb/ACME.P21"), "backup employees");
    WriteFile(Path("usb/ACME.C21"), "backup company");
    WriteFile(Path("other/victim"), "someone else's");
  }
  QString Path(const QString& name) const { return Root.filePath(name); }
  void Journal(const QByteArray& text) const { WriteFile(Path("client/ACME.P21.qxreplace"), text); }
  void HardLink(const QString& from, const QString& name) const {
    EXPECT_EQ(::link(QFile::encodeName(Path(from)).constData(), QFile::encodeName(Path(name)).constData()), 0);
  }
  // Puts a pipe in place of the file name.
  void Pipe(const QString& name) const {
    QFile::remove(Path(name));
    EXPECT_EQ(::mkfifo(QFile::encodeName(Path(name)).constData(), 0600), 0);
  }
  // Every file in the folders: a hash of its bytes and its number of links, or what it is.
  std::map<QString, QByteArray> Tree() const {
    std::map<QString, QByteArray> tree;
    QDirIterator it(Root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
      tree[path] = S_ISREG(st.st_mode) ? QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256) +
                                             QByteArray::number(st.st_nlink)
                                       : QByteArray(S_ISFIFO(st.st_mode) ? "pipe" : "other");
    }
    return tree;
  }
  // Opens and closes every pipe for reading and writing, so that whatever waits on one
  // goes on.
  void ReleasePipes() const {
    for (const auto& [path, what] : Tree())
      if (what == "pipe") ::close(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK));
  }
};

// Each case plants files a copy cannot have left, or that are not plain files of one link,
// beside the client or its backup: finishing an interrupted copy, a copy of the pair or of
// one file is refused at once, names the file, and not one file changes, here or in the
// folder the hard links lead to.
TEST(FileOps, WhatNoCopyLeavesIsRefusedAndChangesNothing) {
  // Finishing is refused as found says: Refused, or, for what is no plain file at the journal's
  // own name, Untrusted, the reason naming it.
  const auto finishing = [](InterruptedCopy refused) {
    return [refused](const Folders& f, QString& error) {
      InterruptedCopy found = InterruptedCopy::None;
      const bool done = FinishInterruptedCopy({f.Path("client/ACME.P21"), f.Path("client/ACME.C21")}, found, error);
      EXPECT_EQ(found, refused);
      return done;
    };
  };
  const auto finish = finishing(InterruptedCopy::Refused);
  const auto pair = [](const char* from, const char* to) {
    return [=](const Folders& f, QString& error) {
      return CopyFilesAllOrNone({{f.Path(from + QString("/ACME.P21")), f.Path(to + QString("/ACME.P21"))},
                                 {f.Path(from + QString("/ACME.C21")), f.Path(to + QString("/ACME.C21"))}},
                                error);
    };
  };
  const auto restore = pair("usb", "client"), backup = pair("client", "usb");
  const auto copy = [](const char* source, const char* target) {
    return [=](const Folders& f, QString& error) { return CopyFileTo(f.Path(source), f.Path(target), false, error); };
  };
  const auto refused = [](const char* name, const char* fault) {
    return [=](const Folders& f) {
      return "The file " + f.Path(name) + " " + fault + ". Move it to another folder, then try again.";
    };
  };
  const auto notPlain = [&](const char* name) { return refused(name, "is not a plain file"); };
  // The other name lies in another folder, which the text cannot tell; the administrator's
  // command names the office program beside this one, the file and the pin the refusal saw.
  const auto secondName = [](const char* name) {
    return [=](const Folders& f) {
      const QString path = f.Path(name);
      return "The file " + path + " has a second name, through which whoever made that name may reach it, so it is "
             "not used. Moving it does not help, since its other names stay with it. Ask an administrator to remove "
             "them ('" + ProgramFolderPath() + "/qxoffice' remove-second-names '" + path + "' '" + test::PinOf(path) +
             "'), then try again.";
    };
  };
  const auto journal = [](const Folders& f) { return f.Path("client/ACME.P21.qxreplace"); };
  const QByteArray both = "1 ACME.P21\n1 ACME.C21\nend\n";
  // A journal of the pair going way, a new company file beside it, and name linked to the
  // file in "other": all that a copy can leave, but for the link.
  const auto linked = [&](char way, const char* name) {
    return [=](const Folders& f) {
      f.Journal("direction " + QByteArray(1, way) + "\n" + both);
      WriteFile(f.Path("client/ACME.C21.qxnew"), "new");
      f.HardLink("other/victim", name);
    };
  };
  struct Case {
    const char* Name;
    std::function<void(const Folders&)> Plant;
    std::function<bool(const Folders&, QString& error)> Run;
    std::function<QString(const Folders&)> Error;
  };
  const std::vector<Case> cases = {
      {"undo journal naming the client's files as new", [](const Folders& f) {
         f.Journal("direction U\n0 ACME.P21\n0 ACME.C21\nend\n");
       }, finish, journal},
      {"undo journal naming the client's files as new, with a new copy", [](const Folders& f) {
         f.Journal("direction U\n0 ACME.P21\n0 ACME.C21\nend\n");
         WriteFile(f.Path("client/ACME.P21.qxnew"), "new");
       }, finish, journal},
      {"undecided journal naming a file there as new", [](const Folders& f) {
         f.Journal("direction ?\n1 ACME.P21\n0 ACME.C21\nend\n");
       }, finish, journal},
      {"undo journal with an old file set aside", [&](const Folders& f) {
         f.Journal("direction U\n" + both);
         WriteFile(f.Path("client/ACME.P21.qxold"), "old");
       }, finish, journal},
      {"journal longer than a journal can be", [&](const Folders& f) {
         f.Journal("direction ?\n" + both + QByteArray(64 * 1024, '\n'));
       }, finish, journal},
      {"journal linked to one in another folder", [&](const Folders& f) {
         WriteFile(f.Path("other/journal"), "direction ?\n" + both);
         f.HardLink("other/journal", "client/ACME.P21.qxreplace");
         WriteFile(f.Path("client/ACME.P21.qxnew"), "new");
       }, finishing(InterruptedCopy::Untrusted), secondName("client/ACME.P21.qxreplace")},
      {"new copy linked to a file in another folder", linked('C', "client/ACME.P21.qxnew"), finish, journal},
      {"kept file linked to a file in another folder", linked('C', "client/ACME.P21.qxold"), finish, journal},
      {"partial copy linked to a file in another folder", linked('?', "client/ACME.P21.qxnew.qxcopy"), finish,
       journal},
      {"pipe as the source of a copy", [](const Folders& f) { f.Pipe("usb/ACME.P21"); },
       copy("usb/ACME.P21", "client/ACME.P21"), notPlain("usb/ACME.P21")},
      {"pipe as the target of a copy", [](const Folders& f) { f.Pipe("usb/ACME.P21"); },
       copy("client/ACME.P21", "usb/ACME.P21"), notPlain("usb/ACME.P21")},
      {"pipe as a source of a restore", [](const Folders& f) { f.Pipe("usb/ACME.C21"); }, restore,
       notPlain("usb/ACME.C21")},
      {"pipe as a target of a backup", [](const Folders& f) { f.Pipe("usb/ACME.C21"); }, backup,
       notPlain("usb/ACME.C21")},
      {"source linked from another folder", [](const Folders& f) { f.HardLink("usb/ACME.P21", "other/link"); },
       restore, secondName("usb/ACME.P21")},
      {"target linked from another folder", [](const Folders& f) { f.HardLink("usb/ACME.C21", "other/link"); },
       backup, secondName("usb/ACME.C21")},
      {"new copy left without a journal, linked to a file in another folder",
       [](const Folders& f) { f.HardLink("other/victim", "usb/ACME.C21.qxnew"); }, backup,
       secondName("usb/ACME.C21.qxnew")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Folders f;
    c.Plant(f);
    const auto before = f.Tree();
    QString error;
    auto run = std::async(std::launch::async, [&] { return c.Run(f, error); });
    if (run.wait_for(std::chrono::milliseconds(test::StuckAfterMs)) != std::future_status::ready) {
      ADD_FAILURE() << "waited on a pipe";
      f.ReleasePipes();
    }
    EXPECT_FALSE(run.get());
    EXPECT_EQ(error, c.Error(f));
    EXPECT_TRUE(f.Tree() == before);
  }
}

// The way out that a refusal of a file with a second name gives, run as printed by an
// administrator, removes the other names of the file alone, wherever in its file system they
// lie, and no link's target: the file is then one of a single name again. So it does whether
// the clerk reached the file by its real path or through a link to its folder, as a data
// folder of the README's office is, and whether that link lies on the file's disk or on one
// of its own, as homes may. Where whoever made the second name puts at the file's name, after
// the refusal, a second name of another file, the command changes no name of either. Small
// file systems mounted for the test keep the search short. The file is a clerk's, and its names
// lie in folders others may write, as in an office: a name in a folder only root may write is
// root's own, which the command never removes.
TEST(FileOps, TheCommandARefusalOfASecondNameGivesRemovesTheOtherNamesAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a file system for the search";
  ASSERT_TRUE(test::OfficeProgramInProgramFolder());
  enum class Reached { ByItsRealPath, ThroughALinkOnItsDisk, ThroughALinkOnAnotherDisk, ReplacedAfterTheRefusal };
  for (const Reached reached : {Reached::ByItsRealPath, Reached::ThroughALinkOnItsDisk,
                                Reached::ThroughALinkOnAnotherDisk, Reached::ReplacedAfterTheRefusal}) {
    SCOPED_TRACE(int(reached));
    const test::SmallDisk disk(1024), homes(64);
    if (!disk.Mounted || !homes.Mounted)
      GTEST_SKIP() << "this system mounts no file system for the test: " << disk.Refusal.toStdString()
                   << homes.Refusal.toStdString();
    for (const char* folder : {"client", "other", "other/deep", "home"})
      ASSERT_TRUE(QDir().mkdir(disk.FilePath(folder)));
    const QString file = disk.FilePath("client/A [1]'s*.P21");
    WriteFile(file, "client");
    WriteFile(disk.FilePath("other/unrelated"), "unrelated");
    const uid_t clerk = 40150;
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), clerk, clerk), 0);
    for (const char* folder : {"client", "other", "other/deep"})
      ASSERT_EQ(::chmod(QFile::encodeName(disk.FilePath(folder)).constData(), 0777), 0);
    for (const char* name : {"client/second", "other/deep/third"})
      ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(disk.FilePath(name)).constData()), 0);
    ASSERT_TRUE(QFile::link(file, disk.FilePath("other/link")));
    QString folder = disk.FilePath("client");
    if (reached == Reached::ThroughALinkOnItsDisk || reached == Reached::ThroughALinkOnAnotherDisk) {
      const QString data =
          reached == Reached::ThroughALinkOnItsDisk ? disk.FilePath("home/Data") : homes.FilePath("Data");
      ASSERT_TRUE(QFile::link(folder, data));
      folder = data;
    }
    const QString path = folder + "/A [1]'s*.P21";
    struct stat opened {}; // as the refusing open found it
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &opened), 0);
    const QString text = NotPlainFileText(path, opened);
    EXPECT_TRUE(text.startsWith("The file " + path + " of " + UserName(clerk) + " has a second name, " + folder +
                                "/second, "))
        << text.toStdString();
    const qsizetype from = text.indexOf("('"), to = text.lastIndexOf("), then try again.");
    ASSERT_TRUE(from > 0 && to > from) << text.toStdString();
    const QString command = text.mid(from + 1, to - from - 1);
    const bool replaced = reached == Reached::ReplacedAfterTheRefusal;
    const QString table = disk.FilePath("other/table");
    if (replaced) {
      WriteFile(table, "table");
      ASSERT_EQ(::link(QFile::encodeName(table).constData(), QFile::encodeName(file + ".new").constData()), 0);
      ASSERT_EQ(::rename(QFile::encodeName(file + ".new").constData(), QFile::encodeName(file).constData()), 0);
    }
    EXPECT_EQ(QProcess::execute("bash", {"-c", command}) == 0, !replaced) << command.toStdString();
    const QString client = replaced ? disk.FilePath("client/second") : file;
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(client).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, replaced ? 2u : 1u);
    EXPECT_EQ(ReadFile(client), "client");
    EXPECT_EQ(QFileInfo::exists(disk.FilePath("client/second")), replaced);
    EXPECT_EQ(QFileInfo::exists(disk.FilePath("other/deep/third")), replaced);
    if (replaced) {
      ASSERT_EQ(::lstat(QFile::encodeName(table).constData(), &st), 0);
      EXPECT_EQ(st.st_nlink, 2u);
      EXPECT_EQ(ReadFile(file), "table");
    }
    EXPECT_TRUE(QFileInfo(disk.FilePath("other/link")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isSymLink() || folder == disk.FilePath("client"));
    EXPECT_EQ(ReadFile(disk.FilePath("other/unrelated")), "unrelated");
  }
}

// A second name is told of the file the refusing open found, whatever stands at its name by
// the time the text is made: the command pins that file's device and inode, not the other
// file's. A refusal that found no file there names no step for a file a second look finds.
TEST(FileOps, ASecondNameIsToldOfTheFileTheRefusingOpenFound) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ACME.P21"), other = dir.filePath("table");
  WriteFile(path, "client");
  WriteFile(other, "table");
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("second")).constData()), 0);
  struct stat opened {}, now {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &opened), 0);
  ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(path + ".new").constData()), 0);
  ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &now), 0);
  ASSERT_NE(now.st_ino, opened.st_ino);
  const QString command = "remove-second-names '" + path + "' '";
  EXPECT_TRUE(NotPlainFileText(path, opened).contains(command + QString::fromStdString(FilePin(opened)) + "')"));
  EXPECT_EQ(NotPlainFileText(path), "What stands at " + path + " changed while this command looked at it. Try again.");
}

// A working name of a copy that leads to another file (a link somebody left there) is
// removed, never written through: the copy goes on, and the other file stays as it was.
TEST(FileOps, AWorkingNameLinkedToAnotherFileIsRemovedNotWrittenThrough) {
  const Folders f;
  f.HardLink("other/victim", "client/ACME.P21.qxcopy");
  QString error;
  EXPECT_TRUE(CopyFileTo(f.Path("usb/ACME.P21"), f.Path("client/ACME.P21"), false, error)) << error.toStdString();
  EXPECT_EQ(ReadFile(f.Path("other/victim")), "someone else's");
  EXPECT_EQ(ReadFile(f.Path("client/ACME.P21")), "backup employees");
  EXPECT_FALSE(QFileInfo::exists(f.Path("client/ACME.P21.qxcopy")));
}

// A command removes a file it made only while the name still leads to that very file: a link
// to it put at the name, or another file renamed over it, stays.
TEST(FileOps, AFileACommandMadeIsRemovedOnlyWhileItsNameLeadsToIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ACME.P21.qxcopy"), aside = dir.filePath("aside");
  const auto renamed = [](const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
  };
  const struct {
    const char* Name;
    std::function<void()> Then;
    bool Removed;
  } cases[] = {
      {"as made", [] {}, true},
      {"a link to it at its name",
       [&] {
         renamed(path, aside);
         ASSERT_TRUE(QFile::link(aside, path));
       },
       false},
      {"another file renamed over it",
       [&] {
         WriteFile(aside, "another");
         renamed(aside, path);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(path, "made");
    const std::optional<FileIdentity> made = FileIdentityAt(path);
    ASSERT_TRUE(made);
    c.Then();
    EXPECT_EQ(RemoveIfStill(path, made), c.Removed);
    EXPECT_EQ(IsAbsent(path), c.Removed);
    QFile::remove(path);
    QFile::remove(aside);
  }
}

// Another user or program who may rename files in the marker's folder puts another file at
// its name, or takes it away, while a command holds it: the command's removal leaves what
// stands there and says so.
TEST(FileOps, AHeldMarkerRemovesOnlyTheFileItHolds) {
  QTemporaryDir dir;
  const QString marker = dir.filePath("ACME.P21.qxrestore"), other = dir.filePath("other");
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "another file at its name" : "nothing at its name");
    WriteFile(marker, "Posting\n");
    HeldMarker held;
    ASSERT_TRUE(held.Take(marker));
    WriteFile(other, "someone else's");
    ASSERT_TRUE(replaced ? ::rename(QFile::encodeName(other).constData(), QFile::encodeName(marker).constData()) == 0
                         : QFile::remove(marker));
    QString error;
    EXPECT_FALSE(held.Remove(error));
    EXPECT_TRUE(error.startsWith("The file " + marker + ", which this command left to finish its work, " +
                                 (replaced ? "was replaced meanwhile by a file of " : "was removed or moved meanwhile")))
        << error.toStdString();
    EXPECT_EQ(ReadFile(replaced ? marker : other), "someone else's");
    QFile::remove(marker);
    QFile::remove(other);
  }
}

// The child half of the next test: restores the pair of its folder from the folder's "usb",
// and finds that one of the files cannot be swapped in.
TEST(FileOps, DISABLED_ChildRestoresThePairOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_FILEOPS_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  QString error;
  EXPECT_FALSE(CopyFilesAllOrNone({{dir + "/usb/ACME.P21", dir + "/ACME.P21"}, {dir + "/usb/ACME.C21", dir + "/ACME.C21"}},
                                  error));
  EXPECT_EQ(error.toStdString(), ("Unable to replace " + dir + "/ACME.P21. The folder " + dir +
                                  "/ACME.P21.qxold stands where a plain file is needed. Move it to another folder, "
                                  "then try again.").toStdString());
}

// A copy that has recorded that it is to be completed and then cannot swap a file in
// leaves its journal and changes no target; the next finish completes it.
TEST(FileOps, ACopyThatCannotSwapAFileInIsCompletedByTheNextFinish) {
  QTemporaryDir root;
  // The copy is stopped after each of its file steps in turn, until it has recorded that.
  for (int step = 1; step <= 20; ++step) {
    const QString dir = root.filePath(QString::number(step));
    ASSERT_TRUE(QDir().mkpath(dir + "/usb"));
    WriteFile(dir + "/ACME.P21", "current employees");
    WriteFile(dir + "/ACME.C21", "current company");
    WriteFile(dir + "/usb/ACME.P21", "backup employees");
    WriteFile(dir + "/usb/ACME.C21", "backup company");
    const auto child = test::StartChildTest("FileOps.DISABLED_ChildRestoresThePairOfItsFolder",
                                            {{"QX_FILEOPS_CHILD_DIR", dir},
                                             {"QX_TEST_STOP_AFTER_FILE_STEP", QString::number(step)}});
    ASSERT_TRUE(test::WaitUntilStopped(*child));
    const pid_t pid = pid_t(child->processId());
    const QString journal = dir + "/ACME.P21.qxreplace";
    if (!ReadFile(journal).startsWith("direction C")) {
      ::kill(pid, SIGKILL);
      EXPECT_TRUE(child->waitForFinished(test::StuckAfterMs));
      continue;
    }
    // A folder takes the name the old employee file is to be set aside under.
    ASSERT_TRUE(QDir().mkdir(dir + "/ACME.P21.qxold"));
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(child->waitForFinished(test::StuckAfterMs));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0); // the child's own expectations held
    EXPECT_EQ(ReadFile(dir + "/ACME.P21"), "current employees");
    EXPECT_EQ(ReadFile(dir + "/ACME.C21"), "current company");
    EXPECT_TRUE(ReadFile(journal).startsWith("direction C"));

    ASSERT_TRUE(QDir().rmdir(dir + "/ACME.P21.qxold"));
    InterruptedCopy found = InterruptedCopy::None;
    QString error;
    ASSERT_TRUE(FinishInterruptedCopy({dir + "/ACME.P21", dir + "/ACME.C21"}, found, error)) << error.toStdString();
    EXPECT_EQ(found, InterruptedCopy::Completed);
    EXPECT_EQ(ReadFile(dir + "/ACME.P21"), "backup employees");
    EXPECT_EQ(ReadFile(dir + "/ACME.C21"), "backup company");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"ACME.C21", "ACME.P21"}));
    return;
  }
  FAIL() << "the copy never recorded that it is to be completed";
}

} // namespace
} // namespace qx
