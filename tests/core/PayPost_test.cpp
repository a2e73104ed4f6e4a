// Posting: the period liabilities, the history slots, the to-date columns, weeks worked and
// box 12, the next period, the reminders, and that a posting is all or nothing.

#include "core/PayPost.h"

#include "core/PayAutomatic.h"
#include "core/PayClose.h"
#include "core/PayUtil.h"
#include "core/RestorePoint.h"
#include "core/PayCompute.h"
#include "fixtures/ChildTest.h"
#include "fixtures/LoopDisk.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/PinOf.h"
#include "fixtures/PostingClient.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/Folders.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <functional>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <thread>

namespace qx {
namespace {

constexpr int MsgOk = 1, MsgCancel = 2;

using test::ProcessedEmployee;

// Everything in folder, hidden entries too.
QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Clerk B racing clerk A's commands: a thread of B's own that exchanges name with a link of B's
// (link) to target, again and again, and after each exchange looks at what landed there
// (look), until Stop, which puts each name back where it was. It is made once the first
// exchange is (Swapping), so that the commands that follow race it however late the thread
// gets its turn.
class SwappingClerkB {
public:
  SwappingClerkB(const QString& name, const QString& link, const QString& target, std::function<void()> look)
      : Thread([=, this] {
          const auto begun = qScopeGuard([this] { Begin(); }); // however the thread ends
          test::AsUser b(test::ClerkB);
          if (!b.Taken || !QFile::link(target, link)) return;
          const QByteArray first = QFile::encodeName(name), second = QFile::encodeName(link);
          const auto exchange = [&] {
            return ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) == 0;
          };
          while (!Stopping && exchange()) {
            ++Exchanges;
            Begin();
            look();
          }
          if (Exchanges % 2 != 0 && exchange()) ++Exchanges; // each name where it was
        }) {
    Begun.wait(false);
  }
  ~SwappingClerkB() { Stop(); }
  SwappingClerkB(const SwappingClerkB&) = delete;
  SwappingClerkB& operator=(const SwappingClerkB&) = delete;
  // Whether B has made an exchange: false where the thread could not begin.
  bool Swapping() const { return Exchanges > 0; }
  // Ends the exchanges; answers how many there were.
  long Stop() {
    Stopping = true;
    if (Thread.joinable()) Thread.join();
    return Exchanges;
  }

private:
  void Begin() {
    Begun = true;
    Begun.notify_all();
  }

  std::atomic<bool> Stopping = false, Begun = false;
  std::atomic<long> Exchanges = 0;
  std::thread Thread;
};

// A varied staff for the tests that compare whole files: every frequency, hourly and
// salaried, unpaid employees, tips, deferrals, group-term life, third-party sick pay,
// direct deposit to both account types, and employees of many states.
std::vector<EmployeeData> MixedStaff(int count) {
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= count; ++n) {
    EmployeeData e = ProcessedEmployee(n, n % 5 == 0 ? 0 : 100.0 * (n % 37) + 0.37);
    e.Frequency = std::uint8_t(1 + n % 4);
    e.Salaried = n % 3 == 0;
    e.OverTime = n % 4;
    e.Tips[0] = n % 6 == 0 ? 25 : 0;
    e.Plan401k[0] = n % 4 == 0 ? 30 : 0;
    e.Plan457b[3] = n % 8 == 0 ? 500 : 0;
    e.GTLIAmount[0] = n % 7 == 0 ? 3.1 : 0;
    e.TPSPGross[0] = n % 9 == 0 ? 50 : 0;
    e.StateRecNum = 1 + n % StateCount;
    e.WeeksWorked = n % 13;
    e.DirDeposit = n % 2 == 0;
    e.EmpFullName = "Employee " + QString::number(n);
    e.BankAcctNum = QString::number(100000 + n);
    e.AccountType = n % 3 == 0 ? QStringLiteral("Savings") : QStringLiteral("Checking");
    for (int g = 0; g < NumAmountGroups; ++g)
      for (std::size_t c = 1; c < 4; ++c) e.AmountGroup(g)[c] += g + c + n % 3; // something to date
    staff.push_back(e);
  }
  return staff;
}

class PostingTest : public test::PostingClientTest {
protected:
  void SetUp() override {
    PostingClientTest::SetUp();
    Company.DirDeposit = true;
    Company.AccountID = QStringLiteral("ABC");
  }
  QByteArray Deposits() const { return Contents(Dir.filePath("ACME.txt")); }
  // The state and city tables that the copies of the program working on the client of
  // folder share, in its folder "program".
  void UseTablesOf(const QString& folder) {
    StateFileName = Module->RSState->FileName = folder + "/program/QUILLEX.ST";
    CityFileName = Module->RSCity->FileName = folder + "/program/QUILLEX.CIT";
  }
  bool Marked() const { return QFileInfo::exists(RestoreMarkerName(EmployeeFile)); }
  // Makes the test's folder the office's, where either clerk may rename, with the program's
  // tables in it; the client and its folder of copies (copies) are clerk A's alone.
  void ShareTheFolderWithClerkB(const QString& copies) {
    Open({ProcessedEmployee(1, 1000), ProcessedEmployee(2, 2000)});
    Close();
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("program")) && QDir().mkpath(copies));
    ASSERT_TRUE(QFile::copy(StateFileName, Dir.filePath("program/QUILLEX.ST")) &&
                QFile::copy(CityFileName, Dir.filePath("program/QUILLEX.CIT")));
    UseTablesOf(Dir.path());
    ASSERT_TRUE(test::GiveTo(Dir.path(), {0, test::ClerkA.Gid}, 02770));
    ASSERT_TRUE(test::GiveTo(copies, test::ClerkA, 0700));
    for (const QString& file : {EmployeeFile, CompanyFile}) ASSERT_TRUE(test::GiveTo(file, test::ClerkA, 0600));
  }
  // Posts the client of the test's folder in a child copy of the program and kills it once
  // the marker is down and the first employee record differs from first: part-way. True
  // when it was killed so, false when it ended first.
  bool PostInAChildKilledPartWay(const QByteArray& first) {
    const auto child = test::StartChildTest("PostingTest.DISABLED_ChildPostsTheClientOfItsFolder",
                                            {{"QX_POSTING_CHILD_DIR", Dir.path()}});
    bool killed = false;
    QElapsedTimer waited;
    for (waited.start(); !killed && waited.elapsed() < 90000 && !child->waitForFinished(0);) {
      QFile file(EmployeeFile);
      if (Marked() && file.open(QIODevice::ReadOnly) && file.read(sizeof(EmployeeData)) != first) {
        ::kill(pid_t(child->processId()), SIGKILL);
        killed = true;
      } else {
        QThread::msleep(1);
      }
    }
    child->waitForFinished();
    return killed;
  }
  // Posts the open client through the command; the error message when it failed.
  std::optional<QString> Post() { return Run([] { MnuPostingClick(nullptr); }); }
  // Runs command; the error message when it failed.
  static std::optional<QString> Run(const std::function<void()>& command) {
    try {
      command();
      return std::nullopt;
    } catch (const Exception& e) {
      return e.message();
    }
  }
  // Every file in folder and below it (the backup copies), by path.
  static std::map<QString, QByteArray> FolderFiles(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      files[path] = Contents(path);
    }
    return files;
  }
};

// ---- Period liabilities -------------------------------------------------------------------

