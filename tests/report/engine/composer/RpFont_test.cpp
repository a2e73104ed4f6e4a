#include "report/engine/composer/RpFont.h"

#include "platform/gfx/GdiObjects.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TCanvasFont MakeFont(const QString& name, int height, int ppi = 600) {
  TCanvasFont font;
  font.PixelsPerInch = ppi;
  font.SetName(name);
  font.SetHeight(height);
  return font;
}

TEST(RpFont, KeyNamesFaceCharsetStylesAndPitch) {
  TCanvasFont font = MakeFont("Courier New", -20);
  font.SetCharset(0);
  font.SetStyle({true, true, false, false});
  font.SetPitch(TFontPitch::fpFixed);
  EXPECT_EQ(TRPFontManager::FontKey(font), "Courier New|0|B|I|F");
  font.SetPitch(TFontPitch::fpDefault);
  font.SetStyle({});
  EXPECT_EQ(TRPFontManager::FontKey(font), "Courier New|0");
}

TEST(RpFont, FixedPitchMeasuresEveryCharacterAsWideAsA) {
  // Liberation Mono's advance is 1229 of 2048 units: 360 at a height of 600. A height of
  // 100 pixels at 600 dpi is 12 points: five characters are 5 * 360 * 100 / 600 = 300 pixels.
  const TCanvasFont font = MakeFont("Courier New", -100);
  EXPECT_EQ(FontManager().TextWidth(font, "iiiii"), 300);
  EXPECT_EQ(FontManager().TextWidth(font, "WW WW"), 300);
  EXPECT_EQ(FontManager().TextWidth(font, ""), 0);
}

TEST(RpFont, ProportionalWidthsScaleWithTheSize) {
  const int small = FontManager().TextWidth(MakeFont("Arial", -50), "Payroll Register");
  const int large = FontManager().TextWidth(MakeFont("Arial", -100), "Payroll Register");
  EXPECT_NEAR(large, 2 * small, 1);
  EXPECT_LT(FontManager().TextWidth(MakeFont("Arial", -100), "iiii"),
            FontManager().TextWidth(MakeFont("Arial", -100), "WWWW"));
}

TEST(RpFont, SizeAndUnderlineShareACacheEntryBoldDoesNot) {
  const std::size_t before = FontManager().HandlerCount();
  TCanvasFont plain = MakeFont("Times New Roman", -40);
  FontManager().TextWidth(plain, "x");
  TCanvasFont underlined = MakeFont("Times New Roman", -90);
  underlined.SetStyle({false, false, true, false});
  FontManager().TextWidth(underlined, "x");
  EXPECT_EQ(FontManager().HandlerCount(), before + 1);
  TCanvasFont bold = MakeFont("Times New Roman", -40);
  bold.SetStyle({true, false, false, false});
  FontManager().TextWidth(bold, "x");
  EXPECT_EQ(FontManager().HandlerCount(), before + 2);
}

TEST(RpFont, CharactersBeyondLatin1AreMeasuredByTheirOwnWidth) {
  // The euro sign is as wide as a digit in Arial; the width recorded for code 1 (a missing
  // glyph) is another.
  const TCanvasFont font = MakeFont("Arial", -600);
  const int euro = FontManager().TextWidth(font, QString(QChar(0x20AC)));
  EXPECT_EQ(euro, FontManager().TextWidth(font, "0"));
  EXPECT_NE(euro, FontManager().TextWidth(font, QString(QChar(1))));
  // Dashes and quotes the rich-text converter writes measure as themselves too.
  EXPECT_LT(FontManager().TextWidth(font, QString(QChar(0x2013))),
            FontManager().TextWidth(font, QString(QChar(0x2014))));
}

} // namespace
} // namespace qx
