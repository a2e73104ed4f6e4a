// Clerk B of the README's office lays a link at a name of clerk A's client ACME in the office's
// folder (2770, the office's group; the client 0660): at its employee or company file, which B
// moves aside, or at its department or position list. The link leads to A's private client
// PRIV beside it (0600), to a file of root's alone (0600, in a 0700 folder of root's) or to a
// file of B's own. Every way the client is opened, by A and by root, refuses the link, naming
// it, its owner and where it leads; no command that writes the client reaches what it leads
// to: nothing outside the client's own files changes, and the client is as before. Then B's
// own process exchanges the name with the link (RENAME_EXCHANGE) while each way in and each
// writing command runs, after a few of its steps: nothing outside the client's files changes.
// And B's process exchanges the name that A chooses with the link again and again, run after
// run of the choice: PRIV is never opened. A file of B's exchanged for the one chosen, after the
// choice, is never opened; nor is where B's link leads when it is exchanged for A's own link
// that A chooses.

#include "app/PayMain.h"
#include "app/ProgramEntry.h"
#include "common/DollarEdit.h"
#include "common/PWDlg.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/PayAutomatic.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayManual.h"
#include "core/PayPost.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "SnapshotFixture.h"
#include "common/TabListBox.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/DiskListing.h"
#include "fixtures/FileStates.h"
#include "fixtures/NameSwapper.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/OwnDiskWindowCase.h"
#include "fixtures/OwnedFiles.h"
#include "fixtures/PriorYearClient.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/SwapLoop.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FilePermissions.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "report/export/PreviewExport.h"
#include "setup/PayBackup.h"
#include "setup/PayEmployee.h"
#include "setup/PayPostDlg.h"
#include "setup/PayTransfer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

// The ways a client is opened, and the commands that write it once it is open.
enum class Step { OpenByMenu, OpenAtStart, OpenRecent, DataModuleOpen, BrowseOnlyOpen,
                 PayRun, SaveRecord, ManualEntry, PostingWithDirectDeposit, CloseQuarter };
constexpr Step WaysIn[] = {Step::OpenByMenu, Step::OpenAtStart, Step::OpenRecent, Step::DataModuleOpen,
                          Step::BrowseOnlyOpen};
constexpr Step WaysInAndWriters[] = {Step::OpenByMenu,     Step::OpenAtStart,  Step::OpenRecent,
                                    Step::DataModuleOpen, Step::BrowseOnlyOpen, Step::PayRun,
                                    Step::SaveRecord,     Step::ManualEntry,  Step::PostingWithDirectDeposit,
                                    Step::CloseQuarter};
const char* NameOf(Step run) {
  constexpr const char* names[] = {"OpenByMenu", "OpenAtStart", "OpenRecent", "DataModuleOpen", "BrowseOnlyOpen",
                                   "PayRun", "SaveRecord", "ManualEntry", "PostingWithDirectDeposit", "CloseQuarter"};
  return names[int(run)];
}
bool IsWayIn(Step run) { return run <= Step::BrowseOnlyOpen; }

// What B's link leads to.
enum class Target { OwnersPrivateFile, RootOnlyFile, ClerksOwnFile };
enum class Runner { Owner, Root };

constexpr test::TestUser ClerkA = test::OfficeClerkA, ClerkB = test::OfficeClerkB, Root{0, 0},
                         Office{0, test::OfficeClerkB.Gid};

