// Two clerks on one shared client folder: whatever one clerk's commands write there, under
// any umask, the other clerk can open for writing, post, save and restore, because every file
// keeps the client's permissions (and the tables the first open makes, those of the program's
// folder). And a clerk who may not read the other's client finds nothing of it in what the
// other's commands write, however it lays its own files in their way. The tests act as the
// two clerks by taking their ids for opening and making files (which needs root; elsewhere
// they skip and say so).

#include "app/PayMain.h"
#include "common/FilterEdit.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/RecordSet.h"
#include "forms/FormCommands.h"
#include "forms/FormW2.h"
#include "forms/PayFormType.h"
#include "fixtures/AccessList.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/MainWindowCase.h"
#include "fixtures/PriorYearClient.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProgramFiles.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "setup/PayBackup.h"
#include "setup/PayNewFile.h"
#include "setup/PayPostDlg.h"
#include "setup/PayTransfer.h"
#include "setup/SetupCommands.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file and folder below root, with its permission bits.
std::map<QString, mode_t> ModesBelow(const QString& root) {
  std::map<QString, mode_t> modes;
  for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    modes[path] = ModeOf(path);
  }
  return modes;
}

// A shared data folder with clerk A's client ACME, whose employees are paid by direct
// deposit, a folder for its backups, last year's client OLD, and the clerks' commands on them.
class ClerkCommands : public test::MainWindowTest {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
    StartWindows();
    if (HasFatalFailure()) return;
    Client = DataFolder + "ACME.P21";
    Usb = test::TestHome() + "/usb";
    Prior = test::TestHome() + "/Documents/Quillex/2020/Data/";
    ASSERT_TRUE(QDir().mkpath(Usb) && QDir().mkpath(Prior));
    WriteTheClient();
    for (const auto& [name, bytes] : {std::pair{"OLD.C20", test::PriorCompany("OLD")},
                                      std::pair{"OLD.P20", test::PriorEmployeeRecord({7, "Avery"})}}) {
      QFile file(Prior + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    Driver.Boxes.clear();
  }

  // The main window and the setup windows, as on a first start in a shared data folder, made
  // by whoever set up the office: every clerk may make and write files in it, and the
  // program's folders below it are made by the clerk who starts first.
  void StartWindows() {
    MainWindowTest::SetUp();
    RegisterSetupWindows();
    ASSERT_TRUE(QDir(BackupFolder).removeRecursively() && QDir(QuarterlyFolder).removeRecursively());
  }
  // Writes the client at Client, whose employees are paid by direct deposit.
  void WriteTheClient() { test::WriteDirectDepositClient(Client); }

  // Gives every folder of the test home folders and every file in it files.
  static void GiveEverything(mode_t folders, mode_t files) {
    for (const auto& [path, mode] : ModesBelow(test::TestHome()))
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? folders : files), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(test::TestHome()).constData(), folders), 0);
  }

  // Starts the program again as this clerk would.
  void StartProgram() {
    Main->Close();
    Main = std::make_unique<TFrmMain>(Application);
    Main->Show();
  }
  void Open(const QString& client) {
    FrmDataModule->OpenClientFile(client);
    ASSERT_TRUE(FileIsOpen) << client.toStdString();
    EXPECT_FALSE(FrmDataModule->RSEmployee->BrowseOnly()) << client.toStdString();
  }
  void AnswerFolderDialog(const QString& className, const QString& folder) {
    Driver.OnModal(className, [folder](TForm& form) {
      auto& dialog = static_cast<TFrmBackupFolder&>(form);
      dialog.Path->SetText(folder);
      dialog.BtnOk->Click();
    });
  }
  void Backup() {
    AnswerFolderDialog("TFrmBackup", Usb);
    Main->MnuBackupClick();
  }
  void Restore() {
    AnswerFolderDialog("TFrmRestore", Usb);
    Main->MnuRestoreClick();
  }
  void Post() {
    Driver.OnModal("TFrmPostPayrollDlg", [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
    MnuPostingClick(nullptr);
  }
  void CloseQuarter() {
    Driver.Answer(IDOK);
    MnuCloseQuarterClick(nullptr);
  }
  void SaveAs(const QString& target) {
    Driver.ChooseFile(target);
    Main->MnuSaveAsClick();
  }
  // Transfers OLD; answers how many clients were transferred.
  int Transfer() {
    TFrmTransfer transfer(Application);
    transfer.Show();
    transfer.BtnOk->Click();
    transfer.TransferData("OLD.C20");
    return transfer.TransferredCount;
  }
  // Starts the program again and runs on the client every command that writes it or from
  // it: a backup, posting, Close Quarter, Save As (as Copy.P21), and a restore.
  void RunEveryCommandOnTheClient() {
    StartProgram(); // makes the backup and quarterly folders
    Open(Client);
    Backup();
    Post();
    CloseQuarter();
    SaveAs(DataFolder + "Copy.P21");
    Open(Client);
    Restore();
    Main->MnuCloseClick();
  }
  // Starts the program again, opens each of copies (in the data folder) and then the client,
  // and saves a change to the company as savedBy, posts and restores from the other clerk's
  // backup.
  void WorkOnWhatTheOtherClerkWrote(const QStringList& copies, const char* savedBy) {
    StartProgram();
    for (const QString& name : copies) Open(DataFolder + name);
    Open(Client);
    CompanyRec.Name = savedBy;
    FrmDataModule->RSCompany->PostRec();
    Post();
    Restore();
    Main->MnuCloseClick();
  }
  // Every message shown since the last call; none may be a stop.
  QStringList Told() {
    QStringList texts;
    for (const ShownBox& box : Driver.Boxes) {
      EXPECT_NE(box.Flags & MB_ICONSTOP, MB_ICONSTOP) << box.Text.toStdString();
      texts << box.Text;
    }
    Driver.Boxes.clear();
    return texts;
  }

  QString Client; // in the data folder, which the main window names as it starts
  QString Usb, Prior;
};

// The umask of clerk A's commands.
class TwoClerks : public ClerkCommands, public testing::WithParamInterface<mode_t> {
protected:
  void SetUp() override {
    ClerkCommands::SetUp();
    if (IsSkipped()) return;
    // Every folder of the test home is open to both clerks, every file in it is 0666.
    GiveEverything(0777, 0666);
  }

  // Every file the commands made or replaced keeps the client's mode (0666), every folder
  // the program made that of the data folder (0777), and the state and city tables those
  // of the program's folder (0666 for 0777); what a command leaves while it works (lock
  // files, markers, journals) is gone.
  void ExpectTheClientsModes() {
    for (const QString& table : {StateFileName, CityFileName}) EXPECT_EQ(ModeOf(table), 0666u) << table.toStdString();
    for (const QString& root : {DataFolder, Usb})
      for (const auto& [path, mode] : ModesBelow(root))
        EXPECT_EQ(mode, QFileInfo(path).isDir() ? 0777u : 0666u) << path.toStdString();
  }
};

TEST_P(TwoClerks, WhatOneClerkWritesTheOtherOpensForWritingPostsSavesAndRestores) {
  {
    test::AsUser clerkA(test::ClerkA);
    ASSERT_TRUE(clerkA.Taken);
    const mode_t umaskBefore = ::umask(GetParam());
    RunEveryCommandOnTheClient();
    EXPECT_EQ(Transfer(), 1);
    ::umask(umaskBefore);
    const QStringList told = Told();
    EXPECT_EQ(told.filter("successfully"), (QStringList{"Backup completed successfully", "File save completed successfully",
                                                        "File restore completed successfully"}));
    EXPECT_EQ(told.filter("Quarter-to-date totals have been closed.").size(), 1);
  }
  ExpectTheClientsModes();
  EXPECT_TRUE(QFileInfo::exists(BackupFolder + "ACME.P21"));
  EXPECT_TRUE(QFileInfo::exists(QuarterlyFolder + QuarterMarkedName("ACME.P21", 2)));
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "OLD.Pos"));

  test::AsUser clerkB(test::ClerkB);
  ASSERT_TRUE(clerkB.Taken);
  WorkOnWhatTheOtherClerkWrote({"Copy.P21", "OLD.P21"}, "Saved by B");
  EXPECT_EQ(Told(), QStringList{"File restore completed successfully"});
  ExpectTheClientsModes();
}

