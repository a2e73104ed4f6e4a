// Runs on a 1024 x 900 offscreen screen: narrow but high enough.

#include "app/PayMain.h"
#include "app/ProgramEntry.h"
#include "core/PayDataModule.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Checks the screen size limit from both ends: a whole program start on a narrow but high screen
// must go through without a message box, and ScreenTooSmall is then asked directly about sizes at
// and around both limits.
TEST(TallScreen, StartsWithThemeTitleMainWindowAndDataModule) {
  test::ResetProgramState();
  TestDriver driver;
  // On a screen of another size the start below would prove nothing about this case, so the test
  // stops here.
  ASSERT_EQ(Screen.Width(), 1024);
  ASSERT_EQ(Screen.Height(), 900);
  // Queued before RunProgram, which runs until the program ends; FrmMain is read when the timer
  // fires, not here.
  QTimer::singleShot(0, [] { FrmMain->Close(); }); // the user closes the program at once
  EXPECT_EQ(RunProgram(*Application), 0);
  EXPECT_TRUE(driver.Boxes.empty());
  EXPECT_EQ(Application->Title, "Quillex 2021");
  EXPECT_EQ(Application->HelpFile, "Quillex.chm");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#2f4f5a"));
  ASSERT_NE(FrmDataModule, nullptr);
  EXPECT_EQ(Application->MainForm, FrmMain);
  EXPECT_NE(std::find(driver.ShownForms.begin(), driver.ShownForms.end(), "TFrmMain"), driver.ShownForms.end());
}

TEST(TallScreen, OnlyScreensBothNarrowAndLowAreRefused) {
  struct Case {
    int Width, Height;
    bool Refused;
  };
  // A screen is refused when both sides fall short: 1279 x 799 misses each by one, while 1280 x
  // 600 passes on width alone and 1024 x 900 on height alone.
  const Case cases[] = {{1024, 768, true}, {1279, 799, true}, {1024, 900, false}, {1280, 600, false},
                        {1280, 800, false}, {1920, 1080, false}};
  for (const Case& c : cases) EXPECT_EQ(ScreenTooSmall(c.Width, c.Height), c.Refused) << c.Width << "x" << c.Height;
}

} // namespace
} // namespace qx
