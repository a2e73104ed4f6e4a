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
#include "core/RestorePoint.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PinOf.h"
#include "fixtures/ProgramState.h"
#include "fixtures/RecordingOfficeProgram.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/TestHome.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {
namespace {

class DataModuleTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    Module = test::StartDataModule(Data.path());
  }
  void TearDown() override {
    test::EndDataModule(Module);
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  QString Client(const QString& name) const { return DataFolder + name; }
  // Puts the state and city tables in a program folder below shared (0755, as root) where
  // every clerk may make and open them.
  void ShareTablesIn(const QTemporaryDir& shared) {
    ASSERT_TRUE(QDir().mkpath(shared.filePath("program")));
    const test::TestUser root{0, 0};
    ASSERT_TRUE(test::GiveTo(shared.path(), root, 0755) && test::GiveTo(shared.filePath("program"), root, 0777));
    StateFileName = Module->RSState->FileName = shared.filePath("program/QUILLEX.ST");
    CityFileName = Module->RSCity->FileName = shared.filePath("program/QUILLEX.CIT");
  }
  // The message of a client file that cannot be opened: it names the file and the reason.
  QString OpenError(const QString& name, const QString& reason) const {
    return "Unable to open database file \"" + QFileInfo(Client(name)).absoluteFilePath() + "\". " + reason;
  }
  static constexpr const char* ShortFile = "The file is shorter than one record: it is damaged.";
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

  QTemporaryDir Data; // each test starts with an empty data folder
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

// The message a refused deletion raises, "" when the deletion went ahead.
QString DeleteRefusal(TRecordSet& set) {
  try {
    set.DeleteRec();
  } catch (const ERecordSetException& e) {
    return e.message();
  }
  return {};
}

TEST_F(DataModuleTest, DeletionsThatWouldLoseDataAreRefused) {
  Module->OpenClientFile(Client("ACME.P21"));
  EmployeeRec.NetPay[3] = 10.0; // the only employee: the record set refuses before the totals
  EXPECT_EQ(DeleteRefusal(*Module->RSEmployee), "");
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak("Unable to delete current employee.~You cannot delete the first "
                                                   "employee when~its the only record in the database."));
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);

  Module->RSEmployee->NewRec();
  EXPECT_EQ(EmployeeRec.CityRecNum, 1); // a new employee gets the defaults too
  EXPECT_EQ(EmployeeRec.NetPay[3], 0.0);
  EmployeeRec.NetPay[3] = 10.0;
  EmployeeRec.GrossWages[3] = 10.0;
  Module->RSEmployee->PostRec();
  Driver.Answer(IDOK);
  EXPECT_EQ(DeleteRefusal(*Module->RSEmployee),
            TildeToLineBreak("Unable  to  delete  the  current  employee  record!~~You cannot delete an employee with "
                             "accumulated~year-to-date totals."));
  EXPECT_EQ(Driver.Boxes.back().Text, TildeToLineBreak("Confirm request.~Delete current employee from database?"));
  EXPECT_EQ(Module->RSEmployee->LastRecord(), 2);
  EmployeeRec.NetPay[3] = 0.0; // other year-to-date amounts do not keep an employee
  Module->RSEmployee->PostRec();
  Driver.Answer(IDOK);
  EXPECT_EQ(DeleteRefusal(*Module->RSEmployee), "");
  EXPECT_EQ(Module->RSEmployee->LastRecord(), 1);

  Module->RSCity->NewRec();
  Module->RSCity->SetCurrentRecord(1);
  Driver.Answer(IDOK);
  EXPECT_EQ(DeleteRefusal(*Module->RSCity), "This City record cannot be deleted.");
  EXPECT_EQ(Driver.Boxes.back().Text, TildeToLineBreak("Confirm request.~Delete current city from database?"));
  EXPECT_EQ(Module->RSCity->LastRecord(), 2);
}

TEST_F(DataModuleTest, EmployeeFileThatCannotOpenLeavesNoHalfOpenClient) {
  ASSERT_TRUE(QDir().mkpath(Client("BAD.P21"))); // a folder: the employee file cannot open
  Module->OpenClientFile(Client("BAD.P21"));
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(Module->RSCompany->Active());
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, OpenError("BAD.P21", "The folder " + Client("BAD.P21") +
                                                         " stands where a plain file is needed. Move it to another "
                                                         "folder, then try again."));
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
    EXPECT_EQ(Driver.Boxes[0].Text, OpenError("CUT" + extension, ShortFile));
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

