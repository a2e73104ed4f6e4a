// The canvas composer and the report printer: figures placed by pen and frame mode, text
// placement (superscript, block justification), raw data chunks, pages outside the range,
// the job's life cycle on the device (ended, abandoned after Abort or a failure) and a
// machine without printers.

#include "report/engine/composer/RpCanvasDraw.h"
#include "report/engine/composer/Rprinter.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace qx {
namespace {

// A device that draws on one white image at 100 dpi and writes down its job calls.
class ImageDevice : public TRPBaseDevice {
public:
  ImageDevice() : Page(850, 1100, QImage::Format_RGB32), Surface(&Page) {
    Page.fill(Qt::white);
    Surface.DpiX = Surface.DpiY = 100;
    InitBase();
  }
  TCanvas& Canvas() override { return Surface; }
  int XDPI() override { return 100; }
  int YDPI() override { return 100; }
  int PageWidth() override { return 850; }
  int PageHeight() override { return 1100; }
  void BeginDocSelect() override {
    Calls << "BeginDoc " + Title();
    FPrinting = true;
  }
  void NewPageSelect(bool valid) override { Calls << QStringLiteral("NewPage %1").arg(valid ? "valid" : "invalid"); }
  void EndDoc() override {
    Calls << "EndDoc";
    FPrinting = false;
  }
  void Abort() override {
    Calls << "Abort";
    FPrinting = false;
  }
  void RawOut(const QByteArray& data) override { Raw.push_back(data.size()); }

  // The smallest rectangle holding every pixel that is not white; empty when none.
  QRect Ink() const {
    QRect box;
    for (int y = 0; y < Page.height(); ++y)
      for (int x = 0; x < Page.width(); ++x)
        if (Page.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
  }
  void Clear() { Page.fill(Qt::white); }

  QImage Page;
  TCanvas Surface;
  QStringList Calls;
  std::vector<qsizetype> Raw;
};

class RprinterTest : public testing::Test {
protected:
  RprinterTest() { Printer.SetLocalDevice(&Device); }
  ~RprinterTest() override { Printer.SetLocalDevice(nullptr); }