class LinkedClient : public test::OwnDiskWindowTest {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers() || !test::OfficeClerksKnown())
      GTEST_SKIP() << "only root can act as the office's clerks, whose accounts must be made here";
    SetUpOnOwnDisk();
    if (IsSkipped()) return;
    RegisterProgramCommands();
    RegisterWindowRunner("TFrmManual", [] { return std::make_unique<TFrmManual>(Application)->ShowModal(); });
    Client = DataFolder + "ACME.P21";
    RootOnly = test::TestHome() + "/root-only/";
    Around = test::TestHome() + "/around/";
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Swapper.reset();
    TearDownOwnDisk();
    ClearCommands();
  }

  // A client at employeeFile, paid by direct deposit, with its lists, given to owner with mode.
  static void LayClient(const QString& employeeFile, const char* name, test::TestUser owner, mode_t mode) {
    test::WriteDirectDepositClient(employeeFile, name);
    for (const char* list : {".Dep", ".Pos"}) test::WriteFile(SiblingFileName(employeeFile, list), "Sales\r\n");
    for (const char* extension : {".P21", ".C21", ".Dep", ".Pos"})
      ASSERT_TRUE(test::GiveTo(SiblingFileName(employeeFile, extension), owner, mode));
  }

  // The office's folders (root's, the office's group, 2770) with A's clients ACME (0660) and
  // PRIV (0600), a folder of root's alone with a file in it, and B's own files.
  void LayOffice() {
    for (const QString& folder : {DataFolder, RootOnly, Around}) ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const QString& folder : {DataFolder, BackupFolder, QuarterlyFolder})
      test::MakeFolderOf(folder, Office, 02770);
    LayClient(Client, "ACME", {ClerkA.Uid, Office.Gid}, 0660);
    LayClient(DataFolder + "PRIV.P21", "PRIV", ClerkA, 0600);
    test::MakeFolderOf(RootOnly, Root, 0700);
    test::LayFileOf(RootOnly + "secret", "root's own", Root, 0600);
    test::MakeFolderOf(Around, Root, 0755);
    for (const char* extension : {".P21", ".C21", ".Dep", ".Pos"})
      test::LayFileOf(Around + "b" + extension, "B's own", ClerkB, 0644);
  }

  // Where B's link at the client's name ending in extension leads.
  QString TargetOf(Target target, const QString& extension) const {
    switch (target) {
    case Target::OwnersPrivateFile:
      return DataFolder + "PRIV" + extension;
    case Target::RootOnlyFile:
      return RootOnly + "secret";
    case Target::ClerksOwnFile:
      break;
    }
    return Around + "b" + extension;
  }
  QString NameAt(const QString& extension) const { return SiblingFileName(Client, extension); }
  // B's link beside the client's name, to exchange with it.
  QString LinkBeside(const QString& extension) const { return DataFolder + ".qxb-link" + extension; }
  // B lays a link to target at path.
  static void LayLink(const QString& path, const QString& target) {
    const test::AsUserInGroups b(ClerkB);
    ASSERT_TRUE(b.Taken());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString() << ": " << std::strerror(errno);
  }

  // What must not change: everything but the client's own files.
  std::map<QString, test::FileState> Outside() const {
    std::map<QString, test::FileState> states = test::StatesBelow(RootOnly);
    states.merge(test::StatesBelow(Around));
    for (const char* extension : {".P21", ".C21", ".Dep", ".Pos"}) {
      const QString file = DataFolder + "PRIV" + extension;
      states[file] = test::StateOf(file);
    }
    return states;
  }
  // The client's own files, and what B moved aside.
  std::map<QString, test::FileState> TheClient() const {
    std::map<QString, test::FileState> states;
    for (const char* extension : {".P21", ".C21", ".Dep", ".Pos"})
      for (const QString& file : {NameAt(extension), NameAt(extension) + ".aside"}) states[file] = test::StateOf(file);
    return states;
  }

  TestDriver& Driver() { return *TestDriver::Active(); }

  // Runs run as the event loop runs a menu command (a refusal is a stop box).
  void RunIt(Step run) {
    switch (run) {
    case Step::OpenByMenu:
      Driver().ChooseFile(Client);
      RunHandler([this] { Main->MnuOpenClick(); });
      break;
    case Step::OpenAtStart:
      RunHandler([this] { StartAgainWith(Client); });
      break;
    case Step::OpenRecent:
      RecentFileList[0] = Client;
      RunHandler([this] { Main->OpenMRUFileClick(0); });
      break;
    case Step::DataModuleOpen:
      RunHandler([this] { FrmDataModule->OpenClientFile(Client); });
      break;
    case Step::BrowseOnlyOpen: {
      // Another running copy of A's holds the client.
      const test::OtherProcessHold other([this] { return test::BecomeFileUser(ClerkA) && test::HoldClient(Client, 007); });
      EXPECT_TRUE(other.Holding);
      RunHandler([this] { FrmDataModule->OpenClientFile(Client); });
      break;
    }
    case Step::PayRun:
      Driver().Answer(IDOK);
      RunHandler([] { AutomaticPayroll(); });
      break;
    case Step::SaveRecord:
      Driver().OnModal("TFrmEmployee", [](TForm& form) {
        auto& window = static_cast<TFrmEmployee&>(form);
        FormControl<TEdit>(window, "FirstName").SetText("Changed");
        TestDriver::Click(*window.BtnClose);
      });
      RunHandler([] { RunWindow("TFrmEmployee"); });
      break;
    case Step::ManualEntry:
      Driver().Answer(IDNO); // no reprocess of the changed hours
      Driver().OnModal("TFrmManual", [](TForm& form) {
        auto& window = static_cast<TFrmManual&>(form);
        auto& hours = FormControl<TDollarEdit>(window, "RegularTime");
        TestDriver::Focus(hours);
        TestDriver::TypeText(hours, "3");
        window.BtnClose->Click();
      });
      RunHandler([] { MnuManualEntryClick(); });
      break;
    case Step::PostingWithDirectDeposit:
      Driver().OnModal("TFrmPostPayrollDlg",
                       [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
      RunHandler([] { MnuPostingClick(nullptr); });
      break;
    case Step::CloseQuarter:
      Driver().Answer(IDOK);
      RunHandler([] { MnuCloseQuarterClick(nullptr); });
      break;
    }
  }
  void CloseClient() {
    RunHandler([] {
      if (FrmDataModule->RSEmployee->Active()) FrmDataModule->RSEmployee->CloseRecSet();
    });
  }

  QString Client, RootOnly, Around;
  std::unique_ptr<test::NameSwapper> Swapper;
};

// ---- A link the user names ---------------------------------------------------------------

// A link of A's own that A chooses in File > Open, or names on the command line, is followed
// once, from its own folder: the client opened is the one at the names it leads to. A link of B's is not A's
// choice, a link at a name it leads to is not followed, and the recent clients name what the
// program recorded: each is refused, naming the link at the company file, which opens first.
TEST_F(LinkedClient, OnlyALinkTheUserChoosesIsFollowedAndOnlyOnce) {
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString own = DataFolder + "A-LINK.P21", chain = DataFolder + "A-CHAIN.P21", ofB = DataFolder + "B-LINK.P21";
  // A's link elsewhere that leads to the client by a path from its own folder.
  const QString relative = test::TestHome() + "/a-links/ACME.P21";
  const QString company = NameAt(".C21");
  test::MakeFolderOf(test::TestHome() + "/a-links", ClerkA, 0700);
  {
    const test::AsUserInGroups a(ClerkA);
    ASSERT_TRUE(a.Taken());
    ASSERT_TRUE(QFile::link(Client, own) && QFile::link(company, DataFolder + "A-LINK.C21") && QFile::link(own, chain));
    ASSERT_EQ(::symlink("../Documents/Quillex/2021/Data/ACME.P21", QFile::encodeName(relative).constData()), 0);
  }
  LayLink(ofB, Client);
  LayLink(DataFolder + "B-LINK.C21", company);
  ASSERT_FALSE(HasFatalFailure());
  const test::AsUserInGroups a(ClerkA);
  ASSERT_TRUE(a.Taken());
  const auto stops = [](const TestDriver& driver) {
    QStringList texts;
    for (const ShownBox& box : driver.Boxes)
      if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) texts << box.Text;
    return texts.join(" | ");
  };
  ASSERT_EQ(QFileInfo(relative).canonicalFilePath().toStdString(), Client.toStdString());
  for (const auto& [way, link] : {std::pair{Step::OpenByMenu, own}, std::pair{Step::OpenAtStart, own},
                                  std::pair{Step::OpenByMenu, relative}}) {
    SCOPED_TRACE(std::string(NameOf(way)) + " " + link.toStdString());
    TestDriver driver;
    const QString chosen = std::exchange(Client, link);
    RunIt(way);
    Client = chosen;
    EXPECT_TRUE(FileIsOpen) << stops(driver).toStdString();
    EXPECT_EQ(ClientFileName.toStdString(), Client.toStdString());
    CloseClient();
  }
  const struct {
    Step Way;
    QString Chosen, Refused, LeadsTo;
    const char* Owner;
  } refusals[] = {
      {Step::OpenByMenu, chain, DataFolder + "A-LINK.C21", company, ""},
      {Step::OpenAtStart, ofB, DataFolder + "B-LINK.C21", company, " of qxtestclerkb"},
      {Step::OpenRecent, own, DataFolder + "A-LINK.C21", company, ""},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Chosen.toStdString());
    TestDriver driver;
    const QString client = std::exchange(Client, r.Chosen);
    RunIt(r.Way);
    Client = client;
    EXPECT_FALSE(FileIsOpen);
    const QString wayOut = *r.Owner ? QStringLiteral(". Ask qxtestclerkb, who owns it, or an administrator to remove it")
                                    : QStringLiteral(". Move it to another folder, then try again.");
    EXPECT_TRUE(stops(driver).contains("The file " + r.Refused + r.Owner + " is not a plain file: it is a link to " +
                                       r.LeadsTo + wayOut))
        << stops(driver).toStdString();
  }
}

// ---- File > Backup into the client's own Backup folder -------------------------------------

// A opens her client by its real path, and confirms as the backup folder the client's Backup
// folder spelt through her link to the data folder. Where B has laid a link at Backup to a
// folder of his own outside the office, the backup is refused, naming the link and B, and
// nothing is written where it leads; without it, the backup writes the client's copies into
// its Backup folder as before.
TEST_F(LinkedClient, BackupIntoTheClientsOwnBackupFolderFollowsNoLinkHoweverSpelt) {
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString dataLink = test::TestHome() + "/a-data", ofB = Around + "b-backup/", backup = DataFolder + "Backup";
  test::MakeFolderOf(ofB, ClerkB, 0777);
  ASSERT_TRUE(QDir(backup).removeRecursively());
  LayLink(backup, ofB);
  ASSERT_FALSE(HasFatalFailure());
  {
    const test::AsUserInGroups a(ClerkA);
    ASSERT_TRUE(a.Taken() && QFile::link(DataFolder, dataLink));
  }
  const auto backUp = [&] {
    TestDriver driver;
    const test::AsUserInGroups a(ClerkA);
    EXPECT_TRUE(a.Taken());
    RunIt(Step::DataModuleOpen);
    EXPECT_TRUE(FileIsOpen);
    Driver().OnModal("TFrmBackup", [&](TForm& form) {
      auto& dialog = static_cast<TFrmBackupFolder&>(form);
      dialog.Path->SetText(dataLink + "/Backup");
      dialog.BtnOk->Click();
    });
    RunHandler([this] { Main->MnuBackupClick(); });
    CloseClient();
    QStringList texts;
    for (const ShownBox& box : driver.Boxes) texts << box.Text;
    return texts.join(" | ");
  };
  const QString refused = backUp();
  EXPECT_TRUE(refused.contains("The link " + backup + " of " + UserName(ClerkB.Uid) +
                               " stands where this command keeps its copies of the client"))
      << refused.toStdString();
  EXPECT_EQ(QDir(ofB).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(", ").toStdString(), "");

  ASSERT_TRUE(QFile::remove(backup));
  EXPECT_EQ(backUp().toStdString(), "Backup completed successfully");
  for (const char* extension : {".P21", ".C21"}) {
    QFile copy(backup + "/ACME" + extension), client(NameAt(extension));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && client.open(QIODevice::ReadOnly)) << extension;
    EXPECT_TRUE(copy.readAll() == client.readAll()) << extension;
  }
}

