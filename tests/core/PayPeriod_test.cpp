// Pay-period setup: the form's rules, keys, questions and cancel over a small client, and
// when the Pay Period command runs the update check first.

#include "core/PayPeriod.h"

#include "common/DateEdit.h"
#include "common/FilterEdit.h"
#include "core/CommandRegistry.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PayPeriodClient.h"
#include "fixtures/ProgramState.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace qx {
namespace {

constexpr int MsgCancel = 2, MsgNo = 7, MsgYes = 6;

// Adds two blank employees and direct access to the form to the shared client fixture. Tests set
// Company and Staff first, call Open, and then either drive a form they own or use RunForm.
// StoredCompany shows what was posted, while CompanyRec is the live buffer that the form works on.
class PayPeriodTest : public test::PayPeriodClientTest {
protected:
  void SetUp() override {
    test::StartProgramWithSettings();
    PayPeriodClientTest::SetUp();
    // Blank employees have zero month and quarter totals, so the questions about a new month or
    // quarter stay away unless a test adds totals before Open.
    Staff.assign(2, EmployeeData{});
  }
  void TearDown() override {
    PayPeriodClientTest::TearDown();
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }

  void Open() { PayPeriodClientTest::Open(Staff); }
  CompanyData StoredCompany() const {
    CompanyData c{};
    Client->Module.RSCompany->PeekRec(1, &c, sizeof c);
    return c;
  }
  // Shows the form modally; act fills it and presses its buttons.
  void RunForm(const std::function<void(TFrmPayPeriod&)>& act) {
    // Creates the form itself and does not go through the Pay Period command, so no update check
    // can interfere. The form is destroyed on return, so later checks see the state after closing.
    Driver.OnModal("TFrmPayPeriod", [act](TForm& f) { act(static_cast<TFrmPayPeriod&>(f)); });
    TFrmPayPeriod form(Application);
    form.ShowModal();
  }
  static void Enter(TFrmPayPeriod& f, const QString& from, const QString& to, const QString& pay) {
    f.PayDateFrom->SetText(from);
    f.PayDateTo->SetText(to);
    f.PayDate->SetText(pay);
  }
};

TEST_F(PayPeriodTest, ValidationRefusesTheFirstBrokenRuleWithItsFieldFocused) {
  // Boundaries are included on both sides: a pay date equal to the period's end is accepted and
  // one day earlier is refused; 12/31/2021 is accepted and 01/01/2022 is refused. An empty
  // starting check number counts as 0 when checks are generated.
  const struct {
    const char* From;
    const char* To;
    const char* Pay;
    bool Generate;
    const char* Start;
    const char* Message; // nullptr: accepted
    const char* Field;
  } cases[] = {
      {"01/32/2021", "01/10/2021", "01/10/2021", false, "0", "The starting pay period date is invalid.", "PayDateFrom"},
      {"01/04/2021", "01/04/2021", "01/10/2021", false, "0", "The ending pay period date is invalid.", "PayDateTo"},
      {"01/04/2021", "  /  /    ", "01/10/2021", false, "0", "The ending pay period date is invalid.", "PayDateTo"},
      {"01/10/2021", "01/04/2021", "01/10/2021", false, "0",
       "The ending pay period date cannot be~before the starting pay period date.", "PayDateTo"},
      {"01/04/2021", "01/10/2021", "  /  /    ", false, "0", "The pay date is invalid", "PayDate"},
      {"01/04/2021", "01/10/2021", "01/09/2021", false, "0", "The pay date cannot be before~the ending pay period date.",
       "PayDate"},
      {"01/04/2021", "01/10/2021", "01/10/2021", false, "0", nullptr, nullptr},
      {"12/20/2021", "12/26/2021", "12/31/2021", false, "0", nullptr, nullptr},
      {"12/20/2021", "12/26/2021", "01/01/2022", false, "0", "The pay date must be within calendar year 2021",
       "PayDate"},
      {"01/04/2021", "01/10/2021", "01/10/2021", true, "0",
       "The  starting check number cannot be  \"0\"~when generate checks has been selected.", "StartChkNum"},
      {"01/04/2021", "01/10/2021", "01/10/2021", true, "", 
       "The  starting check number cannot be  \"0\"~when generate checks has been selected.", "StartChkNum"},
      {"01/04/2021", "01/10/2021", "01/10/2021", true, "1001", nullptr, nullptr},
  };
  Open();
  TFrmPayPeriod form(Application);
  // One form is shown without being modal and reused for all cases, since the test has to look at
  // the focused control after each refusal.
  form.Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.From, c.To, c.Pay, c.Start).toStdString());
    // The choice to generate checks is read from the company buffer, so the case sets it there and
    // not through a control on the form.
    CompanyRec.GenerateChk = c.Generate;
    Enter(form, c.From, c.To, c.Pay);
    form.StartChkNum->SetText(c.Start);
    // Focus is moved to a button first. Otherwise a field left focused by the previous case could
    // pass for one that the validation selected.
    TestDriver::Focus(*form.BtnProcess);
    if (!c.Message) {
      EXPECT_NO_THROW(form.ValidateFields());
      continue;
    }
    try {
      form.ValidateFields();
      ADD_FAILURE() << "accepted";
    } catch (const EFieldException& e) {
      // The tildes in the table stand for line breaks, so the expected text is converted before it
      // is compared.
      EXPECT_EQ(e.message(), TildeToLineBreak(c.Message));
      ASSERT_NE(form.ActiveControl(), nullptr);
      EXPECT_EQ(form.ActiveControl()->Name(), c.Field);
    }
  }
  form.Hide();
}

