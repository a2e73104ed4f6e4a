/*
 * Pins down the small helpers under the report engine: colour shading, character sets, the fixed
 * version string, the link between format states, the paper table, text search and translated
 * messages. Each test calls its helpers directly, with no print run. The one piece of global state
 * changed here is TranslateTextProc, which its test puts back.
 */
#include "report/engine/RpDefine.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RpDefine, ShadeColorMixesTowardsWhite) {
  const TColor color = RGB(100, 0, 200);
  const struct {
    // At 50 percent a channel lands halfway to 255 and the half is dropped: 100 gives 177.5, kept
    // as 177. Anything above 100 percent counts as 100.
    int Percent;
    TColor Expected;
  } cases[] = {{0, clWhite}, {50, RGB(177, 127, 227)}, {100, color}, {200, color}};
  for (const auto& c : cases)
    EXPECT_EQ(ShadeColor(color, std::uint8_t(c.Percent)), c.Expected) << c.Percent;
  // A system colour is mixed from its RGB value.
  EXPECT_EQ(ShadeColor(clWindowText, 100), clBlack);
}

TEST(RpDefine, CharsetsForLocaleAndCodePage) {
  for (int charset : {0, 2, 128, 204, 238}) EXPECT_EQ(CharsetForLocale(charset), charset);
  EXPECT_EQ(CharsetFromCodePage(1251), 204);
  EXPECT_EQ(CharsetFromCodePage(932), 128);
  EXPECT_EQ(CharsetFromCodePage(1252), DEFAULT_CHARSET);
  EXPECT_EQ(CharsetFromCodePage(437), DEFAULT_CHARSET);
}

TEST(RpDefine, VersionIsFixed) {
  TRpComponent component(nullptr);
  component.SetVersion("1.0");
  EXPECT_EQ(component.Version(), "12.0.1 (X64)");
}

TEST(RpDefine, FormatStateAssignSharesThePreviousLink) {
  TFormatState outer;
  TFormatState source;
  source.Prev = &outer;
  source.Size = 14;
  TFormatState copy;
  // Assign copies the pointer itself, so both states refer to the same outer state and it must
  // outlive them.
  copy.Assign(source);
  EXPECT_EQ(copy.Prev, &outer);
  EXPECT_EQ(copy.Size, 14);
}

TEST(RpDefine, PaperTable) {
  ASSERT_EQ(PaperSizeTable().size(), 43u);
  const TPaperSizeName* custom = FindPaperSize(256);
  ASSERT_NE(custom, nullptr);
  EXPECT_STREQ(custom->Name, "Custom");
  EXPECT_EQ(custom->Width, 0);
  EXPECT_EQ(custom->Height, 0);
  const TPaperSizeName* a4 = FindPaperSize(9);
  ASSERT_NE(a4, nullptr);
  // Sizes are held in inches, hence the division of the millimetres by 25.4.
  EXPECT_DOUBLE_EQ(a4->Width, 210 / 25.4);
  EXPECT_DOUBLE_EQ(a4->Height, 297 / 25.4);
  EXPECT_STREQ(FindPaperSize(29)->Name, "C3 Envelope,  324- by 458-millimeters");
  EXPECT_EQ(FindPaperSize(42), nullptr);
}

TEST(RpDefine, TextHelpers) {
  // Positions count from 1, and 0 means not found; this search minds case, while the comparison
  // below does not.
  EXPECT_EQ(FindTextPos("lo", "Hello"), 4);
  EXPECT_EQ(FindTextPos("LO", "Hello"), 0);
  EXPECT_EQ(CompareTextIgnoreCase("abc", "ABC"), 0);
  EXPECT_LT(CompareTextIgnoreCase("abc", "abd"), 0);
}

TEST(RpDefine, TranslationHookTranslatesRefusals) {
  // The hook is global: left in place, it would put brackets round the messages that later tests
  // compare.
  const TTranslateTextProc saved = TranslateTextProc;
  TranslateTextProc = [](QString& result, const QString& source) { result = "[" + source + "]"; };
  EXPECT_EQ(MsgNotPrinting(), "[Invalid method call.  ReportPrinter is not printing.]");
  TranslateTextProc = saved;
  EXPECT_EQ(MsgCanvasNotActive(), "Error!  Canvas not yet active.");
}

} // namespace
} // namespace qx
