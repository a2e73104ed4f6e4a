// Automatic processing over a client file, cancel, and clearing one amount column; a run
// that fails or is killed part-way is undone.

#include "core/PayAutomatic.h"

#include "common/ToolBox.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayManual.h"
#include "core/PayPost.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PayPeriodClient.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/PostingClient.h"
#include "fixtures/ChildTest.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sys/acl.h>
#include <utility>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

constexpr int MsgOk = 1, MsgCancel = 2;

EmployeeData Employee(int number, int frequency = 1) {
  EmployeeData e{};
  e.EmployeeNum = number;
  e.Frequency = std::uint8_t(frequency);
  e.Single = e.FW4Process = true;
  e.CityRecNum = 1;
  e.RegularRate = 25;
  e.StdRegTime = 40;
  return e;
}

class PayCycleTest : public test::PayPeriodClientTest {
protected:
  void SetUp() override {
    test::StartPayrollCase();
    PayPeriodClientTest::SetUp();
  }
  template <class Record> static Record Stored(const QString& path, int n) {
    QFile file(path);
    Record r{};
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.seek(qint64(n - 1) * qint64(sizeof r)));
    EXPECT_EQ(file.read(reinterpret_cast<char*>(&r), sizeof r), qint64(sizeof r));
    return r;
  }
  EmployeeData StoredEmployee(int n) const { return Stored<EmployeeData>(EmployeeFile, n); }
  CompanyData StoredCompany() const { return Stored<CompanyData>(Dir.filePath("ACME.C21"), 1); }
  bool Unchanged(int n) const {
    const EmployeeData stored = StoredEmployee(n);
    return std::memcmp(&stored, &Staff[std::size_t(n - 1)], sizeof stored) == 0;
  }
};

TEST_F(PayCycleTest, AutomaticNumbersTheChecksOfThePayableEmployeesInFileOrder) {
  Company.StartChkNum = 1001;
  std::vector staff{Employee(1), Employee(2), Employee(3), Employee(4), Employee(5)};
  staff[1].DateSuspend = QStringLiteral("01/01/2021"); // suspended all period
  staff[1].DateSuspEnds = QStringLiteral("12/31/2021");
  staff[1].CheckNumber = 77;
  staff[3].DateResigned = QStringLiteral("02/28/2021");
  staff[4].Deceased = true;
  staff.push_back(Employee(6, 2)); // paid biweekly: not in this weekly run
  Company.PayFrequencyFilter = 1;
  Open(staff);
  Driver.Answer(MsgOk);
  AutomaticPayroll();

  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 33u);
  EXPECT_EQ(StoredEmployee(1).CheckNumber, 1001);
  EXPECT_EQ(StoredEmployee(3).CheckNumber, 1002);
  for (int skipped : {2, 4, 5, 6}) EXPECT_TRUE(Unchanged(skipped)) << skipped;
  const EmployeeData first = StoredEmployee(1);
  EXPECT_EQ(first.RegularTime, 40);
  EXPECT_EQ(first.GrossWages[colCurrent], 1000);
  EXPECT_EQ(first.FederalTax[colCurrent], 87);
  EXPECT_EQ(first.NetPay[colCurrent], 1000 - 87 - 62 - 14.5);
  EXPECT_EQ(StoredCompany().LastChkNum, 1002);
  EXPECT_FALSE(StoredCompany().PayrollPosted);
  EXPECT_EQ(Client->Module.RSEmployee->CurrentRecord(), 1); // back where it was
}

TEST_F(PayCycleTest, AutomaticFillsOnlyHoursNotEnteredAndKeepsCheckNumbersWhenNotNumbering) {
  std::vector staff{Employee(1, 1), Employee(2, 2), Employee(3, 3), Employee(4, 4)};
  staff[0].RegularTime = 12.5;
  staff[1].StdOverTime = 2;
  for (EmployeeData& e : staff) e.CheckNumber = 500 + e.EmployeeNum;
  Open(staff);
  Driver.Answer(MsgOk);
  AutomaticPayroll();

  const struct {
    int Employee;
    double Regular, Over;
  } expected[] = {{1, 12.5, 0}, {2, 80, 4}, {3, 40.0 * 52 / 24, 0}, {4, 40.0 * 52 / 12, 0}};
  for (const auto& x : expected) {
    const EmployeeData e = StoredEmployee(x.Employee);
    EXPECT_EQ(e.RegularTime, x.Regular) << x.Employee;
    EXPECT_EQ(e.OverTime, x.Over) << x.Employee;
    EXPECT_EQ(e.CheckNumber, 500 + x.Employee);
    EXPECT_EQ(e.Wages[colCurrent], RoundToPlaces(25 * x.Regular, 2)) << x.Employee;
  }
}