TEST_F(PayPeriodTest, PlusAndMinusStepTheStartingCheckNumberAndNeverBelowZero) {
  Open();
  TFrmPayPeriod form(Application);
  form.Show();
  const struct {
    const char* Before;
    const char* Key;
    const char* After;
  } cases[] = {{"0", "-", "0"}, {"0", "+", "1"}, {"", "+", "1"}, {"1001", "-", "1000"}, {"41", "+", "42"}};
  for (const auto& c : cases) {
    form.StartChkNum->SetText(c.Before);
    TestDriver::TypeText(*form.StartChkNum, c.Key);
    EXPECT_EQ(form.StartChkNum->Text(), c.After) << c.Before << c.Key;
  }
  form.Hide();
}

TEST_F(PayPeriodTest, EnterMovesOnAndCtrlEnterProcesses) {
  Open();
  RunForm([](TFrmPayPeriod& f) {
    Enter(f, "03/08/2021", "03/14/2021", "03/15/2021");
    TestDriver::Focus(*f.PayDateFrom);
    TestDriver::PressKey(*f.PayDateFrom, VK_RETURN);
    // Plain Enter moves the focus to the next date and must leave the form open; the same key with
    // Ctrl has to be told apart from it.
    EXPECT_EQ(f.ActiveControl(), f.PayDateTo);
    EXPECT_TRUE(f.IsModal());
    TestDriver::PressKey(*f.PayDateTo, VK_RETURN, ssCtrl);
    EXPECT_EQ(f.ModalResult(), mrCancel); // closed by Process
  });
  // The pay date proves that Process closed the form, because Cancel would have stored a blank one
  // although the modal result is mrCancel.
  EXPECT_EQ(StoredCompany().PayDate.Get(), "03/15/2021");
  EXPECT_EQ(StoredCompany().PayDateFrom.Get(), "03/08/2021");
}

