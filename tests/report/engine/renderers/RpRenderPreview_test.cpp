// The preview renderer in a scroll box of a form on the offscreen screen: the composed page
// where the composer put it (checked on the pixels of the page saved as PNG), the zoom and
// its limits, the fitted zooms, paging round the ends, margins, shadow and rulers.

#include "SnapshotFixture.h"

#include "report/engine/renderers/RpRenderPreview.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Saves the page as the preview shows it; with QX_PREVIEW_PNG set, also to that path so
// that a person can look at it.
QImage SavePreviewPng(const TRvRenderPreview& preview, const QString& path) {
  const QImage page = preview.Image()->Bitmap().Image();
  EXPECT_TRUE(page.save(path, "PNG"));
  const QString keep = qEnvironmentVariable("QX_PREVIEW_PNG");
  if (!keep.isEmpty()) page.save(keep, "PNG");
  QImage read(path);
  EXPECT_FALSE(read.isNull());
  return read;
}

class RpRenderPreviewTest : public testing::Test {
protected:
  RpRenderPreviewTest() {
    Form.SetClientSize(640, 480);
    Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 600, 400);
    Box->SetColor(QColor(128, 128, 128));
    Preview.SetScrollBox(Box);
    Form.Show();
  }
  void Show(const QByteArray& snapshot) {
    Data = snapshot;
    Stream.setBuffer(&Data);
    Stream.open(QIODevice::ReadOnly);
    Preview.Render(&Stream);
  }
  bool Black(const QImage& image, int x, int y) const { return image.pixel(x, y) == qRgb(0, 0, 0); }

  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  TForm Form{nullptr};
  TScrollBox* Box;
  TRvRenderPreview Preview{nullptr};
  QByteArray Data;
  QBuffer Stream;
};

QByteArray Pages(int count) {
  return test::ComposeSnapshot([count](TRvNDRWriter& w) {
    for (int p = 1; p <= count; ++p) {
      if (p > 1) w.NewPage();
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
    }
  });
}

TEST_F(RpRenderPreviewTest, AComposedPageShowsItsTextAndLinesWhereTheComposerPutThem) {
  Show(test::ComposeSnapshot([](TRvNDRWriter& w) {
    w.SetFont("Arial", 24);
    w.PrintXY(1, 1, "Hello");
    w.SetPen(clBlack, TPenStyle::psSolid, 6, TPenMode::pmCopy);  // 6 of 600 per inch
    w.MoveTo(1, 2);
    w.LineTo(4, 2);
    w.Rectangle(5, 3, 7, 5);
  }));
  Preview.SetShadowDepth(4);
  Preview.RedrawPage();
  QTemporaryDir dir;
  const QImage page = SavePreviewPng(Preview, dir.filePath("page.png"));
  // 96 pixels per inch at zoom 100: the sheet is 816 by 1056 pixels, plus the shadow.
  ASSERT_EQ(page.size(), QSize(820, 1060));

  // The line along y = 2 inches from x = 1 to 4 inches.
  for (int x : {100, 200, 380}) EXPECT_TRUE(Black(page, x, 192)) << x;
  EXPECT_FALSE(Black(page, 90, 192));
  EXPECT_FALSE(Black(page, 392, 192));
  EXPECT_FALSE(Black(page, 200, 188));
  // The rectangle's corners at (5, 3) and (7, 5) inches.
  EXPECT_TRUE(Black(page, 480, 400));
  EXPECT_TRUE(Black(page, 600, 288));
  EXPECT_TRUE(Black(page, 672, 400));
  EXPECT_TRUE(Black(page, 600, 480));
  EXPECT_FALSE(Black(page, 600, 400));
  // The text starts at x = 1 inch and sits on the baseline at y = 1 inch: ink above the
  // baseline, none below it (no descenders in "Hello").
  int inkLeft = page.width(), inkTop = page.height(), inkBottom = -1;
  for (int y = 40; y < 140; ++y)
    for (int x = 80; x < 400; ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        inkLeft = std::min(inkLeft, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  EXPECT_GE(inkLeft, 96);
  EXPECT_LE(inkLeft, 100);
  EXPECT_EQ(inkBottom, 95);
  EXPECT_GE(inkTop, 96 - 25);  // a 24-point capital is about 17 pixels tall
  EXPECT_LE(inkTop, 96 - 15);
  // The shadow along the right and bottom edges, the sheet white inside its frame.
  EXPECT_TRUE(Black(page, 818, 500));
  EXPECT_TRUE(Black(page, 500, 1058));
  EXPECT_EQ(page.pixel(1, 1058), qRgb(128, 128, 128));
  EXPECT_EQ(page.pixel(700, 900), qRgb(255, 255, 255));
  EXPECT_TRUE(Black(page, 0, 500));  // the sheet's frame
}

TEST_F(RpRenderPreviewTest, ZoomStaysWithinItsLimitsExceptForTheFittedFactors) {
  Show(Pages(1));
  const struct {
    double Set, Expected;
  } cases[] = {{5, 10}, {250, 200}, {150, 150}, {10, 10}, {200, 200}};
  for (const auto& c : cases) {
    Preview.SetZoomFactor(c.Set);
    EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), c.Expected) << c.Set;
  }
  Preview.SetZoomFactor(-1);
  EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), Preview.ZoomPageFactor());
  Preview.SetZoomFactor(-2);
  EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), Preview.ZoomPageWidthFactor());

  Preview.ZoomInc = 10;
  Preview.SetZoomFactor(10);
  Preview.ZoomOut();
  EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), 10);
  Preview.SetZoomFactor(15);
  Preview.ZoomOut();
  EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), 10);
  Preview.SetZoomFactor(195);
  Preview.ZoomIn();
  EXPECT_DOUBLE_EQ(Preview.ZoomFactor(), 200);
  // The page is drawn again at every change.
  EXPECT_EQ(Preview.Image()->Bitmap().Width(), 2 * 816);
}

