// Every command that works in a client's folders, run while another clerk of the office races
// it: clerk B, who may rename every file of the office's folder (2770, not sticky) but may not
// read clerk A's private client there (0600), exchanges one name the command touches with a
// link of B's, to a file of B's or to a folder of B's, after a chosen step of the command (each
// round another), as the command runs as the client's owner or as root. Each command may
// refuse; none may leak: no byte of the client reaches a file B may read, no byte of B's reaches
// a file that is not B's, and nothing outside the client's folders changes. The names raced
// are those the command touched in a first run without B (inotify), with the client's files
// and the copies' folders.

#include "app/PayMain.h"
#include "core/PayAutomatic.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayPost.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FileStates.h"
#include "fixtures/NameSwapper.h"
#include "fixtures/OwnDiskWindowCase.h"
#include "fixtures/OwnedFiles.h"
#include "fixtures/PriorYearClient.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "setup/PayBackup.h"
#include "setup/PayPostDlg.h"
#include "setup/PayTransfer.h"
#include "setup/SetupCommands.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

constexpr int Rounds = 200; // per command and runner

// In every record of the clients clerk A keeps to itself, and in every file of B's.
constexpr char ClientMark[] = "zq7PRIV";
constexpr char ClerkMark[] = "zq7BOBS";
// B's links are laid beside the name they are exchanged with, under this prefix.
constexpr char LinkPrefix[] = ".qxb-";

// What the command needs before it runs: nothing, the client open, or the client as a pay
// run or a posting left it when they were killed.
enum class Before { Nothing, ClientOpen, KilledPayRun, KilledPosting };

// One name a round races: the kind of B's link it is exchanged with, and how many steps the
// command takes in the name's folder before B exchanges them.
struct Race {
  QString Name;
  bool ToFolder;
  long Steps;
};

using test::FileState;
using test::StateOf;
using test::StatesBelow;

// Every plain file below each root, not through links.
QStringList PlainFilesBelow(const QStringList& roots) {
  QStringList files;
  for (const QString& root : roots)
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
      const QString path = it.next();
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) files << path;
    }
  return files;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names made, opened, written, renamed or removed in the folders watched, by path.
class NamesTouched {
public:
  NamesTouched() : Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~NamesTouched() {
    if (Fd >= 0) ::close(Fd);
  }
  NamesTouched(const NamesTouched&) = delete;
  NamesTouched& operator=(const NamesTouched&) = delete;

  bool Watch(const QString& folder) {
    const int wd = ::inotify_add_watch(Fd, QFile::encodeName(folder).constData(),
                                       IN_OPEN | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                           IN_MODIFY | IN_DONT_FOLLOW | IN_ONLYDIR);
    if (wd < 0) return false;
    Folders[wd] = folder;
    return true;
  }
  // The names the events since the watches began name, but B's links.
  std::set<QString> Names() {
    std::set<QString> names;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = ::read(Fd, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + event->len);
        if (event->len == 0 || !Folders.count(event->wd)) continue;
        const QString name = QFile::decodeName(event->name);
        // A file made without a name (O_TMPFILE) is told by its inode number after "#".
        if (!name.startsWith(LinkPrefix) && !name.startsWith('#')) names.insert(Folders[event->wd] + name);
      }
    return names;
  }

private:
  int Fd;
  std::map<int, QString> Folders;
};

class SwappedNames;
struct CommandRow {
  const char* Name;
  Before Needs;
  void (SwappedNames::*Run)();
  const char* Leak = nullptr; // what the program still leaks in this row, which is skipped until it no longer does
};
enum class Runner { Owner, Root };

