#pragma once
// Memos printed into a page snapshot and read back line by line, and a one-band report in
// which a memo longer than the region makes its band split.

#include "report/components/RvCsRpt.h"
#include "report/components/RvCsStd.h"
#include "report/project/RvProjMan.h"

#include <QString>
#include <QStringList>

namespace qx::test {

// The texts of a played snapshot log, each with its page, as "page y text".
inline QStringList MemoLines(const QStringList& log) {
  QStringList lines;
  QString page;
  for (const QString& e : log) {
    if (e.startsWith("BeginPage ")) page = e.mid(10);
    if (!e.startsWith("LeftText '")) continue;
    const qsizetype end = e.indexOf('\'', 10);
    lines << page + " " + e.mid(end + 2).section(' ', 1, 1) + " " + e.mid(10, end - 10);
  }
  return lines;
}

// A new project whose report prints at most five pages: a region of two inches on its first
// page holds a band of one line, and in it a memo as tall as the band.
template <class BandClass, class MemoClass> struct MemoBandReport {
  MemoBandReport() {
    Project->SetName("DuzoProject");
    Project->New();
    Report = Project->ActiveReport();
    Report->SetMaxPages(5);
    TDuzoPage* page = Report->FirstPage();
    auto* region = new TDuzoRegion(page);
    region->SetParent(page);
    region->SetBoundsRect({1, 1, 7, 3});
    Band = new BandClass(page);
    Band->SetParent(region);
    Band->SetHeight(0.25);
    Memo = new MemoClass(page);
    Memo->SetParent(Band);
    Memo->SetBoundsRect({0, 0, 4, 0.25});
  }

  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = new TDuzoProjectManager(&Owner);
  TDuzoReport* Report = nullptr;
  BandClass* Band = nullptr;
  MemoClass* Memo = nullptr;
};

} // namespace qx::test
