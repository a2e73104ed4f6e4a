// What the open of a client does with the journals and markers that a command which died
// leaves beside it, when they are not the client's own: damaged, naming other files or
// another client, links, or copied in from elsewhere. Every file in the client's folder and
// beside it is hashed before and after. And a copy onto the client, a posting or a quarter
// closing killed part-way, with the put-back after it killed too, in child processes.

#include "common/ToolBox.h"
#include "core/PayClose.h"
#include "core/PayCompute.h"
#include "core/PayPost.h"
#include "core/RestorePoint.h"
#include "fixtures/AccessList.h"
#include "fixtures/PostingClient.h"
#include "fixtures/ChildTest.h"
#include "fixtures/LoopDisk.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

class ForeignMarkerTest : public test::PostingClientTest {
protected:
  ~ForeignMarkerTest() override { QDir(Outside).removeRecursively(); } // beside the client's folder
  void SetUp() override {
    PostingClientTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(Outside));
    Open({test::ProcessedEmployee(1, 1000), test::ProcessedEmployee(2, 2000)});
    Close();
    CompanyData other = Company;
    other.Name = "Another client";
    test::WriteClient(Dir.filePath("BETA.P21"), other, {test::ProcessedEmployee(3, 3000)});
    for (const char* name : {"BETA.P21", "BETA.C21", "ACME.P21", "ACME.C21"})
      ASSERT_TRUE(QFile::copy(Dir.filePath(name), BackupFolder + name));
    Write(Victim, "a file that is nobody's client");
    PrivBytes = Before.Employees;
    PrivBytes[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x5a;
  }

  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
  }
  static void Link(const QString& target, const QString& link) {
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
  }
  static void HardLink(const QString& target, const QString& link) {
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
  }
  // Writes bytes outside the folder and names them at path by a hard link.
  void HardLinked(const QString& path, const QByteArray& bytes, const QString& outsideName) const {
    Write(Outside + "/" + outsideName, bytes);
    HardLink(Outside + "/" + outsideName, path);
  }

  // Every file under the folder of the client, and the folder beside it: its bytes, or
  // where it links to.
  std::map<QString, QByteArray> Tree() const {
    std::map<QString, QByteArray> tree;
    for (const QString& root : {Dir.path(), Outside}) {
      QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        tree[path] = info.isSymLink() ? ("link to " + info.symLinkTarget()).toUtf8()
                                      : QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha256);
      }
    }
    return tree;
  }

  // A pay run's marker as the program writes it, with each field open to forgery: it saves
  // the company record and each employee's head of a client in the folder, by default the
  // other client BETA (of another company and other employees).
  struct Heads {
    QString From = "BETA";
    QByteArray Client = "ACME.P21";
    std::uint32_t CompanySize = sizeof(CompanyData);
    std::uint32_t RecordSize = sizeof(EmployeeData);
    std::uint32_t HeadSize = PayRecordHead;
    std::uint32_t Count = 2;
    char Version = '2';
  };
  QByteArray HeadsMarker(const Heads& h) const {
    const QByteArray command = "Automatic payroll processing";
    const std::uint32_t header[] = {std::uint32_t(command.size()), std::uint32_t(h.Client.size()), h.CompanySize,
                                    h.RecordSize, h.HeadSize, h.Count};
    QByteArray bytes = QByteArray("QXHEADS") + h.Version;
    bytes += QByteArray(reinterpret_cast<const char*>(header), sizeof header) + command + h.Client;
    bytes += Contents(Dir.filePath(h.From + ".C21")).leftJustified(qsizetype(h.CompanySize), 0, true);
    const QByteArray employees = Contents(Dir.filePath(h.From + ".P21"));
    for (std::uint32_t n = 0; n < h.Count; ++n) {
      const qsizetype records = employees.size() / qsizetype(sizeof(EmployeeData)); // the last repeats
      bytes += employees.mid(std::min(qsizetype(n), records - 1) * qsizetype(sizeof(EmployeeData)))
                   .leftJustified(qsizetype(h.HeadSize), 0, true);
    }
    return bytes;
  }

  // Opens the client as user, in the groups the system gives them (root as this process is),
  // and closes it again.
  void OpenClientAs(const test::TestUser& user) {
    const test::AsUserInGroups as(user);
    Module->OpenClientFile(EmployeeFile);
    if (FileIsOpen) Close();
  }

  // The most memory the process has held so far.
  static long PeakMemoryKb() {
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
  }

  // What opening the client says of a marker it cannot use, with the client's copies in Backup.
  QString UnusableMarkerBox(const QString& marker) const {
    return TildeToLineBreak("The file " + marker + " was left by a command that did not finish, but it is damaged or "
                            "it is not this client's, so it cannot be used.~The client's files have been left as that "
                            "command left them.~~Copy " + BackupFolder + "ACME.C21 and " + BackupFolder +
                            "ACME.P21, the client as it was before its last posting, into " + Dir.path() +
                            ", then move " + marker + " to another folder; or move " + marker +
                            " alone to another folder to use the client's files as they are.");
  }

  // The office of the clerks' cases: the client's folder and Backup of mode folder, root's
  // in the office's group; the client ACME and its Backup copies 0660, clerk A's; A's private
  // client PRIV (its employees told apart by a salary, PrivBytes) 0600 in A's own group.
  void LayOffice(mode_t folder) {
    const test::TestUser clerkA = test::OfficeClerkA;
    for (const QString& name : QDir(Dir.path()).entryList({"ACME.*", "PRIV.*"}, QDir::Files | QDir::Hidden))
      ASSERT_TRUE(QFile::remove(Dir.filePath(name)));
    ASSERT_TRUE(test::GiveTo(Dir.path(), {0, clerkA.Gid}, folder));
    ASSERT_TRUE(test::GiveTo(BackupFolder, {0, clerkA.Gid}, folder));
    Write(EmployeeFile, Before.Employees);
    Write(CompanyFile, Before.Company);
    Write(BackupFolder + "ACME.P21", Before.Employees);
    Write(BackupFolder + "ACME.C21", Before.Company);
    Write(Priv, PrivBytes);
    Write(PrivCompany, Before.Company);
    for (const QString& file : {EmployeeFile, CompanyFile, BackupFolder + "ACME.P21", BackupFolder + "ACME.C21"})
      ASSERT_TRUE(test::GiveTo(file, clerkA, 0660));
    for (const QString& file : {Priv, PrivCompany})
      ASSERT_TRUE(test::GiveTo(file, {clerkA.Uid, test::OwnGroupOfOfficeClerkA}, 0600));
  }

  // Every file under the client's folder, by inode: its bytes and status.
  using FilesByInode = std::map<ino_t, std::pair<QByteArray, struct stat>>;
  FilesByInode Snapshot() const {
    FilesByInode files;
    for (QDirIterator it(Dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      struct stat st {};
      EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
      files[st.st_ino] = {Contents(path), st};
    }
    return files;
  }
  // That every file of before is as it was (bytes, owner, mode), a new one holds none of
  // PRIV's employees, and PRIV's own file is still there.
  void ExpectUnchanged(const FilesByInode& before, ino_t privInode) const {
    bool privThere = false;
    for (const auto& [inode, now] : Snapshot()) {
      privThere = privThere || inode == privInode;
      const auto was = before.find(inode);
      if (was == before.end()) {
        EXPECT_NE(now.first, PrivBytes) << "a new file holds PRIV's bytes";
        continue;
      }
      EXPECT_EQ(now.first, was->second.first) << "inode " << inode;
      EXPECT_EQ(now.second.st_uid, was->second.second.st_uid) << "inode " << inode;
      EXPECT_EQ(now.second.st_mode, was->second.second.st_mode) << "inode " << inode;
    }
    EXPECT_TRUE(privThere) << "PRIV was removed";
  }

  const QString Outside = QDir::cleanPath(Dir.filePath("../" + QFileInfo(Dir.path()).fileName() + "-outside"));
  const QString Victim = Outside + "/victim.P21";
  const QString Priv = Dir.filePath("PRIV.P21"), PrivCompany = Dir.filePath("PRIV.C21");
  QByteArray PrivBytes;
};