TEST_F(PostingTest, LiabilitiesGoToThePayDaysOfTheirMonthOfTheQuarter) {
  EmployeeData salaried = ProcessedEmployee(2, 500);
  salaried.Salaried = true;
  salaried.RegularTime = 10;
  salaried.OverTime = 3;
  Open({ProcessedEmployee(1, 1000), salaried});
  const double L = 1500 * (0.062 * 2 + 0.0145 * 2 + 0.1); // both shares of both taxes, and federal
  for (const char* payDate : {"02/05/2021", "02/19/2021", "02/19/2021"}) {
    CompanyRec.PayDate = QString::fromLatin1(payDate);
    PostPeriodLiabilities();
  }
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibMonth2[4], L);
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibMonth2[18], 2 * L); // the same day twice adds
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibMonth2[31], 3 * L);
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibQtr, 3 * L);
  EXPECT_DOUBLE_EQ(CompanyRec.F940Amount[13], 3 * 1500 * 0.006);
  EXPECT_EQ(CompanyRec.CurrentQuarter, 1);
  EXPECT_EQ(CompanyRec.QuarterEndDate.Get(), "03/31/2021");

  CompanyRec.PayDate = QStringLiteral("11/15/2021");
  PostPeriodLiabilities();
  EXPECT_DOUBLE_EQ(CompanyRec.F940Amount[16], 1500 * 0.006);
  EXPECT_DOUBLE_EQ(CompanyRec.F940Amount[17], 4 * 1500 * 0.006);
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibMonth2[14], L);
  EXPECT_EQ(CompanyRec.CurrentQuarter, 4);
  EXPECT_EQ(CompanyRec.QuarterEndDate.Get(), "12/31/2021");

  const EmployeeData hourly = StoredEmployee(1), day = StoredEmployee(2);
  EXPECT_EQ(hourly.HoursPaid[0], 40);
  EXPECT_EQ(hourly.DaysPaid[0], 0);
  EXPECT_EQ(day.DaysPaid[0], 10);
  EXPECT_EQ(day.HoursPaid[0], 0);
  EXPECT_EQ(day.OverTimePaid[0], 3);
}

// ---- The command ------------------------------------------------------------------------------

TEST_F(PostingTest, FirstPostingStoresSlotOneAddsTheToDateColumnsAndStartsTheNextPeriod) {
  Company.DirDeposit = true;
  Company.AccountID = QStringLiteral("ABC");
  EmployeeData depositor = ProcessedEmployee(1, 1000);
  depositor.DirDeposit = true;
  Open({depositor, ProcessedEmployee(2, 0)});
  ChangeState(5, [](StateTaxData& s) { s.BaseWages = 100; });
  Before = Files();

  EXPECT_EQ(Post(), std::nullopt);
  EXPECT_EQ(DialogsShown, 1);
  EXPECT_TRUE(Driver.Boxes.empty()); // a pay date on the 8th reminds of nothing
  EXPECT_EQ(Contents(BackupFolder + "ACME.C21"), Before.Company);
  EXPECT_EQ(Contents(BackupFolder + "ACME.P21"), Before.Employees);
  EXPECT_FALSE(QFileInfo::exists(RestoreMarkerName(EmployeeFile)));
  EXPECT_TRUE(Contents(Dir.filePath("ACME.txt")).startsWith("ABC,"));

  const CompanyData c = StoredCompany();
  EXPECT_EQ(c.PPPCount, 1);
  EXPECT_EQ(c.PPPDateFrom[0].Get(), "03/01/2021");
  EXPECT_EQ(c.PPPDateTo[0].Get(), "03/07/2021");
  EXPECT_EQ(c.PPPPayDate[0].Get(), "03/08/2021");
  EXPECT_EQ(c.PayDateFrom.Get(), "03/08/2021");
  EXPECT_EQ(c.PayDateTo.Get(), "03/14/2021");
  EXPECT_EQ(c.PayDate.Get(), EmptyDateText);
  EXPECT_EQ(c.StartChkNum, 1004);
  EXPECT_EQ(c.LastPostedMonth, 3);
  EXPECT_TRUE(c.PayrollPosted);
  EXPECT_EQ(c.EmpCountMonth[2], 1);
  EXPECT_DOUBLE_EQ(c.StateTaxMonth[2], 30);
  EXPECT_EQ(c.CurrentQuarter, 1);

  const EmployeeData e = StoredEmployee(1);
  EXPECT_EQ(e.PPPCheckNumber[0], 1001);
  EXPECT_EQ(e.PPPAmount[16][0], 1000); // GrossWages
  EXPECT_EQ(e.PPPAmount[NumHistoryItems - 1][0], 0);
  for (std::size_t column : {1, 2, 3}) EXPECT_EQ(e.GrossWages[column], 1000) << column;
  EXPECT_EQ(e.HoursPaid[3], 40);
  EXPECT_EQ(e.GrossWages[0], 0);
  EXPECT_EQ(e.NetPay[0], 0);
  EXPECT_EQ(e.RegularTime, 0);
  EXPECT_EQ(e.CheckNumber, 0);
  EXPECT_EQ(e.WeeksWorked, 1);
  EXPECT_EQ(StoredEmployee(2).WeeksWorked, 0);
}

TEST_F(PostingTest, TheMenusCountTheEmployeesFromThePostingsOwnPass) {
  EmployeeData rated = ProcessedEmployee(2, 0);
  rated.Wages[2] = 5; // gross quarter-to-date only
  Open({ProcessedEmployee(1, 1000), rated, ProcessedEmployee(3, 10)});
  ASSERT_EQ(Post(), std::nullopt);
  const EmployeeCounts remembered = CountEmployees();
  EXPECT_EQ(remembered.Processed, 0);
  EXPECT_EQ(remembered.WithPayRate, 3);
  EXPECT_EQ(remembered.WithGross, (std::array<int, 4>{0, 2, 3, 2}));
  // Employee 1's rate zeroed behind the set's back goes unseen: no walk reads the file...
  QFile file(EmployeeFile);
  const double noRate = 0;
  ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(offsetof(EmployeeData, RegularRate)) &&
              file.write(reinterpret_cast<const char*>(&noRate), sizeof noRate) == sizeof noRate);
  file.close();
  EXPECT_EQ(CountEmployees().WithPayRate, 3);
  // ... until the set writes a record itself.
  Module->RSEmployee->PostRec();
  EXPECT_EQ(CountEmployees().WithPayRate, 2);
}

TEST_F(PostingTest, AFullOrDamagedHistoryAsksAndKeepsItsSlots) {
  struct Case {
    int Count;
    bool Asks;
    int CountAfter;
  };
  for (const Case c : {Case{64, false, 65}, Case{65, true, 65}, Case{1000, true, 1000}, Case{-3, true, -3}}) {
    Driver.Boxes.clear();
    Company.PPPCount = c.Count;
    std::fill_n(Company.PPPPayDate, MaxPriorPeriods, QString("01/01/2021"));
    EmployeeData e = ProcessedEmployee(1, 1000);
    e.PPPAmount[16][64] = 7;
    Open({e});
    if (c.Asks) Driver.Answer(MsgOk);
    EXPECT_EQ(Post(), std::nullopt) << c.Count;
    EXPECT_EQ(Driver.Boxes.size(), c.Asks ? 1u : 0u) << c.Count;
    if (c.Asks) {
      EXPECT_EQ(Driver.Boxes[0].Flags, 289u);
    }
    const CompanyData company = StoredCompany();
    const EmployeeData stored = StoredEmployee(1);
    EXPECT_EQ(company.PPPCount, c.CountAfter) << c.Count;
    EXPECT_EQ(company.PPPPayDate[64].Get(), c.Asks ? "01/01/2021" : "03/08/2021") << c.Count;
    EXPECT_EQ(stored.PPPAmount[16][64], c.Asks ? 7 : 1000) << c.Count;
    EXPECT_EQ(stored.GrossWages[3], 1000) << c.Count; // the to-date columns grow all the same
  }
}

