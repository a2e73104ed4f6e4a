// The wait window: one instance, shown with its caption and text, gone when closed.

#include "core/MsgWin.h"

#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(WaitMessage, OneWindowShowsTheLatestTextUntilClosed) {
  ShowWaitMessage("Posting", "Copying the client files...");
  ASSERT_NE(FrmMsgWin, nullptr);
  TFrmMsgWin* first = FrmMsgWin;
  EXPECT_TRUE(first->Widget()->isVisible());
  EXPECT_EQ(first->Caption(), "Posting");
  EXPECT_EQ(first->LblMsg->Caption(), "Copying the client files...");
  EXPECT_FALSE(first->BorderIcons());

  ShowWaitMessage("Posting", "Posting the payroll...");
  EXPECT_EQ(FrmMsgWin, first);
  EXPECT_EQ(first->LblMsg->Caption(), "Posting the payroll...");

  CloseWaitMessage();
  EXPECT_EQ(FrmMsgWin, nullptr);
  CloseWaitMessage(); // none shown: nothing to do
}

} // namespace
} // namespace qx