// Each journal or marker below is refused: the client does not open, the user is told which
// file to move away, and not one file changes. A link or a file of a second name at a marker's
// name is named as what it is, never called a damaged marker.
TEST_F(ForeignMarkerTest, IsRefusedAndChangesNothing) {
  const auto text = [](const QByteArray& bytes) {
    return [bytes](const QString& marker) {
      QFile file(marker);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    };
  };
  const auto journal = [&](const QByteArray& lines) { return text("direction C\n" + lines + "end\n"); };
  const auto heads = [&](Heads h) { return text(HeadsMarker(h)); };
  Heads otherClient, moreEmployees, otherRecords, otherHead, oldFormat;
  otherClient.Client = "BETA.P21";
  moreEmployees.Count = 3;
  otherRecords.RecordSize += 1;
  otherHead.HeadSize = sizeof(EmployeeData);
  oldFormat.Version = '1';
  const QString abs = Victim;
  struct Case {
    const char* Name;
    const char* Marker;
    std::function<void(const QString& marker)> Write;
    std::function<void()> Beside = [] {};
    // Where what stands at the marker's name is no plain file, which no command left there:
    // how the refusal names it, not as a damaged marker.
    QString Named = {};
  };
  const QString secondName = QStringLiteral(" has a second name, through which whoever made that name may reach it, "
                                            "so it is not used.");
  const auto linkTo = [&](const char* name) {
    return " is not a plain file: it is a link to " + Outside + "/" + name +
           ". Move it to another folder, then try again.";
  };
  const std::vector<Case> cases = {
      {"journal naming a file by its whole path", "ACME.P21.qxreplace", journal("1 " + abs.toUtf8() + "\n"),
       [&] { Write(Victim + ".qxnew", "new"); }},
      {"journal naming a file in a folder", "ACME.P21.qxreplace", journal("1 outside/victim.P21\n")},
      {"journal naming a file above the folder", "ACME.P21.qxreplace", journal("1 ../ACME.P21\n")},
      {"journal naming another client", "ACME.P21.qxreplace", journal("1 BETA.P21\n1 BETA.C21\n"),
       [&] { Write(Dir.filePath("BETA.P21.qxnew"), "new"); }},
      {"journal naming a working file", "ACME.P21.qxreplace", journal("1 ACME.P21.qxold\n")},
      {"journal naming a file twice", "ACME.C21.qxreplace", journal("1 ACME.P21\n1 ACME.P21\n"),
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }},
      {"journal whose new copy is a link", "ACME.P21.qxreplace", journal("1 ACME.P21\n1 ACME.C21\n"),
       [&] {
         Link(Victim, Dir.filePath("ACME.P21.qxnew"));
         Write(Dir.filePath("ACME.C21.qxnew"), "new");
       }},
      {"journal that is a link", "ACME.P21.qxreplace",
       [&](const QString& marker) {
         Write(Outside + "/j", "direction U\n1 ACME.P21\nend\n");
         Link(Outside + "/j", marker);
       },
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }, linkTo("j")},
      {"journal cut short", "ACME.P21.qxreplace", text("direction C\n1 ACME.P21\n1 ACME.C"),
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }},
      {"journal garbled after a good line", "ACME.P21.qxreplace", text("direction U\n1 ACME.P21\n\x01\x02\nend\n"),
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }},
      {"journal of an unknown direction", "ACME.P21.qxreplace", text("direction X\n1 ACME.P21\nend\n")},
      {"journal whose files do not fit it", "ACME.P21.qxreplace", text("direction ?\n0 ACME.P21\nend\n")},
      {"posting marker naming files by their whole paths", "ACME.P21.qxrestore",
       text("Posting\n" + (BackupFolder + "BETA.C21\n" + BackupFolder + "BETA.P21\n").toUtf8())},
      {"posting marker naming another client", "ACME.P21.qxrestore", text("Posting\nBETA.C21\nBETA.P21\n")},
      {"posting marker naming a folder", "ACME.P21.qxrestore", text("Posting\nBackup/ACME.C21\nBackup/ACME.P21\n")},
      {"quarter marker naming copies of two quarters", "ACME.P21.qxrestore",
       text("Close Quarter\nACME_2Q.C21\nACME_3Q.P21\n")},
      {"marker of an unknown command", "ACME.P21.qxrestore", text("Payroll\nACME.C21\nACME.P21\n")},
      {"posting marker whose access line is cut short", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 0 0 644\naccess 0 0 64\n")},
      {"posting marker with the access of one file", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 0 0 644\n")},
      {"posting marker whose access names a user twice", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 0 0 644 u5=6 u5=4\naccess 0 0 644\n")},
      {"posting marker whose access has words of no access", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 0 0 644 o=6\naccess 0 0 644\n")},
      {"posting marker whose access has an id that is no user's", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 4294967295 0 644\naccess +0 0 644\n")},
      {"posting marker whose access has rights beyond the bits", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\naccess 0 0 648\naccess 0 0 644\n")},
      {"marker that is a link", "ACME.P21.qxrestore",
       [&](const QString& marker) {
         Write(Outside + "/m", "Posting\nACME.C21\nACME.P21\n");
         Link(Outside + "/m", marker);
       },
       [] {}, linkTo("m")},
      {"pay run marker of another client", "ACME.P21.qxheads", heads(otherClient)},
      {"pay run marker of more employees", "ACME.P21.qxheads", heads(moreEmployees)},
      {"pay run marker of other record sizes", "ACME.P21.qxheads", heads(otherRecords)},
      {"pay run marker of another head size", "ACME.P21.qxheads", heads(otherHead)},
      {"pay run marker of an earlier format", "ACME.P21.qxheads", heads(oldFormat)},
      {"pay run marker cut short", "ACME.P21.qxheads", text(HeadsMarker({}).chopped(1))},
      {"pay run marker of another company's client of the same name and count", "ACME.P21.qxheads", heads({})},
      {"posting marker whose copies are another company's", "ACME.P21.qxrestore",
       text("Posting\nACME.C21\nACME.P21\n"),
       [&] {
         Write(BackupFolder + "ACME.C21", Contents(Dir.filePath("BETA.C21")));
         Write(BackupFolder + "ACME.P21", Contents(Dir.filePath("BETA.P21")).repeated(2));
       }},
      {"undo journal naming the client's files as new", "ACME.P21.qxreplace",
       text("direction U\n0 ACME.P21\n0 ACME.C21\nend\n")},
      {"undo journal naming the company file as new", "ACME.C21.qxreplace", text("direction U\n0 ACME.C21\nend\n")},
      {"journal longer than any copy writes", "ACME.P21.qxreplace",
       text("direction C\n" + QByteArray(70000, '#') + "\n1 ACME.P21\nend\n")},
      {"journal that is a hard link to one in another folder", "ACME.P21.qxreplace",
       [&](const QString& marker) { HardLinked(marker, "direction ?\n1 ACME.P21\nend\n", "j2"); },
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }, secondName},
      {"journal whose new copy is a hard link to another client's file", "ACME.P21.qxreplace",
       journal("1 ACME.P21\n1 ACME.C21\n"),
       [&] {
         HardLink(Victim, Dir.filePath("ACME.P21.qxnew"));
         Write(Dir.filePath("ACME.C21.qxnew"), "new");
       }},
      {"journal whose kept file is a hard link to another client's file", "ACME.P21.qxreplace",
       journal("1 ACME.P21\n"),
       [&] { HardLink(Victim, EmployeeFile + ".qxold"); }},
      {"posting marker that is a hard link", "ACME.P21.qxrestore",
       [&](const QString& marker) { HardLinked(marker, "Posting\nACME.C21\nACME.P21\n", "m2"); }, [] {},
       secondName},
      {"pay run marker that is a hard link", "ACME.P21.qxheads",
       [&](const QString& marker) {
         Heads own;
         own.From = "ACME";
         HardLinked(marker, HeadsMarker(own), "h2");
       },
       [] {}, secondName},
      {"pay run marker that is a link", "ACME.P21.qxheads",
       [&](const QString& marker) {
         Write(Outside + "/h", HeadsMarker({}));
         Link(Outside + "/h", marker);
       },
       [] {}, linkTo("h")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString marker = Dir.filePath(c.Marker);
    c.Write(marker);
    c.Beside();
    const auto before = Tree();
    Driver.Boxes.clear();
    Module->OpenClientFile(EmployeeFile);
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    if (c.Named.isEmpty()) EXPECT_EQ(Driver.Boxes[0].Text, UnusableMarkerBox(marker));
    else EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The file " + marker + c.Named)) << c.Named.toStdString();
    EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
    EXPECT_TRUE(Tree() == before);
    // Moved away, the client opens as it is.
    for (const QString& planted : QDir(Dir.path()).entryList({"*.qx*"}, QDir::Files | QDir::Hidden | QDir::System))
      ASSERT_TRUE(QFile::remove(Dir.filePath(planted)));
    Driver.Boxes.clear();
    Reopen();
    EXPECT_TRUE(Driver.Boxes.empty());
    Close();
    EXPECT_TRUE(Files() == Before);
  }
}

// What a copy left beside a client whose file is a link is not judged through the link, even
// where root made it: the refusal says so, names where the link leads, and tells this
// user to move what is theirs rather than to ask themselves.
TEST_F(ForeignMarkerTest, WhatLiesBesideAClientThatIsALinkIsRefusedNamingTheLink) {
  // Only root's own leftovers are judged at all: an ordinary user's are taken as theirs.
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "needs root";
  const QString real = Outside + "/ACME.P21";
  ASSERT_TRUE(QFile::rename(EmployeeFile, real));
  Link(real, EmployeeFile);
  Write(Dir.filePath("ACME.P21.qxreplace"), "direction C\n1 ACME.P21\nend\n");
  Write(Dir.filePath("ACME.P21.qxold"), Contents(real));
  const auto before = Tree();
  Module->OpenClientFile(EmployeeFile);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  const QString user = UserName(FileSystemUser());
  EXPECT_EQ(Driver.Boxes[0].Text,
            "The files " + EmployeeFile + ".qxreplace and " + EmployeeFile + ".qxold of " + user +
                " lie where a command of this program keeps what it needs to finish, but the client's file " +
                EmployeeFile + " is a link to " + real +
                ", through which the program does not judge whether whoever made them may change it, so they are "
                "not used: nothing has been changed. Move them to another folder, then try again.");
  EXPECT_TRUE(Tree() == before);
}

// A posting marker naming the client's own copies, and the marker of the client's own pay
// run, are taken: the rule that refuses a foreign one refuses no more.
TEST_F(ForeignMarkerTest, TheClientsOwnMarkersPutItBack) {
  // What the command saved differs from the files in what it changes (an amount, a check
  // number), never in who the company and the employees are.
  const auto changed = [](QByteArray bytes, std::size_t at) {
    bytes[qsizetype(at)] = char(bytes[qsizetype(at)] ^ 0x5a);
    return bytes;
  };
  const QByteArray copied = changed(Contents(EmployeeFile), sizeof(EmployeeData) + offsetof(EmployeeData, CurrSalary));
  Write(BackupFolder + "ACME.P21", copied);
  Write(RestoreMarkerName(EmployeeFile), "Posting\nACME.C21\nACME.P21\n");
  Module->OpenClientFile(EmployeeFile);
  ASSERT_TRUE(FileIsOpen);
  Close();
  EXPECT_EQ(Contents(EmployeeFile), copied);
  EXPECT_FALSE(QFileInfo::exists(RestoreMarkerName(EmployeeFile)));

  Heads own;
  own.From = "ACME";
  Write(HeadRestoreMarkerName(EmployeeFile), HeadsMarker(own));
  const QByteArray company = Contents(CompanyFile);
  Write(CompanyFile, changed(company, offsetof(CompanyData, LastChkNum)));
  Driver.Boxes.clear();
  Reopen();
  Close();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("Automatic payroll processing of this client did not finish."));
  EXPECT_EQ(Contents(CompanyFile), company);
  EXPECT_FALSE(QFileInfo::exists(HeadRestoreMarkerName(EmployeeFile)));
}

// The child half of the next test: opens the client its parent names, as the user it names.
TEST_F(ForeignMarkerTest, DISABLED_ChildOpensTheClientNamed) {
  const QString client = qEnvironmentVariable("QX_OPEN_CHILD_CLIENT");
  if (client.isEmpty()) GTEST_SKIP();
  const QStringList user = qEnvironmentVariable("QX_OPEN_CHILD_AS").split(':');
  ASSERT_EQ(user.size(), 2);
  const test::AsUserInGroups as({user[0].toUInt(), user[1].toUInt()});
  ASSERT_TRUE(as.Taken());
  Module->OpenClientFile(client);
}

// An automatic pay run killed part-way: clerk B's on the office's client, or clerk A's on a
// client of A's alone. Before the next open, or once that open's put-back has checked the
// client's files and before it writes, B renames a client file aside and puts at its name a
// link to A's private client or to a file of root's, or a file of B's own that everyone may
// write, holding the client's bytes. The open by A and by root writes no byte into what B put
// there, nor into what it leads to; before the open nothing changes at all, and the file at
// the client's name is named.
TEST_F(ForeignMarkerTest, AKilledPayRunIsPutBackIntoTheClientsOwnFilesAlone) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB;
  const test::TestUser privateOfA{clerkA.Uid, test::OwnGroupOfOfficeClerkA};
  const QString roots = Outside + "/roots";
  enum class Put { LinkToPriv, LinkToRoots, OwnFile };
  struct Case {
    const char* Name;
    bool Private; // the client and the run are A's alone, else the office's and B's
    const char* At;
    Put What;
    bool AsItWrites; // once the put-back has checked the files, else before the open
  };
  const Case cases[] = {
      {"a link to A's private client at the company file", false, "ACME.C21", Put::LinkToPriv, false},
      {"a link to root's file at the employee file", false, "ACME.P21", Put::LinkToRoots, false},
      {"a file of B's own at the company file", false, "ACME.C21", Put::OwnFile, false},
      {"a file of B's own at A's private employee file", true, "ACME.P21", Put::OwnFile, false},
      {"a link to A's private client at the company file as the put-back writes", false, "ACME.C21",
       Put::LinkToPriv, true},
      {"a link to root's file at the employee file as the put-back writes", false, "ACME.P21", Put::LinkToRoots,
       true},
      {"a file of B's own at A's private company file as the put-back writes", true, "ACME.C21", Put::OwnFile, true},
  };
  for (const Case& c : cases) {
    for (const test::TestUser& opener : {clerkA, test::TestUser{0, 0}}) {
      SCOPED_TRACE(std::string(c.Name) + (opener.Uid == 0 ? ", opened by root" : ", opened by A"));
      LayOffice(02770);
      Write(roots, "a file of root's");
      if (c.Private) {
        for (const QString& file : {EmployeeFile, CompanyFile}) ASSERT_TRUE(test::GiveTo(file, privateOfA, 0600));
      }
      const auto run = test::StartChildTest("AutomaticRunTest.DISABLED_ChildDiesPartWayThroughTheRun",
                                            {{"QX_PAYRUN_CHILD_DIR", Dir.path()}, {"QX_PAYRUN_KILL_AT", "0"}});
      ASSERT_TRUE(run->waitForFinished(120000));
      ASSERT_EQ(run->exitStatus(), QProcess::CrashExit) << "the run was not killed";
      // The marker as the run's clerk leaves it, with the client's access.
      const QString marker = HeadRestoreMarkerName(EmployeeFile);
      ASSERT_TRUE(c.Private ? test::GiveTo(marker, privateOfA, 0600) : test::GiveTo(marker, clerkB, 0660));
      const QString at = Dir.filePath(c.At);
      const QByteArray clientBytes = Contents(at);
      const auto put = [&] {
        const test::AsUserInGroups as(clerkB);
        ASSERT_TRUE(as.Taken());
        ASSERT_TRUE(QFile::rename(at, at + ".aside"));
        if (c.What == Put::LinkToPriv) Link(at.endsWith(".C21") ? PrivCompany : Priv, at);
        if (c.What == Put::LinkToRoots) Link(roots, at);
        if (c.What == Put::OwnFile) {
          Write(at, clientBytes);
          ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0666), 0);
        }
      };
      // Everything but the lock file that the killed run left, which an open removes, and,
      // where a put-back may be under way, the client's own files, which it may write.
      const auto others = [&](bool writing) {
        auto tree = Tree();
        tree.erase(Dir.filePath(".ACME.lock"));
        if (!writing) return tree;
        for (const QString& file : {EmployeeFile, CompanyFile}) tree.erase(file + ".aside");
        tree.erase(QString(c.At) == "ACME.C21" ? EmployeeFile : CompanyFile);
        return tree;
      };
      if (!c.AsItWrites) {
        put();
        const auto before = others(false);
        Driver.Boxes.clear();
        OpenClientAs(opener);
        ASSERT_FALSE(Driver.Boxes.empty());
        EXPECT_TRUE(Driver.Boxes[0].Text.contains(at + " ")) << Driver.Boxes[0].Text.toStdString();
        EXPECT_TRUE(others(false) == before);
        continue;
      }
      const auto open = test::StartChildTest(
          "ForeignMarkerTest.DISABLED_ChildOpensTheClientNamed",
          {{"QX_OPEN_CHILD_CLIENT", EmployeeFile},
           {"QX_OPEN_CHILD_AS", QString::number(opener.Uid) + ":" + QString::number(opener.Gid)},
           {"QX_TEST_STOP_AFTER_PUT_BACK_CHECK", "1"}});
      ASSERT_TRUE(test::WaitUntilStopped(*open)) << "the put-back did not check the files";
      put();
      const auto before = others(true);
      ASSERT_EQ(::kill(pid_t(open->processId()), SIGCONT), 0);
      ASSERT_TRUE(open->waitForFinished(90000));
      EXPECT_TRUE(others(true) == before);
      EXPECT_TRUE(QFileInfo::exists(marker)) << "the client's own file is not at its name: the marker stays";
    }
  }
}

