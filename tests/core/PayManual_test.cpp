// Manual entry over small clients: which employee the form shows and moves to, the
// recomputations and their renumbering, removing an employee's pay, the check number, the
// clock, and what closing decides.

#include "core/PayManual.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/PayClock.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PayrollCase.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace qx {
namespace {

constexpr int MsgYes = 6, MsgNo = 7;

// Each test fills Company and its staff, calls Open to write and load them, then works the form
// inside RunForm. Checks made inside the form read the live globals (EmployeeRec, CompanyRec);
// checks made afterwards go through Stored, so they see what reached the record set.
class ManualEntryTest : public testing::Test {
protected:
  void SetUp() override {
    Template = test::StartPayrollCase();
    Template.RegularRate = 25;
    Template.StdRegTime = 40;
    Company.PayDateFrom = QStringLiteral("03/01/2021");
    Company.PayDateTo = QStringLiteral("03/07/2021");
    Company.PayDate = QStringLiteral("03/08/2021");
    // Must match the Frequency of the staff, or nobody can be paid: an employee set to frequency 2
    // counts as not payable under this filter.
    Company.PayFrequencyFilter = 1;
  }
  void TearDown() override {
    // The client is closed before the driver's lists are checked, so a message or form that
    // appears during closing still fails the test.
    Client.reset();
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }

  // Gross and net start out equal, in the current column alone. A gross of 0 means the employee
  // has no pay yet, which decides whether a calculation counts as a first pay.
  EmployeeData Employee(int number, double gross = 0) const {
    EmployeeData e = Template;
    e.EmployeeNum = number;
    e.EmpFullName = QString("Employee %1").arg(number);
    e.GrossWages[colCurrent] = gross;
    e.NetPay[colCurrent] = gross;
    return e;
  }
  // Company and staff are written to disk here, so changes made to them after this call do not
  // reach the client. Tests that need another state later change CompanyRec instead.
  void Open(const std::vector<EmployeeData>& staff) {
    test::WriteClient(EmployeeFile, Company, staff);
    Client.emplace(EmployeeFile, test::Tables::Open);
  }
  // Reads into a local buffer and not EmployeeRec, so the result shows the stored record and not
  // unsaved edits. Record numbers start at 1.
  EmployeeData Stored(int n) const {
    EmployeeData e{};
    Client->Module.RSEmployee->PeekRec(n, &e, sizeof e);
    return e;
  }
  int Current() const { return Client->Module.RSEmployee->CurrentRecord(); }
  // Shows the form modally; act works it. A form act leaves open is closed by the driver.
  void RunForm(const std::function<void(TFrmManual&)>& act) {
    // The handler has to be in place before the command runs, because the form is worked while it
    // is modal. The cast is unchecked and relies on the form name matching the class.
    Driver.OnModal("TFrmManual", [act](TForm& f) { act(static_cast<TFrmManual&>(f)); });
    MnuManualEntryClick();
  }
  static TDollarEdit& Field(TFrmManual& f, const char* name) { return FormControl<TDollarEdit>(f, name); }

  TestDriver Driver;
  EmployeeData Template{};
  CompanyData Company{};
  QTemporaryDir Dir;
  // Dir must be declared before this path, which is built from it, and before Client, so that the
  // client is destroyed while the temporary directory still exists.
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
};

TEST_F(ManualEntryTest, OpensOnTheOnePayableEmployeeAndStaysThere) {
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 10; ++n) {
    staff.push_back(Employee(n));
    if (n != 7) staff.back().Deceased = true;
  }
  Open(staff);
  RunForm([this](TFrmManual& f) {
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(f.Caption(), "Employee Manual Entry - Employee 7");
    EXPECT_EQ(f.PayDateFromTo->Caption(), "Pay Period: 03/01/2021 to 03/07/2021");
    EXPECT_EQ(f.PayDate->Caption(), "Pay Date: 03/08/2021");
    // With one payable employee, Next and Prior both have to come back to record 7 and not stop on
    // a deceased neighbour, 8 or 6.
    for (TSpeedButton* button : {f.RSNavigator->NavBtnNext, f.RSNavigator->NavBtnPrior}) {
      button->Click();
      EXPECT_EQ(Current(), 7);
    }
    // First lands on an employee who may not be paid: the refusal, and back.
    f.RSNavigator->NavBtnFirst->Click();
    EXPECT_EQ(Current(), 7);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
    // Nobody may be paid any more (another frequency is processed): next ends its round.
    CompanyRec.PayFrequencyFilter = 3;
    f.RSNavigator->NavBtnNext->Click();
    EXPECT_EQ(Current(), 7);
    // The frequency is put back before the form closes, so closing runs with employee 7 payable
    // again.
    CompanyRec.PayFrequencyFilter = 1;
  });
  // The expectations above sit in the modal handler. Had the form never been shown, none of them
  // would have run, and this line would catch that.
  EXPECT_EQ(Driver.ShownForms.front(), "TFrmManual");
}

