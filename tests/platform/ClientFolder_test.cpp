// Where a command may keep the copies it may have to put back: only in a folder where no
// user who may not already change the client can swap them for others.

#include "platform/sys/ClientFolder.h"

#include "fixtures/AccessList.h"
#include "fixtures/OfficeProgram.h"
#include "fixtures/PinOf.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

void ChangeMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// The folder and the client are this user's; what decides is who else may rename in the
// folder and whether they may already read and write the client.
TEST(ClientFolder, CopiesCanBeSwappedOnlyByThoseWhoMayRenameInTheFolderButMayNotChangeTheClient) {
  struct Case {
    mode_t Folder, Client;
    bool Swappable;
  };
  const Case cases[] = {
      {0700, 0600, false}, {0755, 0644, false},  // nobody else may write in the folder
      {0777, 0600, true},  {0777, 0644, true},   // everyone may rename, nobody else may change the client
      {0777, 0666, false},                       // everyone may already change the client
      {01777, 0600, false},                      // sticky: only owners rename their own files
      {0770, 0660, false}, {02770, 0660, false}, // a group folder whose clients are the group's
      {0770, 0640, true},  {0770, 0606, true},   // the group may rename but not change the client
      {0777, 0660, true},                        // the group may change it, everyone else may rename
  };
  // The group of both is one with members besides this user, who are neither its owner nor root.
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can give the folder a group of other users here";
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  for (const QString& path : {folder, client}) ASSERT_TRUE(test::GiveTo(path, {0, test::OfficeClerkA.Gid}, 0600));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "folder " << c.Folder << ", client " << c.Client);
    ChangeMode(folder, c.Folder);
    ChangeMode(client, c.Client);
    EXPECT_EQ(OthersMayRenameIn(folder, client), c.Swappable);
  }
  EXPECT_TRUE(OthersMayRenameIn(dir.filePath("missing"), client));
}

// A client's group that is not the folder's grants the folder's group nothing.
TEST(ClientFolder, AGroupFolderOfAnotherGroupThanTheClientsCanSwapItsCopies) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the folder another group here";
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  ChangeMode(client, 0660);
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid(), 40123), 0);
  ChangeMode(folder, 02770);
  EXPECT_TRUE(OthersMayRenameIn(folder, client));
}

// A folder with an access list of its own may let anyone rename there whatever its bits say.
TEST(ClientFolder, AFolderWithAnAccessListOfItsOwnCanSwapItsCopies) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteFile(client, "client");
  ChangeMode(client, 0600);
  ChangeMode(folder, 0700);
  const QByteArray path = QFile::encodeName(folder);
  acl_t list = ::acl_from_text("u::rwx,u:40123:rwx,g::---,m::rwx,o::---");
  ASSERT_NE(list, nullptr);
  const int given = ::acl_set_file(path.constData(), ACL_TYPE_ACCESS, list);
  ::acl_free(list);
  if (given != 0 && errno == EOPNOTSUPP) GTEST_SKIP() << "this file system keeps no access lists";
  ASSERT_EQ(given, 0);
  EXPECT_TRUE(OthersMayRenameIn(folder, client));
}

// Who may rename in a folder is its owner, its group's members (those the group lists and those
// whose own group it is) and whom its list lets write, each judged by what the client lets
// them do. A clerk's own folder whose group has no other member is theirs alone, whatever the
// client lets the group do: so is Backup of a client copied back by hand under umask 022.
TEST(ClientFolder, WhoMayRenameIsJudgedByTheFoldersOwnerGroupMembersAndList) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act for the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, ownGroupOfA{clerkA.Uid, test::OwnGroupOfOfficeClerkA};
  const QByteArray b = QByteArray::number(test::OfficeClerkB.Uid);
  struct Case {
    const char* Name;
    test::TestUser Folder;
    const char* FolderList; // or none
    const char* ClientList; // or none: 0640
    bool Swappable;
  };
  const Case cases[] = {
      {"the clerk's own group, with no other member", ownGroupOfA, nullptr, nullptr, false},
      {"the office's group, whose other clerk may not write the client", clerkA, nullptr, nullptr, true},
      {"a list letting in the other clerk, whom the client lets in", ownGroupOfA, "u::rwx,u:B:rwx,g::---,m::rwx,o::---",
       "u::rw-,u:B:rw-,g::r--,m::rw-,o::---", false},
      {"a list letting in the other clerk, whom the client does not", ownGroupOfA,
       "u::rwx,u:B:rwx,g::---,m::rwx,o::---", nullptr, true},
      {"a list whose mask lets nobody named write", ownGroupOfA, "u::rwx,u:B:rwx,g::---,m::r-x,o::---", nullptr, false},
      {"a list letting in the office's group", ownGroupOfA, "u::rwx,g::---,g:40100:rwx,m::rwx,o::---", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString folder = dir.filePath("Backup"), client = dir.filePath("ACME.P21");
    ASSERT_TRUE(QDir().mkpath(folder));
    test::WriteFile(client, "client");
    ASSERT_TRUE(test::GiveTo(client, ownGroupOfA, 0640));
    ASSERT_TRUE(test::GiveTo(folder, c.Folder, 0770));
    for (const auto& [path, list] : {std::pair{folder, c.FolderList}, std::pair{client, c.ClientList}}) {
      if (!list) continue;
      if (!test::GiveAccessList(path, QByteArray(list).replace(":B:", ":" + b + ":").constData()))
        GTEST_SKIP() << "this file system keeps no access lists";
    }
    EXPECT_EQ(OthersMayRenameIn(folder, client), c.Swappable);
  }
}