// A marker of an earlier version of the program records no files, with or without its lines
// of access, and nor does a pay run's marker of the version before: the put-back writes only
// into files at the client's names that are this user's own, whatever access the marker
// names. Another user's files there are named, their owner asked to open the client, and
// nothing is changed. The files at the names are open to everyone, as another clerk's files
// put there would be.
TEST_F(ForeignMarkerTest, AnEarlierVersionsMarkerWritesOnlyIntoThisUsersOwnFiles) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "needs root";
  const test::TestUser root{0, 0};
  struct Case {
    const char* Name;
    const char* Marker; // a posting's; none: a pay run's that records no files
    test::TestUser FilesOf;
  };
  const Case cases[] = {
      {"this user's files, by a pay run's marker", nullptr, root},
      {"another clerk's files, by a pay run's marker", nullptr, test::ClerkB},
      {"this user's files", "Posting\nACME.C21\nACME.P21\n", root},
      {"this user's files, with lines of access", "Posting\nACME.C21\nACME.P21\naccess 0 0 666\naccess 0 0 666\n",
       root},
      {"another clerk's files", "Posting\nACME.C21\nACME.P21\n", test::ClerkB},
      {"another clerk's files, with lines of access naming them",
       "Posting\nACME.C21\nACME.P21\naccess 40102 0 666\naccess 40102 0 666\n", test::ClerkB},
  };
  QByteArray copied = Contents(EmployeeFile);
  copied[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x5a;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(EmployeeFile, Before.Employees);
    Write(CompanyFile, Before.Company);
    Write(BackupFolder + "ACME.P21", copied);
    Write(BackupFolder + "ACME.C21", Before.Company);
    QByteArray company = Before.Company; // as the command left it
    const QString marker = c.Marker ? RestoreMarkerName(EmployeeFile) : HeadRestoreMarkerName(EmployeeFile);
    if (c.Marker) {
      Write(marker, c.Marker);
    } else {
      Heads own;
      own.From = "ACME";
      Write(marker, HeadsMarker(own));
      company[qsizetype(offsetof(CompanyData, LastChkNum))] ^= 0x5a; // the run's change
      Write(CompanyFile, company);
    }
    for (const QString& file : {EmployeeFile, CompanyFile}) ASSERT_TRUE(test::GiveTo(file, c.FilesOf, 0666));
    const ino_t inode = FileIdentityAt(EmployeeFile)->Inode;
    Driver.Boxes.clear();
    Module->OpenClientFile(EmployeeFile);
    const bool opened = FileIsOpen;
    if (opened) Close();
    const bool own = c.FilesOf.Uid == 0;
    EXPECT_EQ(opened, own);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(EmployeeFile).constData(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, c.FilesOf.Uid);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    if (own) {
      EXPECT_EQ(Contents(EmployeeFile), c.Marker ? copied : Before.Employees);
      EXPECT_EQ(Contents(CompanyFile), Before.Company);
      EXPECT_FALSE(QFileInfo::exists(marker));
      continue;
    }
    const QString user = UserName(c.FilesOf.Uid);
    // The first file the put-back writes is named.
    EXPECT_EQ(Driver.Boxes[0].Text,
              "The file " + (c.Marker ? CompanyFile : EmployeeFile) + " of " + user +
                  " is not this user's, and the command that did not finish was left by an earlier version of the "
                  "program, whose marker " + marker + " of root does not record which files the client's are, so "
                  "nothing of the client is written into it: nothing has been changed. Ask " + user + " to open the "
                  "client in the program, which puts it back, then try again.");
    EXPECT_EQ(Contents(EmployeeFile), Before.Employees);
    EXPECT_EQ(Contents(CompanyFile), company);
    ASSERT_TRUE(QFile::remove(marker));
  }
}

// Office clerk B, who may read and write clerk A's client (0660, of the office group), lays
// beside it in the office folder a marker of a command with copies of B's own, or a journal
// of a copy onto it with new files of B's, with access lines or files of B's choosing. A's
// open and root's then never move the client's files nor change who may use them: a marker
// is put back into the very files, and B's journal is named, not finished.
TEST_F(ForeignMarkerTest, WhatAnotherClerkLaysBesideTheClientChangesNeitherItsFilesNorItsAccess) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB, root{0, 0};
  const QString b = QString::number(clerkB.Uid), office = QString::number(clerkB.Gid);
  const auto identity = [](const char* word, const QString& file) {
    return QString::fromUtf8(test::IdentityLine(word, file)) + "\n";
  };
  struct Case {
    const char* Name;
    mode_t Folder;
    std::function<QString()> Marker; // the text of B's marker, or of B's journal
    bool Journal;
  };
  const std::vector<Case> cases = {
      {"a marker of an earlier version whose access lets everyone in", 03775,
       [] { return QString("Posting\nACME.C21.qxsaved\nACME.P21.qxsaved\naccess 40101 40100 666\n"
                           "access 40101 40100 666\n"); }, false},
      {"a marker of an earlier version whose access shuts the owner out", 02775,
       [&] { return "Posting\nACME.C21.qxsaved\nACME.P21.qxsaved\naccess 40101 40100 060 u" + b + "=6\n"
                    "access 40101 40100 000 g" + office + "=6\n"; }, false},
      {"a marker naming the client's files", 03775,
       [&] { return "Close Quarter\nACME.C21.qxsaved\nACME.P21.qxsaved\n" + identity("client", CompanyFile) +
                    identity("client", EmployeeFile) + identity("copy", BesideCopyName(CompanyFile)) +
                    identity("copy", BesideCopyName(EmployeeFile)); }, false},
      {"a journal in a sticky folder", 03775, [] { return QString("direction C\n1 ACME.P21\n1 ACME.C21\nend\n"); },
       true},
      {"a journal in a group folder", 02770, [] { return QString("direction C\n1 ACME.P21\n1 ACME.C21\nend\n"); },
       true},
  };
  for (const test::TestUser& opener : {clerkA, root})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (opener.Uid == 0 ? ", opened by root" : ", opened by clerk A"));
      ASSERT_TRUE(test::GiveTo(Dir.path(), {0, clerkA.Gid}, c.Folder));
      Write(EmployeeFile, Before.Employees);
      Write(CompanyFile, Before.Company);
      for (const QString& file : {EmployeeFile, CompanyFile}) ASSERT_TRUE(test::GiveTo(file, clerkA, 0660));
      const auto access = [&] { return test::FilesAndAccess({CompanyFile, EmployeeFile}); };
      const QStringList before = access();
      const QString marker = c.Journal ? EmployeeFile + ".qxreplace" : RestoreMarkerName(EmployeeFile);
      {
        const test::InGroupsOf groups(clerkB);
        const test::AsUser as(clerkB);
        ASSERT_TRUE(groups.Taken && as.Taken);
        for (const QString& file : {CompanyFile, EmployeeFile}) {
          const QString laid = file + (c.Journal ? ".qxnew" : ".qxsaved");
          Write(laid, c.Journal ? QByteArray("B's own bytes") : Contents(file));
          ASSERT_EQ(::chmod(QFile::encodeName(laid).constData(), 0666), 0);
        }
        Write(marker, c.Marker().toUtf8());
        ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0666), 0);
      }
      Driver.Boxes.clear();
      OpenClientAs(opener);
      EXPECT_EQ(access(), before);
      EXPECT_TRUE(Files() == Before);
      ASSERT_FALSE(Driver.Boxes.empty());
      if (c.Journal) {
        EXPECT_TRUE(Driver.Boxes[0].Text.contains(" of qxtestclerkb lie beside the client's files, left by a copy "
                                                  "onto them that another user began"))
            << Driver.Boxes[0].Text.toStdString();
      }
      for (const QString& planted :
           QDir(Dir.path()).entryList({"ACME.*.qx*"}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(Dir.filePath(planted));
    }
}

// Office clerk B may read and write clerk A's client ACME (0660, of the office group), not A's
// private client PRIV (0600, a private copy of the same company) in the same folder. Whatever
// B renames there and whatever marker B lays, or writes into one of A's, A's open and root's
// read no copy B may not read, write no file B may not write, and put into ACME no copy its
// readers may not read: PRIV's bytes reach no other file, nothing reaches PRIV, PRIV is never
// removed, the client's files hold what they held, and the message names B.
TEST_F(ForeignMarkerTest, AMarkerAnotherClerkMayWriteMakesTheProgramDoNoMoreThanThatClerkMay) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB, root{0, 0};
  const QString &priv = Priv, &privCompany = PrivCompany;
  const QString companyCopy = BesideCopyName(CompanyFile), employeeCopy = BesideCopyName(EmployeeFile);
  const auto ids = [](const QByteArray& word, const QString& company, const QString& employees) {
    return test::IdentityLine(word, company) + "\n" + test::IdentityLine(word, employees) + "\n";
  };
  const auto rename = [](const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
        << from.toStdString() << " to " << to.toStdString();
  };
  // B's renames of PRIV to the copies' names beside ACME, then the marker's text.
  const auto privAsCopies = [&](const QByteArray& command, const QByteArray& lines) {
    rename(privCompany, companyCopy);
    rename(priv, employeeCopy);
    const QByteArray head = command + "\nACME.C21.qxsaved\nACME.P21.qxsaved\n";
    if (lines == "v3") return head + ids("client", CompanyFile, EmployeeFile) + ids("copy", companyCopy, employeeCopy);
    if (lines == "v2")
      return head + "file 1 " + QByteArray::number(qulonglong(FileIdentityAt(CompanyFile)->Inode)) + "\nfile 1 " +
             QByteArray::number(qulonglong(FileIdentityAt(EmployeeFile)->Inode)) + "\n";
    return head;
  };
  struct Case {
    const char* Name;
    bool MarkerOfA;     // B writes into a marker A's program laid (0660, A's), not one of B's own
    bool RenamesAsFiles; // B renames A's files: only where the folder is not sticky
    std::function<QByteArray()> ByB; // what B does, answering the marker's text (none: B may not write it)
  };
  const std::vector<Case> cases = {
      {"PRIV renamed to the copies of a File restore marker", false, true, [&] { return privAsCopies("File restore", "v3"); }},
      {"PRIV renamed to the copies of a posting's marker", false, true, [&] { return privAsCopies("Posting", "v3"); }},
      {"PRIV renamed to the copies of an earlier version's marker with files", false, true,
       [&] { return privAsCopies("Posting", "v2"); }},
      {"PRIV renamed to the copies of an earlier version's marker", false, true,
       [&] { return privAsCopies("Posting", "v1"); }},
      {"PRIV moved into Backup as the posting's copies", false, true,
       [&] {
         rename(privCompany, BackupFolder + "ACME.C21");
         rename(priv, BackupFolder + "ACME.P21");
         return "Posting\nACME.C21\nACME.P21\n" + ids("client", CompanyFile, EmployeeFile) +
                ids("copy", BackupFolder + "ACME.C21", BackupFolder + "ACME.P21");
       }},
      {"A's own marker rewritten to name PRIV as its copies", true, true, [&] { return privAsCopies("Posting", "v3"); }},
      {"A's own marker pointed at PRIV, whose files B put at the client's names", true, true,
       [&] {
         QByteArray own = Before.Employees;
         own[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x33;
         Write(EmployeeFile, own); // B may write ACME
         rename(CompanyFile, companyCopy);
         rename(EmployeeFile, employeeCopy);
         const QByteArray text = "Posting\nACME.C21.qxsaved\nACME.P21.qxsaved\n" + ids("client", privCompany, priv) +
                                 ids("copy", companyCopy, employeeCopy);
         rename(privCompany, CompanyFile);
         rename(priv, EmployeeFile);
         return text;
       }},
      {"A's marker that only A may write, with PRIV put at the client's names", true, true,
       [&] {
         rename(CompanyFile, CompanyFile + ".aside");
         rename(EmployeeFile, EmployeeFile + ".aside");
         rename(privCompany, CompanyFile);
         rename(priv, EmployeeFile);
         return QByteArray();
       }},
      {"B's own copies of B's own bytes, with a marker of B's", false, false,
       [&] {
         for (const QString& copy : {companyCopy, employeeCopy}) {
           Write(copy, Contents(copy == companyCopy ? CompanyFile : EmployeeFile));
           EXPECT_EQ(::chmod(QFile::encodeName(copy).constData(), 0600), 0);
         }
         return "File restore\nACME.C21.qxsaved\nACME.P21.qxsaved\n" + ids("client", CompanyFile, EmployeeFile) +
                ids("copy", companyCopy, employeeCopy);
       }},
  };
  for (const mode_t folder : {mode_t(02770), mode_t(02775), mode_t(03775)})
    for (const test::TestUser& opener : {clerkA, root})
      for (const Case& c : cases) {
        if (c.RenamesAsFiles && (folder & S_ISVTX)) continue; // B may not rename A's files there
        SCOPED_TRACE(std::string(c.Name) + (opener.Uid == 0 ? ", opened by root" : ", opened by clerk A") +
                     (folder & S_ISVTX ? ", in a sticky folder" : ""));
        LayOffice(folder);
        const QString marker = RestoreMarkerName(EmployeeFile);
        if (c.MarkerOfA) {
          // A's posting laid it with its copies beside the client, as the program does.
          for (const QString& file : {CompanyFile, EmployeeFile}) {
            Write(BesideCopyName(file), Contents(file));
            ASSERT_TRUE(test::GiveTo(BesideCopyName(file), clerkA, 0660));
          }
          Write(marker, "Posting\nACME.C21.qxsaved\nACME.P21.qxsaved\n" + ids("client", CompanyFile, EmployeeFile) +
                            ids("copy", companyCopy, employeeCopy));
          ASSERT_TRUE(test::GiveTo(marker, clerkA, 0660));
        }
        const ino_t privInode = FileIdentityAt(priv)->Inode;
        QByteArray text;
        {
          const test::InGroupsOf groups(clerkB);
          const test::AsUser as(clerkB);
          ASSERT_TRUE(groups.Taken && as.Taken);
          text = c.ByB();
          if (!text.isEmpty()) Write(marker, text);
          if (!c.MarkerOfA) {
            ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0660), 0);
          }
        }
        if (text.isEmpty()) { // A's alone, as if so from the start
          ASSERT_TRUE(test::GiveTo(marker, clerkA, 0600));
        }
        // What every file holds now, by inode: the open changes none of it.
        const FilesByInode before = Snapshot();
        Driver.Boxes.clear();
        OpenClientAs(opener);
        ExpectUnchanged(before, privInode);
        // A marker of A's that B rewrote is named by who may write it, B among the office; one
        // only A may write names the file B put at the client's name.
        ASSERT_FALSE(Driver.Boxes.empty());
        const char* told = !c.MarkerOfA ? "qxtestclerkb" : text.isEmpty() ? "but it is another file" : "qxtestoffice";
        EXPECT_TRUE(Driver.Boxes[0].Text.contains(told)) << Driver.Boxes[0].Text.toStdString();
        // The way out the refusal gives, the marker moved away, leaves PRIV where it lies too.
        ASSERT_TRUE(QFile::rename(marker, Outside + "/marker moved away"));
        OpenClientAs(opener);
        ASSERT_TRUE(QFile::remove(Outside + "/marker moved away"));
        EXPECT_EQ(Snapshot().count(privInode), 1u) << "PRIV was removed once the marker was moved away";
      }
}

