/*
 * Runs start-up and close of the main window and checks what they leave in globals, controls,
 * stored settings and files. A test prepares settings, files or parameters as it needs, calls
 * Start to build and show the window, then reads the results and what TestDriver recorded. Tests
 * about saving also call Close, since that is when settings are written back. The globals outlive
 * a single test, so the fixture resets the program state before each one.
 */
#include "app/PayMain.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "report/project/RvClass.h"
#include "report/project/RvProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace qx {
namespace {

// The main window and data module as the program entry creates them, on a first run.
class StartupTest : public testing::Test {
protected:
  // Params is emptied so that no client file is opened at start unless a test names one. A test
  // that needs other parameters sets them before Start.
  void SetUp() override {
    test::ResetProgramState();
    Application->Params.clear();
    Application->Title = "Quillex 2021";
  }
  // The window goes before the data module, the reverse of their creation. The check comes last so
  // that it also covers anything recorded while they are destroyed.
  void TearDown() override {
    Main.reset();
    DataModule.reset();
    EXPECT_TRUE(Driver.Unexpected.empty());
  }
  // Show comes last, so that the data module exists and FrmDataModule points to it before any code
  // that showing the window runs. FrmDataModule does not own the module; the fixture does. On a
  // second call in one test, the new data module is built before the old one is destroyed.
  void Start() {
    Main = std::make_unique<TFrmMain>(Application);
    DataModule = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = DataModule.get();
    Main->Show();
  }
  static QString Documents() { return test::TestHome() + "/Documents"; }
  // The key is relative to the program's 2021 settings, and passing true creates it, as no start
  // has made it yet. A failed ASSERT leaves only this helper: the test is marked as failed but
  // runs on.
  static void WriteSetting(const QString& key, const std::function<void(TRegistry&)>& write) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\" + key, true));
    write(reg);
  }

  // Declared first and so destroyed last: the driver outlives the window and the data module even
  // where TearDown did not release them.
  TestDriver Driver;
  std::unique_ptr<TFrmMain> Main;
  std::unique_ptr<TFrmDataModule> DataModule;
};

TEST_F(StartupTest, FirstRunCreatesFoldersSettingsAndFederalTable) {
  Start();
  for (const char* folder : {"/Quillex/2021/Data", "/Quillex/2021/Data/Backup", "/Quillex/2021/Data/Quarterly_Data"})
    EXPECT_TRUE(QFileInfo(Documents() + folder).isDir()) << folder;
  // Folder globals end in a slash, so file names are appended to them directly, as in
  // TemplateFileName below.
  EXPECT_EQ(DataFolder, Documents() + "/Quillex/2021/Data/");
  EXPECT_EQ(ProgramFolder, test::TestProgramFolder() + "/");
  // Start-up also makes the program folder the current directory. currentPath gives no trailing
  // slash, hence the one added here.
  EXPECT_EQ(QDir::currentPath() + "/", ProgramFolder);
  EXPECT_EQ(TemplateFileName, DataFolder + "KEM PAYROLL.P21");

  TRegistry reg;
  // Passing false opens the key without creating it, so a key that start-up failed to write makes
  // the test fail here.
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Splash", false));
  EXPECT_TRUE(reg.ReadBool("Display"));
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\TaxPayments", false));
  EXPECT_FALSE(reg.ReadString("Federal").isEmpty());
  EXPECT_EQ(FederalPaymentAddress, reg.ReadString("Federal"));
  EXPECT_EQ(reg.ReadString("State"), "");
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", false));
  EXPECT_EQ(reg.ReadInteger("ScalingPct"), 100);

  QFile federal(ProgramFolder + "QUILLEX.FTT");
  ASSERT_TRUE(federal.open(QIODevice::ReadOnly));
  EXPECT_EQ(federal.readAll(), QByteArray(760, '\0'));

  EXPECT_EQ(DataModule->DuzoProject->ProjectFile(), ProgramFolder + "TAXFORMS.ZUV");

  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64");
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "No Client File Open");
  EXPECT_TRUE(Main->MessagePanel->Visible());
  EXPECT_FALSE(Main->ScrollBox->Visible());
  EXPECT_FALSE(Main->MnuRecentClients->Enabled());
  // The list has ten slots even when no file is known; unused ones hold empty strings.
  EXPECT_EQ(RecentFileList.size(), 10);

  // Closing the first run leaves every start-up key with its values.
  Main->Close();
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\RecentFiles", false));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reg.ReadString(QString::number(i)), "") << i;
  // An empty string read back does not prove that the value was stored, so its existence is
  // checked separately. The last slot stands for the whole list.
  EXPECT_TRUE(reg.ValueExists("9"));
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Splash", false));
  EXPECT_TRUE(reg.ReadBool("Display"));
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\TaxPayments", false));
  EXPECT_EQ(reg.ReadString("Federal"), FederalPaymentAddress);
  EXPECT_TRUE(reg.ValueExists("State"));
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", false));
  EXPECT_EQ(reg.ReadInteger("ScalingPct"), 100);
}