TEST_F(PostingTest, CancellingTheFullHistoryQuestionLeavesOnlyTheBackupCopies) {
  Company.PPPCount = 65;
  Open({ProcessedEmployee(1, 1000)});
  Driver.Answer(MsgCancel);
  EXPECT_EQ(Post(), std::nullopt);
  Close();
  EXPECT_EQ(Files(), Before);
  EXPECT_EQ(Contents(BackupFolder + "ACME.P21"), Before.Employees);
}

TEST_F(PostingTest, ADialogClosedOtherwiseThanByOkChangesNothing) {
  DialogResult = mrCancel;
  Open({ProcessedEmployee(1, 1000)});
  EXPECT_EQ(Post(), std::nullopt);
  Close();
  EXPECT_EQ(Files(), Before);
  EXPECT_FALSE(QFileInfo::exists(BackupFolder + "ACME.P21"));
}

TEST_F(PostingTest, WeeksWorkedCountTheWeeksWhoseShareReachesTheStatesBase) {
  struct Case {
    const char* Name;
    int Frequency;
    double Gross, Tips;
    bool IncludeTips;
    double BaseWages;
    int Weeks;
  };
  const Case cases[] = {
      {"biweekly above the base", 2, 1000, 0, false, 400, 2}, {"biweekly below the base", 2, 1000, 0, false, 600, 0},
      {"monthly at the base", 4, 2000, 0, false, 500, 4},     {"weekly without pay", 1, 0.001, 0, false, 0, 0},
      {"tips outside gross count", 1, 300, 200, false, 400, 1}, {"tips inside gross", 1, 300, 200, true, 400, 0},
      // 230.08 in cents, 230.07999999999998 in binary
      {"weekly pay that adds up to the base", 1, 100.07 + 130.01, 0, false, 230.08, 1},
  };
  Open({ProcessedEmployee(1, 0)});
  for (const Case& c : cases) {
    ChangeState(5, [&](StateTaxData& s) { s.BaseWages = c.BaseWages; });
    CompanyRec.IncludeTips = c.IncludeTips;
    EmployeeRec = ProcessedEmployee(1, c.Gross);
    EmployeeRec.Frequency = std::uint8_t(c.Frequency);
    EmployeeRec.Tips[0] = c.Tips;
    EmployeeRec.WeeksWorked = 3;
    int paid = 0;
    PostEmployeeToDate(1, paid);
    EXPECT_EQ(EmployeeRec.WeeksWorked, 3 + c.Weeks) << c.Name;
  }
}

TEST_F(PostingTest, BoxTwelveComesFromTheYearToDateColumn) {
  Open({ProcessedEmployee(1, 0)});
  EmployeeData& e = EmployeeRec;
  e = ProcessedEmployee(1, 1000);
  e.Plan401k = {40, 0, 0, 100};
  e.Plan457b = {0, 0, 0, 50};
  e.GTLIAmount[3] = 12;
  e.TPSPGross[3] = 500;
  e.TPSPTaxable[3] = 200;
  int paid = 0;
  PostEmployeeToDate(2, paid);
  EXPECT_EQ(e.FW2Box12Code1.Get(), "D");
  EXPECT_EQ(e.FW2Box12Amt1, 140);
  EXPECT_TRUE(e.FW2Box13Chk2);
  EXPECT_EQ(e.FW2Box12Code2.Get(), "C");
  EXPECT_EQ(e.FW2Box12Amt2, 12);
  EXPECT_EQ(e.FW2Box12Code3.Get(), "J");
  EXPECT_EQ(e.FW2Box12Amt3, 300);
  EXPECT_TRUE(e.FW2Box13Chk3);
  EXPECT_EQ(paid, 1);
  EXPECT_DOUBLE_EQ(CompanyRec.StateTaxMonth[1], 30);

  e = ProcessedEmployee(1, 1000); // nothing to date: the boxes keep what they held
  e.FW2Box12Code1 = QStringLiteral("X");
  e.FW2Box12Amt1 = 9;
  PostEmployeeToDate(2, paid);
  EXPECT_EQ(e.FW2Box12Code1.Get(), "X");
  EXPECT_EQ(e.FW2Box12Amt1, 9);
}

// 10 % of a biweekly 2,307.69 is 230.769: the check withholds 230.77 and leaves 2,076.92 of
// federal wages, and its net pay is whole cents. The W-2 then adds up what the 26 stubs show:
// box 12 D 26 x 230.77 = 6,000.02 and box 1 26 x 2,076.92 = 53,999.92.
TEST(PostedYearTest, TheW2AddsUpTheDeferralsTheStubsWithheld) {
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = 2;
  e.Plan401kPct = 10;
  EmployeeData staff = e;
  e.RegularRate = 2307.69;
  e.RegularTime = 1;
  CalculatePayroll();
  EXPECT_EQ(e.Plan401k[colCurrent], 230.77);
  EXPECT_EQ(e.FedEarnings[colCurrent], 2076.92);
  EXPECT_NEAR(e.NetPay[colCurrent], RoundToPlaces(e.NetPay[colCurrent], 2), 1e-9);

  CompanyData company = CompanyRec;
  test::PostChecks(company, staff, std::vector<double>(26, 2307.69), QDate(2021, 1, 8), 14);
  EXPECT_EQ(staff.FW2Box12Code1.Get(), "D");
  EXPECT_EQ(RoundToPlaces(staff.FW2Box12Amt1, 2), 6000.02);
  EXPECT_EQ(RoundToPlaces(staff.FedEarnings[colYearToDate], 2), 53999.92);
}

// 24.75 hours a week at 7.25 are 179.44, whose FUTA 1.07664 is withheld as 1.08: after 39
// checks, the last on October 1, the year holds 6,998.16 of FUTA wages and 42.12 of FUTA. The
// 40th, on October 8, reaches the base with 1.84 of wages and brings the year down to the 42.00
// maximum: its FUTA is -0.12, which the fourth quarter's liability takes as it is (1.08 - 0.12).
TEST(PostedYearTest, FUTARoundedPastTheMaximumEndsTheYearAtIt) {
  test::StartPayrollCase();
  CompanyData company = CompanyRec;
  EmployeeData staff = EmployeeRec;
  const double pay = RoundProductToPlaces(7.25, 24.75, 2);
  test::PostChecks(company, staff, std::vector<double>(39, pay), QDate(2021, 1, 8), 7);
  EXPECT_EQ(MoneyCents(staff.FUTAEarnings[colYearToDate]), 699816);
  EXPECT_EQ(MoneyCents(staff.FUTALib[colYearToDate]), 4212);
  test::PostChecks(company, staff, std::vector<double>(13, pay), QDate(2021, 10, 8), 7);
  EXPECT_EQ(MoneyCents(staff.FUTAEarnings[colYearToDate]), 700000);
  EXPECT_EQ(MoneyCents(staff.FUTALib[colYearToDate]), 4200);
  const double* futa = company.F940Amount + 13; // the four quarters and their total
  EXPECT_EQ(MoneyCents(futa[3]), 96);
  EXPECT_EQ(MoneyCents(futa[4]), 4200);
}