// The federal table that a first start makes in an empty program folder serves every clerk,
// whatever the umask of the clerk who started first.
TEST_P(TwoClerks, TheFederalTableAFirstStartMakesServesEveryClerk) {
  ASSERT_TRUE(QFile::remove(FederalFileName));
  {
    test::AsUser clerkA(test::ClerkA);
    ASSERT_TRUE(clerkA.Taken);
    const mode_t umaskBefore = ::umask(GetParam());
    StartProgram();
    ::umask(umaskBefore);
  }
  EXPECT_EQ(Told(), QStringList{});
  EXPECT_EQ(ModeOf(FederalFileName), 0666u);
  test::AsUser clerkB(test::ClerkB);
  ASSERT_TRUE(clerkB.Taken);
  StartProgram();
  EXPECT_EQ(Told(), QStringList{});
}

// A program folder that its installer keeps to itself (0755), without the state and city
// tables yet: a clerk's File > New says once which folder and tables, and who can mend
// them, and goes no further.
TEST_P(TwoClerks, NewClientWhereTheTablesCannotBeMadeSaysOnceWhoCanMendTheFolder) {
  const QString program = test::TestProgramFolder();
  for (const char* table : {"/QUILLEX.ST", "/QUILLEX.CIT"}) ASSERT_TRUE(QFile::remove(program + table));
  ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
  test::AsUser clerkA(test::ClerkA);
  ASSERT_TRUE(clerkA.Taken);
  Driver.OnModal("TFrmNewFileDlg", [](TForm& form) {
    auto& dialog = static_cast<TFrmNewFileDlg&>(form);
    dialog.NewFileName->SetText("Acme");
    dialog.BtnOk->Click();
  });
  Driver.ShownForms.clear();
  Main->MnuNew->Click();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            "The state and city tax tables QUILLEX.ST and QUILLEX.CIT, which every clerk shares, cannot be made in "
            "the program's folder " + program + " (" + SystemErrorText(EACCES) + ").\r\rAsk whoever installed the "
            "program to give the clerks permission to write in that folder, then try again.");
  Driver.Boxes.clear();
  EXPECT_FALSE(FileIsOpen);
  EXPECT_EQ(Driver.ShownForms, std::vector<QString>{"TFrmNewFileDlg"}); // no Company window
  for (const char* name : {"Acme.P21", "Acme.C21", "KEM PAYROLL.P21", "KEM PAYROLL.C21"})
    EXPECT_FALSE(QFileInfo::exists(DataFolder + name)) << name;
}