// The run reads and writes only the head of each record. Every byte it changes must lie
// there (it changes nothing of the buffer after it), and the rest of each record in the
// file (1095-C data, posted history) must stay that employee's own. After
// each post the head in the file must equal the one calculated, over a staff that uses
// every kind of input the calculation has (frequencies, filing statuses, states, deferrals,
// group-term life, recurring entries and user fields by every action).
TEST_F(PayCycleTest, AutomaticWritesAllItChangesAndKeepsTheRestOfEachRecord) {
  Company.StartChkNum = 2001;
  Company.UserEarnings1 = "BONUS";
  Company.UserDeduct1 = "UNION";
  Company.UserLib1 = "PENSION";
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 24; ++n) {
    EmployeeData e = Employee(n, 1 + n % 4);
    e.Married = n % 3 == 1;
    e.HOH = n % 3 == 2;
    e.Single = !e.Married && !e.HOH;
    e.StateRecNum = 1 + n % 8;
    e.StdOverTime = n % 5;
    e.Plan401kPct = n % 4 == 0 ? 6 : 0;
    e.GTLIAutoCalc = n % 6 == 0;
    e.GTLIFaceAmt = 150000;
    e.DateOfBirth = QStringLiteral("04/12/1960");
    e.RFringeBen = n % 7 == 0 ? 35 : 0;
    e.RUserPay1 = 50;
    e.RUserDeduct1 = 2;
    e.RUserLib1 = 3;
    e.UserAction[0] = std::uint8_t(n % 5);
    e.UserAction[5] = std::uint8_t((n + 1) % 5);
    e.UserAction[10] = std::uint8_t((n + 2) % 5);
    for (double& maximum : e.UserMaxAmt) maximum = 999999.99;
    e.FICAEarnings[3] = 1000.0 * (n % 150);
    e.F1095CBoxa[0] = "COVERED " + QString::number(n);
    e.PPPCheckNumber[0] = 100 + n;
    e.PPPAmount[0][0] = 10.0 * n;
    staff.push_back(e);
  }
  Open(staff);
  TRecordSet& employees = *Client->Module.RSEmployee;
  // The rest of the buffer as each read left it: the run must not change it.
  const auto rest = [] { return QByteArray(reinterpret_cast<const char*>(&EmployeeRec) + PayRecordHead,
                                           qsizetype(sizeof EmployeeRec - PayRecordHead)); };
  QByteArray restAtRead;
  const TNotifyEvent afterRead = employees.OnAfterRead;
  employees.OnAfterRead = [&](TComponent* sender) {
    if (afterRead) afterRead(sender);
    restAtRead = rest();
  };
  int posts = 0;
  employees.OnAfterPost = [&](TComponent*) {
    ++posts;
    EmployeeData stored{};
    employees.PeekRec(employees.CurrentRecord(), &stored, sizeof stored);
    EXPECT_EQ(std::memcmp(&stored, &EmployeeRec, PayRecordHead), 0) << "employee " << EmployeeRec.EmployeeNum;
    EXPECT_EQ(rest(), restAtRead) << "employee " << EmployeeRec.EmployeeNum;
  };
  Driver.Answer(MsgOk);
  AutomaticPayroll();
  EXPECT_EQ(posts, 24);
  EXPECT_EQ(StoredEmployee(24).CheckNumber, 2024);
  for (int n = 1; n <= 24; ++n) {
    const EmployeeData stored = StoredEmployee(n);
    const auto* after = reinterpret_cast<const char*>(&stored) + PayRecordHead;
    const auto* before = reinterpret_cast<const char*>(&Staff[std::size_t(n - 1)]) + PayRecordHead;
    EXPECT_EQ(std::memcmp(after, before, sizeof stored - PayRecordHead), 0) << "employee " << n;
  }
  const EmployeeData current = StoredEmployee(employees.CurrentRecord());
  EXPECT_EQ(std::memcmp(&current, &EmployeeRec, sizeof current), 0); // the walk's end reads it whole
}

