// The PDF writer: file structure byte for byte, page content operators, fonts, patterns,
// pictures and links, checked with qpdf and poppler.

#include "ExportTools.h"
#include "SnapshotFixture.h"

#include "report/export/RpRenderPDF.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using testing::HasSubstr;
using testing::Not;

class RpRenderPDFTest : public testing::Test {
protected:
  // Exports the drawing and answers the file's bytes; the file is Dir/name.
  QByteArray Export(const std::function<void(TRvNDRWriter&)>& draw, const std::function<void(TRvRenderPDF&)>& setup = {},
                    const QString& name = QStringLiteral("out")) {
    QByteArray snapshot = test::ComposeSnapshot(draw);
    QBuffer input(&snapshot);
    input.open(QIODevice::ReadOnly);
    TRvRenderPDF pdf(nullptr);
    pdf.DocInfo.Title = QStringLiteral("Quillex 2021");
    if (setup) setup(pdf);
    pdf.PrintRender(&input, Dir.filePath(name));
    File = Dir.filePath(name.contains('.') ? name : name + ".pdf");
    return test::ReadAll(File);
  }
  // The text of the first page's content stream.
  static QByteArray Content(const QByteArray& pdf) {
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
  EXPECT_TRUE(pdf.startsWith(QByteArray("%PDF-1.3\r\n%\xE2\xE3\xCF\xD3\r\n\r\n1 0 obj\r\n")));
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
  EXPECT_THAT(Content(pdf).toStdString(),
              HasSubstr("2 J\r\nBT\r\n0 0 0 rg\r\n/F1 12.00 Tf\r\n72.0000 720.0000 Td\r\n(Hello)Tj\r\nET\r\n"));
  // Each cross-reference entry points at its object.
  const qsizetype xref = pdf.indexOf("xref\r\n");
  for (int n = 1; n <= 8; ++n) {
    const qsizetype entry = xref + 6 + 5 + 20 * n;
    const qint64 offset = pdf.mid(entry, 10).toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj")) << n;
  }
  EXPECT_EQ(test::RunTool("qpdf", {"--check", File}).ExitCode, 0);
  EXPECT_EQ(test::RunTool("pdftotext", {File, "-"}).Output.trimmed(), "Hello");
  const QString fonts = test::RunTool("pdffonts", {File}).Output;
  EXPECT_THAT(fonts.toStdString(), testing::ContainsRegex("Helvetica +Type 1 +WinAnsi +no"));
}

TEST_F(RpRenderPDFTest, FontNamesFollowTheStandardFontsAndTrueTypeFaces) {
  TRvRenderPDF pdf(nullptr);
  const TFontStyles plain, bold{true}, italic{false, true}, both{true, true};
  EXPECT_EQ(pdf.GetPDFFontName("Arial", both, 0), "Helvetica-BoldOblique");
  EXPECT_EQ(pdf.GetPDFFontName("Courier New", italic, 0), "Courier-Oblique");
  EXPECT_EQ(pdf.GetPDFFontName("TimesRoman", plain, 0), "Times-Roman");
  EXPECT_EQ(pdf.GetPDFFontName("Times New Roman", both, 0), "Times-BoldItalic");
  EXPECT_EQ(pdf.GetPDFFontName("Liberation Serif", bold, 0), "LiberationSerif,Bold");
  pdf.EmbedBaseFonts = true;
  EXPECT_EQ(pdf.GetPDFFontName("Arial", bold, 0), "Arial,Bold");
}

} // namespace
} // namespace qx
