// Opening and closing a client through the data module: the company file first, the shared
// state and city tables created and refreshed, new records from their defaults, write-back
// at close, refusals, and the half-open and browse-only cases.

#include "core/PayDataModule.h"

#include "common/PWDlg.h"
#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace qx {
namespace {

class DataModuleTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    ProgramFolder = test::TestProgramFolder() + "/";
    DataFolder = test::TestHome() + "/Documents/";
    StateFileName = ProgramFolder + "QUILLEX.ST";
    CityFileName = ProgramFolder + "QUILLEX.CIT";
    Application->Title = AppTitle;
    Module = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = Module.get();
    Module->RSState->FileName = StateFileName;
    Module->RSCity->FileName = CityFileName;
  }
  void TearDown() override {
    if (Module->RSEmployee->Active()) Module->RSEmployee->CloseRecSet();
    Module.reset();
    FrmDataModule = nullptr;
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  QString Client(const QString& name) const { return DataFolder + name; }
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  template <class Record> static Record RecordAt(const QString& path, int n) {
    Record r;
    const QByteArray bytes = Contents(path);
    std::memcpy(&r, bytes.constData() + qsizetype(n - 1) * qsizetype(sizeof r), sizeof r);
    return r;
  }

  TestDriver Driver;
  std::unique_ptr<TFrmDataModule> Module;
};

TEST_F(DataModuleTest, FirstOpenCreatesTheClientAndTheSharedTables) {
  Module->OpenClientFile(Client("ACME.P21"));
  ASSERT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyFileName, Client("ACME.C21"));
  EXPECT_TRUE(CompanyRec.PayrollPosted);
  EXPECT_EQ(CompanyRec.CurrentState, 1);
  EXPECT_EQ(EmployeeRec.CityName.Get(), "NONE");
  EXPECT_EQ(EmployeeRec.CityRecNum, 1);
  EXPECT_EQ(EmployeeRec.UserMaxAmt[14], 999999.99);
  EXPECT_EQ(NumEmployeeRecords, 1);

  EXPECT_EQ(QFileInfo(StateFileName).size(), 49680);
  const auto ak = RecordAt<StateTaxData>(StateFileName, 1);
  EXPECT_EQ(ak.StateCode.Get(), "AK");
  EXPECT_EQ(ak.UnempMaxWage, 34100.0);
  EXPECT_EQ(ak.DisbMaxWage, 31300.0);
  const auto nj = RecordAt<StateTaxData>(StateFileName, 33);
  EXPECT_EQ(nj.StateCode.Get(), "NJ");
  EXPECT_EQ(nj.StateNum, 33);
  EXPECT_EQ(RecordAt<StateTaxData>(StateFileName, 54).StateCode.Get(), "WY");
  EXPECT_EQ(QFileInfo(CityFileName).size(), 736);
  EXPECT_EQ(RecordAt<CityTaxData>(CityFileName, 1).CityName.Get(), "NONE");
  EXPECT_EQ(QFileInfo(Client("ACME.C21")).size(), 13216);
  EXPECT_EQ(QFileInfo(Client("ACME.P21")).size(), 44840);
}

TEST_F(DataModuleTest, NewFilesDoNotInheritThePreviousClientsRecords) {
  CompanyRec.Name = "Previous Client Inc";
  CompanyRec.FederalID = "12-3456789";
  EmployeeRec.FirstName = "Stale";
  Module->OpenClientFile(Client("NEW.P21"));
  ASSERT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyRec.Name.Get(), "");
  EXPECT_EQ(CompanyRec.FederalID.Get(), "");
  EXPECT_EQ(EmployeeRec.FirstName.Get(), "");
  const auto stored = RecordAt<CompanyData>(Client("NEW.C21"), 1);
  EXPECT_EQ(stored.Name.Get(), "");
}