// A year of 142,799.91 of social security wages whose tax rounded to 8,853.62: a check of
// 1,000.00 taxes the 0.09 left at 0.01, trued down to -0.02. The 0.02 goes back into net pay
// (1,000.00 - 87.00 federal - 14.50 Medicare + 0.02 = 898.52), comes off the employer's
// share and the day's liability, and the year posts at the 8,853.60 maximum.
TEST(PostedYearTest, SocialSecurityWithheldPastTheMaximumGoesBack) {
  EmployeeData& e = test::StartPayrollCase();
  e.FICAEarnings[colYearToDate] = 142799.91;
  e.FICATax[colYearToDate] = e.FICALib[colYearToDate] = 8853.62;
  e.RegularRate = 1000;
  e.RegularTime = 1;
  CalculatePayroll();
  EXPECT_EQ(e.FICATax[colCurrent], -0.02);
  EXPECT_EQ(e.FICALib[colCurrent], -0.02);
  EXPECT_EQ(MoneyCents(e.NetPay[colCurrent]), 89852);
  PeriodLiabilitySums sums;
  RecordPaidTime(sums);
  EXPECT_EQ(MoneyCents(sums.SocialSecurity), -4);
  int paid = 0;
  PostEmployeeToDate(3, paid);
  EXPECT_EQ(MoneyCents(e.FICATax[colYearToDate]), 885360);
  EXPECT_EQ(MoneyCents(e.FICALib[colYearToDate]), 885360);
}

TEST_F(PostingTest, ThePeriodMovesOnByTheFrequencyFilter) {
  struct Case {
    int Filter;
    const char *From, *To, *NextFrom, *NextTo;
  };
  const Case cases[] = {{1, "01/04/2021", "01/10/2021", "01/11/2021", "01/17/2021"},
                        {0, "01/04/2021", "01/10/2021", "01/11/2021", "01/17/2021"},
                        {2, "01/04/2021", "01/17/2021", "01/18/2021", "01/31/2021"},
                        {3, "01/01/2021", "01/15/2021", "01/16/2021", "01/30/2021"},
                        {4, "01/01/2021", "01/31/2021", "01/31/2021", "03/02/2021"},
                        {7, "01/01/2021", "01/31/2021", "01/01/2021", "01/31/2021"}};
  for (const Case& c : cases) {
    CompanyRec.PayFrequencyFilter = std::uint8_t(c.Filter);
    CompanyRec.PayDateFrom = QString::fromLatin1(c.From);
    CompanyRec.PayDateTo = QString::fromLatin1(c.To);
    AdvancePayPeriod(1, 0);
    EXPECT_EQ(CompanyRec.PayDateFrom.Get(), c.NextFrom) << c.Filter;
    EXPECT_EQ(CompanyRec.PayDateTo.Get(), c.NextTo) << c.Filter;
  }
  CompanyRec.StartChkNum = 0; // unnumbered checks stay so
  CompanyRec.LastChkNum = 50;
  CompanyRec.EmpCountMonth[1] = 5; // the month's largest count stays
  AdvancePayPeriod(5, 3);
  EXPECT_EQ(CompanyRec.StartChkNum, 0);
  EXPECT_EQ(CompanyRec.EmpCountMonth[1], 5);
  AdvancePayPeriod(5, 6);
  EXPECT_EQ(CompanyRec.EmpCountMonth[1], 6);
}

TEST_F(PostingTest, TheReminderFollowsTheDayOfTheMonth) {
  struct Case {
    int Month, Day;
    const char* Reminds; // "month", "quarter" or ""
  };
  const Case cases[] = {{11, 26, "month"}, {11, 23, ""},        {2, 22, "month"}, {3, 29, "quarter"},
                        {6, 24, "quarter"}, {12, 28, ""},       {1, 25, "month"}, {0, 30, ""}};
  for (const Case& c : cases) {
    Driver.Boxes.clear();
    ShowReminder(c.Month, c.Day);
    const std::string reminds = c.Reminds;
    ASSERT_EQ(Driver.Boxes.size(), reminds.empty() ? 0u : 1u) << c.Month << "/" << c.Day;
    if (reminds.empty()) continue;
    EXPECT_EQ(Driver.Boxes[0].Flags, 0u);
    EXPECT_TRUE(Driver.Boxes[0].Text.contains(reminds == "month" ? "of  the month" : "of the quarter"))
        << c.Month << "/" << c.Day;
  }
}

// ---- All or nothing -------------------------------------------------------------------------

TEST_F(PostingTest, OnePassLeavesTheFilesTheSeparateWalksLeave) {
  const std::vector<EmployeeData> staff = MixedStaff(50);
  Open(staff);
  ChangeState(7, [](StateTaxData& s) { s.BaseWages = 150; });
  ASSERT_EQ(Post(), std::nullopt);
  Close();
  const ClientBytes fused = Files();
  const QByteArray fusedDeposits = Deposits();

  Open(staff);
  // The same steps as separate walks: each over every employee before the next begins.
  ++CompanyRec.PPPCount;
  ExportDirectDeposit();
  PostPeriodLiabilities();

  int paid = 0;
  ForEachEmployee([&] {
    SavePriorPeriod();
    PostEmployeeToDate(MonthInQuarter(3), paid);
    Module->RSEmployee->PostRec();
  });
  AdvancePayPeriod(3, paid);
  Module->RSCompany->PostRec();
  ResetPayroll(1);
  Close();
  EXPECT_TRUE(Files() == fused);
  EXPECT_EQ(Deposits(), fusedDeposits);
}

TEST_F(PostingTest, AFailureAtAnyWriteLeavesBothFilesAsTheyWereAndARetryPostsOnce) {
  const std::vector<EmployeeData> staff = MixedStaff(3);
  Open(staff);
  ASSERT_EQ(Post(), std::nullopt);
  Close();
  const ClientBytes posted = Files();
  const QByteArray deposits = Deposits();
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 40) << "every write fails";
    Open(staff);
    FailNthFileWrite(n);
    const std::optional<QString> error = Post();
    FailNthFileWrite(0);
    if (!error) break; // past the posting's last write
    EXPECT_FALSE(Marked()) << n;
    if (FileIsOpen) Close();
    EXPECT_TRUE(Files() == Before) << "write " << n << ": " << error->toStdString();
    Reopen();
    EXPECT_EQ(Post(), std::nullopt) << n;
    Close();
    EXPECT_TRUE(Files() == posted) << n;
    EXPECT_EQ(Deposits(), deposits) << n;
  }
  EXPECT_GT(n, 4); // three employees and the company at least
  Close();
  EXPECT_TRUE(Files() == posted);
}

TEST_F(PostingTest, AFailedBackupCopyReopensTheClientBeforeTheError) {
  ASSERT_TRUE(QDir().mkpath(BackupFolder + "ACME.P21")); // a folder where the copy goes
  Open({ProcessedEmployee(1, 1000)});
  const std::optional<QString> error = Post();
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith("The following error occured during the copy file process:"));
  EXPECT_TRUE(FileIsOpen);
  Close();
  EXPECT_TRUE(Files() == Before);
}

