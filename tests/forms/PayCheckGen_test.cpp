// The check generator setup: its checks in order, Process, switching the generator off on
// closing, and the test check.

#include "forms/PayCheckGen.h"

#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

#include "CheckFixture.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ExpectAt;
using test::ReportCapture;

// Drives the check generator form against a company record that starts out blank, with one paid
// employee on file. Entries are either judged directly by ValidateBankData, or worked through the
// open dialog by button clicks whose effect is then read back from the company file. The dialog
// and the tests share the global CompanyRec, so a test clears it before GetRec to see what was
// really stored. The last test runs the test check through a recording project and a captured
// report, and compares calls, texts and lines by position in inches.
class PayCheckGenTest : public test::CheckTest {
protected:
  PayCheckGenTest() { Open(CompanyData{}, {test::PaidEmployee(1, 10)}); }

  // The handler has to be registered before ShowModal, which runs it while the dialog is open. It
  // is found by the form's class name, and the static_cast relies on that name. The form is a
  // temporary and is gone when Show returns, so results are checked on the record or the driver
  // afterwards.
  void Show(const std::function<void(TFrmPayCheckGen&)>& work) {
    Driver.OnModal("TFrmPayCheckGen", [&](TForm& form) { work(static_cast<TFrmPayCheckGen&>(form)); });
    TFrmPayCheckGen(Application).ShowModal();
  }
};

// An empty result means that ValidateBankData accepted the entries, which is why the tables use ""
// for success. Only EFieldException is turned into text; another exception type escapes and fails
// the test.
QString Refusal(TFrmPayCheckGen& form) {
  try {
    form.ValidateBankData();
  } catch (const EFieldException& e) {
    return e.message();
  }
  return {};
}

// Gives every field a value that passes, so a test can spoil one field and know which refusal to
// expect. The routing number satisfies the 3-7-1 checksum: 7*2 + 1*1 + 7*2 + 1*1 = 30, a multiple
// of 10. The two radio buttons are the ones saved as ChkNumPos 1 and CheckPos 1.
void Fill(TFrmPayCheckGen& form) {
  form.BankName->SetText("First Bank");
  form.BankAddress1->SetText("2 Bank St");
  form.BankAddress2->SetText("Trenton, NJ 08601");
  form.BankFraction->SetText("1-2/210");
  form.BankRtn->SetText("021000021");
  form.AccountNum->SetText("12345678");
  form.StartChkNum->SetText("1001");
  form.ChkNumPos1->SetChecked(true);
  form.cp_Middle->SetChecked(true);
}

TEST_F(PayCheckGenTest, TheChecksComeInOrder) {
  TFrmPayCheckGen form(Application);
  // Each step puts right what the check before it refused.
  const struct {
    std::function<void()> Fix;
    const char* Message;
  } steps[] = {
      {[] {}, "The Bank's name is missing"},
      {[&] { form.BankName->SetText("First Bank"); }, "The Bank's address is missing"},
      {[&] { form.BankAddress1->SetText("2 Bank St"); }, "The Bank's city, state and Zip Code are missing"},
      {[&] { form.BankAddress2->SetText("Trenton"); }, "The Bank's fraction number is missing"},
      {[&] { form.BankFraction->SetText("1-2/210"); }, "The Bank's Routing Transit Number is invalid"},
      {[&] { form.BankRtn->SetText("021000021"); }, "The Bank account number is missing"},
      {[&] { form.AccountNum->SetText("123d45"); }, "The starting check number is invalid"},
      {[&] { form.StartChkNum->SetText("1"); }, "The check number print position has not been checked"},
      {[&] { form.ChkNumPos2->SetChecked(true); }, "The check position on page has not been checked"},
      {[&] { form.cp_Bottom->SetChecked(true); }, ""},
  };
  // The fixes add up on one form, so each pass has exactly one more field in order and must be
  // stopped by the next check. The first step changes nothing and shows what a blank form is
  // refused for. "123d45" gets past the account check, so a letter is allowed there.
  for (const auto& step : steps) {
    step.Fix();
    EXPECT_EQ(Refusal(form), step.Message);
  }
  const struct {
    const char* Routing;
    const char* Start;
    const char* Message;
  } entries[] = {
      {"021000022", "1", "The Bank's Routing Transit Number is invalid"},
      {"521000021", "1", "The Bank's Routing Transit Number is invalid"},
      {"02100002", "1", "The Bank's Routing Transit Number is invalid"},
      {"021000021", "0", "The starting check number is invalid"},
      {"021000021", "", "The starting check number is invalid"},
      {"   ", "1", "The Bank's Routing Transit Number is invalid"},
  };
  // The form is complete after the steps above, so just these two fields decide the outcome. With
  // the 3-7-1 weights 021000022 sums to 31 and 521000021 to 45, neither a multiple of 10, and
  // 02100002 is one digit short. A start number of 0 or nothing is refused even with a good
  // routing number.
  for (const auto& e : entries) {
    form.BankRtn->SetText(e.Routing);
    form.StartChkNum->SetText(e.Start);
    EXPECT_EQ(Refusal(form), e.Message) << e.Routing << " " << e.Start;
  }
}