TEST_F(DataModuleTest, RecordSetsCarryTheirSizesLimitsAndTexts) {
  struct Expected {
    TRecordSet* Set;
    int RecSize, MaxRec;
    bool ShowOpenMode;
    const char *NewErr, *DelErr, *DelMsg;
  };
  const char* const recordNewErr = "Unable to create new record.~You have reached the maximum number of records "
                                   "that~can be created with this version of the program.";
  const char* const recordDelErr =
      "Unable to delete current record~you cannot delete the first record when~its the only record in the database.";
  const char* const recordDelMsg = "Confirm request~Delete current record from database?";
  const Expected sets[] = {
      {Module->RSCompany, 13216, 1000, false, recordNewErr, recordDelErr, recordDelMsg},
      {Module->RSEmployee, 44840, 10000, true,
       "Unable to create new employee.~You have reached the maximum number of records that~can be created with this "
       "version of the program.",
       "Unable to delete current employee.~You cannot delete the first employee when~its the only record in the "
       "database.",
       "Confirm request.~Delete current employee from database?"},
      {Module->RSState, 920, 54, false, recordNewErr, recordDelErr, recordDelMsg},
      {Module->RSCity, 736, 32, false,
       "Unable to create new City record.~You have reached the maximum number of cities that can be created.",
       "Unable to delete current city~you cannot delete the first city when~its the only record in the database.",
       "Confirm request.~Delete current city from database?"},
  };
  for (const Expected& e : sets) {
    SCOPED_TRACE(e.Set->Name().toStdString());
    EXPECT_EQ(e.Set->RecSize(), e.RecSize);
    EXPECT_EQ(e.Set->MaxRec, e.MaxRec);
    EXPECT_EQ(e.Set->FileOpenMode, omOpenReadWrite);
    EXPECT_EQ(e.Set->FileShareMode, smShareDenyWrite);
    EXPECT_TRUE(e.Set->AutoCreate);
    EXPECT_EQ(e.Set->ShowOpenMode, e.ShowOpenMode);
    EXPECT_EQ(e.Set->OpenErrText, "Unable to open database file");
    EXPECT_EQ(e.Set->NewErrText, e.NewErr);
    EXPECT_EQ(e.Set->DelErrText, e.DelErr);
    EXPECT_EQ(e.Set->DelMsgText, e.DelMsg);
  }
  EXPECT_EQ(Module->PasswordDialog->Prompt, "Enter File Password");
}

