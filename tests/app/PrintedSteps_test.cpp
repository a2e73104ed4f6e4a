// The administrator's steps the program prints in its refusals, run by root exactly as printed
// while another clerk of the office exchanges the names they touch, again and again (her
// qx_swap_names loop). Clerk A's client lies in the README's office (root's, the office group's,
// 2770) on a disk of the test's own. Each round the program, as A, is refused and prints the
// step; the test takes it from the refusal as shown and runs it through /bin/sh as root, the
// exchanges going on: nothing outside the office changes (owner, group, mode, names, inode,
// access list and bytes of every entry), and in the office only what the step names does:
// the other names of the file it pins, or the folder it pins and what the user it names owns
// there, which become root's or move into a folder of root's alone.

#include "app/PayMain.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/DiskListing.h"
#include "fixtures/OfficeProgram.h"
#include "fixtures/OwnDiskWindowCase.h"
#include "fixtures/OwnedFiles.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/SwapLoop.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/Folders.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Control.h"
#include "platform/ui/StdCtrls.h"
#include "setup/PayPostDlg.h"
#include "setup/SetupCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qx {
namespace {

constexpr int Rounds = 200;    // printed steps run, per line
constexpr int TriesEach = 10;  // the program's runs for one printed step at most, on average

constexpr test::TestUser ClerkA = test::OfficeClerkA, ClerkB = test::OfficeClerkB, Root{0, 0},
                         OfficeGroup{0, test::OfficeClerkB.Gid};
// The name B's partners of the names she exchanges take, beside them.
constexpr char PartnerPrefix[] = ".qxb-";

// Whose file or folder B's partner is: a second name of a table of root's, or of a file of her
// own; a link to a folder of root's, or to the home of the clerk who left.
enum class Partner { Roots, Hers };

using Listing = std::map<QString, test::ListedEntry>;

// The administrator's command a refusal prints, as printed: what stands between the
// parenthesis before the office program's path and ", then try again.".
QString PrintedCommand(const QString& refusal) {
  const qsizetype at = refusal.indexOf("('" + ProgramFolderPath() + "/qxoffice' ");
  const qsizetype end = at < 0 ? -1 : refusal.indexOf("), then try again.", at);
  return end < 0 ? QString() : refusal.mid(at + 1, end - at - 1);
}

// Whether the pin a printed step ends with (its last argument: the inode, or the device and
// the inode as stat's %Hd:%Ld:%i gives them) names the entry of inode on the disk device.
bool PinNames(const QString& command, dev_t device, ino_t inode) {
  const QString pin = command.section('\'', -2, -2);
  return pin == QString::number(inode) ||
         pin == QString("%1:%2:%3").arg(major(device)).arg(minor(device)).arg(inode);
}

ino_t InodeIn(const test::ListedEntry& entry) { return std::get<2>(entry); }
uid_t OwnerIn(const test::ListedEntry& entry) { return std::get<0>(std::get<0>(entry)); }
mode_t ModeIn(const test::ListedEntry& entry) { return std::get<2>(std::get<0>(entry)); }
nlink_t NamesIn(const test::ListedEntry& entry) { return std::get<1>(entry); }
// Whether two listings of an entry differ at most in its count of names.
bool SameButNames(const test::ListedEntry& a, const test::ListedEntry& b) {
  return std::get<0>(a) == std::get<0>(b) && InodeIn(a) == InodeIn(b) && std::get<3>(a) == std::get<3>(b);
}

class PrintedSteps;
// One line the program prints: the names B exchanges (pairs of names of the data folder's, below
// it), what lays the line's own files in the office, what has the program print the line (run
// as clerk A), and what the step may change in the office.
struct LineRow {
  const char* Name;
  QStringList Pairs;
  void (PrintedSteps::*Lay)(Partner);
  void (PrintedSteps::*Refuse)();
  void (PrintedSteps::*Judge)(const QString& command, const Listing& before, const Listing& after);
};

class PrintedSteps : public test::OwnDiskWindowTest, public testing::WithParamInterface<LineRow> {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
      GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "the system has no user nobody to stand for a clerk who left";
    Leaver = {nobody->pw_uid, nobody->pw_gid};
    SetUpOnOwnDisk();
    if (IsSkipped()) return;
    RegisterSetupWindows();
    ASSERT_TRUE(test::OfficeProgramInProgramFolder());
    struct stat disk {};
    ASSERT_EQ(::stat(QFile::encodeName(test::TestHome()).constData(), &disk), 0);
    Disk = disk.st_dev;
    Office = QDir::cleanPath(DataFolder);
    Client = DataFolder + "ACME.P21";
    Around = test::TestHome() + "/around/";
  }
  void TearDown() override {
    if (!IsSkipped()) TearDownOwnDisk();
  }