TEST_F(PayCheckGenTest, ProcessSavesAndAChangeTakesTheTestBack) {
  Show([&](TFrmPayCheckGen& form) {
    EXPECT_FALSE(form.BankName->Enabled());
    EXPECT_FALSE(form.BtnProcess->Enabled());
    // The fields stay disabled until the box is ticked, so this click has to come before Fill.
    TestDriver::Click(*form.GenerateChk);
    EXPECT_TRUE(form.BankName->Enabled());
    Fill(form);
    // A refusal is shown and nothing is saved.
    form.BankName->SetText(" ");
    // A name of blanks counts as missing. Fill made the other fields valid, so this is the one
    // refusal possible.
    form.BtnProcess->Click();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "The Bank's name is missing");
    EXPECT_FALSE(CompanyRec.GenerateChk);
    form.BankName->SetText("First Bank");
    form.BtnProcess->Click();
    EXPECT_TRUE(form.BtnTest->Enabled());
    EXPECT_EQ(form.BtnCancel->Caption(), "&Done");
    // An edit after a successful Process disables the test button and turns Done back into Cancel.
    // This number is never processed, so the file must still hold 12345678 below.
    form.AccountNum->SetText("123456789");
    EXPECT_FALSE(form.BtnTest->Enabled());
    EXPECT_EQ(form.BtnCancel->Caption(), "&Cancel");
    form.BtnHelp->Click();
  });
  EXPECT_EQ(Driver.HelpContexts, std::vector<int>{46});
  // Clearing the record first proves that the values below come from the file and not from what
  // the dialog left in memory.
  CompanyRec = CompanyData{};
  FrmDataModule->RSCompany->GetRec();
  EXPECT_TRUE(CompanyRec.GenerateChk);
  EXPECT_EQ(CompanyRec.BankRtn.Get(), "021000021");
  EXPECT_EQ(CompanyRec.AccountNum.Get(), "12345678");
  EXPECT_EQ(CompanyRec.StartChkNum, 1001);
  EXPECT_EQ(CompanyRec.CheckPos, 1);
  EXPECT_EQ(CompanyRec.ChkNumPos, 1);
}