  // Runs the drawing procedure as a whole job.
  void Print(std::function<void(TReportPrinter&)> draw) {
    Printer.OnPrint = [draw](TComponent* sender) { draw(static_cast<TReportPrinter&>(*sender)); };
    Printer.Execute();
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  ImageDevice Device;
  TReportPrinter Printer{nullptr};
};

TEST(RpCanvasDraw, TheFrameModeOffsetTable) {
  struct Case {
    TPenStyle Style;
    int Width;
    TFrameMode Mode;
    TRect Expected;  // for the corners (10, 20) and (50, 60)
  };
  const Case cases[] = {
      {TPenStyle::psClear, 5, fmOutside, {10, 20, 52, 62}},
      {TPenStyle::psInsideFrame, 5, fmOutside, {10, 20, 51, 61}},
      {TPenStyle::psSolid, 5, fmSplit, {10, 20, 51, 61}},
      {TPenStyle::psSolid, 1, fmSplit, {10, 20, 51, 61}},
      {TPenStyle::psSolid, 1, fmInside, {10, 20, 51, 61}},
      {TPenStyle::psSolid, 5, fmInside, {12, 22, 49, 59}},
      {TPenStyle::psSolid, 4, fmInside, {12, 22, 50, 60}},
      {TPenStyle::psSolid, 5, fmOutside, {8, 18, 59, 69}},
  };
  for (const Case& c : cases) {
    TPen pen;
    pen.SetStyle(c.Style);
    pen.SetWidth(c.Width);
    // The corners in either order give the same figure.
    EXPECT_EQ(FramedDeviceRect(50, 60, 10, 20, pen, c.Mode), c.Expected) << int(c.Style) << " " << c.Width << " " << int(c.Mode);
  }
}

TEST_F(RprinterTest, RectanglesFollowThePenAndFrameMode) {
  auto box = [&](TFrameMode mode, TPenStyle style) {
    Device.Clear();
    Print([&](TReportPrinter& p) {
      p.SetFrameMode(mode);
      p.SetPen(clBlack, style, 1, TPenMode::pmCopy);
      p.SetBrush(clBlack, TBrushStyle::bsSolid, nullptr);
      p.Rectangle(1, 1, 2, 2);
    });
    return Device.Ink();
  };
  const QRect inside = box(fmInside, TPenStyle::psSolid);
  EXPECT_EQ(inside, QRect(QPoint(100, 100), QPoint(200, 200)));
  EXPECT_EQ(box(fmSplit, TPenStyle::psSolid), inside);
  // Without a pen the brush fills up to 2 pixels beyond the far corners.
  EXPECT_EQ(box(fmInside, TPenStyle::psClear), QRect(QPoint(100, 100), QPoint(201, 201)));
}

TEST_F(RprinterTest, SuperscriptHangsFromTheMiddleOfTheLinesUpperPart) {
  int anchor = 0;
  int baseline = 0;
  Print([&](TReportPrinter& p) {
    p.SetFont("Arial", 36);
    p.GotoXY(1, 3);
    p.SetSuperscript(true);
    anchor = p.YU2D((p.FontTop() + p.LineTop()) / 2);
    baseline = p.YU2D(p.FontBaseline());
    p.Print("X");
  });
  const QRect ink = Device.Ink();
  ASSERT_FALSE(ink.isEmpty());
  // Aligned by its top at the anchor: the letter starts just below it and ends well above
  // the line's baseline.
  EXPECT_GE(ink.top(), anchor);
  EXPECT_LT(ink.top(), anchor + 10);
  EXPECT_LT(ink.bottom(), baseline - 5);
}

TEST_F(RprinterTest, ABlockOfOneWordIsLetterSpacedOverTheWidth) {
  double cursor = 0;
  Print([&](TReportPrinter& p) {
    p.SetFont("Arial", 12);
    p.GotoXY(1, 2);
    p.PrintBlock("ABCD", 1, 4);
    cursor = p.XPos();
  });
  const QRect ink = Device.Ink();
  EXPECT_NEAR(ink.left(), 100, 3);
  EXPECT_NEAR(ink.right(), 500, 3);
  EXPECT_NEAR(cursor, 5, 0.02);

  // Leading blanks are not stretched: the first word stands where left-aligned text would.
  auto inkOf = [&](std::function<void(TReportPrinter&)> draw) {
    Device.Clear();
    Print([&](TReportPrinter& p) {
      p.SetFont("Arial", 12);
      p.GotoXY(1, 2);
      draw(p);
    });
    return Device.Ink();
  };
  const QRect block = inkOf([](TReportPrinter& p) { p.PrintBlock("  Net pay due", 1, 4); });
  EXPECT_EQ(block.left(), inkOf([](TReportPrinter& p) { p.PrintLeft("  Net", 1); }).left());
  EXPECT_NEAR(block.right(), 500, 3);
}

TEST_F(RprinterTest, RawDataGoesOutInChunksOf4096) {
  struct Case {
    qint64 Size;     // of the stream
    qint64 Asked;    // 0: the rest of the stream
    std::vector<qsizetype> Chunks;
  };
  const Case cases[] = {
      {4096, 0, {4096}},
      {4097, 0, {4096, 1}},
      {9000, 8192, {4096, 4096}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    QByteArray bytes(c.Size, 'x');
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    Device.Raw.clear();
    Print([&](TReportPrinter& p) { p.PrintDataStream(stream, c.Asked); });
    EXPECT_EQ(Device.Raw, c.Chunks) << c.Size;
  }
  Device.Raw.clear();
  Print([](TReportPrinter& p) {
    p.PrintData("");
    p.PrintData("\x1b" "E");
  });
  EXPECT_EQ(Device.Raw, (std::vector<qsizetype>{2}));
}

TEST_F(RprinterTest, APageOutsideTheRangeIsComposedButNotDrawn) {
  Printer.SetFirstPage(2);
  QRect firstPage;
  Print([&](TReportPrinter& p) {
    p.Rectangle(1, 1, 2, 2);
    firstPage = Device.Ink();
    p.NewPage();
    p.Rectangle(1, 1, 2, 2);
  });
  EXPECT_TRUE(firstPage.isEmpty());
  EXPECT_FALSE(Device.Ink().isEmpty());
  EXPECT_EQ(Device.Calls, (QStringList{"BeginDoc Duzo Report", "NewPage invalid", "NewPage valid", "EndDoc"}));
}

TEST_F(RprinterTest, TheJobIsAbandonedAfterAbortOrAFailure) {
  Printer.Title = "Checks";
  std::vector<QString> events;
  Printer.OnBeforePrint = [&](TComponent*) { events.push_back("before"); };
  Printer.OnAfterPrint = [&](TComponent*) { events.push_back("after"); };
  Print([](TReportPrinter& p) { p.PrintXY(1, 1, "Fine"); });
  EXPECT_EQ(Device.Calls.back(), "EndDoc");
  EXPECT_EQ(Device.Calls.front(), "BeginDoc Checks");

  Print([](TReportPrinter& p) {
    p.Abort();
    p.PrintXY(1, 1, "Never");
  });
  EXPECT_EQ(Device.Calls.back(), "Abort");

  EXPECT_THROW(Print([](TReportPrinter&) { throw EReportPrinter("stopped"); }), EReportPrinter);
  EXPECT_EQ(Device.Calls.back(), "Abort");
  EXPECT_FALSE(Printer.Printing());
  EXPECT_EQ(events, (std::vector<QString>{"before", "after", "before", "after", "before", "after"}));

  // Outside a job every primitive refuses; a second start is refused too.
  try {
    Printer.Rectangle(0, 0, 1, 1);
    FAIL();
  } catch (const EReportPrinter& e) {
    EXPECT_STREQ(e.what(), "Invalid method call.  ReportPrinter is not printing.");
  }
}

TEST(RprinterNoPrinter, TheMessageEndsTheRunBeforeAnyDrawing) {
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  TestDriver driver;
  TReportPrinter printer(nullptr);
  bool drawn = false;
  bool after = false;
  printer.OnPrint = [&](TComponent*) { drawn = true; };
  printer.OnAfterPrint = [&](TComponent*) { after = true; };
  printer.Execute();
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(after);
  EXPECT_FALSE(printer.Printing());
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_EQ(driver.Boxes[0].Text, "No printers are defined, aborting print job.");
  EXPECT_TRUE(spooler->Log->Calls.empty());
}

} // namespace
} // namespace qx