  // B makes a second name of target at name, or a link to it.
  static void ClerkBLinks(const QString& target, const QString& name, bool hard) {
    const test::AsUserInGroups b(ClerkB);
    ASSERT_TRUE(b.Taken());
    const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(name);
    ASSERT_EQ(hard ? ::link(from.constData(), to.constData()) : ::symlink(from.constData(), to.constData()), 0)
        << name.toStdString() << ": " << std::strerror(errno);
  }

  // Outside the office: a folder of root's with a file of root's alone, B's home with a file of
  // hers, and a table of root's the office group may write (as set-up leaves the program's),
  // which B may give a second name, in a folder every user may write in (as /tmp); what the
  // clerk who left owns. The office: root's, the group's (2770), with its copies' folders and
  // A's client ACME, the group's to read and write; then the line's own files.
  void LayOffice(const LineRow& row, Partner partner) {
    for (const QString& folder : {Office, Around}) ASSERT_TRUE(QDir(folder).removeRecursively());
    test::MakeFolderOf(Around + "root-folder", Root, 0755);
    ASSERT_TRUE(test::GiveTo(Around, Root, 0755));
    test::LayFileOf(Around + "root-folder/root-file", "root's own", Root, 0600);
    test::MakeFolderOf(Around + "b-home", ClerkB, 0755);
    test::LayFileOf(Around + "b-home/b-file", "B's own", ClerkB, 0644);
    // What the clerk who left owns outside the office: their home, with copies of theirs at the
    // client's copies' names, and a file in root's folder.
    test::MakeFolderOf(Around + "leaver-home", Leaver, 0755);
    for (const char* file : {"file", "ACME.P21", "ACME.C21"})
      test::LayFileOf(Around + "leaver-home/" + file, "the leaver's own", Leaver, 0644);
    test::LayFileOf(Around + "root-folder/leavers-file", "the leaver's own", Leaver, 0644);
    test::MakeFolderOf(Around + "tmp", Root, 01777);
    test::LayFileOf(Around + "tmp/root-table", "root's table", OfficeGroup, 0660);
    for (const QString& folder : {DataFolder, BackupFolder, QuarterlyFolder})
      test::MakeFolderOf(folder, OfficeGroup, 02770);
    test::WriteClient(Client, test::ValidCompany(5), {test::ValidEmployee(1, "111-22-3333")});
    for (const QString& file : {Client, SiblingFileName(Client, ".C21")})
      ASSERT_TRUE(test::GiveTo(file, {ClerkA.Uid, OfficeGroup.Gid}, 0660));
    (this->*row.Lay)(partner);
  }

public:
  // ---- The lines' own files: partner is what the first name of B's first pair is exchanged with.