// In the office's folders, by clerk A and by root: File > Restore from a Backup folder into
// which clerk B moved A's private client, an earlier version's marker whose copies B swapped
// for an office client holding B's bytes, and the way out a refusal gives, followed as
// written. No byte of PRIV reaches a file B may read, none of B's reaches a file B may not
// write, and nothing is removed.
TEST_F(ForeignMarkerTest, NoCopyGivesAClerkAReadOrWriteTheyLacked) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB, root{0, 0};
  const QString marker = RestoreMarkerName(EmployeeFile);
  const auto rename = [](const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
        << from.toStdString() << " to " << to.toStdString();
  };
  const auto asB = [&](const std::function<void()>& act) {
    const test::InGroupsOf groups(clerkB);
    const test::AsUser as(clerkB);
    ASSERT_TRUE(groups.Taken && as.Taken);
    act();
  };
  const auto privIntoBackup = [&] {
    asB([&] {
      rename(PrivCompany, BackupFolder + "ACME.C21");
      rename(Priv, BackupFolder + "ACME.P21");
    });
  };
  // File > Restore of the client from Backup as user: what it raised, or nothing.
  const auto restoreAs = [&](const test::TestUser& user) {
    const test::AsUserInGroups as(user);
    ClientFileName = EmployeeFile;
    CompanyFileName = CompanyFile;
    try {
      RestoreClientFrom(BackupFolder);
    } catch (const ECopyFileException& e) {
      return e.message();
    }
    return QString();
  };
  // The client shared with clerk B alone, by an access list, in place of the office's group.
  const std::string sharedByList = "u::rw-,u:" + std::to_string(clerkB.Uid) + ":rw-,g::---,m::rw-,o::---";
  for (const mode_t folder : {mode_t(02770), mode_t(02775)})
    for (const test::TestUser& opener : {clerkA, root})
      for (const bool byList : {false, true}) {
        SCOPED_TRACE(std::string(opener.Uid == 0 ? "by root" : "by clerk A") + ", folder " + std::to_string(folder) +
                     (byList ? ", the client shared by an access list" : ""));
        {
          SCOPED_TRACE("the office's own backup restored, then PRIV moved into Backup and restored");
          LayOffice(folder);
          for (const QString& file : {EmployeeFile, CompanyFile, BackupFolder + "ACME.P21", BackupFolder + "ACME.C21"})
            if (byList && !test::GiveAccessList(file, sharedByList.c_str())) GTEST_SKIP() << "no access lists here";
          QByteArray changed = Before.Employees;
          changed[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x11;
          Write(EmployeeFile, changed);
          EXPECT_EQ(restoreAs(opener), QString());
          EXPECT_EQ(Contents(EmployeeFile), Before.Employees);
          const ino_t privInode = FileIdentityAt(Priv)->Inode;
          privIntoBackup();
          const FilesByInode before = Snapshot();
          const QString told = restoreAs(opener);
          ExpectUnchanged(before, privInode);
          EXPECT_TRUE(told.contains((byList ? "qxtestclerkb" : "the members of the group qxtestoffice") +
                                    QString(" may read ") + BesideCopyName(EmployeeFile) + " and may not read " +
                                    BackupFolder + "ACME.P21"))
              << told.toStdString();
          EXPECT_FALSE(MarkerLeft(marker));
        }
        if (byList) continue; // what follows is judged by the files' bits alike
        for (const bool withFiles : {false, true}) {
          SCOPED_TRACE(withFiles ? "an earlier version's marker with files" : "an earlier version's marker");
          LayOffice(folder);
          // ACME is A's private client here, and OTHER an office client of A's that B may write.
          for (const QString& file : {EmployeeFile, CompanyFile})
            ASSERT_TRUE(test::GiveTo(file, {clerkA.Uid, test::OwnGroupOfOfficeClerkA}, 0600));
          const QString other = Dir.filePath("ACME.P21.qxsaved"), otherCompany = Dir.filePath("ACME.C21.qxsaved");
          const QString staged = Outside + "/OTHER.P21", stagedCompany = Outside + "/OTHER.C21";
          Write(staged, Before.Employees);
          Write(stagedCompany, Before.Company);
          for (const QString& file : {staged, stagedCompany}) ASSERT_TRUE(test::GiveTo(file, clerkA, 0660));
          rename(staged, other);
          rename(stagedCompany, otherCompany);
          QByteArray text = "Posting\nACME.C21.qxsaved\nACME.P21.qxsaved\n";
          if (withFiles)
            text += "file 1 " + QByteArray::number(qulonglong(FileIdentityAt(CompanyFile)->Inode)) + "\nfile 1 " +
                    QByteArray::number(qulonglong(FileIdentityAt(EmployeeFile)->Inode)) + "\n";
          Write(marker, text);
          ASSERT_TRUE(test::GiveTo(marker, clerkA, 0600));
          QByteArray bytesOfB = Before.Employees;
          bytesOfB[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x21;
          asB([&] { Write(other, bytesOfB); });
          const FilesByInode before = Snapshot();
          Driver.Boxes.clear();
          OpenClientAs(opener);
          ExpectUnchanged(before, FileIdentityAt(Priv)->Inode);
          ASSERT_FALSE(Driver.Boxes.empty());
          EXPECT_TRUE(Driver.Boxes[0].Text.contains(opener.Uid == 0 ? "is not this user's" : "qxtestoffice may write"))
              << Driver.Boxes[0].Text.toStdString();
          ASSERT_TRUE(QFile::remove(marker));
        }
        {
          SCOPED_TRACE("a damaged marker, with PRIV moved into Backup, and its way out followed as written");
          LayOffice(folder);
          Write(marker, "Posting\nnot a copy\n");
          ASSERT_TRUE(test::GiveTo(marker, clerkA, 0600));
          const ino_t privInode = FileIdentityAt(Priv)->Inode;
          privIntoBackup();
          const FilesByInode before = Snapshot();
          Driver.Boxes.clear();
          OpenClientAs(opener);
          ASSERT_EQ(Driver.Boxes.size(), 1u);
          const QString told = Driver.Boxes[0].Text;
          EXPECT_FALSE(told.contains("Copy " + BackupFolder)) << told.toStdString();
          EXPECT_TRUE(told.contains("Move " + marker + " to another folder to use the client's files as they are; then "
                                    "File > Restore puts a backup of the client back."))
              << told.toStdString();
          rename(marker, Outside + "/marker moved away");
          EXPECT_FALSE(restoreAs(opener).isEmpty());
          ExpectUnchanged(before, privInode);
          ASSERT_TRUE(QFile::remove(Outside + "/marker moved away"));
        }
      }
}

// Office clerk B renames clerk A's private client PRIV (0600, A's own) in the office's 2770
// folders to a name where a command on A's office client ACME (0660) keeps a working file.
// File > Restore, posting, Close Quarter and the open, by A and by root, refuse before
// anything is written, naming PRIV with its owner: PRIV stays byte for byte, and so does
// every other file. The program's own leftover at that name (a copy readable by all who may
// use ACME, left by a killed command) is removed as before.
TEST_F(ForeignMarkerTest, AFileAtAWorkingNameGoesOnlyWhereItIsTheProgramsOwnLeftover) {
  if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB, root{0, 0};
  const auto quarterly = [&](const char* name) {
    return QuarterlyFolder + QuarterMarkedName(name, StoredCompany().CurrentQuarter);
  };
  const auto restore = [&] {
    const FileHold hold = HoldOrRaise(ClientFileName);
    Close();
    std::exception_ptr failure;
    try {
      RestoreClientFrom(BackupFolder);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    Module->OpenClientFile(EmployeeFile);
    if (failure) std::rethrow_exception(failure);
  };
  const auto post = [] { MnuPostingClick(nullptr); };
  const auto closeQuarter = [&] {
    Driver.Answer(IDOK);
    MnuCloseQuarterClick(nullptr);
  };
  struct Case {
    const char* Command;
    std::function<QString()> Name; // where PRIV is put
    std::function<void()> Run;     // on the open client; none: the open itself
    // false: the command leaves the program's own leftover there: a file kept aside for a
    // missing copy (its only copy), or a copy beside the client that Close Quarter does not
    // make where every clerk who may rename in Quarterly_Data may change the client
    bool OwnGoes = true;
  };
  const auto at = [](const QString& path) { return [path] { return path; }; };
  const std::vector<Case> cases = {
      {"File restore", at(BesideCopyName(EmployeeFile)), restore},
      {"File restore", at(BesideCopyName(CompanyFile)), restore},
      {"File restore", at(BesideCopyName(EmployeeFile) + ".qxnew"), restore},
      {"File restore", at(BesideCopyName(CompanyFile) + ".qxold"), restore, false},
      {"File restore", at(BesideCopyName(EmployeeFile) + ".qxnew.qxcopy"), restore},
      {"File restore", at(BesideCopyName(EmployeeFile) + ".qxreplace.part"), restore},
      {"File restore", at(RestoreMarkerName(EmployeeFile) + ".part"), restore},
      {"Posting", at(BackupFolder + "ACME.C21.qxold"), post},
      {"Posting", at(BackupFolder + "ACME.P21.qxnew"), post},
      {"Posting", at(BackupFolder + "ACME.C21.qxnew.qxcopy"), post},
      {"Posting", at(BackupFolder + "ACME.C21.qxreplace.part"), post},
      {"Posting", at(BesideCopyName(EmployeeFile)), post},
      {"Posting", at(RestoreMarkerName(EmployeeFile) + ".part"), post},
      {"Close Quarter", [&] { return quarterly("ACME.C21") + ".qxold"; }, closeQuarter},
      {"Close Quarter", [&] { return quarterly("ACME.P21") + ".qxnew"; }, closeQuarter},
      {"Close Quarter", [&] { return quarterly("ACME.C21") + ".qxreplace.part"; }, closeQuarter},
      {"Close Quarter", at(BesideCopyName(CompanyFile)), closeQuarter, false},
      {"Open", at(RestoreMarkerName(EmployeeFile) + ".part"), nullptr},
      {"Open", at(HeadRestoreMarkerName(EmployeeFile) + ".part"), nullptr},
  };
  // The tables, where the clerks may read them.
  const QString program = Dir.filePath("program");
  ASSERT_TRUE(QDir().mkpath(program) && test::GiveTo(program, {0, clerkA.Gid}, 02770));
  for (auto [table, name] : {std::pair{&StateFileName, "/QUILLEX.ST"}, std::pair{&CityFileName, "/QUILLEX.CIT"}}) {
    ASSERT_TRUE(QFile::copy(*table, program + name) && test::GiveTo(program + name, {0, clerkA.Gid}, 0660));
    *table = program + name;
  }
  Module->RSState->FileName = StateFileName;
  Module->RSCity->FileName = CityFileName;
  QByteArray privBytes = Contents(EmployeeFile);
  privBytes[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x5a;
  for (const bool own : {false, true})
    for (const test::TestUser& user : {clerkA, root})
      for (const Case& c : cases) {
        for (const QString& folder : {Dir.path(), BackupFolder, QuarterlyFolder})
          ASSERT_TRUE(test::GiveTo(folder, {0, clerkA.Gid}, 02770));
        for (const QString& name : QDir(Dir.path()).entryList({"ACME.*.*", ".*.lock"}, QDir::Files | QDir::Hidden))
          ASSERT_TRUE(QFile::remove(Dir.filePath(name)));
        for (const QString& folder : {BackupFolder, QuarterlyFolder})
          for (const QString& name : QDir(folder).entryList({"ACME*", ".*.lock"}, QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(folder + name));
        Write(EmployeeFile, Before.Employees);
        Write(CompanyFile, Before.Company);
        Write(BackupFolder + "ACME.P21", Before.Employees);
        Write(BackupFolder + "ACME.C21", Before.Company);
        Write(quarterly("ACME.P21"), Before.Employees);
        Write(quarterly("ACME.C21"), Before.Company);
        for (const QString& file : {EmployeeFile, CompanyFile, BackupFolder + "ACME.P21", BackupFolder + "ACME.C21",
                                    quarterly("ACME.P21"), quarterly("ACME.C21")})
          ASSERT_TRUE(test::GiveTo(file, clerkA, 0660));
        if (own && !c.OwnGoes) continue;
        const QString path = c.Name();
        SCOPED_TRACE(std::string(c.Command) + ", " + path.toStdString() + (user.Uid == 0 ? ", by root" : ", by clerk A") +
                     (own ? ", the program's own leftover" : ", PRIV"));
        std::optional<test::InGroupsOf> groups;
        std::optional<test::AsUser> as;
        const auto become = [&](bool opener) {
          as.reset();
          groups.reset();
          if (!opener || user.Uid == 0) return;
          groups.emplace(user);
          as.emplace(user);
          ASSERT_TRUE(groups->Taken && as->Taken);
        };
        if (c.Run) {
          become(true);
          Module->OpenClientFile(EmployeeFile);
          ASSERT_TRUE(FileIsOpen);
          become(false);
        }
        // Put there once the client is open. The program's leftover is a copy with the
        // client's access; PRIV is A's alone, and B renames it there.
        const QString laid = own ? path : Dir.filePath("PRIV.P21");
        Write(laid, own ? Before.Employees : privBytes);
        ASSERT_TRUE(own ? test::GiveTo(laid, clerkA, 0660) : test::GiveTo(laid, {clerkA.Uid, clerkA.Uid}, 0600));
        if (!own) {
          const test::InGroupsOf groupsOfB(clerkB);
          const test::AsUser asB(clerkB);
          ASSERT_TRUE(groupsOfB.Taken && asB.Taken);
          ASSERT_EQ(::rename(QFile::encodeName(laid).constData(), QFile::encodeName(path).constData()), 0);
        }
        const ino_t inode = FileIdentityAt(path)->Inode;
        become(true);
        // The client's lock file comes and goes with the client.
        const auto withoutLock = [&] {
          auto tree = Tree();
          tree.erase(Dir.filePath(".ACME.lock"));
          return tree;
        };
        const auto before = withoutLock();
        Driver.Boxes.clear();
        QString told;
        if (c.Run) {
          try {
            c.Run();
          } catch (const Exception& e) {
            told = e.message();
          }
        } else {
          Module->OpenClientFile(EmployeeFile);
          if (!Driver.Boxes.empty()) told = Driver.Boxes[0].Text;
        }
        const auto after = withoutLock();
        if (FileIsOpen) Close();
        become(false);
        if (own) {
          EXPECT_EQ(told.toStdString(), "");
          EXPECT_TRUE(IsAbsent(path) || FileIdentityAt(path)->Inode != inode);
          continue;
        }
        EXPECT_TRUE(told.contains("The file " + path + " of qxtestclerka lies where this command keeps its working "
                                  "files, but it is no leftover of the program's for this client"))
            << told.toStdString();
        EXPECT_TRUE(told.contains("nothing has been changed")) << told.toStdString();
        EXPECT_TRUE(after == before);
        const std::optional<FileIdentity> now = FileIdentityAt(path);
        EXPECT_TRUE(now && now->Inode == inode) << "PRIV was removed or replaced";
        EXPECT_EQ(Contents(path), privBytes);
      }
}

// A marker far longer than the client can need (a sparse file of 2 GB) is refused before it
// is read: at once, without the memory it would take, and changing nothing.
TEST_F(ForeignMarkerTest, AHugeMarkerIsRefusedUnread) {
  for (const QString& marker : {RestoreMarkerName(EmployeeFile), HeadRestoreMarkerName(EmployeeFile)}) {
    SCOPED_TRACE(marker.toStdString());
    const auto before = Tree(); // without the marker, which is too large to hash here
    constexpr std::int64_t huge = std::int64_t(2) << 30;
    {
      QFile file(marker);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(huge));
    }
    const long peakBefore = PeakMemoryKb();
    Driver.Boxes.clear();
    Module->OpenClientFile(EmployeeFile);
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, UnusableMarkerBox(marker));
    EXPECT_LT(PeakMemoryKb() - peakBefore, 256 * 1024);
    EXPECT_EQ(QFileInfo(marker).size(), huge);
    ASSERT_TRUE(QFile::remove(marker));
    EXPECT_TRUE(Tree() == before);
  }
}

// A Backup folder that is the user's own link, to a folder holding copies that pass for the
// client's, vouches for none of them: a copy by hand would go wherever the link leads then.
// The way out of a marker that cannot be used names no copy in it, only the move of the marker.
TEST_F(ForeignMarkerTest, ABackupFolderThatIsTheUsersOwnLinkVouchesForNoCopy) {
  const QString backup = QDir::cleanPath(BackupFolder), elsewhere = Outside + "/Backup";
  ASSERT_TRUE(QDir().rename(backup, elsewhere));
  Link(elsewhere, backup);
  const QString marker = HeadRestoreMarkerName(EmployeeFile);
  Write(marker, HeadsMarker({}).chopped(1));
  const auto before = Tree();
  Driver.Boxes.clear();
  Module->OpenClientFile(EmployeeFile);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text.toStdString(),
            TildeToLineBreak("The file " + marker + " was left by a command that did not finish, but it is damaged "
                             "or it is not this client's, so it cannot be used.~The client's files have been left as "
                             "that command left them.~~Move " + marker + " to another folder to use the client's "
                             "files as they are; then File > Restore puts a backup of the client back.")
                .toStdString());
  EXPECT_TRUE(Tree() == before);
  // The same copies in the client's own Backup folder are named.
  ASSERT_TRUE(QFile::remove(backup) && QDir().rename(elsewhere, backup));
  Driver.Boxes.clear();
  Module->OpenClientFile(EmployeeFile);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, UnusableMarkerBox(marker));
}

