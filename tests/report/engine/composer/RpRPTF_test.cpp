// In-band format codes, the rich-text converter and the character routines.

#include "RecordingReport.h"

#include "report/engine/composer/RpMBCS.h"
#include "report/engine/composer/RpRPTF.h"

#include "fixtures/FakePrintSystem.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Writes a code text readably: character 1 as "{", 2 as "|", 4 as "}".
QString Show(QString codes) {
  // The text comes in by value, so the caller's codes stay intact. Braces that belong to the text
  // look the same as markers afterwards, as in the Escapes case below.
  codes.replace(RPTFPrefix, QLatin1Char('{'));
  codes.replace(RPTFSeparator, QLatin1Char('|'));
  codes.replace(RPTFSuffix, QLatin1Char('}'));
  return codes;
}

// Reads the readable form back.
QString Codes(QString text) {
  // Every brace and bar becomes a marker, so literal ones cannot be written this way.
  text.replace(QLatin1Char('{'), RPTFPrefix);
  text.replace(QLatin1Char('|'), RPTFSeparator);
  text.replace(QLatin1Char('}'), RPTFSuffix);
  return text;
}

TEST(Rptf, TextLengthCountsCharactersOutsideBlocks) {
  EXPECT_EQ(RptfTextLength(Codes("{B1}abc{B0}")), 3);
  // A block that is never closed runs to the end of the text, so only the two letters before it
  // count.
  EXPECT_EQ(RptfTextLength(Codes("ab{B1|I1")), 2);
  EXPECT_EQ(RptfTextLength("plain"), 5);
}

TEST(Rptf, CommandsAreReadOneByOne) {
  const QString text = Codes("x{B1|N") + RPTFIgnore + Codes("Arial}y");
  // The position is carried from call to call and moves past plain text such as the x. When no
  // command is left, the command is a space and the position lies beyond the end, which is how a
  // reading loop knows to stop.
  int pos = 0;
  QChar command;
  QString param;
  ParseRptfCommand(text, pos, command, param);
  EXPECT_EQ(command, 'B');
  EXPECT_EQ(param, "1");
  ParseRptfCommand(text, pos, command, param);
  EXPECT_EQ(command, 'N');
  EXPECT_EQ(param, "Arial");  // character 3 is dropped
  ParseRptfCommand(text, pos, command, param);
  EXPECT_EQ(command, ' ');
  EXPECT_GT(pos, text.size());
}

TEST(Rptf, RunsSplitAtCodeBlocks) {
  const QString text = Codes("{B1}bold{B0|I1} italic");
  // Splitting starts at 1, not at 0 as above. Each call replaces both results, giving the codes
  // that stand before the run and the run up to the next block.
  int pos = 1;
  QString plain;
  QString codes;
  SplitRptfText(text, pos, plain, codes);
  EXPECT_EQ(plain, "bold");
  EXPECT_EQ(Show(codes), "{B1}");
  SplitRptfText(text, pos, plain, codes);
  EXPECT_EQ(plain, " italic");
  EXPECT_EQ(Show(codes), "{B0|I1}");
}

TEST(Rptf, FormatStatesBuildCodes) {
  // A state with nothing but defaults needs only the reset, and any other adds just what differs
  // from it. The codes follow a fixed order, not the order in which the fields were set.
  EXPECT_EQ(Show(FormatStateToRptf(NewFormatState())), "{R}");
  TFormatState state = NewFormatState();
  state.Style.Bold = true;
  state.Size = 14;
  EXPECT_EQ(Show(FormatStateToRptf(state)), "{R|Z14|B1}");
  state.Para.LeftIndent = 0.25;
  state.Para.Justify = pjCenter;
  state.Name = "Times New Roman";
  state.Style.Color = 255;
  EXPECT_EQ(Show(FormatStateToRptf(state)), "{R|L0.25|NTimes New Roman|Z14|B1|C255|JC}");
  TFormatState parsed = NewFormatState();
  ApplyRptfToFormatState(parsed, FormatStateToRptf(state));
  EXPECT_EQ(parsed.Name, "Times New Roman");
  EXPECT_EQ(parsed.Size, 14);
  EXPECT_EQ(parsed.Style, state.Style);
  EXPECT_EQ(parsed.Para.Justify, pjCenter);
  EXPECT_EQ(parsed.Para.LeftIndent, 0.25);
  // A justification letter outside B, C, L and R changes nothing.
  ApplyRptfToFormatState(parsed, Codes("{JX}"));
  EXPECT_EQ(parsed.Para.Justify, pjCenter);
  // A size that is not a number raises, whereas an unknown justification letter is passed over.
  EXPECT_THROW(ApplyRptfToFormatState(parsed, Codes("{Zbig}")), EConvertError);
}

