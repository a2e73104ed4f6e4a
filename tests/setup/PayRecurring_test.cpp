// The recurring-entries form and the user-field setup dialog over a client of three
// employees.

#include "setup/PayRecurring.h"
#include "setup/PayUserSetup.h"

#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qx {
namespace {

// Steps through employees on the recurring-entries form and sets up rules for their user fields,
// checking what stays in the buffers and what reaches the client file. The form edits EmployeeRec
// and CompanyRec; moving to another employee or closing the form posts the employee, and Stored
// then reads the record back from the file. The setup dialog opens from the form for the field
// whose amount has the focus, which is why SetUpField focuses first. Fields are numbered from 1
// and arrays from 0, so field 7 is index 6.
constexpr double NoMaximum = 999999.99;

class RecurringTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    Application->Title = AppTitle;
    CompanyData company{};
    company.UserEarnings1 = QStringLiteral("Bonus");
    // The second deduction is user field 7, so this caption is what opens the amount at index 6.
    company.UserDeduct2 = QStringLiteral("Union dues");
    std::vector<EmployeeData> staff(3);
    const char* const names[] = {"Ann Avery", "Bob Brown", "Cy Cole"};
    for (int i = 0; i < 3; ++i) {
      staff[std::size_t(i)].EmployeeNum = i + 1;
      staff[std::size_t(i)].EmpFullName = QString(names[i]);
      // A rule without a limit is kept as this large maximum, not as 0; the setup dialog treats 0
      // as a missing entry.
      for (double& max : staff[std::size_t(i)].UserMaxAmt) max = NoMaximum;
    }
    staff[0].UserAction[6] = 5; // field 7: percentage of net pay
    staff[0].UserAmount[6] = 2;
    staff[0].UserMaxAmt[6] = 400;
    Client = test::TestHome() + "/Documents/ACME.P21";
    test::WriteClient(Client, company, staff);
    Open = std::make_unique<test::OpenClient>(Client);
  }
  void TearDown() override {
    Open.reset();
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  // Reads from the file and not from EmployeeRec, so entries that have not been posted do not
  // show. The record the form stands on stays the current one.
  EmployeeData Stored(int n) const {
    EmployeeData e;
    Open->Module.RSEmployee->PeekRec(n, &e, sizeof e);
    return e;
  }
  // Enters field n's amount on form and runs the setup dialog through handler.
  void SetUpField(TFrmRecurring& form, int n, std::function<void(TFrmUserSetup&)> handler) {
    TestDriver::Focus(*form.UserAmounts[std::size_t(n - 1)]);
    // A failed ASSERT leaves this helper but not the test that called it, so later checks in that
    // test may fail in its wake.
    ASSERT_EQ(form.UserFieldNum, n);
    ASSERT_TRUE(form.BtnSetup->Enabled());
    Driver.OnModal("TFrmUserSetup", [handler](TForm& f) { handler(static_cast<TFrmUserSetup&>(f)); });
    form.BtnSetup->Click();
  }

  TestDriver Driver;
  QString Client;
  std::unique_ptr<test::OpenClient> Open;
};

TEST_F(RecurringTest, AmountsTakeEntriesAndSetupOnlyUnderACaption) {
  TFrmRecurring form(Application);
  form.Show();
  EXPECT_EQ(form.Caption(), "Recurring Payroll Entries - Ann Avery");
  EXPECT_FALSE(form.UserAmounts[0]->ReadOnly()); // "Bonus"
  EXPECT_TRUE(form.UserAmounts[1]->ReadOnly());
  EXPECT_FALSE(form.UserAmounts[6]->ReadOnly()); // "Union dues"
  // The yellow comes from the rule SetUp gave Ann's field 7. Field 1 has a caption but no rule and
  // stays plain.
  EXPECT_EQ(form.UserAmounts[6]->Color(), QColor(255, 255, 0)); // an action is set
  EXPECT_NE(form.UserAmounts[0]->Color(), QColor(255, 255, 0));

  TestDriver::Focus(*form.UserAmounts[1]);
  // The form follows the focus even onto a field without a caption, but offers no setup for it.
  EXPECT_EQ(form.UserFieldNum, 2);
  EXPECT_FALSE(form.BtnSetup->Enabled());
  TestDriver::Focus(*form.UserAmounts[0]);
  EXPECT_TRUE(form.BtnSetup->Enabled());
  // Setup belongs to the amounts, so it is off on a caption, even one whose amount would allow it.
  TestDriver::Focus(*form.UserCaptions[0]);
  EXPECT_FALSE(form.BtnSetup->Enabled());

  // Giving field 2 a caption opens its amount once the caption is left; the caption stays
  // in the company buffer, only the employee is posted.
  TestDriver::TypeText(*form.UserCaptions[1], "Tips");
  TestDriver::Focus(*form.UserAmounts[1]);
  EXPECT_FALSE(form.UserAmounts[1]->ReadOnly());
  form.UserAmounts[1]->SetValue(25);
  // Next posts Ann before it moves on to Bob, which is why her record can be read from the file
  // right after.
  form.RSNavigator->NavBtnNext->Click();
  EXPECT_EQ(Stored(1).RUserPay2, 25);
  EXPECT_EQ(CompanyRec.UserEarnings2.Get(), "Tips");
  EXPECT_EQ(form.Caption(), "Recurring Payroll Entries - Bob Brown");
  // Bob has no rule on field 7, so the colour has to be worked out again for each employee shown.
  EXPECT_NE(form.UserAmounts[6]->Color(), QColor(255, 255, 0));
  form.Close();
}

