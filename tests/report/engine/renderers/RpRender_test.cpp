// The snapshot player and the renderer base: snapshots of the writer read back record for
// record, the page walk, page ranges and selections, macros and page variables, the older
// format generations, sections, texts with format codes, damaged files and the registry.

#include "SnapshotFixture.h"

#include "report/engine/composer/RpRPTF.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/NdrFormat.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using namespace ndr;
using test::NdrBytes;
using test::RecordingRender;
using testing::ElementsAre;
using testing::ElementsAreArray;

class RpRenderTest : public testing::Test {
protected:
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
};

// Pages that each say which page they are.
QByteArray Pages(int count) {
  return test::ComposeSnapshot([count](TRvNDRWriter& w) {
    for (int p = 1; p <= count; ++p) {
      if (p > 1) w.NewPage();
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
    }
  });
}

QStringList Drawing(const RecordingRender& r) {
  QStringList drawing;
  for (const QString& e : r.Log)
    if (!e.startsWith("Pen ") && !e.startsWith("Brush ")) drawing << e;
  return drawing;
}

TEST_F(RpRenderTest, ASnapshotOfTheWriterReadsBackRecordForRecord) {
  const QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) {
    w.PrintXY(1, 1, "Hello");
    w.SetBold(true);
    w.PrintCenter("Middle", 4.25);
    w.PrintRight("Right", 7.5);
    w.SetFont("Courier New", 12);
    w.PrintBlock("a b c", 1, 3);
    w.Rectangle(1, 2, 3, 4);
    w.Ellipse(2, 2, 4, 3);
    w.MoveTo(1, 5);
    w.LineTo(3, 5);
    w.PrintData("raw");
    w.Polyline({{0, 0}, {600, 600}});
  });
  RecordingRender r;
  r.Play(snapshot);
  EXPECT_THAT(Drawing(r), ElementsAre("BeginDocument", "BeginPage 1",
                                      "LeftText 'Hello' 1 1 Arial 10",
                                      "CenterText 'Middle' 4.25 1 Arial 10 bold",
                                      "RightText 'Right' 7.5 1 Arial 10 bold",
                                      "PrintSpaces 'a b c' 1 1 3",
                                      "Rectangle 1 2 3 4", "Ellipse 2 2 4 3",
                                      "MoveTo 1 5", "LineTo 3 5", "PrintData 'raw'",
                                      "MoveTo 0 0", "Polyline 0,0 1,1", "EndPage", "EndDocument"));
  // The state dump reaches the renderer before the drawing: a black solid pen of one
  // measuring pixel (600 per inch).
  EXPECT_TRUE(r.Log.contains("Pen 0 0 0.00166667"));
  const TRPConverter* none = r.Converter();
  EXPECT_EQ(none, nullptr);
}

TEST_F(RpRenderTest, PicturesArePlayedFromTheirDataOrFromTheCopyTheyReferTo) {
  TBitmap red(3, 2);
  red.Image().fill(qRgb(255, 0, 0));
  TBitmap blue(5, 4);
  blue.Image().fill(qRgb(0, 0, 255));
  QByteArray png;
  QBuffer pngStream(&png);
  pngStream.open(QIODevice::WriteOnly);
  blue.Image().save(&pngStream, "PNG");
  pngStream.close();
  pngStream.open(QIODevice::ReadOnly);
  const QByteArray snapshot = test::ComposeSnapshot([&](TRvNDRWriter& w) {
    w.PrintBitmapRect(1, 1, 2, 2, red);
    w.RegisterGraphic(1);
    w.ReuseGraphic(1);
    w.PrintBitmap(3, 3, 2, 0.5, blue);  // refers to the red picture; blue gives only the kind
    w.PrintXY(1, 8, "after");           // the player came back from the reference
    w.PrintBitmapRect(4, 4, 5, 5, blue);
    w.PrintImageRect(1, 6, 2, 7, pngStream, "png");
  });
  RecordingRender r;
  r.OnDecodeImage = [&r](TComponent*, QIODevice& stream, const QString& type, TBitmap& bitmap) {
    r.Log << "Decode " + type;
    bitmap.Image() = QImage::fromData(stream.readAll(), "PNG");
  };
  r.Play(snapshot);
  EXPECT_THAT(r.Entries("PrintBitmap"), ElementsAre("PrintBitmapRect 1 1 2 2 3x2 ff0000",
                                                    "PrintBitmap 3 3 2 0.5 3x2 ff0000",
                                                    "PrintBitmapRect 4 4 5 5 5x4 0000ff",
                                                    "PrintBitmapRect 1 6 2 7 5x4 0000ff"));
  EXPECT_TRUE(r.Log.contains("Decode png"));
  EXPECT_THAT(r.Entries("LeftText"), ElementsAre("LeftText 'after' 1 8 Arial 10"));
  // Without the decoding event an encoded image draws nothing.
  RecordingRender plain;
  plain.Play(snapshot);
  EXPECT_EQ(plain.Entries("PrintBitmap").size(), 3);
}

