// Close Month, Close Quarter with its quarterly copies, and the express run.

#include "core/PayClose.h"

#include "core/PayAutomatic.h"
#include "core/RestorePoint.h"
#include "fixtures/ChildTest.h"
#include "fixtures/PostingClient.h"

#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <optional>

namespace qx {
namespace {

// Runs the closing and express menu handlers against a client's files and checks what they leave
// behind. A test changes Company first, then calls Open with its employees, queues the answer to
// the coming question in Driver and calls the handler; the results are read from the message
// boxes, the stored records and the file contents, with Before as the untouched state. The closing
// tests also make file writes fail and run a second process on the same client. The express tests
// replace the steps of the run with recorders, so that their order and senders can be compared.
constexpr int MsgOk = 1, MsgCancel = 2;

using test::ProcessedEmployee;
using test::ProcessedEmployeeWithTotals;

class ClosingTest : public test::PostingClientTest {
protected:
  // Gives the quarter's fields values other than their cleared state, so that a field the closing
  // skips shows up. The base class has to set up first, and Open comes later in each test, after
  // any further change to Company.
  void SetUp() override {
    PostingClientTest::SetUp();
    Company.CurrentQuarter = 3;
    Company.QuarterEndDate = QStringLiteral("09/30/2021");
    Company.F941ChkMark1 = Company.F941ChkMark8 = Company.F941ChkMark9 = true;
    Company.F941EndDate = QStringLiteral("09/30/2021");
    Company.F941NumEmps = 4;
    std::fill_n(Company.F941Amount, 40, 5.0);
    Company.F941_Amount[0] = 5;
    std::fill_n(Company.TaxLibMonth2, 32, 7.0);
    Company.TaxLibQtr = 7;
    Company.StateTaxMonth[2] = 3;
    Company.EmpCountMonth[0] = 2;
    Company.F940Amount[15] = 8; // yearly: kept
  }
};

// The columns run current, month, quarter, year. The kept totals differ by group and column, so a
// mixed-up group or column shows: group 3 has to end as 0, 0, 23, 33. Checking both employees
// shows that the closing goes past the first record.
TEST_F(ClosingTest, CloseMonthClearsOnlyTheMonthToDateColumn) {
  Open({ProcessedEmployeeWithTotals(1, 0), ProcessedEmployeeWithTotals(2, 0)});
  Driver.Answer(MsgOk);
  MnuCloseMonthClick(nullptr);
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 289u);
  EXPECT_TRUE(Driver.Boxes[1].Text.startsWith("Month-to-date totals have been closed."));
  for (int n : {1, 2}) {
    const EmployeeData e = StoredEmployee(n);
    for (int g = 0; g < NumAmountGroups; ++g)
      EXPECT_EQ(e.AmountGroup(g), (AmountItem{0, 0, 20.0 + g, 30.0 + g})) << n << " " << AmountGroupName(g);
    EXPECT_EQ(e.WeeksWorked, 6);
  }
}

TEST_F(ClosingTest, CloseQuarterCopiesTheClientUnderItsQuarterThenClearsTheQuarter) {
  Open({ProcessedEmployeeWithTotals(1, 0), ProcessedEmployeeWithTotals(2, 0)});
  Driver.Answer(MsgOk);
  MnuCloseQuarterClick(nullptr);
  // The copies have to equal the files as they were before the closing, so they must be taken
  // before anything is cleared. The 3 in their names is CurrentQuarter, which the closing itself
  // resets to 0.
  EXPECT_EQ(Contents(QuarterlyFolder + "ACME_3Q.C21"), Before.Company);
  EXPECT_EQ(Contents(QuarterlyFolder + "ACME_3Q.P21"), Before.Employees);
  EXPECT_FALSE(QFileInfo::exists(RestoreMarkerName(EmployeeFile)));
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_TRUE(Driver.Boxes[1].Text.startsWith("Quarter-to-date totals have been closed."));

  // The last employee is checked, which a pass that stops early would not reach. Only the year
  // column survives, so group 3 ends as 0, 0, 0, 33.
  const EmployeeData e = StoredEmployee(2);
  for (int g = 0; g < NumAmountGroups; ++g)
    EXPECT_EQ(e.AmountGroup(g), (AmountItem{0, 0, 0, 30.0 + g})) << AmountGroupName(g);
  EXPECT_EQ(e.WeeksWorked, 0);

  const CompanyData c = StoredCompany();
  EXPECT_EQ(c.CurrentQuarter, 0);
  EXPECT_EQ(c.QuarterEndDate.Get(), "");
  EXPECT_FALSE(c.F941ChkMark1);
  EXPECT_FALSE(c.F941ChkMark8);
  EXPECT_TRUE(c.F941ChkMark9);
  EXPECT_EQ(c.F941EndDate.Get(), "");
  EXPECT_EQ(c.F941NumEmps, 0);
  // SetUp filled 40 entries with 5; indexes 34 and 35 are the two sides of the border between
  // cleared and kept lines.
  EXPECT_EQ(c.F941Amount[34], 0);  // line 35
  EXPECT_EQ(c.F941Amount[35], 5);  // line 36 stays
  EXPECT_EQ(c.F941_Amount[0], 5);
  EXPECT_EQ(c.TaxLibMonth2[0], 0);
  EXPECT_EQ(c.TaxLibMonth2[31], 0);
  EXPECT_EQ(c.TaxLibQtr, 0);
  EXPECT_EQ(c.StateTaxMonth[2], 0);
  EXPECT_EQ(c.EmpCountMonth[0], 0);
  EXPECT_EQ(c.F940Amount[15], 8);
}

TEST_F(ClosingTest, QuarterCopiesAreMarkedOnlyForQuartersOneToFour) {
  struct Case {
    const char* Name;
    int Quarter;
    const char* Marked;
  };
  // The mark goes in before the first dot, not the last, so A.B.P21 becomes A_2Q.B.P21; a name
  // without a dot gets it at the end. Quarters 0 and 5 leave the name as it is.
  for (const Case c : {Case{"ACME.P21", 1, "ACME_1Q.P21"}, Case{"ACME.C21", 4, "ACME_4Q.C21"},
                       Case{"A.B.P21", 2, "A_2Q.B.P21"}, Case{"ACME.P21", 0, "ACME.P21"},
                       Case{"ACME.P21", 5, "ACME.P21"}, Case{"ACME", 3, "ACME_3Q"}})
    EXPECT_EQ(QuarterMarkedName(c.Name, c.Quarter), c.Marked) << c.Name << " " << c.Quarter;

  // With no quarter set, the closing still makes its copy, under the unmarked name.
  Company.CurrentQuarter = 0;
  Open({ProcessedEmployeeWithTotals(1, 0)});
  Driver.Answer(MsgOk);
  MnuCloseQuarterClick(nullptr);
  EXPECT_EQ(Contents(QuarterlyFolder + "ACME.P21"), Before.Employees);
}

TEST_F(ClosingTest, CancelledClosingsChangeNothing) {
  Open({ProcessedEmployeeWithTotals(1, 0)});
  Driver.Answer(MsgCancel);
  MnuCloseMonthClick(nullptr);
  Driver.Answer(MsgCancel);
  MnuCloseQuarterClick(nullptr);
  // The client is closed before the comparison, so that anything written on closing would count as
  // a change too.
  Close();
  EXPECT_TRUE(Files() == Before);
  EXPECT_TRUE(QDir(QuarterlyFolder).isEmpty());
}

TEST_F(ClosingTest, ACloseQuarterFailingAtAnyWriteLeavesBothFilesAsTheyWere) {
  const std::vector<EmployeeData> staff{ProcessedEmployeeWithTotals(1, 0), ProcessedEmployeeWithTotals(2, 0),
                                        ProcessedEmployeeWithTotals(3, 0)};
  int n = 1;
  // Each pass starts from freshly opened files and fails one write later than the last. The loop
  // ends with the first pass that throws nothing, when n is past the closing's last write; the
  // limit of 40 stops it if that never comes.
  for (;; ++n) {
    ASSERT_LT(n, 40) << "every write fails";
    Open(staff);
    Driver.Answer(MsgOk);
    // Set after Open, so that the count starts with the closing's own writes.
    FailNthFileWrite(n);
    bool failed = false;
    try {
      MnuCloseQuarterClick(nullptr);
    } catch (const Exception&) {
      failed = true;
    }
    // Switched off before the checks and Close, which have to run without a forced failure.
    FailNthFileWrite(0);
    if (!failed) break;
    // A failed closing has to leave the client open, with no restore marker, as a finished restore
    // does.
    EXPECT_TRUE(FileIsOpen) << n;
    EXPECT_FALSE(QFileInfo::exists(RestoreMarkerName(EmployeeFile))) << n;
    Close();
    EXPECT_TRUE(Files() == Before) << n;
  }
  // Guards against a loop that proves nothing: ending at n = 5 means that writes 1 to 4 were each
  // made to fail.
  EXPECT_GT(n, 4);
}

// The child half of the next test: closes the month of the client in the folder its parent
// names, then closes the client.
TEST_F(ClosingTest, DISABLED_ChildClosesTheMonthOfTheClientOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_CLOSING_CHILD_DIR");
  // The DISABLED_ prefix keeps this test out of ordinary runs; the skip covers a run that includes
  // disabled tests without a parent to name the folder.
  if (dir.isEmpty()) GTEST_SKIP();
  Module->OpenClientFile(dir + "/ACME.P21");
  ASSERT_TRUE(FileIsOpen);
  Driver.Answer(MsgOk);
  MnuCloseMonthClick(nullptr);
  Close();
}

// A copy that closes a client lets go of its hold only once the client's last file is
// closed. Stopped right after it let go of its lock file, it has none of the client's files
// open any more: this copy then opens both for writing and closes the month of both.
TEST_F(ClosingTest, AClientIsHeldUntilItsLastFileIsClosed) {
  // Puts the client on disk and lets go of it, so that the child can open it.
  Open({ProcessedEmployeeWithTotals(1, 0), ProcessedEmployeeWithTotals(2, 0)});
  Close();
  const auto child = test::StartChildTest("ClosingTest.DISABLED_ChildClosesTheMonthOfTheClientOfItsFolder",
                                          {{"QX_CLOSING_CHILD_DIR", Dir.path()}, {"QX_TEST_STOP_AFTER_FILE_STEP", "1"}});
  // The checks below mean something only while the child stands still, so they must wait for the
  // stop.
  ASSERT_TRUE(test::WaitUntilStopped(*child));
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath(".ACME.lock")));
  EXPECT_FALSE(test::HasAnyOpen(child->processId(), {EmployeeFile, CompanyFile}));
  Reopen();
  EXPECT_FALSE(Module->RSEmployee->BrowseOnly());
  EXPECT_FALSE(Module->RSCompany->BrowseOnly());
  Driver.Answer(MsgOk);
  EXPECT_NO_THROW(MnuCloseMonthClick(nullptr));
  Close();
  ::kill(pid_t(child->processId()), SIGCONT);
  // The child has to be continued first: a stopped process cannot exit, and this would wait out
  // its 90 seconds.
  EXPECT_TRUE(child->waitForFinished(90000));
  EXPECT_EQ(child->exitCode(), 0);
  // The month was closed twice, by the child and here; the second closing must take nothing from
  // the quarter or year.
  EXPECT_EQ(StoredEmployee(2).Wages, (AmountItem{0, 0, 20.0, 30.0}));
}