// Clerk A's client lies in A's own data folder, in A's private group (0660), and A saves
// it, under either umask, as a copy into the office's group folder (setgid, 2770): the copy
// takes the folder's group with the client's bits, and clerk B opens it.
TEST_P(TwoClerks, ACopySavedIntoASetgidGroupFolderIsTheGroupsAndTheOtherClerkOpensIt) {
  constexpr gid_t PrivateGroupOfA = 40011;
  for (const QString& file : {Client, DataFolder + "ACME.C21"})
    ASSERT_TRUE(test::GiveTo(file, {test::ClerkA.Uid, PrivateGroupOfA}, 0660));
  const QString office = test::TestHome() + "/office";
  ASSERT_TRUE(QDir().mkpath(office));
  ASSERT_EQ(::chown(QFile::encodeName(office).constData(), 0, test::ClerkA.Gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(office).constData(), 02770), 0);
  {
    test::AsUser clerkA(test::ClerkA);
    ASSERT_TRUE(clerkA.Taken);
    const mode_t umaskBefore = ::umask(GetParam());
    StartProgram();
    Open(Client);
    SaveAs(office + "/ACME.P21");
    Main->MnuCloseClick();
    ::umask(umaskBefore);
  }
  EXPECT_EQ(Told(), QStringList{"File save completed successfully"});
  for (const char* name : {"ACME.P21", "ACME.C21"}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(office + "/" + name).constData(), &st), 0) << name;
    EXPECT_EQ(st.st_gid, test::ClerkA.Gid) << name;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
  }
  test::AsUser clerkB(test::ClerkB);
  ASSERT_TRUE(clerkB.Taken);
  StartProgram();
  Open(office + "/ACME.P21");
  EXPECT_EQ(Told(), QStringList{});
}


// A client of clerk A's own group whose access list lets clerk B in by name: every command B
// runs on it (a backup, posting, Close Quarter, Save As, a restore) leaves A's client, B's
// copy of it and B's backup for A to open for writing, post and restore from.
TEST_F(ClerkCommands, WhatTheUserAClientsListLetsInWritesItsOwnerStillWorksOn) {
  constexpr gid_t PrivateGroupOfA = 40011;
  GiveEverything(0777, 0666);
  const QByteArray list = "u::rw-,u:" + QByteArray::number(test::ClerkB.Uid) + ":rw-,g::---,m::rw-,o::---";
  for (const QString& file : {Client, DataFolder + "ACME.C21"}) {
    ASSERT_TRUE(test::GiveTo(file, {test::ClerkA.Uid, PrivateGroupOfA}, 0600));
    if (!test::GiveAccessList(file, list.constData())) GTEST_SKIP() << "this file system keeps no access lists";
  }
  {
    test::AsUser clerkB(test::ClerkB);
    ASSERT_TRUE(clerkB.Taken);
    RunEveryCommandOnTheClient();
    EXPECT_EQ(Told().filter("successfully"), (QStringList{"Backup completed successfully",
                                                          "File save completed successfully",
                                                          "File restore completed successfully"}));
  }
  test::AsUser clerkA({test::ClerkA.Uid, PrivateGroupOfA});
  ASSERT_TRUE(clerkA.Taken);
  WorkOnWhatTheOtherClerkWrote({"Copy.P21"}, "Saved by A");
  EXPECT_EQ(Told(), QStringList{"File restore completed successfully"});
}

