#pragma once
// Turns the layout tables into the reports of the tax-form report project: checks each table
// against its parameter list, its pages and the width of its longest values, builds one
// report per table out of the report library's components, executes reports onto page
// snapshots and renders snapshot pages to images (the window pictures, and the tests).

#include "TaxFormTable.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>

#include <vector>

namespace qx {
class TDuzoProjectManager;
class TRvProject;
} // namespace qx

namespace qx::taxforms {

// The reports the program executes by name, in the order the project holds them.
extern const QStringList ProjectReports;

// What the folder holds: every table (sorted by report) and the parameter lists. Refuses a
// table without a parameter list and a parameter list without a table.
struct Sources {
  QString Folder;
  std::vector<Table> Tables;
  ParamSet Params;
};
Sources ReadSources(const QString& folder);

// Refuses a field that is twice in the table (unless it says "again" or comes from a copy of
// a block placed without a slot) or not in the list, a listed parameter without a field, and
// a rule, box or field that leaves the page.
void CheckTable(const Table& table, const ReportParams& params);

// Builds one report per table into the project (which should hold none yet), refusing a
// field too narrow for its longest sample value (a fitted one even at the smallest size it
// may print in) or a caption that leaves the page, as the report library measures them: a
// value has to fit as a run without a printer measures it and as printers of the usual
// resolutions do, so that no print run cuts it, and its ink, as the renderers draw it at the
// size each of them prints it in, has to stay within its field.
void BuildReports(const Sources& sources, TDuzoProjectManager& project);

// The project file's bytes.
QByteArray ProjectBytes(TDuzoProjectManager& project);

// Executes the project's report with the parameters onto a new page snapshot of the given
// orientation, the way a form's print run does (open, select, set, execute, clear); the
// project stays open for the next execution.
QByteArray ExecuteToSnapshot(TRvProject& project, const QString& report, const QMap<QString, QString>& params,
                             bool landscape);

// Renders one page (from 1) of a snapshot onto a white image of width x height pixels,
// pixel = ((x - x0) * pixelsPerInch, (y - y0) * pixelsPerInch).
QImage RenderSnapshotPage(const QByteArray& snapshot, int page, double pixelsPerInch, double x0, double y0, int width,
                          int height);

// The window picture of a page (from 1) of a report, drawn without values.
QImage RenderWindowPicture(TRvProject& project, const Table& table, int page);

} // namespace qx::taxforms