TEST_F(RpRenderTest, TheJobHeaderIsReadIntoTheHeaderRecord) {
  QByteArray snapshot = Pages(3);
  QBuffer buffer(&snapshot);
  buffer.open(QIODevice::ReadOnly);
  RecordingRender r;
  TRPConverter player(buffer, r);
  player.ReadReportHeader();
  const TRPReportHeader& h = player.ReportHeader();
  EXPECT_EQ(h.FileVer, 10000);
  EXPECT_EQ(h.Title, "Duzo Report");
  EXPECT_EQ(h.PageCount, 3);
  EXPECT_EQ(h.FirstPage, 1);
  EXPECT_EQ(h.LastPage, 9999);
  EXPECT_DOUBLE_EQ(h.PaperWidth, 8.5);
  EXPECT_DOUBLE_EQ(h.PaperHeight, 11);
  EXPECT_EQ(h.Bin, 265);
  EXPECT_EQ(h.Copies, 1);
  EXPECT_EQ(h.DMPaperSize, 1);
}

TEST_F(RpRenderTest, GotoPageFollowsTheLinksAndStopsAtTheEnds) {
  QByteArray snapshot = Pages(5);
  QBuffer buffer(&snapshot);
  buffer.open(QIODevice::ReadOnly);
  RecordingRender r;
  TRPConverter player(buffer, r);
  player.ReadReportHeader();
  player.GotoPage(99);
  EXPECT_EQ(player.PageNo(), 5);
  player.GotoPage(1);
  EXPECT_EQ(player.PageNo(), 1);
  player.GotoPage(0);
  EXPECT_EQ(player.PageNo(), 1);
  player.GotoPage(3);
  EXPECT_EQ(player.PageNo(), 3);
  // The stream is left at the page's header.
  EXPECT_EQ(buffer.peek(1).at(0), char(rcPageHeader));

  RecordingRender one;
  one.Play(snapshot, 4);
  EXPECT_THAT(one.Entries("LeftText"), ElementsAre("LeftText 'Page 4' 1 1 Arial 10"));
}

TEST_F(RpRenderTest, ThePagesPlayedFollowTheRangeOrTheSelection) {
  const QByteArray snapshot = Pages(5);
  const struct {
    int First, Last;
    QString Selection;
    std::vector<int> Played;
  } cases[] = {
      {0, 0, "", {1, 2, 3, 4, 5}},
      {2, 9999, "", {1, 2, 3, 4, 5}},  // 9999 means every page
      {2, 3, "", {2, 3}},
      {2, 7, "", {2, 3, 4, 5}},
      // Beyond the last page the range is lowered to it and its last page is played; a
      // range that ends before it starts plays its first page.
      {6, 8, "", {5}},
      {7, 8, "", {5}},
      {4, 2, "", {4}},
      {1, 1, "", {1}},
      {0, 0, "EVEN", {2, 4}},
      {0, 0, "odd", {1, 3, 5}},
      {0, 0, "R", {}},
      {0, 0, "1-2,4", {1, 2, 4}},
      {0, 0, "4-", {4, 5}},
      {0, 0, "-2", {1, 2}},
      {0, 0, "3,9", {3}},
  };
  for (const auto& c : cases) {
    RecordingRender r;
    r.FirstPage = c.First;
    r.LastPage = c.Last;
    r.Selection = c.Selection;
    r.Play(snapshot);
    EXPECT_EQ(r.PagesPlayed(), c.Played) << c.First << "-" << c.Last << " " << c.Selection.toStdString();
    std::vector<QString> texts;
    for (int p : c.Played) texts.push_back(QStringLiteral("LeftText 'Page %1' 1 1 Arial 10").arg(p));
    EXPECT_THAT(r.Entries("LeftText"), ElementsAreArray(texts));
  }
  RecordingRender lowered;
  lowered.FirstPage = 2;
  lowered.LastPage = 7;
  lowered.Play(snapshot);
  EXPECT_EQ(lowered.LastPage, 5);

  RecordingRender wrong;
  wrong.Selection = "2,x";
  EXPECT_THROW(wrong.Play(snapshot), EConvertError);
  EXPECT_EQ(wrong.Log.last(), "EndDocument");
}