TEST_F(DataModuleTest, ClosingWritesTheCurrentRecordsBackAndRemembersTheClient) {
  Module->OpenClientFile(Client("ACME.P21"));
  CompanyRec.Name = "Acme & Sons";
  EmployeeRec.FirstName = "Ann";
  Module->RSEmployee->CloseRecSet();
  EXPECT_FALSE(Module->RSCompany->Active());
  EXPECT_FALSE(Module->RSState->Active());
  EXPECT_FALSE(Module->RSCity->Active());
  EXPECT_EQ(RecordAt<CompanyData>(Client("ACME.C21"), 1).Name.Get(), "Acme & Sons");
  EXPECT_EQ(RecordAt<EmployeeData>(Client("ACME.P21"), 1).FirstName.Get(), "Ann");
  ASSERT_FALSE(RecentFileList.isEmpty());
  EXPECT_EQ(RecentFileList[0], Client("ACME.P21"));

  Module->OpenClientFile(Client("ACME.P21"));
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme & Sons");
  EXPECT_EQ(CompanyCityLine, "  "); // city, state and ZIP joined by single blanks
}

TEST_F(DataModuleTest, ReopeningRewritesOnlyStateRecordOnesCodeAndWageBases) {
  Module->OpenClientFile(Client("ACME.P21"));
  Module->RSState->SetCurrentRecord(1);
  Module->RSState->GetRec();
  StateRec.S_TaxRate[0] = 4.5;
  StateRec.UnempMaxWage = 1;
  StateRec.StateCode = "ZZ";
  Module->RSState->PostRec();
  Module->RSEmployee->CloseRecSet();
  Module->OpenClientFile(Client("OTHER.P21"));
  const auto ak = RecordAt<StateTaxData>(StateFileName, 1);
  EXPECT_EQ(ak.S_TaxRate[0], 4.5);
  EXPECT_EQ(ak.UnempMaxWage, 34100.0);
  EXPECT_EQ(ak.StateCode.Get(), "AK");
}

TEST_F(DataModuleTest, CompanyCityLineUsesTheForeignAddressWhenSet) {
  Module->OpenClientFile(Client("ACME.P21"));
  CompanyRec.City = "Lyon";
  CompanyRec.ForeignAdr = true;
  CompanyRec.ForeignCountry = "France";
  CompanyRec.ForeignProvCo = "Rhone";
  CompanyRec.ForeignZipCode = "69001";
  Module->RSCompany->PostRec();
  Module->RSCompany->GetRec();
  EXPECT_EQ(CompanyCityLine, "Lyon France Rhone 69001");
  CompanyRec.ForeignAdr = false;
  CompanyRec.State = "NJ";
  CompanyRec.ZipCode = "08540";
  Module->RSCompany->PostRec();
  Module->RSCompany->GetRec();
  EXPECT_EQ(CompanyCityLine, "Lyon NJ 08540");
}

TEST_F(DataModuleTest, DeletionsThatWouldLoseDataAreRefused) {
  Module->OpenClientFile(Client("ACME.P21"));
  Module->RSEmployee->NewRec();
  EXPECT_EQ(EmployeeRec.CityRecNum, 1); // a new employee gets the defaults too
  EmployeeRec.NetPay[3] = 10.0;
  Module->RSEmployee->PostRec();
  Driver.Answer(IDOK);
  EXPECT_THROW(Module->RSEmployee->DeleteRec(), ERecordSetException);
  EXPECT_EQ(Module->RSEmployee->LastRecord(), 2);

  Module->RSCity->NewRec();
  Module->RSCity->SetCurrentRecord(1);
  Driver.Answer(IDOK);
  EXPECT_THROW(Module->RSCity->DeleteRec(), ERecordSetException);
  EXPECT_EQ(Module->RSCity->LastRecord(), 2);
}

TEST_F(DataModuleTest, EmployeeFileThatCannotOpenLeavesNoHalfOpenClient) {
  ASSERT_TRUE(QDir().mkpath(Client("BAD.P21"))); // a folder: the employee file cannot open
  Module->OpenClientFile(Client("BAD.P21"));
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(Module->RSCompany->Active());
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Unable to open database file");
}

TEST_F(DataModuleTest, CompanyFileThatCannotOpenAsksNoPasswordAgainstStaleData) {
  CompanyRec.FilePassword = "secret"; // left over from another client
  ASSERT_TRUE(QDir().mkpath(Client("BAD.C21")));
  Module->OpenClientFile(Client("BAD.P21"));
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(Module->RSEmployee->Active());
  EXPECT_FALSE(QFile::exists(Client("BAD.P21")));
  EXPECT_TRUE(Driver.ShownForms.empty());
}