// A client with one of its two files gone does not open, and the missing file is not made
// afresh: a blank company record or one blank employee would stand in for the real ones.
TEST_F(DataModuleTest, AClientWithOneOfItsFilesMissingDoesNotOpenAndNamesIt) {
  const struct {
    const char* Missing;
    const char* Kind;
  } cases[] = {{"ACME.C21", "company"}, {"ACME.P21", "employee"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Missing);
    test::WriteClient(Client("ACME.P21"), CompanyData{}, {EmployeeData{}});
    ASSERT_TRUE(QFile::remove(Client(c.Missing)));
    Driver.Boxes.clear();
    Module->OpenClientFile(Client("ACME.P21"));
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
    EXPECT_EQ(Driver.Boxes[0].Text, QStringLiteral("The %1 file %2 of this client is missing.\rThe client cannot be "
                                                   "opened without it.\r\rCopy the client's files ACME.C21 and "
                                                   "ACME.P21 from a backup of it into %3 to open it.")
                                        .arg(c.Kind, Client(c.Missing), QFileInfo(Client(c.Missing)).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(Client(c.Missing)));
  }
}

// A client whose company file has a second name does not open: the box names it with the step an
// administrator runs, on one line, which run as printed gives the office program exactly the
// file's path, a "~" in its folder's name (a folder so named, or a short name of a FAT disk)
// included.
TEST_F(DataModuleTest, TheStepPrintedForAClientFileWithASecondNameGivesItsPathWhateverItsFolderHolds) {
  const test::RecordingOfficeProgram office;
  ASSERT_TRUE(office.Made);
  for (const QString folder : {"pay~roll", "PAYROL~1"}) {
    SCOPED_TRACE(folder.toStdString());
    ASSERT_TRUE(QDir().mkpath(Client(folder)));
    const QString client = Client(folder + "/ACME.P21"), company = Client(folder + "/ACME.C21");
    test::WriteClient(client, CompanyData{}, {EmployeeData{}});
    ASSERT_EQ(::link(QFile::encodeName(company).constData(), QFile::encodeName(Client(folder + ".second")).constData()),
              0);
    Driver.Boxes.clear();
    Module->OpenClientFile(client);
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    const QString shown = Driver.Boxes[0].Text, step = test::PrintedStep(shown);
    EXPECT_TRUE(shown.startsWith(OpenError(folder + "/ACME.C21", "The file " + company + " has a second name")))
        << shown.toStdString();
    ASSERT_FALSE(step.isEmpty()) << shown.toStdString();
    EXPECT_FALSE(step.contains('\r') || step.contains('\n')) << step.toStdString();
    QString error;
    EXPECT_TRUE(office.RunAsPrinted(step, Data.path(), error)) << error.toStdString();
    EXPECT_EQ(office.Given(), (QStringList{"remove-second-names", company, test::PinOf(company)}))
        << step.toStdString();
  }
}

// A client whose two files are both gone, with what a command that did not finish left beside
// them still there, is named and not made anew at its name; every way of opening a client
// takes it for one that is there. The copies of its last posting are named to copy back.
TEST_F(DataModuleTest, AClientWithBothFilesGoneAndWhatACommandLeftIsNamedNotMadeAnew) {
  const QString folder = QFileInfo(Client("ACME.P21")).absolutePath();
  const QString backup = BackupFolderOf(Client("ACME.P21"));
  const struct {
    const char* Name;
    QStringList Left;
    bool Backup;
  } cases[] = {
      {"kept files", {"ACME.C21.qxold", "ACME.P21.qxold"}, false},
      {"a new copy", {"ACME.P21.qxnew"}, true},
      {"a posting's marker", {"ACME.P21.qxrestore"}, true},
  };
  const auto clear = [&] {
    for (const QString& name : QDir(folder).entryList({"ACME.*"}, QDir::Files)) QFile::remove(Client(name));
    QDir(backup).removeRecursively();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    clear();
    ASSERT_TRUE(QDir().mkpath(backup));
    test::WriteClient(Client("ACME.P21"), CompanyData{}, {EmployeeData{}});
    for (const QString& name : c.Left) ASSERT_TRUE(QFile::copy(Client(name.left(8)), Client(name)));
    for (const char* file : {"ACME.C21", "ACME.P21"})
      ASSERT_TRUE(c.Backup ? QFile::rename(Client(file), backup + file) : QFile::remove(Client(file)));
    EXPECT_TRUE(ClientIsThere(Client("ACME.P21")));
    Driver.Boxes.clear();
    Module->OpenClientFile(Client("ACME.P21"));
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    for (const QString& name : c.Left) EXPECT_TRUE(Driver.Boxes.back().Text.contains(name));
    EXPECT_FALSE(QFileInfo::exists(Client("ACME.P21")));
    EXPECT_FALSE(QFileInfo::exists(Client("ACME.C21")));
    // A marker is refused as it is met, naming it; the others are named once nothing was left to finish.
    // With neither client file there, no copy can be judged against the client, so none is named.
    if (c.Left.contains("ACME.P21.qxrestore")) continue;
    const QString way = "Copy the client's files ACME.C21 and ACME.P21 from a backup of it into " + folder;
    EXPECT_TRUE(Driver.Boxes.back().Text.contains(way)) << Driver.Boxes.back().Text.toStdString();
  }
  clear();
  EXPECT_FALSE(ClientIsThere(Client("ACME.P21")));
}

// Bytes of count records of type Record, every byte (padding and reserved spans included)
// nonzero noise.
template <class Record> QByteArray Noise(int count, unsigned seed) {
  QByteArray bytes(qsizetype(sizeof(Record)) * count, Qt::Uninitialized);
  std::mt19937 random(seed);
  for (char& byte : bytes) byte = char(random() % 255 + 1);
  return bytes;
}

using test::WriteFile;

// Opening a client, walking its employees and closing it writes every record back byte for
// byte, padding and reserved spans included; of the shared tables only the fields that every
// open refreshes in record 1 change.
TEST_F(DataModuleTest, RecordsWrittenBackThroughTheModuleStayByteIdentical) {
  QByteArray company = Noise<CompanyData>(1, 1);
  company[qsizetype(offsetof(CompanyData, FilePassword))] = 0; // no password to ask
  const QByteArray employees = Noise<EmployeeData>(3, 2);
  const QByteArray states = Noise<StateTaxData>(StateCount, 3);
  const QByteArray cities = Noise<CityTaxData>(3, 4);
  WriteFile(Client("NOISE.C21"), company);
  WriteFile(Client("NOISE.P21"), employees);
  WriteFile(StateFileName, states);
  WriteFile(CityFileName, cities);

  Module->OpenClientFile(Client("NOISE.P21"));
  ASSERT_TRUE(FileIsOpen);
  TRecordSet& walked = *Module->RSEmployee;
  walked.RootRec();
  for (int i = 0; i < walked.LastRecord(); ++i) walked.NextRec();
  walked.PopRec();
  Module->RSEmployee->CloseRecSet();

  EXPECT_EQ(Contents(Client("NOISE.C21")), company);
  EXPECT_EQ(Contents(Client("NOISE.P21")), employees);
  // Every open rewrites StateCode, UnempMaxWage and DisbMaxWage of state record 1 and the
  // name of city record 1; nothing else.
  QByteArray expectedStates = states;
  StateTaxData ak;
  std::memcpy(&ak, states.constData(), sizeof ak);
  ak.StateCode = "AK";
  ak.UnempMaxWage = 34100.0;
  ak.DisbMaxWage = 31300.0;
  expectedStates.replace(0, sizeof ak, QByteArray(reinterpret_cast<const char*>(&ak), sizeof ak));
  EXPECT_EQ(Contents(StateFileName), expectedStates);
  QByteArray expectedCities = cities;
  expectedCities.replace(0, 7, QByteArray("\x04NONE\0\0", 7));
  EXPECT_EQ(Contents(CityFileName), expectedCities);
}

// A second running copy holds the client: the employee file opens browse-only with the
// notice naming its full path, the company file falls back silently, and closing writes
// nothing back.
TEST_F(DataModuleTest, AClientHeldByAnotherCopyOpensBrowseOnlyAndWritesNothing) {
  Module->OpenClientFile(Client("ACME.P21"));
  Module->RSEmployee->CloseRecSet();
  const QByteArray employees = Contents(Client("ACME.P21"));
  const QByteArray company = Contents(Client("ACME.C21"));
  test::OtherProcessHold employeeHeld(Client("ACME.P21"));
  test::OtherProcessHold companyHeld(Client("ACME.C21"));
  ASSERT_TRUE(employeeHeld.Holding && companyHeld.Holding);

  Module->OpenClientFile(Client("ACME.P21"));
  ASSERT_TRUE(FileIsOpen);
  EXPECT_TRUE(Module->RSEmployee->BrowseOnly());
  EXPECT_TRUE(Module->RSCompany->BrowseOnly());
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            TildeToLineBreak(QFileInfo(Client("ACME.P21")).absoluteFilePath() +
                             " is already in use!~~The file has been opened in browse only mode. You will not be "
                             "able to record any changes.~~Close the client in the other copy of the program, then "
                             "open it again here to record changes."));
  EXPECT_EQ(Driver.Boxes[0].Caption, AppTitle);
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONINFORMATION);

  EmployeeRec.FirstName = "Changed";
  CompanyRec.Name = "Changed";
  EXPECT_NO_THROW(Module->RSEmployee->CloseRecSet());
  EXPECT_FALSE(Module->RSCompany->Active());
  EXPECT_EQ(Contents(Client("ACME.P21")), employees);
  EXPECT_EQ(Contents(Client("ACME.C21")), company);
}