TEST_F(RecurringTest, GroupTermLifeNeedsABirthDateAndCoverageOverFiftyThousand) {
  TFrmRecurring form(Application);
  form.Show();
  EXPECT_FALSE(form.GTLIFaceAmt->Enabled());
  form.GTLIAutoCalc->SetChecked(true);
  EXPECT_TRUE(form.GTLIFaceAmt->Enabled());
  // The first case has enough coverage, so the blank date alone stops it. The second has a good
  // date but exactly 50,000, which is not over the limit; one cent more passes.
  const struct {
    const char* Birth;
    double Face;
    const char* Refusal; // nullptr: accepted
  } cases[] = {
      {"  /  /    ", 80000, "Date of Birth is invalid"},
      {"04/15/1970", 50000, "Face amount of insurance coverage must be over $50,000"},
      {"04/15/1970", 50000.01, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Birth);
    Driver.Boxes.clear();
    form.DateOfBirth->SetText(c.Birth);
    form.GTLIFaceAmt->SetValue(c.Face);
    form.RSNavigator->NavBtnNext->Click();
    if (c.Refusal) {
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Text, c.Refusal);
      // A refused post keeps the form on the same employee, with the entries still there for the
      // next case to correct.
      EXPECT_EQ(Open->Module.RSEmployee->CurrentRecord(), 1);
      // The box is ticked on the form, but the file must not have it yet.
      EXPECT_FALSE(Stored(1).GTLIAutoCalc);
    } else {
      EXPECT_TRUE(Driver.Boxes.empty());
      EXPECT_EQ(Open->Module.RSEmployee->CurrentRecord(), 2);
      EXPECT_EQ(Stored(1).GTLIFaceAmt, 50000.01);
      EXPECT_EQ(Stored(1).DateOfBirth.Get(), "04/15/1970");
    }
  }
  form.Close();
}

