// Bar-code symbols: what a scanner reads from the rendered page, the bar geometry recorded in
// the snapshot, the Code 128 encoder, placement and the print frame's care of the canvas.

#include "BarFixture.h"

#include "report/components/RpBars.h"

#include "../engine/SnapshotFixture.h"

#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace qx {
namespace {

using test::ComposeSnapshot;
using MakeBars = std::function<std::unique_ptr<TRPBarsBase>(TBaseReport*)>;

// Defers the making of the symbol until a composer exists, and captures by value so that one case
// can be printed several times. The setup runs before SetText because it can change which
// characters are accepted: plain Code 39 drops lower-case letters, extended Code 39 keeps them.
template <class T> MakeBars Bars(const QString& text, const std::function<void(T&)>& setup = {}) {
  return [=](TBaseReport* report) {
    auto bars = std::make_unique<T>(report);
    if (setup) setup(*bars);
    bars->SetText(text);
    return std::unique_ptr<TRPBarsBase>(std::move(bars));
  };
}

// One symbol to print and the text DecodeImage must return for it, type prefix included.
struct TDecodeCase {
  const char* Name;
  MakeBars Make;
  QString Expected;
  TBarCodeRotation Rotation = Rot0;
};

// Prints the symbol with modules of the given pixels at the snapshot's resolution, ten and
// more modules of white around it (the symbols draw no quiet zone), and reads the page.
QStringList PrintAndDecode(const TDecodeCase& c, int pixelsPerModule) {
  // The writer exists only inside the callback, so its resolution and the page size are carried
  // out of it for the rendering, which must use the same dpi to keep the modules on whole pixels.
  int dpi = 0;
  double width = 0, height = 0;
  const QByteArray snapshot = ComposeSnapshot([&](TRvNDRWriter& writer) {
    dpi = writer.XDPI();
    std::unique_ptr<TRPBarsBase> bars = c.Make(&writer);
    // A module is a whole number of pixels: 3 pixels at 300 dpi make 0.01 inch, and the margin
    // then is 0.2 inch.
    const double module = double(pixelsPerModule) / dpi;
    const double margin = 20 * module;
    bars->SetBarWidth(module);
    bars->SetBarHeight(0.5);
    bars->SetPrintReadable(false);
    bars->SetBarCodeRotation(c.Rotation);
    const double w = bars->Width();
    const double h = bars->Height();
    // Left and Top name the corner the symbol grows from, so a direction that runs backwards
    // starts at the far side of its margin. At Rot90 and Rot270 Left is measured down the page and
    // Top across it. Rot90 thus starts at margin + w and runs up, while its bars reach rightwards
    // from margin.
    switch (c.Rotation) {
    case Rot0: bars->SetLeft(margin), bars->SetTop(margin); break;
    case Rot90: bars->SetLeft(margin + w), bars->SetTop(margin); break;
    case Rot180: bars->SetLeft(margin + w), bars->SetTop(margin + h); break;
    case Rot270: bars->SetLeft(margin), bars->SetTop(margin + h); break;
    }
    // A quarter turn lays the symbol's length down the page, so width and height change places.
    const bool across = c.Rotation == Rot90 || c.Rotation == Rot270;
    width = (across ? h : w) + 2 * margin;
    height = (across ? w : h) + 2 * margin;
    bars->Print();
  });
  return test::DecodeImage(test::RenderSnapshot(snapshot, dpi, width, height));
}

// Taking the base class lets one setup serve whichever symbology Bars is instantiated with.
std::function<void(TRPBarsBase&)> WithChecksum() {
  return [](TRPBarsBase& b) { b.SetUseChecksum(true); };
}

QString Repeat(const QString& s, int n) { return s.repeated(n); }

TEST(RpBars, ScannersReadEverySymbologyAtTwoThreeAndSixPixelsPerModule) {
  const auto extended = [](TRPBarsCode39& b) {
    b.SetExtended(true);
    b.SetUseChecksum(true);
  };
  const QString printable = [] {
    QString s;
    for (char16_t c = 0x20; c < 0x7F; ++c) s += QChar(c);
    return s;
  }();
  // The expected texts include what the symbol adds. For 12345 the weights 3,1,3,1,3 give 33, so
  // the check digit is 7; 12A3 loses its letter and gains a leading 0 because digits are coded in
  // pairs. Extended Ab becomes A+B, whose values 10 + 41 + 11 = 62 leave 19 modulo 43, the
  // character J.
  std::vector<TDecodeCase> cases = {
      {"2 of 5 with check", Bars<TRPBars2of5>("12345", WithChecksum()), "I2/5:123457"},
      {"2 of 5 drops letters", Bars<TRPBars2of5>("12A3"), "I2/5:0123"},
      {"Code 39", Bars<TRPBarsCode39>("CODE39"), "CODE-39:CODE39"},
      {"Code 39 set", Bars<TRPBarsCode39>("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"),
       "CODE-39:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
      {"Code 39 full ASCII", Bars<TRPBarsCode39>("Ab", extended), "CODE-39:A+BJ"},
      {"Code 128 optimised", Bars<TRPBarsCode128>("1234A5678"), "CODE-128:1234A5678"},
      {"Code 128 printable", Bars<TRPBarsCode128>(printable), "CODE-128:" + printable},
      {"Code 128 controls", Bars<TRPBarsCode128>(QStringLiteral("AB\x01\x02" "cd\x1F")),
       QStringLiteral("CODE-128:AB\x01\x02" "cd\x1F")},
      {"Code 128 long", Bars<TRPBarsCode128>(Repeat("q7", 100)), "CODE-128:" + Repeat("q7", 100)},
      {"Code 128 turned 90", Bars<TRPBarsCode128>("1234A5678"), "CODE-128:1234A5678", Rot90},
      {"Code 128 turned 180", Bars<TRPBarsCode128>("Rot180"), "CODE-128:Rot180", Rot180},
      {"Code 128 turned 270", Bars<TRPBarsCode128>("Rot270"), "CODE-128:Rot270", Rot270},
      {"UPC-A", Bars<TRPBarsUPC>("03600029145"), "UPC-A:036000291452"},
      {"EAN-13", Bars<TRPBarsEAN>("400638133393"), "EAN-13:4006381333931"},
  };
  // Every first digit of EAN-13, so every parity pattern of the left half; a leading 0 is
  // a UPC-A symbol.
  const char* eanChecks = "2109876543";
  // The eleven fixed digits weigh 98 in the EAN sum and the first digit has weight 1, so the check
  // digit falls by one as d rises: 98 needs 2, 99 needs 1, 100 needs 0, 101 needs 9.
  for (int d = 0; d <= 9; ++d) {
    const QString data = QString::number(d) + "12345678901";
    const QString check(1, QChar(eanChecks[d]));
    cases.push_back({"EAN parity", Bars<TRPBarsEAN>(data),
                     d == 0 ? "UPC-A:" + data.mid(1) + check : "EAN-13:" + data + check});
  }
  // The symbols found are joined, so a page that yields none, or a second spurious one, fails the
  // comparison as well as a misread.
  for (const TDecodeCase& c : cases)
    for (int pixels : {2, 3, 6})
      EXPECT_EQ(PrintAndDecode(c, pixels).join(u'|').toStdString(), c.Expected.toStdString())
          << c.Name << " at " << pixels << " pixels per module";
}

// The program's check printing: a ZIP+4 code under the payee's address.
TEST(RpBars, PostNetAsCheckPrintingSetsIt) {
  // These are filled inside the callback, since the symbol lives only as long as it does.
  double width = 0, bottom = 0;
  int dpi = 0;
  const QByteArray snapshot = ComposeSnapshot([&](TRvNDRWriter& writer) {
    dpi = writer.XDPI();
    TRPBarsPostNet bars(&writer);
    bars.SetBarHeight(0.13);
    bars.SetBarWidth(0.02);
    bars.SetPrintReadable(false);
    bars.SetUseChecksum(true);
    bars.SetLeft(1.0);
    bars.SetBottom(2.0);
    bars.SetText("12345-6789");
    EXPECT_EQ(bars.Text(), "123456789");
    EXPECT_EQ(bars.Checksum(), "5");
    width = bars.Width();
    bottom = bars.BarBottom();
    bars.Print();
  });
  // 52 bars of 0.02 and 51 gaps of 0.0254 make 1.04 + 1.2954 = 2.3354.
  EXPECT_NEAR(width, 2.3354, 1e-9);
  EXPECT_NEAR(bottom, 2.0, 1e-9);
  // F is a full bar and H a half bar: a frame bar, five bars for each of the nine digits and the
  // check digit, and a frame bar, 52 in all. The digits add up to 45, so the check digit is 5.
  const QString order = QStringLiteral("F" "HHHFF" "HHFHF" "HHFFH" "HFHHF" "HFHFH" "HFFHH" "FHHHF" "FHHFH" "FHFHH"
                                       "HFHFH" "F");
  const auto rects = test::SnapshotRectangles(snapshot);
  ASSERT_EQ(rects.size(), 52u);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const bool full = order[qsizetype(i)] == u'F';
    EXPECT_NEAR(rects[i][0], 1.0 + 0.0454 * double(i), 1e-5) << i;
    // The drawn width is one pixel less than the bar width, while the pitch stays 0.02 + 0.0254 =
    // 0.0454.
    EXPECT_NEAR(rects[i][2] - rects[i][0], 0.02 - 1.0 / dpi, 1e-5) << i;
    // Bars share their bottom edge and differ at the top: a full bar is 0.13 high, a half bar 0.4
    // of that, 0.052, so it starts at 1.948.
    EXPECT_NEAR(rects[i][1], full ? 1.87 : 1.948, 1e-5) << i;
    EXPECT_NEAR(rects[i][3], 2.0, 1e-5) << i;
  }
}

// The first and last bar of a POSTNET symbol drawn from Left 3 and Top 2 in each rotation:
// the along axis runs from Left to Right, the bars grow from Top.
TEST(RpBars, RotationsPlaceTheBarsAlongAndAcrossTheAxis) {
  const struct {
    TBarCodeRotation Rotation;
    std::array<double, 4> First;  // before the one-pixel trim of x2
  } cases[] = {
      {Rot0, {3, 2, 3.02, 2.125}},
      {Rot90, {2, 3, 2.125, 2.98}},
      {Rot180, {3, 2, 2.98, 1.875}},
      {Rot270, {2, 3, 1.875, 3.02}},
  };
  for (const auto& c : cases) {
    int dpi = 0;
    double right = 0;
    const QByteArray snapshot = ComposeSnapshot([&](TRvNDRWriter& writer) {
      dpi = writer.XDPI();
      TRPBarsPostNet bars(&writer);
      bars.SetPrintReadable(false);
      bars.SetUseChecksum(false);
      bars.SetText("00000");  // 27 bars: 27 x 0.02 + 26 x 0.0254 = 1.2004 wide
      bars.SetBarWidth(0.02);
      bars.SetBarCodeRotation(c.Rotation);
      bars.SetLeft(3);
      bars.SetTop(2);
      right = bars.Right();
      bars.Print();
    });
    const auto rects = test::SnapshotRectangles(snapshot);
    ASSERT_EQ(rects.size(), 27u);
    const double trim = 1.0 / dpi;
    // The trim moves x2 toward x1: a bar never grows, whichever way it is turned.
    const double x2Trim = c.First[2] >= c.First[0] ? -trim : trim;
    // Only x2 is trimmed. In the quarter turns x2 is the end of the bar's height, so there the
    // trim shortens the bar and leaves its thickness alone.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(rects.front()[std::size_t(k)], c.First[std::size_t(k)] + (k == 2 ? x2Trim : 0), 1e-5)
          << int(c.Rotation) << " corner " << k;
    const bool vertical = c.Rotation == Rot90 || c.Rotation == Rot270;
    const double sign = c.Rotation == Rot0 || c.Rotation == Rot270 ? 1 : -1;
    EXPECT_NEAR(right, 3 + sign * 1.2004, 1e-9) << int(c.Rotation);
    // Right is the far edge of the last bar. Upright and upside-down symbols have it in x2, where
    // the trimmed pixel must be added back; turned ones have it in y2, which is not trimmed.
    EXPECT_NEAR(rects.back()[vertical ? 3 : 2] + (vertical ? 0 : sign * trim), right, 1e-5) << int(c.Rotation);
  }
}

// GetEncoded gives the values between start and check character, code changes included. In
// 1234A5678 the pairs 12 and 34 are followed by 100 (to code B), 33 for A, 99 (to code C), 56 and
// 78. The check adds the start value 105 and each value times its position: 1994, which leaves 37
// modulo 103. Where A and B serve equally well, as for AB, the start is A.
TEST(RpBars, Code128ChoosesTheShortestStartAndChecksModulo103) {
  const struct {
    QString Text;
    TCodePage128 Start;
    std::vector<int> Values;
    int Check;
  } cases[] = {
      {"1234A5678", cpCodeC, {12, 34, 100, 33, 99, 56, 78}, 37},
      {"123456", cpCodeC, {12, 34, 56}, (105 + 12 + 68 + 168) % 103},
      {"12345", cpCodeC, {12, 34, 100, 21}, (105 + 12 + 68 + 300 + 84) % 103},
      {"", cpCodeA, {}, 0},
      {"AB", cpCodeA, {33, 34}, (103 + 33 + 68) % 103},
      {"ab", cpCodeB, {65, 66}, (104 + 65 + 132) % 103},
  };
  for (const auto& c : cases) {
    TRPBarsCode128 bars(nullptr);
    bars.SetText(c.Text);
    EXPECT_EQ(bars.GetEncoded(), c.Values) << c.Text.toStdString();
    EXPECT_EQ(bars.CodePageUsed(), c.Start) << c.Text.toStdString();
    EXPECT_EQ(TRPBarsCode128::CheckValue(c.Start, c.Values), c.Check) << c.Text.toStdString();
    // The checksum is one character whose code is the check value, so an empty text gives a string
    // holding a NUL, not an empty string.
    EXPECT_EQ(bars.Checksum(), QString(QChar(char16_t(c.Check))));
    // Each value takes 11 modules; the start and check characters take 11 each and the stop 13,
    // hence 35.
    EXPECT_DOUBLE_EQ(bars.Width(), (11.0 * double(c.Values.size()) + 35) * 0.01);
  }
  TRPBarsCode128 one(nullptr);
  one.SetText("1234A5678");
  EXPECT_DOUBLE_EQ(one.Width(), 112 * one.BarWidth());
}

// Digit runs and candidate lengths past 255 count in full.
TEST(RpBars, Code128LongTextsKeepEveryValue) {
  TRPBarsCode128 letters(nullptr);
  letters.SetText(QString(300, u'q'));
  EXPECT_EQ(letters.GetEncoded().size(), 300u);
  EXPECT_EQ(letters.CodePageUsed(), cpCodeB);

  TRPBarsCode128 digits(nullptr);
  // A run of 256 would count as 0 in eight bits. Being even, it needs a single change to code C
  // and no digit is left over.
  digits.SetText("a" + QString(256, u'7'));
  const std::vector<int> values = digits.GetEncoded();
  ASSERT_EQ(values.size(), 130u);  // a, CODE C, 128 pairs
  EXPECT_EQ(digits.CodePageUsed(), cpCodeB);
  EXPECT_EQ(values[1], 99);
  EXPECT_EQ(values.back(), 77);
}

TEST(RpBars, CheckCharactersAndFilteredTexts) {
  TRPBars2of5 i25(nullptr);
  i25.SetText("12A3");
  EXPECT_EQ(i25.Text(), "123");
  i25.SetText("12345");
  EXPECT_EQ(i25.Checksum(), "7");

  // Without the extended set lower-case letters are dropped, not raised to capitals, so only the
  // digits of code39 stay.
  TRPBarsCode39 c39(nullptr);
  c39.SetText("code39");
  EXPECT_EQ(c39.Text(), "39");
  c39.SetText("");
  EXPECT_EQ(c39.Checksum(), "0");
  c39.SetText("CODE39");
  // Eight characters with start and stop, each six narrow and three triple-width elements, 15
  // modules, plus seven gaps of one: 8 x 15 + 7 = 127.
  EXPECT_DOUBLE_EQ(c39.Width(), 127 * c39.BarWidth());
  c39.SetExtended(true);
  // The NUL is put in as a QChar because a string literal would end at it.
  c39.SetText(QString(QChar(0)) + "a" + QChar(127));
  EXPECT_EQ(c39.ExtendedText(), "%U+A%T");

  // Short codes are filled with zeros on the left up to five digits, and long ones cut after
  // eleven.
  TRPBarsPostNet zip(nullptr);
  zip.SetText("12");
  EXPECT_EQ(zip.Text(), "00012");
  zip.SetText("123456789012345");
  EXPECT_EQ(zip.Text(), "12345678901");

  TRPBarsUPC upc(nullptr);
  EXPECT_EQ(upc.Text(), "00000000000");
  upc.SetText("03600029145");
  EXPECT_EQ(upc.Checksum(), "2");
  // The check digit is part of a UPC symbol, so turning it off has no effect.
  upc.SetUseChecksum(false);
  EXPECT_TRUE(upc.UseChecksum());
  EXPECT_DOUBLE_EQ(upc.Width(), 95 * upc.BarWidth());

  TRPBarsEAN ean(nullptr);
  EXPECT_EQ(ean.Text(), "000000000000");
  ean.SetText("400638133393");
  EXPECT_EQ(ean.Checksum(), "1");
}

// With a readable line the UPC data bars end half a text line above the guard bars.
TEST(RpBars, UpcDataBarsStopShortOfTheGuards) {
  const QByteArray snapshot = ComposeSnapshot([](TRvNDRWriter& writer) {
    // The font is set before printing because the height of the readable line decides how far the
    // data bars are shortened.
    writer.SetFont("Arial", 11);
    TRPBarsUPC bars(&writer);
    bars.SetText("03600029145");
    bars.SetLeft(1);
    bars.SetTop(1);
    bars.Print();
  });
  const auto rects = test::SnapshotRectangles(snapshot);
  ASSERT_EQ(rects.size(), 30u);
  const auto height = [&](std::size_t i) { return rects[i][3] - rects[i][1]; };
  // Bars are numbered from the left: two in the left guard, twelve for six digits, two in the
  // centre guard, twelve more, and two in the right guard, 30 in all.
  const std::set<std::size_t> guards = {0, 1, 14, 15, 28, 29};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (guards.count(i)) EXPECT_NEAR(height(i), 0.5, 1e-5) << i;
    else EXPECT_NEAR(height(i), height(2), 1e-9) << i;
  }
  // Half of an 11 point line is about 0.076 inch by point size alone, so 0.03 leaves room for
  // differing font metrics.
  EXPECT_LT(height(2), 0.5 - 0.03);
}