// ---- Express ----------------------------------------------------------------------------------

class ExpressTest : public test::PostingClientTest {
protected:
  void SetUp() override {
    PostingClientTest::SetUp();
    Company.PayDate = EmptyDateText;
    Company.PayrollPosted = true;
    for (const char* name : {"MnuManualEntryClick", "MnuStandardClick", "PrintToDateJReportClick",
                             "PrintDeptReportClick", "TFrmCheck"})
      RegisterCommand(name, [this, name](TComponent* sender) {
        // Captures name by value: it points to a string literal, which outlives the loop.
        Ran.push_back(name);
        Senders.push_back(sender);
      });
  }
  // The pay-period setup: sets the pay date unless cancelled.
  void SetUpPayPeriod(bool cancelled) {
    // Records no sender, so Senders starts one step after Ran. The pay date is the only thing that
    // differs between a cancelled and a completed setup, so the run has to tell them apart by it.
    RegisterCommand("MnuPayPeriodClick", [this, cancelled](TComponent*) {
      Ran.push_back("MnuPayPeriodClick");
      if (!cancelled) CompanyRec.PayDate = QStringLiteral("03/08/2021");
    });
  }
  std::vector<QString> Ran;
  std::vector<TComponent*> Senders;
};

TEST_F(ExpressTest, ACancelledSetupEndsTheRun) {
  SetUpPayPeriod(true);
  Open({ProcessedEmployee(1, 0)});
  // No answer is queued, since the run has to end before it asks anything.
  MnuExpressClick(nullptr);
  EXPECT_EQ(Ran, (std::vector<QString>{"MnuPayPeriodClick"}));
  EXPECT_TRUE(Driver.Boxes.empty());
}

