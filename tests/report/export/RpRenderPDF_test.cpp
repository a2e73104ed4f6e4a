// The PDF writer: file structure byte for byte, page content operators, fonts, patterns,
// pictures and links, checked with qpdf and poppler.

#include "ExportTools.h"
#include "SnapshotFixture.h"

#include "report/export/RpRenderPDF.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using testing::HasSubstr;
using testing::Not;

// Exports small drawings through the PDF writer and checks the result twice: as text, by looking
// for exact objects and page operators, and as a document, by running qpdf and the poppler tools
// on the file. Export turns a drawing callback into a snapshot, lets the test adjust the writer,
// prints, and returns the bytes while File keeps the path for the tools. File names only the
// latest export, so checks on one file must come before the next call. Expected coordinates are in
// points with y growing upwards, so on the 792-point page a drawing position y in inches becomes
// 792 - 72 * y.
class RpRenderPDFTest : public testing::Test {
protected:
  // Exports the drawing and answers the file's bytes; the file is Dir/name.
  QByteArray Export(const std::function<void(TRvNDRWriter&)>& draw, const std::function<void(TRvRenderPDF&)>& setup = {},
                    const QString& name = QStringLiteral("out")) {
    // The buffer works on this array without copying it, so the array must outlive the print.
    QByteArray snapshot = test::ComposeSnapshot(draw);
    QBuffer input(&snapshot);
    input.open(QIODevice::ReadOnly);
    TRvRenderPDF pdf(nullptr);
    pdf.DocInfo.Title = QStringLiteral("Quillex 2021");
    // An empty function would throw when called. The setup runs after the title is set and before
    // printing, so it can change any option the print depends on, the title included.
    if (setup) setup(pdf);
    pdf.PrintRender(&input, Dir.filePath(name));
    // A name with a dot is taken as it stands and any other gets ".pdf", so "out" is read back as
    // out.pdf and "streamed.pdf" keeps its name. This has to match the name the writer gives the
    // file.
    File = Dir.filePath(name.contains('.') ? name : name + ".pdf");
    return test::ReadAll(File);
  }
  // The text of the first page's content stream.
  static QByteArray Content(const QByteArray& pdf) {
    // The 8 is the length of "stream" and its line break. The search starts at the first /Length,
    // so this fits files whose first stream is the page's and is not compressed. The line break
    // before "endstream" stays in the result.
    const qsizetype at = pdf.indexOf("stream\r\n", pdf.indexOf("/Length")) + 8;
    return pdf.mid(at, pdf.indexOf("endstream", at) - at);
  }
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  QTemporaryDir Dir;
  QString File;
};

