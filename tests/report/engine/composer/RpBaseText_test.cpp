// The composer's text output, tab stops and boxes, fonts, pens and line merging.

#include "RecordingReport.h"

#include "report/engine/composer/RpRPTF.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx {
namespace {

using test::Num;
using test::RecordingReport;

// With no printer the composer works at 600 pixels per inch, and the pixel figures in these tests
// rest on that.
class RpTextTest : public testing::Test {
protected:
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  RecordingReport Report;
};

TEST_F(RpTextTest, TabCharactersWithoutStopsVanish) {
  double widthA = 0;
  Report.Run([&](RecordingReport& r) {
    widthA = r.TextWidth("A");
    r.GotoXY(1, 1);
    r.Print("A\tB");
  });
  // B starts exactly where A ended, at 1 plus the width of A: the tab character splits the text
  // but takes no room.
  EXPECT_EQ(Report.Entries("left"),
            QStringList({"left 1.000 1.000 A", "left " + Num(1 + widthA) + " 1.000 B"}));
}

TEST_F(RpTextTest, PiecesGoToTheStopsInTurnThenToTheCursor) {
  Report.Run([](RecordingReport& r) {
    r.SetTab(2, pjLeft, 0, 0, 0, 0);
    // The box runs from 4 to 5 and its margin of 10 counts hundredths of an inch, so
    // right-justified text ends at 5 - 0.10 = 4.9.
    r.SetTab(4, pjRight, 1, 10, 0, 0);
    r.GotoXY(1, 1);
    r.Print("one\ttwo\tthree\tfour");
  });
  // The entries are gathered by kind, not in drawing order, which is why "four" stands before
  // "three". It goes to the cursor because both stops are used up.
  const QStringList texts = Report.Entries("left") + Report.Entries("right");
  ASSERT_EQ(texts.size(), 4);
  EXPECT_TRUE(texts[0].startsWith("left 1.000 1.000 one"));
  EXPECT_EQ(texts[1], "left 2.000 1.000 two");
  EXPECT_TRUE(texts[2].startsWith("left ") && texts[2].endsWith(" four"));
  EXPECT_EQ(texts[3], "right 4.900 1.000 three");  // box end less its margin
}

TEST_F(RpTextTest, TabJustifyOverridesEveryStop) {
  Report.Run([](RecordingReport& r) {
    r.SetTab(2, pjLeft, 0, 0, 0, 0);
    // The stop itself asks for left justification. With the override the text ends at 2 instead of
    // starting there, as the box has no width.
    r.TabJustify = tjRight;
    r.GotoXY(1, 1);
    r.Print("\tx");
  });
  EXPECT_EQ(Report.Entries("right"), QStringList({"right 2.000 1.000 x"}));
}

TEST_F(RpTextTest, LeftJustifiedTextTabsToFixedStops) {
  double widthA = 0;
  Report.Run([&](RecordingReport& r) {
    r.SetYPos(1);
    // Fixed stops are counted from the given print position; with the default width the first one
    // lies half an inch on, at 1.5.
    r.PrintLeft("\tA", 1);
    // A piece ending exactly on a fixed stop moves on to the following one.
    widthA = r.TextWidth("A");
    r.FixedTabWidth = widthA;
    r.PrintLeft("A\tB", 1);
  });
  EXPECT_EQ(Report.Entries("left"),
            QStringList({"left 1.500 1.000 A", "left 1.000 1.000 A",
                         "left " + Num(1 + 2 * widthA) + " 1.000 B"}));
}

TEST_F(RpTextTest, CharacterJustifiedTextLinesUpOnTheCharacter) {
  Report.Run([](RecordingReport& r) {
    r.SetYPos(1);
    // The text is split in front of the character: "12" ends at 3 and ".50" starts there. Text
    // without the character is treated as all in front and simply ends at 3.
    r.PrintCharJustify("12.50", '.', 3);
    r.PrintCharJustify("1250", '.', 3);
  });
  EXPECT_EQ(Report.Entries("right"),
            QStringList({"right 3.000 1.000 12", "right 3.000 1.000 1250"}));
  EXPECT_EQ(Report.Entries("left"), QStringList({"left 3.000 1.000 .50"}));
}

TEST_F(RpTextTest, PrintTabShortensTheTextToTheStop) {
  Report.Run([](RecordingReport& r) {
    // A box without width leaves no room for any letter, yet an empty text is still sent to the
    // output, so the log keeps an entry for it.
    r.SetTab(1, pjLeft, 0, 0, 0, 0);
    r.SetTab(3, pjLeft, 0.4, 0, 0, 0);
    r.SetYPos(1);
    r.PrintTab("gone");
    r.PrintTab("Wide enough to be cut");
  });
  const QStringList texts = Report.Entries("left");
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], "left 1.000 1.000 ");
  EXPECT_TRUE(texts[1].startsWith("left 3.000 1.000 Wi"));
  EXPECT_LT(texts[1].size(), QString("left 3.000 1.000 Wide enough").size());
}