// Who made the folders for the copies of the README's office: the clerk who started first, or
// root, as the README's set-up does, and as its step for a clerk who leaves leaves them.
enum class FoldersMadeBy { ClerkA, ClerkB, Root };

// The README's office: a group folder (setgid, 2770) whose clients are the group's (0660).
// Each clerk posts and closes a quarter on a client of their own and on the other's, the
// folders for the copies made as the parameter says.
class OfficeClerks : public ClerkCommands, public testing::WithParamInterface<FoldersMadeBy> {
protected:
  void SetUp() override {
    ClerkCommands::SetUp();
    if (IsSkipped()) return;
    if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
    GiveEverything(0777, 0666);
    ASSERT_EQ(::chown(QFile::encodeName(DataFolder).constData(), 0, test::OfficeClerkA.Gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(DataFolder).constData(), 02770), 0);
    for (const char* extension : {".P21", ".C21"}) {
      ASSERT_TRUE(QFile::copy(DataFolder + "ACME" + extension, DataFolder + "BETA" + extension));
      ASSERT_TRUE(test::GiveTo(DataFolder + "ACME" + extension, test::OfficeClerkA, 0660));
      ASSERT_TRUE(test::GiveTo(DataFolder + "BETA" + extension, test::OfficeClerkB, 0660));
    }
  }
};