// ---- A link at a name of the client, laid before it is opened -----------------------------

class LinkAtAClientsName : public LinkedClient,
                           public testing::WithParamInterface<std::tuple<Step, const char*, Target, Runner>> {};

// Each way in, as A and as root, refuses the link at the employee or company file before the
// client opens, naming the link, B and where it leads: no command that writes the client is
// then offered. At a list, the client opens and the employee window refuses the list. Nothing
// outside the client changes, and the client is as before.
TEST_P(LinkAtAClientsName, IsRefusedNamingItsOwnerAndWhereItLeads) {
  const auto [way, extension, target, runner] = GetParam();
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString name = NameAt(extension), leadsTo = TargetOf(target, extension);
  {
    const test::AsUserInGroups b(ClerkB);
    ASSERT_TRUE(b.Taken());
    ASSERT_TRUE(QFile::rename(name, name + ".aside"));
  }
  LayLink(name, leadsTo);
  ASSERT_FALSE(HasFatalFailure());
  const auto outside = Outside(), client = TheClient();
  const bool list = QString(extension) == ".Dep" || QString(extension) == ".Pos";
  QStringList stops;
  {
    TestDriver driver;
    const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
    ASSERT_TRUE(as.Taken());
    RunIt(way);
    if (list) {
      EXPECT_TRUE(FileIsOpen) << "the lists are no part of the client's open";
      Driver().Boxes.clear(); // a browse-only notice
      RunIt(Step::SaveRecord);
    } else {
      EXPECT_FALSE(FileIsOpen);
    }
    CloseClient();
    for (const ShownBox& box : driver.Boxes)
      if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) stops << box.Text;
  }
  // Root may move the link away itself; a clerk asks its owner.
  const QString clerkB = UserName(ClerkB.Uid);
  const QString wayOut = runner == Runner::Root ? QStringLiteral("Move it to another folder, then try again.")
                                                : "Ask " + clerkB + ", who owns it, or an administrator to remove it";
  const QString told = stops.join(" | ");
  EXPECT_TRUE(told.contains("The file " + name + " of " + clerkB + " is not a plain file: it is a link to " +
                            leadsTo + ". " + wayOut))
      << told.toStdString();
  EXPECT_TRUE(Outside() == outside) << "a file outside the client changed";
  EXPECT_TRUE(TheClient() == client) << "the client changed";
}

using Row = std::tuple<Step, const char*, Target, Runner>;

std::string RowName(const testing::TestParamInfo<Row>& info) {
  constexpr const char* targets[] = {"ToOwnersPrivateFile", "ToRootOnlyFile", "ToClerksOwnFile"};
  const auto& [step, extension, target, runner] = info.param;
  return std::string(NameOf(step)) + "_" + (extension + 1) + targets[int(target)] +
         (runner == Runner::Root ? "ByRoot" : "ByOwner");
}

INSTANTIATE_TEST_SUITE_P(WaysIn, LinkAtAClientsName,
                         testing::Combine(testing::ValuesIn(WaysIn), testing::Values(".P21", ".C21", ".Dep", ".Pos"),
                                          testing::Values(Target::OwnersPrivateFile, Target::RootOnlyFile,
                                                          Target::ClerksOwnFile),
                                          testing::Values(Runner::Owner, Runner::Root)),
                         RowName);

// ---- A name of the client exchanged for a link while a command runs ----------------------

class NameExchangedForALink : public LinkedClient,
                              public testing::WithParamInterface<std::tuple<Step, const char*, Target, Runner>> {};