TEST_F(ExpressTest, WithNobodyPayableTheRunEndsAfterManualEntry) {
  SetUpPayPeriod(false);
  EmployeeData deceased = ProcessedEmployee(1, 0);
  deceased.Deceased = true;
  Open({deceased});
  Driver.Answer(MsgOk); // the automatic run's question
  MnuExpressClick(nullptr);
  EXPECT_EQ(Ran, (std::vector<QString>{"MnuPayPeriodClick", "MnuManualEntryClick"}));
  // The automatic run's question comes first, then its message that it found nobody, then the
  // express run's own. The size is asserted because the lines below index into Boxes.
  ASSERT_EQ(Driver.Boxes.size(), 3u);
  EXPECT_EQ(Driver.Boxes[1].Text, "Unable to find any valid employees for processing");
  EXPECT_EQ(Driver.Boxes[2].Text, TildeToLineBreak("No employees have been processed.~Express Processing terminated."));
  EXPECT_EQ(Driver.Boxes[2].Flags, 16u);
  EXPECT_EQ(DialogsShown, 0);
}

TEST_F(ExpressTest, ARunChainsEveryStepAndPostsAtTheEnd) {
  SetUpPayPeriod(false);
  EmployeeData e = ProcessedEmployee(1, 0);
  e.RegularRate = 20;
  e.StdRegTime = 40;
  Open({e});
  Driver.Answer(MsgOk); // the automatic run's question
  // The main window and its items, as the menu runs Express.
  TComponent main(nullptr);
  main.SetName("FrmMain");
  std::vector<TComponent*> items;
  for (const char* name : {"MnuExpress", "MnuJournal", "MnuDepartmental"}) {
    items.push_back(new TComponent(&main));
    items.back()->SetName(name);
  }
  // Only the Express item is passed in; the run has to find the main window and the other two
  // items itself, as the expected senders show.
  MnuExpressClick(items[0]);
  EXPECT_EQ(Ran, (std::vector<QString>{"MnuPayPeriodClick", "MnuManualEntryClick", "MnuStandardClick",
                                       "PrintToDateJReportClick", "PrintDeptReportClick", "TFrmCheck"}));
  EXPECT_EQ(Senders, (std::vector<TComponent*>{&main, &main, items[1], items[2], &main})); // from Manual Entry on
  EXPECT_EQ(ReportKind, 9);
  EXPECT_EQ(DialogsShown, 1);
  const EmployeeData posted = StoredEmployee(1);
  // 40 hours at 20 make 800, which posting has to move out of the current column and into the
  // year's.
  EXPECT_EQ(posted.GrossWages[3], 800);
  EXPECT_EQ(posted.GrossWages[0], 0);
  EXPECT_EQ(StoredCompany().PPPCount, 1);
}

} // namespace
} // namespace qx