TEST_P(OfficeClerks, EachClerkPostsAndClosesAQuarterOnTheirOwnClientAndTheOthersWhoeverMadeTheFolders) {
  const bool bFirst = GetParam() == FoldersMadeBy::ClerkB;
  const test::TestUser first = bFirst ? test::OfficeClerkB : test::OfficeClerkA;
  const test::TestUser second = bFirst ? test::OfficeClerkA : test::OfficeClerkB;
  if (GetParam() == FoldersMadeBy::Root) {
    for (const QString& folder : {BackupFolder, QuarterlyFolder})
      ASSERT_TRUE(QDir().mkpath(folder) && test::GiveTo(folder, {0, test::OfficeClerkA.Gid}, 02770));
  }
  for (const test::TestUser& clerk : {first, second}) {
    test::AsUser as(clerk);
    ASSERT_TRUE(as.Taken);
    StartProgram(); // the first start makes the folders for the copies
    for (const char* name : {"ACME.P21", "BETA.P21"}) {
      Open(DataFolder + name);
      Post();
      CloseQuarter();
      Main->MnuCloseClick();
      EXPECT_EQ(Told().filter("Quarter-to-date totals have been closed.").size(), 1) << name; // and no stop
    }
  }
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(BackupFolder).constData(), &st), 0);
  EXPECT_EQ(st.st_uid, GetParam() == FoldersMadeBy::Root ? 0 : first.Uid);
  for (const char* name : {"ACME.P21", "BETA.P21"}) {
    EXPECT_TRUE(QFileInfo::exists(BackupFolder + name)) << name;
    EXPECT_TRUE(QFileInfo::exists(QuarterlyFolder + QuarterMarkedName(name, 2))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(FoldersMade, OfficeClerks,
                         testing::Values(FoldersMadeBy::ClerkA, FoldersMadeBy::ClerkB, FoldersMadeBy::Root),
                         [](const testing::TestParamInfo<FoldersMadeBy>& info) {
                           return info.param == FoldersMadeBy::ClerkA   ? "ByClerkA"
                                  : info.param == FoldersMadeBy::ClerkB ? "ByClerkB"
                                                                        : "ByRoot";
                         });

// Clerk A's private client (0600, of A's own group) whose list lets office clerk B in, in a
// folder of A's whose list lets B in too; the clerks hold their groups and start the program
// with umask 007. B starts first, which makes the folders for the copies, and posts it; A
// then restores the client from B's copies. The client keeps its very files, with its owner,
// group, mode and list, B's entry among them; then each clerk posts and closes a quarter on
// it, in the order the parameter names first.
class ListClientRestored : public ClerkCommands, public testing::WithParamInterface<bool> {};

TEST_P(ListClientRestored, FromTheOtherClerksBackupKeepsItsAccessAndBothClerksWorkOn) {
  if (!test::OfficeClerksKnown()) GTEST_SKIP() << "the office clerks' accounts cannot be made here";
  const test::TestUser clerkA{test::OfficeClerkA.Uid, test::OwnGroupOfOfficeClerkA}, clerkB = test::OfficeClerkB;
  const mode_t umask = ::umask(007);
  const auto restoreUmask = qScopeGuard([umask] { ::umask(umask); });
  GiveEverything(0777, 0666);
  const QByteArray b = QByteArray::number(clerkB.Uid);
  ASSERT_TRUE(test::GiveTo(DataFolder, clerkA, 0700));
  if (!test::GiveAccessList(DataFolder, ("u::rwx,u:" + b + ":rwx,g::---,m::rwx,o::---").constData()))
    GTEST_SKIP() << "this file system keeps no access lists";
  const QStringList files{DataFolder + "ACME.C21", Client};
  for (const QString& file : files) {
    ASSERT_TRUE(test::GiveTo(file, clerkA, 0600));
    ASSERT_TRUE(test::GiveAccessList(file, ("u::rw-,u:" + b + ":rw-,g::---,m::rw-,o::---").constData()));
  }
  const auto accessOf = [&] { return test::FilesAndAccess(files); };
  const QStringList before = accessOf();
  {
    const test::InGroupsOf groups(clerkB);
    test::AsUser as(clerkB);
    ASSERT_TRUE(groups.Taken && as.Taken);
    StartProgram(); // makes the folders for the copies, letting in whom the folder lets in
    Open(Client);
    Post();
    Main->MnuCloseClick();
    EXPECT_EQ(Told(), QStringList{});
  }
  {
    const test::InGroupsOf groups(test::OfficeClerkA);
    test::AsUser as(clerkA);
    ASSERT_TRUE(groups.Taken && as.Taken);
    StartProgram();
    Open(Client);
    AnswerFolderDialog("TFrmRestore", BackupFolder);
    Main->MnuRestoreClick();
    Main->MnuCloseClick();
    EXPECT_EQ(Told(), QStringList{"File restore completed successfully"});
  }
  EXPECT_EQ(accessOf(), before);
  for (const test::TestUser& clerk : GetParam() ? std::vector{clerkA, clerkB} : std::vector{clerkB, clerkA}) {
    SCOPED_TRACE(clerk.Uid);
    const test::InGroupsOf groups(clerk.Uid == clerkA.Uid ? test::OfficeClerkA : clerk);
    test::AsUser as(clerk);
    ASSERT_TRUE(groups.Taken && as.Taken);
    StartProgram();
    Open(Client);
    Post();
    CloseQuarter();
    Main->MnuCloseClick();
    EXPECT_EQ(Told().filter("Quarter-to-date totals have been closed.").size(), 1);
  }
  EXPECT_EQ(accessOf(), before);
}

INSTANTIATE_TEST_SUITE_P(FirstAfterTheRestore, ListClientRestored, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ClerkA" : "ClerkB"; });

INSTANTIATE_TEST_SUITE_P(UmaskOfClerkA, TwoClerks, testing::Values(mode_t(077), mode_t(022)));

// Clerk B, a neighbour who may not be trusted, may make files in the folders of clerk A's
// client but may not read the client (0600). B lays files of its own where A's commands
// write (0666, held open): first at their targets and working names before A starts, then,
// while A works, at every working name as soon as it is free, and links to a private file of
// A's in place of the Transfer's temporary files. The parameter is the mode of the shared
// folders (the data folder and the backup folder).
class UntrustedClerk : public ClerkCommands, public testing::WithParamInterface<mode_t> {
protected:
  void SetUp() override {
    ClerkCommands::SetUp();
    if (IsSkipped()) return;
    // The settings and the program's folder serve both clerks; the files of A's clients,
    // this year's and last year's, are A's alone.
    GiveEverything(0777, 0666);
    for (const QString& folder : {DataFolder, Usb}) {
      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, test::ClerkA.Gid), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), GetParam()), 0);
    }
    for (const QString& folder : {DataFolder, Prior})
      for (const auto& [path, mode] : ModesBelow(folder)) ASSERT_TRUE(test::GiveTo(path, test::ClerkA, 0600));
    const QString home = test::TestHome() + "/home-of-a";
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(test::GiveTo(home, test::ClerkA, 0700));
    QFile secret(Secret = home + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly) && secret.write(SecretText) == SecretText.size());
    secret.close();
    ASSERT_TRUE(test::GiveTo(Secret, test::ClerkA, 0600));
  }
  void TearDown() override {
    for (const int fd : Planted) ::close(fd);
    ClerkCommands::TearDown();
  }

  // Where A's commands write: the targets of its copies, and beside the client the
  // direct-deposit file, the lists and the marker of a posting or quarter closing.
  QStringList Targets() const {
    QStringList targets;
    for (const QString& name : {QStringLiteral("ACME.P21"), QStringLiteral("ACME.C21")})
      targets << Usb + "/" + name << BackupFolder + name << QuarterlyFolder + QuarterMarkedName(name, 2);
    return targets;
  }
  // The names a command writes under before a file takes its target's name.
  static QStringList WorkingNames(const QString& target) {
    return {target + ".qxcopy", target + ".qxnew", target + ".qxnew.qxcopy", target + ".qxreplace.part"};
  }

  // Makes path as B, 0666, and holds it open; false when something is there already. Only
  // the latest files are held, so that the process keeps descriptors for A's commands: the
  // older ones are checked as they are let go.
  bool Plant(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    EXPECT_EQ(::fchmod(fd, 0666), 0);
    Planted.push_back(fd);
    if (Planted.size() > MostHeld) {
      ExpectEmpty(Planted.front());
      ::close(Planted.front());
      Planted.erase(Planted.begin());
    }
    return true;
  }
  static void ExpectEmpty(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "a file of B's received bytes";
  }
  // Puts a link to A's private file in place of each of the Transfer's temporary files.
  void LinkTransferFiles() {
    for (const QString& name : QDir(DataFolder).entryList({"transfer-*"}, QDir::Files | QDir::System)) {
      const QByteArray path = QFile::encodeName(DataFolder + name), link = path + ".b";
      if (::symlink(QFile::encodeName(Secret).constData(), link.constData()) == 0 &&
          ::rename(link.constData(), path.constData()) != 0)
        ::unlink(link.constData());
    }
  }

  // None of B's files has received a byte, no other file below the shared folders can be
  // read or written by anyone but its owner, nor is it B's, and A's private file is as it was.
  void ExpectNothingReachedB() {
    for (const int fd : Planted) ExpectEmpty(fd);
    for (const QString& root : {DataFolder, Usb})
      for (const auto& [path, mode] : ModesBelow(root)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (st.st_uid == test::ClerkB.Uid) EXPECT_TRUE(S_ISLNK(st.st_mode) || st.st_size == 0) << path.toStdString();
        else EXPECT_EQ(mode & 077, 0u) << path.toStdString() << " of " << st.st_uid << ": " << std::oct << mode;
      }
    QFile secret(Secret);
    EXPECT_TRUE(secret.open(QIODevice::ReadOnly) && secret.readAll() == SecretText);
  }

  // A's commands on the client, each while the client is open, then the Transfer of OLD.
  // B's files may refuse any of them: each runs as the event loop runs a menu command, so
  // that a refusal is shown as a stop box.
  void RunCommands() {
    RunHandler([this] { FrmDataModule->OpenClientFile(Client); });
    for (void (UntrustedClerk::*command)() :
         {&UntrustedClerk::Backup, &UntrustedClerk::Post, &UntrustedClerk::CloseQuarter, &UntrustedClerk::Restore})
      if (FileIsOpen) RunHandler([this, command] { (this->*command)(); });
    if (FileIsOpen) RunHandler([this] { Main->MnuCloseClick(); });
    for (const char* name : {"OLD.C21", "OLD.P21"}) QFile::remove(DataFolder + name);
    RunHandler([this] { Transfer(); });
  }

  static constexpr std::size_t MostHeld = 256;
  QString Secret;
  const QByteArray SecretText = "A's own secret";
  std::vector<int> Planted; // B's files, held open
};