class SwappedNames : public test::OwnDiskWindowTest,
                     public testing::WithParamInterface<std::tuple<CommandRow, Runner>> {
protected:
  void SetUp() override {
    if (const char* leak = std::get<0>(GetParam()).Leak) GTEST_SKIP() << leak;
    if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
      GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
    // A round syncs copies, markers and settings many times: on the test's own disk in memory
    // a sync takes no time.
    SetUpOnOwnDisk();
    if (IsSkipped()) return;
    RegisterSetupWindows();
    Client = DataFolder + "ACME.P21";
    Around = test::TestHome() + "/around/";
    Usb = test::TestHome() + "/usb/";
    Side = test::TestHome() + "/side/";
    Prior = test::TestHome() + "/Documents/Quillex/2020/Data/";
    LayAround();
    Sandbox = Outside();
    Swapper = std::make_unique<test::NameSwapper>(ClerkB, std::vector<gid_t>{ClerkB.Gid});
    ASSERT_TRUE(Swapper->Running) << "no process of clerk B's";
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Swapper.reset();
    TearDownOwnDisk();
  }

  // Outside the client's folders: B's own client and folder (what B's links lead to), a file
  // of A's and one of root's beside them, and A's last-year client, which Transfer reads.
  void LayAround() {
    for (const QString& folder : {Around, Prior}) ASSERT_TRUE(QDir(folder).removeRecursively());
    test::MakeFolderOf(Around, Root, 0755);
    CompanyData company = test::ValidCompany(5);
    company.Name = ClerkMark;
    EmployeeData employee = test::ValidEmployee(1, "999-88-7777");
    employee.LastName.Set(ClerkMark);
    test::WriteClient(Around + "b-client.P21", company, {employee});
    for (const char* file : {"b-client.P21", "b-client.C21"}) ASSERT_TRUE(test::GiveTo(Around + file, ClerkB, 0666));
    test::MakeFolderOf(Around + "b-folder", ClerkB, 0777);
    test::LayFileOf(Around + "b-folder/inside", ClerkMark, ClerkB, 0666);
    test::LayFileOf(Around + "a-file", "A's own", ClerkA, 0600);
    test::LayFileOf(Around + "root-file", "root's own", Root, 0644);
    test::MakeFolderOf(Prior + "..", Root, 0755);
    test::MakeFolderOf(Prior, ClerkA, 0700);
    test::LayFileOf(Prior + "OLD.C20", test::PriorCompany(ClientMark), ClerkA, 0600);
    test::LayFileOf(Prior + "OLD.P20", test::PriorEmployeeRecord({7, ClientMark}), ClerkA, 0600);
  }
  // What must not change: everything around, A's last-year folder and what lies beside the
  // office's folders.
  std::map<QString, FileState> Outside() const {
    std::map<QString, FileState> states = StatesBelow(Around);
    states.merge(StatesBelow(Prior));
    const QString year = QDir::cleanPath(DataFolder + "..");
    for (const QFileInfo& beside :
         QDir(year).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      if (beside.fileName() != "Data") states[beside.absoluteFilePath()] = StateOf(beside.absoluteFilePath());
    return states;
  }

  // The office's folders as the README lays them (root's, the office's group, 2770), with
  // A's private client ACME and its backup in Backup/, and the folder "usb" of the office
  // that File > Backup may name; and what lies around them as it was at the start.
  void LayOffice() {
    LayAround();
    for (const QString& folder : {DataFolder, Usb, Side}) ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const QString& folder : {DataFolder, BackupFolder, QuarterlyFolder, Usb})
      test::MakeFolderOf(folder, Office, 02770);
    test::MakeFolderOf(Side, Root, 0777);
    CompanyData company = test::ValidCompany(5);
    company.Name = ClientMark;
    company.CurrentQuarter = 2;
    company.PayDateFrom = QStringLiteral("05/01/2021");
    company.PayDateTo = QStringLiteral("05/07/2021");
    company.PayDate = QStringLiteral("05/10/2021");
    company.PayFrequencyFilter = 1;
    std::vector<EmployeeData> staff{test::ValidEmployee(1, "111-22-3333"), test::ValidEmployee(2, "222-33-4444")};
    for (EmployeeData& e : staff) {
      e.LastName.Set(ClientMark);
      e.NetPay[0] = 812.5;
    }
    test::WriteClient(Client, company, staff);
    for (const QString& file : {Client, SiblingFileName(Client, ".C21")}) {
      ASSERT_TRUE(test::GiveTo(file, ClerkA, 0600));
      ASSERT_TRUE(QFile::copy(file, BackupFolder + QFileInfo(file).fileName()));
      ASSERT_TRUE(test::GiveTo(BackupFolder + QFileInfo(file).fileName(), ClerkA, 0600));
    }
  }

  // Each of the client's files made since before (by name and inode), kept by a second name
  // in Side while a command runs, so that they can be put back as a kill would have left them.
  struct Kept {
    QString Path, Copy;
    ino_t Inode;
  };
  using Inodes = std::map<QString, ino_t>;
  Inodes InodesInFolders() const {
    Inodes inodes;
    for (const QString& path : PlainFilesBelow({DataFolder})) {
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) == 0) inodes[path] = st.st_ino;
    }
    return inodes;
  }
  std::vector<Kept> KeepNewFiles(const Inodes& before) const {
    std::vector<Kept> kept;
    for (const auto& [path, inode] : InodesInFolders()) {
      const auto was = before.find(path);
      if (was != before.end() && was->second == inode) continue;
      const QString copy = Side + QString::number(kept.size());
      if (::link(QFile::encodeName(path).constData(), QFile::encodeName(copy).constData()) == 0)
        kept.push_back({path, copy, inode});
    }
    return kept;
  }
  static void PutBack(const std::vector<Kept>& kept) {
    for (const Kept& k : kept) {
      const QByteArray path = QFile::encodeName(k.Path), copy = QFile::encodeName(k.Copy);
      struct stat st {};
      if (::lstat(path.constData(), &st) == 0 && st.st_ino == k.Inode) ASSERT_EQ(::unlink(copy.constData()), 0);
      else ASSERT_EQ(::rename(copy.constData(), path.constData()), 0) << k.Path.toStdString();
    }
  }

  // Clerk A runs the automatic pay run or posting on the client, and everything those made
  // up to the first record they write under their marker is left as a kill there leaves it.
  void LeaveKilled(const QString& marker, void (SwappedNames::*command)()) {
    std::vector<Kept> kept;
    {
      const test::AsUserInGroups as(ClerkA);
      ASSERT_TRUE(as.Taken());
      OpenClient();
      if (HasFatalFailure()) return;
      const Inodes before = InodesInFolders();
      TRecordSet& company = *FrmDataModule->RSCompany;
      TRecordSet& employees = *FrmDataModule->RSEmployee;
      const TNotifyEvent companyPosted = company.OnAfterPost, employeePosted = employees.OnAfterPost;
      const auto keep = [&](const TNotifyEvent& handler) {
        return [&, handler](TComponent* sender) {
          if (handler) handler(sender);
          if (kept.empty() && QFileInfo::exists(marker)) kept = KeepNewFiles(before);
        };
      };
      company.OnAfterPost = keep(companyPosted);
      employees.OnAfterPost = keep(employeePosted);
      (this->*command)();
      company.OnAfterPost = companyPosted;
      employees.OnAfterPost = employeePosted;
      CloseClient();
    }
    PutBack(kept);
    ASSERT_TRUE(QFileInfo::exists(marker)) << "no marker was left";
  }

  void OpenClient() {
    FrmDataModule->OpenClientFile(Client);
    ASSERT_TRUE(FileIsOpen);
  }
  static void CloseClient() {
    RunHandler([] {
      if (FrmDataModule->RSEmployee->Active()) FrmDataModule->RSEmployee->CloseRecSet();
    });
  }

  // The backup and restore window answered with folder.
  void AnswerFolderDialog(const QString& className, const QString& folder) {
    Driver().OnModal(className, [folder](TForm& form) {
      auto& dialog = static_cast<TFrmBackupFolder&>(form);
      dialog.Path->SetText(folder);
      dialog.BtnOk->Click();
    });
  }