// Left is set before the first justification, so both changes of anchor must leave the symbol
// where it is. In Rot90 and Rot180 the symbol runs backwards and Right is less than Left.
TEST(RpBars, JustificationMovesOnlyTheAnchor) {
  for (TBarCodeRotation rotation : {Rot0, Rot90, Rot180, Rot270})
    for (TPrintJustify from : {pjLeft, pjCenter, pjRight})
      for (TPrintJustify to : {pjLeft, pjCenter, pjRight, pjBlock}) {
        TRPBarsCode39 bars(nullptr);
        bars.SetText("AB");
        bars.SetBarCodeRotation(rotation);
        bars.SetLeft(4);
        bars.SetBarCodeJustify(from);
        const double left = bars.Left(), right = bars.Right(), center = bars.Center();
        bars.SetBarCodeJustify(to);
        EXPECT_NEAR(bars.Left(), left, 1e-12);
        EXPECT_NEAR(bars.Right(), right, 1e-12);
        EXPECT_NEAR(bars.Center(), center, 1e-12);
        EXPECT_NEAR(bars.Left(), 4, 1e-12);
        const bool backwards = rotation == Rot90 || rotation == Rot180;
        EXPECT_NEAR(bars.Right() - bars.Left(), (backwards ? -1 : 1) * bars.Width(), 1e-12);
      }
}