// The report project the data module opens reads every component and data-view class the
// program ships.
TEST_F(StartupTest, ReportComponentClassesAreRegisteredAtStart) {
  Start();
  for (const char* name : {"TDuzoText", "TDuzoSection", "TDuzoPageNumInit", "TDuzoCode39BarCode",
                           "TDuzoDataText", "TDuzoDataBand", "TDuzoLine", "TDuzoDataView", "TDuzoDriverDataView",
                           "TDuzoSQLDataView"})
    EXPECT_NE(DuzoClassRegistry().Find(name), nullptr) << name;
  EXPECT_EQ(FindClassModule("TDuzoBitmap"), "RvCsStd");
}

TEST_F(StartupTest, AccountWithoutADocumentsFolderGetsOne) {
  // Documents itself is removed, not just the program's folders in it, so start-up has to create
  // every level of the path.
  ASSERT_TRUE(QDir(Documents()).removeRecursively());
  Start();
  EXPECT_TRUE(QFileInfo(Documents() + "/Quillex/2021/Data/Backup").isDir());
  EXPECT_TRUE(QFileInfo(Documents() + "/Quillex/2021/Data/Quarterly_Data").isDir());
}

TEST_F(StartupTest, WelcomeWindowShowsForOneSecondUnlessDisplayIsOff) {
  Start();
  EXPECT_EQ(Driver.ShownForms, (std::vector<QString>{"TFrmMain", "TFrmWelcome"}));
  EXPECT_EQ(Driver.Delays, std::vector<int>{1000});
  // The first window must be gone before the second start, and the records are cleared so that
  // they hold the second start alone. The first start stored Display as true; the setting written
  // below replaces it.
  Main.reset();

  Driver.ShownForms.clear();
  Driver.Delays.clear();
  WriteSetting("Splash", [](TRegistry& r) { r.WriteBool("Display", false); });
  Start();
  EXPECT_EQ(Driver.ShownForms, std::vector<QString>{"TFrmMain"});
  EXPECT_TRUE(Driver.Delays.empty());
}

TEST_F(StartupTest, MainWindowHasItsFixedSize) {
  Start();
  EXPECT_EQ(Main->Width(), 650);
  EXPECT_EQ(Main->Height(), 515);
  // The frame and menu take 22 of the width (650 - 628) and 65 of the height (515 - 450).
  EXPECT_EQ(Main->ClientWidth(), 628);
  EXPECT_EQ(Main->ClientHeight(), 450);
  // A request for a larger size must leave the window as it was.
  Main->SetBounds(0, 0, 800, 600);
  EXPECT_EQ(Main->Width(), 650);
  EXPECT_EQ(Main->Height(), 515);
}