TEST_F(RpRenderTest, MacroTokensAreExpandedOnEveryPage) {
  const QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) {
    for (int p = 1; p <= 3; ++p) {
      if (p > 1) w.NewPage();
      w.PrintXY(1, 1, "Page " + w.Macro(midCurrentPage) + " of " + w.Macro(midTotalPages));
      w.PrintXY(1, 2, "[" + w.Macro(midUser02) + "|" + QChar(0xFD) + "$RPCM12]");
    }
  });
  RecordingRender r;
  r.MacroData = QStringList{"first", "second"};
  r.Play(snapshot);
  EXPECT_THAT(r.Entries("LeftText"), ElementsAre("LeftText 'Page 1 of 3' 1 1 Arial 10",
                                                 "LeftText '[second|]' 1 2 Arial 10",
                                                 "LeftText 'Page 2 of 3' 1 1 Arial 10",
                                                 "LeftText '[second|]' 1 2 Arial 10",
                                                 "LeftText 'Page 3 of 3' 1 1 Arial 10",
                                                 "LeftText '[second|]' 1 2 Arial 10"));
}

TEST_F(RpRenderTest, PageVariablesTakeTheValueSetLater) {
  const QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) {
    w.PrintXY(1, 1, "Total " + w.PIVar("total"));
    w.NewPage();
    w.SetPIVar("Total", "42");
    w.PrintXY(1, 1, "Again " + w.PIVar("total"));
    w.SetPIVar("count", "7");
    w.NewPage();
    w.PrintXY(1, 1, "Count " + w.PIVar("COUNT"));
  });
  RecordingRender all;
  all.Play(snapshot);
  EXPECT_THAT(all.Entries("LeftText"), ElementsAre("LeftText 'Total 42' 1 1 Arial 10",
                                                   "LeftText 'Again 42' 1 1 Arial 10",
                                                   "LeftText 'Count 7' 1 1 Arial 10"));
  // A page played alone finds its values through the references at its start.
  for (int page : {2, 3}) {
    RecordingRender alone;
    alone.Play(snapshot, page);
    EXPECT_EQ(alone.Entries("LeftText"), all.Entries("LeftText").mid(page - 1, 1)) << page;
  }
}

// An old stream: header "Q", word counts, ANSI texts, the whole-font record.
NdrBytes OldQStream() {
  NdrBytes b;
  b.B(rcJobHeaderQ).W(1).W(1).W(9999).F(8.5).F(11).F(0.25).F(0.25).F(0.2).F(0.2).B(0);
  b.W(1).W(1).W(0).W(0).A("");
  b.B(rcPageHeader).I(0).I(0).W(1).B(0);
  b.B(rcFontOld).A("Times New Roman").I(clBlack).B(0).F(0.25).B(1).B(0).B(0).B(0);
  b.B(rcLeftText).F(1).A(QString("Caf") + QChar(0xE9)).F(2);
  b.B(rcEndPage);
  return b;
}