TEST_F(ManualEntryTest, WithoutAPayableEmployeeTheFormDoesNotOpen) {
  std::vector staff{Employee(1), Employee(2)};
  // The two employees are excluded for different reasons, one deceased and one paid at another
  // frequency, so both conditions have to be applied when looking for somebody to show.
  staff[0].Deceased = true;
  staff[1].Frequency = 2;
  Open(staff);
  // Called directly and not through RunForm, since no form is expected and a handler would be left
  // waiting.
  MnuManualEntryClick();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text,
            TildeToLineBreak("Unable to display manual entry form~There are no valid employees for processing"));
  EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
  EXPECT_TRUE(Driver.ShownForms.empty());
}

TEST_F(ManualEntryTest, ProcessGivesTheRecordTheCalculationGivesWithoutRecurringEntries) {
  Company.UserDeduct1 = QStringLiteral("Union");
  std::vector staff{Employee(1)};
  staff[0].RegularTime = 40;
  staff[0].OverTimeRate = 37.5;
  staff[0].OverTime = 2.5;
  staff[0].UserAction[5] = 5; // the first user deduction: 2 % of net pay
  staff[0].UserAmount[5] = 2;
  Open(staff);
  // Runs the plain calculation on the loaded employee to get a reference. The swap then moves the
  // result into expected and puts the uncalculated record back into EmployeeRec, so the form
  // starts from the same input.
  EmployeeData expected = EmployeeRec;
  CalculatePayroll();
  std::swap(expected, EmployeeRec);
  RunForm([&expected](TFrmManual& f) {
    f.BtnProcess->Click();
    // 40 hours at 25 give 1000 and 2.5 overtime hours at 37.5 give 93.75, together 1093.75.
    EXPECT_EQ(Field(f, "GrossWages").Value(), 1093.75);
    // Comparing the whole record also catches a difference in fields that the test does not name.
    EXPECT_EQ(std::memcmp(&EmployeeRec, &expected, sizeof expected), 0);
    EXPECT_GT(EmployeeRec.UserDeduct1[colCurrent], 0);
  });
  EXPECT_EQ(Driver.Boxes.size(), 0u); // no starting check number: no renumbering
}

TEST_F(ManualEntryTest, AFirstPositiveGrossOffersToNumberTheChecksByGrossInFileOrder) {
  Company.StartChkNum = 1001;
  std::vector staff{Employee(1), Employee(2, 400), Employee(3), Employee(4, 500)};
  staff[1].Deceased = true; // numbered for its gross, whoever the period covers
  staff[2].CheckNumber = 55;
  Open(staff);
  // Answers are given in the order the questions come up: the renumbering offer during Process,
  // then the reprocess question when the driver closes the form.
  Driver.Answer(MsgYes); // renumber
  Driver.Answer(MsgNo);  // the bonus changed since: no reprocess on closing
  RunForm([this](TFrmManual& f) {
    EXPECT_EQ(Current(), 1);
    // 34 hours at 25 make a gross of 850, which takes employee 1 from 0 to a positive gross and so
    // triggers the offer.
    Field(f, "RegularTime").SetValue(34);
    f.BtnProcess->Click();
    EXPECT_EQ(f.CheckNumber->Text(), "Check #: 1001");
    // Already above 0: no second offer.
    Field(f, "Bonus").SetValue(10);
    f.BtnCalculate->Click();
    // 850 from the hours plus the bonus of 10. Calculate takes the bonus into the gross without a
    // full Process.
    EXPECT_EQ(Field(f, "GrossWages").Value(), 860);
  });
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Would you like to re-adjust the check numbers?");
  EXPECT_EQ(Driver.Boxes[0].Flags, 36u);
  // Numbering starts at 1001 and advances only for records with a gross: 1 gets 1001, 2 gets 1002,
  // 3 has none and keeps 55, 4 gets 1003. The last number given out is what LastChkNum holds
  // afterwards.
  const int expected[] = {1001, 1002, 55, 1003}; // no pay, no new number
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(Stored(n).CheckNumber, expected[n - 1]) << n;
  EXPECT_EQ(Stored(1).GrossWages[colCurrent], 860);
  EXPECT_EQ(CompanyRec.LastChkNum, 1003);
}