TEST_P(UntrustedClerk, NothingOfTheClientReachesTheFilesItLaysInTheWay) {
  {
    test::AsUser clerkA(test::ClerkA);
    ASSERT_TRUE(clerkA.Taken);
    StartProgram(); // makes the backup and quarterly folders
  }
  {
    test::AsUser clerkB(test::ClerkB);
    for (const QString& target : Targets())
      for (const QString& path : QStringList{target, target + ".qxcopy"}) ASSERT_TRUE(Plant(path)) << path.toStdString();
    for (const char* name : {"ACME.txt", "OLD.Dep", "OLD.Pos"}) ASSERT_TRUE(Plant(DataFolder + name)) << name;
  }
  const mode_t umaskBefore = ::umask(022);
  {
    test::AsUser clerkA(test::ClerkA);
    RunCommands();
    // B's files at the copies' names are never written into nor replaced: File > Backup,
    // posting and Close Quarter are refused, each naming them with B, and leave them.
    QStringList refusals;
    for (const ShownBox& box : Driver.Boxes)
      if (box.Text.contains(" stand where this command writes its copies of the client")) refusals << box.Text;
    Driver.Boxes.clear();
    EXPECT_EQ(refusals.size(), 3) << refusals.join(" | ").toStdString();
    for (const QString& target : Targets())
      EXPECT_TRUE(refusals.join(" ").contains(target)) << target.toStdString();
    EXPECT_TRUE(QFileInfo::exists(DataFolder + "OLD.P21"));
    EXPECT_TRUE(QFileInfo::exists(DataFolder + "ACME.txt"));
  }
  ExpectNothingReachedB();
  {
    // B moves them away, as the refusals ask.
    test::AsUser clerkB(test::ClerkB);
    for (const QString& target : Targets())
      for (const QString& path : QStringList{target, target + ".qxcopy"}) QFile::remove(path);
  }

  // B's files where copies together keep their new copies while they are written are no
  // leftovers of the program's for A's client: they stay, and each command that would remove
  // them is refused, naming them with B.
  QStringList laid;
  {
    test::AsUser clerkB(test::ClerkB);
    for (const QString& target : Targets()) {
      laid << target + ".qxnew.qxcopy";
      ASSERT_TRUE(Plant(laid.back())) << laid.back().toStdString();
    }
  }
  {
    test::AsUser clerkA(test::ClerkA);
    RunCommands();
  }
  QStringList refusals;
  for (const ShownBox& box : Driver.Boxes)
    if (box.Text.contains(" where this command keeps its working files")) refusals << box.Text;
  Driver.Boxes.clear();
  EXPECT_EQ(refusals.size(), 3) << refusals.join(" | ").toStdString(); // File > Backup, posting, Close Quarter
  for (const QString& path : laid) {
    EXPECT_TRUE(IsPlainFile(path)) << path.toStdString();
    EXPECT_TRUE(refusals.join(" ").contains(path)) << path.toStdString();
  }
  ExpectNothingReachedB();

  // Now B makes every working name again as soon as it is free, while A works. The thread
  // is stopped and joined however this block is left.
  {
    QStringList names;
    for (const QString& target : Targets() + QStringList{Client, SiblingFileName(Client, ".C21"), DataFolder + "OLD.P21",
                                                         DataFolder + "OLD.C21"})
      names << WorkingNames(target);
    names << Client + ".qxrestore.part" << Client + ".qxheads.part";
    std::jthread neighbour([this, names](const std::stop_token& stop) {
      test::AsUser clerkB(test::ClerkB);
      while (!stop.stop_requested()) {
        for (const QString& name : names) Plant(name);
        LinkTransferFiles();
      }
    });
    test::AsUser clerkA(test::ClerkA);
    RunCommands();
  }
  ::umask(umaskBefore);
  // B's files may refuse any command in any way; what matters is what they received.
  Driver.Boxes.clear();
  Driver.Unexpected.clear();
  ExpectNothingReachedB();
}

