// Writes a starting corpus for the snapshot reader's fuzz target: snapshots composed by the
// writer with text, codes, shapes, pictures, variables, sections and several pages, and one
// snapshot of every older format generation.

#include "SnapshotFixture.h"

#include "report/engine/composer/RpRPTF.h"
#include "report/engine/snapshot/RpFiler.h"

#include "platform/gfx/Graphic.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>

int main(int argc, char** argv) {
  // Must come before the QGuiApplication below, which picks its platform plugin as it is
  // constructed; the final 1 replaces any value already in the environment, so the tool runs
  // without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("corpus");
  // The result is not tested here: if the folder cannot be made, opening the first seed file fails
  // and the program returns 1.
  QDir().mkpath(folder);
  const QString bold = QString(qx::RPTFPrefix) + "B1" + qx::RPTFSuffix;
  const std::function<void(qx::TRvNDRWriter&)> seeds[] = {
      [](qx::TRvNDRWriter& w) { w.PrintXY(1, 1, "Hello"); },
      [&](qx::TRvNDRWriter& w) {
        for (int p = 1; p <= 4; ++p) {
          // The first page needs no call, so the four passes make three page breaks.
          if (p > 1) w.NewPage();
          w.PrintXY(1, 1, "Page " + w.Macro(qx::midCurrentPage) + " " + w.PIVar("total"));
          w.PrintCenter(bold + "bold " + w.Macro(qx::midTotalPages), 4);
        }
        // Set only after all four pages have referred to "total", so the references precede the
        // value.
        w.SetPIVar("total", "99");
      },
      [](qx::TRvNDRWriter& w) {
        w.Rectangle(1, 1, 2, 2);
        w.Ellipse(2, 2, 3, 3);
        w.RoundRect(1, 3, 3, 4, 0.2, 0.2);
        w.MoveTo(1, 5);
        w.LineTo(4, 6);
        w.Polygon({{10, 10}, {300, 10}, {300, 300}});
        w.AllowPreviewOnly();
        w.PrintBlock("justified block text", 1, 5);
        // Replaces the preview-only setting above; AllowAll then lifts the restriction before the
        // picture calls.
        w.AllowPrinterOnly();
        w.PrintData("raw");
        w.AllowAll();
        qx::TBitmap picture(4, 4);
        w.PrintBitmapRect(5, 5, 6, 6, picture);
        w.RegisterGraphic(1);
        w.ReuseGraphic(1);
        w.PrintBitmap(6, 6, 1, 1, picture);
      },
  };
  QList<QByteArray> snapshots;
  for (const auto& seed : seeds) snapshots << qx::test::ComposeSnapshot(seed);
  for (int version : {1101, 1500, 2009, 2010, 2016, 2018, 5000, 5130})
    snapshots << qx::test::GenerationSnapshot(version);
  int n = 0;
  for (const QByteArray& snapshot : snapshots) {
    // Numbers follow list order: the three composed snapshots become seed1 to seed3, the eight
    // generations seed4 to seed11. A rerun overwrites files of the same name.
    QFile file(QStringLiteral("%1/seed%2.ndr").arg(folder).arg(++n));
    if (!file.open(QIODevice::WriteOnly) || file.write(snapshot) != snapshot.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  return 0;
}