// A copy of the program that may only look at the client (another copy holds it) refuses
// what Manual Entry cannot record at once, before any question: Process, and Calculate where
// it would offer to renumber the checks; removing an employee from the payroll is not
// offered. Nothing is written.
TEST_F(ManualEntryTest, ABrowseOnlyCopyRefusesWhatItCannotRecordBeforeAskingAnything) {
  Company.StartChkNum = 1001;
  Open({Employee(1, 850), Employee(2)});
  // The client has to be closed and then opened again under the hold, because browse mode is
  // settled when the files are opened. Calling Open a second time would rewrite the files whose
  // bytes are being compared.
  Client.reset();
  QFile file(EmployeeFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  test::OtherProcessHold employees(EmployeeFile), company(SiblingFileName(EmployeeFile, ".C21"));
  ASSERT_TRUE(employees.Holding && company.Holding);
  Client.emplace(EmployeeFile, test::Tables::Open);
  ASSERT_TRUE(Client->Module.RSEmployee->BrowseOnly());
  const std::pair<const char*, std::function<void(TFrmManual&)>> actions[] = {
      {"Process", [](TFrmManual& f) { f.BtnProcess->Click(); }},
      {"Calculate of a first pay", [](TFrmManual& f) {
         // Moves to employee 2, who has no pay. Employee 1 already has 850, so a bonus there would
         // not be a first pay and would not lead to the renumbering offer.
         f.RSNavigator->NavBtnNext->Click();
         Field(f, "Bonus").SetValue(10);
         f.BtnCalculate->Click();
       }},
      {"Delete, which is not even offered", [](TFrmManual& f) {
         EXPECT_FALSE(f.RSNavigator->NavBtnDelete->Enabled());
         // Delete is disabled and produces no message, so Process is pressed to give this case the
         // same single refusal as the others.
         f.BtnProcess->Click();
       }},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.first);
    Driver.Boxes.clear();
    RunForm([&action](TFrmManual& f) {
      action.second(f);
      // Closing inside the handler means that any question asked on closing is collected in Boxes
      // too, and would break the comparison with one message.
      f.BtnClose->Click();
    });
    QStringList told;
    for (const ShownBox& box : Driver.Boxes) told << box.Text;
    EXPECT_EQ(told, QStringList{"Function is not executable in browse mode."}) << told.join(" | ").toStdString();
  }
  // The client is closed before the file is read again, so anything written during closing would
  // show up. The seek is needed because the first read left the position at the end.
  Client.reset();
  ASSERT_TRUE(file.seek(0));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(ManualEntryTest, DeleteClearsAnEmployeesPayAndClosingThenMarksThePayrollPosted) {
  Company.StartChkNum = 1001;
  std::vector staff{Employee(1, 850), Employee(2)};
  staff[0].RegularTime = 34;
  staff[0].CheckNumber = 1001;
  staff[0].FederalTax[colCurrent] = 60;
  Open(staff);
  Driver.Answer(MsgYes); // the removal
  Driver.Answer(MsgNo);  // no renumbering
  RunForm([](TFrmManual& f) {
    f.RSNavigator->NavBtnDelete->Click();
    EXPECT_EQ(Field(f, "RegularTime").Value(), 0);
    EXPECT_EQ(Field(f, "GrossWages").Value(), 0);
    EXPECT_EQ(f.CheckNumber->Text(), "Check #: 0");
    // Without pay Delete has nothing to remove.
    f.RSNavigator->NavBtnDelete->Click();
    f.BtnClose->Click();
  });
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak("Confirm request.~Delete current employee from payroll process?"));
  EXPECT_EQ(Driver.Boxes[0].Flags, 292u);
  const EmployeeData stored = Stored(1);
  EXPECT_EQ(stored.RegularTime, 0);
  EXPECT_EQ(stored.CheckNumber, 0);
  // Goes through all amount groups, so a tax such as the 60 of federal tax cannot remain behind
  // after the gross is cleared.
  for (int g = 0; g < NumAmountGroups; ++g) EXPECT_EQ(stored.AmountGroup(g)[colCurrent], 0) << AmountGroupName(g);
  CompanyData company{};
  Client->Module.RSCompany->PeekRec(1, &company, sizeof company);
  // Employee 2 had no pay and employee 1 has just lost his, so nothing is left to post.
  EXPECT_TRUE(company.PayrollPosted);
}