TEST_F(RpRenderPDFTest, HelloOnALetterPageIsAValidFileByteForByte) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    w.SetFont("Arial", 12);
    w.PrintXY(1, 1, "Hello");
  });
  EXPECT_TRUE(File.endsWith("out.pdf"));
  // These lines take 10 + 7 + 2 = 19 bytes, which is why the cross-reference table below gives
  // offset 19 for object 1. The explicit QByteArray keeps the bytes above 127 as they are.
  EXPECT_TRUE(pdf.startsWith(QByteArray("%PDF-1.3\r\n%\xE2\xE3\xCF\xD3\r\n\r\n1 0 obj\r\n")));
  // The numbers depend on each other: page 4 names contents 5, procedure set 6 and font 7, and the
  // info object is 8. Size 9 counts the free entry 0 as well. The media box is 8.5 by 11 inches at
  // 72 points each. An added or reordered object shifts these references.
  const char* objects[] = {"1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 3 0 R\r\n>>",
                           "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>",
                           "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Count 1\r\n/Kids [ 4 0 R ] \r\n>>",
                           "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Resources <<\r\n/Font <<\r\n/F1 7 0 R \r\n>>\r\n"
                           "/ProcSet 6 0 R\r\n>>\r\n/MediaBox [0 0 612 792]\r\n/Contents 5 0 R\r\n>>",
                           "6 0 obj\r\n[/PDF /Text]\r\nendobj\r\n\r\n",
                           "7 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Name /F1\r\n/BaseFont /Helvetica\r\n"
                           "/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n\r\n8 0 obj\r\n<<\r\n/Title (Quillex 2021)\r\n",
                           "xref\r\n0 9\r\n0000000000 65535 f\r\n0000000019 00000 n\r\n",
                           "trailer\r\n<<\r\n/Size 9\r\n/Root 1 0 R\r\n/Info 8 0 R\r\n>>\r\n\r\nstartxref\r\n"};
  for (const char* o : objects) EXPECT_THAT(pdf.toStdString(), HasSubstr(o));
  EXPECT_TRUE(pdf.endsWith("%%EOF\r\n"));
  // The position (1, 1) in inches becomes x = 72 and y = 792 - 72 = 720.
  EXPECT_THAT(Content(pdf).toStdString(),
              HasSubstr("2 J\r\nBT\r\n0 0 0 rg\r\n/F1 12.00 Tf\r\n72.0000 720.0000 Td\r\n(Hello)Tj\r\nET\r\n"));
  // Each cross-reference entry points at its object.
  const qsizetype xref = pdf.indexOf("xref\r\n");
  for (int n = 1; n <= 8; ++n) {
    // Skips "xref" with its line break (6 bytes), the line "0 9" (5) and 20 bytes for each earlier
    // entry, beginning with the free entry 0. Object 1 is thus read at xref + 31. The sum holds
    // only while the object count has a single digit.
    const qsizetype entry = xref + 6 + 5 + 20 * n;
    const qint64 offset = pdf.mid(entry, 10).toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj")) << n;
  }
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  EXPECT_EQ(test::RunTool("pdftotext", {File, "-"}).Output.trimmed(), "Hello");
  const QString fonts = test::RunTool("pdffonts", {File}).Output;
  // The last column says that the font is not embedded: a standard font is written by name alone.
  EXPECT_THAT(fonts.toStdString(), testing::ContainsRegex("Helvetica +Type 1 +WinAnsi +no"));
}

TEST_F(RpRenderPDFTest, FontNamesFollowTheStandardFontsAndTrueTypeFaces) {
  TRvRenderPDF pdf(nullptr);
  // The first flag is bold and the second italic.
  const TFontStyles plain, bold{true}, italic{false, true}, both{true, true};
  EXPECT_EQ(pdf.GetPDFFontName("Arial", both, 0), "Helvetica-BoldOblique");
  EXPECT_EQ(pdf.GetPDFFontName("Courier New", italic, 0), "Courier-Oblique");
  EXPECT_EQ(pdf.GetPDFFontName("TimesRoman", plain, 0), "Times-Roman");
  EXPECT_EQ(pdf.GetPDFFontName("Times New Roman", both, 0), "Times-BoldItalic");
  // A face outside the standard families keeps its own name without blanks, and the style follows
  // a comma.
  EXPECT_EQ(pdf.GetPDFFontName("Liberation Serif", bold, 0), "LiberationSerif,Bold");
  // With base fonts embedded, Arial is no longer replaced by Helvetica and is named like any other
  // TrueType face.
  pdf.EmbedBaseFonts = true;
  EXPECT_EQ(pdf.GetPDFFontName("Arial", bold, 0), "Arial,Bold");
}