TEST_F(RpRenderPreviewTest, FittedZoomsFitThePageOrItsWidthIntoTheBox) {
  Show(Pages(1));
  Preview.MarginPercent = 5;
  Preview.MarginMethod = mmFixed;
  // The box is 600 by 400; the margin is 5 percent of 8.5 inches at 96 per inch, 41 pixels.
  EXPECT_NEAR(Preview.ZoomPageFactor(), 100.0 * (400 - 4 - 82) / (96 * 11), 1e-9);
  Preview.SetZoomFactor(-1);
  const TBitmap& fitted = Preview.Image()->Bitmap();
  EXPECT_LE(fitted.Height() + 82, 400);
  EXPECT_LE(fitted.Width() + 82, 600);

  // The width fits beside the vertical bar the tall page brings.
  Preview.SetZoomFactor(-2);
  const int bar = TControlScrollBar(*Box, TScrollBarKind::sbVertical).Size();
  EXPECT_LE(Preview.Image()->Bitmap().Width() + 82, 600 - bar);
  EXPECT_GE(Preview.Image()->Bitmap().Width() + 82, 600 - bar - 1);

  Preview.MarginMethod = mmScaled;
  const double scaled = Preview.ZoomPageFactor();
  EXPECT_NEAR(scaled, 100.0 * (400 - 4) / (96 * 11 + 96 * 8.5 * 5 / 50), 1e-9);
  // A zoom beyond the limits is kept when it is the fitted one.
  Box->SetBounds(0, 0, 2400, 400);
  EXPECT_GT(Preview.ZoomPageWidthFactor(), 200);
}

TEST_F(RpRenderPreviewTest, PagingWrapsAroundTheEnds) {
  Show(Pages(5));
  EXPECT_EQ(Preview.CurrentPage(), 1);
  EXPECT_EQ(Preview.Pages(), 5);
  Preview.PrevPage();
  EXPECT_EQ(Preview.CurrentPage(), 5);
  Preview.NextPage();
  EXPECT_EQ(Preview.CurrentPage(), 1);
  Preview.PageInc = 2;
  Preview.NextPage();
  Preview.NextPage();
  EXPECT_EQ(Preview.CurrentPage(), 5);
  Preview.RenderPage(99);
  EXPECT_EQ(Preview.CurrentPage(), 5);
  Preview.RenderPage(-3);
  EXPECT_EQ(Preview.CurrentPage(), 1);

  std::vector<int> changes;
  Preview.OnPageChange = [&](TComponent*) { changes.push_back(Preview.CurrentPage()); };
  Preview.RenderPage(3);
  EXPECT_EQ(changes, std::vector<int>{3});

  QByteArray one = Pages(1);
  QBuffer single(&one);
  single.open(QIODevice::ReadOnly);
  Preview.Render(&single);
  changes.clear();
  Preview.NextPage();
  Preview.PrevPage();
  EXPECT_TRUE(changes.empty());
}