public:
  // The commands, each run as the event loop runs a menu command (a refusal is a stop box).
  void Post() {
    Driver().OnModal("TFrmPostPayrollDlg",
                     [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
    RunHandler([] { MnuPostingClick(nullptr); });
  }
  void CloseQuarter() {
    Driver().Answer(IDOK);
    RunHandler([] { MnuCloseQuarterClick(nullptr); });
  }
  void PayRun() {
    Driver().Answer(IDOK);
    RunHandler([] { AutomaticPayroll(); });
  }
  void BackupIntoBackupFolder() {
    AnswerFolderDialog("TFrmBackup", BackupFolder);
    RunHandler([this] { Main->MnuBackupClick(); });
  }
  void BackupIntoNamedFolder() {
    AnswerFolderDialog("TFrmBackup", Usb);
    RunHandler([this] { Main->MnuBackupClick(); });
  }
  void Restore() {
    AnswerFolderDialog("TFrmRestore", BackupFolder);
    RunHandler([this] { Main->MnuRestoreClick(); });
  }
  void SaveAs() {
    Driver().ChooseFile(DataFolder + "COPY.P21");
    RunHandler([this] { Main->MnuSaveAsClick(); });
  }
  void Transfer() {
    RunHandler([] {
      TFrmTransfer transfer(Application);
      transfer.Show();
      transfer.BtnOk->Click();
      transfer.TransferData("OLD.C20");
    });
  }
  void OpenByMenu() {
    Driver().ChooseFile(Client);
    RunHandler([this] { Main->MnuOpenClick(); });
  }
  void OpenAtStart() {
    RunHandler([this] { StartAgainWith(Client); });
  }
  void OpenRecent() {
    RecentFileList[0] = Client;
    RunHandler([this] { Main->OpenMRUFileClick(0); });
  }

protected:
  // The driver of the round under way: what one round queued or was shown goes with it.
  TestDriver& Driver() { return *TestDriver::Active(); }

  // One round: the office laid anew, what the command needs, then the command and the
  // client's close as the runner while B races race (none: B does nothing); the names the
  // command touched are added to touched, where given. Then the checks. Answers the steps B
  // saw the command take in the race's folder.
  long RunRound(const Race* race, std::set<QString>* touched) {
    const auto [row, runner] = GetParam();
    TestDriver driver;
    LayOffice();
    if (HasFatalFailure()) return 0;
    if (row.Needs == Before::KilledPayRun) LeaveKilled(HeadRestoreMarkerName(Client), &SwappedNames::PayRun);
    if (row.Needs == Before::KilledPosting) LeaveKilled(RestoreMarkerName(Client), &SwappedNames::Post);
    if (HasFatalFailure()) return 0;
    const test::TestUser user = runner == Runner::Root ? Root : ClerkA;
    NamesTouched watch;
    test::NameSwapper::Raced raced;
    {
      const test::AsUserInGroups as(user);
      EXPECT_TRUE(as.Taken());
      if (row.Needs == Before::ClientOpen) OpenClient();
      if (HasFatalFailure()) return 0;
      for (const QString& folder : {DataFolder, BackupFolder, QuarterlyFolder, Usb}) {
        EXPECT_TRUE(!touched || watch.Watch(folder)) << folder.toStdString();
      }
      const bool racing = race && LayLink(*race) && Swapper->Start(race->Name, LinkFor(*race), race->Steps);
      EXPECT_EQ(racing, race != nullptr) << "no race of " << (race ? race->Name.toStdString() : "");
      (this->*row.Run)();
      CloseClient();
      if (racing) raced = Swapper->Stop();
    }
    if (race) {
      EXPECT_GE(raced.Exchanges, 0) << "clerk B's process is gone";
      Exchanges += std::max(raced.Exchanges, 0L);
    }
    if (touched) touched->merge(watch.Names());
    // Without B the command goes through: the rounds race the command, not a refusal. An
    // open puts the client back, and says so in a stop box.
    const bool putBack = row.Needs == Before::KilledPayRun || row.Needs == Before::KilledPosting;
    for (const ShownBox& box : race || putBack ? std::vector<ShownBox>() : driver.Boxes) {
      EXPECT_NE(box.Flags & MB_ICONSTOP, MB_ICONSTOP) << "without clerk B: " << box.Text.toStdString();
    }
    EXPECT_FALSE(!race && putBack && !LeftBesideClient(Client).isEmpty()) << "without clerk B, nothing was put back";
    Check(race);
    return raced.Steps;
  }

  QString LinkFor(const Race& race) const {
    const QFileInfo name(race.Name);
    return name.path() + "/" + LinkPrefix + name.fileName() + (race.ToFolder ? "-folder" : "-file");
  }
  // B's link beside the name, to B's folder or to the file of B's client that stands for the
  // name (its company file for a company file); false where the folder is not there.
  bool LayLink(const Race& race) const {
    const test::AsUserInGroups as(ClerkB);
    const QString file = QFileInfo(race.Name).fileName().contains(".C21") ? "b-client.C21" : "b-client.P21";
    const QByteArray target = QFile::encodeName(Around + (race.ToFolder ? "b-folder" : file));
    return as.Taken() && ::symlink(target.constData(), QFile::encodeName(LinkFor(race)).constData()) == 0;
  }

  // What a round must leave: nothing of A's client in a file B may read, nothing of B's in
  // a file that is not B's, nothing changed outside the client's folders. Each kind of leak
  // is counted with the first file it was seen in, and reported once at the end.
  void Check(const Race* race) {
    const QString during = race ? ", while clerk B exchanged " + race->Name + " with a link to a " +
                                      (race->ToFolder ? "folder" : "file") + " of B's"
                                : ", with clerk B doing nothing";
    const QStringList files = PlainFilesBelow({test::TestHome() + "/Documents/Quillex", Around, Usb});
    std::set<QString> readableByB;
    {
      const test::AsUserInGroups as(ClerkB);
      ASSERT_TRUE(as.Taken());
      for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) readableByB.insert(file);
        if (fd >= 0) ::close(fd);
      }
    }
    for (const QString& file : files) {
      const QByteArray bytes = Contents(file);
      const bool ofB = std::get<0>(StateOf(file)) == ClerkB.Uid;
      if (bytes.contains(ClientMark) && (ofB || readableByB.count(file)))
        Leak("the client's bytes are in a file clerk B may read" + during, file);
      if (bytes.contains(ClerkMark) && !ofB) Leak("clerk B's bytes are in a file that is not B's" + during, file);
    }
    const std::map<QString, FileState> outside = Outside();
    for (const auto& [path, state] : Sandbox)
      if (!outside.count(path) || outside.at(path) != state)
        Leak("changed outside the client's folders" + during, path);
    for (const auto& [path, state] : outside)
      if (!Sandbox.count(path)) Leak("made outside the client's folders" + during, path);
  }
  void Leak(const QString& what, const QString& file) {
    auto& [count, example] = Leaks[what.toStdString()];
    if (count++ == 0) example = file.toStdString();
  }

  // A first round without B finds the names the command touches; then each round races one
  // of them (with the client's files and the copies' folders), in turn, with a link to a file
  // and with a link to a folder. The first race of each is exchanged before the command
  // begins; the later ones after more and more of the steps B saw the command take in its
  // folder, spread over all it took.
  void RunEveryRound() {
    std::set<QString> names{Client, SiblingFileName(Client, ".C21"), DataFolder + "Backup",
                            DataFolder + "Quarterly_Data"};
    RunRound(nullptr, &names);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<QString> order(names.begin(), names.end());
    const long pairs = long(order.size()) * 2, racesEach = (Rounds + pairs - 1) / pairs;
    std::map<QString, long> stepsIn; // the most steps B saw in each folder
    for (long round = 0; round < Rounds; ++round) {
      const long pair = round % pairs, nth = round / pairs;
      const QString& name = order[std::size_t(pair / 2)];
      long& seen = stepsIn[QFileInfo(name).path()];
      const long stride = std::max(1L, seen / racesEach);
      const Race race{name, pair % 2 == 1, nth == 0 ? 0 : nth * stride + pair * 7 % stride};
      seen = std::max(seen, RunRound(&race, nullptr));
      ASSERT_FALSE(HasFatalFailure()) << "round " << round;
    }
    EXPECT_GT(Exchanges, 0) << "clerk B exchanged no name";
    for (const auto& [what, seen] : Leaks)
      ADD_FAILURE() << what << ": " << seen.first << " of " << Rounds << " rounds, first " << seen.second;
  }

  static constexpr test::TestUser ClerkA = test::OfficeClerkA, ClerkB = test::OfficeClerkB, Root{0, 0},
                                  Office{0, test::OfficeClerkB.Gid};
  QString Client, Around, Usb, Side, Prior;
  std::map<QString, FileState> Sandbox;
  std::unique_ptr<test::NameSwapper> Swapper;
  long Exchanges = 0;
  std::map<std::string, std::pair<int, std::string>> Leaks;
};

