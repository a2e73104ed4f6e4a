/*
 * Prints a data view through a real report and recovers the rows from the recorded drawing calls,
 * so a test can compare plain strings.
 */
#include "DataBandFixture.h"

#include "report/components/RvCsData.h"
#include "report/components/RvCsRpt.h"

#include "../engine/SnapshotFixture.h"

#include <map>

namespace qx::test {

QStringList PrintRowsInDataBand(TDuzoProjectManager& project, TDuzoBaseDataView& view, const QStringList& fields) {
  project.New();
  TDuzoReport* report = project.ActiveReport();
  report->SetMaxPages(1);
  TDuzoPage* page = report->FirstPage();
  const auto add = [](auto* component, TDuzoComponent* parent, const QString& name) {
    component->SetParent(parent);
    component->SetName(name);
    return component;
  };
  auto* region = add(new TDuzoRegion(page), page, "Region");
  region->SetBoundsRect({1, 1, 7, 10});
  auto* rows = add(new TDuzoDataBand(page), region, "Rows");
  rows->SetDataView(&view);
  rows->SetHeight(0.25);
  for (int i = 0; i < int(fields.size()); ++i) {
    // The name has to end in "Text", since the log is searched for that ending below.
    auto* text = add(new TDuzoDataText(page), rows, fields[i] + "Text");
    text->SetLeft(1 + 1.5 * i);
    text->SetDataView(&view);
    text->SetDataField(fields[i]);
  }

  RecordingRender render;
  render.Play(ComposeSnapshot([report](TRvNDRWriter& w) { report->InternalExecute(&w); }));
  // The log reads "LeftText 'Ann' x y font size"; texts on one line share their y.
  std::map<double, QStringList> lines;
  for (const QString& entry : render.Log) {
    if (!entry.contains("Text '")) continue;
    // Taking the first quote and the last quote followed by a space keeps apostrophes inside a
    // text. For "LeftText 'Ann' 1 2.5 Arial 10" the rest is "1 2.5 Arial 10", whose section 1,
    // 2.5, becomes the key; the map then orders the lines by y.
    const qsizetype open = entry.indexOf('\'') + 1, close = entry.lastIndexOf("' ");
    lines[entry.mid(close + 2).section(' ', 1, 1).toDouble()] << entry.mid(open, close - open);
  }
  QStringList printed;
  for (const auto& [y, texts] : lines) printed << texts.join('|');
  return printed;
}

} // namespace qx::test