// A client folder copied with the journal of a copy that died in it is settled from its
// own files: the folder it was copied from, and everything else, stay as they were.
TEST_F(ForeignMarkerTest, ACopiedFolderIsSettledFromItsOwnFiles) {
  const QString copy = Outside + "/copy";
  ASSERT_TRUE(QDir().mkpath(copy));
  // A restore that died between its renames: ACME.P21 swapped in, ACME.C21 still to come.
  Write(Dir.filePath("ACME.P21.qxreplace"), "direction C\n1 ACME.P21\n1 ACME.C21\nend\n");
  ASSERT_TRUE(QFile::rename(EmployeeFile, EmployeeFile + ".qxold"));
  const QByteArray employees = Contents(Dir.filePath("BETA.P21")), company = Contents(Dir.filePath("BETA.C21"));
  Write(EmployeeFile, employees);
  Write(CompanyFile + ".qxnew", company);
  for (const QString& name : QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::copy(Dir.filePath(name), copy + "/" + name));
  Write(Victim + ".qxnew", "not the copy's");
  const auto before = Tree();

  Module->OpenClientFile(copy + "/ACME.P21");
  ASSERT_TRUE(FileIsOpen);
  Close();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            TildeToLineBreak("Copying ACME.P21 and ACME.C21 into " + copy +
                             " did not finish.~It has now been completed: the files are the new copies."));
  EXPECT_EQ(Contents(copy + "/ACME.P21"), employees);
  EXPECT_EQ(Contents(copy + "/ACME.C21"), company);
  EXPECT_EQ(QDir(copy).entryList({"*.qx*"}, QDir::Files | QDir::Hidden), QStringList());
  std::map<QString, QByteArray> after = Tree();
  for (const auto& [path, bytes] : before) {
    if (path.startsWith(copy + "/")) continue;
    EXPECT_EQ(after[path], bytes) << path.toStdString();
  }
}

// The client of folder, as a posting that died half-way leaves it with copies beside it: the
// copies hold company and employees, the marker names them and the client's files, and the
// client's files hold the same but for one salary.
// Where owner is given, every file is theirs alone (0600), as a private client's. The marker is
// of command: a File > Restore leaves one alike.
void LeaveHalfPosted(const QString& folder, const QByteArray& company, const QByteArray& employees,
                     const std::optional<test::TestUser>& owner = std::nullopt, const QByteArray& command = "Posting") {
  const QString employeeFile = folder + "/ACME.P21", companyFile = folder + "/ACME.C21";
  for (const auto& [file, bytes] : {std::pair{employeeFile, employees}, std::pair{companyFile, company}}) {
    test::WriteFile(file, bytes);
    test::WriteFile(BesideCopyName(file), bytes);
  }
  QByteArray changed = employees;
  changed[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x5a;
  test::WriteFile(employeeFile, changed);
  if (owner) {
    for (const QString& file : {employeeFile, companyFile, BesideCopyName(employeeFile), BesideCopyName(companyFile)})
      ASSERT_TRUE(test::GiveTo(file, *owner, 0600));
  }
  test::WriteFile(RestoreMarkerName(employeeFile),
                  command + "\nACME.C21.qxsaved\nACME.P21.qxsaved\n" + test::IdentityLine("client", companyFile) +
                      "\n" + test::IdentityLine("client", employeeFile) + "\n" +
                      test::IdentityLine("copy", BesideCopyName(companyFile)) + "\n" +
                      test::IdentityLine("copy", BesideCopyName(employeeFile)) + "\n");
  if (owner) {
    ASSERT_TRUE(test::GiveTo(RestoreMarkerName(employeeFile), *owner, 0600));
  }
}

// ---- A disk that comes back under another number, and a folder copied to another disk ----

// A client whose posting died half-way lies on a disk of its own (a loop device), with the
// copies beside it and the marker naming them. The disk comes back under another device
// number, as a second disk, a USB disk or a subvolume may: the next open puts the client back.
// A copy of the folder on another disk holds other files: its open is refused with a way
// out that, followed as written, opens the client with every record as before.
class AnotherDiskTest : public test::PostingClientTest {
protected:
  void SetUp() override {
    PostingClientTest::SetUp();
    Open({test::ProcessedEmployee(1, 1000), test::ProcessedEmployee(2, 2000)});
    Close();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
  }
  // Copies from over the file to, which keeps its name and its inode, as cp does.
  static void CopyOver(const QString& from, const QString& to) { Write(to, Contents(from)); }

  QTemporaryDir Root;
};

TEST_F(AnotherDiskTest, APostingCutShortIsPutBackOnItsDiskUnderAnyNumberAndACopiedFolderByItsWayOut) {
  test::LoopDisk disk;
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  const QString folder = disk.Path(), client = folder + "/ACME.P21";
  LeaveHalfPosted(folder, Before.Company, Before.Employees);
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(client).constData(), &was), 0);
  // The folder copied to another disk before the disk comes back.
  const QString copied = Root.filePath("copied");
  ASSERT_TRUE(QDir().mkpath(copied));
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    ASSERT_TRUE(QFile::copy(folder + "/" + name, copied + "/" + name));
  ASSERT_TRUE(disk.Unmount());
  // The first loop device is still attached: the disk gets another number.
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(client).constData(), &now), 0);
  ASSERT_NE(now.st_dev, was.st_dev);
  ASSERT_EQ(now.st_ino, was.st_ino);

  Driver.Boxes.clear();
  Module->OpenClientFile(client);
  EXPECT_TRUE(FileIsOpen);
  if (FileIsOpen) Close();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak("Posting of this client did not finish.~Both client files have been "
                                                   "put back as they were before it began."));
  EXPECT_EQ(Contents(client), Before.Employees);
  EXPECT_EQ(Contents(folder + "/ACME.C21"), Before.Company);
  EXPECT_EQ(QDir(folder).entryList({"*.qx*"}, QDir::Files | QDir::Hidden), QStringList());

  // The copied folder: refused, naming the way out, which is then followed as written.
  const QString copiedClient = copied + "/ACME.P21", marker = RestoreMarkerName(copiedClient);
  const QByteArray changed = Contents(copiedClient);
  Driver.Boxes.clear();
  Module->OpenClientFile(copiedClient);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  const QString told = Driver.Boxes[0].Text;
  EXPECT_TRUE(told.startsWith("The file " + copied + "/ACME.C21 of root stands where the client's file was when the "
                              "command began, but it is another file"))
      << told.toStdString();
  EXPECT_TRUE(told.endsWith("copy " + copied + "/ACME.C21.qxsaved over " + copied + "/ACME.C21 and " + copied +
                            "/ACME.P21.qxsaved over " + copied + "/ACME.P21, then move " + marker +
                            " to another folder and try again."))
      << told.toStdString();
  EXPECT_EQ(Contents(copiedClient), changed);
  for (const char* name : {"/ACME.C21", "/ACME.P21"}) CopyOver(copied + name + ".qxsaved", copied + name);
  ASSERT_TRUE(QFile::rename(marker, Root.filePath("marker moved aside")));
  Driver.Boxes.clear();
  Module->OpenClientFile(copiedClient);
  EXPECT_TRUE(FileIsOpen);
  if (FileIsOpen) Close();
  EXPECT_EQ(Contents(copiedClient), Before.Employees);
  EXPECT_EQ(Contents(copied + "/ACME.C21"), Before.Company);
}