TEST_F(RpRenderPreviewTest, AFixedMarginKeepsThePageAtTheSameOffsetAtAnyZoom) {
  Show(Pages(1));
  Preview.MarginPercent = 5;
  Preview.SetZoomFactor(50);
  const int fixed50 = Preview.Image()->Left();
  Preview.SetZoomFactor(150);
  EXPECT_EQ(Preview.Image()->Left(), fixed50);
  EXPECT_EQ(fixed50, 41);
  Preview.MarginMethod = mmScaled;
  Preview.SetZoomFactor(50);
  EXPECT_EQ(Preview.Image()->Left(), 20);
  EXPECT_EQ(TControlScrollBar(*Box, TScrollBarKind::sbHorizontal).Range(), Preview.Image()->Width() + 40);
}

TEST_F(RpRenderPreviewTest, ShadowAndMonochromeExcludeEachOther) {
  Preview.SetShadowDepth(3);
  Preview.SetMonochrome(true);
  EXPECT_EQ(Preview.ShadowDepth(), 0);
  Preview.SetShadowDepth(3);
  EXPECT_FALSE(Preview.Monochrome());
}

TEST_F(RpRenderPreviewTest, InchRulersAreLabelledAtEveryInch) {
  Preview.RulerType = rtBothIn;
  Show(Pages(1));
  EXPECT_EQ(Preview.AddX(), 20);
  EXPECT_EQ(Preview.AddY(), 20);
  const QImage& page = Preview.Image()->Bitmap().Image();
  // A label ends one pixel left of each inch tick, in the top band.
  auto labelBefore = [&](int x) {
    for (int y = 0; y < 12; ++y)
      for (int xx = x - 8; xx < x - 1; ++xx)
        if (qGray(page.pixel(xx, y)) < 100) return true;
    return false;
  };
  for (int inch = 1; inch <= 8; ++inch) EXPECT_TRUE(labelBefore(20 + inch * 96)) << inch;
  // The band is light yellow between the labels.
  EXPECT_EQ(page.pixel(20 + 96 + 42, 5), qRgb(255, 255, 128));
}

// The ruler bands keep their size at every zoom, and so do their labels: the label of the
// first inch is the same pixels at 100 and at 200 percent.
TEST_F(RpRenderPreviewTest, RulerLabelsKeepTheirSizeAtEveryZoom) {
  Preview.RulerType = rtBothIn;
  Show(Pages(1));
  auto firstLabel = [&](double zoom) {
    Preview.SetZoomFactor(zoom);
    const int tick = 20 + int(96 * zoom / 100);
    // Right of the eighth-inch tick before it, left of the inch tick, inside the band.
    return Preview.Image()->Bitmap().Image().copy(tick - 11, 0, 10, 20);
  };
  const QImage normal = firstLabel(100);
  bool ink = false;
  for (int y = 0; y < normal.height(); ++y)
    for (int x = 0; x < normal.width(); ++x) ink = ink || qGray(normal.pixel(x, y)) < 100;
  EXPECT_TRUE(ink);
  EXPECT_EQ(firstLabel(200), normal);
  EXPECT_EQ(firstLabel(150), normal);
}

TEST(RpRenderPreviewAlone, WithoutAScrollBoxNothingIsDrawn) {
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  TRvRenderPreview preview(nullptr);
  QByteArray data = Pages(1);
  QBuffer stream(&data);
  stream.open(QIODevice::ReadOnly);
  try {
    preview.Render(&stream);
    ADD_FAILURE() << "no error";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "ScrollBox must be assigned for RenderPreview component");
  }
  EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
  // Before any page there is no paper to fit: the zoom stays.
  preview.SetNDRStream(nullptr);
  preview.SetZoomFactor(-1);
  EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 100);
}

} // namespace
} // namespace qx