TEST_F(PayCycleTest, AutomaticWithNobodyToPaySaysSoAndLeavesThePayrollPosted) {
  std::vector staff{Employee(1)};
  staff[0].Deceased = true;
  Open(staff);
  Driver.Answer(MsgOk);
  AutomaticPayroll();
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[1].Text, "Unable to find any valid employees for processing");
  EXPECT_EQ(Driver.Boxes[1].Flags, 16u);
  EXPECT_TRUE(StoredCompany().PayrollPosted);
  EXPECT_TRUE(Unchanged(1));
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// A damaged client file: the second employee, whom the run pays, holds an amount the
// calculation cannot take. The run names that employee and writes nothing.
TEST_F(PayCycleTest, AutomaticStopsAtAnEmployeeWithDamagedAmountsBeforeWritingAnything) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* Name;
    std::function<void(EmployeeData&)> Damage;
  } cases[] = {
      {"NaNRate", [=](EmployeeData& e) { e.RegularRate = NaN; }},
      {"InfiniteYearToDate", [=](EmployeeData& e) { e.FICAEarnings[colYearToDate] = Infinity; }},
      {"NegativeInfiniteHours", [=](EmployeeData& e) { e.OverTime = -Infinity; }},
      {"HugeRecurringAmount", [](EmployeeData& e) { e.RUserDeduct2 = 1.65e111; }},
      {"JustBeyondTheMoneyRange", [](EmployeeData& e) { e.UserMaxAmt[14] = -1e12; }},
      {"HugeW4Income", [](EmployeeData& e) { e.FW4Box4a = 1e300; }},
  };
  Company.StartChkNum = 1001;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector staff{Employee(1), Employee(2), Employee(3)};
    staff[1].EmpFullName = QStringLiteral("Jane Doe ");
    c.Damage(staff[1]);
    Open(staff);
    const QByteArray employees = FileBytes(EmployeeFile), company = FileBytes(Dir.filePath("ACME.C21"));
    Driver.Answer(MsgOk);
    AutomaticPayroll();
    ASSERT_EQ(Driver.Boxes.size(), 2u);
    EXPECT_EQ(Driver.Boxes[1].Text, TildeToLineBreak("Unable to process the payroll.~The amounts of employee 2 Jane "
                                                     "Doe are damaged:~one is not a number or lies beyond "
                                                     "999,999,999,999.99."));
    EXPECT_EQ(Driver.Boxes[1].Flags, 16u);
    Client.reset(); // closing writes back what the program holds
    EXPECT_EQ(FileBytes(EmployeeFile), employees);
    EXPECT_EQ(FileBytes(Dir.filePath("ACME.C21")), company);
    Driver.Boxes.clear();
  }
}

// A damaged company file: a rate or wage base of the company's own state that the run would
// use is not a number or lies beyond its field's range. The run names the field and the
// file and writes nothing; the entries of the other states are not used and stop nothing.
TEST_F(PayCycleTest, AutomaticStopsAtADamagedCompanyRateOrWageBaseBeforeWritingAnything) {
  using Amounts = double(CompanyData::*)[StateCount];
  const struct {
    const char* Name;
    Amounts Field;
    double Value;
    const char* Field_Limit; // as the message names them
  } cases[] = {
      {"HugeUnemploymentRate", &CompanyData::UnempTaxRate, 1e300, "Unemployment Rate %|99.999999"},
      {"NaNUnemploymentBase", &CompanyData::UnempMaxWage, std::numeric_limits<double>::quiet_NaN(),
       "Unemployment Base|999,999,999.99"},
      {"DisabilityRateBelowItsRange", &CompanyData::DisbTaxRate, -100, "Disability Rate %|99.999999"},
      {"DisabilityBaseJustBeyondItsRange", &CompanyData::DisbMaxWage, 1e9, "Disability Base|999,999,999.99"},
  };
  Company.CurrentState = 5; // CA
  Company.StartChkNum = 1001;
  const CompanyData sound = Company;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Company = sound;
    (Company.*c.Field)[4] = c.Value;
    Open({Employee(1), Employee(2)});
    const QString companyFile = QFileInfo(Dir.filePath("ACME.C21")).absoluteFilePath();
    const QByteArray employees = FileBytes(EmployeeFile), company = FileBytes(companyFile);
    Driver.Answer(MsgOk);
    AutomaticPayroll();
    const QStringList field = QString::fromLatin1(c.Field_Limit).split('|');
    ASSERT_EQ(Driver.Boxes.size(), 2u);
    EXPECT_EQ(Driver.Boxes[1].Text, TildeToLineBreak("Unable to process the payroll.~The " + field[0] + " of CA in the "
                                                     "company file " + companyFile + " is damaged:~it is not a "
                                                     "number or lies beyond " + field[1] + "."));
    EXPECT_EQ(Driver.Boxes[1].Flags, 16u);
    Client.reset(); // closing writes back what the program holds
    EXPECT_EQ(FileBytes(EmployeeFile), employees);
    EXPECT_EQ(FileBytes(companyFile), company);
    Driver.Boxes.clear();
  }
  Company = sound;
  for (const auto& c : cases) (Company.*c.Field)[0] = c.Value; // AK's entries
  Open({Employee(1)});
  Driver.Answer(MsgOk);
  AutomaticPayroll();
  EXPECT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(StoredEmployee(1).CheckNumber, 1001);
}