TEST_F(RpRenderTest, OlderFormatGenerationsAreRead) {
  RecordingRender q;
  q.Play(OldQStream().Data);
  // A quarter-inch font is 18 points, whatever resolution the renderer has.
  EXPECT_THAT(q.Entries("LeftText"), ElementsAre(QString("LeftText 'Caf\u00e9' 2 1 Times New Roman 18 bold")));

  // A version number of the current format over texts stored as ANSI: the implausible page
  // count sends the reader back to read the header as ANSI.
  NdrBytes z;
  z.B(rcJobHeader).W(10000).A("Ansi title").I(0).I(1).I(9999).F(8.5).F(11).F(0).F(0).F(0).F(0);
  z.B(0).W(265).B(0).B(0).W(1).W(1).W(0).W(0).A("");
  test::AppendPageHeader(z, 0, 0, 1);
  z.B(rcLeftText).F(1).A("Hi").F(2).B(rcEndPage);
  RecordingRender ansi;
  ansi.Play(z.Data);
  EXPECT_THAT(ansi.Entries("LeftText"), ElementsAre("LeftText 'Hi' 2 1  0"));

  // Version 2009: no title, one-byte lengths, word counts and page numbers, paper sizes in
  // the page header.
  NdrBytes y;
  y.B(rcJobHeaderY).W(2).W(1).W(9999).F(8.5).F(11).F(0).F(0).F(0).F(0).B(1);
  y.W(7).B(0).B(0).W(1).W(1).W(0).W(0).A("");
  const qsizetype first = y.Size();
  y.B(rcPageHeader).I(0).I(0).W(1).F(8.5).F(11).B(rcEndPage);
  const qsizetype second = y.Size();
  y.B(rcPageHeader).I(std::int32_t(first)).I(0).W(2).F(11).F(8.5);
  y.B(rcFontName).A("Arial").B(rcFontHeight).F(0.125).F(3).B(rcLeftText).F(1).A("Two").F(2).B(rcEndPage);
  y.PatchI(first + 5, std::int32_t(second));
  RecordingRender old;
  old.Play(y.Data, 2);
  EXPECT_THAT(old.Entries("LeftText"), ElementsAre("LeftText 'Two' 2 1 Arial 9"));
  EXPECT_DOUBLE_EQ(old.PaperWidth, 11);
}

// Every generation the reader knows, each written by its own byte rules: where the title,
// the bin and the paper sizes are, word or int32 counts, one- or two-byte text lengths, ANSI
// or UTF-16 texts, and the fields of the whole-font and font-height records.
TEST_F(RpRenderTest, EveryFormatGenerationPlaysItsPages) {
  const QString longText(200, QLatin1Char('x'));
  for (int version : {1101, 1500, 2009, 2010, 2015, 2016, 2017, 2018, 5129, 5130, 10000}) {
    SCOPED_TRACE(version);
    QByteArray data = test::GenerationSnapshot(version);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    RecordingRender r;
    TRPConverter player(buffer, r);
    player.Generate(0);
    // A quarter-inch font is 18 points and an eighth of an inch 9, at any resolution.
    EXPECT_THAT(r.Entries("LeftText"),
                ElementsAre(QString("LeftText 'Caf\u00e9' 2 1 Times New Roman 18 bold"),
                            "LeftText '" + longText + "' 2 1 Times New Roman 18 bold",
                            "LeftText 'Two' 2 1 Times New Roman 9 bold"));
    EXPECT_EQ(r.PagesPlayed(), std::vector<int>({1, 2}));
    const TRPReportHeader& h = player.ReportHeader();
    EXPECT_EQ(h.FileVer, version);
    EXPECT_EQ(player.Title(), version >= 2010 ? "Old" : "");
    EXPECT_EQ(h.PageCount, 2);
    EXPECT_EQ(h.LastPage, 9999);
    EXPECT_DOUBLE_EQ(h.TopWaste, float(0.2));
    EXPECT_EQ(h.Copies, 2);
    EXPECT_EQ(h.DMPaperSize, 5);
    EXPECT_EQ(h.Collate, version >= 2000);
    EXPECT_EQ(h.Duplex, version >= 2000 ? dupHorizontal : dupSimplex);
    // From 5130 the page headers carry the orientation (page 2 is portrait) and the bin.
    EXPECT_EQ(h.Orientation, version >= 5130 ? poPortrait : poLandScape);
    EXPECT_EQ(h.Bin, version >= 2000 ? 7 : 0);
    EXPECT_DOUBLE_EQ(r.PaperWidth, version >= 2000 ? 11 : 0);
    EXPECT_EQ(player.FontData().CharSet, version >= 2018 ? 238 : DEFAULT_CHARSET);
    EXPECT_EQ(player.FontData().Rotation, version >= 2000 ? 90 : 0);
    // Page 2 alone, reached through the link of page 1.
    RecordingRender alone;
    alone.Play(test::GenerationSnapshot(version), 2);
    EXPECT_EQ(alone.PagesPlayed(), std::vector<int>({2}));
  }
}