TEST_F(RpRenderPDFTest, PathsWriteTheirStateOnceAndPaintByPenAndBrush) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    // Two boxes with the same pen and brush: colours, dash and width are expected once, and the
    // second path must follow the first directly.
    w.SetBrush(clWhite, TBrushStyle::bsSolid, nullptr);
    w.Rectangle(1, 1, 2, 2);
    w.Rectangle(3, 3, 4, 4);
    w.SetBrush(RGB(255, 128, 0), TBrushStyle::bsSolid, nullptr);
    // Without a pen the box is only filled, so its path ends in "f" instead of "b", and no stroke
    // state stands between the fill colour and the path. The colour part 128 is written as 128 /
    // 255 = 0.502.
    w.SetPen(clBlack, TPenStyle::psClear, 1, TPenMode::pmCopy);
    w.Rectangle(1, 5, 2, 6);
    // What is written inside a clipped text is undone by its "Q": the next path writes it again.
    w.SetPen(clBlack, TPenStyle::psSolid, 1, TPenMode::pmCopy);
    // The clip rectangle is in points and the text position in inches: 7.5 inches is 540 points,
    // halfway between 504 and 576.
    w.TextRect({72, 504, 144, 576}, 1, 7.5, "Clipped");
    w.Rectangle(3, 7, 4, 8);
  });
  const std::string content = Content(pdf).toStdString();
  EXPECT_THAT(content, HasSubstr("2 J\r\n[] 0 d\r\n0 0 0 RG\r\n1 1 1 rg\r\n"));
  EXPECT_THAT(content, testing::ContainsRegex("[0-9.]+ w \r\n72.0000 720.0000 72.0000 -72.0000 re b\r\n"
                                              "216.0000 576.0000 72.0000 -72.0000 re b\r\n"));
  EXPECT_THAT(content, HasSubstr("1 0.502 0 rg\r\n72.0000 432.0000 72.0000 -72.0000 re f\r\n"));
  // The brush has not changed since the box before the text, yet its colour must appear again
  // after "Q", along with dash, pen colour and width. A writer that still trusted its remembered
  // state would leave them out.
  EXPECT_THAT(content, testing::ContainsRegex(" Q \r\n\\[\\] 0 d\r\n0 0 0 RG\r\n1 0.502 0 rg\r\n[0-9.]+ w \r\n"
                                              "216.0000 288.0000 72.0000 -72.0000 re b\r\n"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
}

TEST_F(RpRenderPDFTest, ArcsLinesAndHatchesDrawAsThePreviewDoes) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    // 300 degrees to 60 degrees on a circle of radius 1 around (3, 3).
    w.Arc(2, 2, 4, 4, 3.5, 3 + 0.866, 3.5, 3 - 0.866);
    // A box 4 inches wide and half an inch high. The arc runs from its upper right corner's
    // direction over the top to the upper left, so a radius taken from the width alone would leave
    // the box by far.
    w.Arc(1, 6.5, 5, 7, 5, 6.5, 1, 6.5);
    // Two boxes share one hatch, so the pattern is selected once for both. The solid white box
    // after them must switch the colour space back to DeviceRGB.
    w.SetBrush(clRed, TBrushStyle::bsHorizontal, nullptr);
    w.Rectangle(1, 5, 2, 6);
    w.Rectangle(3, 5, 4, 6);
    w.SetBrush(clWhite, TBrushStyle::bsSolid, nullptr);
    w.Rectangle(5, 5, 6, 6);
    // A box drawn as a move and four lines keeps every edge.
    w.MoveTo(1, 8);
    w.LineTo(2, 8);
    w.LineTo(2, 9);
    w.LineTo(1, 9);
    w.LineTo(1, 8);
  });
  const QString content = QString::fromLatin1(Content(pdf));
  const qsizetype arc = content.indexOf("% arc code");
  ASSERT_GE(arc, 0);
  // The cut ends just before the stroke operator, so a curve standing last has lost its line break
  // and is counted by endsWith. The sweep of 120 degrees takes two curves.
  const QString arcPath = content.mid(arc, content.indexOf("\r\nS\r\n", arc) - arc);
  EXPECT_EQ(arcPath.count(" c\r\n") + arcPath.endsWith(" c"), 2) << arcPath.toStdString();
  // The arc follows its box's height: on the flat box from y 6.5 to 7 (324 to 288 points) no point
  // strays further than its curve's control points do.
  const qsizetype flat = content.indexOf("% arc code", arc + 1);
  ASSERT_GE(flat, 0);
  // The 12 skips the marker "% arc code" and its line break. Splitting at everything but digits
  // and dots leaves x and y in turn, so the loop below reads the y values at the odd indices. A
  // minus sign would be dropped, which does no harm for points on the page.
  const QStringList numbers = content.mid(flat + 12, content.indexOf("\r\nS\r\n", flat) - flat - 12)
                                  .split(QRegularExpression("[^0-9.]+"), Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < numbers.size(); i += 2)
    EXPECT_THAT(numbers[i].toDouble(), testing::AllOf(testing::Ge(288 - 0.01), testing::Le(330)));
  EXPECT_THAT(content.toStdString(), HasSubstr("/Pattern cs\r\n/P1 scn\r\n"));
  EXPECT_EQ(content.count("/P1 scn"), 1);
  EXPECT_THAT(content.toStdString(), HasSubstr("/DeviceRGB cs\r\n"));
  // Each line is stroked by itself. Stroking ends the path, so a following line must begin with a
  // move of its own to where the last one ended.
  EXPECT_EQ(content.count(" l S"), 4);
  EXPECT_EQ(content.count(" m\r\n"), 2 + 1 + 3);  // two arcs, the box's move, then each later line
  const std::string file = pdf.toStdString();
  EXPECT_THAT(file, HasSubstr("/Type /Pattern\r\n/PatternType 1\r\n/PaintType 1\r\n/TilingType 1\r\n"
                              "/BBox [0 0 8 8]\r\n/XStep 8\r\n/YStep 8\r\n"));
  EXPECT_THAT(file, HasSubstr("/Length 78\r\n>>\r\nstream\r\nq\r\n1 0 0 RG\r\n1 i\r\n0 0 8 8 re\r\nW n\r\n"
                              "1 J 0 j 0.5 w 10 M []0 d\r\n0 4 m\r\n8 4 l\r\nS Q\r\nendstream"));
  EXPECT_THAT(file, HasSubstr("/Pattern <<\r\n/P1 "));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  // The hatch is drawn in red: the rendered page holds red pixels.
  const QString png = Dir.filePath("page");
  // With -singlefile the tool adds only ".png" to the name and no page number.
  EXPECT_EQ(test::RunTool("pdftoppm", {"-png", "-r", "100", "-singlefile", File, png}).ExitCode, 0);
  QImage page(png + ".png");
  ASSERT_FALSE(page.isNull());
  bool red = false;
  for (int y = 0; y < page.height() && !red; ++y)
    for (int x = 0; x < page.width() && !red; ++x) {
      const QColor c = page.pixelColor(x, y);
      red = c.red() > 180 && c.red() - c.green() > 50 && c.red() - c.blue() > 50;
    }
  EXPECT_TRUE(red);
}