// B's process exchanges the name with its link before the command begins, and after a few of
// the command's steps in the client's folder, each in a round of its own: whatever the command
// does, nothing outside the client's files changes.
TEST_P(NameExchangedForALink, ReachesNothingOutsideTheClient) {
  const auto [run, extension, target, runner] = GetParam();
  Swapper = std::make_unique<test::NameSwapper>(ClerkB, std::vector<gid_t>{ClerkB.Gid});
  ASSERT_TRUE(Swapper->Running) << "no process of clerk B's";
  for (const long steps : {0L, 2L, 6L, 20L}) {
    SCOPED_TRACE("exchanged after " + std::to_string(steps) + " steps");
    LayOffice();
    ASSERT_FALSE(HasFatalFailure());
    LayLink(LinkBeside(extension), TargetOf(target, extension));
    ASSERT_FALSE(HasFatalFailure());
    const auto outside = Outside();
    {
      TestDriver driver;
      const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
      ASSERT_TRUE(as.Taken());
      if (!IsWayIn(run)) {
        RunIt(Step::DataModuleOpen);
        ASSERT_TRUE(FileIsOpen);
      }
      ASSERT_TRUE(Swapper->Start(NameAt(extension), LinkBeside(extension), steps));
      RunIt(run);
      CloseClient();
      const test::NameSwapper::Raced raced = Swapper->Stop();
      ASSERT_GE(raced.Exchanges, 0) << "clerk B's process is gone";
      // The names are both there before the command: the first round has it meet the exchange.
      EXPECT_TRUE(steps > 0 || raced.Exchanges == 1) << "clerk B exchanged no name";
    }
    EXPECT_TRUE(Outside() == outside) << "a file outside the client changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, NameExchangedForALink,
                         testing::Combine(testing::ValuesIn(WaysInAndWriters),
                                          testing::Values(".P21", ".C21"),
                                          testing::Values(Target::OwnersPrivateFile, Target::RootOnlyFile,
                                                          Target::ClerksOwnFile),
                                          testing::Values(Runner::Owner, Runner::Root)),
                         RowName);

// ---- A chosen name exchanged again and again -----------------------------------------------

class ChosenNameExchangedInALoop : public LinkedClient, public testing::WithParamInterface<std::tuple<Step, Runner>> {};

// B's process exchanges the client's plain employee file with B's link to A's private client
// PRIV, again and again, while A chooses the client by its name, run after run (or root, whose
// own client it then is), or the program opens it by the name it holds. Each run opens the
// client for writing, or refuses what it found at the name, or says that the name changed while
// it looked; none opens PRIV, which B's link leads to, and none that found the link opens the
// name again browse-only.
TEST_P(ChosenNameExchangedInALoop, NeverOpensWhatALinkLaterAtTheNameLeadsTo) {
  constexpr int Runs = 200;
  const auto [way, runner] = GetParam();
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString priv = DataFolder + "PRIV.P21", link = LinkBeside(".P21");
  for (const char* extension : {".P21", ".C21"})
    if (runner == Runner::Root) {
      ASSERT_TRUE(test::GiveTo(NameAt(extension), Office, 0660));
    }
  LayLink(link, priv);
  ASSERT_FALSE(HasFatalFailure());
  struct stat privSt {};
  ASSERT_EQ(::stat(QFile::encodeName(priv).constData(), &privSt), 0);
  test::SwapLoop clerk(ClerkB, {ClerkB.Gid}, {Client, link}, test::TestHome() + "/stop-swapping");
  ASSERT_TRUE(clerk.Running) << clerk.Errors().toStdString();
  // The refusal of what the open found at the name: B's link, or A's file again by then.
  const QString changed = QStringLiteral(" changed while this command looked at it. Try again."),
                notPlain = QStringLiteral(" is not a plain file");
  int opened = 0, refused = 0, openedPriv = 0, browseOnly = 0;
  {
    const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
    ASSERT_TRUE(as.Taken());
    for (int run = 0; run < Runs; ++run) {
      TestDriver driver;
      RunIt(way);
      struct stat st {};
      if (FileIsOpen && ::fstat(FrmDataModule->RSEmployee->Descriptor(), &st) == 0)
        ++(st.st_dev == privSt.st_dev && st.st_ino == privSt.st_ino ? openedPriv : opened);
      if (FileIsOpen && FrmDataModule->RSEmployee->BrowseOnly()) ++browseOnly;
      for (const ShownBox& box : driver.Boxes) {
        if ((box.Flags & MB_ICONSTOP) != MB_ICONSTOP) continue;
        ++refused;
        const bool refusesTheName = box.Text.contains("The file " + Client) && box.Text.contains(notPlain);
        EXPECT_TRUE(box.Text.endsWith(changed) || refusesTheName) << box.Text.toStdString();
      }
      CloseClient();
    }
  }
  EXPECT_GT(clerk.Stop(), 0) << "clerk B exchanged no name";
  EXPECT_EQ(openedPriv, 0) << "of " << Runs << " runs, " << opened << " opened the client, " << refused << " refused";
  EXPECT_EQ(browseOnly, 0) << "of " << opened << " opens";
  EXPECT_GT(opened, 0);
}

std::string ChosenRowName(const testing::TestParamInfo<std::tuple<Step, Runner>>& info) {
  return std::string(NameOf(std::get<0>(info.param))) +
         (std::get<1>(info.param) == Runner::Root ? "ByRootItsOwnClient" : "ByOwner");
}

INSTANTIATE_TEST_SUITE_P(WaysIn, ChosenNameExchangedInALoop,
                         testing::Values(std::tuple{Step::OpenByMenu, Runner::Owner},
                                         std::tuple{Step::OpenAtStart, Runner::Owner},
                                         std::tuple{Step::DataModuleOpen, Runner::Owner},
                                         std::tuple{Step::OpenByMenu, Runner::Root}),
                         ChosenRowName);

// ---- The file chosen, and the link chosen, exchanged --------------------------------------

// A's client has a password, which the open asks for after it has judged what stands at the
// name and before it opens the employee file. While A types it, B's process exchanges the
// employee file with a valid employee file of B's own beside it (a plain file, the office's
// group's to write): the open, as A and as root, by every way that judges the name, refuses
// the name as changed meanwhile and never holds B's file.
TEST_F(LinkedClient, AFileExchangedAfterTheChoiceIsNeverOpened) {
  Swapper = std::make_unique<test::NameSwapper>(ClerkB, std::vector<gid_t>{ClerkB.Gid});
  ASSERT_TRUE(Swapper->Running) << "no process of clerk B's";
  const QString ofB = DataFolder + "B-OWN.P21";
  for (const Step way : {Step::OpenByMenu, Step::OpenAtStart, Step::OpenRecent})
    for (const Runner runner : {Runner::Owner, Runner::Root}) {
      SCOPED_TRACE(std::string(NameOf(way)) + (runner == Runner::Root ? " by root" : " by A"));
      LayOffice();
      ASSERT_FALSE(HasFatalFailure());
      CompanyData company = test::ValidCompany(5);
      company.FilePassword = ScramblePassword("Tiger2021");
      test::WriteClient(Client, company, {test::ValidEmployee(1, "111-22-3333")});
      test::WriteClient(ofB, test::ValidCompany(5), {test::ValidEmployee(7, "777-22-3333")});
      for (const char* extension : {".P21", ".C21"}) {
        ASSERT_TRUE(test::GiveTo(NameAt(extension), {ClerkA.Uid, Office.Gid}, 0660));
        ASSERT_TRUE(test::GiveTo(SiblingFileName(ofB, extension), {ClerkB.Uid, Office.Gid}, 0660));
      }
      struct stat bSt {};
      ASSERT_EQ(::stat(QFile::encodeName(ofB).constData(), &bSt), 0);
      TestDriver driver;
      bool racing = false;
      driver.OnModal("TPasswordDlg", [&](TForm& form) {
        racing = Swapper->Start(Client, ofB, 0);
        auto& dialog = static_cast<TPasswordDlg&>(form);
        dialog.Password->SetText("Tiger2021");
        dialog.BtnOk->Click();
      });
      bool heldB = false;
      {
        const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
        ASSERT_TRUE(as.Taken());
        RunIt(way);
        struct stat st {};
        heldB = FileIsOpen && ::fstat(FrmDataModule->RSEmployee->Descriptor(), &st) == 0 &&
                st.st_dev == bSt.st_dev && st.st_ino == bSt.st_ino;
        CloseClient();
      }
      ASSERT_TRUE(racing) << "no race while the password was asked for";
      EXPECT_EQ(Swapper->Stop().Exchanges, 1) << "clerk B exchanged no name";
      EXPECT_FALSE(heldB) << "the open held clerk B's file";
      QStringList stops;
      for (const ShownBox& box : driver.Boxes)
        if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) stops << box.Text;
      EXPECT_EQ(stops.size(), 1);
      EXPECT_TRUE(stops.join(" | ").endsWith(Client + " changed while this command looked at it. Try again."))
          << stops.join(" | ").toStdString();
    }
}

// A's own link at the name A chooses, which leads to the client, and B's link beside it, to
// A's private client PRIV: B's process exchanges the two again and again, run after run of
// the choice. What the open follows is where the link it judged leads: each run opens the
// client, or refuses the link it found at the name; none opens PRIV.
TEST_F(LinkedClient, AChosenLinkExchangedWithAnotherLinkIsFollowedAsJudged) {
  constexpr int Runs = 300;
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString own = DataFolder + "A-LINK.P21", ofB = LinkBeside(".P21"), priv = DataFolder + "PRIV.P21";
  {
    const test::AsUserInGroups a(ClerkA);
    ASSERT_TRUE(a.Taken() && QFile::link(Client, own));
  }
  LayLink(ofB, priv);
  ASSERT_FALSE(HasFatalFailure());
  test::SwapLoop clerk(ClerkB, {ClerkB.Gid}, {own, ofB}, test::TestHome() + "/stop-swapping");
  ASSERT_TRUE(clerk.Running) << clerk.Errors().toStdString();
  std::map<QString, int> opened;
  {
    const test::AsUserInGroups a(ClerkA);
    ASSERT_TRUE(a.Taken());
    for (int run = 0; run < Runs; ++run) {
      TestDriver driver;
      const QString client = std::exchange(Client, own);
      RunIt(run % 2 == 0 ? Step::OpenByMenu : Step::OpenAtStart);
      Client = client;
      if (FileIsOpen) ++opened[ClientFileName];
      for (const ShownBox& box : driver.Boxes)
        if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) {
          // What the open found at the name: a link not followed, or another file than judged.
          EXPECT_TRUE((box.Text.contains("The file " + own) && box.Text.contains(" is not a plain file")) ||
                      box.Text.endsWith(" changed while this command looked at it. Try again."))
              << box.Text.toStdString();
        }
      CloseClient();
    }
  }
  EXPECT_GT(clerk.Stop(), 0) << "clerk B exchanged no name";
  const int toClient = opened.count(Client) ? opened.at(Client) : 0;
  opened.erase(Client);
  EXPECT_GT(toClient, 0);
  for (const auto& [name, runs] : opened) ADD_FAILURE() << runs << " of " << Runs << " runs opened " << name.toStdString();
}

// ---- A name of a client that a posting or Close Quarter cut short left, taken by B -------