TEST_F(RpTextTest, TruncateTextKeepsCodeBlocksAndMacroTokensWhole) {
  Report.Run([](RecordingReport& r) {
    const QString bold = QString(RPTFPrefix) + "B1" + RPTFSuffix;
    const QString plain = QString(RPTFPrefix) + "B0" + RPTFSuffix;
    const QString coded = "ab" + bold + "cd" + plain;
    // The closing block goes whole with the last letter; an opening block is never cut.
    EXPECT_EQ(r.TruncateText(coded, r.TextWidth("ab" + bold + "c") + 0.001), "ab" + bold + "c");
    EXPECT_EQ(r.TruncateText(coded, r.TextWidth("ab") + 0.001), "ab" + bold);
    // A text with a macro token comes back uncut even for a hundredth of an inch, and the plain
    // word behind the token stays as well.
    const QString token = QString(QChar(0xFD)) + "$RPCM10 pages";
    EXPECT_EQ(r.TruncateText(token, 0.01), token);
    EXPECT_EQ(r.TruncateText("Payroll", 0), "");
  });
}

TEST_F(RpTextTest, EmptyTextMeasuresOneDevicePixel) {
  Report.Run([](RecordingReport& r) { EXPECT_DOUBLE_EQ(r.TextWidth(""), 1.0 / 600); });
}

TEST_F(RpTextTest, NegativeTabPositionsChainBoxes) {
  Report.SetMarginLeft(0.75);
  Report.Run([](RecordingReport& r) {
    r.SetTab(3, pjLeft, 1, 0, 0, 0);
    // After the reset a negative position starts at the left margin, 0.75, and not at the end of
    // the box at 3. The next one chains on at 0.75 + 1.5 = 2.25. The new stops are numbers 2 and
    // 3, so the reset does not restart the numbering.
    r.ResetTabs();
    r.SetTab(-1, pjLeft, 1.5, 0, 0, 0);
    r.SetTab(-1, pjLeft, 2, 0, 0, 0);
    EXPECT_DOUBLE_EQ(r.GetTab(2)->Pos, 0.75);
    EXPECT_DOUBLE_EQ(r.GetTab(3)->Pos, 2.25);
    EXPECT_DOUBLE_EQ(r.TabStart(3), 2.25);
    EXPECT_DOUBLE_EQ(r.TabEnd(3), 4.25);
    // A number past the last stop is no error: the lookup gives null and the width 0.
    EXPECT_EQ(r.GetTab(4), nullptr);
    EXPECT_EQ(r.TabWidth(9), 0);
  });
}

TEST_F(RpTextTest, BoxShadingComesFromTheStopOrTheDefault) {
  Report.Run([](RecordingReport& r) {
    // This default serves stops whose own shade is 0, such as the first one; the second brings its
    // own 50. At 20 percent black becomes 255 - 51 = 204, which is cc.
    r.SetTabShade(20);
    r.SetTab(1, pjLeft, 1, 0, 0, 0);
    r.SetTab(-1, pjLeft, 1, 0, 0, 50);
    r.SetLineNum(1);
    // NoTabOverride keeps what the stop itself says for that argument, whereas 0 is a real value
    // that replaces it.
    r.Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride);
    r.Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride);
    r.NewLine();
    // The explicit 0 switches shading off for this box despite the default of 20, so two
    // rectangles are logged and not three.
    r.Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, 0);
  });
  const QStringList shades = Report.Entries("tabrect");
  ASSERT_EQ(shades.size(), 2);
  EXPECT_TRUE(shades[0].startsWith("tabrect 1.000")) << shades[0].toStdString();
  EXPECT_TRUE(shades[0].endsWith(" cccccc"));  // black mixed to 20 percent
  EXPECT_TRUE(shades[1].endsWith(" 7f7f7f"));
}