TEST_P(SwappedNames, NothingOfTheClientReachesTheClerkNorTheClerksTheClient) { RunEveryRound(); }

const CommandRow Commands[] = {
    {"Posting", Before::ClientOpen, &SwappedNames::Post},
    {"CloseQuarter", Before::ClientOpen, &SwappedNames::CloseQuarter},
    {"BackupIntoBackupFolder", Before::ClientOpen, &SwappedNames::BackupIntoBackupFolder},
    {"BackupIntoNamedFolder", Before::ClientOpen, &SwappedNames::BackupIntoNamedFolder},
    {"Restore", Before::ClientOpen, &SwappedNames::Restore},
    {"SaveAs", Before::ClientOpen, &SwappedNames::SaveAs},
    {"Transfer", Before::Nothing, &SwappedNames::Transfer},
    {"PayRunPutBackByOpen", Before::KilledPayRun, &SwappedNames::OpenByMenu},
    {"PayRunPutBackAtStart", Before::KilledPayRun, &SwappedNames::OpenAtStart},
    {"PayRunPutBackByReopen", Before::KilledPayRun, &SwappedNames::OpenRecent},
    {"PostingPutBackByOpen", Before::KilledPosting, &SwappedNames::OpenByMenu},
    {"PostingPutBackAtStart", Before::KilledPosting, &SwappedNames::OpenAtStart},
    {"PostingPutBackByReopen", Before::KilledPosting, &SwappedNames::OpenRecent},
};

INSTANTIATE_TEST_SUITE_P(Commands, SwappedNames,
                         testing::Combine(testing::ValuesIn(Commands), testing::Values(Runner::Owner, Runner::Root)),
                         [](const testing::TestParamInfo<std::tuple<CommandRow, Runner>>& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) == Runner::Root ? "ByRoot" : "ByOwner");
                         });

} // namespace
} // namespace qx