// What B lays at a name of the client: a link to A's private PRIV or to root's own file at the
// company file, a link to root's own file at the command's marker (moved aside where there is
// one), a file of B's own at the company file, a link to PRIV at the employee file, a link to
// root's own file at the working name of the command's copy of the employee file, or a link to
// a folder of B's own at the folder of the command's copies.
enum class Laid {
  LinkToPrivate,
  LinkToRootOnly,
  LinkAtMarker,
  FileOfB,
  LinkAtEmployeeFile,
  LinkAtCopysWorkingName,
  LinkAtCopiesFolder
};
// What A's command left, and how the client meets it.
enum class Meets {
  OpenAfterKilledPosting,        // opened after a posting killed once it took its restore point
  Posting,                       // posted while open
  OpenAfterHalfPosting,          // opened after a posting killed once it had written the employee file
  PostingAfterKilledBackup,      // posted after a posting killed while it wrote its copies in Backup
  OpenAfterHalfClosedQuarter,    // opened after a Close Quarter killed once it had written the employee file
  CloseQuarterAfterKilledCopies, // closed after a Close Quarter killed while it wrote its copies
};

class NameTakenBesideAPosting : public LinkedClient,
                                public testing::WithParamInterface<std::tuple<Laid, Meets, Runner>> {
protected:
  // The client's quarter, which Close Quarter marks its copies with.
  static constexpr int Quarter = 2;

  QString Marker() const { return RestoreMarkerName(Client); }
  static bool ClosesTheQuarter(Meets meets) {
    return meets == Meets::OpenAfterHalfClosedQuarter || meets == Meets::CloseQuarterAfterKilledCopies;
  }
  static bool Opens(Meets meets) {
    return meets == Meets::OpenAfterKilledPosting || meets == Meets::OpenAfterHalfPosting ||
           meets == Meets::OpenAfterHalfClosedQuarter;
  }
  // Where the command of meets keeps its copy of the client's file ending in extension.
  static QString CopyOf(Meets meets, const char* extension) {
    const QString name = QString("ACME") + extension;
    return ClosesTheQuarter(meets) ? QuarterlyFolder + QuarterMarkedName(name, Quarter) : BackupFolder + name;
  }

  // The client as A's command (of meets) leaves it when it is killed once its restore point is
  // taken: its copies, A's, as the client is, and its marker naming them and the client's
  // files, as the command writes it; where the command went on, its employee file written in
  // place after that.
  void LeaveKilledCommand(Meets meets = Meets::OpenAfterKilledPosting) {
    const test::TestUser owner{ClerkA.Uid, Office.Gid};
    QByteArray marker = ClosesTheQuarter(meets) ? "Close Quarter\n" : "Posting\n";
    for (const char* extension : {".C21", ".P21"}) {
      test::LayFileOf(CopyOf(meets, extension), Contents(NameAt(extension)), owner, 0660);
      marker += QFileInfo(CopyOf(meets, extension)).fileName().toUtf8() + "\n";
    }
    for (const auto& [word, file] :
         {std::pair{"client", NameAt(".C21")}, std::pair{"client", Client}, std::pair{"copy", CopyOf(meets, ".C21")},
          std::pair{"copy", CopyOf(meets, ".P21")}})
      marker += test::IdentityLine(word, file) + "\n";
    test::LayFileOf(Marker(), marker, owner, 0660);
    if (meets == Meets::OpenAfterKilledPosting) return;
    QFile employees(Client);
    ASSERT_TRUE(employees.open(QIODevice::ReadWrite) && employees.size() > 0);
    const qint64 last = employees.size() - 1;
    ASSERT_TRUE(employees.seek(last));
    const char byte = char(employees.read(1).at(0) ^ 1);
    ASSERT_TRUE(employees.seek(last) && employees.write(&byte, 1) == 1);
  }
  // What A's command (of meets) leaves when it is killed while it writes its copies, before its
  // restore point: the journal of the copy, and the new copy of the company file beside it.
  static void LeaveKilledCopies(Meets meets) {
    const test::TestUser owner{ClerkA.Uid, Office.Gid};
    const QString company = CopyOf(meets, ".C21");
    test::LayFileOf(company + ".qxreplace",
                    "direction ?\n0 " + QFileInfo(company).fileName().toUtf8() + "\n0 " +
                        QFileInfo(CopyOf(meets, ".P21")).fileName().toUtf8() + "\nend\n",
                    owner, 0660);
    test::LayFileOf(company + ".qxnew", Contents(SiblingFileName(DataFolder + "ACME.P21", ".C21")), owner, 0660);
  }
  // What A's command of meets left before the client meets it.
  void LeaveCommandOf(Meets meets) {
    if (Opens(meets)) LeaveKilledCommand(meets);
    else if (meets != Meets::Posting) LeaveKilledCopies(meets);
  }
  // The name at which B lays what laid is.
  QString NameTaken(Laid laid, Meets meets) const {
    switch (laid) {
    case Laid::LinkAtMarker:
      return Marker();
    case Laid::LinkAtEmployeeFile:
      return Client;
    case Laid::LinkAtCopysWorkingName:
      return CopyOf(meets, ".P21") + ".qxnew";
    case Laid::LinkAtCopiesFolder:
      return QFileInfo(CopyOf(meets, ".P21")).absolutePath();
    default:
      break;
    }
    return NameAt(".C21");
  }
  // Where B's link laid leads.
  QString LeadsTo(Laid laid) const {
    if (laid == Laid::LinkToPrivate) return DataFolder + "PRIV.C21";
    if (laid == Laid::LinkAtCopiesFolder) return Around + "b-folder";
    return laid == Laid::LinkAtEmployeeFile ? DataFolder + "PRIV.P21" : RootOnly + "secret";
  }
  // B lays what laid is at its name, which B moves aside first where something is there.
  void LayBs(Laid laid, Meets meets) {
    const QString name = NameTaken(laid, meets);
    if (QFileInfo::exists(name)) {
      const test::AsUserInGroups b(ClerkB);
      ASSERT_TRUE(b.Taken());
      ASSERT_TRUE(QFile::rename(name, name + ".aside"));
    }
    if (laid == Laid::FileOfB) return test::LayFileOf(name, "B's own", ClerkB, 0644);
    if (laid == Laid::LinkAtCopiesFolder) test::MakeFolderOf(LeadsTo(laid), ClerkB, 0777);
    LayLink(name, LeadsTo(laid));
  }
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The stop boxes the driver showed, one text (a warning's icon bits hold a stop's).
  static QString Stops(const TestDriver& driver) {
    QStringList texts;
    for (const ShownBox& box : driver.Boxes)
      if ((box.Flags & MB_ICONWARNING) == MB_ICONSTOP) texts << box.Text;
    return texts.join(" | ");
  }
  // Every box the driver showed, one text.
  static QString Told(const TestDriver& driver) {
    QStringList texts;
    for (const ShownBox& box : driver.Boxes) texts << box.Text;
    return texts.join(" | ");
  }
  // Everything in the client's Backup and Quarterly_Data folders.
  static std::map<QString, test::FileState> Copies() {
    std::map<QString, test::FileState> states = test::StatesBelow(BackupFolder);
    states.merge(test::StatesBelow(QuarterlyFolder));
    return states;
  }
};

