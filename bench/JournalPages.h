#pragma once
// The pages the report benchmarks compose: journal pages of dense text in ruled columns,
// as the payroll journals print them.

#include "report/engine/composer/RpBase.h"
#include "report/engine/snapshot/RpFiler.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace qx::bench {

// Journal pages: a heading, then rows of six boxed columns until the section is full.
inline void DrawJournal(TBaseReport& w, int pages) {
  w.SetMarginLeft(0.5);
  w.SetMarginRight(0.5);
  w.SetMarginTop(0.5);
  w.SetMarginBottom(0.5);
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) w.NewPage();
    w.SetFont("Arial", 12);
    w.SetBold(true);
    w.PrintHeader(QStringLiteral("Payroll Journal - page %1").arg(page), pjCenter);
    w.NewLine();
    w.SetFont("Arial", 8);
    w.ClearTabs();
    w.SetTab(0.5, pjLeft, 2.0, 5, 15, 0);
    for (int c = 0; c < 5; ++c) w.SetTab(-1, pjRight, 1.1, 5, 15, c % 2 ? 10 : 0);
    int row = 0;
    while (w.LinesLeft() > 1) {
      ++row;
      w.Print(QStringLiteral("\tEmployee %1, Department %2\t%3.00\t%4.50\t%5.25\t%6.75\t%7.10")
                  .arg(page * 100 + row)
                  .arg(row % 7)
                  .arg(1000 + row)
                  .arg(76 + row)
                  .arg(17 + row)
                  .arg(45 + row)
                  .arg(861 + row));
      w.NewLine();
    }
    w.FinishTabBox(-2);
  }
}

// The journal composed by the snapshot writer alone into memory; answers the snapshot.
// Threaded composes without letting the window system process its messages.
inline QByteArray ComposeJournal(int pages, bool threaded = false) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.Threaded = threaded;
  writer.OnPrint = [&writer, pages](TComponent*) { DrawJournal(writer, pages); };
  writer.Execute();
  return buffer.data();
}

} // namespace qx::bench