TEST_F(StartupTest, StoredSettingsAreReadAndWrittenBackAtClose) {
  // Slot 1 is left out on purpose, to show that a gap in the stored list is kept.
  WriteSetting("RecentFiles", [](TRegistry& r) {
    r.WriteString("0", "/data/A.P21");
    r.WriteString("2", "/data/C&D.P21");
  });
  WriteSetting("Scaling", [](TRegistry& r) { r.WriteInteger("ScalingPct", 92); });
  Start();
  EXPECT_EQ(ScalingPct, 92);
  EXPECT_EQ(RecentFileList, (QStringList{"/data/A.P21", "", "/data/C&D.P21", "", "", "", "", "", "", ""}));
  EXPECT_TRUE(Main->MnuRecentClients->Enabled());
  // The first ampersand marks the digit as the access key; the one in the path is doubled so that
  // it shows as a plain character. Item numbers follow the slots, so the empty slot 1 hides its
  // item and the file in slot 2 remains number 2.
  EXPECT_EQ(RecentFilesMenu.Items[2]->Caption(), "&2 /data/C&&D.P21");
  EXPECT_FALSE(RecentFilesMenu.Items[1]->Visible());

  // Changed after the start, so Close must store the current values and not those it read: 85
  // replaces 92.
  ScalingPct = 85;
  StatePaymentAddress = "https://state.example/pay";
  AddRecentFile("/data/B.P21");
  // The report snapshot lies in this copy's own folder, which shutdown removes with it.
  EXPECT_EQ(ReportFileName, RunFilePath("QUILLEX.RPT"));
  EXPECT_FALSE(ReportFileName.startsWith(ProgramFolder));
  QFile rpt(ReportFileName), ini(ProgramFolder + "update.ini");
  // Opening for writing creates a file but not its folder, so this also shows that the run's own
  // folder exists by now.
  ASSERT_TRUE(rpt.open(QIODevice::WriteOnly) && ini.open(QIODevice::WriteOnly));
  rpt.close();
  ini.close();
  Main->Close();

  EXPECT_FALSE(QFile::exists(ReportFileName));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(ReportFileName).path()));
  // A version file this run's web update did not make is not the program's to remove.
  EXPECT_TRUE(QFile::exists(ProgramFolder + "update.ini"));
  EXPECT_TRUE(QFile::remove(ProgramFolder + "update.ini"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", false));
  EXPECT_EQ(reg.ReadInteger("ScalingPct"), 85);
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\TaxPayments", false));
  EXPECT_EQ(reg.ReadString("State"), "https://state.example/pay");
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\RecentFiles", false));
  EXPECT_EQ(reg.ReadString("0"), "/data/B.P21");
  // Adding B at the front moved A from slot 0 to slot 1.
  EXPECT_EQ(reg.ReadString("1"), "/data/A.P21");
  EXPECT_EQ(reg.ReadString("9"), "");
  EXPECT_TRUE(reg.ValueExists("9"));
}

TEST_F(StartupTest, FailedStartupShowsItsErrorAndCloseKeepsUnreadSettings) {
  WriteSetting("RecentFiles", [](TRegistry& r) { r.WriteString("0", "/data/A.P21"); });
  WriteSetting("Scaling", [](TRegistry& r) { r.WriteInteger("ScalingPct", 90); });
  ASSERT_TRUE(QDir().mkpath(test::TestProgramFolder() + "/QUILLEX.FTT")); // a folder: unreadable as a table
  Start();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
  EXPECT_TRUE(Driver.Boxes[0].Text.contains("QUILLEX.FTT"));
  // This start stopped before it had read these settings. If Close wrote the globals regardless,
  // the values of a first run would replace the stored ones: 100 instead of 90, and an empty slot
  // 0.
  Main->Close();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\RecentFiles", false));
  EXPECT_EQ(reg.ReadString("0"), "/data/A.P21");
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", false));
  EXPECT_EQ(reg.ReadInteger("ScalingPct"), 90);
}

TEST_F(StartupTest, ShortFederalTableIsAnError) {
  QFile federal(test::TestProgramFolder() + "/QUILLEX.FTT");
  ASSERT_TRUE(federal.open(QIODevice::WriteOnly));
  // 100 bytes are fewer than the 760 a first start writes, yet not none. Such a partial table is
  // reported and kept, while an empty one is replaced.
  federal.write(QByteArray(100, '\1'));
  federal.close();
  Start();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.contains("shorter than one record"));
  EXPECT_EQ(QFileInfo(federal).size(), 100); // never rewritten
}

