// The shipped forms exported through the PDF writer and read back with poppler and qpdf: a
// Form 941 filled with the worked second-quarter figures, every report at the longest values
// of its boxes, and the employer header of the returns.

#include "ShippedForms.h"

#include "report/export/RpRenderPDF.h"

#include "ExportTools.h"
#include "fixtures/TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace qx::taxforms {
namespace {

using namespace test;

// The report executed with the values and exported as a PDF file in the test's home.
QString ExportedPdf(const Table& table, const QMap<QString, QString>& values, const QString& name) {
  QByteArray snapshot = Execute(table, values);
  QBuffer input(&snapshot);
  input.open(QIODevice::ReadOnly);
  const QString file = QDir(qx::test::TestHome()).filePath(name + ".pdf");
  TRvRenderPDF pdf(nullptr);
  pdf.PrintRender(&input, file);
  return file;
}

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
  const QString file = ExportedPdf(table, values, "Form941");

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
    const QString file = ExportedPdf(table, LongestValues(table), QString::fromStdString(report));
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

// ---- The employer header of the returns ----

// A word of a PDF page as `pdftotext -bbox` reads it, in inches from the page's top left.
struct PdfWord {
  double Left, Top, Right, Bottom;
  QString Text;
};

// The words of each page of the PDF file.
std::vector<std::vector<PdfWord>> PdfWords(const QString& file) {
  static const QRegularExpression word(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<std::vector<PdfWord>> pages;
  const QStringList parts = qx::test::RunTool("pdftotext", {"-bbox", file, "-"}).Output.split("<page ");
  for (qsizetype p = 1; p < parts.size(); ++p) {
    std::vector<PdfWord>& words = pages.emplace_back();
    for (const QRegularExpressionMatch& m : word.globalMatch(parts[p]))
      words.push_back({m.captured(1).toDouble() / 72, m.captured(2).toDouble() / 72, m.captured(3).toDouble() / 72,
                       m.captured(4).toDouble() / 72, m.captured(5)});
  }
  return pages;
}

// Where the whole text was printed nearest the field's left end: the box around its words,
// each the next one to the right on the line of the first; none when it was not printed whole.
std::optional<PdfWord> PrintedAt(const std::vector<PdfWord>& words, const QString& text, const Field& f) {
  const QStringList wanted = text.split(' ');
  std::optional<PdfWord> nearest;
  double best = 1e9;
  for (const PdfWord& first : words) {
    if (first.Text != wanted.front()) continue;
    PdfWord run = first;
    bool whole = true;
    for (qsizetype k = 1; k < wanted.size() && whole; ++k) {
      const PdfWord* next = nullptr;
      for (const PdfWord& w : words)
        if (w.Text == wanted[k] && std::abs(w.Top - first.Top) < 0.01 && w.Left > run.Right &&
            (!next || w.Left < next->Left))
          next = &w;
      whole = next != nullptr;
      if (whole) {
        run.Right = next->Right;
        run.Top = std::min(run.Top, next->Top);
        run.Bottom = std::max(run.Bottom, next->Bottom);
      }
    }
    const double distance = std::hypot(run.Left - f.X, (run.Top + run.Bottom) / 2 - (f.Y + f.H / 2));
    if (whole && distance < best) best = distance, nearest = run;
  }
  return nearest;
}

// The employer's name and address on every page of Forms 941, 940 and 944 that prints them,
// read back from the exported PDF: each value stands inside its box, at least the windows'
// box padding clear of its left and right rules and between its top and bottom ones. At
// ordinary lengths every value prints at one size, the company name too; at its field's
// limit a value still prints whole inside its box.
TEST(TaxFormPdf, TheEmployerHeaderPrintsInsideItsBoxesAtOneSize) {
  // The room the windows' text boxes keep between their frame and their text: 4 pixels at
  // 96 per inch.
  constexpr double Pad = 4.0 / 96;
  // The PDF rounds each advance to a thousandth of the font size, and poppler's boxes carry
  // that.
  constexpr double Tolerance = 0.005;
  const QMap<QString, QString> ordinary{
      {"CompName", "ACME TOOLS INC"}, {"TradeName", "HILLTOP HARDWARE"}, {"Address", "12 MAIN STREET"},
      {"SuiteNum", "200"},            {"City", "SPRINGFIELD"},          {"State", "OH"},
      {"ZipCode", "45501-1234"},      {"ForeignCountry", "CANADA"},     {"ForeignProvCo", "ONTARIO"},
      {"ForeignZipCode", "K1A 0B1"}};
  for (const char* report : {"Form941", "Form940", "Form944"}) {
    const Table& table = Forms().TableOf(report);
    const QMap<QString, QString> longest = LongestValues(table);
    for (const bool atLimits : {false, true}) {
      SCOPED_TRACE(std::string(report) + (atLimits ? " at the limits" : " ordinary"));
      QMap<QString, QString> values;
      for (auto it = ordinary.cbegin(); it != ordinary.cend(); ++it)
        values.insert(it.key(), atLimits ? longest[it.key()] : it.value());
      const std::vector<std::vector<PdfWord>> pages =
          PdfWords(ExportedPdf(table, values, QString(report) + (atLimits ? "Limits" : "")));
      ASSERT_EQ(pages.size(), table.Pages.size());
      QMap<QString, double> heights;  // of each value's words, by page and name
      for (std::size_t p = 0; p < table.Pages.size(); ++p)
        for (const Field& f : table.Pages[p].Fields) {
          if (!values.contains(f.Name)) continue;
          const QString where = QStringLiteral("page %1 %2").arg(p + 1).arg(f.Name);
          SCOPED_TRACE(where.toStdString());
          const std::optional<PdfWord> printed = PrintedAt(pages[p], values[f.Name], f);
          if (!printed) {
            ADD_FAILURE() << "not printed whole";
            continue;
          }
          EXPECT_GE(printed->Left, f.X + Pad - Tolerance);
          EXPECT_LE(printed->Right, f.X + f.W - Pad + Tolerance);
          EXPECT_GE(printed->Top, f.Y - Tolerance);
          EXPECT_LE(printed->Bottom, f.Y + f.H + Tolerance);
          heights.insert(where, printed->Bottom - printed->Top);
        }
      EXPECT_TRUE(heights.contains("page 1 CompName") && heights.contains("page 2 CompName"));
      EXPECT_EQ(heights.size(), values.size() + table.Pages.size() - 1)
          << QStringList(heights.keys()).join(", ").toStdString();
      if (atLimits) continue;
      for (auto it = heights.cbegin(); it != heights.cend(); ++it)
        EXPECT_NEAR(it.value() * 72, heights["page 1 Address"] * 72, 0.1) << it.key().toStdString() << " in points";
    }
  }
}

} // namespace
} // namespace qx::taxforms