TEST_F(RecurringTest, SetupChecksTheRuleAndStoresItOnClose) {
  TFrmRecurring form(Application);
  form.Show();
  SetUpField(form, 1, [this](TFrmUserSetup& d) {
    EXPECT_EQ(d.UserField->Text(), "Bonus");
    EXPECT_TRUE(d.Actions[0]->Checked());
    EXPECT_EQ(d.UserMaxAmt->Value(), NoMaximum);
    // Field 1 is an earning, so it can be exempt from tax but cannot be a deferral.
    EXPECT_TRUE(d.UserTaxExemp->Enabled());
    EXPECT_FALSE(d.UserTaxDefr->Enabled());
    d.UserAmount->SetValue(5);
    d.BtnOk->Click(); // a multiplier without an action
    d.Actions[5]->SetChecked(true); // "Percentage of Net Pay"
    // Choosing an action clears the maximum, so a limit has to be entered on purpose; the next OK
    // shows that 0 is refused.
    EXPECT_EQ(d.UserMaxAmt->Value(), 0);
    d.BtnOk->Click(); // no maximum
    d.UserMaxAmt->SetValue(1500);
    d.UserAmount->SetValue(0);
    d.BtnOk->Click(); // an action without a multiplier
    d.UserAmount->SetValue(5);
    d.UserTaxExemp->SetChecked(true);
    d.BtnOk->Click();
    // Four clicks on OK gave three boxes: the last one, with action, multiplier and maximum all
    // set, was accepted.
    ASSERT_EQ(Driver.Boxes.size(), 3u);
    EXPECT_EQ(Driver.Boxes[0].Text, "When User Field Multiplier has been entered\ran Action to be calculated must be set");
    EXPECT_EQ(Driver.Boxes[1].Text, "Maximum amount to be paid/deducted must be entered");
    EXPECT_EQ(Driver.Boxes[2].Text, "User Field Multiplier must be entered when\ran Action to be calculated has been set");
  });
  // OK puts the rule into the employee buffer. It reaches the file when the form posts the record.
  EXPECT_EQ(EmployeeRec.UserAction[0], 5);
  EXPECT_EQ(EmployeeRec.UserAmount[0], 5);
  EXPECT_EQ(EmployeeRec.UserMaxAmt[0], 1500);
  EXPECT_TRUE(EmployeeRec.UserTaxExemp[0]);
  EXPECT_EQ(form.UserAmounts[0]->Color(), QColor(255, 255, 0));

  // The three tax boxes are one choice that may be empty.
  Driver.Boxes.clear();
  SetUpField(form, 7, [this](TFrmUserSetup& d) {
    EXPECT_TRUE(d.Actions[5]->Checked());
    EXPECT_EQ(d.UserMaxAmt->Value(), 400); // shown as stored, not cleared by showing the action
    // Click works the box as a user would, so the second click must untick the first box, and a
    // click on a ticked box must clear it.
    TestDriver::Click(*d.UserTaxDefr);
    TestDriver::Click(*d.UserCafePlan);
    EXPECT_FALSE(d.UserTaxDefr->Checked());
    EXPECT_TRUE(d.UserCafePlan->Checked());
    TestDriver::Click(*d.UserCafePlan);
    EXPECT_FALSE(d.UserCafePlan->Checked());
    // Left ticked, so that the cancel has a tax choice to discard as well.
    TestDriver::Click(*d.UserTaxExemp);
    // A confirmed Cancel clears the rule.
    Driver.Answer(IDOK);
    d.BtnCancel->Click();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Close this window and cancel User Defined Field Action Setup?");
    EXPECT_EQ(Driver.Boxes[0].Flags, 289u);
  });
  // Cancel does not bring back the 5, 2 and 400 the field had before. It removes the rule: action
  // and multiplier go to 0 and the maximum to NoMaximum.
  EXPECT_EQ(EmployeeRec.UserAction[6], 0);
  EXPECT_EQ(EmployeeRec.UserAmount[6], 0);
  EXPECT_EQ(EmployeeRec.UserMaxAmt[6], NoMaximum);
  EXPECT_FALSE(EmployeeRec.UserTaxExemp[6]);
  EXPECT_FALSE(EmployeeRec.UserCafePlan[1]);
  // Closing posts Ann's record, so the file now has both the removed rule of field 7 and the new
  // rule of field 1.
  form.Close();
  EXPECT_EQ(Stored(1).UserAction[6], 0);
  EXPECT_EQ(Stored(1).UserAction[0], 5);
}

TEST_F(RecurringTest, ApplyToAllGivesEveryEmployeeTheRuleAndKeepsTheShownEntries) {
  TFrmRecurring form(Application);
  form.Show();
  form.RSNavigator->NavBtnNext->Click(); // Bob, employee 2
  // These two entries are on the form alone while Apply to All writes to the records, so they
  // would be lost if the form simply read Bob's record again.
  form.UserAmounts[0]->SetValue(75);    // not yet posted
  form.GTLIEmpPmt->SetValue(12);
  SetUpField(form, 1, [](TFrmUserSetup& d) {
    d.Actions[1]->SetChecked(true);
    d.UserAmount->SetValue(10);
    d.UserMaxAmt->SetValue(2000);
    d.BtnApplytoAll->Click();
    d.BtnOk->Click();
  });
  // Bob's record, the one being edited, must have the rule in the file as well, even before the
  // form closes.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Stored(n).UserAction[0], 1);
    EXPECT_EQ(Stored(n).UserAmount[0], 10);
    EXPECT_EQ(Stored(n).UserMaxAmt[0], 2000);
  }
  EXPECT_EQ(Open->Module.RSEmployee->CurrentRecord(), 2);
  EXPECT_EQ(form.UserAmounts[0]->Value(), 75);
  EXPECT_EQ(form.GTLIEmpPmt->Value(), 12);
  form.Close();
  EXPECT_EQ(Stored(2).RUserPay1, 75);
  EXPECT_EQ(Stored(2).GTLIEmpPmt, 12);
  // The post on closing writes the whole record. Had the buffer kept the state from before Apply
  // to All, it would have wiped Bob's new rule here.
  EXPECT_EQ(Stored(2).UserAction[0], 1);
  EXPECT_EQ(Stored(1).UserAction[6], 5); // other fields untouched
}

} // namespace
} // namespace qx