TEST_F(PayPeriodTest, ProcessStoresTheFieldsAndAsksAboutANewMonthOnlyWithMonthTotals) {
  Company.LastPostedMonth = 1;
  // Quarter 1 covers both January and February, so the pay date of 02/05 starts a new month
  // without also starting a new quarter, and a single question is expected.
  Company.CurrentQuarter = 1;
  // The totals sit on the second employee, so looking at the first record alone would miss them.
  Staff[1].GrossWages[colMonthToDate] = 500;
  Open();
  RegisterCommand("MnuCloseMonthClick", [](TComponent*) {});

  // Month totals from January and a pay date in February: the question; No keeps the form
  // open with the fields already stored in the buffer.
  Driver.Answer(MsgNo);
  RunForm([](TFrmPayPeriod& f) {
    EXPECT_TRUE(f.BtnCloseMonth->Enabled());
    EXPECT_FALSE(f.BtnCloseQuarter->Enabled()); // not registered
    Enter(f, "01/25/2021", "01/31/2021", "02/05/2021");
    f.StartChkNum->SetText("1001");
    f.pfBiWeekly->SetChecked(true);
    f.BtnProcess->Click();
    // No returns to the form. It is closed by the driver after this handler, and that closing
    // posts the buffer checked below.
    EXPECT_TRUE(f.IsModal());
  });
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 308u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            TildeToLineBreak("The  pay date  you have entered  starts a new month and~and there are employees with "
                             "accumulated month-to-date~totals from a previous month.~~Do you want to process this "
                             "payroll anyway?~~"));
  const CompanyData stored = StoredCompany(); // posted as the form closed
  EXPECT_EQ(stored.PayDate.Get(), "02/05/2021");
  EXPECT_EQ(stored.StartChkNum, 1001);
  // The bi-weekly choice is stored as 2.
  EXPECT_EQ(stored.PayFrequencyFilter, 2);

  // Before the first posting nothing is asked; Yes goes on as well.
  for (const int lastPosted : {0, 1}) {
    // The form is opened again with the February dates stored above, so Process passes validation
    // without entering them anew. With 0 as the last posted month no question may appear, although
    // the month totals are still there.
    CompanyRec.LastPostedMonth = lastPosted;
    Driver.Boxes.clear();
    if (lastPosted) Driver.Answer(MsgYes);
    RunForm([](TFrmPayPeriod& f) {
      f.BtnProcess->Click();
      EXPECT_FALSE(f.IsModal());
    });
    EXPECT_EQ(Driver.Boxes.size(), lastPosted ? 1u : 0u);
  }
}

TEST_F(PayPeriodTest, NewQuarterFollowsTheCurrentQuarter) {
  // Quarter totals alone are set. The month totals stay 0, so the run further down can ask about
  // the quarter without the month question coming first.
  Staff[0].GrossWages[colQuarterToDate] = 500;
  Open();
  RegisterCommand("MnuCloseQuarterClick", [](TComponent*) {});
  TFrmPayPeriod form(Application);
  form.Show();
  EXPECT_TRUE(form.BtnCloseQuarter->Enabled());
  // A pay date is in a new quarter when its quarter differs from the current one, in either
  // direction: 06/30 lies in quarter 2 and counts as new against 3. Values outside 1 to 4 differ
  // too, except 0, which never reports a new quarter.
  const struct {
    int Quarter;
    const char* Pay;
    bool New;
  } cases[] = {{0, "12/31/2021", false}, {1, "03/31/2021", false}, {1, "04/01/2021", true}, {2, "04/01/2021", false},
               {3, "06/30/2021", true},  {4, "10/01/2021", false},  {4, "09/30/2021", true}, {5, "10/01/2021", true},
               {-1, "01/04/2021", true}};
  for (const auto& c : cases) {
    CompanyRec.CurrentQuarter = c.Quarter;
    // The check reads the pay date from the field and the quarter from the company buffer, so
    // neither has to be saved first.
    form.PayDate->SetText(c.Pay);
    EXPECT_EQ(form.IsNewPayQuarter(), c.New) << c.Quarter << " " << c.Pay;
  }
  form.Hide();

  CompanyRec.CurrentQuarter = 1;
  Driver.Answer(MsgNo);
  RunForm([](TFrmPayPeriod& f) {
    // The period begins in March, but the pay date of 04/05 decides, and it falls in quarter 2
    // against the current 1.
    Enter(f, "03/29/2021", "04/04/2021", "04/05/2021");
    f.BtnProcess->Click();
    EXPECT_TRUE(f.IsModal());
  });
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith(TildeToLineBreak("The  pay date  you have entered  starts a new quarter and~and")));
}

