// The password prompt: how the typed text, the letter case and the way the form closes
// decide the answer, and what the form shows.

#include "common/PWDlg.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace qx {
namespace {

enum class Close { OkButton, EnterKey, CancelButton, EscKey, CloseBox };

// One run of the prompt. Accepted is the result of Execute and Cancelled the value FCancel must
// have afterwards; a wrong password leaves both false, which tells it apart from a cancelled
// prompt.
struct Case {
  const char* Name;
  QString Password;
  TEditCharCase Letters;
  QString Typed;
  Close How;
  bool Accepted;
  bool Cancelled;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

// Enter and Esc are sent to the password edit, not to a button, so these two ways also check that
// the keys take effect from where the user types.
void CloseForm(TPasswordDlg& dlg, Close how) {
  switch (how) {
  case Close::OkButton:
    dlg.BtnOk->Click();
    break;
  case Close::EnterKey:
    TestDriver::PressKey(*dlg.Password, VK_RETURN);
    break;
  case Close::CancelButton:
    dlg.BtnCancel->Click();
    break;
  case Close::EscKey:
    TestDriver::PressKey(*dlg.Password, VK_ESCAPE);
    break;
  case Close::CloseBox:
    dlg.SystemCloseRequest();
    break;
  }
}

class PasswordDialogAnswer : public testing::TestWithParam<Case> {};

TEST_P(PasswordDialogAnswer, FollowsTheTypedTextAndHowTheFormClosed) {
  const Case& c = GetParam();
  TestDriver driver;
  // The handler must be registered before Execute, which shows the form and does not return until
  // it has closed. The cast relies on the class name given here.
  driver.OnModal("TPasswordDlg", [&](TForm& f) {
    auto& dlg = static_cast<TPasswordDlg&>(f);
    TestDriver::TypeText(*dlg.Password, c.Typed);
    CloseForm(dlg, c.How);
    EXPECT_FALSE(dlg.IsModal());
  });
  TPasswordDialog dialog(nullptr);
  dialog.Password = c.Password;
  dialog.PasswordCase = c.Letters;
  // Starts as the opposite of the expected value, so a match proves that Execute wrote it. For
  // EscKey it begins false and must end true.
  dialog.FCancel = !c.Cancelled; // each run sets it afresh
  EXPECT_EQ(dialog.Execute(), c.Accepted);
  EXPECT_EQ(dialog.FCancel, c.Cancelled);
  EXPECT_TRUE(driver.UnexpectedForms.empty());
}

using enum TEditCharCase;
// The last three rows type the right password, so only the way of closing can refuse it. In
// UpperCaseNeverMatchesSmall the typed text becomes TIGER7 while the stored tiger7 is compared as
// it stands. The names become test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordDialogAnswer,
    testing::Values(Case{"EmptyPasswordEmptyEdit", "", ecNormal, "", Close::OkButton, true, false},
                    Case{"ExactText", "Tiger7", ecNormal, "Tiger7", Close::OkButton, true, false},
                    Case{"EnterPressesOk", "Tiger7", ecNormal, "Tiger7", Close::EnterKey, true, false},
                    Case{"LetterCaseCounts", "Tiger7", ecNormal, "tiger7", Close::OkButton, false, false},
                    Case{"TrailingBlankCounts", "Tiger7", ecNormal, "Tiger7 ", Close::OkButton, false, false},
                    Case{"UpperCaseTypedSmall", "TIGER7", ecUpperCase, "tiger7", Close::OkButton, true, false},
                    Case{"UpperCaseNeverMatchesSmall", "tiger7", ecUpperCase, "tiger7", Close::OkButton, false,
                         false},
                    Case{"LowerCaseTypedCapitals", "tiger7", ecLowerCase, "TIGER7", Close::OkButton, true, false},
                    Case{"CancelButton", "Tiger7", ecNormal, "Tiger7", Close::CancelButton, false, true},
                    Case{"EscKey", "Tiger7", ecNormal, "Tiger7", Close::EscKey, false, true},
                    Case{"CloseBox", "Tiger7", ecNormal, "Tiger7", Close::CloseBox, false, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(PasswordDialog, TitleAndLabelFallBackToTheApplicationTitleAndTheFormsLabel) {
  TestDriver driver;
  // Application is shared by the whole test program, so the old title is kept here and put back
  // after the second run.
  const QString savedTitle = std::exchange(Application->Title, "Quillex 2021");
  std::vector<std::pair<QString, QString>> shown; // title, label
  // The one handler serves both runs and gathers a title and label pair from each.
  driver.OnModal("TPasswordDlg", [&](TForm& f) {
    auto& dlg = static_cast<TPasswordDlg&>(f);
    EXPECT_TRUE(dlg.Password->Focused());
    shown.emplace_back(dlg.Caption(), dlg.Label1->Caption());
  });
  TPasswordDialog dialog(nullptr);
  // Caption and Prompt are still unset here, so this run shows the fallbacks; the next one shows
  // the texts set on the dialog.
  dialog.Execute();
  dialog.Caption = "ACME.C21";
  dialog.Prompt = "Enter File Password";
  dialog.Execute();
  Application->Title = savedTitle;
  const std::vector<std::pair<QString, QString>> expected = {{"Quillex 2021", "Enter pasword"},
                                                             {"ACME.C21", "Enter File Password"}};
  EXPECT_EQ(shown, expected);
}

} // namespace
} // namespace qx