TEST_F(RpTextTest, FinishTabBoxDrawsTheTopEdgeOfEveryBox) {
  Report.Run([](RecordingReport& r) {
    // The 15 asks for lines on all four sides of the box.
    r.SetTab(1, pjLeft, 1, 0, 15, 0);
    r.SetTab(-1, pjLeft, 2, 0, 15, 0);
    r.SetLineNum(2);
    // A width of 0 draws nothing, so only the second call shows in the log.
    r.FinishTabBox(0);
    r.FinishTabBox(-2);
  });
  // One merged line across both boxes, 0.02 inch thick: 12 pixels at 600 dpi.
  const QStringList lines = Report.Entries("line");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("line 4.000 ") && lines[0].endsWith(" w12")) << lines[0].toStdString();
  EXPECT_TRUE(Report.Entries("move")[0].startsWith("move 1.000 "));
}

TEST_F(RpTextTest, BoxBordersOfATableMergeIntoOneLinePerEdge) {
  Report.Run([](RecordingReport& r) {
    r.SetTab(1, pjLeft, 1, 0, 15, 0);
    r.SetTab(-1, pjLeft, 1, 0, 15, 0);
    r.SetTab(-1, pjLeft, 1, 0, 15, 0);
    r.SetLineHeight(0.25);
    r.SetLineNum(1);
    // Nine boxes ask for 36 edges. Edges shared by neighbours fall on each other and those in one
    // line join up, as long as pen and direction agree.
    for (int row = 0; row < 3; ++row) {
      for (int box = 0; box < 3; ++box)
        r.Tab(NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride, NoTabOverride);
      r.NewLine();
    }
  });
  // Four vertical edges and four horizontal ones, each drawn once at the end of the page.
  EXPECT_EQ(Report.Entries("line").size(), 8u);
}

TEST_F(RpTextTest, LineMerging) {
  Report.Run([](RecordingReport& r) {
    r.MoveTo(1, 1);
    r.LineTo(3, 1);
    r.MoveTo(1.5, 1);
    r.LineTo(2, 1);  // inside: nothing new
    r.MoveTo(2.5, 1);
    r.LineTo(4, 1);  // overlaps the end: widens it
    r.MoveTo(1, 2);
    r.LineTo(2, 2);
    r.MoveTo(0.5, 2);
    r.LineTo(3, 2);  // covers the first: replaces it
    r.SetPen(clBlack, TPenStyle::psSolid, 3, TPenMode::pmCopy);
    r.MoveTo(1, 1);
    r.LineTo(2, 1);  // another pen: drawn on its own
    r.MoveTo(0, 0);
    r.LineTo(1, 1);  // diagonal: drawn at once
  });
  // The first log entry, from the start of the page, is skipped. The diagonal was drawn last but
  // is logged first, because straight lines are held until the page ends. Each held line keeps the
  // pen it was drawn with, so the early ones still come out as w1 after the pen has changed to 3.
  EXPECT_EQ(Report.Log.mid(1),
            QStringList({"move 0.000 0.000", "line 1.000 1.000 w3", "move 1.000 1.000",
                         "line 4.000 1.000 w1", "move 0.500 2.000", "line 3.000 2.000 w1",
                         "move 1.000 1.000", "line 2.000 1.000 w3", "endpage"}));
}

TEST_F(RpTextTest, UnbufferedLinesAreDrawnAtOnce) {
  Report.NoBufferLine = true;
  Report.Run([](RecordingReport& r) {
    r.MoveTo(1, 1);
    r.LineTo(2, 1);
  });
  EXPECT_EQ(Report.Log.mid(1), QStringList({"move 1.000 1.000", "line 2.000 1.000 w1", "endpage"}));
}

TEST_F(RpTextTest, PenWidths) {
  Report.Run([](RecordingReport& r) {
    const struct {
      int Width;
      // Positive widths are pixels and negative ones hundredths of an inch, so -1 is 6 pixels.
      // Below -10000 the excess counts ten-thousandths of an inch: 50 gives 3 pixels, and 1, only
      // 0.06 of a pixel, still gives a line one pixel wide.
      int Pixels;
    } cases[] = {{0, 0}, {2, 2}, {-1, 6}, {-10050, 3}, {-10001, 1}, {-100, 600}};
    for (const auto& c : cases) {
      r.SetPen(clBlack, TPenStyle::psSolid, c.Width, TPenMode::pmCopy);
      EXPECT_EQ(r.Canvas().Pen.Width(), c.Pixels) << c.Width;
    }
    // A pen made for the caller knows only hundredths of an inch.
    EXPECT_EQ(r.CreatePen(clBlack, TPenStyle::psSolid, -10050, TPenMode::pmCopy)->Width(), 60300);
    // The missing side follows from the bitmap's 2 to 1 shape: width 2 gives height 1, and height
    // 1 gives width 2.
    TBitmap wide(200, 100);
    EXPECT_DOUBLE_EQ(r.CalcGraphicHeight(2, wide), 1);
    EXPECT_DOUBLE_EQ(r.CalcGraphicWidth(1, wide), 2);
  });
}

