// Bitmaps and stored graphics, and how they reach a canvas.

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace qx {
namespace {

// qRgb makes the colour opaque, and the checks mask with 0xFFFFFF to compare colour without alpha.
QRgb Grey(int level) { return qRgb(level, level, level); }

TEST(Canvas, StretchBitsAndsOrCopiesWhateverTheBitmapsTransparency) {
  TBitmap page(8, 1);
  page.Image().fill(Grey(128));
  TBitmap bits(2, 1);
  bits.Image().setPixel(0, 0, Grey(255));
  bits.Image().setPixel(1, 0, Grey(0));
  // Set to show that StretchBits ignores it: the white pixel must still be copied below.
  bits.Transparent = true;
  // ANDing with white keeps the page's 128, and with black gives 0.
  page.Canvas().StretchBits({0, 0, 2, 1}, bits, TRasterOp::SrcAnd);
  page.Canvas().StretchBits({2, 0, 4, 1}, bits, TRasterOp::SrcCopy);
  page.Canvas().StretchBits({4, 0, 8, 1}, bits, TRasterOp::SrcAnd);  // stretched to twice the width
  const QImage& img = page.Image();
  const std::vector<QRgb> expected = {Grey(128), Grey(0), Grey(255), Grey(0), Grey(128), Grey(128), Grey(0), Grey(0)};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(img.pixel(x, 0) & 0xFFFFFF, expected[std::size_t(x)] & 0xFFFFFF) << x;
  // A following draw is not combined any more.
  bits.Transparent = false;
  // White proves a plain copy, since an AND left over from before would keep the 128.
  page.Canvas().StretchDraw({0, 0, 1, 1}, bits);
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, Grey(255) & 0xFFFFFF);
}

TEST(Bitmap, ReduceToMonochromeLeavesBlackAndWhiteAndKeepsItsCanvas) {
  TBitmap bitmap(3, 1);
  bitmap.Image().setPixel(0, 0, Grey(60));
  bitmap.Image().setPixel(1, 0, Grey(210));
  bitmap.Image().setPixel(2, 0, qRgb(0, 0, 40));
  // Dark colours go black and light ones white: grey 60 and the dark blue become black, grey 210
  // white.
  bitmap.ReduceToMonochrome();
  EXPECT_EQ(bitmap.Image().pixel(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(bitmap.Image().pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(bitmap.Image().pixel(2, 0) & 0xFFFFFF, 0x000000u);
  // Painting the white pixel black through the canvas shows that it still draws into the bitmap's
  // current image.
  bitmap.Canvas().Brush.SetColor(clBlack);
  bitmap.Canvas().FillRect({1, 0, 2, 1});
  EXPECT_EQ(bitmap.Image().pixel(1, 0) & 0xFFFFFF, 0x000000u);
}

TEST(StoredGraphic, AnIconDrawsAndOtherKindsOnlyKeepTheirBytes) {
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(qRgb(255, 0, 0));
  QByteArray icon;
  QBuffer buffer(&icon);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(red.save(&buffer, "ICO"));
  static const char header[] = "\x01\x00\x09\x00 not drawn";
  // The explicit size keeps the zero bytes inside the header and drops the literal's closing one.
  const QByteArray metafile(header, sizeof header - 1);
  for (const auto& [kind, bytes] : {std::pair{TGraphicKind::Icon, icon}, std::pair{TGraphicKind::Metafile, metafile}}) {
    const TStoredGraphic graphic(kind, bytes);
    EXPECT_EQ(graphic.Kind(), kind);
    EXPECT_EQ(graphic.SaveToBytes(), bytes);
    TBitmap page(8, 8);
    // The icon is 4 pixels wide, so the far corner turns red only if it is stretched over the
    // page.
    page.Canvas().StretchDraw({0, 0, 8, 8}, graphic);
    if (kind == TGraphicKind::Icon) {
      EXPECT_EQ(graphic.Width(), 4);
      EXPECT_EQ(page.Image().pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
    } else {
      EXPECT_TRUE(graphic.Empty());
      // The page stays white, as a new bitmap is.
      EXPECT_EQ(page.Image().pixel(7, 7) & 0xFFFFFF, 0xFFFFFFu);
    }
  }
}

} // namespace
} // namespace qx