TEST_F(RpRenderTest, SectionsChooseWhichDestinationDrawsTheirRecords) {
  NdrBytes b = test::CurrentJobHeader(1);
  test::AppendPageHeader(b, 0, 0, 1);
  b.B(rcPrinterOnly).B(rcPrintDataStream).I(3).Data.append("abc");
  b.B(rcPreviewOnly).B(rcPrintData).T("preview");
  b.B(rcAllDestinations).B(rcPrintData).T("all").B(rcEndPage);
  RecordingRender printer(0);
  printer.Play(b.Data);
  EXPECT_THAT(printer.Entries("Print"), ElementsAre("PrintDataStream abc", "PrintData 'all'"));
  RecordingRender preview(1);
  preview.Play(b.Data);
  EXPECT_THAT(preview.Entries("Print"), ElementsAre("PrintData 'preview'", "PrintData 'all'"));

  // A section goes on until the next section record, also into the pages after it: a page
  // played after the page that began the section is drawn by the section's destinations.
  const QByteArray pages = test::ComposeSnapshot([](TRvNDRWriter& w) {
    w.PrintXY(1, 1, "one");
    w.AllowPreviewOnly();
    w.PrintXY(1, 2, "preview one");
    w.NewPage();
    w.PrintXY(1, 1, "preview two");
    w.AllowAll();
    w.PrintXY(1, 2, "two");
  });
  for (const int kind : {0, 1}) {
    RecordingRender r(kind);
    r.Play(pages, 1);
    r.Play(pages, 2);
    QStringList texts;
    for (const QString& e : r.Entries("LeftText")) texts << e.section('\'', 1, 1);
    EXPECT_EQ(texts, kind == 0 ? QStringList({"one", "two"})
                               : QStringList({"one", "preview one", "preview two", "two"}))
        << kind;
  }

  // The base renderer passes over raw data without losing its place.
  struct Plain : TRPRender {
    Plain() : TRPRender(nullptr) {}
    QStringList Data;
    void PrintData(const QString& v) override { Data << v; }
  } plain;
  QByteArray data = b.Data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  plain.Render(&buffer);
  EXPECT_THAT(plain.Data, ElementsAre("all"));
}

TEST_F(RpRenderTest, TextsWithFormatCodesArePlacedRunByRun) {
  const QString bold = QString(RPTFPrefix) + "B1" + RPTFSuffix;
  const QString plain = QString(RPTFPrefix) + "B0" + RPTFSuffix;
  NdrBytes b = test::CurrentJobHeader(1);
  test::AppendPageHeader(b, 0, 0, 1);
  b.B(rcFontName).T("Arial").B(rcFontHeight).F(10.0 / 72).F(5);
  b.B(rcLeftText).F(2).T("a" + bold + "b" + plain + "c").F(1);
  b.B(rcCenterText).F(1).T(bold + "x").F(4);
  b.B(rcEndPage);
  RecordingRender r;
  r.Play(b.Data);

  auto width = [](const QString& text, bool isBold) {
    TCanvas canvas;
    canvas.Font.PixelsPerInch = TRPConverter::MeasureDpi;
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(10);
    canvas.Font.SetStyle({isBold, false, false, false});
    return double(canvas.TextWidth(text)) / TRPConverter::MeasureDpi;
  };
  const double a = width("a", false);
  const double bb = width("b", true);
  EXPECT_THAT(r.Entries("LeftText"),
              ElementsAre("LeftText 'a' 1 2 Arial 10", "LeftText 'b' " + test::LogNum(1 + a) + " 2 Arial 10 bold",
                          "LeftText 'c' " + test::LogNum(1 + a + bb) + " 2 Arial 10",
                          "LeftText 'x' " + test::LogNum(4 - width("x", true) / 2) + " 1 Arial 10 bold"));
}