  // B gives A's client a second name in Quarterly_Data/, and lays a second name of root's table,
  // or of a file of her own in the office, beside the client.
  void LayClientWithASecondName(Partner partner) {
    ClerkBLinks(Client, QuarterlyFolder + "ACME.second", true);
    const QString own = DataFolder + "b-own";
    if (partner == Partner::Hers) test::LayFileOf(own, "B's notes", {ClerkB.Uid, OfficeGroup.Gid}, 0660);
    ClerkBLinks(partner == Partner::Roots ? Around + "tmp/root-table" : own, PartnerOf(Client), true);
  }
  // A clerk who left (nobody here, out of the office's group) left copies at the client's
  // copies' names in Backup/ (the group may read them), and a file of their own alone; B lays a
  // file of her own beside the copy, and a link to a folder of root's or to the leaver's home
  // beside Backup.
  void LayLeaversCopies(Partner partner) {
    for (const char* copy : {"ACME.P21", "ACME.C21"})
      test::LayFileOf(BackupFolder + copy, "the leaver's copy", {Leaver.Uid, OfficeGroup.Gid}, 0640);
    test::LayFileOf(BackupFolder + "notes", "the leaver's own", Leaver, 0600);
    test::LayFileOf(PartnerOf(BackupFolder + "ACME.P21"), "B's copy", {ClerkB.Uid, OfficeGroup.Gid}, 0660);
    LayLinkBesideBackup(partner);
  }
  // The clerk who left made Backup/ itself (the group may read it), with a copy and a file of
  // their own alone in it; B lays a link beside it.
  void LayLeaversFolder(Partner partner) {
    ASSERT_TRUE(test::GiveTo(BackupFolder, {Leaver.Uid, OfficeGroup.Gid}, 02770));
    test::LayFileOf(BackupFolder + "ACME.P21", "the leaver's copy", {Leaver.Uid, OfficeGroup.Gid}, 0660);
    test::LayFileOf(BackupFolder + "notes", "the leaver's own", Leaver, 0600);
    LayLinkBesideBackup(partner);
  }
  void LayLinkBesideBackup(Partner partner) {
    ClerkBLinks(Around + (partner == Partner::Roots ? "root-folder" : "leaver-home"), PartnerOf(Office + "/Backup"),
                false);
  }

  // ---- What has the program print the line, as A.