// A file that cannot be written while the client opens (here: a full disk) is reported,
// and no client counts as open: FileIsOpen false, every record set closed, and none of the
// client files this open created left behind.
TEST_F(DataModuleTest, AFailureWhileOpeningLeavesNoClientOpen) {
  struct Case {
    const char* Name;
    rlim_t Limit; // largest file the disk takes
  };
  const Case cases[] = {
      {"company file cannot be created", 1000},
      {"state table cannot be created", 45000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      test::FileSizeLimit full(c.Limit);
      EXPECT_THROW(Module->OpenClientFile(Client("FULL.P21")), ERecordSetException);
    }
    EXPECT_FALSE(FileIsOpen);
    for (TRecordSet* set : {Module->RSEmployee, Module->RSCompany, Module->RSState, Module->RSCity})
      EXPECT_FALSE(set->Active()) << set->Name().toStdString();
    EXPECT_EQ(QDir(DataFolder).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(StateFileName));
    EXPECT_TRUE(Driver.Boxes.empty());
  }
  Module->OpenClientFile(Client("FULL.P21")); // with room on the disk again
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(QFileInfo(StateFileName).size(), 49680);
}

// A file with more records than the program makes (10000 employees, 1000 company records, 54
// states, 32 cities) can only be damaged or another program's: it is refused by name with a
// way out, and no file is changed. Without its employee or company file the client stays
// closed; without a table it opens, as with any table that cannot be opened.
TEST_F(DataModuleTest, AFileWithMoreRecordsThanTheProgramMakesIsRefusedUnchanged) {
  const auto hash = [](const QString& path) {
    QFile f(path);
    QCryptographicHash sha(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && sha.addData(&f) ? sha.result() : QByteArray();
  };
  const struct {
    const char* Name;
    QString File;
    int RecSize, Records;
    bool ClientOpens;
  } cases[] = {
      {"employees", Client("ACME.P21"), int(sizeof(EmployeeData)), 10000, false},
      {"company", Client("ACME.C21"), int(sizeof(CompanyData)), 1000, false},
      {"states", StateFileName, int(sizeof(StateTaxData)), StateCount, true},
      {"cities", CityFileName, int(sizeof(CityTaxData)), 32, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Module->OpenClientFile(Client("ACME.P21")); // makes the four files
    Module->RSEmployee->CloseRecSet();
    const QString files[] = {Client("ACME.P21"), Client("ACME.C21"), StateFileName, CityFileName};
    QFile grown(c.File);
    ASSERT_TRUE(grown.resize(qint64(c.RecSize) * (c.Records + 1))); // zero records appended
    std::map<QString, QByteArray> before;
    for (const QString& file : files) before[file] = hash(file);
    Driver.Boxes.clear();

    Module->OpenClientFile(Client("ACME.P21"));
    EXPECT_EQ(FileIsOpen, c.ClientOpens);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text,
              TildeToLineBreak(QStringLiteral("Unable to open database file \"%1\". The file holds %2 records, more "
                                              "than the %3 this program makes: it is damaged or was written by "
                                              "another program, and was left as it is.~Restore it from a backup "
                                              "to open it.")
                                   .arg(QFileInfo(c.File).absoluteFilePath())
                                   .arg(c.Records + 1)
                                   .arg(c.Records)));
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    if (FileIsOpen) Module->RSEmployee->CloseRecSet();
    for (const QString& file : files) EXPECT_EQ(hash(file), before[file]) << file.toStdString();
    for (const QString& file : files) QFile::remove(file); // the next case starts afresh
  }
}

// An employee file that is no client (shorter than one record) is refused, and the folder
// is left exactly as it was: without its company file it is refused before anything is
// made, and a company file that was there keeps every byte.
TEST_F(DataModuleTest, AnEmployeeFileThatIsNoClientLeavesTheFolderAsItWas) {
  const auto folder = [this] {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(DataFolder).entryList(QDir::Files)) files[name] = Contents(Client(name));
    return files;
  };
  WriteFile(Client("NOTES.P21"), "Call the bank on Monday.");
  QByteArray company = Noise<CompanyData>(1, 5);
  company[qsizetype(offsetof(CompanyData, FilePassword))] = 0; // no password to ask
  for (const bool companyThere : {false, true}) {
    SCOPED_TRACE(companyThere ? "company file there before" : "no company file");
    if (companyThere) WriteFile(Client("NOTES.C21"), company);
    const auto before = folder();
    Driver.Boxes.clear();
    Module->OpenClientFile(Client("NOTES.P21"));
    EXPECT_FALSE(FileIsOpen);
    EXPECT_FALSE(Module->RSCompany->Active());
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, companyThere ? OpenError("NOTES.P21", ShortFile)
                                                 : "The company file " + Client("NOTES.C21") +
                                                       " of this client is missing.\rThe client cannot be opened "
                                                       "without it.\r\rCopy the client's files NOTES.C21 and "
                                                       "NOTES.P21 from a backup of it into " +
                                                       QFileInfo(Client("NOTES.P21")).absolutePath() + " to open it.");
    EXPECT_EQ(folder(), before);
  }
}