TEST_F(PayCheckGenTest, ClosingWithTheBoxClearSwitchesTheGeneratorOff) {
  CompanyRec.GenerateChk = true;
  CompanyRec.BankName = QStringLiteral("First Bank");
  // Posted so that the generator is already on in the file; the dialog then opens with its fields
  // enabled, and the click on the box clears it instead of ticking it.
  FrmDataModule->RSCompany->PostRec();
  Show([&](TFrmPayCheckGen& form) {
    EXPECT_TRUE(form.BankName->Enabled());
    TestDriver::Click(*form.GenerateChk);
    form.BankName->SetText("Other Bank");
    form.BtnCancel->Click();
  });
  CompanyRec = CompanyData{};
  FrmDataModule->RSCompany->GetRec();
  EXPECT_FALSE(CompanyRec.GenerateChk);
  // Closing stores the switch alone: the bank name typed before Cancel is dropped.
  EXPECT_EQ(CompanyRec.BankName.Get(), "First Bank");
  // Ticked and left without Process: nothing is saved.
  Show([&](TFrmPayCheckGen& form) {
    // The record just read has the generator off, so the same click now ticks the box.
    TestDriver::Click(*form.GenerateChk);
    form.BtnCancel->Click();
  });
  CompanyRec = CompanyData{};
  FrmDataModule->RSCompany->GetRec();
  EXPECT_FALSE(CompanyRec.GenerateChk);
}

TEST_F(PayCheckGenTest, TheTestCheckOfAMiddleCheck) {
  CompanyRec.GenerateChk = true;
  CompanyRec.CheckPos = 1;
  CompanyRec.ChkNumPos = 1;
  CompanyRec.PrintStub = true;
  CompanyRec.Name = QStringLiteral("Acme Tools");
  CompanyRec.BankRtn = QStringLiteral("021000021");
  CompanyRec.AccountNum = QStringLiteral("12345678");
  TFrmPayCheckGen form(Application);
  // The recording project must be attached before the capture runs the report, or its calls would
  // not be logged.
  Project->SetEngine(form.RptCheckTest);
  const ReportCapture c(*form.RptCheckTest, Driver);
  EXPECT_EQ(Project->Calls.join('|'), "SetEngine RptCheckTest|Open|Select CheckMiddle|Execute CheckMiddle|Close");
  ExpectAt(c, "ACME TOOLS", "center", 2.25, 4.13);
  EXPECT_NEAR(c.Only("ACME TOOLS").Size, 10, 0.1);
  // The number is the sample check's own, as no StartChkNum is set here. With ChkNumPos 1 it
  // stands apart, to the left of the routing and account numbers.
  ExpectAt(c, "o1234o", "right", 2.7, 6.83);
  ExpectAt(c, "t021000021t 12345678o", "left", 2.8, 6.83);
  ExpectAt(c, "***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS***", "left", 0.3, 5.33);
  ExpectAt(c, "Staus/Deps.", "left", 6.7, 7.58);
  // The numbers are left, top, right and bottom. value(0) gives an empty string when no such frame
  // was drawn, so that case fails the comparison instead of reading past the list.
  EXPECT_EQ(c.EntriesOnPage(1, "Rectangle 0.5 ").value(0).toStdString(), "Rectangle 0.5 7.61125 8 10.0612");
  // The three dashed cutting guides, drawn last.
  qsizetype dashed = -1;
  // Each match overwrites the one before, which leaves the index of the last such pen in the log.
  for (qsizetype i = 0; i < c.Log.size(); ++i)
    if (c.Log[i].startsWith("Pen 0 1 ")) dashed = i;
  // Without a match the index would still be -1, and mid(0) below would collect lines from the
  // whole log.
  ASSERT_GE(dashed, 0);
  QStringList guides;
  for (const QString& entry : c.Log.mid(dashed + 1))
    if (entry.startsWith("MoveTo") || entry.startsWith("LineTo")) guides << entry;
  // The guides lie 3.5 inches apart, so the middle check takes up the strip from 3.5 to 7, with
  // its bottom line of numbers at 6.83.
  EXPECT_EQ(guides.join('|').toStdString(),
            "MoveTo 0.25 3.5|LineTo 8.25 3.5|MoveTo 0.25 7|LineTo 8.25 7|MoveTo 0.25 10.5|LineTo 8.25 10.5");
}

} // namespace
} // namespace qx
