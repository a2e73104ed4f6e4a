// The preview window's tool bar as a user of a 1600 x 1000 screen sees it under the
// program's theme: its buttons stand in groups, and the page status is a group of its own.

#include "SnapshotFixture.h"

#include "report/engine/windows/CustPreviewForm.h"

#include "platform/ui/Theme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// Within a group the controls touch; every two neighbouring groups, the export buttons and
// the page status among them, stand the same gap apart, the tool bar's separator.
TEST(PreviewToolBar, EveryTwoGroupsStandTheGroupGapApart) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1600, 1000));
  ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
  QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) {
    for (int p = 1; p <= 3; ++p) {
      if (p > 1) w.NewPage();
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
    }
  });
  QBuffer stream(&snapshot);
  stream.open(QIODevice::ReadOnly);
  TRvSystem run(nullptr);
  const std::unique_ptr<TFrmReportPreview> form = test::ShowPreview(run, stream);
  const TFrmReportPreview& f = *form;
  ASSERT_EQ(f.StatusBar->SimpleText(), " Page 1 of 3");

  const std::vector<std::vector<const TControl*>> groups{
      {f.BtnOpen, f.BtnSave, f.BtnPrint},
      {f.BtnFirst, f.BtnPrior, f.BtnNext, f.BtnLast},
      {f.BtnExportPDF, f.BtnExportHTML},
      {f.StatusBar},
      {f.BtnZoomIn, f.BtnZoomOut, f.BtnZoomWidth, f.BtnZoomFit, f.BtnZoomActual},
      {f.BtnExit},
  };
  // The pixels between a control's right edge and the next one's left edge.
  const auto gap = [](const TControl* a, const TControl* b) {
    return b->Widget()->geometry().left() - a->Widget()->geometry().right() - 1;
  };
  const int groupGap = gap(groups[0].back(), groups[1].front());
  EXPECT_GT(groupGap, 0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t i = 1; i < groups[g].size(); ++i)
      EXPECT_EQ(gap(groups[g][i - 1], groups[g][i]), 0) << "group " << g << ", control " << i;
    if (g > 0) {
      EXPECT_EQ(gap(groups[g - 1].back(), groups[g].front()), groupGap) << "between groups " << g - 1 << " and " << g;
    }
  }
}

} // namespace
} // namespace qx
