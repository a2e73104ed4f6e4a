// The open and save dialogs as the test driver answers them.

#include "platform/ui/FileDialogs.h"

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(FileDialogs, ChosenNamesGetTheDefaultExtensionAndCancelKeepsTheName) {
  TestDriver driver;
  TSaveDialog save(nullptr);
  save.Title = "Save Quillex File As";
  save.DefaultExt = "P21";
  save.FileName = "old.P21";
  driver.ChooseFile("/data/Acme");
  driver.ChooseFile("/data/Acme.backup.p21");
  driver.ChooseFile("");
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/data/Acme.P21");
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/data/Acme.backup.p21");
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.FileName, "/data/Acme.backup.p21");
  EXPECT_EQ(driver.FileDialogTitles, std::vector<QString>(3, "Save Quillex File As"));
}

} // namespace
} // namespace qx