TEST_F(PayCycleTest, AutomaticPaysTheOthersWhenTheDamagedEmployeeIsNotPaid) {
  std::vector staff{Employee(1), Employee(2, 2), Employee(3)};
  staff[1].RegularRate = std::numeric_limits<double>::quiet_NaN(); // biweekly: not in this weekly run
  Company.PayFrequencyFilter = 1;
  Open(staff);
  Driver.Answer(MsgOk);
  AutomaticPayroll();
  EXPECT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(StoredEmployee(1).GrossWages[colCurrent], 1000);
  EXPECT_EQ(StoredEmployee(3).GrossWages[colCurrent], 1000);
  EXPECT_TRUE(Unchanged(2));
}

TEST_F(PayCycleTest, DecliningAutomaticOrCancelChangesNothing) {
  std::vector staff{Employee(1)};
  staff[0].GrossWages[colCurrent] = 10;
  Open(staff);
  Driver.Answer(MsgCancel);
  AutomaticPayroll();
  Driver.Answer(MsgCancel);
  CancelPayroll();
  EXPECT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[1].Flags, 289u);
  EXPECT_TRUE(Unchanged(1));
  EXPECT_TRUE(StoredCompany().PayrollPosted);
}

// Every amount of the employee holds its column number plus the employee's number.
std::vector<EmployeeData> StaffWithAllColumnsSet() {
  std::vector staff{Employee(1), Employee(2)};
  for (EmployeeData& e : staff) {
    for (int g = 0; g < NumAmountGroups; ++g)
      for (int c = 0; c < 4; ++c) e.AmountGroup(g)[std::size_t(c)] = c + 1 + e.EmployeeNum;
    e.RegularTime = e.OverTime = e.HolidayTime = e.VacationTime = e.SickTime = e.OtherTime = 8;
    e.CheckNumber = 900 + e.EmployeeNum;
    e.WeeksWorked = 9;
  }
  return staff;
}

TEST_F(PayCycleTest, CancelClearsTheCurrentPeriodOfEveryEmployee) {
  Company.LastChkNum = 902;
  Company.PayrollPosted = false;
  Open(StaffWithAllColumnsSet());
  Driver.Answer(MsgOk);
  CancelPayroll();

  for (int n : {1, 2}) {
    const EmployeeData e = StoredEmployee(n);
    for (int g = 0; g < NumAmountGroups; ++g) {
      EXPECT_EQ(e.AmountGroup(g)[colCurrent], 0) << g;
      for (int c : {colMonthToDate, colQuarterToDate, colYearToDate})
        EXPECT_EQ(e.AmountGroup(g)[std::size_t(c)], c + 1 + n) << g;
    }
    for (double hours : {e.RegularTime, e.OverTime, e.HolidayTime, e.VacationTime, e.SickTime, e.OtherTime})
      EXPECT_EQ(hours, 0);
    EXPECT_EQ(e.CheckNumber, 0);
    EXPECT_EQ(e.WeeksWorked, 9);
  }
  const CompanyData company = StoredCompany();
  EXPECT_EQ(company.PayDate.Get(), "  /  /    ");
  EXPECT_EQ(company.LastChkNum, 0);
  EXPECT_TRUE(company.PayrollPosted);
}

