// The open and save dialogs as the test driver answers them.

#include "platform/ui/FileDialogs.h"

#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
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

// The real open dialog, no test driver active, for a file that must exist: a typed name of
// nothing is taken where IsThere says it is there, and refused as Qt refuses it otherwise.
TEST(FileDialogs, ATypedNameOfNothingIsTakenOnlyWhereItIsThere) {
  QTemporaryDir dir;
  TOpenDialog open(nullptr);
  open.Title = "Open Quillex File";
  open.InitialDir = dir.path();
  open.DefaultExt = "P21";
  open.Filter = "Quillex Files (*.P21)|*.P21";
  open.Options = ofFileMustExist;
  open.IsThere = [](const QString& path) { return path.endsWith("/ASIDE.P21"); };
  // Acts on whatever the program has up: types each name in turn into the dialog and accepts
  // it, notes and closes a refusal.
  QStringList typed{"OTHER.P21", "ASIDE.P21"}, refusals;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* up = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(up)) {
      refusals << box->text();
      QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(up); dialog && !typed.isEmpty()) {
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed.takeFirst());
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); // as its Open button does
    }
  });
  driver.start(200); // longer than a queued call waits
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, dir.filePath("ASIDE.P21"));
  EXPECT_EQ(refusals, QStringList{"OTHER.P21\nFile not found.\nPlease verify the correct file name was given."});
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