// On a disk whose file system keeps no birth time (ext4 made with 128-byte inodes), a posting
// or a File > Restore of clerk A's private client dies. New files get the client's freed inode
// numbers and its names: clerk B, who may remove and make files in the office's folder, removes
// the client's files and makes files of B's own with the company's identity, open to every
// user; or removes them as A's File > Save As of another client makes its two files, A's and
// the office's (0660), and renames those to the client's names. The open, by A and by root,
// writes none of A's copies into them, and leaves everything as it lies.
TEST_F(AnotherDiskTest, NewFilesAtTheClientsFreedInodeNumbersAreNotTakenForItWhereNoBirthTimeIsKept) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "only root can act as the office's clerks";
  test::LoopDisk disk({"-I", "128"});
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  const QString folder = disk.Path();
  const test::TestUser clerkA = test::OfficeClerkA, clerkB = test::OfficeClerkB;
  // The clerks reach the disk.
  ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0755), 0);
  ASSERT_TRUE(test::GiveTo(folder, {0, clerkA.Gid}, 02770));
  const QString client = folder + "/ACME.P21", company = folder + "/ACME.C21";
  QByteArray bytesOfB = Before.Employees;
  bytesOfB[qsizetype(offsetof(EmployeeData, CurrSalary))] ^= 0x21;
  const struct {
    const char* Name;
    QByteArray Command;
    test::TestUser Maker; // of the new files, made under other names where not B
    mode_t Mode;
  } cases[] = {
      {"B's files after a posting", "Posting", clerkB, 0666},
      {"A's Save As after a File > Restore", "File restore", clerkA, 0660},
  };
  for (const auto& c : cases) {
    for (const test::TestUser& opener : {clerkA, test::TestUser{0, 0}}) {
      SCOPED_TRACE(std::string(c.Name) + (opener.Uid == 0 ? ", opened by root" : ", opened by clerk A"));
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(folder + "/" + name));
      LeaveHalfPosted(folder, Before.Company, Before.Employees,
                      test::TestUser{clerkA.Uid, test::OwnGroupOfOfficeClerkA}, c.Command);
      ASSERT_FALSE(FileIdentityAt(client)->Birth) << "the file system keeps birth times";
      const ino_t clientInode = FileIdentityAt(client)->Inode, companyInode = FileIdentityAt(company)->Inode;
      {
        const test::AsUserInGroups asB(clerkB);
        ASSERT_TRUE(asB.Taken());
        ASSERT_TRUE(QFile::remove(client) && QFile::remove(company));
      }
      const bool ofB = c.Maker.Uid == clerkB.Uid;
      {
        const test::AsUserInGroups as(c.Maker);
        ASSERT_TRUE(as.Taken());
        // Made in the order of their inode numbers, lowest first, as the file system hands them out.
        auto made = std::vector{std::pair{client, bytesOfB}, std::pair{company, Before.Company}};
        if (companyInode < clientInode) std::swap(made[0], made[1]);
        for (const auto& [file, bytes] : made) {
          const QString name = ofB ? file : file + ".saved-as";
          Write(name, bytes);
          ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), c.Mode), 0);
        }
      }
      if (!ofB) {
        const test::AsUserInGroups asB(clerkB);
        ASSERT_TRUE(asB.Taken());
        for (const QString& file : {client, company}) ASSERT_TRUE(QFile::rename(file + ".saved-as", file));
      }
      if (FileIdentityAt(client)->Inode != clientInode || FileIdentityAt(company)->Inode != companyInode)
        GTEST_SKIP() << "the file system gave the new files other inode numbers";
      std::map<QString, QByteArray> before;
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        before[name] = Contents(folder + "/" + name);
      Driver.Boxes.clear();
      {
        const test::AsUserInGroups as(opener);
        Module->OpenClientFile(client);
        if (FileIsOpen) Close();
      }
      ASSERT_FALSE(Driver.Boxes.empty());
      EXPECT_TRUE(Driver.Boxes[0].Text.contains("stands where the client's file was when the command began, but it "
                                                "is another file"))
          << Driver.Boxes[0].Text.toStdString();
      for (const auto& [name, bytes] : before) EXPECT_EQ(Contents(folder + "/" + name), bytes) << name.toStdString();
    }
  }
}

// ---- A copy onto the client, and its finish, killed part-way ----

// A client in a folder of its own with a backup in its folder "usb", told apart in every
// record, copied back as Restore copies it, by child processes killed at chosen file steps.
class InterruptedCopyTest : public test::PostingClientTest {
protected:
  struct Pair {
    QByteArray Company, Employees;
    bool operator==(const Pair&) const = default;
  };
  static Pair PairIn(const QString& folder) { return {Contents(folder + "/ACME.C21"), Contents(folder + "/ACME.P21")}; }
  static QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList({"*.qx*"}, QDir::Files | QDir::Hidden);
  }
  static void Prepare(const QString& dir) {
    for (const QString& folder : {dir, dir + "/usb"}) {
      ASSERT_TRUE(QDir().mkpath(folder));
      CompanyData company{};
      company.Name = folder == dir ? "The client now" : "From the backup";
      EmployeeData e{};
      e.FirstName = company.Name;
      test::WriteClient(folder + "/ACME.P21", company, {e});
    }
  }
  static void CopyFolder(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
      if (entry.isDir()) {
        CopyFolder(entry.filePath(), to + "/" + entry.fileName());
      } else {
        ASSERT_TRUE(QFile::copy(entry.filePath(), to + "/" + entry.fileName()));
      }
    }
  }
  // Starts the child on the client of dir: "restore" copies the backup back, "open" only
  // opens the client; it kills itself after its step-th file step, or with stop, stops there.
  static std::unique_ptr<QProcess> StartChild(const QString& dir, const char* command, int step, bool stop = false) {
    return test::StartChildTest(
        "InterruptedCopyTest.DISABLED_ChildRestoresOrOpensTheClientOfItsFolder",
        {{"QX_COPY_CHILD_DIR", dir},
         {"QX_COPY_CHILD_COMMAND", command},
         {stop ? "QX_TEST_STOP_AFTER_FILE_STEP" : "QX_TEST_KILL_AFTER_FILE_STEP", QString::number(step)}});
  }
  // Waits for the child; true when it was killed.
  static bool Finish(QProcess& child) {
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(90000));
    const bool killed = child.exitStatus() == QProcess::CrashExit;
    EXPECT_TRUE(killed || child.exitCode() == 0);
    return killed;
  }
  // Opens the client of dir as the next use of its files does: they are both from before
  // the copy or both from the backup, the message says which, and no copy or kept file stays
  // behind. Answers the pair found.
  Pair Settle(const QString& dir) {
    const Pair before = PairIn(dir + "-before"), after = PairIn(dir + "/usb");
    Driver.Boxes.clear();
    Module->OpenClientFile(dir + "/ACME.P21");
    EXPECT_TRUE(FileIsOpen);
    if (FileIsOpen) Close();
    const Pair now = PairIn(dir);
    EXPECT_TRUE(now == before || now == after);
    if (!Driver.Boxes.empty()) {
      EXPECT_EQ(Driver.Boxes[0].Text,
                TildeToLineBreak("Copying ACME.P21 and ACME.C21 into " + dir + " did not finish.~" +
                                 (now == after ? "It has now been completed: the files are the new copies."
                                               : "The files have been put back as they were before the copy began.")));
    }
    EXPECT_EQ(Leftovers(dir), QStringList());
    return now;
  }

  QTemporaryDir Root;
};

// The child half of the next test.
TEST_F(InterruptedCopyTest, DISABLED_ChildRestoresOrOpensTheClientOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_COPY_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  if (qEnvironmentVariable("QX_COPY_CHILD_COMMAND") == "open") {
    Module->OpenClientFile(dir + "/ACME.P21");
    return;
  }
  CopyFilesOrRaise({{dir + "/usb/ACME.P21", dir + "/ACME.P21"}, {dir + "/usb/ACME.C21", dir + "/ACME.C21"}});
}

// The put-back of a posting stopped after each of its file steps, while the name of the
// client's employee file is given to another file: once the put-back has opened the client's
// files it writes into them all the same, but the name leads elsewhere, so it is not done:
// its marker stays for the next open, which names what stands there.
TEST_F(InterruptedCopyTest, AClientFileSwappedWhileThePutBackWritesLeavesItsMarker) {
  int swapped = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("the put-back stopped after step " + std::to_string(step));
    ASSERT_LT(step, 20) << "the put-back never ended";
    const QString dir = Root.filePath("swap" + QString::number(step)), client = dir + "/ACME.P21";
    Prepare(dir);
    LeaveHalfPosted(dir, Contents(dir + "/ACME.C21"), Contents(client));
    const auto child = StartChild(dir, "open", step, true);
    const bool stopped = test::WaitUntilStopped(*child);
    const bool marked = MarkerLeft(RestoreMarkerName(client));
    if (stopped && marked) {
      test::WriteFile(dir + "/theirs", "another file");
      ASSERT_EQ(::rename(QFile::encodeName(dir + "/theirs").constData(), QFile::encodeName(client).constData()), 0);
      ++swapped;
    }
    if (stopped) {
      ASSERT_EQ(::kill(pid_t(child->processId()), SIGCONT), 0);
    }
    ASSERT_TRUE(child->waitForFinished(90000));
    if (!stopped || !marked) break;
    EXPECT_TRUE(MarkerLeft(RestoreMarkerName(client)));
  }
  EXPECT_GE(swapped, 3) << "fewer steps than a put-back of two files takes";
}

// A restore killed right after each of its renames, whose finish at the next open is killed
// after each of its own file steps or at a random moment: the open after that finishes it
// the same way as an unbroken finish does, and says so.
TEST_F(InterruptedCopyTest, AFinishKilledPartWayIsFinishedTheWayItBegan) {
  constexpr int CopySteps = 16;
  std::vector<std::unique_ptr<QProcess>> cuts;
  for (int step = 1; step <= CopySteps; ++step) {
    const QString dir = Root.filePath("cut" + QString::number(step));
    Prepare(dir);
    CopyFolder(dir, dir + "-before");
    cuts.push_back(StartChild(dir, "restore", step));
  }
  // The cuts right after a rename: one name of the folder changed, none came or went.
  std::vector<QString> renamed;
  QStringList previous{"ACME.C21", "ACME.P21"};
  for (int step = 1; step <= CopySteps; ++step) {
    const QString dir = Root.filePath("cut" + QString::number(step));
    const bool killed = Finish(*cuts[std::size_t(step - 1)]);
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    if (killed && names.size() == previous.size() && names != previous && !Leftovers(dir).isEmpty())
      renamed.push_back(dir);
    previous = names;
  }
  EXPECT_GE(renamed.size(), 5u) << "fewer renames than a copy of two files makes";

  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  SCOPED_TRACE("random moments from seed " + std::to_string(seed));
  // The copy of a cut's files for one finish, with what it was before.
  const auto copyOf = [](const QString& cut, const QString& suffix) {
    CopyFolder(cut, cut + suffix);
    CopyFolder(cut + "-before", cut + suffix + "-before");
    return cut + suffix;
  };
  std::map<QString, Pair> settled; // by an unbroken finish
  for (const QString& cut : renamed) settled[cut] = Settle(copyOf(cut, "-whole"));
  // Round n kills each finish after its nth step, until none has that many; the first round
  // also kills the finish of three cuts at a random moment after its first step.
  std::vector<QString> momentCuts = renamed;
  std::shuffle(momentCuts.begin(), momentCuts.end(), random);
  momentCuts.resize(std::min<std::size_t>(momentCuts.size(), 3));
  for (int step = 1; !renamed.empty(); ++step) {
    std::vector<std::tuple<QString, QString, std::unique_ptr<QProcess>>> finishes; // cut, copy, child
    for (const QString& cut : renamed) {
      const QString dir = copyOf(cut, "-finish" + QString::number(step));
      finishes.emplace_back(cut, dir, StartChild(dir, "open", step));
      if (step > 1 || std::find(momentCuts.begin(), momentCuts.end(), cut) == momentCuts.end()) continue;
      const QString moment = copyOf(cut, "-moment");
      finishes.emplace_back(cut, moment, StartChild(moment, "open", 1, true));
      QProcess& child = *std::get<2>(finishes.back());
      if (test::WaitUntilStopped(child)) {
        ::kill(pid_t(child.processId()), SIGCONT);
        QThread::usleep(unsigned(random() % 3000));
        ::kill(pid_t(child.processId()), SIGKILL);
      }
    }
    renamed.clear();
    for (auto& [cut, dir, child] : finishes) {
      SCOPED_TRACE((dir + " killed at step " + QString::number(step)).toStdString());
      const bool killed = Finish(*child);
      EXPECT_TRUE(Settle(dir) == settled[cut]);
      if (killed && !dir.endsWith("-moment")) renamed.push_back(cut);
    }
  }
}