// Another program holds one file of the client: the other file follows it into browse-only
// mode, so that no command changes the one and then finds it cannot change the other. The
// notice names the file that is held; closing writes nothing back.
TEST_F(DataModuleTest, TheTwoFilesOfAClientOpenAlike) {
  Module->OpenClientFile(Client("ACME.P21"));
  Module->RSEmployee->CloseRecSet();
  const QByteArray employees = Contents(Client("ACME.P21")), company = Contents(Client("ACME.C21"));
  for (const char* held : {"ACME.C21", "ACME.P21"}) {
    SCOPED_TRACE(held);
    test::OtherProcessHold other(Client(held));
    ASSERT_TRUE(other.Holding);
    Driver.Boxes.clear();
    Module->OpenClientFile(Client("ACME.P21"));
    ASSERT_TRUE(FileIsOpen);
    EXPECT_TRUE(Module->RSCompany->BrowseOnly());
    EXPECT_TRUE(Module->RSEmployee->BrowseOnly());
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(TRecordSet::BrowseOnlyNotice(Client(held), true)));
    EXPECT_THROW(CheckNotBrowseMode(), ERecordSetException);
    EmployeeRec.FirstName = "Changed";
    CompanyRec.Name = "Changed";
    Module->RSEmployee->CloseRecSet();
    EXPECT_EQ(Contents(Client("ACME.P21")), employees);
    EXPECT_EQ(Contents(Client("ACME.C21")), company);
  }
}