// A folder of clerk A's own that an entry of its list alone lets clerk B into (no default
// entries), and A's client there, of A's own group, whose list lets B read and write it. The
// folder a command makes for the client's copies lets the other clerk make files there, whoever
// made it, and is trusted by them; it gives nobody else anything.
TEST(ClientFolder, AFolderMadeForAClientLetsInEveryoneTheClientLetsChangeIt) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  const test::TestUser a{test::OfficeClerkA.Uid, test::OwnGroupOfOfficeClerkA}, b = test::OfficeClerkB;
  QTemporaryDir dir;
  const QString folder = dir.filePath("clerka"), client = folder + "/ACME.P21";
  ASSERT_TRUE(QDir().mkpath(folder));
  ChangeMode(dir.path(), 0755);
  test::WriteFile(client, "client");
  ASSERT_TRUE(test::GiveTo(folder, a, 0770) && test::GiveTo(client, a, 0600));
  const QByteArray bEntry = "u:" + QByteArray::number(b.Uid) + ":rw";
  if (!test::GiveAccessList(folder, "u::rwx,g::rwx,o::---," + bEntry + "x,m::rwx") ||
      !test::GiveAccessList(client, "u::rw-,g::rw-,o::---," + bEntry + "-,m::rw-"))
    GTEST_SKIP() << "this file system keeps no access lists";
  struct Direction {
    const char* Name;
    test::TestUser Maker, User;
  };
  for (const Direction& d : {Direction{"A makes Backup, B uses it", a, b}, Direction{"B makes it, A uses it", b, a}}) {
    SCOPED_TRACE(d.Name);
    const QString made = folder + "/" + (d.Maker.Uid == a.Uid ? "Backup" : "Quarterly_Data");
    for (const test::TestUser& user : {d.Maker, d.User}) {
      const test::InGroupsOf groups(user);
      const test::AsUser as(user);
      ASSERT_TRUE(groups.Taken && as.Taken);
      QString error;
      ASSERT_TRUE(UseClientFolder(made, client, error)) << error.toStdString();
      const QString copy = made + "/copy of " + QString::number(user.Uid);
      const int fd = ::open(QFile::encodeName(copy).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      EXPECT_GE(fd, 0) << "made by " << d.Maker.Uid << ", written by " << user.Uid << ": " << std::strerror(errno);
      if (fd >= 0) ::close(fd);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, d.Maker.Uid);
    EXPECT_EQ(st.st_mode & 07, 0u) << "everyone else gets nothing";
  }
}