TEST_F(RpTextTest, FontRotationAndScripts) {
  Report.Run([](RecordingReport& r) {
    // Angles wrap at a full turn, 450 - 360 = 90, but a negative angle keeps its sign.
    r.SetFontRotation(450);
    EXPECT_EQ(r.FontRotation(), 90);
    r.SetFontRotation(-90);
    EXPECT_EQ(r.FontRotation(), -90);
    // Back to an upright font, because the font built below for comparison has no rotation.
    r.SetFontRotation(0);
    r.SetFont("Arial", 12);
    r.SetSubscript(true);
    // The two scripts exclude each other: turning one on turns the other off.
    r.SetSuperscript(true);
    EXPECT_FALSE(r.Subscript());
    // A superscript font is made 12 / 1.667 points high and its ascent is halved.
    TLogFont log;
    log.FaceName = "Arial";
    log.Height = -int(std::lround(12 / 72.0 / 1.667 * 600));  // 60 pixels
    const TTextMetric small = CreateFontIndirect(log)->Metrics();
    r.SelectRPFont();
    EXPECT_DOUBLE_EQ(r.GetBaseFont().Ascent, small.Ascent / 600.0 / 2);
    r.SelectCanvasFont();
  });
}

TEST_F(RpTextTest, FontsDifferingOnlyInWidthShareAPlatformFont) {
  Report.Run([](RecordingReport& r) {
    r.SetFont("Arial", 11);
    const HFont first = r.FontHandle();
    // The width has no part in choosing the platform font, so the handle is reused; bold does and
    // needs another font.
    r.SetFontWidth(0.1);
    EXPECT_EQ(r.FontHandle(), first);
    r.SetBold(true);
    EXPECT_NE(r.FontHandle(), first);
  });
}

TEST_F(RpTextTest, EachStyleSetterTurnsOnlyItsOwnStyle) {
  const struct {
    void (TBaseReport::*Set)(bool);
    bool (TBaseReport::*Get)() const;
  } styles[] = {{&TBaseReport::SetBold, &TBaseReport::Bold},
                {&TBaseReport::SetItalic, &TBaseReport::Italic},
                {&TBaseReport::SetUnderline, &TBaseReport::Underline},
                {&TBaseReport::SetStrikeout, &TBaseReport::Strikeout}};
  Report.Run([&](RecordingReport& r) {
    for (std::size_t on = 0; on < std::size(styles); ++on) {
      r.SetFont("Arial", 10);
      (r.*styles[on].Set)(true);
      // Reading all four getters catches a setter that also changes a neighbouring style, not only
      // one that does nothing.
      for (std::size_t i = 0; i < std::size(styles); ++i)
        EXPECT_EQ((r.*styles[i].Get)(), i == on) << on << " " << i;
      (r.*styles[on].Set)(false);
      EXPECT_FALSE((r.*styles[on].Get)()) << on;
    }
  });
}

TEST_F(RpTextTest, SetFontMakesTheReportFontFromTheCanvasFont) {
  Report.Run([](RecordingReport& r) {
    r.SetFont("Times New Roman", 10);
    EXPECT_EQ(r.FontName(), "Times New Roman");
    EXPECT_DOUBLE_EQ(r.FontSize(), 10);
    r.SetFont("Times New Roman", 12);
    EXPECT_DOUBLE_EQ(r.FontSize(), 12);
    r.SetItalic(true);
    EXPECT_TRUE(r.GetBaseFont().Italic);
    // Popping must bring back the whole font, italic included, on the canvas as well as in the
    // report. One push allows one pop; the second answers false.
    r.PushFont();
    r.SetFont("Courier New", 8);
    EXPECT_TRUE(r.PopFont());
    EXPECT_EQ(r.FontName(), "Times New Roman");
    EXPECT_TRUE(r.Italic());
    EXPECT_EQ(r.Canvas().Font.Name(), "Times New Roman");
    EXPECT_FALSE(r.PopFont());
  });
}

} // namespace
} // namespace qx