// Two clerks of one group share a client folder. Whatever clerk A's copy left or holds
// there (or a lock file of clerk B's own that B may not read), clerk B's copy, which cannot
// hold the client, opens it browse-only and says why and what fits that cause; it writes
// nothing, and every command that copies the client refuses with the way out. A lock file clerk A's copy made is one clerk B's copy can take once A's copy
// is gone.
TEST_F(DataModuleTest, ASecondClerkWhoCannotHoldTheClientOnlyLooksAtIt) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  const QString inUseWayOut = "The following error occured during the copy file process:\r" +
                              QString::fromLatin1(SharingViolationText) +
                              "\rThese files are in use by another copy of the program. Close the client there, or "
                              "wait until its command has finished, then try again.";
  struct Case {
    const char* Name;
    mode_t FolderMode;
    bool ClerkAAtWork;   // clerk A's copy holds the client, its files closed (a command under way)
    const test::TestUser* LockMaker; // who made a lock file readable by nobody else (by hand, or an old version)
    QString Notice;      // clerk B is told, after the path of the employee file
    QString Refusal;     // a copy of the client by clerk B is refused with
  };
  QTemporaryDir shared;
  const QString folder = shared.filePath("clients"), lock = folder + "/.ACME.lock";
  const QString browseOnly = "~~The file has been opened in browse only mode. You will not be able to record any "
                             "changes.";
  // Clerk B, whose process holds the client's group, may change the client, whether or not the
  // system can look B up: a lock file B cannot open is one that no copy here holds.
  const auto unseen = [&](const test::TestUser& owner) {
    const QString name = "the " + test::UserWithId(owner);
    return "The lock file " + lock + " of " + name + ", which this user may not open, is held by no copy of the "
           "program that this computer shows: it is in use by a copy this computer cannot see (on another computer, "
           "or in a sandbox or container), or was left behind by one that has stopped (" + SystemErrorText(EACCES) +
           "), so other running copies of the program cannot be kept from changing these files meanwhile. Close the "
           "client in every copy of the program of " + name + "; only once none has it open, remove the lock file "
           "where the folder lets you, or ask " + name + " or an administrator to remove it, then open the client "
           "again.";
  };
  const QString unreadable = unseen(test::ClerkA), ownUnreadable = unseen(test::ClerkB);
  const QString cannotMake = "No lock file can be made in the folder " + folder + " (" + SystemErrorText(EACCES) +
                             "), so other running copies of the program cannot be kept from changing these files "
                             "meanwhile. Ask for permission to make files in that folder, then try again.";
  const Case cases[] = {
      {"clerk A's copy at work, its lock file made under umask 077", 02770, true, nullptr,
       " is already in use!" + browseOnly +
           "~~Close the client in the other copy of the program, then open it again here to record changes.",
       inUseWayOut},
      {"a lock file clerk B cannot read", 02770, false, &test::ClerkA,
       " cannot be kept from other copies of the program!" + browseOnly + "~~" + unreadable,
       "The following error occured during the copy file process:\r" + unreadable},
      {"a lock file clerk B made and cannot read", 02770, false, &test::ClerkB,
       " cannot be kept from other copies of the program!" + browseOnly + "~~" + ownUnreadable,
       "The following error occured during the copy file process:\r" + ownUnreadable},
      {"a folder where clerk B can make no file", 02750, false, nullptr,
       " cannot be kept from other copies of the program!" + browseOnly + "~~" + cannotMake,
       "The following error occured during the copy file process:\r" + cannotMake},
  };
  ShareTablesIn(shared);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString client = folder + "/ACME.P21";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    test::WriteClient(client, CompanyData{}, {EmployeeData{}});
    for (const QString& file : {client, folder + "/ACME.C21"}) ASSERT_TRUE(test::GiveTo(file, test::ClerkA, 0660));
    if (c.LockMaker) {
      WriteFile(lock, "");
      ASSERT_TRUE(test::GiveTo(lock, *c.LockMaker, 0200));
    }
    ASSERT_TRUE(test::GiveTo(folder, test::ClerkA, c.FolderMode));
    std::optional<test::OtherProcessHold> clerkA;
    if (c.ClerkAAtWork) {
      clerkA.emplace([&] { return test::BecomeFileUser(test::ClerkA) && test::HoldClient(client, 077); });
      ASSERT_TRUE(clerkA->Holding);
    }
    const auto files = [&] {
      std::map<QString, QByteArray> bytes;
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        bytes[name] = Contents(folder + "/" + name);
      return bytes;
    };
    const auto before = files();
    {
      test::AsUser clerkB(test::ClerkB);
      ASSERT_TRUE(clerkB.Taken);
      Driver.Boxes.clear();
      Module->OpenClientFile(client);
      ASSERT_TRUE(FileIsOpen);
      EXPECT_TRUE(Module->RSEmployee->BrowseOnly());
      EXPECT_TRUE(Module->RSCompany->BrowseOnly());
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Text.toStdString(), TildeToLineBreak(client + c.Notice).toStdString());
      EXPECT_THROW(CheckNotBrowseMode(), ERecordSetException);
      try {
        const FileHold copying = HoldOrRaise(client);
        ADD_FAILURE() << "a copy of the client was not refused";
      } catch (const ECopyFileException& e) {
        EXPECT_EQ(e.message().toStdString(), c.Refusal.toStdString());
      }
      EmployeeRec.FirstName = "Clerk B";
      CompanyRec.Name = "Clerk B";
      Module->RSEmployee->CloseRecSet();
    }
    EXPECT_TRUE(files() == before);
    if (clerkA) {
      clerkA->Release();
      test::AsUser clerkB(test::ClerkB);
      Module->OpenClientFile(client);
      ASSERT_TRUE(FileIsOpen);
      EXPECT_FALSE(Module->RSEmployee->BrowseOnly());
      Module->RSEmployee->CloseRecSet();
    }
  }
}