// A size code is made into a font of whole points, and the height the run is drawn with is
// that of the same size, so a run is drawn as wide as it was measured.
TEST_F(RpRenderTest, SizeCodesDrawTheWholeSizeTheyMeasure) {
  struct Heights : RecordingRender {
    QStringList Fonts;
    void LeftText(const QString& t, double x, double y) override {
      RecordingRender::LeftText(t, x, y);
      const TRPConverter& player = *Converter();
      Fonts << QStringLiteral("%1 %2 %3")
                   .arg(t, test::LogNum(player.FontData().Height * 72), test::LogNum(player.Font().Size()));
    }
  };
  const struct {
    const char* Size;
    int Whole;
  } cases[] = {{"10.5", 10}, {"11.5", 12}, {"9.4", 9}, {"14", 14}};
  for (const auto& c : cases) {
    const QString size = QString(RPTFPrefix) + "Z" + c.Size + RPTFSuffix;
    NdrBytes b = test::CurrentJobHeader(1);
    test::AppendPageHeader(b, 0, 0, 1);
    b.B(rcFontName).T("Arial").B(rcFontHeight).F(8.0 / 72).F(5);
    b.B(rcLeftText).F(2).T(size + "Wide" + QString(RPTFPrefix) + "B1" + RPTFSuffix + "x").F(1);
    b.B(rcEndPage);
    Heights r;
    r.Play(b.Data);
    TCanvas canvas;
    canvas.Font.PixelsPerInch = TRPConverter::MeasureDpi;
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(c.Whole);
    const double wide = double(canvas.TextWidth("Wide")) / TRPConverter::MeasureDpi;
    const QString whole = QString::number(c.Whole);
    EXPECT_EQ(r.Fonts, QStringList({"Wide " + whole + " " + whole, "x " + whole + " " + whole})) << c.Size;
    EXPECT_THAT(r.Entries("LeftText"),
                ElementsAre("LeftText 'Wide' 1 2 Arial " + whole,
                            "LeftText 'x' " + test::LogNum(1 + wide) + " 2 Arial " + whole + " bold"))
        << c.Size;
  }
}