// Another user lays a journal of a copy onto the client beside it while it is open: posting
// is refused once, before anything is written, naming that user, and the client stays open.
TEST_F(PostingTest, AJournalAnotherUserLaysBesideTheOpenClientRefusesPostingOnceAndLeavesItOpen) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  Open({ProcessedEmployee(1, 1000)});
  const QString journal = EmployeeFile + ".qxreplace";
  test::WriteFile(journal, "direction C\n1 " + QFileInfo(EmployeeFile).fileName().toUtf8() + "\nend\n");
  ASSERT_TRUE(test::GiveTo(journal, test::ClerkB, 0644));
  Driver.Boxes.clear();
  const std::optional<QString> error = Run([] { MnuPostingClick(nullptr); });
  ASSERT_TRUE(error);
  const QString b = "the " + test::UserWithId(test::ClerkB);
  EXPECT_TRUE(error->contains("The file " + journal + " of " + b +
                              " lies where a command of this program keeps what it needs to finish, but whoever made "
                              "it may not change the client's files, so it is not used: nothing has been changed. "
                              "Ask " + b + " or an administrator to remove it, or keep the clients in a folder other "
                              "users cannot write, then try again."))
      << error->toStdString();
  EXPECT_TRUE(Driver.Boxes.empty()); // said once, by the refusal itself
  EXPECT_TRUE(FileIsOpen);
  EXPECT_FALSE(Marked());
  ASSERT_TRUE(QFile::remove(journal));
  Close();
  EXPECT_TRUE(Files() == Before);
}

// The folder where posting or quarter closing keeps its copies of the client was made first
// by another user, as a folder of theirs or as a link to one elsewhere: the command is
// refused before anything is written, naming that user (and, where the client is their
// group's, that the system cannot tell whether they are in it; for a link, where it leads),
// and the client stays as it was.
TEST_F(PostingTest, AFolderForTheCopiesThatAnotherUserMadeIsNotUsed) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  const QString theirs = Dir.filePath("theirs");
  struct Case {
    const char* Name;
    const QString& Folder;
    bool Link;
    std::function<void()> Command;
    bool GroupsClient = false; // the client is 0660 of the other user's group
  };
  const auto post = [] { MnuPostingClick(nullptr); };
  const auto closeQuarter = [this] {
    Driver.Answer(MsgOk);
    MnuCloseQuarterClick(nullptr);
  };
  const Case cases[] = {
      {"posting, the backup folder another user's", BackupFolder, false, post},
      {"posting, the backup folder a link to another user's", BackupFolder, true, post},
      {"quarter closing, the quarterly folder another user's", QuarterlyFolder, false, closeQuarter},
      {"quarter closing, the quarterly folder a link to another user's", QuarterlyFolder, true, closeQuarter},
      {"posting, the backup folder another user's, the client their group's", BackupFolder, false, post, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString folder = QDir::cleanPath(c.Folder);
    ASSERT_TRUE(QDir(folder).removeRecursively() && QDir(theirs).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(theirs) && test::GiveTo(theirs, test::ClerkB, 0777));
    if (c.Link) {
      ASSERT_TRUE(QFile::link(theirs, folder));
      ASSERT_EQ(::lchown(QFile::encodeName(folder).constData(), test::ClerkB.Uid, test::ClerkB.Gid), 0);
    } else {
      ASSERT_TRUE(QDir().mkpath(folder) && test::GiveTo(folder, test::ClerkB, 0777));
    }
    Open({ProcessedEmployee(1, 1000)});
    for (const QString& file : {EmployeeFile, CompanyFile})
      ASSERT_TRUE(!c.GroupsClient || test::GiveTo(file, {0, test::ClerkB.Gid}, 0660));
    const std::optional<QString> error = Run(c.Command);
    ASSERT_TRUE(error);
    const QString b = test::UserWithId(test::ClerkB);
    EXPECT_EQ(error->toStdString(),
              ("The following error occured during the copy file process:\r" +
               (c.Link ? "The file " + folder + " of the " + b + " is not a folder: it is a link to " + theirs +
                             ". Move it to another folder, then try again."
                       : "The folder " + folder + " of the " + b + ", where this command keeps its copies of the "
                         "client, was made by " +
                         (c.GroupsClient ? "a user the system cannot look up to tell whether they may change the client"
                                         : "a user who may not change the client") +
                         ": nothing has been written there. Give it another name, so that this command makes a new "
                         "one, or ask an administrator to give it and what the " + b + " owns in it to root ('" +
                         ProgramFolderPath() + "/qxoffice' give-to-root '" + folder + "' '" +
                         QString::number(test::ClerkB.Uid) + "' '" + test::PinOf(folder) +
                         "'), then try again."))
                  .toStdString());
    EXPECT_TRUE(FolderFiles(theirs).empty());
    EXPECT_TRUE(FolderFiles(folder).empty());
    Close();
    EXPECT_TRUE(Files() == Before);
    EXPECT_FALSE(Marked());
    ASSERT_TRUE(QFile::remove(folder) || QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
  }
}

// Postings of clerk A's private client while clerk B exchanges its Backup folder with a link to
// a folder on a disk that keeps no permission bits, again and again, and looks at whatever lands
// there: each posting copies into the folder it checked, or is refused; no byte of the client
// reaches that disk, and nothing is left there.
TEST_F(PostingTest, PostingsWhileAnotherClerkSwapsTheBackupFolderForALinkLeaveNothingOnTheirDisk) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  test::LoopDisk disk("mkfs.exfat", {}, "exfat-fuse",
                      {"uid=" + QString::number(test::ClerkA.Uid), "gid=" + QString::number(test::ClerkA.Gid)});
  if (!disk.Mount()) GTEST_SKIP() << disk.Refusal;
  const QString stolen = disk.Path() + "/stolen", backup = QDir::cleanPath(BackupFolder), link = Dir.filePath("B");
  ASSERT_TRUE(QDir().mkpath(stolen));
  ASSERT_NO_FATAL_FAILURE(ShareTheFolderWithClerkB(backup));
  std::atomic<bool> read = false;
  SwappingClerkB clerkB(backup, link, stolen, [&] {
    for (const QString& name : EntriesOf(stolen))
      if (QFileInfo(stolen + "/" + name).size() > 0) read = true;
  });
  ASSERT_TRUE(clerkB.Swapping());
  // How many of the postings the swaps let through depends on how the two clerks' steps
  // interleave; a posting refused may leave the client closed, and A opens it again. A
  // refusal tells of what the posting opened at the name (A's own folder, or B's link), never
  // of A's folder as a look after a swap finds it, which would print a step for root.
  test::AsUser a(test::ClerkA);
  for (int round = 0; round < 80; ++round) {
    if (!FileIsOpen) Reopen();
    if (!FileIsOpen) continue;
    CompanyRec.PayDate = QStringLiteral("03/08/2021"); // no month's-end reminder
    if (const std::optional<QString> error = Post()) {
      EXPECT_FALSE(error->contains("qxoffice") || error->contains("may not change the client"))
          << error->toStdString();
    }
  }
  EXPECT_GT(clerkB.Stop(), 0);
  EXPECT_FALSE(read) << "bytes of the client reached the other clerk's disk";
  EXPECT_EQ(EntriesOf(stolen), QStringList());
  // The client is whole and posts once the swaps have stopped, its copies in its own Backup.
  if (!FileIsOpen) Reopen();
  ASSERT_TRUE(FileIsOpen);
  CompanyRec.PayDate = QStringLiteral("03/08/2021");
  const int count = CompanyRec.PPPCount;
  const QByteArray employees = Files().Employees;
  EXPECT_EQ(Post(), std::nullopt);
  EXPECT_EQ(CompanyRec.PPPCount, count + 1);
  Close();
  EXPECT_EQ(StoredCompany().PPPCount, count + 1);
  EXPECT_FALSE(QFileInfo(backup).isSymLink());
  EXPECT_EQ(Contents(BackupFolder + "ACME.P21"), employees);
}

