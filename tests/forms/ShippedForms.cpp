/*
 * Runs reports of the shipped project into snapshots and measures the pages drawn from them.
 * Forms() holds the one project and its tables, and Execute runs a table's report through it. A
 * Region then renders its part of a snapshot page, and its other methods turn page inches into
 * that image's pixels and back, so an image must be measured with the region that rendered it.
 */
#include "ShippedForms.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <stdexcept>

namespace qx::taxforms::test {

// A file that can't be opened gives the same empty result as an empty one.
QByteArray FileBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

Shipped::Shipped() {
  Project.SetProjectFile(ShippedProject);
  Project.Open();
}

// The reference points into Tables and lasts as long as this object. An unknown report throws, so
// a misspelt name can't pass for an empty table.
const Table& Shipped::TableOf(const QString& report) const {
  for (const Table& t : Tables.Tables)
    if (t.Report == report) return t;
  throw std::logic_error("no table " + report.toStdString());
}

Shipped& Forms() {
  static Shipped* shipped = new Shipped;
  return *shipped;
}

QMap<QString, QString> LongestValues(const Table& table) {
  const SampleValues samples(TablesFolder);
  QMap<QString, QString> values;
  // Where fields share a name, the last one's sample stays.
  for (const Field* f : table.AllFields()) values.insert(f->Name, samples.Longest(table.Report, f->Name, f->At));
  return values;
}

QByteArray Execute(const Table& table, const QMap<QString, QString>& values) {
  // The first page's orientation is passed for the whole report, so the table needs at least one
  // page.
  return ExecuteToSnapshot(Forms().Project, table.Report, values, table.Pages.front().Landscape);
}

// A point outside the image counts as light, so callers may probe across its edges.
bool Dark(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

QImage Region::Render(const QByteArray& snapshot, int page) const {
  return RenderSnapshotPage(snapshot, page, Ppi, X0, Y0, Width, Height);
}

// Walks the size of a and reads b at the same places, so both must come from the same region, in a
// 32-bit format. Grey differences up to 48 are ignored.
Ink Region::InkBetween(const QImage& a, const QImage& b) const {
  int left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qGray(la[x]) - qGray(lb[x])) > 48) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return {};
  // The + 1 takes in the last pixel's full width: columns 10 to 19 with X0 at 0 give 0.10 to 0.20
  // inches.
  return {true, X0 + double(left) / Ppi, Y0 + double(top) / Ppi, X0 + double(right + 1) / Ppi,
          Y0 + double(bottom + 1) / Ppi};
}

bool Region::EdgeInked(const QImage& image, double x1, double y1, double x2, double y2) const {
  // Steps 5 to 45 of 50 run from 0.1 to 0.9 of the line, leaving out the corners.
  for (int step = 5; step <= 45; ++step) {
    const double t = step / 50.0;
    const int x = int(std::floor((x1 + (x2 - x1) * t - X0) * Ppi));
    const int y = int(std::floor((y1 + (y2 - y1) * t - Y0) * Ppi));
    bool found = false;
    for (int dx = -2; dx <= 2 && !found; ++dx)
      for (int dy = -2; dy <= 2 && !found; ++dy) found = Dark(image, x + dx, y + dy);
    if (!found) return false;
  }
  return true;
}

bool Region::AnyDarkInside(const QImage& image, double x1, double y1, double x2, double y2) const {
  // Rounds inwards, so a pixel cut by the border is not tested: 10.5 to 13.5 covers pixels 11 and
  // 12.
  for (int y = int(std::ceil((y1 - Y0) * Ppi)); y + 1 <= int(std::floor((y2 - Y0) * Ppi)); ++y)
    for (int x = int(std::ceil((x1 - X0) * Ppi)); x + 1 <= int(std::floor((x2 - X0) * Ppi)); ++x)
      if (Dark(image, x, y)) return true;
  return false;
}

Region WholePage(const Page& page) { return {0, 0, int(page.Width() * Ppi), int(page.Height() * Ppi)}; }

Region Around(const Field& f, const Page& page) {
  // Clipped to the page: a field at X 0.5, 2 wide, on a wide enough page gives 0 to 3.5 inches, or
  // 350 pixels.
  const double x0 = std::max(0.0, f.X - 1), y0 = std::max(0.0, f.Y - 1);
  const double x1 = std::min(page.Width(), f.X + f.W + 1), y1 = std::min(page.Height(), f.Y + f.H + 1);
  return {x0, y0, int(std::ceil((x1 - x0) * Ppi)), int(std::ceil((y1 - y0) * Ppi))};
}

std::vector<std::string> ReportsWithTables() { return ReportsWithFile(QStringLiteral(".txt")); }

std::vector<std::string> ReportsWithFile(const QString& extension) {
  std::vector<std::string> reports;
  for (const QString& report : TableReports(TablesFolder))
    if (QFile::exists(QDir(TablesFolder).filePath(report + extension))) reports.push_back(report.toStdString());
  return reports;
}

} // namespace qx::taxforms::test
