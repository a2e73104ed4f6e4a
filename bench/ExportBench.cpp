// Exporting long reports: a 1,000-page snapshot of dense text and ruled lines written as a
// PDF file by the program's writer, against Qt's own PDF writer drawing the same pages
// through the canvas renderer in the same run; and HTML export of 200 pages against 20.
// Prints the times, their ratio and the peak memory; no part of the tests.

#include "report/engine/RpFiler.h"
#include "report/engine/RpRenderCanvas.h"
#include "report/export/RpRenderHTML.h"
#include "report/export/RpRenderPDF.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Journal pages: a heading, then rows of six boxed columns until the section is full.
QByteArray Journal(int pages) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  qx::TRvNDRWriter w(nullptr);
  w.StreamMode = qx::smUser;
  w.Stream = &buffer;
  w.OnPrint = [&w, pages](qx::TComponent*) {
    w.SetMarginLeft(0.5);
    w.SetMarginRight(0.5);
    w.SetMarginTop(0.5);
    w.SetMarginBottom(0.5);
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) w.NewPage();
      w.SetFont("Arial", 12);
      w.SetBold(true);
      w.PrintHeader(QStringLiteral("Payroll Journal - page %1").arg(page), qx::pjCenter);
      w.NewLine();
      w.SetFont("Arial", 8);
      w.ClearTabs();
      w.SetTab(0.5, qx::pjLeft, 2.0, 5, 15, 0);
      for (int c = 0; c < 5; ++c) w.SetTab(-1, qx::pjRight, 1.1, 5, 15, c % 2 ? 10 : 0);
      int row = 0;
      while (w.LinesLeft() > 1) {
        ++row;
        w.Print(QStringLiteral("\tEmployee %1, Department %2\t%3.00\t%4.50\t%5.25\t%6.75\t%7.10")
                    .arg(page * 100 + row).arg(row % 7).arg(1000 + row).arg(76 + row).arg(17 + row)
                    .arg(45 + row).arg(861 + row));
        w.NewLine();
      }
      w.FinishTabBox(-2);
    }
  };
  w.Execute();
  return buffer.data();
}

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

double Seconds(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return timer.nsecsElapsed() / 1e9;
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
  QByteArray thousand = Journal(1000);
  const long before = PeakKilobytes();
  const double ours = Seconds([&] {
    qx::TRvRenderPDF pdf(nullptr);
    Play(pdf, thousand, dir.filePath("ours.pdf"));
  });
  const long peakOurs = PeakKilobytes();
  const double qt = Seconds([&] {
    QtPdfRender render(dir.filePath("qt.pdf"));
    QBuffer input(&thousand);
    input.open(QIODevice::ReadOnly);
    render.Render(&input);
  });
  std::printf("PDF, 1,000 pages: writer %.2f s, QPdfWriter through the canvas renderer %.2f s, ratio %.3f\n", ours, qt,
              ours / qt);
  std::printf("peak memory: %ld MB before the export, %ld MB after the writer, %ld MB at the end\n", before / 1024,
              peakOurs / 1024, PeakKilobytes() / 1024);
  std::printf("file sizes: writer %lld bytes, QPdfWriter %lld bytes\n", QFileInfo(dir.filePath("ours.pdf")).size(),
              QFileInfo(dir.filePath("qt.pdf")).size());

  QByteArray twenty = Journal(20);
  QByteArray twoHundred = Journal(200);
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