// Quarter closings of clerk A's private client while clerk B exchanges its Quarterly_Data
// folder with a link to a folder of B's that A may write in, again and again: each holds its
// copies in the folder it checked, so that no lock file (nor anything else) is ever made in B's
// folder, and none tells A that another copy of the program is using the files, when none is.
// The quarter closes once the swaps have stopped.
TEST_F(PostingTest, QuarterClosingsWhileAnotherClerkSwapsTheQuarterlyFolderForALinkMakeNothingThere) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  const QString theirs = Dir.filePath("theirs"), quarterly = QDir::cleanPath(QuarterlyFolder);
  ASSERT_TRUE(QDir().mkpath(theirs) && test::GiveTo(theirs, test::ClerkB, 0777));
  ASSERT_NO_FATAL_FAILURE(ShareTheFolderWithClerkB(quarterly));
  std::atomic<bool> made = false;
  SwappingClerkB clerkB(quarterly, Dir.filePath("B"), theirs, [&] {
    if (!EntriesOf(theirs).isEmpty()) made = true;
  });
  ASSERT_TRUE(clerkB.Swapping());
  const auto closeQuarter = [this] {
    Driver.Answer(MsgOk);
    CompanyRec.CurrentQuarter = 2;
    MnuCloseQuarterClick(nullptr);
  };
  test::AsUser a(test::ClerkA);
  for (int round = 0; round < 80; ++round) {
    if (!FileIsOpen) Reopen();
    if (!FileIsOpen) continue;
    const std::optional<QString> error = Run(closeQuarter);
    EXPECT_TRUE(!error || (!error->contains(SharingViolationText) && !error->contains("another copy of the program")))
        << error->toStdString();
  }
  EXPECT_GT(clerkB.Stop(), 0);
  EXPECT_FALSE(made) << "a file was made in the other clerk's folder";
  EXPECT_EQ(EntriesOf(theirs), QStringList());
  if (!FileIsOpen) Reopen();
  ASSERT_TRUE(FileIsOpen);
  const QByteArray employees = Files().Employees;
  EXPECT_EQ(Run(closeQuarter), std::nullopt);
  Close();
  EXPECT_FALSE(QFileInfo(quarterly).isSymLink());
  EXPECT_EQ(Contents(QuarterlyFolder + "ACME_2Q.P21"), employees);
  EXPECT_EQ(EntriesOf(quarterly), QStringList({"ACME_2Q.C21", "ACME_2Q.P21"}));
}

// A clerk's own copy of the office's client, under the same name in a folder of its own and
// readable by that clerk alone: posting or closing the quarter of either client keeps its
// copies below its own folder, and leaves the other's copies as they were, to the byte and
// the permission; a command on the clerk's copy that died part-way is put back from that
// copy's own copies, never from the office's.
TEST_F(PostingTest, TwoClientsOfOneNameKeepTheirCopiesBelowTheirOwnFolders) {
  struct Case {
    const char* Command; // as its marker and its message name it
    const char* Folder;  // of the copies, below the client's folder
    const char* Copy;    // the copies' name
    std::function<void()> Run;
  };
  const Case cases[] = {{"Posting", "Backup/", "ACME", [] { MnuPostingClick(nullptr); }},
                        {"Close Quarter", "Quarterly_Data/", "ACME_2Q", [this] {
                           Driver.Answer(MsgOk);
                           MnuCloseQuarterClick(nullptr);
                         }}};
  // Every file below folder, with its bytes and its permissions.
  const auto copiesIn = [](const QString& folder) {
    std::map<QString, std::pair<QByteArray, QFile::Permissions>> files;
    for (const auto& [path, bytes] : FolderFiles(folder)) files[path] = {bytes, QFileInfo(path).permissions()};
    return files;
  };
  Company.CurrentQuarter = 2;
  QTemporaryDir clerks;
  const QString own = clerks.filePath("ACME.P21"), ownCompany = clerks.filePath("ACME.C21");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    const QString office = DataFolder + c.Folder, theirs = clerks.filePath(c.Folder);
    Open({ProcessedEmployee(1, 1000), ProcessedEmployee(2, 2000)});
    EXPECT_EQ(Run(c.Run), std::nullopt);
    Close();
    EXPECT_EQ(Contents(office + c.Copy + ".C21"), Before.Company);
    EXPECT_EQ(Contents(office + c.Copy + ".P21"), Before.Employees);

    QFile::remove(own);
    QFile::remove(ownCompany);
    test::WriteClient(own, Company, {ProcessedEmployee(1, 1500)});
    for (const QString& file : {own, ownCompany})
      ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const ClientBytes ownBefore{Contents(ownCompany), Contents(own)};
    const auto officeCopies = copiesIn(office);
    Module->OpenClientFile(own);
    ASSERT_TRUE(FileIsOpen);
    EXPECT_EQ(Run(c.Run), std::nullopt);
    Close();
    EXPECT_TRUE(copiesIn(office) == officeCopies);
    EXPECT_EQ(Contents(theirs + c.Copy + ".C21"), ownBefore.Company);
    EXPECT_EQ(Contents(theirs + c.Copy + ".P21"), ownBefore.Employees);

    // The clerk's command died part-way: its marker names its copies.
    ASSERT_FALSE(ClientBytes({Contents(ownCompany), Contents(own)}) == ownBefore);
    QFile marker(RestoreMarkerName(own));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    ASSERT_GT(marker.write(QString("%1\n%2.C21\n%2.P21\n").arg(c.Command, c.Copy).toUtf8()), 0);
    marker.close();
    Driver.Boxes.clear();
    Module->OpenClientFile(own);
    ASSERT_TRUE(FileIsOpen);
    Close();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_TRUE(Driver.Boxes[0].Text.startsWith(QString(c.Command) + " of this client did not finish."))
        << Driver.Boxes[0].Text.toStdString();
    EXPECT_TRUE(ClientBytes({Contents(ownCompany), Contents(own)}) == ownBefore);
    EXPECT_TRUE(copiesIn(office) == officeCopies);

    const auto theirCopies = copiesIn(theirs);
    Reopen();
    EXPECT_EQ(Run(c.Run), std::nullopt);
    Close();
    EXPECT_TRUE(copiesIn(theirs) == theirCopies);
  }
}

TEST_F(PostingTest, AClientWhoseCopiesAreGoneDoesNotOpenHalfPosted) {
  Open({ProcessedEmployee(1, 1000)});
  Close();
  QFile marker(RestoreMarkerName(EmployeeFile));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly) && marker.write("Posting\nACME.C21\nACME.P21\n") > 0);
  ASSERT_FALSE(QFileInfo::exists(BackupFolder + "ACME.P21"));
  marker.close();
  Module->OpenClientFile(EmployeeFile);
  EXPECT_FALSE(FileIsOpen);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("Posting of this client did not finish"));
  EXPECT_TRUE(Marked());
}

// The child half of the tests below: posts the client of the folder its parent names; as
// clerk A under umask 077, with the shared tables of that folder, when the parent says so.
TEST_F(PostingTest, DISABLED_ChildPostsTheClientOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_POSTING_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  if (qEnvironmentVariableIsSet("QX_POSTING_CHILD_AS_CLERK_A")) {
    UseTablesOf(dir);
    ::umask(077);
    ASSERT_TRUE(test::BecomeFileUser(test::ClerkA));
  }
  Module->OpenClientFile(dir + "/ACME.P21");
  ASSERT_TRUE(FileIsOpen);
  MnuPostingClick(nullptr);
}