TEST_F(RpRenderTest, DamagedOrForeignFilesRaiseTheReadersError) {
  const QByteArray good = Pages(3);
  auto page = [](NdrBytes& b, int prev, int next, int no) {
    const qsizetype at = b.Size();
    test::AppendPageHeader(b, prev, next, no);
    b.B(rcEndPage);
    return std::int32_t(at);
  };
  NdrBytes loop = test::CurrentJobHeader(5);
  const std::int32_t p1 = page(loop, 0, 0, 1);
  const std::int32_t p2 = page(loop, p1, p1, 2);
  loop.PatchI(p1 + page::NextPagePos, p2);

  NdrBytes selfRef = test::CurrentJobHeader(1);
  test::AppendPageHeader(selfRef, 0, 0, 1);
  selfRef.B(rcVariable).T("v");
  selfRef.B(4).B(254).I(std::int32_t(selfRef.Size()) - 2).B(rcEndPage);

  NdrBytes selfToken = test::CurrentJobHeader(1);
  test::AppendPageHeader(selfToken, 0, 0, 1);
  const QString token = QString(QChar(0xFD)) + "$RPCV" + QChar(0xFC) + "v" + QChar(0xFB);
  selfToken.B(rcVariable).T("v").B(int(token.size())).B(int(token.size()));
  for (QChar c : token) selfToken.W(c.unicode());
  selfToken.B(rcLeftText).F(1).T(token).F(1).B(rcEndPage);

  // A value that holds its own token seven times grows at every replacement.
  NdrBytes growing = test::CurrentJobHeader(1);
  test::AppendPageHeader(growing, 0, 0, 1);
  const QString sevenTimes = token.repeated(7);
  growing.B(rcVariable).T("v").B(int(sevenTimes.size())).B(int(sevenTimes.size()));
  for (QChar c : sevenTimes) growing.W(c.unicode());
  growing.B(rcLeftText).F(1).T(token).F(1).B(rcEndPage);

  auto withRecord = [](const std::function<void(NdrBytes&)>& record) {
    NdrBytes b = test::CurrentJobHeader(1);
    test::AppendPageHeader(b, 0, 0, 1);
    record(b);
    return b.Data;
  };
  const struct {
    const char* What;
    QByteArray Data;
    int Page;
    QString Message;
  } cases[] = {
      {"foreign", QByteArray("X0000000000000000000000000000000000000000000000000000000000"), 0,
       "Unexpected header code [88] found in report file."},
      {"empty", QByteArray(), 0, ""},
      {"cut short", good.left(good.size() - 20), 0, ""},
      {"link loop", loop.Data, 5, "The page links of the report file form a loop; the file is damaged."},
      {"unknown record", withRecord([](NdrBytes& b) { b.B(200).B(rcEndPage); }), 0,
       "Unexpected code [200] found in report file."},
      {"page header", withRecord([](NdrBytes& b) { b.Data[b.Size() - 24] = 'X'; }), 0,
       "Unexpected code found in report file."},
      {"huge polygon", withRecord([](NdrBytes& b) { b.B(rcPolyline).W(65535).F(1).F(1); }), 0, ""},
      {"huge picture", withRecord([](NdrBytes& b) { b.B(rcDraw).B(1).I(0x7FFFFFFF); }), 0, ""},
      {"picture outside", withRecord([](NdrBytes& b) { b.B(rcDraw).B(129).I(-5).F(0).F(0); }), 0, ""},
      {"negative raw data", withRecord([](NdrBytes& b) { b.B(rcPrintDataStream).I(-4); }), 0, ""},
      {"unknown pen style", withRecord([](NdrBytes& b) { b.B(rcPenStyle).B(9); }), 0, ""},
      {"metafile as bitmap", withRecord([](NdrBytes& b) { b.B(rcPrintBitmapRect).B(2).I(2).W(0); }), 0,
       "Invalid class typecast: the report file holds a picture where a bitmap belongs."},
      {"variable loop", selfRef.Data, 0, "The page variables of the report file refer to each other without end."},
      {"token loop", selfToken.Data, 0, "The page variables of the report file refer to each other without end."},
      {"growing token", growing.Data, 0, "The page variables of the report file refer to each other without end."},
  };
  for (const auto& c : cases) {
    RecordingRender r;
    try {
      r.Play(c.Data, c.Page);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const ENdrReadError& e) {
      if (!c.Message.isEmpty()) {
        EXPECT_EQ(e.message(), c.Message) << c.What;
      }
    }
    // A failure after the job header still ends the document.
    if (r.Log.contains("BeginDocument")) {
      EXPECT_EQ(r.Log.last(), "EndDocument") << c.What;
    }
    EXPECT_FALSE(r.Rendering()) << c.What;
  }
}

