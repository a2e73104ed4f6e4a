// The HTML writer and the preview's exports: page files, the page script, text blocks,
// boxes and lines as colour images, pictures, and what a browser makes of the pages.

#include "ExportTools.h"
#include "SnapshotFixture.h"

#include "report/export/PreviewExport.h"
#include "report/export/RpRenderHTML.h"

#include "fixtures/FakePrintSystem.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qx {
namespace {

using testing::HasSubstr;
using testing::Not;

// Draws small reports, exports them to HTML or PDF in a temporary folder and compares the files
// written there with exact markup, file names and image bytes. A drawing callback becomes a
// snapshot in memory, the exporter reads that through a buffer, and the tests read the results
// back from the folder, which the fixture creates anew for each test. Two tests also hand the
// result to a headless browser or to qpdf, so the output is judged by an independent reader.
class RpRenderHTMLTest : public testing::Test {
protected:
  void Export(const std::function<void(TRvNDRWriter&)>& draw, const QString& name = QStringLiteral("Report.html")) {
    QByteArray snapshot = test::ComposeSnapshot(draw);
    QBuffer input(&snapshot);
    input.open(QIODevice::ReadOnly);
    ExportPreviewToHTML(input, Dir.filePath(name));
  }
  std::string Page(int n) const {
    return test::ReadAll(Dir.filePath(QStringLiteral("Report%1.html").arg(n))).toStdString();
  }
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  QTemporaryDir Dir;
};

TEST_F(RpRenderHTMLTest, EveryPageGetsItsOwnFileAndScript) {
  Export(
      [](TRvNDRWriter& w) {
        // The break comes before each page but the first, so three pages need two breaks; the
        // check for Report4.html would catch an extra page.
        for (int p = 1; p <= 3; ++p) {
          if (p > 1) w.NewPage();
          w.PrintXY(1, 1, "Twelve chars");
        }
      },
      "Report");
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("Report%1.html").arg(n)))) << n;
  EXPECT_FALSE(QFile::exists(Dir.filePath("Report4.html")));
  const std::string page = Page(2);
  EXPECT_THAT(page, testing::StartsWith("<HTML><HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\nDIV {position:absolute}\r\n"));
  EXPECT_THAT(page, HasSubstr("<SCRIPT Language=Javascript>\r\nvar GPageURL = \"Report{%PAGENO%}.html\";\r\n"
                              "var GPageNo = 2;\r\nvar GPageCount = 3;\r\n\r\nfunction GotoPage(APageNo) {\r\n"));
  EXPECT_THAT(page, HasSubstr("    {window.alert(\"This is the first page.\")}\r\n}\r\n\r\n</SCRIPT>\r\n"));
  // One inch is 96 pixels, which gives left 96, and the width 1152 equals twelve characters times
  // 96. The top is left open.
  EXPECT_THAT(page, testing::ContainsRegex("<DIV STYLE=\"left:96;top:[0-9]+;width:1152;font:normal normal 10pt 'Arial';"
                                           "color:#000000\">Twelve&nbsp;chars</DIV>\r\n"));
  EXPECT_THAT(page, HasSubstr("<A HREF=\"javascript:NextPage();\">Next Page</A>\r\n</P></DIV></BODY></HTML>\r\n"));
}

