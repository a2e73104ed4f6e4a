#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontModel.h"
#include "platform/gfx/Graphic.h"

#include <QImage>
#include <climits>
#include <gtest/gtest.h>

namespace qx {
namespace {

HFont Font(const QString& face, int height, bool bold = false) {
  TLogFont log;
  log.FaceName = face;
  log.Height = height;
  log.Weight = bold ? FW_BOLD : FW_NORMAL;
  return CreateFontIndirect(log);
}

TEST(FontModel, WindowsFacesResolveToMetricCompatibleOnes) {
  const struct {
    const char* Requested;
    const char* Resolved;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {"Tahoma", "Tahoma"}};  // registered from the Wine fonts at start-up
  for (const auto& c : cases)
    EXPECT_EQ(Font(c.Requested, -12)->Face().Family(), QString::fromLatin1(c.Resolved))
        << c.Requested;
}

TEST(FontModel, AscentAndDescentComeFromTheWinMetrics) {
  // Arial's OS/2 winAscent and winDescent are 1854 and 434 of 2048 units.
  const TTextMetric em = Font("Arial", -2048)->Metrics();
  EXPECT_EQ(em.Ascent, 1854);
  EXPECT_EQ(em.Descent, 434);
  EXPECT_EQ(em.InternalLeading, 1854 + 434 - 2048);
  const TTextMetric small = Font("Arial", -83)->Metrics();  // 10 points at 600 dpi
  EXPECT_EQ(small.Ascent, 75);
  EXPECT_EQ(small.Descent, 18);
  // A positive height is the cell height: ascent and descent add up to it exactly.
  const TTextMetric cell = Font("Arial", 23)->Metrics();
  EXPECT_EQ(cell.Ascent + cell.Descent, 23);
}

TEST(FontModel, PitchFlagFollowsThePlatformConvention) {
  // The lowest bit set means a variable-pitch font.
  EXPECT_TRUE(Font("Arial", -20)->Metrics().PitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_FALSE(Font("Courier New", -20)->Metrics().PitchAndFamily & TMPF_FIXED_PITCH);
}

TEST(FontModel, ExtentIsTheSumOfRoundedAdvancesWithoutKerning) {
  const HFont arial = Font("Arial", -600);
  // "AV" is a kerning pair; the extent ignores kerning.
  EXPECT_EQ(arial->TextExtent("AV").cx, arial->CharAdvance('A') + arial->CharAdvance('V'));
  // Liberation Sans: A is 1366 units, at an em of 600 that is 400 pixels.
  EXPECT_EQ(arial->CharAdvance('A'), 400);
  EXPECT_EQ(arial->CharABC('A').Advance(), 400);
  // A surrogate pair is one character.
  const QString clef = QString::fromUcs4(U"\U0001D11E");
  EXPECT_EQ(arial->TextExtent(clef).cx, arial->CharAdvance(U'\U0001D11E'));
}

TEST(FontModel, ExtremeSizesGiveSaturatedMetrics) {
  const struct {
    int Height, Width;
  } cases[] = {{INT_MIN, 0}, {-2000000000, 0}, {2000000000, 0}, {INT_MAX, 0}, {-12, INT_MAX}};
  for (const auto& [height, width] : cases) {
    TLogFont log;
    log.FaceName = "Arial";
    log.Height = height;
    log.Width = width;
    const HFont font = CreateFontIndirect(log);
    const TTextMetric tm = font->Metrics();
    EXPECT_GT(tm.Ascent, 0) << height << ' ' << width;
    EXPECT_GT(tm.Descent, 0) << height << ' ' << width;
    EXPECT_GE(tm.Height, tm.Ascent) << height << ' ' << width;
    EXPECT_GT(font->CharAdvance('W'), 0) << height << ' ' << width;
    EXPECT_GT(font->TextExtent("WW").cx, 0) << height << ' ' << width;
    EXPECT_EQ(font->CharABC('W').Advance(), font->CharAdvance('W')) << height << ' ' << width;
  }
}

TEST(FontModel, BoldIsItsOwnFace) {
  const HFont bold = Font("Arial", -600, true);
  EXPECT_GE(bold->Face().Weight(), FW_BOLD);
  EXPECT_FALSE(bold->Face().SyntheticBold());
  EXPECT_GT(bold->CharAdvance('b'), Font("Arial", -600)->CharAdvance('b'));
}

TEST(Canvas, TextIsAnchoredAtItsBaselineAndMeasuresLikeTheModel) {
  TBitmap bitmap(200, 100);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font.SetName("Arial");
  canvas.Font.SetHeight(-40);
  canvas.TextColor = clBlack;
  canvas.BkMode = TBkMode::Transparent;
  canvas.TextAlign = TA_BASELINE;
  canvas.TextOut(10, 60, "HH");
  EXPECT_EQ(canvas.TextWidth("HH"), canvas.Font.Handle()->TextExtent("HH").cx);
  // Ink lies above the baseline (H has no descender) and within the measured width.
  int top = 100, bottom = -1, right = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(bitmap.Image().pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        right = std::max(right, x);
      }
  ASSERT_GE(bottom, 0);
  EXPECT_LE(bottom, 60);
  EXPECT_GE(bottom, 58);
  EXPECT_LT(top, 60 - 20);
  EXPECT_LT(right, 10 + canvas.TextWidth("HH"));
}

TEST(Canvas, ShapesExcludeTheirRightAndBottomEdges) {
  TBitmap bitmap(20, 20);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen.SetColor(clBlack);
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.Rectangle(2, 2, 10, 10);
  const QImage& img = bitmap.Image();
  EXPECT_EQ(qGray(img.pixel(2, 2)), 0);
  EXPECT_EQ(qGray(img.pixel(9, 9)), 0);
  EXPECT_EQ(qGray(img.pixel(10, 10)), 255);
  EXPECT_EQ(qGray(img.pixel(5, 5)), 255);
}

// Selecting answers the font selected before, null for the canvas's own, so that a caller
// puts back exactly what it found.
TEST(Canvas, SelectedFontMeasuresUntilTheCanvasFontIsSelectedBack) {
  TCanvas canvas;
  canvas.Font.SetName("Arial");
  canvas.Font.SetHeight(-20);
  const int own = canvas.TextWidth("Wide text");
  const HFont large = Font("Arial", -40);
  EXPECT_EQ(canvas.SelectFont(large), nullptr);
  EXPECT_GT(canvas.TextWidth("Wide text"), own);
  EXPECT_EQ(canvas.SelectFont(nullptr), large);
  EXPECT_EQ(canvas.TextWidth("Wide text"), own);
}

} // namespace
} // namespace qx
