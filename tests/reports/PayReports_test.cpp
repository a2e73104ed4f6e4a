// The report dialog: the date it offers and accepts, the report and titles of each kind, the
// state picker of the state report, and the commands that open it.

#include "reports/DialogReportCase.h"

#include "common/TabListBox.h"
#include "core/StateList.h"
#include "platform/ui/Dialogs.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {
namespace {

class PayReportsTest : public test::DialogReportCase {
protected:
  PayReportsTest() {
    EmployeeData e{};
    e.EmpFullName = "Worker 1";
    e.Wages[1] = 100;
    Open({e});
    Driver.Today = QDate(2021, 6, 15);
  }

  // Opens the dialog for the kind and only looks at it: the report name and the date shown.
  std::pair<QString, QString> Shown(int kind) {
    ReportKind = std::uint8_t(kind);
    std::pair<QString, QString> shown;
    Driver.OnModal("TFrmReports", [&shown](TForm& form) {
      auto& dialog = static_cast<TFrmReports&>(form);
      shown = {dialog.ReportName->Caption(), dialog.ReportDate->Text()};
    });
    RunWindow(QStringLiteral("TFrmReports"));
    return shown;
  }
};

TEST_F(PayReportsTest, ImpossibleDatesAreRefusedAndAValidOneRunsTheReport) {
  ReportKind = 3;
  Driver.OnModal("TFrmReports", [](TForm& form) {
    auto& dialog = static_cast<TFrmReports&>(form);
    for (const char* date : {"13/45/2021", "02/29/2021", "  /  /    "}) {
      dialog.ReportDate->SetText(date);
      TestDriver::Click(*dialog.BtnOk);
      EXPECT_TRUE(dialog.Showing()) << date;
    }
    dialog.ReportDate->SetText("12/31/2021");
    TestDriver::Click(*dialog.BtnOk);
  });
  const test::ReportCapture c(Driver, [] { RunWindow(QStringLiteral("TFrmReports")); });
  // The date field reports an impossible date itself as it is completed; OK then refuses it.
  const QString refused = QStringLiteral("The report date is invalid");
  const std::vector<QString> expected{"13/45/2021 is not a valid date.", refused, "02/29/2021 is not a valid date.",
                                      refused, refused};
  std::vector<QString> texts;
  for (const ShownBox& box : Driver.Boxes) {
    texts.push_back(box.Text);
    EXPECT_EQ(box.Flags, unsigned(MB_ICONSTOP));
    if (box.Text == refused) {
      EXPECT_EQ(box.Caption, AppTitle);
    }
  }
  EXPECT_EQ(texts, expected);
  ASSERT_TRUE(c.Previewed);
  EXPECT_EQ(c.Only("As of December 31, 2021").Page, 1);
  EXPECT_EQ(ReportAsOfDate, "12/31/2021");
}

TEST_F(PayReportsTest, TheDateOfferedIsTodayThenTheLastAcceptedAndThePayDateForTheCurrentPeriod) {
  EXPECT_EQ(Shown(0), std::make_pair(QString("Employee Roster Report"), QString("06/15/2021")));
  Run(2, "11/30/2021");
  EXPECT_EQ(Shown(4).second, "11/30/2021");
  // The current journal and departmental report take the pay date, and leave it for the
  // next report of another kind.
  EXPECT_EQ(Shown(1), std::make_pair(QString("Employee Payroll Journal"), QString("12/17/2021")));
  EXPECT_EQ(Shown(9), std::make_pair(QString("Current Payroll Report by Department"), QString("12/17/2021")));
  EXPECT_EQ(Shown(6).second, "12/17/2021");
  // After posting the pay date is empty: the field shows it, and OK refuses it.
  CompanyRec.PayDate = "  /  /    ";
  EXPECT_EQ(Shown(1).second, "  /  /    ");
  EXPECT_EQ(Shown(7).second, "  /  /    ");
  // A kind above 12 names nothing.
  EXPECT_EQ(Shown(13).first, "Report Name");
}

TEST_F(PayReportsTest, EachKindRunsItsComponentUnderItsTitles) {
  struct Case {
    int Kind;
    const char* Preview;
    double Width;
  };
  const Case cases[] = {
      {0, "Employee Roster Report Preview", 8.5},
      {1, "Employee Payroll Journal Preview", 11},
      {2, "Month-to-Date Detailed Report Preview", 8.5},
      {5, "Quarter-to-Date Payroll Journal Preview", 11},
      {7, "Year-to-Date Payroll Journal Preview", 11},
      {10, "Month-to-Date Report by Department Preview", 8.5},
      {12, "Year-to-Date Report by Department Preview", 8.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Kind);
    const test::ReportCapture c = Run(k.Kind);
    EXPECT_EQ(c.PreviewCaption, k.Preview);
    ASSERT_GE(c.PageCount(), 1);
    EXPECT_EQ(c.Pages[0].Width, k.Width);
  }
  // Above 12 nothing runs, and the dialog closes.
  const test::ReportCapture none = Run(13);
  EXPECT_FALSE(none.Previewed);
}

TEST_F(PayReportsTest, TheStateReportRunsForTheStatePicked) {
  OpenStates();
  // Cancelled: no setup, no preview, and the dialog closed.
  Driver.OnModal("TFrmStateList", [](TForm& form) {
    auto& picker = static_cast<TFrmStateList&>(form);
    EXPECT_EQ(picker.Label1->Caption(), "Select state to which");
    EXPECT_EQ(picker.Label2->Caption(), "this report applies");
    TestDriver::Click(*picker.BtnCancel);
  });
  const test::ReportCapture cancelled = Run(8);
  EXPECT_FALSE(cancelled.Previewed);
  EXPECT_EQ(Driver.ShownForms, (std::vector<QString>{"TFrmReports", "TFrmStateList"}));

  // The last state of the list is state record 54.
  Driver.OnModal("TFrmStateList", [](TForm& form) {
    auto& picker = static_cast<TFrmStateList&>(form);
    picker.StateListBox->SetItemIndex(53);
    TestDriver::Click(*picker.BtnOk);
  });
  const test::ReportCapture c = Run(8);
  EXPECT_EQ(StateRec.StateNum, 54);
  EXPECT_EQ(c.PreviewCaption, "State Unemployment & Disability Tax Preview");
  const QString code = QString::fromLatin1(StateCodes[53]);
  EXPECT_EQ(c.Only(code + " State Unemployment and Disability Tax Report").Page, 1);
}

TEST_F(PayReportsTest, TheJournalAndDepartmentalEntriesOpenTheDialog) {
  for (const char* command : {"PrintToDateJReportClick", "PrintDeptReportClick"}) {
    SCOPED_TRACE(command);
    Driver.ShownForms.clear();
    ReportKind = 1;
    Driver.OnModal("TFrmReports", [](TForm& form) { TestDriver::Click(*static_cast<TFrmReports&>(form).BtnCancel); });
    EXPECT_TRUE(RunCommand(command, nullptr));
    EXPECT_EQ(Driver.ShownForms, std::vector<QString>{"TFrmReports"});
  }
}

} // namespace
} // namespace qx