TEST_F(PostingTest, APostingKilledPartWayIsUndoneAtTheNextOpen) {
  const std::vector<EmployeeData> staff = MixedStaff(1000);
  Open(staff);
  ASSERT_EQ(Post(), std::nullopt);
  Close();
  const ClientBytes posted = Files();
  Open(staff);
  Close();

  ASSERT_TRUE(PostInAChildKilledPartWay(Before.Employees.left(sizeof(EmployeeData))))
      << "the child ended before it was part-way";
  ASSERT_TRUE(Marked());
  ASSERT_FALSE(Files() == Before);

  Reopen(); // puts both files back
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 48u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("Posting of this client did not finish."));
  EXPECT_FALSE(Marked());
  Close();
  EXPECT_TRUE(Files() == Before);
  Reopen();
  EXPECT_EQ(Post(), std::nullopt);
  Close();
  EXPECT_TRUE(Files() == posted);
}

// Another user may rename files in the backup folder (0777 here): it keeps aside the copies
// that a posting took there, a change is saved, the next posting is killed part-way, and
// the other user puts the older copies back over the new ones. The next open puts the client
// back as it was right before that posting, with the saved change: the posting kept its
// restore point beside the client, where the backup folder's users cannot swap it.
TEST_F(PostingTest, APostingKilledAfterItsBackupCopiesWereSwappedLosesNoSavedChange) {
  ASSERT_EQ(::chmod(QFile::encodeName(BackupFolder).constData(), 0777), 0);
  const std::vector<EmployeeData> staff = MixedStaff(1000);
  Open(staff);
  ASSERT_EQ(Post(), std::nullopt);
  const QString aside = Dir.filePath("aside/");
  ASSERT_TRUE(QDir().mkpath(aside));
  for (const char* name : {"ACME.C21", "ACME.P21"}) ASSERT_TRUE(QFile::rename(BackupFolder + name, aside + name));
  Open(staff); // this period's payroll again, and a change saved
  CompanyRec.Name = "Saved between postings";
  Module->RSCompany->PostRec();
  Close();
  const ClientBytes saved = Files();

  ASSERT_TRUE(PostInAChildKilledPartWay(saved.Employees.left(sizeof(EmployeeData))))
      << "the child ended before it was part-way";
  for (const char* name : {"ACME.C21", "ACME.P21"}) {
    ASSERT_TRUE(QFile::remove(BackupFolder + name));
    ASSERT_TRUE(QFile::rename(aside + name, BackupFolder + name));
  }

  Reopen();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("Posting of this client did not finish.")) << Driver.Boxes[0].Text.toStdString();
  Close();
  EXPECT_TRUE(Files() == saved);
  for (const QString& file : {CompanyFile, EmployeeFile}) EXPECT_FALSE(QFileInfo::exists(BesideCopyName(file)));
}

// A posting stopped after each of its file steps while this copy of the program opens the
// client and tries to post it and to pay it: while the stopped copy has any of the client's
// files or its lock file open, the client opens browse-only or not at all, neither command
// runs and nothing changes; it opens for writing only once the stopped copy has let go of
// every file. Its two files always open alike. The stopped posting then ends as one posting
// of the client as it found it. Each step's posting works on a copy of the client in a
// folder of its own.
TEST_F(PostingTest, APostingAtWorkIsLeftAloneByASecondCopy) {
  Open({ProcessedEmployee(1, 1000), ProcessedEmployee(2, 2000)});
  ASSERT_EQ(Post(), std::nullopt);
  Close();
  const ClientBytes posted = Files();
  const auto filesIn = [](const QString& dir) {
    return ClientBytes{Contents(dir + "/ACME.C21"), Contents(dir + "/ACME.P21")};
  };
  constexpr int MaxSteps = 24;
  // The children run a few at a time, so that the test's memory stays within what a
  // machine that runs other tests beside it can give.
  constexpr int ChildrenAtOnce = 8;
  const QString browseOnly = "Function is not executable in browse mode.";
  int stopped = 0;
  for (int first = 1; first <= MaxSteps; first += ChildrenAtOnce) {
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> runs;
    for (int step = first; step < first + ChildrenAtOnce; ++step) {
      const QString dir = Dir.filePath("step" + QString::number(step));
      ASSERT_TRUE(QDir().mkpath(dir + "/Backup"));
      for (const auto& [name, bytes] :
           {std::pair{"/ACME.C21", Before.Company}, std::pair{"/ACME.P21", Before.Employees}}) {
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
      }
      runs.emplace_back(dir, test::StartChildTest("PostingTest.DISABLED_ChildPostsTheClientOfItsFolder",
                                                  {{"QX_POSTING_CHILD_DIR", dir},
                                                   {"QX_TEST_STOP_AFTER_FILE_STEP", QString::number(step)}}));
    }
    for (auto& [dir, child] : runs) {
      SCOPED_TRACE(dir.toStdString());
      if (!test::WaitUntilStopped(*child)) continue; // past the posting's last file step
      ++stopped;
      const auto before = FolderFiles(dir);
      const bool held =
          test::HasAnyOpen(child->processId(), {dir + "/ACME.P21", dir + "/ACME.C21", dir + "/.ACME.lock"});
      Driver.Boxes.clear();
      Module->OpenClientFile(dir + "/ACME.P21");
      if (FileIsOpen) {
        EXPECT_EQ(Module->RSCompany->BrowseOnly(), Module->RSEmployee->BrowseOnly());
        EXPECT_EQ(Module->RSEmployee->BrowseOnly(), held);
        if (held) {
          EXPECT_EQ(Post(), browseOnly);
          EXPECT_EQ(Run(AutomaticPayroll), browseOnly);
        }
        Close();
      } else {
        ASSERT_EQ(Driver.Boxes.size(), 1u);
        EXPECT_TRUE(Driver.Boxes[0].Text.endsWith("Another copy of the program is changing this client. Open it "
                                                  "again when that copy has finished."));
      }
      EXPECT_TRUE(FolderFiles(dir) == before);
      ::kill(pid_t(child->processId()), SIGCONT);
    }
    for (auto& [dir, child] : runs) {
      SCOPED_TRACE(dir.toStdString());
      EXPECT_TRUE(child->state() == QProcess::NotRunning || child->waitForFinished(90000));
      EXPECT_TRUE(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0);
      EXPECT_TRUE(filesIn(dir) == posted);
      EXPECT_FALSE(QFileInfo::exists(RestoreMarkerName(dir + "/ACME.P21")));
    }
  }
  EXPECT_GE(stopped, 12) << "fewer file steps than a posting makes";
  EXPECT_LT(stopped, MaxSteps) << "more file steps than a posting makes";
}