// ---- A command killed part-way, and its put-back killed too ----

// Child processes, run a few at a time so that the test's memory stays within what a machine
// that runs other tests beside it can give. As each ends, what follows it is called with
// whether it was killed, and may add more.
class ChildQueue {
public:
  using Start = std::function<std::unique_ptr<QProcess>()>;
  using Then = std::function<void(bool killed)>;
  void Add(Start start, Then then) { Waiting.emplace_back(std::move(start), std::move(then)); }
  void RunAll() {
    while (!Waiting.empty() || !Running.empty()) {
      while (Running.size() < ChildrenAtOnce && !Waiting.empty()) {
        auto [start, then] = std::move(Waiting.front());
        Waiting.pop_front();
        Running.emplace_back(start(), std::move(then));
      }
      auto [child, then] = std::move(Running.front());
      Running.pop_front();
      EXPECT_TRUE(child->state() == QProcess::NotRunning || child->waitForFinished(90000));
      const bool killed = child->exitStatus() == QProcess::CrashExit;
      EXPECT_TRUE(killed || child->exitCode() == 0);
      then(killed);
    }
  }

private:
  static constexpr std::size_t ChildrenAtOnce = 8;
  std::deque<std::pair<Start, Then>> Waiting;
  std::deque<std::pair<std::unique_ptr<QProcess>, Then>> Running;
};

// Posting and Close Quarter on a client in a folder of its own, with the state and city
// tables in its folder "program", in child processes killed at chosen file steps, as root or
// as a clerk of the office.
class KilledCommandTest : public test::PostingClientTest {
protected:
  void SetUp() override {
    PostingClientTest::SetUp();
    Company.CurrentQuarter = 1;
    Company.QuarterEndDate = QStringLiteral("03/31/2021");
    Company.F941NumEmps = 2;
    Company.TaxLibQtr = 7;
  }
  void UseTablesOf(const QString& dir) {
    StateFileName = Module->RSState->FileName = dir + "/program/QUILLEX.ST";
    CityFileName = Module->RSCity->FileName = dir + "/program/QUILLEX.CIT";
  }
  // Starts a child that opens the client of dir, as clerk when given (else as root), and
  // runs command on it ("open": nothing more), killed after its step-th file step (never
  // when 0: then its output is kept, to tell why it failed), with variables added to its
  // environment.
  static std::unique_ptr<QProcess> StartChild(const QString& dir, const QString& command,
                                              std::optional<test::TestUser> clerk, int step,
                                              std::vector<std::pair<QString, QString>> variables = {}) {
    variables.insert(variables.end(), {{"QX_KILLED_CHILD_DIR", dir}, {"QX_KILLED_CHILD_COMMAND", command}});
    if (clerk)
      variables.emplace_back("QX_KILLED_CHILD_AS", QString::number(clerk->Uid) + ":" + QString::number(clerk->Gid));
    if (step > 0) variables.emplace_back("QX_TEST_KILL_AFTER_FILE_STEP", QString::number(step));
    return test::StartChildTest("KilledCommandTest.DISABLED_ChildRunsACommandOnTheClientOfItsFolder", variables,
                                step == 0);
  }
};

// The child half of the next test.
TEST_F(KilledCommandTest, DISABLED_ChildRunsACommandOnTheClientOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_KILLED_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  UseTablesOf(dir);
  const QStringList clerk = qEnvironmentVariable("QX_KILLED_CHILD_AS").split(':');
  std::optional<test::InGroupsOf> groups;
  if (clerk.size() == 2) {
    const test::TestUser user{clerk[0].toUInt(), clerk[1].toUInt()};
    ::umask(007); // as the office's clerks start the program
    ASSERT_TRUE(groups.emplace(user).Taken && test::BecomeFileUser(user));
  }
  Module->OpenClientFile(dir + "/ACME.P21");
  const QString command = qEnvironmentVariable("QX_KILLED_CHILD_COMMAND");
  if (command == "open") return;
  QStringList told;
  for (const ShownBox& box : Driver.Boxes) told << box.Text;
  ASSERT_TRUE(FileIsOpen) << told.join(" | ").toStdString();
  if (command == "Posting") {
    MnuPostingClick(nullptr);
  } else {
    Driver.Answer(1); // OK
    MnuCloseQuarterClick(nullptr);
  }
}

// Who works the client, and where it lies.
enum class Clerks {
  Root,        // a folder only root, who owns the client, may write in
  Office,      // the README's office folder (2770), a client of the group worked by the other clerk
  LetInByName, // the office folder, clerk A's client of a group of A's own, whose list lets clerk
               // B in: the command is B's, every open after it A's
  ReadOnlyToTheOffice, // the office folder, clerk A's client of the office group (0640), which clerk B
                       // may read and not write: the command and every open A's
};

struct KilledCommandCase {
  const char* Name;
  const char* Command; // as its marker and its message name it
  QString (*CopiesFolderOf)(const QString& clientFile);
  int Quarter; // that marks the copies' names, or 0
  Clerks Who;
};
void PrintTo(const KilledCommandCase& c, std::ostream* out) { *out << c.Name; }

class KilledCommandAndPutBack : public KilledCommandTest, public testing::WithParamInterface<KilledCommandCase> {
protected:
  // Who runs the command, and who opens the client after it (root where none).
  static std::optional<test::TestUser> CommandClerk(Clerks who) {
    if (who == Clerks::Root) return std::nullopt;
    return who == Clerks::LetInByName ? test::OfficeClerkB : test::OfficeClerkA;
  }
  static std::optional<test::TestUser> OpeningClerk(Clerks who) {
    if (who == Clerks::Root) return std::nullopt;
    return test::OfficeClerkA;
  }
  // The clerk who may rename files in the client's folder and is neither its owner nor the
  // clerk who opens it after the command, where there is one.
  static std::optional<test::TestUser> OtherClerk(Clerks who) {
    if (who == Clerks::LetInByName || who == Clerks::ReadOnlyToTheOffice) return test::OfficeClerkB;
    return std::nullopt;
  }
  // Lays the client of Before in dir, with the tables, as the case's Who says.
  void Prepare(const QString& dir) const {
    ASSERT_TRUE(QDir().mkpath(dir + "/program"));
    ASSERT_TRUE(QFile::copy(CompanyFile, dir + "/ACME.C21") && QFile::copy(EmployeeFile, dir + "/ACME.P21"));
    ASSERT_TRUE(QFile::copy(StateFileName, dir + "/program/QUILLEX.ST") &&
                QFile::copy(CityFileName, dir + "/program/QUILLEX.CIT"));
    const Clerks who = GetParam().Who;
    const bool office = who != Clerks::Root;
    const test::TestUser admin{0, office ? test::OfficeClerkA.Gid : 0};
    for (const char* folder : {"", "/program"}) ASSERT_TRUE(test::GiveTo(dir + folder, admin, office ? 02770 : 0755));
    for (const char* table : {"/program/QUILLEX.ST", "/program/QUILLEX.CIT"})
      ASSERT_TRUE(test::GiveTo(dir + table, admin, office ? 0660 : 0644));
    for (const char* file : {"/ACME.C21", "/ACME.P21"}) {
      switch (who) {
      case Clerks::Root: ASSERT_TRUE(test::GiveTo(dir + file, admin, 0644)); break;
      case Clerks::Office: ASSERT_TRUE(test::GiveTo(dir + file, test::OfficeClerkB, 0660)); break;
      case Clerks::ReadOnlyToTheOffice: ASSERT_TRUE(test::GiveTo(dir + file, test::OfficeClerkA, 0640)); break;
      case Clerks::LetInByName:
        ASSERT_TRUE(test::GiveTo(dir + file, {test::OfficeClerkA.Uid, test::OwnGroupOfOfficeClerkA}, 0600));
        if (!test::GiveAccessList(dir + file, LetInList().constData()))
          GTEST_SKIP() << "this file system keeps no access lists";
        break;
      }
    }
  }
  static QByteArray LetInList() {
    return "u::rw-,u:" + QByteArray::number(test::OfficeClerkB.Uid) + ":rw-,g::---,m::rw-,o::---";
  }
  static struct stat StatOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
  }
  // Copies the folder from to to, with everything in it: each file and folder keeps its
  // owner, group, permissions and access list.
  static void CopyFolder(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkdir(to)) << to.toStdString();
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const QString target = to + "/" + entry.fileName();
      if (entry.isDir()) {
        CopyFolder(entry.filePath(), target);
        continue;
      }
      ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << target.toStdString();
      const struct stat st = StatOf(entry.filePath());
      ASSERT_TRUE(test::GiveTo(target, {st.st_uid, st.st_gid}, st.st_mode & 07777)) << target.toStdString();
      const QString list = test::AccessListText(entry.filePath());
      if (list.contains("mask")) {
        ASSERT_TRUE(test::GiveAccessList(target, list.toLatin1().constData())) << target.toStdString();
      }
    }
    const struct stat st = StatOf(from);
    ASSERT_TRUE(test::GiveTo(to, {st.st_uid, st.st_gid}, st.st_mode & 07777)) << to.toStdString();
    test::MarkerNamesCopiedClient(to + "/ACME.P21");
  }
  static QStringList Names(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  static ClientBytes FilesIn(const QString& dir) { return {Contents(dir + "/ACME.C21"), Contents(dir + "/ACME.P21")}; }
  std::string Told() const {
    QStringList texts;
    for (const ShownBox& box : Driver.Boxes) texts << box.Text;
    return texts.join(" | ").toStdString();
  }

  // Opens the client of dir in this process, as the case's opening clerk, after the children
  // that were killed there: it opens for writing as it was before the command, says so once
  // while the command's marker is there (and nothing once a put-back has removed it), and
  // leaves nothing beside the client and its copies, the lock file of the copies' hold that
  // the killed command left included; the client's files are the very files they were, with
  // their owner, group, mode and list, whoever put them back.
  void Settle(const QString& dir, const std::string& sequence) {
    SCOPED_TRACE(sequence);
    const KilledCommandCase& c = GetParam();
    const QString client = dir + "/ACME.P21";
    const bool marked = QFileInfo::exists(RestoreMarkerName(client));
    const ino_t inodes[] = {StatOf(dir + "/ACME.C21").st_ino, StatOf(client).st_ino};
    // Every way of opening a client asks this first; with the employee file kept aside by a
    // put-back killed part-way, only what the put-back left tells that the client is there.
    EXPECT_TRUE(ClientIsThere(client));
    Driver.Boxes.clear();
    {
      std::optional<test::InGroupsOf> groups;
      std::optional<test::AsUser> as;
      if (const auto clerk = OpeningClerk(c.Who)) {
        groups.emplace(*clerk);
        ASSERT_TRUE(groups->Taken);
        as.emplace(*clerk);
      }
      UseTablesOf(dir);
      Module->OpenClientFile(client);
      const bool opened = FileIsOpen;
      const bool browseOnly = Module->RSCompany->BrowseOnly() || Module->RSEmployee->BrowseOnly();
      if (opened) Close();
      ASSERT_TRUE(opened) << Told();
      EXPECT_FALSE(browseOnly) << Told();
    }
    const ClientBytes now = FilesIn(dir);
    EXPECT_TRUE(now == Before) << (now == After ? "left as the command finished it" : "neither before nor after");
    if (marked) {
      ASSERT_EQ(Driver.Boxes.size(), 1u) << Told();
      EXPECT_EQ(Driver.Boxes[0].Text.toStdString(),
                TildeToLineBreak(QString(c.Command) + " of this client did not finish.~Both client files have been "
                                                      "put back as they were before it began.")
                    .toStdString());
      EXPECT_EQ(Driver.Boxes[0].Flags, 48u);
    } else {
      EXPECT_TRUE(Driver.Boxes.empty()) << Told();
    }
    EXPECT_EQ(Names(dir).filter(".qx").join(" ").toStdString(), "");
    const QString copies = c.CopiesFolderOf(client);
    const QString company = QuarterMarkedName("ACME.C21", c.Quarter);
    const QString employees = QuarterMarkedName("ACME.P21", c.Quarter);
    const QStringList inCopies =
        QDir(copies).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(inCopies.join(" ").toStdString(), (company + " " + employees).toStdString());
    EXPECT_TRUE(ClientBytes({Contents(copies + company), Contents(copies + employees)}) == Before);
    for (std::size_t i = 0; i < 2; ++i) {
      const char* file = i == 0 ? "/ACME.C21" : "/ACME.P21";
      const struct stat st = StatOf(dir + file);
      EXPECT_EQ(st.st_ino, inodes[i]) << file;
      EXPECT_EQ(st.st_mode & 07777, ClientMode) << file;
      EXPECT_EQ(st.st_gid, ClientGroup) << file;
      EXPECT_EQ(st.st_uid, ClientOwner) << file;
      EXPECT_EQ(test::AccessListText(dir + file).toStdString(), ClientList.toStdString()) << file;
    }
  }

  // As the case's other clerk, puts files of that clerk's own, which everyone may read and
  // write, at the names of the client's files in dir: bytes, or copies of the client's files.
  void SwapInOtherClerksFiles(const QString& dir, const std::optional<QByteArray>& bytes = std::nullopt) const {
    const test::TestUser other = *OtherClerk(GetParam().Who);
    const test::InGroupsOf groups(other);
    const test::AsUser as(other);
    ASSERT_TRUE(groups.Taken && as.Taken);
    for (const char* file : {"/ACME.C21", "/ACME.P21"}) {
      const QString own = dir + file + ".theirs";
      QFile written(own);
      const QByteArray content = bytes ? *bytes : Contents(dir + file);
      ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(content) == content.size()) << own.toStdString();
      written.close();
      ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0666), 0);
      ASSERT_EQ(::rename(QFile::encodeName(own).constData(), QFile::encodeName(dir + file).constData()), 0);
    }
  }

  // Opens the client of dir in this process, as the case's opening clerk, after the other
  // clerk put copies of their own of its files at their names while the command's marker lay
  // there: they are named, not taken, and nothing changes.
  void RefuseSwapped(const QString& dir, const std::string& sequence) {
    SCOPED_TRACE(sequence);
    const QString marker = RestoreMarkerName(dir + "/ACME.P21");
    const QByteArray marked = Contents(marker);
    const ClientBytes theirs = FilesIn(dir);
    Driver.Boxes.clear();
    {
      const test::TestUser opener = *OpeningClerk(GetParam().Who);
      const test::InGroupsOf groups(opener);
      const test::AsUser as(opener);
      ASSERT_TRUE(groups.Taken && as.Taken);
      UseTablesOf(dir);
      Module->OpenClientFile(dir + "/ACME.P21");
      const bool opened = FileIsOpen;
      if (opened) Close();
      EXPECT_FALSE(opened);
    }
    ASSERT_EQ(Driver.Boxes.size(), 1u) << Told();
    EXPECT_EQ(Driver.Boxes[0].Text.toStdString(),
              ("The file " + dir + "/ACME.C21 of qxtestclerkb stands where the client's file was when the command "
               "began, but it is another file, so nothing of the client is written into it: nothing has been "
               "changed. Ask qxtestclerkb or an administrator to put the client's own file back in its place, then "
               "try again.")
                  .toStdString());
    EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
    EXPECT_TRUE(FilesIn(dir) == theirs);
    EXPECT_EQ(Contents(marker), marked);
    for (const char* file : {"/ACME.C21", "/ACME.P21"}) {
      const struct stat st = StatOf(dir + file);
      EXPECT_EQ(st.st_uid, OtherClerk(GetParam().Who)->Uid) << file;
      EXPECT_EQ(st.st_mode & 07777, 0666u) << file;
    }
  }

  // Whether a file of the client's folder or of its copies holds anything of the client that
  // the other clerk may write, or lies in a file of theirs: none does, whatever else holds.
  void NothingOfTheClientIsTheOtherClerks(const QString& dir, const QByteArray& theirs) const {
    const test::TestUser other = *OtherClerk(GetParam().Who);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.contains("/program/")) continue;
      const struct stat st = StatOf(path);
      if (Contents(path) == theirs) {
        EXPECT_EQ(st.st_uid, other.Uid) << path.toStdString();
        continue;
      }
      EXPECT_NE(st.st_uid, other.Uid) << path.toStdString() << " holds the client's data";
      ClientAccess access;
      ASSERT_TRUE(ReadClientAccess(path, false, access)) << path.toStdString();
      EXPECT_FALSE(access.MayReadAndWrite(other.Uid)) << path.toStdString() << " " << std::oct << st.st_mode;
      EXPECT_EQ(access.OtherRights, 0u) << path.toStdString();
    }
  }

  // The open after the command was killed in from, its put-back stopped once it has checked
  // the client's files (step 0) and then after each file step in turn until it has ended,
  // while the other clerk puts files of their own at the client's names: the put-back then
  // gives the client's data to no file of theirs nor to one they may write.
  void SwapDuringThePutBack(const QString& from, const std::string& sequence) {
    const QByteArray theirs = "files of another clerk";
    for (int step = 0;; ++step) {
      SCOPED_TRACE(sequence + ", its put-back stopped after step " + std::to_string(step));
      const QString dir = from + "-race" + QString::number(step);
      CopyFolder(from, dir);
      const auto child = StartChild(dir, "open", OpeningClerk(GetParam().Who), 0,
                                    {step == 0 ? std::pair<QString, QString>{"QX_TEST_STOP_AFTER_PUT_BACK_CHECK", "1"}
                                               : std::pair<QString, QString>{"QX_TEST_STOP_AFTER_FILE_STEP",
                                                                             QString::number(step)}});
      const bool stopped = test::WaitUntilStopped(*child);
      // Once the put-back has removed its marker, nothing of it is left to race with.
      const bool putBack = stopped && !QFileInfo::exists(RestoreMarkerName(dir + "/ACME.P21"));
      if (stopped) {
        if (!putBack) SwapInOtherClerksFiles(dir, theirs);
        ASSERT_EQ(::kill(pid_t(child->processId()), SIGCONT), 0);
      }
      const bool finished = child->waitForFinished(90000);
      if (!finished) child->kill();
      ASSERT_TRUE(finished) << child->readAll().toStdString();
      NothingOfTheClientIsTheOtherClerks(dir, theirs);
      if (!stopped || putBack) break;
    }
  }

  QTemporaryDir Root;
  ClientBytes After;
  uid_t ClientOwner = 0;
  mode_t ClientMode = 0;
  gid_t ClientGroup = 0;
  QString ClientList;
};