TEST_F(ManualEntryTest, ChangedHoursAskForAReprocessOnClosingAndNoKeepsTheOldAmounts) {
  std::vector staff{Employee(1, 1000), Employee(2, 100)};
  staff[0].RegularTime = 40;
  staff[0].Wages[colCurrent] = 1000;
  Open(staff);
  Driver.Answer(MsgNo);
  RunForm([](TFrmManual& f) {
    TestDriver::Focus(Field(f, "RegularTime"));
    // The typed 3 replaces the 40 that was there, so the stored hours become 3 and not 403.
    TestDriver::TypeText(Field(f, "RegularTime"), "3");
    f.BtnClose->Click();
  });
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 68u);
  const EmployeeData stored = Stored(1);
  EXPECT_EQ(stored.RegularTime, 3);
  // A reprocess would have given 3 x 25 = 75. Answering No stores the new hours but leaves the
  // amounts computed from the old ones.
  EXPECT_EQ(stored.Wages[colCurrent], 1000);
  EXPECT_EQ(stored.GrossWages[colCurrent], 1000);
  CompanyData company{};
  Client->Module.RSCompany->PeekRec(1, &company, sizeof company);
  EXPECT_FALSE(company.PayrollPosted);
}

TEST_F(ManualEntryTest, TheClockSetsHoursAndMinutesAsDecimalHours) {
  Open({Employee(1)});
  Driver.Answer(MsgNo); // the hours changed: no reprocess on closing
  // Hours plus minutes / 60, rounded to six decimals: 20 / 60 gives 0.333333 and 1 + 59 / 60 gives
  // 1.983333.
  const struct {
    double Hours, Minutes, Expected;
  } cases[] = {{7, 30, 7.5}, {0, 20, 0.333333}, {1, 59, 1.983333}};
  RunForm([this, &cases](TFrmManual& f) {
    for (const auto& c : cases) {
      // A handler is set for each round before the button is pressed. The clock must start at 0
      // hours each time and not carry over the previous entry.
      Driver.OnModal("TFrmClock", [&c](TForm& form) {
        auto& clock = static_cast<TFrmClock&>(form);
        EXPECT_EQ(clock.EdtHours->Value(), 0);
        clock.EdtHours->SetValue(c.Hours);
        clock.EdtMinutes->SetValue(c.Minutes);
        clock.BtnOk->Click();
      });
      FormControl<TControl>(f, "BtnSickTime").SetEnabled(true);
      FormControl<TControl>(f, "BtnRegularTime").Click();
      EXPECT_EQ(Field(f, "RegularTime").Value(), c.Expected) << c.Hours << ":" << c.Minutes;
      EXPECT_EQ(f.ActiveControl(), &Field(f, "RegularTime"));
      // The frame follows the money edit that has the focus.
      const TDollarEdit& edit = Field(f, "RegularTime");
      EXPECT_TRUE(f.Rect->Visible());
      EXPECT_EQ(f.Rect->Parent(), edit.Parent());
      EXPECT_EQ(f.Rect->Left(), edit.Left() - 2);
      EXPECT_EQ(f.Rect->Width(), edit.Width() + 4);
    }
    Driver.OnModal("TFrmClock", [](TForm& form) { static_cast<TFrmClock&>(form).BtnCancel->Click(); });
    FormControl<TControl>(f, "BtnRegularTime").Click();
    // Cancel leaves the value of the last accepted round in place.
    EXPECT_EQ(Field(f, "RegularTime").Value(), 1.983333);
  });
}