// The folder made for the copies of an everyday client is what it was when it took the
// permissions of the folder above: one user's own folder under umask 022 or 077, and the
// README's office (a setgid group folder of the group's clients). A user who may read the
// client may list the folder and reach its copies. No access list is needed for any of them.
TEST(ClientFolder, AFolderMadeForAnEverydayClientIsAsItWas) {
  struct Case {
    const char* Name;
    mode_t Folder, Client, Made;
  };
  const Case cases[] = {{"umask 022", 0755, 0644, 0755}, {"umask 077", 0700, 0600, 0700},
                        {"the office", 02770, 0660, 02770}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString client = dir.filePath("ACME.P21"), made = dir.filePath("Backup");
    test::WriteFile(client, "client");
    ChangeMode(dir.path(), c.Folder);
    ChangeMode(client, c.Client);
    QString error;
    ASSERT_TRUE(UseClientFolder(made, client, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Made);
    EXPECT_EQ(::acl_extended_file(QFile::encodeName(made).constData()), 0);
  }
}

// The README's office folder (2770, root's, the office's group) under the office's umask 007:
// the folder for the copies that clerk A's first command makes there serves every client of
// the office, whatever that first client is, and clerk B's command on the office's client
// (0660) keeps its copies there; it lets in nobody the office folder shuts out by name, and
// nobody outside the office.
TEST(ClientFolder, AFolderMadeForTheFirstClientServesEveryClientOfItsFolder) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  const test::TestUser a = test::OfficeClerkA, b = test::OfficeClerkB;
  const QByteArray bEntry = "u:" + QByteArray::number(b.Uid);
  struct Case {
    const char* Name;
    mode_t First;            // the first client's mode, A's and the office's
    QByteArray FirstList;    // or none
    QByteArray OfficeList;   // of the office folder, or none
    bool LetsB;
  };
  const Case cases[] = {
      {"a private client first", 0600, {}, {}, true},
      {"a client the office may only read first", 0640, {}, {}, true},
      {"a client whose list names both clerks first", 0600,
       "u::rw-,u:" + QByteArray::number(a.Uid) + ":rw-," + bEntry + ":rw-,g::---,m::rw-,o::---", {}, true},
      {"the office folder shuts clerk B out by name", 0660, {}, "u::rwx," + bEntry + ":---,g::rwx,m::rwx,o::---",
       false},
  };
  const mode_t umaskBefore = ::umask(007);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    ChangeMode(dir.path(), 0755);
    const QString office = dir.filePath("office"), first = office + "/FIRST.P21", client = office + "/ACME.P21",
                  made = office + "/Backup";
    ASSERT_TRUE(QDir().mkpath(office));
    test::WriteFile(first, "first");
    test::WriteFile(client, "client");
    ASSERT_TRUE(test::GiveTo(office, {0, a.Gid}, 02770) && test::GiveTo(first, a, c.First) &&
                test::GiveTo(client, a, 0660));
    for (const auto& [path, list] : {std::pair{first, c.FirstList}, std::pair{office, c.OfficeList}})
      if (!list.isEmpty() && !test::GiveAccessList(path, list.constData()))
        GTEST_SKIP() << "this file system keeps no access lists";
    {
      const test::InGroupsOf groups(a);
      const test::AsUser as(a);
      ASSERT_TRUE(groups.Taken && as.Taken);
      QString error;
      ASSERT_TRUE(UseClientFolder(made, first, error)) << error.toStdString();
    }
    // Opened here, where B may not reach it through the office folder if it shuts B out: what
    // is tried is what the folder itself lets B do.
    const int fd = ::open(QFile::encodeName(made).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
      const test::InGroupsOf groups(b);
      const test::AsUser as(b);
      ASSERT_TRUE(groups.Taken && as.Taken);
      QString error;
      if (c.LetsB) {
        EXPECT_TRUE(UseClientFolder(made, client, error)) << error.toStdString();
      }
      const int copy = ::openat(fd, "ACME.P21", O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      EXPECT_EQ(copy >= 0, c.LetsB) << std::strerror(errno) << " on " << test::AccessListText(made).toStdString();
      if (copy >= 0) ::close(copy);
    }
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, a.Gid);
    EXPECT_EQ(st.st_mode & (S_ISGID | 07), mode_t(S_ISGID)) << "the office's, and nobody else's";
  }
  ::umask(umaskBefore);
}

// The owner and mode of the file at path itself (a link is not followed).
std::pair<uid_t, mode_t> OwnerAndMode(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? std::pair{st.st_uid, st.st_mode} : std::pair{~0u, 0u};
}