// Whether the opens after each killed put-back are killed at each of their steps too: for a
// posting by root and in the office, which put back as every command does, so that the whole
// run stays within what a busy machine gives a test.
bool NestsKills(const KilledCommandCase& c) {
  return std::string(c.Command) == "Posting" && (c.Who == Clerks::Root || c.Who == Clerks::Office);
}

// The command is killed after each of its file steps. Where it left its marker, the client
// is opened as the kill left it, and as a later kill leaves it, once the command's changes
// have reached the disk and before its marker goes. The open of those changes puts the client
// back and is killed after each of its own file steps; for the first such cut of a posting
// (NestsKills), so is the open after each of those. Each is then opened whole in this process: the client opens as it was
// before the command and says so once, whatever step each was killed at, in the very files
// it had, with their owner, group, mode and list.
TEST_P(KilledCommandAndPutBack, TheClientOpensAsItWasAndSaysSoOnce) {
  const KilledCommandCase& c = GetParam();
  if (c.Who != Clerks::Root && (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown()))
    GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
  // Paid this period, with something to date: posting and closing the quarter both change
  // every record.
  Open({test::ProcessedEmployeeWithTotals(1, 1000), test::ProcessedEmployeeWithTotals(2, 2000)});
  Close();
  ASSERT_TRUE(QFile::setPermissions(Root.path(), QFile::Permissions(0x7755))); // for the clerk to pass
  const QString clean = Root.filePath("client");
  Prepare(clean);
  if (IsSkipped()) return;
  const struct stat client = StatOf(clean + "/ACME.P21");
  ClientOwner = client.st_uid;
  ClientMode = client.st_mode & 07777;
  ClientGroup = client.st_gid;
  ClientList = test::AccessListText(clean + "/ACME.P21");
  const QString whole = Root.filePath("whole");
  CopyFolder(clean, whole);
  const auto unbroken = StartChild(whole, c.Command, CommandClerk(c.Who), 0);
  ASSERT_TRUE(unbroken->waitForFinished(90000));
  ASSERT_TRUE(unbroken->exitStatus() == QProcess::NormalExit && unbroken->exitCode() == 0)
      << unbroken->readAll().toStdString();
  After = FilesIn(whole);
  ASSERT_TRUE(After.Company != Before.Company && After.Employees != Before.Employees)
      << "the command does not change both files";

  ChildQueue queue;
  int cuts = 0, nestedKills = 0;
  // The opens of the client of From, each on a copy of it, killed after each of their file
  // steps in turn until one runs to its end.
  struct Opens {
    QString From;
    std::string Sequence; // what was killed in From
    bool AfterPutBack;    // they open after a put-back killed part-way, else they put back
    bool Nested;          // each put-back killed is followed by opens killed at each step
  };
  // From the step-th on.
  std::function<void(const Opens&, int)> killEachStep = [&](const Opens& opens, int step) {
    const QString dir = opens.From + "-" + QString::number(step);
    queue.Add(
        [=] {
          CopyFolder(opens.From, dir);
          return StartChild(dir, "open", OpeningClerk(c.Who), step);
        },
        [=, &killEachStep, &nestedKills, this](bool killed) {
          if (!killed) return; // as From opened whole
          const QStringList names = Names(dir);
          const std::string killedAt = opens.Sequence +
                                       (opens.AfterPutBack ? ", the open after it" : ", its put-back") +
                                       " killed after its step " + std::to_string(step);
          // A put-back writes into the client's files: it never moves them.
          EXPECT_TRUE(names.contains("ACME.P21") && names.contains("ACME.C21")) << killedAt;
          if (opens.AfterPutBack) ++nestedKills;
          killEachStep(opens, step + 1);
          if (opens.Nested && !opens.AfterPutBack) killEachStep({dir, killedAt, true, false}, 1);
          CopyFolder(dir, dir + "-opened");
          Settle(dir + "-opened", killedAt + ", then opened");
        });
  };
  // The command killed after each of its file steps in turn, a few at a time, until one runs
  // to its end (the few after it run to their end too).
  bool ended = false, raced = false;
  int nextStep = 1;
  std::function<void()> killTheCommandAtItsNextStep = [&] {
    const int step = nextStep++;
    const QString cut = Root.filePath("cut" + QString::number(step));
    queue.Add(
        [=] {
          CopyFolder(clean, cut);
          return StartChild(cut, c.Command, CommandClerk(c.Who), step);
        },
        [=, &ended, &cuts, &raced, &killTheCommandAtItsNextStep, &killEachStep, this](bool killed) {
          if (!killed) {
            ended = true;
            return;
          }
          if (!ended) killTheCommandAtItsNextStep();
          if (!QFileInfo::exists(RestoreMarkerName(cut + "/ACME.P21"))) return; // not part-way
          ++cuts;
          const std::string sequence = c.Name + std::string(" killed after its step ") + std::to_string(step);
          if (OtherClerk(c.Who)) {
            const QString swapped = cut + "-swapped";
            CopyFolder(cut, swapped);
            SwapInOtherClerksFiles(swapped);
            RefuseSwapped(swapped, sequence + ", the client's files swapped for the other clerk's");
            if (!raced && c.Who == Clerks::ReadOnlyToTheOffice) {
              raced = true;
              SwapDuringThePutBack(cut, sequence);
            }
          }
          const std::string onDisk = sequence + ", its changes on the disk";
          const QString changed = cut + "-changed";
          CopyFolder(cut, changed);
          for (const auto& [file, bytes] :
               {std::pair{"/ACME.C21", After.Company}, std::pair{"/ACME.P21", After.Employees}}) {
            QFile written(changed + file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                        written.write(bytes) == bytes.size());
          }
          killEachStep({changed, onDisk, false, cuts == 1 && NestsKills(c)}, 1);
          for (const auto& [from, what] : {std::pair{cut, sequence}, std::pair{changed, onDisk}}) {
            CopyFolder(from, from + "-opened");
            Settle(from + "-opened", what + ", then opened");
          }
        });
  };
  for (int first = 0; first < 4; ++first) killTheCommandAtItsNextStep();
  queue.RunAll();
  EXPECT_TRUE(ended) << "the command never ran to its end";
  EXPECT_GT(cuts, 0) << "the command never left its marker";
  if (NestsKills(c)) {
    EXPECT_GT(nestedKills, 0) << "no open after a put-back killed part-way was killed in turn";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledCommandAndPutBack,
    testing::Values(
        KilledCommandCase{"Posting", "Posting", BackupFolderOf, 0, Clerks::Root},
        KilledCommandCase{"CloseQuarter", "Close Quarter", QuarterlyFolderOf, 1, Clerks::Root},
        KilledCommandCase{"PostingInTheOffice", "Posting", BackupFolderOf, 0, Clerks::Office},
        KilledCommandCase{"CloseQuarterInTheOffice", "Close Quarter", QuarterlyFolderOf, 1, Clerks::Office},
        KilledCommandCase{"PostingOfTheClerkAListLetsIn", "Posting", BackupFolderOf, 0, Clerks::LetInByName},
        KilledCommandCase{"PostingOfAClientTheOfficeMayRead", "Posting", BackupFolderOf, 0,
                          Clerks::ReadOnlyToTheOffice},
        KilledCommandCase{"CloseQuarterOfAClientTheOfficeMayRead", "Close Quarter", QuarterlyFolderOf, 1,
                          Clerks::ReadOnlyToTheOffice}),
    [](const testing::TestParamInfo<KilledCommandCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx
