#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Dialogs, FlagValuesGiveButtonsIconAndDefault) {
  using S = MessageBoxStyle;
  struct Case {
    unsigned Flags;
    bool OkCancel, YesNo;
    S::Icon Icon;
    int Default;
  };
  const Case cases[] = {
      {0, false, false, S::None, IDOK},           {1, true, false, S::None, IDOK},
      {16, false, false, S::Stop, IDOK},          {33, true, false, S::Question, IDOK},
      {36, false, true, S::Question, IDYES},      {48, false, false, S::Warning, IDOK},
      {64, false, false, S::Information, IDOK},   {68, false, true, S::Information, IDYES},
      {289, true, false, S::Question, IDCANCEL},  {292, false, true, S::Question, IDNO},
      {305, true, false, S::Warning, IDCANCEL},   {308, false, true, S::Warning, IDNO},
  };
  for (const Case& c : cases) {
    const S s = StyleOfFlags(c.Flags);
    EXPECT_EQ(s.OkCancel, c.OkCancel) << c.Flags;
    EXPECT_EQ(s.YesNo, c.YesNo) << c.Flags;
    EXPECT_EQ(s.IconKind, c.Icon) << c.Flags;
    EXPECT_EQ(s.DefaultAnswer, c.Default) << c.Flags;
  }
}

TEST(Dialogs, DriverAnswersChoicesFromItsQueueAndRecordsEveryBox) {
  TestDriver driver;
  driver.Answer(IDNO);
  EXPECT_EQ(MessageBox("Delete?", "Quillex 2021", 292), IDNO);
  EXPECT_EQ(MessageBox("Saved", "Quillex 2021", 0), IDOK); // OK-only boxes need no answer
  ShowMessage("plain");
  ASSERT_EQ(driver.Boxes.size(), 3u);
  EXPECT_EQ(driver.Boxes[0].Text, "Delete?");
  EXPECT_EQ(driver.Boxes[0].Flags, 292u);
  EXPECT_TRUE(driver.Boxes[2].Plain);
  EXPECT_TRUE(driver.Unexpected.empty());
}

TEST(Dialogs, UnansweredChoiceIsUnexpectedAndTakesTheDefault) {
  TestDriver driver;
  EXPECT_EQ(MessageBox("Replace?", "Quillex 2021", 289), IDCANCEL);
  ASSERT_EQ(driver.Unexpected.size(), 1u);
  EXPECT_EQ(driver.Unexpected[0].Text, "Replace?");
}

TEST(Dialogs, FolderBrowseTakesTheDriversChoiceOrCancels) {
  TestDriver driver;
  driver.ChooseFolder("/tmp/backup");
  QString folder = "/start";
  EXPECT_TRUE(BrowseForFolder("Select folder", folder));
  EXPECT_EQ(folder, "/tmp/backup");
  EXPECT_FALSE(BrowseForFolder("Select folder", folder));
  EXPECT_EQ(folder, "/tmp/backup");
}

} // namespace
} // namespace qx
