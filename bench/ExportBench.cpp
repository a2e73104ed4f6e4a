// Exporting long reports: a 1,000-page snapshot of dense text and ruled lines written as a
// PDF file by the program's writer, against Qt's own PDF writer drawing the same pages
// through the canvas renderer in the same run, interleaved, medians of three rounds (the
// target is a tenth of its time); and HTML export of 200 pages against 20. Prints the
// times, their ratio and the peak memory; no part of the tests.

#include "JournalPages.h"
#include "OffscreenMain.h"
#include "report/engine/renderers/RpRenderCanvas.h"
#include "report/export/RpRenderHTML.h"
#include "report/export/RpRenderPDF.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using qx::bench::ComposeJournal;
using qx::bench::Seconds;

// The canvas renderer drawing onto Qt's PDF writer, one PDF page per snapshot page.
class QtPdfRender : public qx::TRvRenderCanvas {
public:
  explicit QtPdfRender(const QString& fileName) : TRvRenderCanvas(nullptr), Writer(fileName) {
    Writer.setResolution(600);
    Writer.setPageSize(QPageSize(QPageSize::Letter));
    Writer.setPageMargins(QMarginsF());
    Surface.DpiX = Surface.DpiY = 600;
  }
  qx::TCanvas& Canvas() override { return Surface; }
  int GetXDPI() const override { return 600; }
  int GetYDPI() const override { return 600; }
  void BeginDocument() override {
    Painter.begin(&Writer);
    Surface.SetPainter(&Painter);
    TRvRenderCanvas::BeginDocument();
    First = true;
  }
  void BeginPage() override {
    if (!First) Writer.newPage();
    First = false;
    TRvRenderCanvas::BeginPage();
  }
  void EndDocument() override {
    TRvRenderCanvas::EndDocument();
    Surface.SetPainter(nullptr);
    Painter.end();
  }

private:
  QPdfWriter Writer;
  QPainter Painter;
  qx::TCanvas Surface;
  bool First = true;
};

constexpr int Rounds = 3;

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
  return values[values.size() / 2];
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <class R> void Play(R& renderer, QByteArray& snapshot, const QString& file) {
  QBuffer input(&snapshot);
  input.open(QIODevice::ReadOnly);
  renderer.PrintRender(&input, file);
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qx::TApplication app(argc, argv);
  app.Initialize();
  QTemporaryDir dir;
  QByteArray thousand = ComposeJournal(1000);
  const long before = PeakKilobytes();
  // Interleaved rounds, each writer's median: the machine may be shared with other work.
  std::vector<double> ours, qt;
  long peakOurs = 0;
  for (int round = 0; round < Rounds; ++round) {
    ours.push_back(Seconds([&] {
      qx::TRvRenderPDF pdf(nullptr);
      Play(pdf, thousand, dir.filePath("ours.pdf"));
    }));
    if (round == 0) peakOurs = PeakKilobytes();
    qt.push_back(Seconds([&] {
      QtPdfRender render(dir.filePath("qt.pdf"));
      QBuffer input(&thousand);
      input.open(QIODevice::ReadOnly);
      render.Render(&input);
    }));
  }
  const double oursMedian = Median(ours), qtMedian = Median(qt);
  std::printf("PDF, 1,000 pages, median of %d interleaved rounds: writer %.2f s, QPdfWriter through the canvas "
              "renderer %.2f s, ratio %.3f (target 0.1)\n",
              Rounds, oursMedian, qtMedian, oursMedian / qtMedian);
  std::printf("peak memory: %ld MB before the export, %ld MB after the writer, %ld MB at the end\n", before / 1024,
              peakOurs / 1024, PeakKilobytes() / 1024);
  std::printf("file sizes: writer %lld bytes, QPdfWriter %lld bytes\n", QFileInfo(dir.filePath("ours.pdf")).size(),
              QFileInfo(dir.filePath("qt.pdf")).size());

  QByteArray twenty = ComposeJournal(20);
  QByteArray twoHundred = ComposeJournal(200);
  auto html = [&](QByteArray& snapshot, const QString& name) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    return Seconds([&] {
      qx::TRvRenderHTML writer(nullptr);
      writer.CacheDir = dir.path();
      Play(writer, snapshot, dir.filePath(name));
    });
  };
  html(twenty, "warm-up/Report.html");  // fonts and file system caches warm
  const double t20 = html(twenty, "twenty/Report.html");
  const double t200 = html(twoHundred, "twohundred/Report.html");
  std::printf("HTML: 20 pages %.3f s, 200 pages %.3f s, ratio %.2f (limit 12)\n", t20, t200, t200 / t20);
  return 0;
}
