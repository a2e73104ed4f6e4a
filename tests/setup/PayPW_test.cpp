// The file-password form: what OK stores or refuses, the key filter, and a browse-only
// client refusing the change instead of pretending it was made.

#include "setup/PayPW.h"

#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Application.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace qx {
namespace {

// A client whose company record holds the password "Tiger2021", open in a temporary folder.
class PasswordFormTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    // Application outlives the test, so its title is kept here and put back in TearDown. The
    // message boxes are expected to carry this title as their caption.
    SavedTitle = std::exchange(Application->Title, "Quillex 2021");
    CompanyData company{};
    // The record holds the password in scrambled form, so the tests unscramble it before they
    // compare.
    company.FilePassword = ScramblePassword("Tiger2021");
    test::WriteClient(EmployeeFile, company, {EmployeeData{}});
  }
  void TearDown() override {
    // Closes the client's files while the temporary folder still exists; Dir removes the folder
    // later, when the fixture is destroyed.
    Client.reset();
    Application->Title = SavedTitle;
    EXPECT_TRUE(Driver.Unexpected.empty());
  }

  // Shows the form on the open client; handler acts on it. Returns the modal result.
  TModalResult Run(const std::function<void(TFrmPassword&)>& handler) {
    // The client is opened on first use, so a test can open it earlier under its own conditions,
    // as the browse-only test does once the file is held elsewhere.
    if (!Client) Client.emplace(EmployeeFile);
    Driver.OnModal("TFrmPassword", [&](TForm& f) { handler(static_cast<TFrmPassword&>(f)); });
    TFrmPassword form(Application);
    return form.ShowModal();
  }
  // The password the company file holds, unscrambled.
  QString StoredPassword() {
    // Reads the record from the file again, over whatever CompanyRec holds. A test that wants the
    // value in memory has to look at it before calling this.
    Client->Module.RSCompany->GetRec();
    return UnscramblePassword(CompanyRec.FilePassword);
  }

  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
  TestDriver Driver;
  QString SavedTitle;
};

struct OkCase {
  const char* Name;
  QString Entered, Confirmed;
  QString Refusal; // empty: accepted and closed
  QString Stored;
};

// GoogleTest finds this function by the type of its argument and prints the case's name in place
// of its raw bytes.
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.Name; }

class PasswordFormOk : public PasswordFormTest, public testing::WithParamInterface<OkCase> {};

TEST_P(PasswordFormOk, StoresTheNewPasswordOrRefusesIt) {
  const OkCase& c = GetParam();
  const TModalResult result = Run([&](TFrmPassword& form) {
    form.PW1->SetText(c.Entered); // as pasted: the key filter does not see it
    form.PW2->SetText(c.Confirmed);
    form.BtnOk->Click();
    // The click has been handled by now: an accepted password has ended the modal state, while a
    // refused one leaves the form open for another try.
    EXPECT_EQ(form.IsModal(), !c.Refusal.isEmpty());
  });
  // The modal result counts just for an accepted password. After a refusal the handler returns
  // with the form still open, so the result says nothing about OK.
  if (c.Refusal.isEmpty()) {
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(Driver.Boxes.empty());
  } else {
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, c.Refusal);
    EXPECT_EQ(Driver.Boxes[0].Caption, "Quillex 2021");
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
  }
  // Memory is checked first and the file second, because StoredPassword replaces the buffer. A
  // refusal must leave the old password in both.
  EXPECT_EQ(UnscramblePassword(CompanyRec.FilePassword), c.Stored);
  EXPECT_EQ(StoredPassword(), c.Stored);
}

