// The canvas renderer's drawing, checked on the pixels of a page image, and the printer
// renderer's coordinates and print jobs through a fake print spooler.

#include "SnapshotFixture.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/RpRenderCanvas.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/snapshot/NdrFormat.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace ndr;
using test::NdrBytes;

// A canvas renderer on a white page image of 100 pixels per inch.
class PageRender : public TRvRenderCanvas {
public:
  // At 100 pixels per inch the page is 8.5 by 11 inches, so a position in inches times 100 is its
  // pixel column or row.
  PageRender() : TRvRenderCanvas(nullptr), Page(850, 1100) {}
  TCanvas& Canvas() override { return Page.Canvas(); }
  int GetXDPI() const override { return 100; }
  int GetYDPI() const override { return 100; }
  // The base class handles the font first; CurrentLogFont is read after it, so LastFont describes
  // the font just set and not the one before.
  void FontChanged(const TCanvasFont& font) override {
    TRvRenderCanvas::FontChanged(font);
    LastFont = CurrentLogFont();
  }
  // QBuffer works on a QByteArray it can write to, hence the local copy. The copy and the buffer
  // live until Render returns.
  void Play(const QByteArray& snapshot) {
    QByteArray data = snapshot;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Render(&buffer);
  }
  // Whatever is not pure white counts, so a pale edge pixel of a smoothed letter is ink too.
  bool Ink(int x, int y) const { return Page.Image().pixel(x, y) != qRgb(255, 255, 255); }
  // The first and last column with ink on a row, or -1.
  std::pair<int, int> InkColumns(int row) const {
    int first = -1, last = -1;
    for (int x = 0; x < Page.Width(); ++x)
      if (Ink(x, row)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  // The first and last row with ink between two columns, or -1.
  std::pair<int, int> InkRows(int left, int right) const {
    // The column right is itself excluded. One inked pixel is enough for a row, so the scan then
    // leaves that row.
    int first = -1, last = -1;
    for (int y = 0; y < Page.Height(); ++y)
      for (int x = left; x < right; ++x)
        if (Ink(x, y)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }
  TBitmap Page;
  TLogFont LastFont;
};

// One page whose state and drawing records the caller appends.
QByteArray OnePage(const std::function<void(NdrBytes&)>& records) {
  // The page has no neighbours, hence the two zero links. The font is a quarter inch high, 25
  // pixels here. The records are played in the order written, so state records must come before
  // the drawing they affect.
  NdrBytes b = test::CurrentJobHeader(1);
  test::AppendPageHeader(b, 0, 0, 1);
  b.B(rcFontName).T("Arial").B(rcFontHeight).F(0.25).F(5);
  records(b);
  b.B(rcEndPage);
  return b.Data;
}

// The corners at 1 and 2 inches are pixels 100 and 200, and the pens of 0.01 and 0.03 inch are 1
// and 3 pixels wide. The wide pen moves the left edge by 3 / 2 = 1 whole pixel: to 101 inside, to
// 99 outside, and not at all when split. Without a pen the fill reaches one column past the
// corner, to 201.
TEST(RpRenderCanvas, RectanglesFollowTheFrameModeAndThePen) {
  const struct {
    TFrameMode Mode;
    TPenStyle Style;
    double PenInches;
    int First, Last;  // ink columns on a row through the middle
  } cases[] = {
      {fmInside, TPenStyle::psSolid, 0.01, 100, 200},
      {fmSplit, TPenStyle::psSolid, 0.01, 100, 200},
      {fmInside, TPenStyle::psInsideFrame, 0.01, 100, 200},
      {fmInside, TPenStyle::psClear, 0.01, 100, 201},
      {fmOutside, TPenStyle::psSolid, 0.01, 100, 202},
      {fmInside, TPenStyle::psSolid, 0.03, 101, 199},
      {fmSplit, TPenStyle::psSolid, 0.03, 100, 200},
      {fmOutside, TPenStyle::psSolid, 0.03, 99, 205},
  };
  for (const auto& c : cases) {
    PageRender r;
    r.Play(OnePage([&](NdrBytes& b) {
      b.B(rcBrushColor).I(clSilver).B(rcBrushStyle).B(0);
      b.B(rcPenStyle).B(int(c.Style)).B(rcPenWidth).F(c.PenInches);
      b.B(rcFrameMode).B(c.Mode);
      b.B(rcRectangle).F(2).F(2).F(1).F(1);  // corners in either order
    }));
    EXPECT_EQ(r.InkColumns(150), std::make_pair(c.First, c.Last))
        << int(c.Mode) << " " << int(c.Style) << " " << c.PenInches;
    // The outline is the pen's colour, the inside the brush's.
    if (c.Style != TPenStyle::psClear) {
      // No record sets the pen's colour, so black is the colour the player starts with. A clear
      // pen leaves the brush's silver at this edge, which is why that case is passed over.
      EXPECT_EQ(r.Page.Image().pixel(c.First, 150), qRgb(0, 0, 0));
    }
    EXPECT_EQ(r.Page.Image().pixel(150, 150), qRgb(192, 192, 192));
  }
}

TEST(RpRenderCanvas, SuperscriptsSitHalfAFontHigherInASmallerFont) {
  const struct {
    int Code;
    int Baseline;  // pixel row just below the text
    int Height;    // logical font height
  } cases[] = {
      {0, 100, -25},
      {rcFontSuperscript, 88, -15},  // 1 - 0.25 / 2 = 0.875 inch; 0.25 / 1.667 inch high
      {rcFontSubscript, 112, -15},
  };
  for (const auto& c : cases) {
    PageRender r;
    r.Play(OnePage([&](NdrBytes& b) {
      if (c.Code != 0) b.B(c.Code).B(1);
      // A text record holds y first, then the text, then x.
      b.B(rcLeftText).F(1).T("H").F(1);
    }));
    EXPECT_EQ(r.LastFont.Height, c.Height) << c.Code;
    // "H" has no descender, so its last inked row is the one just above the baseline.
    EXPECT_EQ(r.InkRows(90, 130).second, c.Baseline - 1) << c.Code;
  }
}

TEST(RpRenderCanvas, TextsNeverFillTheirBackground) {
  PageRender r;
  r.Play(OnePage([](NdrBytes& b) {
    b.B(rcBKColor).I(clRed).B(rcTextBKMode).B(bkOpaque);
    b.B(rcLeftText).F(1).T("Opaque").F(1);
  }));
  bool red = false;
  bool ink = false;
  for (int y = 70; y < 110; ++y)
    for (int x = 100; x < 300; ++x) {
      red = red || r.Page.Image().pixel(x, y) == qRgb(255, 0, 0);
      ink = ink || r.Ink(x, y);
    }
  // Without this check a page with no text at all would pass the check for red as well.
  EXPECT_TRUE(ink);
  EXPECT_FALSE(red);
}

TEST(RpRenderCanvas, BlockTextSpreadsOneWordOverTheWidth) {
  PageRender r;
  // The fields are y, the text, the left edge and the width: the block runs from column 100 to 400
  // on a baseline at row 200. Row 190 therefore cuts through the stems of the letters.
  r.Play(OnePage([](NdrBytes& b) { b.B(rcBlockText).F(2).T("iii").F(1).F(3); }));
  const auto [first, last] = r.InkColumns(190);
  EXPECT_GE(first, 100);
  EXPECT_LE(first, 105);
  // The last letter ends where the width ends.
  EXPECT_GE(last, 393);
  EXPECT_LE(last, 400);
  // Three narrow letters spread apart: ink at the start, middle and end, little between.
  int inked = 0;
  for (int x = 100; x < 400; ++x) inked += r.Ink(x, 190) ? 1 : 0;
  EXPECT_LT(inked, 30);
}

// A LOGFONT has room for 32 characters in the face name, the last one being the terminating null.
// No text is drawn here: the font records alone bring about FontChanged, which fills LastFont.
TEST(RpRenderCanvas, LongFaceNamesAreCutToThirtyOneCharacters) {
  PageRender r;
  const QString name = QString(40, QLatin1Char('N'));
  r.Play(OnePage([&](NdrBytes& b) { b.B(rcFontName).T(name).B(rcFontBold).B(1); }));
  EXPECT_EQ(r.LastFont.FaceName, name.left(31));
  EXPECT_EQ(r.LastFont.Weight, FW_BOLD);
}

// A fill of a surface with its own colour once ran without end (found by the fuzz target).
TEST(RpRenderCanvas, FloodFillsStopAtTheirBorderOrTheirOwnColour) {
  PageRender r;
  // The border fill spreads from (1.5, 1.5) until it meets the black outline, which must survive
  // it. The surface fill spreads over pixels of the given colour; with a white brush on white a
  // filled pixel still matches, so colour alone cannot tell which pixels are done.
  r.Play(OnePage([](NdrBytes& b) {
    b.B(rcBrushStyle).B(int(TBrushStyle::bsClear)).B(rcRectangle).F(1).F(1).F(2).F(2);
    b.B(rcBrushColor).I(clRed).B(rcFloodFill).F(1.5).F(1.5).I(clBlack).I(int(TFillStyle::fsBorder));
    b.B(rcBrushColor).I(clWhite).B(rcFloodFill).F(5).F(5).I(clWhite).I(int(TFillStyle::fsSurface));
  }));
  EXPECT_EQ(r.Page.Image().pixel(150, 150), qRgb(255, 0, 0));
  EXPECT_EQ(r.Page.Image().pixel(100, 150), qRgb(0, 0, 0));
  EXPECT_EQ(r.Page.Image().pixel(300, 300), qRgb(255, 255, 255));
}

class RpRenderPrinterTest : public testing::Test {
protected:
  RpRenderPrinterTest() {
    test::FakePrinter& hp = Spooler->PrinterList[0];
    // The two axes differ in resolution, 1200 and 600 dots per inch, and in margin, 40 and 50
    // dots, so mixing them up changes the results.
    hp.Metrics = {1200, 600, 9600, 6300, 10200, 6600, 40, 50, false};
  }
  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  // The log gains one entry of device settings for each page started, in page order.
  std::vector<TDevMode>& Pages() const { return Spooler->Log->PageSettings; }
  void Print(TRvRenderPrinter& r, const QByteArray& snapshot) {
    QByteArray data = snapshot;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    r.Render(&buffer);
  }
};

TEST_F(RpRenderPrinterTest, PositionsAreShiftedByTheUnprintableMargins) {
  TRvRenderPrinter r(nullptr);
  EXPECT_EQ(r.YI2D(1), 550);  // (1 - 50 / 600) * 600
  // Across, the same rule gives (1 - 40 / 1200) * 1200 = 1160.
  EXPECT_EQ(r.XI2D(1), 1160);
  EXPECT_EQ(r.XDPI(), 1200);
  EXPECT_FALSE(r.Active());
}

TEST_F(RpRenderPrinterTest, TheJobIsSetUpFromTheSnapshot) {
  NdrBytes custom = test::CurrentJobHeader(2);
  // The header fields are overwritten in place. Paper size 256 is DMPAPER_USER, for which the
  // width and length count, in tenths of a millimetre: 1000 by 2000 is 100 by 200 mm.
  custom.PatchW(test::JobField(job::Copies), 2);
  custom.PatchW(test::JobField(job::PaperSize), 256);
  custom.PatchW(test::JobField(job::PaperWidthTenths), 1000);
  custom.PatchW(test::JobField(job::PaperLengthTenths), 2000);
  const qsizetype first = custom.Size();
  custom.B(rcPageHeader).I(0).I(0).I(1).F(8.5).F(11).B(poPortrait).W(2).B(rcEndPage);
  // Page links are byte offsets in the snapshot. Where page 2 starts is known once page 1 is
  // complete, so its forward link is written as 0 and patched here.
  custom.PatchI(first + page::NextPagePos, std::int32_t(custom.Size()));
  custom.B(rcPageHeader).I(std::int32_t(first)).I(0).I(2).F(11).F(8.5).B(poLandScape).W(4);
  custom.B(rcPrintData).T("raw").B(rcEndPage);

  TRvRenderPrinter r(nullptr);
  int pagesDuringPlay = 0;
  r.SetPages(9);
  struct Probe : TRvRenderPrinter {
    using TRvRenderPrinter::TRvRenderPrinter;
    int* Seen = nullptr;
    // Inside the renderer Pages() is its page count, not the fixture's list of settings. This
    // override does not call the base method, yet the spooler's EndPage calls are still expected
    // in the log, so they do not depend on it.
    void EndPage() override { *Seen = Pages(); }
  } probe(nullptr);
  // EndPage writes through this pointer, which starts as null, so it must be set before the job
  // runs.
  probe.Seen = &pagesDuringPlay;
  Print(probe, custom.Data);
  EXPECT_EQ(pagesDuringPlay, 2);
  // The count read from a job header stays with the renderer that played it; this one played
  // nothing and keeps its own.
  EXPECT_EQ(r.Pages(), 9);

  // The number after PassThrough is the length of the raw data: "raw" has 3 bytes.
  EXPECT_THAT(Spooler->Log->Calls,
              testing::ElementsAre("StartDoc Test", "StartPage", "EndPage", "StartPage",
                                   "PassThrough 3", "EndPage", "EndDoc"));
  ASSERT_EQ(Pages().size(), 2u);
  EXPECT_EQ(Pages()[0].PaperSize, DMPAPER_USER);
  EXPECT_EQ(Pages()[0].PaperWidth, 1000);
  EXPECT_EQ(Pages()[0].PaperLength, 2000);
  EXPECT_EQ(Pages()[0].Copies, 2);
  // Orientation and bin follow each page header.
  EXPECT_EQ(Pages()[0].Orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(Pages()[0].DefaultSource, 2);
  EXPECT_EQ(Pages()[1].Orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Pages()[1].DefaultSource, 4);
}

TEST_F(RpRenderPrinterTest, SettingsOfThePrintWindowOverrideTheSnapshots) {
  const QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) { w.PrintXY(1, 1, "x"); });
  TRvRenderPrinter r(nullptr);
  r.IgnoreFileSettings = true;
  r.Copies = 3;
  r.Duplex = dupVertical;
  // The bin is overridden on the global printer device, while copies and duplex are set on the
  // renderer itself.
  GlobalPrinterDevice().SetIgnoreNDRBin(true);
  GlobalPrinterDevice().SetSetupBin(4);
  Print(r, snapshot);
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_EQ(Pages()[0].Copies, 3);
  // dupVertical reaches the device as 2, the value of DMDUP_VERTICAL.
  EXPECT_EQ(Pages()[0].Duplex, 2);
  EXPECT_EQ(Pages()[0].DefaultSource, 4);
  // A snapshot composed with a printer keeps letter paper.
  EXPECT_EQ(Pages()[0].PaperSize, DMPAPER_LETTER);
}

TEST_F(RpRenderPrinterTest, AFailedStartEndsNothingAndReportsTheSpooler) {
  // The fake spooler fails the call named here. The error must reach the caller as EReportPrinter,
  // and both the device and the renderer must be idle again afterwards.
  Spooler->Refuse << "StartDoc";
  TRvRenderPrinter r(nullptr);
  const QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) { w.PrintXY(1, 1, "x"); });
  EXPECT_THROW(Print(r, snapshot), EReportPrinter);
  EXPECT_FALSE(GlobalPrinterDevice().Printing());
  EXPECT_FALSE(r.Rendering());
}

} // namespace
} // namespace qx
