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

TEST(FileDialogs, FilterLinesReachQtWithTheirMasksOnce) {
  const struct {
    const char* Filter;
    QStringList Expected;
  } cases[] = {
      {"Quillex Files (*.P21)|*.P21", {"Quillex Files (*.P21)"}},
      {"Duzo Snapshot Files (*.ndr)|*.ndr|All Files|*.*", {"Duzo Snapshot Files (*.ndr)", "All Files (*.*)"}},
      {"Pictures (*.bmp;*.ico)|*.bmp;*.ico", {"Pictures (*.bmp *.ico)"}},
      // The filter's own masks win over those the description shows.
      {"Text (*.txt)|*.txt;*.csv", {"Text (*.txt *.csv)"}},
      // Parentheses without masks are part of the description.
      {"Reports (2021)|*.rpt", {"Reports (2021) (*.rpt)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::QtNameFilters(c.Filter), c.Expected) << c.Filter;
}

} // namespace
} // namespace qx
