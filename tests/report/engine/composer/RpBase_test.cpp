// The page composer's state, units, cursor, columns and page cycle, through a composer
// that writes down what it is asked to draw.

#include "RecordingReport.h"

#include "fixtures/FakePrintSystem.h"
#include "report/engine/composer/RpPrinterDevice.h"

#include <gtest/gtest.h>

#include <climits>

namespace qx {
namespace {

using test::Num;
using test::RecordingReport;

class RpBaseTest : public testing::Test {
protected:
  // No printer: the composer uses its own sheet of 8.5 by 11 inches.
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
};

TEST_F(RpBaseTest, UnitsFactorChoosesTheUnits) {
  RecordingReport report;
  const struct {
    // The rows depend on their order: 0 and -2 are refused and leave the units and factor of the
    // row before, user units at 10. A factor that belongs to a known unit selects that unit.
    double Factor;
    TPrintUnits Units;
    double Expected;
  } cases[] = {{25.4, unMM, 25.4}, {10, unUser, 10}, {0, unUser, 10}, {-2, unUser, 10},
               {72, unPoint, 72},  {1, unInch, 1}};
  for (const auto& c : cases) {
    report.SetUnitsFactor(c.Factor);
    EXPECT_EQ(report.Units(), c.Units) << c.Factor;
    EXPECT_EQ(report.UnitsFactor(), c.Expected) << c.Factor;
  }
  report.SetUnits(unCM);
  EXPECT_EQ(report.UnitsFactor(), 2.54);
  // Converting to inches divides by the factor, so 2.54 centimetres make one inch.
  EXPECT_DOUBLE_EQ(report.XU2I(2.54), 1.0);
}

TEST_F(RpBaseTest, MarginsPlaceTheSectionOnTheSheet) {
  RecordingReport report;
  report.SetMarginLeft(0.75);
  report.SetMarginRight(0.5);
  report.SetMarginTop(1);
  report.SetMarginBottom(1);
  EXPECT_DOUBLE_EQ(report.SectionLeft(), 0.75);
  EXPECT_DOUBLE_EQ(report.SectionRight(), 8.0);
  EXPECT_DOUBLE_EQ(report.SectionBottom(), 10.0);
  EXPECT_DOUBLE_EQ(report.MarginRight(), 0.5);
  report.SetUnits(unMM);
  // Margins are taken in the current units: 25.4 millimetres are one inch, which leaves 8.5 - 1 =
  // 7.5 inches, read back in millimetres.
  report.SetMarginRight(25.4);
  EXPECT_DOUBLE_EQ(report.SectionRight(), 7.5 * 25.4);
}

TEST_F(RpBaseTest, DevicePixelsIncludeOriginAndScale) {
  RecordingReport report;
  report.Run([](RecordingReport& r) {
    EXPECT_EQ(r.XDPI(), 600);
    EXPECT_EQ(r.XI2D(1.5), 900);
    // The origin is added before converting to pixels, (1.5 + 0.5) * 600 = 1200, and the way back
    // takes it off again.
    r.SetOriginX(0.5);
    EXPECT_EQ(r.XI2D(1.5), 1200);
    EXPECT_DOUBLE_EQ(r.XD2I(1200), 1.5);
    // The scale is a percentage: 2 inches at 50 percent are 2 * 600 / 2 = 600 pixels.
    r.SetScaleY(50);
    EXPECT_EQ(r.YI2D(2), 600);
  });
}

TEST_F(RpBaseTest, LinesLeftCountsTheCurrentLine) {
  RecordingReport report;
  report.SetMarginBottom(1);  // section bottom at 10 inches
  report.Run([](RecordingReport& r) {
    r.SetLineHeight(0.25);
    // A line whose bottom lies exactly on the section bottom still fits and counts as one. From
    // 9.5 there is room for the bottoms 9.5, 9.75 and 10, which makes three; a ten-thousandth too
    // low leaves none.
    r.SetFontBottom(10.0);
    EXPECT_EQ(r.LinesLeft(), 1);
    r.SetFontBottom(9.5);
    EXPECT_EQ(r.LinesLeft(), 3);
    r.SetFontBottom(10.0001);
    EXPECT_EQ(r.LinesLeft(), 0);
    EXPECT_EQ(r.ColumnLinesLeft(), 0);
  });
}

TEST_F(RpBaseTest, SoftLineFlowsIntoTheNextColumnThenBelowTheSection) {
  RecordingReport report;
  report.SetMarginTop(1);
  // The sheet is 11 inches high, so the section ends at 3 and runs from 1 to 3.
  report.SetMarginBottom(8);  // a section of two inches
  int newColumns = 0;
  int endOfSection = 0;
  report.OnNewColumn = [&](TComponent*) { ++newColumns; };
  report.OnEndOfSection = [&](TComponent*) { ++endOfSection; };
  report.Run([&](RecordingReport& r) {
    r.SetLineHeight(0.5);
    r.SetColumns(2, 0.5);
    r.SetLineNum(1);  // four lines fit: bottoms at 1.5, 2, 2.5 and 3
    // Starts the count afresh, so that only the change of column made by SoftLine is measured.
    newColumns = 0;
    for (int i = 0; i < 3; ++i) r.SoftLine();
    EXPECT_EQ(r.ColumnNum(), 1);
    EXPECT_EQ(r.LinesLeft(), 1);
    EXPECT_EQ(endOfSection, 1);  // the fourth line's bottom is the section bottom
    r.SoftLine();
    EXPECT_EQ(r.ColumnNum(), 2);
    EXPECT_EQ(r.LineNum(), 1);
    EXPECT_EQ(newColumns, 1);
    EXPECT_DOUBLE_EQ(r.XPos(), r.SectionLeft() + 4.5);  // (8.5 + 0.5) / 2 apart
    for (int i = 0; i < 4; ++i) r.SoftLine();
    EXPECT_EQ(r.ColumnNum(), 2);  // the last column goes on below the section
    EXPECT_GT(r.LineBottom(), r.SectionBottom());
    EXPECT_EQ(endOfSection, 3);
  });
}

TEST_F(RpBaseTest, ColumnGeometry) {
  RecordingReport report;
  report.SetMarginLeft(0.5);
  report.SetMarginRight(0.5);  // a 7.5-inch section
  report.Run([](RecordingReport& r) {
    // Two gaps of 0.25 leave 7 inches for three columns, 2.3333 each. The second column therefore
    // starts 2.3333 + 0.25 = 2.5833 after the first.
    r.SetColumns(3, 0.25);
    EXPECT_NEAR(r.ColumnWidth(), 2.3333, 1e-4);
    r.SetColumnNum(2);
    EXPECT_NEAR(r.ColumnStart(), 0.5 + 2.5833, 1e-4);
    EXPECT_NEAR(r.ColumnEnd(), 0.5 + 2.5833 + 2.3333, 1e-4);
    r.SetColumnWidth(8, 0.5);  // wider than the section
    EXPECT_EQ(r.Columns(), 0);
    // Without any columns there is no next one to go to, so the call starts a new page.
    r.NewColumn();
    EXPECT_EQ(r.CurrentPage(), 2);
  });
}

// Counts of lines and columns stay whole numbers within range whatever the sizes: a tiny
// line height or column width saturates, a section without width holds one column.
TEST_F(RpBaseTest, LineAndColumnCountsOfOddSizes) {
  RecordingReport report;
  report.SetMarginBottom(1);
  report.Run([](RecordingReport& r) {
    r.SetLineHeight(1e-12);
    r.SetLineNum(1);
    EXPECT_EQ(r.LinesLeft(), INT_MAX);
    r.SetLineHeight(0.001);
    // Lines of 0.001 inch number in the thousands for one column; times a million columns, the sum
    // passes the largest int, about 2.1 billion, and must stop there instead of wrapping.
    r.SetColumns(1000000, 0);
    r.SetLineNum(1);
    EXPECT_EQ(r.ColumnLinesLeft(), INT_MAX);

    const struct {
      // Left and Right are distances from the two edges of the 8.5-inch sheet, so 5 and 5 put the
      // right side at 3.5, before the left side at 5.
      double Left, Right, Width;
      int Columns;
    } cases[] = {
        {4.25, 4.25, 0, 1},           // no section width: the one column is the section
        {0, 0, 1e-12, INT_MAX},       // more columns than an int counts
        {5, 5, 1, 0},                 // margins past each other: nothing fits
    };
    for (const auto& c : cases) {
      r.SetSectionLeft(c.Left);
      r.SetSectionRight(8.5 - c.Right);
      r.SetColumnWidth(c.Width, 0);
      EXPECT_EQ(r.Columns(), c.Columns) << c.Left << " " << c.Width;
      // Even where nothing fits, the count of remaining lines must not turn negative.
      EXPECT_GE(r.ColumnLinesLeft(), 0) << c.Left << " " << c.Width;
    }
  });
}

TEST_F(RpBaseTest, SavedPositions) {
  RecordingReport report;
  report.Run([](RecordingReport& r) {
    r.GotoXY(1, 2);
    // The three refused calls answer false and leave the cursor at (1, 2), which the saves below
    // then store.
    EXPECT_FALSE(r.RestorePos(3));
    EXPECT_FALSE(r.PopPos());
    EXPECT_FALSE(r.SavePos(11));
    EXPECT_TRUE(r.SavePos(3));
    // Numbered places and the stack are separate: restoring place 3 does not use up the pushed
    // position, which is popped afterwards.
    EXPECT_TRUE(r.PushPos());
    r.GotoXY(4, 5);
    EXPECT_TRUE(r.RestorePos(3));
    EXPECT_DOUBLE_EQ(r.XPos(), 1);
    r.GotoXY(4, 5);
    EXPECT_TRUE(r.PopPos());
    EXPECT_DOUBLE_EQ(r.YPos(), 2);
  });
}

TEST_F(RpBaseTest, EndPageHandlersRunLastAddedFirstThenTheLines) {
  RecordingReport report;
  // The second argument only identifies whose handler this is. The two handlers need different
  // addresses so that one can be removed later without the other.
  report.AddReportEvent(reEndPage, &report.Log, [&](TComponent*) { report.Log.append("first"); });
  report.AddReportEvent(reEndPage, &report, [&](TComponent*) { report.Log.append("second"); });
  report.Run([](RecordingReport& r) {
    r.MoveTo(1, 1);
    r.LineTo(2, 1);
  });
  // The held lines are written after the handlers have run and just before the page is closed.
  const QStringList tail = report.Log.mid(report.Log.size() - 5);
  EXPECT_EQ(tail, QStringList({"second", "first", "move 1.000 1.000", "line 2.000 1.000 w1",
                               "endpage"}));
  report.Log.clear();
  report.RemoveReportEvent(reEndPage, &report);
  // A second run shows that a handler which was not removed stays registered from one run to the
  // next.
  report.Run([](RecordingReport&) {});
  EXPECT_EQ(report.Entries("second").size(), 0);
  EXPECT_EQ(report.Entries("first").size(), 1);
}

TEST_F(RpBaseTest, UnselectedPagesProduceNothingAndAreNotCounted) {
  RecordingReport report;
  report.SetSelection("2");
  report.Run([](RecordingReport& r) {
    for (int page = 1; page <= 3; ++page) {
      r.PrintXY(1, 1, QStringLiteral("Page %1").arg(page));
      if (page < 3) r.NewPage();
    }
    // The page number counts every page, selected or not, whereas JobPages counts just the single
    // page that was really produced.
    EXPECT_EQ(r.CurrentPage(), 3);
    EXPECT_EQ(r.JobPages, 1);
  });
  EXPECT_EQ(report.Entries("left"), QStringList({"left 1.000 1.000 Page 2"}));
}

TEST_F(RpBaseTest, AbortEndsTheDrawingQuietlyAndTheRunFinishes) {
  RecordingReport report;
  bool afterPrint = false;
  report.OnAfterPrint = [&](TComponent*) { afterPrint = true; };
  report.Run([](RecordingReport& r) {
    r.PrintXY(1, 1, "before");
    // No exception reaches the caller of Run. OnAfterPrint still comes and the report is no longer
    // printing, so work tied to that event is done for an aborted job too.
    r.Abort();
    r.PrintXY(1, 2, "after");
  });
  EXPECT_TRUE(afterPrint);
  EXPECT_FALSE(report.Printing());
  EXPECT_EQ(report.Entries("left").size(), 1);
}

TEST_F(RpBaseTest, AbortPageReusesThePageNumber) {
  RecordingReport report;
  report.Run([](RecordingReport& r) {
    // This reaches page 2 and the first AbortPage gives the number back, so the last NewPage is
    // page 2 again. Giving it back twice would make that page 1.
    r.NewPage();
    r.AbortPage();
    r.PrintXY(1, 2, "dropped");
    r.AbortPage();  // already invalid: the number goes back only once
    r.NewPage();
    EXPECT_EQ(r.CurrentPage(), 2);
  });
  EXPECT_EQ(report.Entries("left").size(), 0);
}

TEST_F(RpBaseTest, OrientationSetDuringARunTurnsTheNextSheet) {
  RecordingReport report;
  report.SetOrientation(poPortrait);
  report.Run([](RecordingReport& r) {
    // The page in progress keeps its size; the change waits for NewPage, which then swaps width
    // and height.
    r.SetOrientation(poLandScape);
    EXPECT_DOUBLE_EQ(r.PageWidth(), 8.5);
    r.NewPage();
    EXPECT_DOUBLE_EQ(r.PageWidth(), 11);
    EXPECT_DOUBLE_EQ(r.PageHeight(), 8.5);
    r.SetOrientation(poDefault);
    r.NewPage();
    EXPECT_DOUBLE_EQ(r.PageWidth(), 8.5);
  });
  // Between portrait and default nothing turns.
  report.SetOrientation(poPortrait);
  EXPECT_DOUBLE_EQ(report.PageWidth(), 8.5);
}

TEST_F(RpBaseTest, PaperAndPrinterSettingsWithoutPrinters) {
  RecordingReport report;
  // A width of 0 is accepted and leaves the sheet at its 8.5 inches.
  EXPECT_TRUE(report.SetPaperSize(0, 0, 11));
  EXPECT_DOUBLE_EQ(report.PageWidth(), 8.5);
  EXPECT_TRUE(report.SetPaperSize(0, 8.5, 14));
  EXPECT_DOUBLE_EQ(report.PageHeight(), 14);
  // An index that matches no printer is stored as -1, and the device name is then empty.
  report.SetPrinterIndex(-2);
  EXPECT_EQ(report.PrinterIndex(), -1);
  EXPECT_EQ(report.DeviceName(), "");
  report.SetCopies(3);
  EXPECT_EQ(report.Copies(), 3);
}

TEST_F(RpBaseTest, RefusalsOutsideAndDuringARun) {
  RecordingReport report;
  const struct {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  } idle[] = {
      {"NewPage", [&] { report.NewPage(); }, "Invalid method call.  ReportPrinter is not printing."},
      {"Tab", [&] { report.Tab(0, 0, 0, 0, 0); }, "Invalid method call.  ReportPrinter is not printing."},
  };
  for (const auto& c : idle) {
    // The message is compared as well as the type, so the call is caught by hand; a call that does
    // not throw is reported as a failure.
    try {
      c.Call();
      ADD_FAILURE() << c.Name;
    } catch (const EReportPrinter& e) {
      EXPECT_EQ(e.message(), c.Message) << c.Name;
    }
  }
  report.Run([](RecordingReport& r) {
    // Copies and printer setup are fixed once a run has begun, and a run cannot be started inside
    // another.
    EXPECT_THROW(r.SetCopies(2), EReportPrinter);
    EXPECT_THROW(r.ResetPrinter(), EReportPrinter);
    EXPECT_THROW(r.Start(), EReportPrinter);
  });
}

TEST_F(RpBaseTest, PrinterSettingsReachThePrinter) {
  // Takes the place of the fixture's empty print system for this test. It has to be set up before
  // the report is built, and it outlives the report.
  test::ScopedPrintSystem printers(test::TwoPrinters());
  RecordingReport report(false);
  EXPECT_FALSE(report.NoPrinters());
  EXPECT_EQ(report.PrinterIndex(), 0);
  EXPECT_EQ(report.DeviceName(), "HP LaserJet");
  // Part of a name is enough and case does not matter, so "copier" finds "Office Copier".
  EXPECT_TRUE(report.SelectPrinter("copier"));
  EXPECT_EQ(report.DeviceName(), "Office Copier");
  report.SetCopies(4);
  // The setting lands in the shared printer device, not only in this report.
  EXPECT_EQ(GlobalPrinterDevice().Copies(), 4);
  // The printable width plus the unprintable strips: 2400 / 300 + 2 * 75 / 300.
  EXPECT_DOUBLE_EQ(report.PageWidth(), 8.5);
  EXPECT_DOUBLE_EQ(report.LeftWaste(), 0.25);
  // The margin is measured from the edge of the sheet, not from the printable area: 8.5 - 0.5 = 8.
  report.SetMarginRight(0.5);
  EXPECT_DOUBLE_EQ(report.SectionRight(), 8.0);
}

} // namespace
} // namespace qx