// Month, quarter or year: that column of every amount and nothing else, except that the
// quarter takes the weeks worked with it.
TEST_F(PayCycleTest, ClearingAToDateColumnClearsThatColumnAlone) {
  for (int column : {2, 3, 4}) {
    Open(StaffWithAllColumnsSet());
    ResetPayroll(column);
    for (int n : {1, 2}) {
      const EmployeeData e = StoredEmployee(n);
      for (int g = 0; g < NumAmountGroups; ++g)
        for (int c = 0; c < 4; ++c)
          EXPECT_EQ(e.AmountGroup(g)[std::size_t(c)], c + 1 == column ? 0 : c + 1 + n)
              << "column " << column << ", group " << g;
      EXPECT_EQ(e.WeeksWorked, column == 3 ? 0 : 9) << column;
      EXPECT_EQ(e.RegularTime, 8) << column;
      EXPECT_EQ(e.CheckNumber, 900 + n) << column;
    }
    Client.reset();
    ASSERT_TRUE(QFile::remove(EmployeeFile)); // written afresh for the next column
  }
}

TEST_F(PayCycleTest, ABrowseOnlyClientRefusesAutomaticAndCancelBeforeAsking) {
  Open({Employee(1)});
  Client.reset();
  test::OtherProcessHold other(EmployeeFile);
  ASSERT_TRUE(other.Holding);
  Client.emplace(EmployeeFile);
  for (void (*command)() : {&AutomaticPayroll, &CancelPayroll}) {
    try {
      command();
      ADD_FAILURE() << "not refused";
    } catch (const ERecordSetException& e) {
      EXPECT_EQ(e.message(), "Function is not executable in browse mode.");
    }
  }
  EXPECT_TRUE(Driver.Boxes.empty());
  Client.reset();
  EXPECT_TRUE(Unchanged(1));
}

// ---- A run that fails or dies part-way -------------------------------------------------------

// A client opened the way the program opens it, so that a run can close and reopen it.
class AutomaticRunTest : public test::PostingClientTest {
protected:
  static std::vector<EmployeeData> Staff(int count) {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= count; ++n) staff.push_back(Employee(n));
    return staff;
  }
  bool Marked() const { return QFileInfo::exists(HeadRestoreMarkerName(EmployeeFile)); }
  // Runs the automatic payroll; the error message when it failed.
  std::optional<QString> Run() {
    Driver.Answer(MsgOk);
    try {
      AutomaticPayroll();
      return std::nullopt;
    } catch (const Exception& e) {
      return e.message();
    }
  }
  void RunAndPost() {
    ASSERT_EQ(Run(), std::nullopt);
    MnuPostingClick(nullptr);
  }
  // Starts DISABLED_ChildDiesPartWayThroughTheRun on the client, with these variables set.
  std::unique_ptr<QProcess> StartChild(std::vector<std::pair<QString, QString>> variables) const {
    variables.emplace_back("QX_PAYRUN_CHILD_DIR", Dir.path());
    return test::StartChildTest("AutomaticRunTest.DISABLED_ChildDiesPartWayThroughTheRun", variables);
  }
};

TEST_F(AutomaticRunTest, AFailureAtAnyWriteLeavesTheClientAsItWasAndARetryPaysEveryone) {
  const std::vector<EmployeeData> staff = Staff(3);
  Open(staff);
  ASSERT_EQ(Run(), std::nullopt);
  Close();
  const ClientBytes paid = Files();
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 40) << "every write fails";
    Open(staff);
    FailNthFileWrite(n);
    const std::optional<QString> error = Run();
    FailNthFileWrite(0);
    if (!error) break; // past the run's last write
    EXPECT_FALSE(Marked()) << n;
    EXPECT_TRUE(FileIsOpen) << n; // reopened as it was
    Close();
    EXPECT_TRUE(Files() == Before) << "write " << n << ": " << error->toStdString();
    Reopen();
    EXPECT_EQ(Run(), std::nullopt) << n;
    Close();
    EXPECT_TRUE(Files() == paid) << n;
  }
  EXPECT_GT(n, 4); // three employees and the company at least
}