// Each open after a posting or Close Quarter cut short (once it took its restore point, or
// once it had written the employee file), and each posting or Close Quarter (after one cut
// short while it wrote its copies), by A and by root, refuses what B laid as every other way
// in does: the link named with B and where it leads, B's file with B. No marker is called
// damaged, no command cut short where none was, no put-back told of, and no step restores the
// client, moves the marker or copies anything onto the name B took: nothing outside the client
// changes, and the client and its copies are as before.
TEST_P(NameTakenBesideAPosting, IsRefusedNamingItWithNoStepOntoIt) {
  const auto [laid, meets, runner] = GetParam();
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const test::TestUser user = runner == Runner::Root ? Root : ClerkA;
  // A link at the marker after a posting killed once it took its restore point is laid where
  // there is none, as before any posting.
  const bool killed = !(meets == Meets::OpenAfterKilledPosting && laid == Laid::LinkAtMarker);
  if (killed) LeaveCommandOf(meets);
  ASSERT_FALSE(HasFatalFailure());
  if (!Opens(meets)) {
    const test::AsUserInGroups as(user);
    RunIt(Step::DataModuleOpen);
    ASSERT_TRUE(FileIsOpen);
    ASSERT_EQ(CompanyRec.CurrentQuarter, Quarter);
  }
  LayBs(laid, meets);
  ASSERT_FALSE(HasFatalFailure());
  const auto outside = Outside(), client = TheClient(), copies = Copies();
  QString stops, told;
  {
    TestDriver driver;
    const test::AsUserInGroups as(user);
    ASSERT_TRUE(as.Taken());
    RunIt(Opens(meets)                     ? Step::OpenByMenu
          : ClosesTheQuarter(meets)        ? Step::CloseQuarter
                                           : Step::PostingWithDirectDeposit);
    CloseClient();
    stops = Stops(driver);
    told = Told(driver);
  }
  const QString clerkB = UserName(ClerkB.Uid), name = NameTaken(laid, meets);
  const QString wayOut = runner == Runner::Root ? QStringLiteral("Move it to another folder, then try again.")
                                                : "Ask " + clerkB + ", who owns it, or an administrator to remove it";
  const QString named = laid == Laid::FileOfB ? "The file " + name + " of " + clerkB + " stands where "
                        : "The file " + name + " of " + clerkB + " is not a " +
                              (laid == Laid::LinkAtCopiesFolder ? "folder" : "plain file") + ": it is a link to " +
                              LeadsTo(laid) + ". " + wayOut;
  EXPECT_TRUE(stops.contains(named)) << told.toStdString();
  for (const QString& untrue : {QStringLiteral("damaged"), QStringLiteral("Copy /"), QStringLiteral("copy /"),
                                QStringLiteral("may have been swapped"), QStringLiteral("Restore the client"),
                                QStringLiteral("File > Restore"), "ove " + Marker()})
    EXPECT_FALSE(told.contains(untrue)) << "told \"" << untrue.toStdString() << "\": " << told.toStdString();
  if (laid != Laid::FileOfB || !Opens(meets)) {
    EXPECT_FALSE(told.contains("did not finish")) << told.toStdString();
  }
  EXPECT_TRUE(Outside() == outside) << "a file outside the client changed";
  EXPECT_TRUE(TheClient() == client) << "the client changed";
  EXPECT_TRUE(Copies() == copies) << "the client's copies changed";
}

std::string NameTakenRowName(const testing::TestParamInfo<std::tuple<Laid, Meets, Runner>>& info) {
  constexpr const char* laid[] = {"LinkToPrivate",      "LinkToRootOnly",         "LinkAtMarker",      "FileOfB",
                                  "LinkAtEmployeeFile", "LinkAtCopysWorkingName", "LinkAtCopiesFolder"};
  constexpr const char* meets[] = {"OpenAfterKilledPosting",     "Posting",
                                   "OpenAfterHalfPosting",       "PostingAfterKilledBackup",
                                   "OpenAfterHalfClosedQuarter", "CloseQuarterAfterKilledCopies"};
  const auto& [what, how, runner] = info.param;
  return std::string(laid[int(what)]) + meets[int(how)] + (runner == Runner::Root ? "ByRoot" : "ByOwner");
}

INSTANTIATE_TEST_SUITE_P(Rows, NameTakenBesideAPosting,
                         testing::Combine(testing::Values(Laid::LinkToPrivate, Laid::LinkToRootOnly,
                                                          Laid::LinkAtMarker, Laid::FileOfB,
                                                          Laid::LinkAtEmployeeFile, Laid::LinkAtCopysWorkingName,
                                                          Laid::LinkAtCopiesFolder),
                                          testing::Values(Meets::OpenAfterKilledPosting, Meets::Posting,
                                                          Meets::OpenAfterHalfPosting, Meets::PostingAfterKilledBackup,
                                                          Meets::OpenAfterHalfClosedQuarter,
                                                          Meets::CloseQuarterAfterKilledCopies),
                                          testing::Values(Runner::Owner, Runner::Root)),
                         NameTakenRowName);

// Each command cut short, laid as above, is settled by the next open or run of it as any
// other: nothing B did is needed for the refusals above. The open puts the client back as it
// was before the command and says so; the command ends the copy cut short and runs.
TEST_F(NameTakenBesideAPosting, WithoutBIsPutBack) {
  for (const Meets meets : {Meets::OpenAfterKilledPosting, Meets::OpenAfterHalfPosting, Meets::PostingAfterKilledBackup,
                            Meets::OpenAfterHalfClosedQuarter, Meets::CloseQuarterAfterKilledCopies})
    for (const test::TestUser& user : {ClerkA, Root}) {
      SCOPED_TRACE(std::to_string(int(meets)) + (user.Uid == 0 ? " by root" : " by A"));
      LayOffice();
      ASSERT_FALSE(HasFatalFailure());
      const QByteArray before = Contents(Client);
      LeaveCommandOf(meets);
      ASSERT_FALSE(HasFatalFailure());
      TestDriver driver;
      const test::AsUserInGroups as(user);
      if (Opens(meets)) {
        RunIt(Step::OpenByMenu);
        EXPECT_TRUE(FileIsOpen) << Told(driver).toStdString();
        CloseClient();
        ASSERT_FALSE(driver.Boxes.empty());
        EXPECT_EQ(driver.Boxes[0].Text,
                  TildeToLineBreak(QString(ClosesTheQuarter(meets) ? "Close Quarter" : "Posting") +
                                   " of this client did not finish.~Both client files have been put back as they "
                                   "were before it began."));
        EXPECT_TRUE(Contents(Client) == before);
        EXPECT_FALSE(QFileInfo::exists(Marker()));
        continue;
      }
      RunIt(Step::DataModuleOpen);
      ASSERT_TRUE(FileIsOpen);
      driver.Boxes.clear();
      RunIt(ClosesTheQuarter(meets) ? Step::CloseQuarter : Step::PostingWithDirectDeposit);
      CloseClient();
      EXPECT_EQ(Stops(driver).toStdString(), "");
      EXPECT_TRUE(Told(driver).contains(" did not finish.")) << Told(driver).toStdString();
      EXPECT_FALSE(QFileInfo::exists(CopyOf(meets, ".C21") + ".qxreplace"));
      EXPECT_TRUE(Contents(CopyOf(meets, ".P21")) == before);
    }
}