// A command of clerk A's died and left what clerk B may not open: the working name of a
// journal (while B cannot hold the client, since A's lock file is A's alone), or the copies
// a posting put back from, in a backup folder of A's own. B's copy does not open the client,
// changes nothing, and says whose the file or folder is.
TEST_F(DataModuleTest, AClerkWhoMayNotOpenWhatADeadCommandLeftIsToldWhoseItIs) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir shared;
  const QString folder = shared.filePath("clients"), client = folder + "/ACME.P21", backup = folder + "/Backup/";
  ShareTablesIn(shared);
  const QString journal = client + ".qxreplace.part";
  struct Case {
    const char* Name;
    std::vector<std::pair<QString, QByteArray>> Left; // files clerk A's command left, A's alone
    QString Told;                                     // part of what B is told
  };
  const Case cases[] = {
      {"a journal's working name, the client held by nobody B can tell",
       {{folder + "/.ACME.lock", ""}, {journal, "direction ?\n"}},
       "The file " + journal + " was left by a command that did not finish, and this user may not open it (" +
           SystemErrorText(EACCES) + "), so that command can be neither finished nor undone here: nothing has been "
           "changed. The command is finished by the " + test::UserWithId(test::ClerkA) +
           ", who can open it, by opening the client"},
      {"a posting's copies in a backup folder of A's",
       {{client + ".qxrestore", "Posting\nACME.C21\nACME.P21\n"}, {backup + "ACME.C21", ""}, {backup + "ACME.P21", ""}},
       "The folder " + QDir::cleanPath(backup) + " cannot be read by this user (" + SystemErrorText(EACCES) +
           "). Ask the " + test::UserWithId(test::ClerkA) + ", who owns it, to let you read it, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(backup));
    test::WriteClient(client, CompanyData{}, {EmployeeData{}});
    for (const QString& file : {client, folder + "/ACME.C21"}) ASSERT_TRUE(test::GiveTo(file, test::ClerkA, 0660));
    for (const auto& [path, bytes] : c.Left) {
      WriteFile(path, bytes);
      // The marker of a posting may be changed by whoever may change the client.
      ASSERT_TRUE(test::GiveTo(path, test::ClerkA, path.endsWith(".qxrestore") ? 0660 : 0600));
    }
    ASSERT_TRUE(test::GiveTo(backup, test::ClerkA, 0700));
    ASSERT_TRUE(test::GiveTo(folder, test::ClerkA, 02770));
    const auto before = Contents(client) + Contents(folder + "/ACME.C21");
    {
      test::AsUser clerkB(test::ClerkB);
      ASSERT_TRUE(clerkB.Taken);
      Driver.Boxes.clear();
      Module->OpenClientFile(client);
      EXPECT_FALSE(FileIsOpen);
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_TRUE(Driver.Boxes[0].Text.contains(c.Told)) << Driver.Boxes[0].Text.toStdString();
    }
    EXPECT_EQ(Contents(client) + Contents(folder + "/ACME.C21"), before);
    for (const auto& [path, bytes] : c.Left) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  }
}

// Clerk B, who is not (or no longer) in the group of the folder that holds clerk A's client,
// opens it by its own name or through a link in place of B's data folder: B is told that the
// folder is closed to them, with its owner and group, and nothing of what lies in it.
TEST_F(DataModuleTest, AClerkWhoMayNotEnterTheClientsFolderIsToldThatAlone) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir shared;
  const QString folder = shared.filePath("office"), link = shared.filePath("Data");
  ShareTablesIn(shared);
  ASSERT_TRUE(QDir().mkpath(folder) && QFile::link(folder, link));
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
  test::WriteClient(folder + "/ACME.P21", CompanyData{}, {EmployeeData{}});
  for (const char* name : {"/ACME.P21", "/ACME.C21"}) ASSERT_TRUE(test::GiveTo(folder + name, test::ClerkA, 0660));
  ASSERT_TRUE(test::GiveTo(folder, test::ClerkA, 02770));
  const QString a = test::UserWithId(test::ClerkA);
  for (const QString& client : {folder + "/ACME.P21", link + "/ACME.P21"}) {
    SCOPED_TRACE(client.toStdString());
    const QString named = client.startsWith(link) ? link + " (a link to " + folder + ")" : folder;
    test::AsUser clerkB({test::ClerkB.Uid, test::ClerkB.Gid + 1});
    ASSERT_TRUE(clerkB.Taken);
    EXPECT_TRUE(ClientIsThere(client));
    Driver.Boxes.clear();
    Module->OpenClientFile(client);
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text.toStdString(),
              ("The client " + client + " lies in the folder " + named + " of the " + a +
               " and " + GroupName(test::ClerkA.Gid) + ", which this user may not open (" +
               SystemErrorText(EACCES) + "): nothing of the client has been read.\r\rAsk the " + a +
               " or an administrator for permission to open that folder, then try again.")
                  .toStdString());
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"ACME.C21", "ACME.P21"}));
}

