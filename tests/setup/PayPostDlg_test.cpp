// The post confirmation: only Post answers OK, and a completed backup moves the focus to Post.

#include "setup/PayPostDlg.h"

#include "core/CommandRegistry.h"
#include "core/PayGlobals.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <optional>

namespace qx {
namespace {

// Opens the dialog by its window name, as a registered window, and checks its modal result and
// where the focus goes. Run hands the open form to a handler, so a test has to call RegisterWindow
// before Run. The backup is played by a command the test registers itself; it reports success
// through the global BackupDone, which the dialog reads to decide whether to move the focus.
class PostDialogTest : public testing::Test {
protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override {
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  TModalResult Run(const std::function<void(TFrmPostPayrollDlg&)>& handler) {
    Driver.OnModal("TFrmPostPayrollDlg", [&](TForm& f) { handler(static_cast<TFrmPostPayrollDlg&>(f)); });
    return RunWindow("TFrmPostPayrollDlg");
  }

  TestDriver Driver;
};

TEST_F(PostDialogTest, OnlyPostAnswersOk) {
  RegisterWindow<TFrmPostPayrollDlg>("TFrmPostPayrollDlg");
  const struct {
    const char* Action;
    std::function<void(TFrmPostPayrollDlg&)> Do;
    TModalResult Result;
  } cases[] = {
      {"Post", [](TFrmPostPayrollDlg& f) { f.BtnPost->Click(); }, mrOk},
      {"Cancel", [](TFrmPostPayrollDlg& f) { f.BtnCancel->Click(); }, mrCancel},
      {"Esc", [](TFrmPostPayrollDlg& f) { TestDriver::PressKey(*f.BtnBackup, VK_ESCAPE); }, mrCancel},
      {"Backup, then the window closed", [](TFrmPostPayrollDlg& f) { f.BtnBackup->Click(); }, mrCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    EXPECT_EQ(Run([&](TFrmPostPayrollDlg& f) {
                EXPECT_EQ(f.Caption(), "Quillex Post Current Payroll");
                EXPECT_EQ(f.HelpContext, 30);
                EXPECT_EQ(f.ClientWidth(), 403);
                EXPECT_EQ(f.ClientHeight(), 276);
                c.Do(f);
              }),
              c.Result);
  }
}

TEST_F(PostDialogTest, ACompletedBackupMovesTheFocusToPost) {
  RegisterWindow<TFrmPostPayrollDlg>("TFrmPostPayrollDlg");
  const struct {
    const char* Case;
    std::optional<bool> Completes; // none: no Backup command registered
    bool OnPost;
  } cases[] = {{"completed", true, true}, {"cancelled or failed", false, false}, {"no command", std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    int backups = 0;
    if (c.Completes)
      RegisterCommand("MnuBackupClick", [&](TComponent*) {
        ++backups;
        BackupDone = *c.Completes;
      });
    // With no command registered nothing else sets this flag, so the third case passes just when
    // the dialog clears the flag itself before it starts a backup.
    BackupDone = true; // left from an earlier backup: only this one counts
    Run([&](TFrmPostPayrollDlg& f) {
      // Starting on Cancel makes both outcomes visible: the focus stays there or has moved to
      // Post.
      TestDriver::Focus(*f.BtnCancel);
      f.BtnBackupClick();
      EXPECT_EQ(f.ActiveControl(), c.OnPost ? static_cast<TWinControl*>(f.BtnPost) : f.BtnCancel);
      EXPECT_FALSE(f.ModalResult()); // still open
    });
    // The count shows that the command ran once, so an unmoved focus is not due to a backup that
    // never started.
    EXPECT_EQ(backups, c.Completes ? 1 : 0);
    // The command refers to backups and c, which end with this round, so it has to go before the
    // next one. The window is then registered again for the following Run.
    ClearCommands();
    RegisterWindow<TFrmPostPayrollDlg>("TFrmPostPayrollDlg");
  }
}

} // namespace
} // namespace qx