INSTANTIATE_TEST_SUITE_P(SharedFolders, UntrustedClerk, testing::Values(mode_t(0777), mode_t(02770)));

// A clerk of the README's office at work on its shared folder and the program's folder, which
// the office check (OfficeSection_check.sh) names when it runs these tests as that clerk
// (QX_OFFICE_FOLDER, QX_OFFICE_PROGRAM); elsewhere they skip. The client is PAY.P21 there,
// its copies kept in the folder's Backup/ and Quarterly_Data/, where File > Backup writes too.
class OfficeClerk : public ClerkCommands {
protected:
  void SetUp() override {
    const QString office = qEnvironmentVariable("QX_OFFICE_FOLDER");
    const QString program = qEnvironmentVariable("QX_OFFICE_PROGRAM");
    if (office.isEmpty() || program.isEmpty()) GTEST_SKIP() << "only the README's office check names an office";
    ASSERT_TRUE(qputenv("QUILLEX_PROGRAM_DIR", QFile::encodeName(program)));
    StartWindows();
    if (HasFatalFailure()) return;
    RegisterFormWindows();
    Client = office + "/PAY.P21";
    Usb = office + "/Backup";
    Driver.Boxes.clear();
  }
  void TearDown() override {
    if (Main) ClerkCommands::TearDown(); // a skipped test has started no window
  }