// Two clerks share a client folder (client files 0666). Clerk A's copy, under umask 077, is
// killed after each file step of a posting; clerk B's copy then opens the client and finishes
// or puts back the posting just as clerk A's own next open does (the same message, the same
// files), with nothing left behind and every file keeping the client's mode. Where what A left
// is readable by A alone (as an earlier version made it), B is told who can finish the
// posting and nothing changes, until A opens the client; a file of that kind at a working
// name of the posting (a marker being written) is A's to move away first, as the program
// cannot tell it from a private file of A's renamed there.
TEST_F(PostingTest, ClerkBFinishesAPostingOfClerkAAsClerkAWould) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
  Open({ProcessedEmployee(1, 1000), ProcessedEmployee(2, 2000)});
  ASSERT_EQ(Post(), std::nullopt);
  Close();
  const ClientBytes posted = Files();
  ASSERT_TRUE(QFile::setPermissions(Dir.path(), QFile::Permissions(0x7777)));
  // The files below dir but the lock files, which the killed copy left and the next copy
  // that takes the client removes.
  const auto files = [](const QString& dir) {
    std::map<QString, QByteArray> bytes;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      if (!path.endsWith("/.ACME.lock")) bytes[path.mid(dir.size())] = Contents(path);
    }
    return bytes;
  };
  const auto give = [](const QString& dir, const test::TestUser& owner, mode_t folders, mode_t files) {
    for (QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
      const QString path = it.next();
      ASSERT_TRUE(test::GiveTo(path, owner, QFileInfo(path).isDir() ? folders : files)) << path.toStdString();
    }
    ASSERT_TRUE(test::GiveTo(dir, owner, folders));
  };
  // What a clerk's copy (this thread as that clerk) finds when it opens the client of dir.
  struct Outcome {
    bool Opened;
    QStringList Told; // the folder's path as "<dir>"
    ClientBytes Client;
    bool operator==(const Outcome&) const = default;
  };
  const auto open = [&](const QString& dir, const test::TestUser& clerk) {
    UseTablesOf(dir);
    test::AsUser as(clerk);
    EXPECT_TRUE(as.Taken);
    Driver.Boxes.clear();
    Module->OpenClientFile(dir + "/ACME.P21");
    Outcome outcome{FileIsOpen, {}, {}};
    if (FileIsOpen) Close();
    for (const ShownBox& box : Driver.Boxes) outcome.Told << QString(box.Text).replace(dir, "<dir>");
    outcome.Client = {Contents(dir + "/ACME.C21"), Contents(dir + "/ACME.P21")};
    return outcome;
  };
  const QString tables = Dir.filePath("tables");
  ASSERT_TRUE(QDir().mkpath(tables + "/program"));
  ASSERT_TRUE(QFile::copy(StateFileName, tables + "/program/QUILLEX.ST") &&
              QFile::copy(CityFileName, tables + "/program/QUILLEX.CIT"));
  bool finished = false;
  int denied = 0;
  for (int step = 1; !finished && step <= 40; ++step) {
    SCOPED_TRACE("killed after file step " + std::to_string(step));
    std::map<char, QString> dirs;
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char twin : {'a', 'b', 'c'}) {
      const QString dir = Dir.filePath(QString("step%1%2").arg(step).arg(twin));
      dirs[twin] = dir;
      ASSERT_TRUE(QDir().mkpath(dir + "/Backup") && QDir().mkpath(dir + "/program"));
      for (const char* table : {"QUILLEX.ST", "QUILLEX.CIT"})
        ASSERT_TRUE(QFile::copy(tables + "/program/" + table, dir + "/program/" + table));
      for (const auto& [name, bytes] : {std::pair{"/ACME.C21", Before.Company}, std::pair{"/ACME.P21", Before.Employees}}) {
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
      }
      give(dir, {0, test::ClerkA.Gid}, 0777, 0666);
      children.push_back(test::StartChildTest("PostingTest.DISABLED_ChildPostsTheClientOfItsFolder",
                                              {{"QX_POSTING_CHILD_DIR", dir},
                                               {"QX_POSTING_CHILD_AS_CLERK_A", "1"},
                                               {"QX_TEST_KILL_AFTER_FILE_STEP", QString::number(step)}}));
    }
    for (auto& child : children) {
      ASSERT_TRUE(child->waitForFinished(90000));
      finished = child->exitStatus() == QProcess::NormalExit;
      if (finished) {
        EXPECT_EQ(child->exitCode(), 0);
      }
    }
    // As clerk A's copy, or an earlier version, left what A alone may read.
    const auto left = files(dirs['c']);
    for (const auto& [name, bytes] : left) {
      const bool client = name.startsWith("/program/") || name == "/ACME.C21" || name == "/ACME.P21";
      ASSERT_TRUE(client || test::GiveTo(dirs['c'] + name, test::ClerkA, 0600));
    }
    const Outcome byA = open(dirs['a'], test::ClerkA), byB = open(dirs['b'], test::ClerkB);
    EXPECT_TRUE(byA.Opened) << byA.Told.join(" | ").toStdString();
    EXPECT_TRUE(byB == byA) << byB.Told.join(" | ").toStdString();
    EXPECT_TRUE(byA.Client == Before || byA.Client == posted);
    // A posting put back is posted again by either clerk, which finishes what a copy into the
    // backup folder left there: then nothing is left but the client, its copies and tables.
    for (const auto& [twin, clerk] : {std::pair{'a', test::ClerkA}, std::pair{'b', test::ClerkB}}) {
      if (byA.Client == Before) {
        UseTablesOf(dirs[twin]);
        test::AsUser as(clerk);
        Module->OpenClientFile(dirs[twin] + "/ACME.P21");
        ASSERT_TRUE(FileIsOpen);
        EXPECT_EQ(Post(), std::nullopt);
        Close();
        EXPECT_TRUE(ClientBytes({Contents(dirs[twin] + "/ACME.C21"), Contents(dirs[twin] + "/ACME.P21")}) == posted);
      }
      for (const auto& [name, bytes] : files(dirs[twin])) {
        EXPECT_TRUE(name.startsWith("/program/") || name.endsWith("/ACME.C21") || name.endsWith("/ACME.P21"))
            << "left behind: " << name.toStdString();
        EXPECT_EQ(QFileInfo(dirs[twin] + name).permissions() & 0x7777, QFileDevice::Permissions(0x6666))
            << name.toStdString();
      }
    }
    const Outcome deniedB = open(dirs['c'], test::ClerkB);
    if (deniedB.Opened) {
      EXPECT_TRUE(deniedB == byA); // A left nothing to finish
    } else {
      ++denied;
      ASSERT_EQ(deniedB.Told.size(), 1);
      EXPECT_TRUE(deniedB.Told[0].contains(" was left by a command that did not finish, and this user may not open "
                                           "it (Permission denied), so that command can be neither finished nor "
                                           "undone here: nothing has been changed. The command is finished by the " +
                                           test::UserWithId(test::ClerkA) + ", who can open it, by opening the client"))
          << deniedB.Told[0].toStdString();
      EXPECT_TRUE(files(dirs['c']) == left);
      Outcome byAOfC = open(dirs['c'], test::ClerkA);
      // What A alone may read at a working name of the command's may as well be a private
      // file of A's renamed there: it stays, named, and A's open goes on once A has moved it.
      const QRegularExpression named("^The file <dir>(\\S+) of the [^:]* where this command keeps its working files");
      if (const QRegularExpressionMatch found = named.match(byAOfC.Told.value(0)); found.hasMatch()) {
        EXPECT_FALSE(byAOfC.Opened);
        EXPECT_TRUE(files(dirs['c']) == left);
        ASSERT_TRUE(QFile::rename(dirs['c'] + found.captured(1), dirs['c'] + "/moved away"));
        byAOfC = open(dirs['c'], test::ClerkA);
        ASSERT_TRUE(QFile::remove(dirs['c'] + "/moved away"));
      }
      EXPECT_TRUE(byAOfC == byA) << byAOfC.Told.join(" | ").toStdString();
    }
  }
  EXPECT_TRUE(finished) << "the posting did not end within the steps tried";
  EXPECT_GE(denied, 2) << "the restore point, whole or being written, was never left";
}

} // namespace
} // namespace qx