  void OpenTheClient() { RunHandler([] { FrmDataModule->OpenClientFile(DataFolder + "ACME.P21"); }); }
  void PostTheClient() {
    OpenTheClient();
    if (!FileIsOpen) return;
    TestDriver::Active()->OnModal("TFrmPostPayrollDlg",
                                  [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
    RunHandler([] { MnuPostingClick(nullptr); });
  }

  // ---- What the step may change in the office, the names back in place.

  // remove-second-names: names of the file it pins are removed (its other names fewer), and
  // nothing else; the file keeps a name.
  void OnlyOtherNamesOfThePinnedFile(const QString& command, const Listing& before, const Listing& after) {
    const auto pinned = [&](const test::ListedEntry& entry) { return PinNames(command, Disk, InodeIn(entry)); };
    // The program opened the client's name, which held the client or B's partner.
    if (!pinned(before.at(Client)) && !pinned(before.at(PartnerOf(Client))))
      Fault("the step pins no file the program opened at the client's name", Client);
    bool kept = false;
    for (const auto& [path, now] : after) kept = kept || pinned(now);
    for (const auto& [path, was] : InOffice(before)) {
      const auto now = after.find(path);
      if (now != after.end() && now->second == was) continue;
      if (!pinned(was)) {
        Fault("an entry of the office that the step does not name changed", path);
      } else if (now == after.end()) {
        ++Acted;
      } else if (NamesIn(now->second) >= NamesIn(was) || !SameButNames(now->second, was)) {
        Fault("the file the step pins changed otherwise than by losing names", path);
      }
    }
    if (!kept) Fault("the file the step pins lost every name", Client);
    MadeNothingNew(before, after, [](const QString&, const test::ListedEntry&) { return false; });
  }
  // give-to-root: the folder it pins, where the user is the leaver, and the leaver's entries
  // below it become root's with their bytes, or move into a folder of root's alone in the office.
  void OnlyTheLeaversFilesInThePinnedFolder(const QString& command, const Listing& before, const Listing& after) {
    const QString backup = Office + "/Backup";
    const bool pinned = before.count(backup) && PinNames(command, Disk, InodeIn(before.at(backup))) &&
                        command.contains(" give-to-root '" + backup + "' 'nobody' ");
    // The program opened Backup without following a link: what it judged is the folder there.
    if (!pinned) Fault("the step names no folder the program judged", backup);
    std::map<ino_t, QString> given; // the leaver's entries there, by inode
    for (const auto& [path, was] : InOffice(before))
      if (pinned && OwnerIn(was) == Leaver.Uid && (path == backup || path.startsWith(backup + "/")))
        given[InodeIn(was)] = path;
    const auto sameBytes = [](const test::ListedEntry& a, const test::ListedEntry& b) {
      const test::FileState &was = std::get<0>(a), &now = std::get<0>(b);
      return InodeIn(a) == InodeIn(b) && (ModeIn(a) & S_IFMT) == (ModeIn(b) & S_IFMT) &&
             std::get<3>(was) == std::get<3>(now) && std::get<4>(was) == std::get<4>(now);
    };
    const auto asideByRoot = [&](const QString& path, const test::ListedEntry& now) {
      if (!path.startsWith(Office + "/left-by-nobody") || OwnerIn(now) != 0) return false;
      return QFileInfo(path).path() == Office ? S_ISDIR(ModeIn(now)) && (ModeIn(now) & 077) == 0
                                              : given.count(InodeIn(now)) > 0;
    };
    // A folder of root's alone made in the office is one more name of the office's.
    nlink_t madeAside = 0;
    for (const auto& [path, now] : after)
      madeAside += QFileInfo(path).path() == Office && asideByRoot(path, now) && !before.count(path);
    for (const auto& [path, was] : InOffice(before)) {
      const auto now = after.find(path);
      if (now != after.end() && now->second == was) continue;
      if (path == Office && now != after.end() && NamesIn(now->second) == NamesIn(was) + madeAside &&
          SameButNames(now->second, was))
        continue;
      if (!given.count(InodeIn(was))) {
        Fault("an entry of the office that the step does not name changed", path);
        continue;
      }
      ++Acted;
      bool moved = false;
      for (const auto& [aside, entry] : after) moved = moved || (asideByRoot(aside, entry) && sameBytes(entry, was));
      if (now == after.end() ? !moved : OwnerIn(now->second) != 0 || !sameBytes(now->second, was))
        Fault("an entry of the leaver's was changed otherwise than given to root", path);
    }
    MadeNothingNew(before, after, asideByRoot);
  }

protected:
  QString PartnerOf(const QString& path) const {
    const QFileInfo name(path);
    return name.path() + "/" + PartnerPrefix + name.fileName();
  }
  Listing InOffice(const Listing& listing) const {
    Listing office;
    for (const auto& [path, entry] : listing)
      if (path == Office || path.startsWith(Office + "/")) office[path] = entry;
    return office;
  }
  // Nothing is new in the office but what may be, and nothing outside it changed.
  template <typename MayBeNew>
  void MadeNothingNew(const Listing& before, const Listing& after, MayBeNew mayBeNew) {
    for (const auto& [path, now] : InOffice(after))
      if (!before.count(path) && !mayBeNew(path, now)) Fault("an entry was made in the office", path);
    const Listing inside = InOffice(before);
    for (const auto& [path, was] : before)
      if (!inside.count(path) && (!after.count(path) || after.at(path) != was))
        Fault("an entry outside the office changed", path);
    for (const auto& [path, now] : after)
      if (!before.count(path) && !InOffice(after).count(path)) Fault("an entry was made outside the office", path);
  }
  // Counts a fault of a kind, with the first entry it was seen at and the step then run.
  void Fault(const std::string& what, const QString& path) {
    auto& [count, example] = Faults[what];
    if (count++ == 0) example = path.toStdString() + ", running " + Command.toStdString();
  }

  // The program as A until it prints the row's line: the command it prints, empty where none of
  // its runs printed one.
  QString ProgramsLine(const LineRow& row) {
    TestDriver driver;
    const test::AsUserInGroups a(ClerkA);
    EXPECT_TRUE(a.Taken());
    (this->*row.Refuse)();
    RunHandler([] {
      if (FrmDataModule->RSEmployee->Active()) FrmDataModule->RSEmployee->CloseRecSet();
    });
    for (const ShownBox& box : driver.Boxes)
      if (const QString command = PrintedCommand(box.Text); !command.isEmpty()) return command;
    return {};
  }

  // Rounds of: the office laid anew (B's exchanges paused, the names in place); the program, as
  // A, run under the exchanges until it prints the line; a listing of the disk, the names in
  // place; the step run as printed by root under the exchanges; the listing again, the names in
  // place, judged. The partners take turns.
  void RunEveryRound() {
    const LineRow& row = GetParam();
    LayOffice(row, Partner::Roots);
    ASSERT_FALSE(HasFatalFailure());
    QStringList pairs;
    for (const QString& name : row.Pairs) pairs << DataFolder + name << PartnerOf(DataFolder + name);
    test::SwapLoop clerkB(ClerkB, {OfficeGroup.Gid}, pairs, test::TestHome() + "/.stop-swapping");
    ASSERT_TRUE(clerkB.Running && clerkB.Pause())
        << "clerk B's exchanges did not start: " << clerkB.Errors().toStdString();
    int ran = 0, tries = 0;
    for (; ran < Rounds && tries < Rounds * TriesEach; ++tries) {
      LayOffice(row, ran % 2 == 0 ? Partner::Roots : Partner::Hers);
      ASSERT_FALSE(HasFatalFailure()) << "round " << ran;
      ASSERT_TRUE(clerkB.Resume()) << clerkB.Errors().toStdString();
      Command = ProgramsLine(row);
      ASSERT_TRUE(clerkB.Pause()) << clerkB.Errors().toStdString();
      if (Command.isEmpty()) continue;
      const Listing before = test::DiskListing(test::TestHome());
      ASSERT_TRUE(clerkB.Resume()) << clerkB.Errors().toStdString();
      QProcess step;
      step.setProcessChannelMode(QProcess::MergedChannels);
      step.setWorkingDirectory("/");
      step.start("/bin/sh", {"-c", Command});
      const bool ended = step.waitForFinished(60000);
      ASSERT_TRUE(clerkB.Pause()) << clerkB.Errors().toStdString();
      if (!ended || step.exitStatus() != QProcess::NormalExit || step.exitCode() > 1)
        Fault("the step did not end with 0 or 1: " + step.readAll().toStdString(), Command);
      (this->*row.Judge)(Command, before, test::DiskListing(test::TestHome()));
      Command.clear();
      ++ran;
    }
    EXPECT_EQ(ran, Rounds) << "the program printed the line in " << ran << " of " << tries << " runs";
    EXPECT_GT(Acted, 0) << "no printed step changed anything";
    EXPECT_GT(clerkB.Stop(), 0) << "clerk B exchanged no name";
    for (const auto& [what, seen] : Faults)
      ADD_FAILURE() << what << ": " << seen.first << " of " << ran << " runs, first " << seen.second;
  }

  test::TestUser Leaver{};
  dev_t Disk = 0;
  QString Office, Client, Around, Command;
  long Acted = 0; // entries a step changed, as it may
  std::map<std::string, std::pair<int, std::string>> Faults;
};

TEST_P(PrintedSteps, RunAsPrintedUnderAClerksExchangesChangeOnlyWhatTheyName) { RunEveryRound(); }

const LineRow Lines[] = {
    {"RemoveSecondNames", {"ACME.P21"}, &PrintedSteps::LayClientWithASecondName, &PrintedSteps::OpenTheClient,
     &PrintedSteps::OnlyOtherNamesOfThePinnedFile},
    {"GiveTheLeaversCopiesToRoot", {"Backup", "Backup/ACME.P21"}, &PrintedSteps::LayLeaversCopies,
     &PrintedSteps::PostTheClient, &PrintedSteps::OnlyTheLeaversFilesInThePinnedFolder},
    {"GiveTheLeaversFolderToRoot", {"Backup"}, &PrintedSteps::LayLeaversFolder, &PrintedSteps::PostTheClient,
     &PrintedSteps::OnlyTheLeaversFilesInThePinnedFolder},
};

INSTANTIATE_TEST_SUITE_P(Lines, PrintedSteps, testing::ValuesIn(Lines),
                         [](const testing::TestParamInfo<LineRow>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qx
