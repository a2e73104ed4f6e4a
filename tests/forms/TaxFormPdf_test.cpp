// The shipped forms exported through the PDF writer and read back with poppler and qpdf: a
// Form 941 filled with the worked second-quarter figures, and every report at the longest
// values of its boxes.

#include "ShippedForms.h"

#include "report/export/RpRenderPDF.h"

#include "ExportTools.h"
#include "fixtures/TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace qx::taxforms {
namespace {

using namespace test;

TEST(TaxFormPdf, Form941FilledByHandReadsBackFromThePdf) {
  if (!Forms().Has("Form941")) GTEST_SKIP() << "Form941.txt not written yet";
  const Table& table = Forms().TableOf("Form941");
  // The worked quarter: two employees, line 12 5176.50 and a balance due of 176.50, printed
  // as the file copy.
  const QMap<QString, QString> values{{"FormCopy", "FILE COPY — KEEP FOR YOUR RECORDS"},
                                      {"F941NumEmps", "2"},
                                      {"F941Amount4", "2418.00"},
                                      {"F941Amount19", "5176.50"},
                                      {"F941Amount21", "176.50"}};
  QByteArray snapshot = Execute(table, values);
  QBuffer input(&snapshot);
  input.open(QIODevice::ReadOnly);
  const QString file = QDir(qx::test::TestHome()).filePath("Form941.pdf");
  TRvRenderPDF pdf(nullptr);
  pdf.PrintRender(&input, file);

  EXPECT_EQ(qx::test::RunTool("qpdf", {"--check", file}).ExitCode, 0);
  const QString text = qx::test::RunTool("pdftotext", {"-layout", file, "-"}).Output;
  EXPECT_TRUE(text.contains("5176.50"));
  EXPECT_TRUE(text.contains("176.50"));
  EXPECT_TRUE(text.contains("FILE COPY"));

  // The word's box (points, from the top) inside the line 12 box of the table.
  std::optional<Field> line12;
  int pageOf12 = 0;
  for (std::size_t p = 0; p < table.Pages.size(); ++p)
    for (const Field& f : table.Pages[p].Fields)
      if (f.Name == u"F941Amount19") line12 = f, pageOf12 = int(p) + 1;
  ASSERT_TRUE(line12);
  const QString boxes = qx::test::RunTool("pdftotext", {"-bbox", "-f", QString::number(pageOf12), "-l",
                                                        QString::number(pageOf12), file, "-"})
                            .Output;
  const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">5176\.50</word>)re");
  const QRegularExpressionMatch m = word.match(boxes);
  ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
  EXPECT_GE(m.captured(1).toDouble() / 72, line12->X);
  EXPECT_GE(m.captured(2).toDouble() / 72, line12->Y - 0.02);
  EXPECT_LE(m.captured(3).toDouble() / 72, line12->X + line12->W);
  EXPECT_LE(m.captured(4).toDouble() / 72, line12->Y + line12->H + 0.02);
}

// Every shipped report filled with the longest values its boxes take, exported: no word of
// any page ends within a quarter inch of the page's right edge.
TEST(TaxFormPdf, EveryReportKeepsItsTextInsideThePage) {
  const std::vector<std::string> reports = ReportsWithTables();
  EXPECT_EQ(reports.size(), 24u);
  const QRegularExpression pageWidth(R"re(^ width="([\d.]+)")re");
  const QRegularExpression word(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  for (const std::string& report : reports) {
    SCOPED_TRACE(report);
    const Table& table = Forms().TableOf(QString::fromStdString(report));
    QByteArray snapshot = Execute(table, LongestValues(table));
    QBuffer input(&snapshot);
    input.open(QIODevice::ReadOnly);
    const QString file = QDir(qx::test::TestHome()).filePath(QString::fromStdString(report) + ".pdf");
    TRvRenderPDF pdf(nullptr);
    pdf.PrintRender(&input, file);
    const QStringList pages = qx::test::RunTool("pdftotext", {"-bbox", file, "-"}).Output.split("<page");
    ASSERT_GT(pages.size(), 1);
    for (qsizetype p = 1; p < pages.size(); ++p) {
      const QRegularExpressionMatch width = pageWidth.match(pages[p]);
      ASSERT_TRUE(width.hasMatch());
      // A text set to end on the limit may pass it by the PDF's rounding of its advances.
      const double limit = width.captured(1).toDouble() - 0.25 * 72 + 0.005 * 72;
      for (const QRegularExpressionMatch& m : word.globalMatch(pages[p]))
        EXPECT_LE(m.captured(2).toDouble(), limit)
            << "page " << p << " at y " << m.captured(1).toDouble() / 72 << " in: " << m.captured(3).toStdString();
    }
  }
}

} // namespace
} // namespace qx::taxforms
