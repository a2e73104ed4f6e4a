// Two clerks on one shared client folder: whatever one clerk's commands write there, under
// any umask, the other clerk can open for writing, post, save and restore, because every file
// keeps the client's permissions (and the tables the first open makes, those of the program's
// folder). The tests act as the two clerks by taking their ids for
// opening and making files (which needs root; elsewhere they skip and say so).

#include "app/PayMain.h"
#include "common/FilterEdit.h"
#include "core/PayClose.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/MainWindowCase.h"
#include "fixtures/PriorYearClient.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "platform/sys/FileOps.h"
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
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <sys/stat.h>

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

// The umask of clerk A's commands.
class TwoClerks : public test::MainWindowTest, public testing::WithParamInterface<mode_t> {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
    MainWindowTest::SetUp();
    RegisterSetupWindows();
    // The shared data folder, made by whoever set up the office: every clerk may make and
    // write files in it, and the program's folders below it are made by the clerk who
    // starts first.
    ASSERT_TRUE(QDir(BackupFolder).removeRecursively() && QDir(QuarterlyFolder).removeRecursively());
    Usb = test::TestHome() + "/usb";
    Prior = test::TestHome() + "/Documents/Quillex/2020/Data/";
    ASSERT_TRUE(QDir().mkpath(Usb) && QDir().mkpath(Prior));
    CompanyData company = test::ValidCompany(5);
    company.CurrentQuarter = 2;
    company.PayDateFrom = QStringLiteral("05/01/2021");
    company.PayDateTo = QStringLiteral("05/07/2021");
    company.PayDate = QStringLiteral("05/10/2021");
    company.PayFrequencyFilter = 1;
    test::WriteClient(Client, company, {test::ValidEmployee(1, "111-22-3333"), test::ValidEmployee(2, "222-33-4444")});
    for (const auto& [name, bytes] : {std::pair{"OLD.C20", test::PriorCompany("OLD")},
                                      std::pair{"OLD.P20", test::PriorEmployeeRecord({7, "Avery"})}}) {
      QFile file(Prior + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // Every folder of the test home is open to both clerks, every file in it is 0666.
    for (const auto& [path, mode] : ModesBelow(test::TestHome()))
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0777 : 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(test::TestHome()).constData(), 0777), 0);
    Driver.Boxes.clear();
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
  void Transfer() {
    TFrmTransfer transfer(Application);
    transfer.Show();
    transfer.BtnOk->Click();
    transfer.TransferData("OLD.C20");
    EXPECT_EQ(transfer.TransferredCount, 1);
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

  const QString Client = DataFolder + "ACME.P21";
  QString Usb, Prior;
};

TEST_P(TwoClerks, WhatOneClerkWritesTheOtherOpensForWritingPostsSavesAndRestores) {
  {
    test::AsUser clerkA(test::ClerkA);
    ASSERT_TRUE(clerkA.Taken);
    const mode_t umaskBefore = ::umask(GetParam());
    StartProgram(); // makes the backup and quarterly folders
    Open(Client);
    Backup();
    Post();
    CloseQuarter();
    SaveAs(DataFolder + "Copy.P21");
    Open(Client);
    Restore();
    Main->MnuCloseClick();
    Transfer();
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
  StartProgram();
  for (const char* name : {"Copy.P21", "OLD.P21"}) Open(DataFolder + name);
  Open(Client);
  CompanyRec.Name = "Saved by B";
  FrmDataModule->RSCompany->PostRec();
  Post();
  Restore(); // A's backup
  Main->MnuCloseClick();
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

INSTANTIATE_TEST_SUITE_P(UmaskOfClerkA, TwoClerks, testing::Values(mode_t(077), mode_t(022)));

} // namespace
} // namespace qx