TEST_F(ManualEntryTest, TheCheckNumberIsChangedByDoubleClickAndKeepsAtMostNineDigits) {
  std::vector staff{Employee(1, 100)};
  staff[0].CheckNumber = 1234;
  Open(staff);
  RunForm([](TFrmManual& f) {
    TFilterEdit& check = *f.CheckNumber;
    EXPECT_TRUE(check.ReadOnly());
    EXPECT_EQ(check.Text(), "Check #: 1234");
    EXPECT_EQ(check.Hint(), "Double click to change");
    TestDriver::DoubleClick(check);
    EXPECT_FALSE(check.ReadOnly());
    EXPECT_EQ(check.Text(), "1234");
    EXPECT_EQ(check.Hint(), "");
    check.SetText("98765432109876"); // pasted, past the typing limit
    f.BtnCalculate->Click();
    EXPECT_TRUE(check.ReadOnly());
    // The first nine of the fourteen digits are kept. Nine digits always fit a 32-bit integer,
    // which ten digits need not.
    EXPECT_EQ(EmployeeRec.CheckNumber, 987654321);
    EXPECT_EQ(check.Text(), "Check #: 987654321");
  });
}

TEST_F(ManualEntryTest, TheTemplateClientCannotAddOrDeleteAndButtonsWaitForTheirWindows) {
  Company.UserEarnings2 = QStringLiteral("Commission");
  std::vector staff{Employee(1, 100)};
  staff[0].GrossWages[colYearToDate] = 5000;
  Open(staff);
  // Naming the open client as the template is what hides New and Delete. In this first run no
  // command or window is registered yet.
  TemplateFileName = EmployeeFile;
  RunForm([](TFrmManual& f) {
    EXPECT_FALSE(f.RSNavigator->NavBtnNew->Visible());
    EXPECT_FALSE(f.RSNavigator->NavBtnDelete->Visible());
    EXPECT_TRUE(f.RSNavigator->NavBtnList->Visible());
    for (TButton* b : {f.BtnEmployees, f.BtnRecurring, f.BtnPriorPeriods, f.BtnYTD}) EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(FormControl<TLabel>(f, "LblUserPay2").Caption(), "Commission");
    // The second user earning has a name in the company record, which supplies the label and makes
    // the field editable. The first has none and stays read-only.
    EXPECT_FALSE(Field(f, "UserPay2").ReadOnly());
    EXPECT_TRUE(Field(f, "UserPay1").ReadOnly());
  });
  QStringList ran;
  const auto record = [&ran](const char* name) {
    // The flag is read at the moment a command runs, so the list shows that it is set for the
    // prior periods window alone. The last check makes sure it is cleared again.
    ran << QString(name) + (PriorPeriodsFromManualEntry ? " from manual entry" : "");
  };
  for (const char* name : {"EditCurrentEmployee", "TFrmManual.BtnYTDClick"})
    RegisterCommand(name, [record, name](TComponent*) { record(name); });
  for (const char* name : {"TFrmRecurring", "TFrmPPPOther"})
    RegisterWindowRunner(name, [record, name] {
      record(name);
      return mrOk;
    });
  TemplateFileName.clear();
  // The form is shown a second time, now with everything registered, so the four buttons are
  // enabled and each click must reach its own target in this order.
  RunForm([](TFrmManual& f) {
    EXPECT_TRUE(f.RSNavigator->NavBtnDelete->Visible());
    for (TButton* b : {f.BtnEmployees, f.BtnRecurring, f.BtnPriorPeriods, f.BtnYTD}) {
      EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
      b->Click();
    }
  });
  EXPECT_EQ(ran, QStringList({"EditCurrentEmployee", "TFrmRecurring", "TFrmPPPOther from manual entry",
                              "TFrmManual.BtnYTDClick"}));
  EXPECT_FALSE(PriorPeriodsFromManualEntry);
}

} // namespace
} // namespace qx