TEST(Rptf, ParagraphJustification) {
  EXPECT_EQ(RptfParaJustify(Codes("{R}text"), pjRight), pjLeft);
  // Only codes ahead of the text decide, so the later JC is ignored. A reset there means left,
  // whatever the default passed in; with no codes the default stands.
  EXPECT_EQ(RptfParaJustify(Codes("{JB}text{JC}"), pjLeft), pjBlock);
  EXPECT_EQ(RptfParaJustify("text", pjCenter), pjCenter);
}

TEST(Rptf, CharacterRoutinesCountWhatTheUserSees) {
  // The clef takes two UTF-16 units, so the string has four units but three characters. Positions
  // count characters from 1: 0 is treated as 1, a count past the end is cut short, and a start
  // past the end copies or deletes nothing.
  const QString clef = QString::fromUcs4(U"a\U0001D11Eb");
  EXPECT_EQ(CharCopy(clef, 2, 1), QString::fromUcs4(U"\U0001D11E"));
  EXPECT_EQ(CharCopy(clef, 3, 5), "b");
  EXPECT_EQ(CharCopy(clef, 0, 1), "a");
  EXPECT_EQ(CharCopy(clef, 4, 1), "");
  QString text = clef;
  CharDelete(text, 2, 1);
  EXPECT_EQ(text, "ab");
  CharDelete(text, 9, 1);
  EXPECT_EQ(text, "ab");
}

// One conversion, with the expected result in the form Show gives. Name becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct RtfCase {
  const char* Name;
  const char* Rtf;
  const char* Rptf;
};

class RtfConversion : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfConversion, WritesCodesBeforeTheTextThatNeedsThem) {
  // Both sides are decoded as UTF-8 because some expected texts hold characters outside ASCII.
  EXPECT_EQ(Show(RtfToRptf(QString::fromUtf8(GetParam().Rtf))), QString::fromUtf8(GetParam().Rptf));
}

// Codes are gathered into one block before the next text, and a return to all defaults is written
// as R. RTF sizes are half-points, so fs20 gives Z10, and indents are twips, so li720 is 720 /
// 1440 = 0.5 inch. Colour parts are clamped to 0 to 255: red 444444444 becomes 255, green -5
// becomes 0 and blue 256 becomes 255, and 255 + 255 * 65536 = 16711935. Fonts are found by number,
// and the unknown f7 leaves the font as it was.
INSTANTIATE_TEST_SUITE_P(
    Rtf, RtfConversion,
    testing::Values(
        RtfCase{"BoldWord", R"({\rtf1 \b bold\b0 plain})", "{R|B1}bold{R}plain"},
        RtfCase{"SkippedGroups", R"({\rtf1 {\*\generator x}{\info {\title t}}text})", "{R}text"},
        RtfCase{"GroupRestoresFormat", R"({\rtf1 {\b x}y})", "{R|B1}x{R}y"},
        RtfCase{"Paragraphs", R"({\rtf1 one\par two})", "{R}one\r\ntwo"},
        RtfCase{"Escapes", R"({\rtf1 caf\'e9 \{a\\b\}})", "{R}café {a\\b}"},
        RtfCase{"Symbols", R"({\rtf1 a\emdash b\bullet})", "{R}a—b•"},
        RtfCase{"FontAndColourTables",
                R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;})"
                R"(\f1\cf1\fs20 red})",
                "{R|NCourier New|Z10|C255}red"},
        RtfCase{"FontNumbersAreNotPositions",
                R"({\rtf1{\fonttbl{\f2000000000 Courier New;}}\f2000000000 x\f7 y})",
                "{R|NCourier New}xy"},
        RtfCase{"ColourComponentsAreBytes",
                R"({\rtf1{\colortbl;\red444444444\green-5\blue256;}\cf1 x})", "{R|C16711935}x"},
        RtfCase{"NestedBoldAndItalic", R"({\rtf1 a{\b b{\i c}d}e})",
                "{R}a{B1}b{I1}c{I0}d{R}e"},
        RtfCase{"HiddenText", R"({\rtf1 a{\v hidden}b})", "{R}ab"},
        RtfCase{"ParagraphFormat", R"({\rtf1 \qc\li720 centred\par\pard left})",
                "{R|L0.5|JC}centred\r\n{R}left"}),
    [](const testing::TestParamInfo<RtfCase>& info) { return info.param.Name; });

// Damaged rich text (a case the fuzz target keeps): groups nested far deeper than any
// document once took one call level each and overflowed the stack. Formats still come back
// when the groups close, also past the depth whose formats are kept.
TEST(RtfDamaged, DeepNestingConvertsWithoutACrash) {
  const int deep = 100000;
  const QString open(deep, QLatin1Char('{'));
  const QString close(deep, QLatin1Char('}'));
  const struct {
    const char* What;
    QString Rtf;
    QString Rptf;
  } cases[] = {
      {"open braces only", open, ""},
      {"closing braces only", close + "x", "{R}x"},
      {"balanced", "{\\rtf1 a" + open + "\\b x" + close + "y}", "{R}a{B1}x{R}y"},
      {"bold kept within the kept depth", "{\\rtf1 {\\b a" + open + "x" + close + "b}c}",
       "{R|B1}axb{R}c"},
      {"skipped groups", "{\\rtf1 {\\*" + open + "hidden" + close + "}shown}", "{R}shown"},
  };
  // Braces alone give an empty result, since the reset is written only when text follows. Closing
  // braces without a partner are ignored, and bold set at the deepest level still ends when the
  // groups close.
  for (const auto& c : cases) EXPECT_EQ(Show(RtfToRptf(c.Rtf)), c.Rptf) << c.What;
}