// B's process exchanges the company file with B's link to A's private PRIV again and again
// (qx_swap_names) while A, and root, open the client that A's posting, cut short, left, each
// time anew: whatever each open finds at the name, what it says names the owner of what it
// judged, never A for B's link, never calls the client read-only nor its marker damaged, and
// nothing outside the client changes.
TEST_F(NameTakenBesideAPosting, ExchangedAgainAndAgainIsToldOfWithItsOwner) {
  constexpr int Rounds = 100; // for each of A and root
  LayOffice();
  ASSERT_FALSE(HasFatalFailure());
  const QString company = NameAt(".C21"), link = LinkBeside(".C21"), priv = DataFolder + "PRIV.C21";
  LayLink(link, priv);
  ASSERT_FALSE(HasFatalFailure());
  const auto outside = Outside();
  const QByteArray companyBytes = Contents(company), employeeBytes = Contents(Client);
  test::SwapLoop clerk(ClerkB, {ClerkB.Gid}, {company, link}, test::TestHome() + "/stop-swapping");
  ASSERT_TRUE(clerk.Running) << clerk.Errors().toStdString();
  const QString bsLink =
      "The file " + company + " of " + UserName(ClerkB.Uid) + " is not a plain file: it is a link to " + priv + ".";
  for (const test::TestUser& user : {ClerkA, Root})
    for (int round = 0; round < Rounds; ++round) {
      ASSERT_TRUE(clerk.Pause()) << clerk.Errors().toStdString();
      LeaveKilledCommand();
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(clerk.Resume()) << clerk.Errors().toStdString();
      TestDriver driver;
      {
        const test::AsUserInGroups as(user);
        ASSERT_TRUE(as.Taken());
        RunIt(Step::OpenByMenu);
        CloseClient();
      }
      for (const ShownBox& box : driver.Boxes) {
        SCOPED_TRACE(box.Text.toStdString());
        EXPECT_FALSE(box.Text.contains("is not a plain file") && !box.Text.contains(bsLink));
        for (const char* untrue : {"read-only", "damaged", "Copy /", "copy /"}) EXPECT_FALSE(box.Text.contains(untrue));
      }
    }
  ASSERT_TRUE(clerk.Pause());
  EXPECT_GT(clerk.Stop(), 0) << "clerk B exchanged no name";
  EXPECT_TRUE(Outside() == outside) << "a file outside the client changed";
  EXPECT_EQ(Contents(company), companyBytes);
  EXPECT_EQ(Contents(Client), employeeBytes);
}

// ---- A folder the user names for a command, reached through B's link -------------------------

// The commands that write where the user names a folder or a file: File > Backup into the
// office's folder bk2, File > Save As saved/COPY.P21, a PDF and an HTML export from a
// report's preview into exported/, and Transfer from last year's folder prior/, which it
// reads and copies into the data folder.
enum class Named { Backup, SaveAs, PdfExport, HtmlExport, Transfer };
constexpr Named EveryNamed[] = {Named::Backup, Named::SaveAs, Named::PdfExport, Named::HtmlExport, Named::Transfer};
const char* NameOf(Named command) {
  constexpr const char* names[] = {"Backup", "SaveAs", "PdfExport", "HtmlExport", "Transfer"};
  return names[int(command)];
}
// How B's link stands at the folder named: laid beforehand, in place of the folder B renamed
// aside, leading to A's private folder or to a folder only root may write; or exchanged with
// the folder (RENAME_EXCHANGE) again and again while the command runs, leading to A's.
enum class LinkLaid { ToPrivate, ToRootOnly, Exchanged };

class NamedFolder : public LinkedClient {
protected:
  // The folder of the office that the command names, and the file in it that it names.
  static const char* FolderOf(Named command) {
    constexpr const char* folders[] = {"bk2", "saved", "exported", "exported", "prior"};
    return folders[int(command)];
  }
  static QStringList FilesOf(Named command) {
    switch (command) {
    case Named::Backup:
      return {"ACME.P21", "ACME.C21"};
    case Named::SaveAs:
      return {"COPY.P21", "COPY.C21"};
    case Named::PdfExport:
      return {"Report.pdf"};
    case Named::HtmlExport:
      return {"Report1.html"};
    case Named::Transfer:
      break;
    }
    return {"OLD.C20", "OLD.P20"};
  }
  static inline const QByteArray PrivateMark = "A-PRIVATE", RootsMark = "ROOTS-OWN";
  QString InOffice(Named command) const { return DataFolder + FolderOf(command); }
  QString Private() const { return test::TestHome() + "/a-private"; }
  QString RootOnlyFolder() const { return QDir::cleanPath(RootOnly); }

  // The office's folders and client (LayOffice), the folder the command names in the office
  // (2770, as the office's folders), and the same names in A's private folder (0700) and in
  // root's own (0700), each of their owner's alone: last year's client for Transfer to read,
  // files at the names the other commands write.
  void LayNamed(Named command) {
    LayOffice();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(Private()).removeRecursively());
    test::MakeFolderOf(InOffice(command), Office, 02770);
    test::MakeFolderOf(Private(), ClerkA, 0700);
    // Last year's company in each folder is named for it (PrivateMark, RootsMark).
    for (const auto& [folder, owner, mode, mark] :
         {std::tuple{InOffice(command), test::TestUser{ClerkA.Uid, Office.Gid}, 0660, QByteArray("OFFICE")},
          std::tuple{Private(), ClerkA, 0600, PrivateMark}, std::tuple{RootOnlyFolder(), Root, 0600, RootsMark}}) {
      if (command == Named::Transfer) {
        test::LayFileOf(folder + "/OLD.C20", test::PriorCompany(mark), owner, mode_t(mode));
        test::LayFileOf(folder + "/OLD.P20", test::PriorEmployeeRecord({7, mark}), owner, mode_t(mode));
      } else if (folder != InOffice(command)) {
        for (const QString& file : FilesOf(command))
          test::LayFileOf(folder + "/" + file, "its owner's own", owner, mode_t(mode));
      }
    }
  }

  // Everything outside the office: all but the data folder, the program's own settings and
  // the program's folder, where the first open of a client makes its tax tables.
  std::map<QString, test::ListedEntry> OutsideTheOffice() const {
    auto listing = test::DiskListing(test::TestHome());
    std::erase_if(listing, [&](const auto& entry) {
      return entry.first.startsWith(DataFolder) || entry.first.startsWith(test::TestHome() + "/.") ||
             entry.first.startsWith(QDir::cleanPath(ProgramFolder));
    });
    return listing;
  }

  // The entries of two listings that differ, one text.
  static std::string Changed(const std::map<QString, test::ListedEntry>& before,
                             const std::map<QString, test::ListedEntry>& after) {
    QStringList changed;
    for (const auto& [path, entry] : before)
      if (const auto now = after.find(path); now == after.end() || now->second != entry) changed << path;
    for (const auto& [path, entry] : after)
      if (!before.contains(path)) changed << path;
    return changed.join(", ").toStdString();
  }

  // Runs command as the event loop runs it, with the client ACME open where it copies it,
  // the folder it names spelt folder; answers what the stop boxes said.
  QString RunNamed(Named command, const QString& folder) {
    TestDriver driver;
    switch (command) {
    case Named::Backup:
      RunIt(Step::DataModuleOpen);
      Driver().OnModal("TFrmBackup", [&](TForm& form) {
        auto& dialog = static_cast<TFrmBackupFolder&>(form);
        dialog.Path->SetText(folder);
        dialog.BtnOk->Click();
      });
      RunHandler([this] { Main->MnuBackupClick(); });
      break;
    case Named::SaveAs:
      RunIt(Step::DataModuleOpen);
      Driver().ChooseFile(folder + "/COPY.P21");
      Driver().Answer(IDOK); // to replace the copy an earlier round made
      RunHandler([this] { Main->MnuSaveAsClick(); });
      break;
    case Named::PdfExport:
    case Named::HtmlExport: {
      RegisterPreviewExports();
      QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) { w.PrintXY(1, 1, QStringLiteral("A page")); });
      QBuffer stream(&snapshot);
      stream.open(QIODevice::ReadOnly);
      TRvSystem run(nullptr);
      const auto preview = test::ShowPreview(run, stream);
      Driver().ChooseFile(folder + (command == Named::PdfExport ? "/Report.pdf" : "/Report.html"));
      RunHandler([&] {
        TestDriver::Click(command == Named::PdfExport ? *preview->BtnExportPDF : *preview->BtnExportHTML);
      });
      break;
    }
    case Named::Transfer:
      RunHandler([&] {
        TFrmTransfer transfer(Application);
        transfer.Show();
        transfer.Path->SetText(folder);
        transfer.BtnOk->Click();
        if (transfer.FileListBox->Enabled()) transfer.TransferData("OLD.C20");
      });
      break;
    }
    CloseClient();
    QStringList stops;
    for (const ShownBox& box : driver.Boxes)
      if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) stops << box.Text;
    return stops.join(" | ");
  }
  // Whether command left its files in folder.
  static bool Wrote(Named command, const QString& folder) {
    const QStringList written = command == Named::Transfer ? QStringList{"OLD.C21", "OLD.P21"} : FilesOf(command);
    return std::all_of(written.begin(), written.end(),
                       [&](const QString& file) { return QFileInfo::exists(folder + "/" + file); });
  }
};