// An empty password is accepted whatever the confirmation says. Twelve characters is the longest
// entry the typing test allows. Lion-2022 is long enough and matches its confirmation, so the
// hyphen alone is the ground for its refusal.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PasswordFormOk,
    testing::Values(
        OkCase{"EmptyRemovesThePassword", "", "whatever", "", ""},
        OkCase{"NewPasswordIsStored", "Lion2022", "Lion2022", "", "Lion2022"},
        OkCase{"TwelveCharactersAreStored", "Abcdef123456", "Abcdef123456", "", "Abcdef123456"},
        OkCase{"ConfirmationDiffersInCase", "Lion2022", "lion2022", "The Password and Confirmation fields don't match",
               "Tiger2021"},
        OkCase{"ThreeCharactersAreTooFew", "abc", "abc", "The Password cannot be less than 5 characters", "Tiger2021"},
        OkCase{"PastedPunctuationIsRefused", "Lion-2022", "Lion-2022",
               "The Password can only contain the characters a to z, A to Z and 0 to 9", "Tiger2021"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PasswordFormTest, ShowsTheStoredPasswordAndTakesOnlyLettersAndDigits) {
  Run([](TFrmPassword& form) {
    EXPECT_EQ(form.PW1->Text(), "Tiger2021");
    EXPECT_EQ(form.PW2->Text(), "");
    // Cleared first, since typed characters would otherwise join the stored password.
    form.PW1->SetText("");
    TestDriver::Focus(*form.PW1);
    // The space, hyphen, dot and underscore are dropped, and so is the accented letter: a to z
    // means the plain letters.
    TestDriver::TypeText(*form.PW1, "a b-c.D_1\u00e9");
    EXPECT_EQ(form.PW1->Text(), "abcD1");
    // Backspace arrives as a key too and has to get past the filter.
    TestDriver::PressKey(*form.PW1, VK_BACK);
    EXPECT_EQ(form.PW1->Text(), "abcD");
    // Four characters are there and nine are typed, 13 in all. The last one, 3, is dropped.
    TestDriver::TypeText(*form.PW1, "567890123"); // a 13th character is refused
    EXPECT_EQ(form.PW1->Text(), "abcD56789012");
    TestDriver::PressKey(*form.PW1, VK_RETURN); // Enter moves on like Tab
    EXPECT_TRUE(form.PW2->Focused());
  });
}

TEST_F(PasswordFormTest, CancelChangesNothingAndHelpShowsItsTopic) {
  const TModalResult result = Run([](TFrmPassword& form) {
    form.PW1->SetText("Lion2022");
    form.PW2->SetText("Lion2022");
    form.BtnHelp->Click();
    EXPECT_TRUE(form.IsModal());
    form.BtnCancel->Click();
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(Driver.HelpContexts, std::vector<int>{44});
  EXPECT_EQ(StoredPassword(), "Tiger2021");
}

TEST_F(PasswordFormTest, ABrowseOnlyClientRefusesEveryChange) {
  SharedFile otherCopy; // holds the file as another running copy of the program does
  // The lock must be in place before the client opens, because that is when the client finds that
  // it cannot write. It is on the .C21 file, next to the .P21 file of employees.
  ASSERT_TRUE(otherCopy.Open(Dir.filePath("ACME.C21"), FileAccess::ReadWrite, FileSharing::DenyWrite));
  Client.emplace(EmployeeFile);
  // Without browse mode the refusals below would prove nothing, so the test stops here.
  ASSERT_TRUE(Client->Module.RSCompany->BrowseOnly());
  // Setting a new password and removing the present one are both changes, and both must be
  // refused.
  for (const QString& entered : {QString("Lion2022"), QString()}) {
    Driver.Boxes.clear();
    Run([&](TFrmPassword& form) {
      form.PW1->SetText(entered);
      form.PW2->SetText(entered);
      form.BtnOk->Click();
      EXPECT_TRUE(form.IsModal());
      form.BtnCancel->Click();
    });
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Function is not executable in browse mode.");
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    // The refusal must also leave the buffer alone, or the program would go on with a password the
    // file does not have.
    EXPECT_EQ(UnscramblePassword(CompanyRec.FilePassword), "Tiger2021");
  }
  // The lock is released and the client opened afresh, so the last check reads the file itself and
  // not a buffer of the browse-only client.
  ASSERT_TRUE(otherCopy.Close());
  Client.reset();
  Client.emplace(EmployeeFile);
  EXPECT_EQ(StoredPassword(), "Tiger2021");
}

} // namespace
} // namespace qx