TEST_F(DataModuleTest, ClientFileCutShortIsRefusedRatherThanFilledFromTheLastClient) {
  for (const QString extension : {".C21", ".P21"}) {
    SCOPED_TRACE(extension.toStdString());
    Module->OpenClientFile(Client("CUT.P21"));
    Module->RSEmployee->CloseRecSet();
    QFile cut(Client("CUT" + extension));
    ASSERT_TRUE(cut.resize(0));
    CompanyRec.Name = "Previous Client Inc"; // left over from another client
    CompanyRec.FilePassword = ScramblePassword("Secret7");
    EmployeeRec.FirstName = "Stale";
    Driver.Boxes.clear();

    Module->OpenClientFile(Client("CUT.P21"));
    EXPECT_FALSE(FileIsOpen);
    EXPECT_FALSE(Module->RSCompany->Active());
    EXPECT_FALSE(Module->RSEmployee->Active());
    EXPECT_TRUE(Driver.ShownForms.empty()); // no password asked against the other client's
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Unable to open database file");
    EXPECT_EQ(QFileInfo(Client("CUT" + extension)).size(), 0);
    QFile::remove(Client("CUT.P21"));
    QFile::remove(Client("CUT.C21"));
  }
}

TEST_F(DataModuleTest, CompanyFileSpelledInAnotherCaseIsUsed) {
  Module->OpenClientFile(Client("lower.p21"));
  Module->RSEmployee->CloseRecSet();
  QFile::rename(Client("lower.C21"), Client("lower.c21"));
  Module->OpenClientFile(Client("lower.p21"));
  EXPECT_EQ(CompanyFileName, Client("lower.c21"));
  EXPECT_FALSE(QFile::exists(Client("lower.C21")));
}

TEST_F(DataModuleTest, SharedTablesHeldByAnotherCopyOpenBrowseOnlyWithoutWriting) {
  Module->OpenClientFile(Client("ACME.P21"));
  Module->RSEmployee->CloseRecSet();
  const QByteArray before = Contents(StateFileName);
  test::OtherProcessHold other(StateFileName);
  ASSERT_TRUE(other.Holding);
  Module->OpenClientFile(Client("ACME.P21"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_TRUE(Module->RSState->BrowseOnly());
  EXPECT_EQ(StateRec.StateCode.Get(), "AK");
  Module->RSEmployee->CloseRecSet();
  EXPECT_EQ(Contents(StateFileName), before);
}

TEST_F(DataModuleTest, PasswordIsAskedOnOpenButNotOnTheProgramsOwnReopen) {
  Module->OpenClientFile(Client("SAFE.P21"));
  CompanyRec.FilePassword = ScramblePassword("Secret7");
  Module->RSEmployee->CloseRecSet();

  QStringList typed = {"wrong1", "secret7", "Secret7 "};
  Driver.OnModal("TPasswordDlg", [&](TForm& form) {
    auto& dlg = static_cast<TPasswordDlg&>(form);
    EXPECT_EQ(dlg.Caption(), "SAFE.C21");
    dlg.Password->SetText(typed.takeFirst());
    dlg.BtnOk->Click();
  });
  Module->OpenClientFile(Client("SAFE.P21"));
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(Module->RSCompany->Active());
  EXPECT_EQ(ClientFileName, "");
  ASSERT_EQ(Driver.Boxes.size(), 3u);
  for (const ShownBox& box : Driver.Boxes) EXPECT_EQ(box.Text, "Incorrect Password");

  Driver.Boxes.clear();
  typed = {"Secret7"};
  Module->OpenClientFile(Client("SAFE.P21"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_TRUE(Driver.Boxes.empty());
  Module->RSEmployee->CloseRecSet();

  Driver.ShownForms.clear();
  QuietReopen = true;
  Module->OpenClientFile(Client("SAFE.P21"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_TRUE(Driver.ShownForms.empty());
}

} // namespace
} // namespace qx