TEST_F(PayPeriodTest, CancelBlanksThePayDateAndStoresTheRestUnchecked) {
  Open();
  RunForm([](TFrmPayPeriod& f) {
    // Process would refuse an end of 03/01 before a start of 03/08. Cancel stores it as entered.
    Enter(f, "03/08/2021", "03/01/2021", "03/15/2021"); // period backwards: not checked
    f.StartChkNum->SetText("77");
    f.pfMonthly->SetChecked(true);
    f.BtnCancel->Click();
  });
  QFile file(Dir.filePath("ACME.C21"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Ties the fixed offset used on the raw bytes to the layout of the record, so a moved field
  // fails here and not with a puzzling comparison.
  ASSERT_EQ(offsetof(CompanyData, PayDate), 9485u);
  // One length byte of 10 is followed by the ten characters of an empty date, two slashes and
  // eight blanks, which makes the 11 bytes read.
  EXPECT_EQ(bytes.mid(9485, 11), QByteArray("\x0a  /  /    "));
  const CompanyData stored = StoredCompany();
  EXPECT_EQ(stored.PayDateTo.Get(), "03/01/2021");
  EXPECT_EQ(stored.StartChkNum, 77);
  // The monthly choice is stored as 4.
  EXPECT_EQ(stored.PayFrequencyFilter, 4);
}

TEST_F(PayPeriodTest, ClosingButtonsRunTheRegisteredCommandsAndFollowTheTotals) {
  Staff[0].GrossWages[colMonthToDate] = 10;
  Staff[0].GrossWages[colQuarterToDate] = 10;
  Open();
  QStringList ran;
  RegisterCommand("MnuCloseMonthClick", [&ran](TComponent*) {
    ran << "month";
    // Stands in for the real month closing: it clears the month total and posts the record, so the
    // form can find no month totals left when it looks again.
    EmployeeRec.GrossWages[colMonthToDate] = 0;
    FrmDataModule->RSEmployee->PostRec();
  });
  RegisterCommand("MnuCloseQuarterClick", [&ran](TComponent*) { ran << "quarter"; });
  RunForm([](TFrmPayPeriod& f) {
    ASSERT_TRUE(f.BtnCloseMonth->Enabled());
    f.BtnCloseMonth->Click();
    // The button states are worked out again after the command returns. The month total is gone,
    // while the quarter total of 10 was not touched, so that button stays enabled.
    EXPECT_FALSE(f.BtnCloseMonth->Enabled());
    EXPECT_TRUE(f.BtnCloseQuarter->Enabled());
    f.BtnCloseQuarter->Click();
    f.BtnCancel->Click();
  });
  EXPECT_EQ(ran, QStringList({"month", "quarter"}));
}

// ---- The Pay Period command and its update check ---------------------------------------------

class PayPeriodCommandTest : public PayPeriodTest {
protected:
  // Creates the key when it is missing, so a test that never calls this starts without one, which
  // is the state of a first pay period.
  void SetLastChecked(const QString& date) {
    AppRegistry->OpenKey(SettingsRoot + "Update", true);
    AppRegistry->WriteString("LastChecked", date);
    AppRegistry->CloseKey();
  }
  QString LastChecked() const {
    // Opens without creating, so asking does not change the state under test. The text "no key"
    // keeps a missing key apart from an existing key with an empty value.
    if (!AppRegistry->OpenKey(SettingsRoot + "Update", false)) return "no key";
    const QString value = AppRegistry->ReadString("LastChecked");
    AppRegistry->CloseKey();
    return value;
  }
  // Runs the command with no connection and the update question cancelled: a check that
  // runs shows that question and ends the command before the form.
  bool CheckRan(const QString& today) {
    Driver.Today = QDate::fromString(today, "MM/dd/yyyy");
    Driver.Connected = false;
    Driver.Boxes.clear();
    Driver.ShownForms.clear();
    Driver.OnModal("TFrmPayPeriod", [](TForm& f) { static_cast<TFrmPayPeriod&>(f).BtnCancel->Click(); });
    // Without the key no check runs and no question comes, so no answer is queued for it.
    if (LastChecked() != "no key") Driver.Answer(MsgCancel);
    MnuPayPeriodClick();
    const bool asked = !Driver.Boxes.empty();
    // Exactly one of the two must happen: the question with no form after its cancel, or the form
    // with no question.
    EXPECT_EQ(Driver.ShownForms.size(), asked ? 0u : 1u);
    return asked;
  }
};

TEST_F(PayPeriodCommandTest, TheUpdateCheckRunsOnceItsIntervalHasPassed) {
  Open();
  // An interval counts as passed on its last day: 09/20 to 10/05 is 15 days and checks, and 11/20
  // to 11/25 is 5 days and checks, while 11/24 is only the fourth day and does not.
  const struct {
    const char* Today;
    const char* LastChecked;
    bool Checks;
  } cases[] = {
      {"12/01/2021", "11/26/2021", true},  // 5 days in the year-end weeks
      {"10/01/2021", "09/20/2021", false}, // 11 of 15 days
      {"11/25/2021", "11/20/2021", true},
      {"11/24/2021", "11/20/2021", false},
      {"12/17/2021", "12/13/2021", false}, // the short interval has ended
      {"10/05/2021", "09/20/2021", true},
      {"10/05/2021", "13/45/2021", true}, // not a date: due, instead of a conversion error
      {"10/05/2021", "", true},
  };
  for (const auto& c : cases) {
    SetLastChecked(c.LastChecked);
    Driver.Unexpected.clear();
    EXPECT_EQ(CheckRan(c.Today), c.Checks) << c.Today << " " << c.LastChecked;
    // The date moves to today as soon as a check runs, even though its question was cancelled.
    // When no check is due the stored text is left as it was.
    EXPECT_EQ(LastChecked(), c.Checks ? c.Today : c.LastChecked);
    if (c.Checks) {
      EXPECT_EQ(Driver.Boxes[0].Text, "An internet connection was not detected. Proceed anyway?");
    }
  }
}

TEST_F(PayPeriodCommandTest, AFirstPayPeriodCreatesTheKeyWithoutChecking) {
  Open();
  EXPECT_FALSE(CheckRan("06/10/2021"));
  // The new key starts with today's date, so the interval is counted from this first run.
  EXPECT_EQ(LastChecked(), "06/10/2021");
}

TEST_F(PayPeriodCommandTest, ABrowseOnlyClientIsRefusedWithoutTheForm) {
  // The steps of Open are done by hand because the hold has to come between writing the files and
  // opening them.
  test::WriteClient(EmployeeFile, Company, Staff);
  test::OtherProcessHold other(EmployeeFile);
  ASSERT_TRUE(other.Holding);
  Client.emplace(EmployeeFile);
  ASSERT_TRUE(FrmDataModule->RSEmployee->BrowseOnly());
  // One day before the date set as today, so no update check is due and the refusal cannot be
  // mixed up with its question.
  SetLastChecked("06/01/2021");
  Driver.Today = QDate(2021, 6, 2);
  try {
    MnuPayPeriodClick();
    ADD_FAILURE() << "not refused";
  } catch (const ERecordSetException& e) {
    // The refusal leaves the command as an exception and not as a message box, so it is caught
    // here and the text is compared.
    EXPECT_EQ(e.message(), "Function is not executable in browse mode.");
  }
  EXPECT_TRUE(Driver.ShownForms.empty());
}

} // namespace
} // namespace qx
