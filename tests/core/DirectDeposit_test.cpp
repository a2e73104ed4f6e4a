// The direct-deposit file: its name, the exact bytes of a line, which employees get one, and
// that a file is written whole or not at all.

#include "core/PayUtil.h"

#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

namespace qx {
namespace {

// Builds an employee who qualifies for a line unless the test says otherwise: flagged for direct
// deposit, with fixed bank and employee fields, so expected lines differ only in name, amount, day
// and account code.
EmployeeData Depositor(const QString& name, double netPay, const QString& accountType = QStringLiteral("Checking")) {
  EmployeeData e{};
  e.EmpFullName = name;
  e.BankAcctNum = QStringLiteral("123456789");
  e.BankRouting = QStringLiteral("021000021");
  e.EmployeeID = QStringLiteral("E1");
  e.AccountType = accountType;
  e.DirDeposit = true;
  e.NetPay[0] = netPay;
  e.NetPay[3] = 9999; // only the current net pay counts
  return e;
}

class DirectDepositTest : public testing::Test {
protected:
  // The pay date supplies the day field: 03/05/2021 becomes the 5 in the expected lines.
  void SetUp() override {
    test::ResetProgramState();
    Company.AccountID = QStringLiteral("ABC");
    Company.DirDeposit = true;
    Company.PayDate = QStringLiteral("03/05/2021");
  }
  // The client is open only inside this call, since the export works on the open client. An error
  // from the export passes through to the test.
  void Export(const std::vector<EmployeeData>& staff) {
    test::WriteClient(EmployeeFile, Company, staff);
    test::OpenClient client(EmployeeFile);
    ExportDirectDeposit();
  }
  // The placeholder text keeps a missing file distinct from an empty one, so a comparison fails
  // visibly.
  QByteArray Written() const {
    QFile file(DepositFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
  }

  CompanyData Company{};
  // Must stay declared before the two paths, which are initialized from it.
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  const QString DepositFile = Dir.filePath("ACME.txt");
};

TEST_F(DirectDepositTest, ALineHoldsTheStoredTextsTheAmountWithAPointTheDayAndTheCode) {
  // The user's number format must not change the bank's amount.
  const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Export({Depositor("John Q Public", 1234.5)});
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, oldLocale.c_str());
  EXPECT_EQ(Written(), QByteArray("ABC,John Q Public,123456789,021000021,E1,1234.50,5,22,\r\n"));
}

// Calls the line builder directly, without a client file. Only the exact text "Checking" gives
// code 22; "checking" gets 32 like savings. A name of 30 characters is cut to 22, ending at V, and
// 0.005 rounds up to 0.01.
TEST_F(DirectDepositTest, FieldsFollowTheirRules) {
  struct Case {
    const char* Name;
    EmployeeData Employee;
    int PayDay;
    QByteArray Line;
  };
  // A comma would split a field, so each becomes a blank: the name ends up with two, one from the
  // comma and one already there.
  EmployeeData comma = Depositor("Public, John Q", 10);
  comma.BankAcctNum = QStringLiteral("12,34");
  const Case cases[] = {
      {"savings", Depositor("A", 10, "Savings"), 5, "ABC,A,123456789,021000021,E1,10.00,5,32,\r\n"},
      {"lower-case checking", Depositor("A", 10, "checking"), 5,
       "ABC,A,123456789,021000021,E1,10.00,5,32,\r\n"},
      {"thirty characters", Depositor("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 10), 31,
       "ABC,ABCDEFGHIJKLMNOPQRSTUV,123456789,021000021,E1,10.00,31,22,\r\n"},
      {"invalid pay date", Depositor("A", 0.005), 0, "ABC,A,123456789,021000021,E1,0.01,0,22,\r\n"},
      {"commas as blanks", comma, 5, "ABC,Public  John Q,12 34,021000021,E1,10.00,5,22,\r\n"},
      {"Windows-1252", Depositor(QStringLiteral("Jos\u00e9"), 10), 5,
       "ABC,Jos\xe9,123456789,021000021,E1,10.00,5,22,\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectDepositLine(Company, c.Employee, c.PayDay), c.Line) << c.Name;
}

TEST_F(DirectDepositTest, OnlyFlaggedEmployeesWithNetPayGetALineInFileOrder) {
  EmployeeData notFlagged = Depositor("Not flagged", 50);
  notFlagged.DirDeposit = false;
  Export({Depositor("First", 1), notFlagged, Depositor("Unpaid", 0), Depositor("Negative", -5), Depositor("Last", 2)});
  EXPECT_EQ(Written(), QByteArray("ABC,First,123456789,021000021,E1,1.00,5,22,\r\n"
                                  "ABC,Last,123456789,021000021,E1,2.00,5,22,\r\n"));
}

// A leftover file could be taken for this period's deposits, so the export must remove it even
// when it writes none.
TEST_F(DirectDepositTest, WithoutALineThereIsNoFileAndTheLastPeriodsFileIsGone) {
  QFile old(DepositFile);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("last period\r\n") > 0);
  old.close();
  Export({Depositor("Unpaid", 0)});
  EXPECT_FALSE(QFile::exists(DepositFile));
}

TEST_F(DirectDepositTest, AFileThatCannotBeWrittenWholeLeavesNothingForTheBank) {
  // Export is not used here because the size limit may begin only after the client's own files are
  // written and opened.
  test::WriteClient(EmployeeFile, Company, {Depositor("First", 10), Depositor("Second", 20)});
  test::OpenClient client(EmployeeFile);
  {
    // The first line takes 46 bytes and the second 47, so the write fails within the second.
    const test::FileSizeLimit fullDisk(60); // room for the first line only
    EXPECT_THROW(ExportDirectDeposit(), EInOutError);
  }
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), (QStringList{"ACME.C21", "ACME.P21"}));
}

TEST_F(DirectDepositTest, AnOldFileThatCannotBeDeletedStopsTheExport) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("ACME.txt")); // a folder in the file's place
  EXPECT_THROW(Export({Depositor("A", 10)}), EInOutError);
}

} // namespace
} // namespace qx