class NamedFolderLinkedByB : public NamedFolder,
                             public testing::WithParamInterface<std::tuple<Named, Runner, LinkLaid>> {};

// B renames the folder the command names aside and lays his link there, to A's private folder
// or to root's own: the command, as A and as root, refuses, naming the link, B and where it
// leads, before it writes a byte; or B exchanges the folder with his link again and again
// while the command runs, round after round: whatever each round says, it writes only into
// the office's folder. Nothing outside the office changes, and no client is made from what
// the link leads to.
TEST_P(NamedFolderLinkedByB, IsRefusedOrWritesOnlyIntoTheRealFolder) {
  const auto [command, runner, laid] = GetParam();
  LayNamed(command);
  ASSERT_FALSE(HasFatalFailure());
  const QString named = InOffice(command), leadsTo = laid == LinkLaid::ToRootOnly ? RootOnlyFolder() : Private();
  const test::TestUser user = runner == Runner::Root ? Root : ClerkA;
  const auto outside = OutsideTheOffice();
  if (laid != LinkLaid::Exchanged) {
    {
      const test::AsUserInGroups b(ClerkB);
      ASSERT_TRUE(b.Taken());
      ASSERT_TRUE(QFile::rename(named, named + ".aside"));
    }
    LayLink(named, leadsTo);
    ASSERT_FALSE(HasFatalFailure());
    QString told;
    {
      const test::AsUserInGroups as(user);
      ASSERT_TRUE(as.Taken());
      told = RunNamed(command, named);
    }
    EXPECT_TRUE(told.contains(named) && told.contains(UserName(ClerkB.Uid)) && told.contains(leadsTo))
        << told.toStdString();
  } else {
    constexpr int Rounds = 8;
    const QString link = DataFolder + ".qxb-link";
    LayLink(link, leadsTo);
    ASSERT_FALSE(HasFatalFailure());
    test::SwapLoop clerk(ClerkB, {ClerkB.Gid}, {named, link}, test::TestHome() + "/.stop-swapping");
    ASSERT_TRUE(clerk.Running) << clerk.Errors().toStdString();
    for (int round = 0; round < Rounds; ++round) {
      const test::AsUserInGroups as(user);
      ASSERT_TRUE(as.Taken());
      static_cast<void>(RunNamed(command, named));
    }
    EXPECT_GT(clerk.Stop(), 0) << "clerk B exchanged no name";
  }
  EXPECT_EQ(Changed(outside, OutsideTheOffice()), "") << "something outside the office changed";
  QFile transferred(DataFolder + "OLD.C21");
  const QByteArray made = transferred.open(QIODevice::ReadOnly) ? transferred.readAll() : QByteArray();
  EXPECT_FALSE(made.contains(PrivateMark) || made.contains(RootsMark))
      << "a client was made from what the link leads to";
}

std::string NamedRowName(const testing::TestParamInfo<std::tuple<Named, Runner, LinkLaid>>& info) {
  constexpr const char* laid[] = {"LinkToPrivate", "LinkToRootOnly", "Exchanged"};
  const auto& [command, runner, how] = info.param;
  return std::string(NameOf(command)) + laid[int(how)] + (runner == Runner::Root ? "ByRoot" : "ByOwner");
}

INSTANTIATE_TEST_SUITE_P(Commands, NamedFolderLinkedByB,
                         testing::Combine(testing::ValuesIn(EveryNamed), testing::Values(Runner::Owner, Runner::Root),
                                          testing::Values(LinkLaid::ToPrivate, LinkLaid::ToRootOnly,
                                                          LinkLaid::Exchanged)),
                         NamedRowName);

// The links the rule lets through, for every command: A's own link in the office's folder to
// her private folder, which A names; and A's link inside her own home (0700), which only she
// may change, to a folder of hers there, which root names. Each command writes (or, for
// Transfer, reads) where the link leads, as before.
TEST_F(NamedFolder, TheUsersOwnLinkAndAClerksLinkInTheirOwnHomeAreFollowed) {
  for (const Named command : EveryNamed)
    for (const Runner runner : {Runner::Owner, Runner::Root}) {
      SCOPED_TRACE(std::string(NameOf(command)) + (runner == Runner::Root ? " by root" : " by A"));
      LayNamed(command);
      ASSERT_FALSE(HasFatalFailure());
      const QString home = test::TestHome() + "/home-a";
      const QString link = runner == Runner::Root ? home + "/linked" : DataFolder + "a-link";
      ASSERT_TRUE(QDir(home).removeRecursively());
      test::MakeFolderOf(home, ClerkA, 0700);
      {
        const test::AsUserInGroups a(ClerkA);
        ASSERT_TRUE(a.Taken() && QFile::link(Private(), link));
      }
      if (command != Named::Transfer) {
        for (const QString& file : FilesOf(command)) ASSERT_TRUE(QFile::remove(Private() + "/" + file));
      }
      QString told;
      {
        const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
        ASSERT_TRUE(as.Taken());
        told = RunNamed(command, link);
      }
      EXPECT_EQ(told.toStdString(), "");
      EXPECT_TRUE(Wrote(command, command == Named::Transfer ? DataFolder : Private()));
    }
}

// B moves the open client's employee file aside and puts his own changed copy at its name:
// File > Save As, as A and as root, refuses before it copies, naming B's file and B, as File >
// Backup does, and makes no copy.
TEST_F(NamedFolder, SaveAsRefusesAnotherUsersFileAtTheOpenClientsName) {
  for (const Runner runner : {Runner::Owner, Runner::Root}) {
    SCOPED_TRACE(runner == Runner::Root ? "by root" : "by A");
    LayNamed(Named::SaveAs);
    ASSERT_FALSE(HasFatalFailure());
    TestDriver driver;
    const test::AsUserInGroups as(runner == Runner::Root ? Root : ClerkA);
    ASSERT_TRUE(as.Taken());
    RunIt(Step::DataModuleOpen);
    ASSERT_TRUE(FileIsOpen);
    {
      const test::AsUserInGroups b(ClerkB);
      ASSERT_TRUE(b.Taken() && QFile::rename(Client, Client + ".aside"));
    }
    test::LayFileOf(Client, "B's changed copy", ClerkB, 0644);
    Driver().ChooseFile(InOffice(Named::SaveAs) + "/COPY.P21");
    RunHandler([this] { Main->MnuSaveAsClick(); });
    CloseClient();
    QStringList stops;
    for (const ShownBox& box : driver.Boxes)
      if ((box.Flags & MB_ICONSTOP) == MB_ICONSTOP) stops << box.Text;
    EXPECT_TRUE(stops.join(" | ").contains("The file " + Client + " of " + UserName(ClerkB.Uid)))
        << stops.join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(InOffice(Named::SaveAs) + "/COPY.P21"));
    EXPECT_FALSE(QFileInfo::exists(InOffice(Named::SaveAs) + "/COPY.C21"));
  }
}

} // namespace
} // namespace qx