// An empty table is what a first start killed between making the table and writing it
// leaves: the next start makes it anew.
TEST_F(StartupTest, AnEmptyFederalTableIsMadeAnew) {
  QFile federal(test::TestProgramFolder() + "/QUILLEX.FTT");
  ASSERT_TRUE(federal.open(QIODevice::WriteOnly));
  federal.close();
  Start();
  EXPECT_TRUE(Driver.Boxes.empty());
  ASSERT_TRUE(federal.open(QIODevice::ReadOnly));
  EXPECT_EQ(federal.readAll(), QByteArray(760, '\0'));
}

TEST_F(StartupTest, CommandLineFileIsOpenedAndNamedInTheCaption) {
  const QString client = Documents() + "/Smith  Co.P21";
  CompanyData company{};
  company.Name = "Smith & Co";
  test::WriteClient(client, company, {EmployeeData{}});
  // Joined with a blank after each part, these give "Smith", two blanks, "Co.P21" and a trailing
  // blank. The empty part yields the second blank of the file name, and the trailing one must be
  // dropped for the name to match.
  Application->Params = {Documents() + "/Smith", "", "Co.P21"}; // each part followed by one blank
  Start();
  EXPECT_TRUE(Driver.Boxes.empty());
  ASSERT_TRUE(FileIsOpen);
  EXPECT_EQ(ClientFileName, client);
  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64 - Smith & Co");
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "Current File: " + client);
  EXPECT_FALSE(Main->MessagePanel->Visible());
}

TEST_F(StartupTest, CommandLineFileWithLowerCaseExtensionIsIgnored) {
  const QString client = Documents() + "/Client One.p21";
  QFile file(client);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Application->Params = {Documents() + "/Client", "One.p21"};
  Start();
  // The name is taken over although nothing is opened, so FileIsOpen, not a filled ClientFileName,
  // tells whether a client is open.
  EXPECT_EQ(ClientFileName, client);
  EXPECT_FALSE(FileIsOpen);
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "No Client File Open");
}

TEST_F(StartupTest, CaptionAndStatusNameTheOpenClientLiterally) {
  Start();
  // The globals are set by hand, with no file behind them, because UpdateFormCaption works from
  // these alone.
  CompanyRec.Name = "Smith & Sons";
  ClientFileName = "/data/Smith & Sons.P21";
  FileIsOpen = true;
  Main->UpdateFormCaption();
  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64 - Smith & Sons");
  // A panel caption treats a single ampersand as an access key mark, so the path's one is doubled
  // there and ShownText gives it back as one. The window caption above takes the name unchanged.
  EXPECT_EQ(Main->CurFilePanel->Caption(), "Current File: /data/Smith && Sons.P21");
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "Current File: /data/Smith & Sons.P21");
  // The company and file names stay set; clearing this flag alone must take the client out of the
  // caption.
  FileIsOpen = false;
  Main->UpdateFormCaption();
  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64");
}

TEST_F(StartupTest, PreparerDetailsAreLoadedCutToTheirWidths) {
  // Of the 50 characters of FirmName 45 are kept, while the nine of PTIN fit whole. Values not
  // written here, such as PrintDate and PrepName, must load as false or empty.
  WriteSetting("Preparer", [](TRegistry& r) {
    r.WriteString("FirmName", QString(50, 'F'));
    r.WriteString("PTIN", "P01234567");
    r.WriteInteger("SelfEmployed", 1);
  });
  Start();
  EXPECT_EQ(PreparerRec.FirmName.Get(), QString(45, 'F'));
  EXPECT_EQ(PreparerRec.PTIN.Get(), "P01234567");
  EXPECT_TRUE(PreparerRec.SelfEmp);
  EXPECT_FALSE(PreparerRec.PrintDate);
  EXPECT_EQ(PreparerRec.PrepName.Get(), "");
}

} // namespace
} // namespace qx