class RptfMeasuring : public testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the print system is there before
  // the report is made and outlasts it.
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  test::RecordingReport Report;
};

TEST_F(RptfMeasuring, TabsGoToMultiplesOfTheFixedWidth) {
  Report.Run([](test::RecordingReport& r) {
    const int x = r.Device().TextWidth("X");
    EXPECT_EQ(TabbedTextExtent(r, "\tX", 0), 300 + x);  // half an inch at 600 dpi
    // Stops lie 300 pixels apart. A value of 300 is already on a stop and stays there, while 301
    // moves on to 600.
    EXPECT_EQ(TabbedTextExtent(r, "\tX", 300), 300 + x);
    EXPECT_EQ(TabbedTextExtent(r, "\tX", 301), 600 + x);
  });
}

TEST_F(RptfMeasuring, CodedTextMeasuresRunByRunAndLeavesTheFontAlone) {
  Report.Run([](test::RecordingReport& r) {
    r.SetFont("Arial", 10);
    const double plain = r.TextWidth("Total due");
    const double coded = r.TextWidth(Codes("Total {B1}due{B0}"));
    EXPECT_GT(coded, plain);
    EXPECT_FALSE(r.Bold());
    EXPECT_DOUBLE_EQ(r.FontSize(), 10);
    // The tallest run decides, here the b at 20 points, or 20 / 72 inch. The closing Z8 must not
    // linger: the report's own 10 points are back afterwards.
    EXPECT_DOUBLE_EQ(RptfMaxFontHeight(r, Codes("a{Z20}b{Z8}c")), 20.0 / 72);
    EXPECT_DOUBLE_EQ(r.FontHeight(), 10.0 / 72);
  });
}

// Sizes from the codes are not checked: a font far too large, or of a negative size, must
// still measure and print without leaving the range of the pixel arithmetic.
TEST_F(RptfMeasuring, FontsOfAnySizeMeasureWithinRange) {
  Report.Run([](test::RecordingReport& r) {
    const QString run(3000, QLatin1Char('W'));
    // The text is 6000 letters wide at an enormous size. If the sum overflowed, it could turn
    // negative and fail the comparison below.
    const double huge = r.TextWidth(Codes("{Z1e9}") + run + Codes("{B1}") + run);
    EXPECT_GT(huge, r.TextWidth(run));
    for (const char* codes : {"{Z-1e300}down", "{Z1e300}up"}) {
      r.Print(Codes(codes));
      EXPECT_GT(r.TextWidth(Codes(codes)), 0) << codes;
    }
    // Nothing is compared here; the test is that setting these sizes and printing afterwards
    // returns normally.
    r.SetFontSize(-1e12);
    r.SetFontSize(1e12);
    r.Print("plain");
  });
}

TEST_F(RptfMeasuring, ApplyingCodesSetsTheReportFont) {
  Report.Run([](test::RecordingReport& r) {
    r.SetFont("Times New Roman", 9);
    r.SetItalic(true);
    // Commands in a block apply from left to right: R brings back Arial 12 and clears italic, and
    // then B1 turns bold on. In the other order the reset would undo the bold.
    ApplyRptfCommands(r, Codes("{R|B1}"));
    EXPECT_EQ(r.FontName(), "Arial");
    EXPECT_DOUBLE_EQ(r.FontSize(), 12);
    EXPECT_TRUE(r.Bold());
    EXPECT_FALSE(r.Italic());
    r.SetFont("Times New Roman", 9);
    r.SetUnderline(true);
    // Letter case matters: the small r clears the styles but keeps the font's name and size.
    ApplyRptfCommands(r, Codes("{r}"));
    EXPECT_EQ(r.FontName(), "Times New Roman");
    EXPECT_DOUBLE_EQ(r.FontSize(), 9);
    EXPECT_FALSE(r.Underline());
    ApplyRptfCommands(r, Codes("{Ahttp://example.com}"));
    EXPECT_EQ(r.HyperLink(), "http://example.com");
    // An A without an address ends the link, so MakeLink puts one after its text.
    ApplyRptfCommands(r, Codes("{A}"));
    EXPECT_EQ(r.HyperLink(), "");
    EXPECT_EQ(Show(r.MakeLink("site", "x")), "{Ax}site{A}");
  });
}

} // namespace
} // namespace qx