// A folder for the copies made by a clerk who may no longer change the client (one who left
// the office) is refused naming them, with what an administrator does, and, where this clerk
// may rename it in the folder above, what the clerk may do. The administrator's command, run
// as given, makes root the owner of the folder and of what the clerk made in it, links
// included, and leaves what those links lead to (the client, a file outside) as it was, and
// a disk of the clerk's mounted in the folder, its top included, which it says it passed over.
TEST(ClientFolder, AFolderMadeByAUserWhoMayNotChangeTheClientIsRefusedWithTheStepThatMendsIt) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  const test::TestUser a = test::OfficeClerkA, b = test::OfficeClerkB;
  ASSERT_TRUE(test::OfficeProgramInProgramFolder());
  const QString administrator = "ask an administrator to give it and what qxtestclerkb owns in it to root ('" +
                                ProgramFolderPath() + "/qxoffice' give-to-root '%1' 'qxtestclerkb' '%2'), then try again.";
  struct Case {
    const char* Name;
    mode_t Office;
    QString WayOut;
  };
  const Case cases[] = {
      {"a folder above where the clerk may rename", 02770,
       "Give it another name, so that this command makes a new one, or " + administrator},
      {"a sticky folder above of root's", 03770, "A" + administrator.mid(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    ChangeMode(dir.path(), 0755);
    const QString office = dir.filePath("office"), client = office + "/ACME.P21", made = office + "/Backup";
    const QString outside = dir.filePath("notes.txt"), copy = made + "/ACME.P21";
    ASSERT_TRUE(QDir().mkpath(made));
    test::WriteFile(client, "client");
    test::WriteFile(outside, "notes");
    test::WriteFile(copy, "copy");
    ASSERT_TRUE(test::GiveTo(office, {0, a.Gid}, c.Office) && test::GiveTo(made, b, 02770) &&
                test::GiveTo(client, a, 0640) && test::GiveTo(outside, a, 0600) && test::GiveTo(copy, b, 0660));
    // What the clerk may have left in the folder: links to the client and to a file outside.
    const QStringList links{made + "/client", made + "/notes"};
    for (const auto& [link, target] : {std::pair{links[0], client}, std::pair{links[1], outside}})
      ASSERT_TRUE(QFile::link(target, link) && ::lchown(QFile::encodeName(link).constData(), b.Uid, b.Gid) == 0);
    // A disk of the clerk's mounted in the folder, where root may mount one.
    const QString disk = made + "/stick";
    ASSERT_TRUE(QDir().mkdir(disk));
    const QByteArray options = "size=64k,uid=" + QByteArray::number(b.Uid);
    const bool mounted = ::mount("qxtest", QFile::encodeName(disk).constData(), "tmpfs", 0, options.constData()) == 0;
    const struct Unmount {
      QByteArray Path;
      ~Unmount() {
        if (!Path.isEmpty()) ::umount2(Path.constData(), MNT_DETACH);
      }
    } unmount{mounted ? QFile::encodeName(disk) : QByteArray()};
    const auto targetsBefore = std::pair{OwnerAndMode(client), OwnerAndMode(outside)};
    QString error;
    {
      const test::InGroupsOf groups(a);
      const test::AsUser as(a);
      ASSERT_TRUE(groups.Taken && as.Taken);
      EXPECT_FALSE(UseClientFolder(made, client, error));
    }
    EXPECT_EQ(error.toStdString(),
              ("The folder " + made + " of qxtestclerkb, where this command keeps its copies of the client, was made "
               "by a user who may not change the client: nothing has been written there. " +
               c.WayOut.arg(made, test::PinOf(made)))
                  .toStdString());

    const qsizetype from = error.indexOf("('"), to = error.lastIndexOf("), then try again.");
    ASSERT_TRUE(from > 0 && to > from);
    // The command says it passed over the disk mounted below, and so ends with 1.
    ASSERT_EQ(QProcess::execute("bash", {"-c", error.mid(from + 1, to - from - 1)}), mounted ? 1 : 0);
    for (const QString& path : QStringList{made, copy} + links)
      EXPECT_EQ(OwnerAndMode(path).first, 0u) << path.toStdString();
    EXPECT_EQ(std::pair(OwnerAndMode(client), OwnerAndMode(outside)), targetsBefore);
    if (mounted) {
      EXPECT_EQ(OwnerAndMode(disk).first, b.Uid);
    }
  }
}

// Where the system refuses a file because of its folder, the refusal names whose folder it is.
TEST(ClientFolder, AFileInAFolderThisUserMayNotOpenNamesTheFoldersOwner) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the clerks, whose accounts must be made here";
  QTemporaryDir dir;
  ChangeMode(dir.path(), 0755);
  const QString folder = dir.filePath("Backup"), lock = folder + "/.ACME.lock";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(test::GiveTo(folder, test::OfficeClerkA, 0700));
  const test::AsUser as(test::OfficeClerkB);
  ASSERT_TRUE(as.Taken);
  EXPECT_EQ(FileRefusalText(lock, FileNeed::Write, EACCES).toStdString(),
            ("The file " + lock + " cannot be written by this user (Permission denied). Ask qxtestclerka, who owns "
             "its folder " + folder + ", for permission to open it, then try again.")
                .toStdString());
}

} // namespace
} // namespace qx