// The client opened while its state or city table could not be (here a folder lay at its
// name) has no record of it to compute those taxes from, only what the tax buffer last held:
// the pay run and Manual Entry say so, naming the table, and stop before they ask or write
// anything.
TEST_F(AutomaticRunTest, ATaxTableThatCouldNotBeOpenedStopsThePayRunManualEntryAndPosting) {
  Open(Staff(2));
  ChangeState(1, [](StateTaxData& alaska) { alaska.UnempTaxRate = 5; }); // left in StateRec
  Close();
  const ClientBytes before = Files();
  const QString unable = "Unable to open database file \"%1\". The folder %1 stands where a plain file is needed. "
                         "Move it to another folder, then try again.";
  for (const auto& [table, kind] : {std::pair{StateFileName, "state"}, std::pair{CityFileName, "city"}}) {
    SCOPED_TRACE(kind);
    const QString path = QFileInfo(table).absoluteFilePath();
    ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path));
    Driver.Boxes.clear();
    Reopen();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(unable.arg(path)));
    const QString missing = QStringLiteral("The %1 tax table %2 could not be opened with the client, and no %1 tax is "
                                           "computed without it.~Open the client again once it can be opened: the "
                                           "message shown as the client opened says why it could not.")
                                .arg(kind, path);
    const std::pair<void (*)(), const char*> commands[] = {
        {AutomaticPayroll, "Unable to process the payroll.~"},
        {MnuManualEntryClick, "Unable to display manual entry form~"},
        {+[] { MnuPostingClick(nullptr); }, "Unable to post the payroll.~"}};
    for (const auto& [command, heading] : commands) {
      Driver.Boxes.clear();
      command();
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(heading + missing));
      EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    }
    EXPECT_TRUE(Driver.ShownForms.empty());
    Close();
    EXPECT_TRUE(Files() == before);
    ASSERT_TRUE(QDir().rmdir(path));
  }
}

// The child half of the next tests: runs the automatic payroll on the client of the folder its
// parent names, and kills itself once the run has made as many writes as the parent says
// (0: right before the first; -1: never), or stops itself there with QX_PAYRUN_STOP set.
TEST_F(AutomaticRunTest, DISABLED_ChildDiesPartWayThroughTheRun) {
  const QString dir = qEnvironmentVariable("QX_PAYRUN_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  const int killAt = qEnvironmentVariableIntValue("QX_PAYRUN_KILL_AT");
  const int signal = qEnvironmentVariableIsSet("QX_PAYRUN_STOP") ? SIGSTOP : SIGKILL;
  Module->OpenClientFile(dir + "/ACME.P21");
  ASSERT_TRUE(FileIsOpen);
  // The hooks outlive this body: a run that goes on to its end closes the client after it.
  // The signal is sent once, at the first hook that finds the run at killAt writes.
  struct Progress {
    int Writes = 0;
    bool Signalled = false;
  };
  const auto progress = std::make_shared<Progress>();
  const auto signalAt = [=] {
    if (progress->Writes != killAt || progress->Signalled) return;
    progress->Signalled = true;
    ::kill(::getpid(), signal);
  };
  for (TRecordSet* set : {Module->RSEmployee, Module->RSCompany}) {
    const TNotifyEvent beforePost = set->OnBeforePost;
    set->OnBeforePost = [=](TComponent* sender) {
      signalAt();
      beforePost(sender);
    };
    set->OnAfterPost = [=](TComponent*) {
      ++progress->Writes;
      signalAt();
    };
  }
  Run();
}

// Killed with nothing written yet, after the first employee, half-way, after the last
// employee and after the company record: the next open puts the client back as it was and
// says so, and the run done again and posted gives what an unbroken run and posting give.
TEST_F(AutomaticRunTest, ARunKilledPartWayIsUndoneAtTheNextOpen) {
  constexpr int Count = 40;
  const std::vector<EmployeeData> staff = Staff(Count);
  Open(staff);
  RunAndPost();
  Close();
  const ClientBytes posted = Files();

  for (const int killAt : {0, 1, Count / 2, Count, Count + 1}) {
    SCOPED_TRACE(killAt);
    Open(staff);
    Close();
    Driver.Boxes.clear();
    const auto started = StartChild({{"QX_PAYRUN_KILL_AT", QString::number(killAt)}});
    QProcess& child = *started;
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was not killed";
    ASSERT_TRUE(Marked());
    EXPECT_EQ(Files() == Before, killAt == 0);

    Reopen(); // puts the client back
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text,
              TildeToLineBreak("Automatic payroll processing of this client did not finish.~The employees have been "
                               "put back as they were before it began.~Run it again."));
    EXPECT_EQ(Driver.Boxes[0].Flags, 48u);
    EXPECT_FALSE(Marked());
    Close();
    EXPECT_TRUE(Files() == Before);
    Reopen();
    RunAndPost();
    Close();
    EXPECT_TRUE(Files() == posted);
  }
}