// Clerk B, who may make files in the folder of clerk A's private client (0600) but may not
// read it, lays what a command that did not finish leaves beside a client: a copy's journal
// that says to complete it, with B's own new copies of both files, or a posting's marker
// naming copies in the backup folder. Whether clerk A or root opens the client, in an open,
// a group or a sticky folder, and whatever B's files grant: nothing of B's is used, the
// client stays as it was and A's, nothing is set aside, and one refusal names every file
// of B's and B, and says what to do.
TEST_F(DataModuleTest, WhatAnotherUserLeftBesideAClientIsNeverActedOn) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir shared;
  const QString folder = shared.filePath("clients"), client = folder + "/ACME.P21", company = folder + "/ACME.C21";
  const QString backup = folder + "/Backup/";
  ShareTablesIn(shared);
  const QString journal = client + ".qxreplace", marker = client + ".qxrestore";
  const QString b = test::UserWithId(test::ClerkB);
  const QString wayOut = " where a command of this program keeps what it needs to finish, but whoever made them may "
                         "not change the client's files, so they are not used: nothing has been changed. Ask the " +
                         b + " or an administrator to remove them, or keep the clients in a folder other users "
                         "cannot write, then try again.";
  struct Left {
    const char* Name;
    std::vector<std::pair<QString, QByteArray>> Files; // B's
    QString Told;
  };
  const Left lefts[] = {
      {"a journal to complete, with new copies of both files",
       {{journal, "direction C\n1 ACME.P21\n1 ACME.C21\nend\n"}, {client + ".qxnew", "B's employees"},
        {company + ".qxnew", "B's company"}},
       "The files " + journal + ", " + client + ".qxnew and " + company + ".qxnew of the " + b + " lie" + wayOut},
      {"a posting's marker, with B's copies in the backup folder",
       {{marker, "Posting\nACME.C21\nACME.P21\n"}, {backup + "ACME.C21", "B's company"},
        {backup + "ACME.P21", "B's employees"}},
       QString(wayOut).replace("them", "it").replace("they are", "it is").prepend("The file " + marker + " of the " +
                                                                                 b + " lies")},
  };
  struct Folder {
    const char* Name;
    mode_t Mode;
  };
  for (const Folder& f : {Folder{"open", 0777}, Folder{"group", 02770}, Folder{"sticky", 01777}})
    for (const bool asRoot : {false, true})
      for (const mode_t bMode : {mode_t(0666), mode_t(0644)})
        for (const Left& left : lefts) {
          SCOPED_TRACE(std::string(f.Name) + (asRoot ? ", as root, " : ", as clerk A, ") + left.Name + ", " +
                       std::to_string(bMode));
          QDir(folder).removeRecursively();
          ASSERT_TRUE(QDir().mkpath(backup));
          test::WriteClient(client, CompanyData{}, {EmployeeData{}});
          for (const QString& file : {client, company}) ASSERT_TRUE(test::GiveTo(file, test::ClerkA, 0600));
          ASSERT_TRUE(test::GiveTo(folder, test::ClerkA, f.Mode) && test::GiveTo(backup, test::ClerkA, f.Mode));
          for (const auto& [path, bytes] : left.Files) {
            WriteFile(path, bytes);
            ASSERT_TRUE(test::GiveTo(path, test::ClerkB, bMode));
          }
          const auto files = [&] {
            std::map<QString, std::pair<QByteArray, uid_t>> found;
            for (const QString& dir : {folder, backup})
              for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
                if (!file.fileName().endsWith(".lock"))
                  found[file.filePath()] = {Contents(file.filePath()), file.ownerId()};
            return found;
          };
          const auto before = files();
          Driver.Boxes.clear();
          {
            std::optional<test::AsUser> clerkA;
            if (!asRoot) clerkA.emplace(test::ClerkA);
            Module->OpenClientFile(client);
          }
          EXPECT_FALSE(FileIsOpen);
          ASSERT_EQ(Driver.Boxes.size(), 1u);
          EXPECT_EQ(Driver.Boxes[0].Text.toStdString(), left.Told.toStdString());
          EXPECT_TRUE(files() == before);
        }
}

// Clerk B's file at the working name of a posting's marker, in a sticky folder: clerk A may
// open it but not remove it. A is told whose it is and that it cannot be removed, not that
// A may not open it.
TEST_F(DataModuleTest, AMarkersWorkingNameThisUserMayNotRemoveIsNamedAsSuch) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  QTemporaryDir shared;
  const QString folder = shared.filePath("clients"), client = folder + "/ACME.P21";
  const QString part = RestoreMarkerName(client) + ".part";
  ShareTablesIn(shared);
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WriteClient(client, CompanyData{}, {EmployeeData{}});
  for (const QString& file : {client, folder + "/ACME.C21"}) ASSERT_TRUE(test::GiveTo(file, test::ClerkA, 0600));
  WriteFile(part, "");
  ASSERT_TRUE(test::GiveTo(part, test::ClerkB, 0666) && test::GiveTo(folder, {0, 0}, 01777));
  test::AsUser clerkA(test::ClerkA);
  Module->OpenClientFile(client);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text.toStdString(),
            ("The file " + part + " of the " + test::UserWithId(test::ClerkB) + " stands where this command writes, "
             "and this user may not remove it (" + SystemErrorText(EPERM) + "): nothing has been written into it, and "
             "the command cannot go on. Ask the " + test::UserWithId(test::ClerkB) + " to remove it, then try again.")
                .toStdString());
  EXPECT_TRUE(IsPlainFile(part));
}

TEST(DataModuleSiblingFile, IsNamedAfterTheEmployeeFileAndFoundInAnyCase) {
  QTemporaryDir dir;
  for (const char* existing : {"lower.c21", "x[1].DEP", "both.C21", "both.c21"}) WriteFile(dir.filePath(existing), "");
  const struct {
    const char* Employee;
    const char* Extension;
    const char* Sibling;
  } cases[] = {
      {"ACME.P21", ".C21", "ACME.C21"},           // none yet: the spelling asked for
      {"my.client.P21", ".Pos", "my.client.Pos"}, // only the last extension is replaced
      {"lower.p21", ".C21", "lower.c21"},         // the one there, in its own case
      {"X[1].P21", ".Dep", "x[1].DEP"},           // wildcard characters are plain
      {"both.P21", ".C21", "both.C21"},           // the exact spelling first
      {"NOEXT", ".txt", "NOEXT.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Employee);
    EXPECT_EQ(SiblingFileName(dir.filePath(c.Employee), c.Extension), dir.filePath(c.Sibling));
  }
}

} // namespace
} // namespace qx
