// What the open of a client does with the journals and markers that a command which died
// leaves beside it, when they are not the client's own: damaged, naming other files or
// another client, links, or copied in from elsewhere. Every file in the client's folder and
// beside it is hashed before and after.

#include "common/ToolBox.h"
#include "core/PayCompute.h"
#include "core/RestorePoint.h"
#include "fixtures/PostingClient.h"
#include "fixtures/ChildTest.h"
#include "fixtures/TwoUsers.h"
#include "platform/sys/FilePermissions.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace qx {
namespace {

class ForeignMarkerTest : public test::PostingClientTest {
protected:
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

  // The most memory the process has held so far.
  static long PeakMemoryKb() {
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
  }

  const QString Outside = QDir::cleanPath(Dir.filePath("../" + QFileInfo(Dir.path()).fileName() + "-outside"));
  const QString Victim = Outside + "/victim.P21";
};

// Each journal or marker below is refused: the client does not open, the user is told which
// file to move away, and not one file changes.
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
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }},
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
      {"marker that is a link", "ACME.P21.qxrestore",
       [&](const QString& marker) {
         Write(Outside + "/m", "Posting\nACME.C21\nACME.P21\n");
         Link(Outside + "/m", marker);
       }},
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
       [&] { Write(Dir.filePath("ACME.P21.qxnew"), "new"); }},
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
       [&](const QString& marker) { HardLinked(marker, "Posting\nACME.C21\nACME.P21\n", "m2"); }},
      {"pay run marker that is a hard link", "ACME.P21.qxheads",
       [&](const QString& marker) {
         Heads own;
         own.From = "ACME";
         HardLinked(marker, HeadsMarker(own), "h2");
       }},
      {"pay run marker that is a link", "ACME.P21.qxheads",
       [&](const QString& marker) {
         Write(Outside + "/h", HeadsMarker({}));
         Link(Outside + "/h", marker);
       }},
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
    EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(UnusableMarkerText(marker)));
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
    EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(UnusableMarkerText(marker)));
    EXPECT_LT(PeakMemoryKb() - peakBefore, 256 * 1024);
    EXPECT_EQ(QFileInfo(marker).size(), huge);
    ASSERT_TRUE(QFile::remove(marker));
    EXPECT_TRUE(Tree() == before);
  }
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

} // namespace
} // namespace qx