// Inputs the fuzz target found: values no page holds must not overflow the arithmetic of
// measuring, nor a page count claimed by the header keep the player looping.
TEST_F(RpRenderTest, ValuesBeyondAnyPageStayWithinLimits) {
  NdrBytes huge = test::CurrentJobHeader(1);
  test::AppendPageHeader(huge, 0, 0, 1);
  huge.B(rcFontName).T("Arial").B(rcFontHeight).F(1e30).F(0);
  huge.B(rcCenterText).F(1).T(QString(RPTFPrefix) + "B1" + RPTFSuffix + QString(40, 'W')).F(4);
  huge.B(rcEndPage);
  RecordingRender big;
  big.Play(huge.Data);
  ASSERT_EQ(big.Entries("LeftText").size(), 1);
  EXPECT_TRUE(big.Entries("LeftText")[0].endsWith("Arial 1000 bold"));

  // A version without the plausibility check, claiming two billion pages, holds one.
  NdrBytes claims;
  claims.B(rcJobHeader).W(5000).A("").I(0x7FFFFFFF).I(1).I(9999).F(8.5).F(11).F(0).F(0).F(0).F(0);
  claims.B(0).W(265).B(0).B(0).W(1).W(1).W(0).W(0).A("");
  claims.B(rcPageHeader).I(0).I(0).I(1).F(8.5).F(11).B(rcEndPage);
  RecordingRender selection;
  selection.Selection = "2-3";
  selection.Play(claims.Data);
  EXPECT_TRUE(selection.PagesPlayed().empty());
  // A range beyond the one page held plays that page and stops where the stream ends.
  RecordingRender range;
  range.FirstPage = 2;
  range.LastPage = 3;
  range.Play(claims.Data);
  EXPECT_EQ(range.PagesPlayed(), std::vector<int>{1});
  // Nor when its one page claims the last number there is.
  claims.PatchI(claims.Size() - 13, 0x7FFFFFFF);
  RecordingRender numbered;
  numbered.Selection = "2-3";
  numbered.Play(claims.Data);
  EXPECT_TRUE(numbered.PagesPlayed().empty());
}

TEST_F(RpRenderTest, WordRoutinesOfBlockText) {
  QString text = "  ab cd";
  EXPECT_EQ(TRPRender::ExtractWord(text), "  ab");
  EXPECT_EQ(text, " cd");
  EXPECT_EQ(TRPRender::ExtractSpaces(text), " ");
  EXPECT_EQ(text, "cd");
  EXPECT_EQ(TRPRender::ExtractWord(text), "cd");
  EXPECT_EQ(text, "");
  QString blanks = "   ";
  EXPECT_EQ(TRPRender::ExtractSpaces(blanks), "   ");
  EXPECT_EQ(blanks, "");
  EXPECT_EQ(TRPRender::InnerSpaceCount(" a b c "), 2);
  EXPECT_EQ(TRPRender::InnerSpaceCount(""), 0);
  EXPECT_EQ(TRPRender::InnerSpaceCount("   "), 0);
}

TEST_F(RpRenderTest, RenderDuringAPlaybackReturnsAtOnce) {
  QByteArray snapshot = Pages(2);
  QBuffer buffer(&snapshot);
  buffer.open(QIODevice::ReadOnly);
  struct Nested : RecordingRender {
    QIODevice* Stream = nullptr;
    void BeginPage() override {
      RecordingRender::BeginPage();
      Render(Stream);
      RenderPage(1);
    }
  } r;
  r.Stream = &buffer;
  r.Render(&buffer);
  EXPECT_EQ(r.PagesPlayed(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.Entries("BeginDocument").size(), 1);
}

TEST(RenderRegistry, ListsTheActiveRenderersInOrder) {
  ASSERT_FALSE(RenderRegistryExists());
  {
    RecordingRender pdf;
    pdf.SetDisplayName("Adobe Acrobat (PDF)");
    pdf.FileExtension = "*.pdf";
    RecordingRender printer;
    printer.SetActive(false);
    RecordingRender html;
    html.SetDisplayName("Web Page");
    html.SetDisplayName("Web Page (HTML)");
    html.FileExtension = "*.html;*.htm";
    EXPECT_EQ(RenderSaveFilter(), "Adobe Acrobat (PDF)|*.pdf|Web Page (HTML)|*.html;*.htm");
    const std::vector<TRenderEntry> list = ListActiveRenders();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Render, &pdf);
    EXPECT_EQ(list[1].Render, &html);
    pdf.SetActive(false);
    html.SetActive(false);
    EXPECT_EQ(RenderSaveFilter(), "");
  }
  EXPECT_FALSE(RenderRegistryExists());
  RecordingRender again;
  EXPECT_TRUE(RenderRegistryExists());
}

} // namespace
} // namespace qx