TEST_F(RpRenderPDFTest, SuperscriptSizesAndWebAddressLinks) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    w.SetFont("Arial", 12);
    w.SetSuperscript(true);
    w.PrintXY(1, 1, "2");
    w.SetSuperscript(false);
    w.PrintXY(1, 2, "HTTP://x.org");
  });
  const std::string file = pdf.toStdString();
  // A superscript is set at 0.62 of the font size: 12 * 0.62 = 7.44.
  EXPECT_THAT(file, HasSubstr("/F1 7.44 Tf"));
  // The address is recognised in capitals and kept as written. The zero in the border entry below
  // is its width, so no frame shows around the link.
  EXPECT_THAT(file, HasSubstr("/A << /S /URI /URI (HTTP://x.org) >>\r\n/Type /Annot\r\n/Subtype /Link\r\n"));
  EXPECT_THAT(file, HasSubstr("/Border [16 16 0]"));
  EXPECT_THAT(file, HasSubstr("/Annots [\r\n"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  // This export overwrites out.pdf, so the qpdf check of the file with links has to come first.
  const QByteArray plain = Export([](TRvNDRWriter& w) { w.PrintXY(1, 2, "http://x.org"); },
                                  [](TRvRenderPDF& p) { p.DisableHyperlinks = true; });
  EXPECT_THAT(plain.toStdString(), Not(HasSubstr("/Annots")));
  EXPECT_THAT(plain.toStdString(), Not(HasSubstr("/Border")));
}

TEST_F(RpRenderPDFTest, PicturesBecomeJpegImagesAndARepeatSharesItsImage) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    TBitmap bitmap(30, 20);
    bitmap.Image().fill(Qt::blue);
    w.PrintBitmapRect(1, 2, 3, 3, bitmap);
    // The same bitmap again in another size, without a call to ReuseGraphic; it too must refer to
    // the first image. The three placements give three "Do" operators but one image object.
    w.PrintBitmapRect(4, 2, 5, 3, bitmap);
    w.ReuseGraphic(1);
    w.PrintBitmapRect(1, 5, 2, 6, bitmap);
  });
  const std::string file = pdf.toStdString();
  // The matrix holds width, height and lower left corner: 2 inches are 144 points, and the bottom
  // edge at 3 inches lies at 792 - 216 = 576. The picture fills its rectangle, whatever its 30 by
  // 20 pixels.
  EXPECT_THAT(file, HasSubstr("144.0000 0 0 72.0000 72.0000 576.0000 cm\r\n/G1 Do\r\nQ"));
  EXPECT_THAT(file, HasSubstr("/Width 30 /Height 20 \r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceRGB /Length "));
  EXPECT_EQ(QString::fromLatin1(pdf).count("/Subtype /Image"), 1);
  EXPECT_EQ(QString::fromLatin1(Content(pdf)).count("/G1 Do"), 3);
  // The image entries join the procedure set here, while the buffered text page above lists only
  // /PDF and /Text.
  EXPECT_THAT(file, HasSubstr("[/PDF /Text /ImageB /ImageC /ImageI]"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  EXPECT_THAT(test::RunTool("pdfimages", {"-list", File}).Output.toStdString(), HasSubstr("jpeg"));
}

TEST_F(RpRenderPDFTest, ManyPagesBreakTheKidsAndStreamingPatchesThePageTree) {
  auto pages = [](TRvNDRWriter& w) {
    for (int p = 1; p <= 27; ++p) {
      if (p > 1) w.NewPage();
      w.SetFont("Courier New", 10);
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
    }
  };
  const QByteArray buffered = Export(pages);
  // Each page takes two objects, itself and its contents, starting at 4: page 26 is object 54 and
  // page 27 is object 56. The list of kids breaks its line between them.
  EXPECT_THAT(buffered.toStdString(), HasSubstr("54 0 R \r\n56 0 R"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  const QByteArray streamed = Export(pages, [](TRvRenderPDF& p) { p.BufferDocument = false; }, "streamed.pdf");
  const std::string file = streamed.toStdString();
  // Streaming numbers its objects differently: object 3 is the procedure set here, not the page
  // tree, and it names the image entries although no page holds a picture.
  EXPECT_THAT(file, HasSubstr("3 0 obj\r\n[/PDF /Text /ImageB /ImageC /ImageI]"));
  // Blanks may follow the number because the reference is filled into a place kept for it. The
  // next check looks for a parent reference whose place was left blank.
  EXPECT_THAT(file, testing::ContainsRegex("/Pages [0-9]+ +0 R"));
  EXPECT_THAT(file, Not(HasSubstr("/Parent        0 R")));
  const test::ToolResult check = test::RunTool("qpdf", {"--check", File});
  EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
  // Asking for page 27 alone shows that the finished page tree leads to the last page.
  EXPECT_THAT(test::RunTool("pdftotext", {"-f", "27", "-l", "27", File, "-"}).Output.toStdString(), HasSubstr("Page 27"));
}

TEST_F(RpRenderPDFTest, EachPageShowsItsOwnLinesBufferedStreamedAndCompressed) {
  // Pages shrink, so a page written after a longer one shows whether anything of it remains.
  auto pages = [](TRvNDRWriter& w) {
    for (int p = 1; p <= 4; ++p) {
      if (p > 1) w.NewPage();
      w.SetFont("Courier New", 10);
      // Page 1 gets four lines and page 4 only one.
      for (int line = 1; line <= 5 - p; ++line) w.PrintXY(1, line, QStringLiteral("Page %1 line %2").arg(p).arg(line));
    }
  };
  // zlib's stream is qCompress's output after its four-byte length.
  auto deflate = [](QIODevice& in, QIODevice& out, QString&) { out.write(qCompress(in.readAll()).mid(4)); };
  const std::pair<const char*, std::function<void(TRvRenderPDF&)>> cases[] = {
      {"buffered.pdf", {}},
      {"streamed.pdf", [](TRvRenderPDF& p) { p.BufferDocument = false; }},
      {"compressed.pdf", [&](TRvRenderPDF& p) {
         // Both settings belong together: the flag asks for compression and the callback does the
         // work.
         p.UseCompression = true;
         p.OnCompress = deflate;
       }}};
  for (const auto& [name, setup] : cases) {
    SCOPED_TRACE(name);
    const QByteArray pdf = Export(pages, setup, QString::fromLatin1(name));
    // The filter must appear in the compressed file and be missing from the other two. The
    // string_view compares the characters; comparing the bare pointers would not.
    EXPECT_EQ(pdf.contains("/Filter [/FlateDecode]"), std::string_view(name) == "compressed.pdf");
    const test::ToolResult check = test::RunTool("qpdf", {"--check", File});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    // pdftotext ends each page with a form feed, so four pages may leave an empty fifth part;
    // hence the check for at least four, which also guards the indexing below.
    const QStringList shown = test::RunTool("pdftotext", {File, "-"}).Output.split(QLatin1Char('\f'));
    ASSERT_GE(shown.size(), 4);
    for (int p = 1; p <= 4; ++p) {
      QStringList expected;
      for (int line = 1; line <= 5 - p; ++line) expected << QStringLiteral("Page %1 line %2").arg(p).arg(line);
      // Whole lists are compared, so a line left over from a longer page fails as surely as a
      // missing one.
      EXPECT_EQ(shown[p - 1].split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected) << "page " << p;
    }
  }
}

TEST_F(RpRenderPDFTest, ATrueTypeFaceGetsWidthsADescriptorAndOptionallyItsProgram) {
  auto draw = [](TRvNDRWriter& w) {
    w.SetFont("Liberation Serif", 12);
    w.SetBold(true);
    w.PrintXY(1, 1, "Bold serif");
  };
  // By default the face is only described, with its name, widths and descriptor; the second export
  // below adds the font program.
  const QByteArray pdf = Export(draw);
  const std::string file = pdf.toStdString();
  EXPECT_THAT(file, HasSubstr("/Subtype /TrueType\r\n/Name /F1\r\n/BaseFont /LiberationSerif,Bold\r\n"));
  EXPECT_THAT(file, HasSubstr("/Type /FontDescriptor\r\n/FontName /LiberationSerif,Bold\r\n/Flags 32\r\n"));
  EXPECT_THAT(file, HasSubstr("/ItalicAngle 0"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  EXPECT_EQ(test::RunTool("pdftotext", {File, "-"}).Output.trimmed(), "Bold serif");
  // File now names embedded.pdf, so the remaining checks look at the embedded font.
  const QByteArray embedded = Export(draw, [](TRvRenderPDF& p) { p.EmbedFonts = true; }, "embedded.pdf");
  EXPECT_THAT(embedded.toStdString(), HasSubstr("/FontFile2 "));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  // The last column now says that the font is embedded.
  EXPECT_THAT(test::RunTool("pdffonts", {File}).Output.toStdString(),
              testing::ContainsRegex("LiberationSerif,Bold +TrueType +WinAnsi +yes"));
}

TEST_F(RpRenderPDFTest, TheNarrowHelveticaIsWrittenAsTheNarrowTrueTypeFaceWithItsWidths) {
  const QByteArray pdf = Export([](TRvNDRWriter& w) {
    w.SetFont("Helvetica Narrow", 7);
    w.PrintXY(1, 1, "WWW iii");
  });
  const std::string file = pdf.toStdString();
  // The name must not fall under the standard Helvetica, whose wider metrics would spread the
  // text.
  EXPECT_THAT(file, HasSubstr("/Subtype /TrueType\r\n/Name /F1\r\n/BaseFont /HelveticaNarrow\r\n"));
  // The widths are the narrow face's: W is 82 percent of Helvetica's 944.
  const QRegularExpressionMatch m =
      QRegularExpression(R"(/FirstChar (\d+)\r\n/LastChar \d+\r\n/Widths \[([^\]]*)\])").match(QString::fromLatin1(pdf));
  ASSERT_TRUE(m.hasMatch());
  const QStringList widths = m.captured(2).split(' ', Qt::SkipEmptyParts);
  const int first = m.captured(1).toInt();
  // The list starts at FirstChar, so a character's width stands at its code minus that value: with
  // 32 as the first, W (87) would be at index 55. The i is 82 percent of Helvetica's 222, about
  // 182. The tolerance of 2 allows for rounding.
  EXPECT_NEAR(widths.at('W' - first).toInt(), 774, 2);
  EXPECT_NEAR(widths.at('i' - first).toInt(), 182, 2);
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  EXPECT_EQ(test::RunTool("pdftotext", {File, "-"}).Output.trimmed(), "WWW iii");
}

TEST_F(RpRenderPDFTest, ADoubleByteCharsetTakesACompositeFontWhoseTextShowsAndExtracts) {
  auto draw = [](TRvNDRWriter& w) {
    w.SetFont("Liberation Sans", 12);
    w.SetFontCharset(128);
    // The omega lies outside WinAnsi, and the parentheses have a special meaning in PDF strings,
    // so the line tries both.
    w.PrintXY(1, 1, QStringLiteral("Hi \u03A9 (ok)"));
    // The second page uses the same font and adds glyphs to it, so the width list and the CMap
    // must cover both pages.
    w.NewPage();
    w.PrintXY(1, 1, QStringLiteral("Hi again"));
  };
  // Buffered and streaming number the font's objects alike; the program is always embedded,
  // since the glyph indices need it.
  const std::pair<const char*, std::function<void(TRvRenderPDF&)>> modes[] = {
      {"buffered.pdf", {}}, {"streamed.pdf", [](TRvRenderPDF& p) { p.BufferDocument = false; }}};
  for (const auto& [name, setup] : modes) {
    SCOPED_TRACE(name);
    // The file holds the whole font program: look for the object texts without printing it.
    const QString file = QString::fromLatin1(Export(draw, setup, name));
    // The first line has nine characters, hence nine glyph codes. It uses eight different ones, as
    // the blank occurs twice, and "Hi again" adds a, g and n: eleven entries in the widths and in
    // the CMap. Changing either text changes these counts.
    const char* const expected[] = {
        // Every character of the base-font name is a "#" escape.
        ("/Subtype /Type0\r\n/Name /F1\r\n/BaseFont /#4C#69#62#65#72#61#74#69#6F#6E#53#61#6E#73\r\n"
         "/Encoding /Identity-H\r\n"),
        "/Subtype /CIDFontType2\r\n",
        "/CIDSystemInfo << /Registry \\(Adobe\\)/Ordering \\(Identity\\)/Supplement 0 >>",
        "/Style << /Panose <[0-9A-F]{10}00000000000000>>>\r\n/FontFile2 [0-9]+ 0 R",
        // Two-byte glyph indices in the content; the glyphs shown are in /W and the CMap.
        "\r\n<([0-9A-F]{4}){9}>Tj\r\n",
        "/W \\[\r\n([0-9]+ \\[[0-9]+\\]\r\n){11}\\]",
        "11 beginbfchar\r\n(<[0-9A-F]{4}> <[0-9A-F]{4}>\r\n){11}endbfchar",
        "<[0-9A-F]{4}> <03A9>"};
    for (const char* pattern : expected)
      EXPECT_TRUE(QRegularExpression(QString::fromLatin1(pattern)).match(file).hasMatch()) << pattern;
    const test::ToolResult check = test::RunTool("qpdf", {"--check", File});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_THAT(test::RunTool("pdffonts", {File}).Output.toStdString(),
                testing::ContainsRegex("LiberationSans +CID TrueType +Identity-H +yes"));
    // The low resolution will do, since only the exit code and the messages count, not the images.
    const test::ToolResult shown = test::RunTool("pdftoppm", {"-r", "20", "-png", File, Dir.filePath("shown")});
    EXPECT_EQ(shown.ExitCode, 0);
    // The missing first letter lets the search find both "Error" and "error". The tool can
    // complain about a font and still exit with 0.
    EXPECT_THAT(shown.Output.toStdString(), Not(HasSubstr("rror"))) << name;
    const QString text = test::RunTool("pdftotext", {File, "-"}).Output;
    // The content holds glyph indices, not characters, so the text comes back only if the CMap
    // leads each index to the right character.
    EXPECT_TRUE(text.contains(QStringLiteral("Hi \u03A9 (ok)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Hi again"))) << text.toStdString();
  }
}

} // namespace
} // namespace qx