// A run stopped in a child process, as a copy of the program still at work: after each step
// of writing its marker, and before and after writes of its records. Opening the client here
// meanwhile is refused as in use, and puts back or removes nothing; the run then goes on to
// end as an unbroken one does. The client's access list shuts its group out and names one
// user: the marker, which holds every employee's name and number, has that list at every step.
TEST_F(AutomaticRunTest, ARunStillAtWorkIsLeftAloneByASecondCopy) {
  constexpr int Count = 40;
  const std::vector<EmployeeData> staff = Staff(Count);
  Open(staff);
  ASSERT_EQ(Run(), std::nullopt);
  Close();
  const ClientBytes paid = Files();
  const QString inUse = TildeToLineBreak(EmployeeFile + " is already in use!~~Another copy of the program is changing "
                                                        "this client. Open it again when that copy has finished.");
  const std::vector<std::pair<QString, QString>> stops[] = {
      {{"QX_PAYRUN_KILL_AT", "-1"}, {"QX_TEST_STOP_AFTER_FILE_STEP", "1"}}, // the marker written, not yet named
      {{"QX_PAYRUN_KILL_AT", "-1"}, {"QX_TEST_STOP_AFTER_FILE_STEP", "2"}}, // the marker in place
      {{"QX_PAYRUN_KILL_AT", "1"}, {"QX_PAYRUN_STOP", "1"}},
      {{"QX_PAYRUN_KILL_AT", QString::number(Count)}, {"QX_PAYRUN_STOP", "1"}},
      {{"QX_PAYRUN_KILL_AT", QString::number(Count + 1)}, {"QX_PAYRUN_STOP", "1"}},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE((stop[0].second + " " + stop[1].first).toStdString());
    Open(staff);
    Close();
    const acl_t list = ::acl_from_text("u::rw-,u:40003:rw-,g::---,m::rw-,o::---");
    ASSERT_NE(list, nullptr);
    const bool listed = ::acl_set_file(QFile::encodeName(EmployeeFile).constData(), ACL_TYPE_ACCESS, list) == 0;
    ::acl_free(list);
    const auto started = StartChild(stop);
    QProcess& child = *started;
    ASSERT_TRUE(test::WaitUntilStopped(child));
    const QStringList names = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names.filter(".qxheads")) {
      ClientAccess marker;
      ASSERT_TRUE(ReadClientAccess(Dir.filePath(name), false, marker)) << name.toStdString();
      if (!listed) continue; // a file system without lists: the bits alone
      EXPECT_EQ(marker.GroupRights, 0u) << name.toStdString();
      ASSERT_EQ(marker.Named.size(), 1u) << name.toStdString();
      EXPECT_EQ(marker.Named.front().Id, 40003u);
    }
    std::vector<QByteArray> before;
    for (const QString& name : names) before.push_back(Contents(Dir.filePath(name)));
    Driver.Boxes.clear();
    Module->OpenClientFile(EmployeeFile);
    EXPECT_FALSE(FileIsOpen);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, inUse);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), names);
    for (std::size_t n = 0; n < before.size(); ++n) EXPECT_EQ(Contents(Dir.filePath(names[qsizetype(n)])), before[n]);
    ::kill(pid_t(child.processId()), SIGCONT);
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(Files() == paid);
  }
}

// What an unfinished run leaves at the next open: a marker that was never completed (the run
// died while saving, before it wrote anything) is removed without a word; a marker that
// cannot be used keeps the client closed and stays, and the user is told how to go on.
TEST_F(AutomaticRunTest, AnUnfinishedMarkerIsRemovedAndADamagedOneKeepsTheClientClosed) {
  Open(Staff(2));
  Close();
  const QString marker = HeadRestoreMarkerName(EmployeeFile);
  const auto write = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("QXHEADS") == 7);
  };
  write(marker + ".part");
  Reopen();
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_FALSE(QFileInfo::exists(marker + ".part"));
  Close();

  write(marker);
  Module->OpenClientFile(EmployeeFile);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            TildeToLineBreak("The file " + marker + " was left by a command that did not finish, but it is damaged or "
                             "it is not this client's, so it cannot be used.~The client's files have been left as that "
                             "command left them.~~Move " + marker + " to another folder to use the client's files "
                             "as they are; then File > Restore puts a backup of the client back."));
  EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(Files() == Before);
}

} // namespace
} // namespace qx
