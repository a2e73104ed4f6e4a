// The saved-reports viewer: its placeholder page straight in the preview, and a snapshot
// saved from another report opened there with its own page.

#include "HistoryClient.h"

#include "reports/ReportForms.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/windows/CustPreviewForm.h"

#include <QFile>

#include <algorithm>

namespace qx {
namespace {

using test::ReportCapture;

// Runs the saved-reports command and looks at the preview it opens, first with its placeholder
// page and then with a snapshot file loaded through the Open button. For the second case another
// report is run, and its captured snapshot is written to disk before the command starts.
class SavedReportsTest : public test::HistoryReportTest {};

TEST_F(SavedReportsTest, ThePlaceholderGoesStraightToThePreview) {
  const ReportCapture c(Driver, [] { RunCommand("MnuSavedReportsClick", nullptr); });
  EXPECT_TRUE(c.Previewed);
  EXPECT_EQ(c.PreviewCaption, "Saved Reports Preview");
  // The setup window must not come up on the way to the preview.
  EXPECT_EQ(std::count(Driver.ShownForms.begin(), Driver.ShownForms.end(), "TRPSetupForm"), 0);
  ASSERT_EQ(c.PageCount(), 1);
  const test::CapturedText t = c.Only("Click on the file folder icon to load a saved report.");
  EXPECT_DOUBLE_EQ(t.Baseline, 3.0);
  EXPECT_EQ(t.Font, "Arial");
  EXPECT_NEAR(t.Size, 16, 0.1);  // as the device realises it
  EXPECT_TRUE(t.Bold);
}

TEST_F(SavedReportsTest, ASnapshotOfAnotherReportOpensWithItsOwnPage) {
  // A landscape report's snapshot, saved as a file.
  TRvSystem other(Application);
  ConfigureReportComponent(other, QStringLiteral("TFrmReconcileRpt.RptReconcile"));
  other.OnPrint = [](TComponent* sender) { static_cast<TBaseReport*>(sender)->PrintXY(1, 1, "Register"); };
  const ReportCapture saved(other, Driver);
  // Without a landscape page here, the change of paper shape checked below would prove nothing.
  ASSERT_GT(saved.Pages.at(0).Width, saved.Pages.at(0).Height);
  const QString path = Dir.filePath("register.ndr");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(saved.Snapshot), saved.Snapshot.size());
  // Closing flushes the data, so the preview reads the complete file.
  file.close();

  bool opened = false;
  Driver.OnModal("TFrmReportPreview", [&](TForm& form) {
    auto& preview = static_cast<TFrmReportPreview&>(form);
    // The placeholder page is still portrait; opening the file has to turn it.
    EXPECT_LT(preview.RvRenderPreview->PaperWidth, preview.RvRenderPreview->PaperHeight);
    // The answer to the file dialog has to be ready before the click that opens it.
    Driver.ChooseFile(path);
    TestDriver::Click(*preview.BtnOpen);
    EXPECT_TRUE(preview.Caption().endsWith(" - register.ndr"));
    EXPECT_GT(preview.RvRenderPreview->PaperWidth, preview.RvRenderPreview->PaperHeight);
    EXPECT_TRUE(preview.BtnPrint->Enabled());
    opened = true;
  });
  RunCommand("MnuSavedReportsClick", nullptr);
  // The checks above sit in the modal handler, so the test would pass unseen if the window never
  // opened.
  EXPECT_TRUE(opened);
}

} // namespace
} // namespace qx
