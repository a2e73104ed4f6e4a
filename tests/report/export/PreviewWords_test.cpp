// The screen preview and the PDF writer put the words of a line in the same places: the
// preview's glyphs follow the font's design widths, not widths rounded to whole screen
// pixels one by one (which squeeze or widen the blanks between words).

#include "ExportTools.h"
#include "SnapshotFixture.h"

#include "report/engine/renderers/RpRenderPreview.h"
#include "report/export/RpRenderPDF.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// The line: several blanks, some doubled; its baseline lies at y = 1 inch.
constexpr double LineX = 1;
constexpr double LineY = 1;
const char* const Line = "Rates, Hours and Earnings  Taxes and Deductions   Net Pay";

// Where each word of the line starts in the PDF, in inches from the page's left edge.
std::vector<double> PdfWordStarts(const QByteArray& snapshot, const QString& folder) {
  QByteArray data = snapshot;
  QBuffer input(&data);
  input.open(QIODevice::ReadOnly);
  TRvRenderPDF pdf(nullptr);
  const QString file = folder + "/line.pdf";
  pdf.PrintRender(&input, file);
  const QString boxes = test::RunTool("pdftotext", {"-bbox", file, "-"}).Output;
  std::vector<double> starts;
  static const QRegularExpression word(R"re(<word xMin="([0-9.]+)")re");
  for (auto it = word.globalMatch(boxes); it.hasNext();) starts.push_back(it.next().captured(1).toDouble() / 72);
  return starts;
}

// Where each word starts on the preview's page image between the columns left and right,
// in pixels: the first column with ink after a run of blank columns wider than any gap
// inside a word.
std::vector<int> PreviewWordStarts(const QImage& page, int top, int bottom, int left, int right) {
  constexpr int WordGap = 3;
  std::vector<int> starts;
  int blank = WordGap;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y <= bottom && !ink; ++y) ink = qGray(page.pixel(x, y)) < 160;
    if (ink && blank >= WordGap) starts.push_back(x);
    blank = ink ? 0 : blank + 1;
  }
  return starts;
}

TEST(PreviewWords, TheScreenPreviewPutsEachWordWhereThePdfDoes) {
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  const struct {
    const char* Face;
    double Points;
    bool Bold;
    double Zoom;
  } cases[] = {
      {"Arial", 8, false, 85}, {"Arial", 8, true, 100}, {"Arial", 10, false, 85},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2%3 at %4%").arg(c.Face).arg(c.Points).arg(c.Bold ? " bold" : "").arg(c.Zoom).toStdString());
    const QByteArray snapshot = test::ComposeSnapshot([&](TRvNDRWriter& w) {
      w.SetFont(c.Face, c.Points);
      w.SetBold(c.Bold);
      w.PrintXY(LineX, LineY, Line);
    });
    const std::vector<double> expected = PdfWordStarts(snapshot, dir.path());
    ASSERT_EQ(expected.size(), QString(Line).split(' ', Qt::SkipEmptyParts).size());

    TForm form(nullptr);
    form.SetClientSize(640, 480);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 600, 400);
    TRvRenderPreview preview(nullptr);
    preview.SetScrollBox(box);
    preview.SetZoomFactor(c.Zoom);
    form.Show();
    QByteArray data = snapshot;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    preview.Render(&stream);
    const QImage page = preview.Image()->Bitmap().Image();
    const double em = c.Points / 72;
    const std::vector<int> shown =
        PreviewWordStarts(page, preview.YI2D(LineY - em), preview.YI2D(LineY + em / 4), preview.XI2D(LineX - 0.1), preview.XI2D(LineX + 6));
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // The ink of a word's first letter starts up to a pixel after its origin.
      EXPECT_NEAR(shown[i], preview.XI2D(expected[i]), 1.5) << "word " << i + 1;
    }
  }
}

} // namespace
} // namespace qx
