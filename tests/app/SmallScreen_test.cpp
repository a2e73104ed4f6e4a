// Runs on a 1024 x 768 offscreen screen.

#include "app/ProgramEntry.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Both sides fall short here, 1024 of 1280 and 768 of 800. The run must end after that one box,
// with no form shown and MainForm still null, although its result is 0 just as for a normal end.
TEST(SmallScreen, RefusesWithAPlainMessageAndExitCodeZero) {
  test::ResetProgramState();
  TestDriver driver;
  ASSERT_EQ(Screen.Width(), 1024);
  ASSERT_EQ(Screen.Height(), 768);
  EXPECT_EQ(RunProgram(*Application), 0);
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_TRUE(driver.Boxes[0].Plain);
  EXPECT_EQ(driver.Boxes[0].Text,
            "Unable to run Quillex!\r\n\r\nThis program will not run under screen\r\nresolutions of less than 1280 X 800.");
  EXPECT_TRUE(driver.ShownForms.empty());
  EXPECT_EQ(Application->MainForm, nullptr);
}

} // namespace
} // namespace qx