  // Prints every employee's W-2 (the employee copies, Print All) to the preview, through the
  // tax-form project in the program's folder; what the preview showed.
  QByteArray PrintW2s() {
    QByteArray shown;
    Driver.OnModal("TFrmFormType", [](TForm& form) {
      auto& type = static_cast<TFrmFormType&>(form);
      type.RbEmployee->SetChecked(true);
      TestDriver::Click(*type.BtnOk);
    });
    Driver.OnModal("TFrmW2", [&](TForm& form) {
      auto& w2 = static_cast<TFrmW2&>(form);
      w2.FW2Checked.assign(w2.FW2Checked.size(), true);
      w2.UpdatePrintAll();
      const test::ReportCapture run(Driver, [&] { TestDriver::Click(*w2.BtnPrintAll); });
      shown = run.Snapshot;
      TestDriver::Click(*w2.BtnClose);
    });
    auto* menu = dynamic_cast<TMenuItem*>(Main->FindComponent("MnuFormW2"));
    if (menu) menu->Click();
    EXPECT_TRUE(menu);
    return shown;
  }
};

// Before a clerk leaves: the clerk makes the client, backs it up into the folder's Backup/ and
// posts it, so that its files and copies there, and the tables the first open makes in the
// program's folder, are that clerk's.
TEST_F(OfficeClerk, DISABLED_MakesTheClientBacksItUpAndPostsIt) {
  WriteTheClient();
  StartProgram();
  Open(Client);
  Backup();
  Post();
  Main->MnuCloseClick();
  EXPECT_EQ(Told().filter("successfully"), QStringList{"Backup completed successfully"});
}

// After that clerk has left: another posts the client, closes the quarter, backs it up,
// restores it and prints its W-2s, on what the one who left made.
TEST_F(OfficeClerk, DISABLED_PostsClosesTheQuarterBacksUpRestoresAndPrintsW2s) {
  StartProgram();
  Open(Client);
  Post();
  CloseQuarter();
  Backup();
  Restore();
  EXPECT_FALSE(PrintW2s().isEmpty());
  Main->MnuCloseClick();
  const QStringList told = Told();
  EXPECT_EQ(told.filter("successfully"),
            (QStringList{"Backup completed successfully", "File restore completed successfully"}));
  EXPECT_EQ(told.filter("Quarter-to-date totals have been closed.").size(), 1);
}

// A client that another clerk gave a second name, opened through this clerk's data folder (the
// link to the shared folder), is refused as it opens, with the command that an administrator
// runs, which the office check runs as root; the refusal is written on the test's output.
TEST_F(OfficeClerk, DISABLED_IsRefusedOpeningAClientWithASecondName) {
  StartProgram();
  FrmDataModule->OpenClientFile(Client);
  EXPECT_FALSE(FileIsOpen);
  QStringList refusals;
  for (const ShownBox& box : Driver.Boxes)
    if (box.Text.contains("has a second name")) refusals << QString(box.Text).replace('\r', ' ').replace('\n', ' ');
  Driver.Boxes.clear();
  ASSERT_EQ(refusals.size(), 1) << refusals.join(" | ").toStdString();
  std::printf("Refused: %s\n", refusals.front().toLocal8Bit().constData());
}

// After a clerk who left laid a marker of a command cut short and its copies beside this
// clerk's private client (QX_OFFICE_CLIENT, in the office), for himself alone or for the group
// to read, a backup of it in a folder of his (QX_OFFICE_BACKUP), and a help page in the
// program's folder: the client opens with nothing put back, or is refused, nothing put back;
// File > Restore from his folder writes nothing into it; and his help page is not the
// program's own. The office check compares the client's bytes before and after.
TEST_F(OfficeClerk, DISABLED_OpensRestoresAndAsksForHelpOnAPrivateClient) {
  Client = qEnvironmentVariable("QX_OFFICE_FOLDER") + "/" + qEnvironmentVariable("QX_OFFICE_CLIENT") + ".P21";
  Usb = qEnvironmentVariable("QX_OFFICE_BACKUP");
  StartProgram();
  FrmDataModule->OpenClientFile(Client);
  QStringList said;
  for (const ShownBox& box : Driver.Boxes) said << box.Text;
  Driver.Boxes.clear();
  EXPECT_TRUE(said.filter("completed").isEmpty()) << said.join(" | ").toStdString();
  if (FileIsOpen) {
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    std::string refusal;
    try {
      Restore();
    } catch (const std::exception& error) {
      refusal = error.what();
    }
    EXPECT_NE(refusal.find("may write"), std::string::npos) << refusal;
    Main->MnuCloseClick();
  }
  EXPECT_TRUE(Told().filter("completed").isEmpty());
  EXPECT_EQ(CheckProgramFile(ProgramFolderPath(), "Help/1.html").Found, ProgramFileFound::Foreign);
}

} // namespace
} // namespace qx