// An overriding bar handler paints without a composer and gets every bar.
TEST(RpBars, OverrideModeNeedsNoComposer) {
  TRPBarsCode39 bars(nullptr);
  bars.SetText("CODE39");
  std::vector<std::array<double, 4>> drawn;
  bars.SetOverrideBar([&](double x1, double y1, double x2, double y2) { drawn.push_back({x1, y1, x2, y2}); });
  bars.PrintXY(1, 2);
  // Start, six characters and stop have five bars each. The handler gets the full bar width, 1 to
  // 1.01, with no pixel trimmed.
  ASSERT_EQ(drawn.size(), 40u);
  EXPECT_EQ(drawn.front(), (std::array<double, 4>{1, 2, 1.01, 2.5}));

  TRPBars2of5 bare(nullptr);
  try {
    bare.Print();
    FAIL() << "printed without a composer";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "TBaseReport object not defined.  Printing Aborted.");
  }
}

// Fails at the first bar, which is after printing has begun to use the canvas.
class FailingWriter : public TRvNDRWriter {
public:
  FailingWriter() : TRvNDRWriter(nullptr) {}
  void Rectangle(double, double, double, double) override { RaiseReportError("no ink"); }
};

TEST(RpBars, PenAndBrushComeBackAfterAFailedPrint) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  FailingWriter writer;
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  // The expectations run inside OnPrint, so this flag keeps the test from passing when the handler
  // is not called.
  bool checked = false;
  writer.OnPrint = [&](TComponent*) {
    TCanvas& canvas = writer.Canvas();
    canvas.Pen.SetColor(clRed);
    canvas.Pen.SetStyle(TPenStyle::psDash);
    canvas.Pen.SetWidth(3);
    canvas.Brush.SetColor(clBlue);
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    TRPBars2of5 bars(&writer);
    bars.SetText("12");
    // The exception is caught here, inside the handler, so the canvas can be examined while the
    // job is still open and Execute can finish normally.
    EXPECT_THROW(bars.Print(), EReportPrinter);
    EXPECT_EQ(canvas.Pen.Color(), clRed);
    EXPECT_EQ(canvas.Pen.Style(), TPenStyle::psDash);
    EXPECT_EQ(canvas.Pen.Width(), 3);
    EXPECT_EQ(canvas.Brush.Color(), clBlue);
    EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::bsClear);
    checked = true;
  };
  writer.Execute();
  EXPECT_TRUE(checked);
}

} // namespace
} // namespace qx