TEST_F(RpRenderHTMLTest, BoxesAndStraightLinesAreColourImagesBesideThePages) {
  // The explicit lengths keep the zero bytes, at which a plain C string would end. The parts add
  // up to 16 + 45 + 17 = 78 bytes, the size expected of the blue file below.
  EXPECT_EQ(TRvRenderHTML::CreateColorGif(clRed),
            QByteArray("GIF89a\x02\x00\x02\x00\xB3\x00\x00\xFF\x00\x00", 16) + QByteArray(45, '\0') +
                QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x04\x03\x10\x48\x10\x00\x3B", 17));
  Export([](TRvNDRWriter& w) {
    w.SetPen(clBlue, TPenStyle::psSolid, 1, TPenMode::pmCopy);
    w.SetBrush(clRed, TBrushStyle::bsClear, nullptr);
    w.Rectangle(1, 1, 2, 2);
    // Each line starts where the last one ended, and the slanted one moves the position too
    // although it draws nothing: the next line runs from (2, 5) to (1, 5).
    w.MoveTo(1, 4);
    w.LineTo(2, 5);  // slanted: nothing
    w.LineTo(1, 5);  // horizontal, right to left
    w.LineTo(1, 4);  // vertical, from where the last line ended
  });
  const std::string page = Page(1);
  EXPECT_EQ(test::ReadAll(Dir.filePath("FF0000.gif")), TRvRenderHTML::CreateColorGif(clRed));
  EXPECT_EQ(test::ReadAll(Dir.filePath("0000FF.gif")).size(), 78);
  EXPECT_THAT(page, HasSubstr("<IMG SRC=\"FF0000.gif\" WIDTH=96 HEIGHT=96>"));
  // Four edges of the rectangle plus the two straight lines.
  EXPECT_EQ(QString::fromStdString(page).count("0000FF.gif"), 4 + 2);
  EXPECT_THAT(page, HasSubstr("left:96;top:480;width:96;font:"));  // the line from (2, 5) back to (1, 5)
  EXPECT_THAT(page, HasSubstr("left:96;top:384;height:96;font:"));
}

TEST_F(RpRenderHTMLTest, ABrowserShowsMarkupInReportTextAsText) {
  Export([](TRvNDRWriter& w) {
    w.PrintXY(1, 1, "<b>Net pay</b> & more");
    TBitmap bitmap(4, 4);
    bitmap.Image().fill(Qt::green);
    w.PrintBitmapRect(1, 2, 2, 3, bitmap);
  });
  EXPECT_THAT(Page(1), HasSubstr("&lt;b&gt;Net&nbsp;pay&lt;/b&gt;&nbsp;&amp;&nbsp;more"));
  EXPECT_TRUE(QFile::exists(Dir.filePath("0000.jpg")));
  const QString url = QUrl::fromLocalFile(Dir.filePath("Report1.html")).toString();
  // The browser parses the page and writes its tree out again. Text taken for markup would come
  // back as a real b element, while escaped text returns escaped.
  const test::ToolResult dom = test::RunTool("chromium-headless-shell", {"--no-sandbox", "--dump-dom", url});
  EXPECT_THAT(dom.Output.toStdString(), HasSubstr("&lt;b&gt;Net&nbsp;pay&lt;/b&gt;&nbsp;&amp;&nbsp;more"));
  EXPECT_THAT(dom.Output.toStdString(), Not(HasSubstr("<b>")));
  EXPECT_THAT(dom.Output.toStdString(), HasSubstr(Dir.path().toStdString() + "/0000.jpg"));
}

TEST_F(RpRenderHTMLTest, PreviewPdfExportNamesTheProgramAndLeavesNoWriterRegistered) {
  QByteArray snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) { w.PrintXY(1, 1, "Hello"); });
  // The second round shows that an export can follow another in the same process and overwrite its
  // file. The buffer is made inside the loop so that each round reads the snapshot from its start.
  for (int i = 0; i < 2; ++i) {
    QBuffer input(&snapshot);
    input.open(QIODevice::ReadOnly);
    ExportPreviewToPDF(input, Dir.filePath("out"), "Quillex 2021");
    EXPECT_TRUE(ListActiveRenders().empty());
  }
  const std::string pdf = test::ReadAll(Dir.filePath("out.pdf")).toStdString();
  EXPECT_THAT(pdf, HasSubstr("/Title (Quillex 2021)\r\n/Author (Quillex Software)\r\n"
                             "/Subject (Quillex 2021 Adobe Portable Document)\r\n"));
  EXPECT_EQ(test::RunTool("qpdf", {"--check", Dir.filePath("out.pdf")}).ExitCode, 0);
}

} // namespace
} // namespace qx
