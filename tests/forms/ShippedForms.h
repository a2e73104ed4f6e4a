#pragma once
// The shipped report project TAXFORMS.ZUV and the tables it was made from, read once for
// the tests, with what they measure pages with: renders at 100 pixels per inch of a whole
// page or of the part around a box, and the ink that differs between two renders.

#include "taxforms/TaxFormBuilder.h"

#include "report/project/RvProject.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>

#include <string>
#include <vector>

namespace qx::taxforms::test {

inline const QString TablesFolder = QStringLiteral(QX_TAXFORMS_DIR);
inline const QString ShippedProject = QStringLiteral(QX_SHIPPED_TAXFORMS);
inline const QString IrsFormsFolder = QStringLiteral(QX_IRS_FORMS_DIR);
constexpr int Ppi = 100;

QByteArray FileBytes(const QString& fileName);

struct Shipped {
  Sources Tables = ReadSources(TablesFolder);
  TRvProject Project{nullptr};
  Shipped();
  const Table& TableOf(const QString& report) const;
  bool Has(const QString& report) const { return Tables.Params.contains(report); }
};
// Read on first use; lives to the end of the process.
Shipped& Forms();

// Every parameter of the report at its longest sample.
QMap<QString, QString> LongestValues(const Table& table);
// The report executed with the values, the way a form's print run executes it.
QByteArray Execute(const Table& table, const QMap<QString, QString>& values);

bool Dark(const QImage& image, int x, int y);

// The rectangle, in inches, of the pixels that differ between two renders; empty when none.
struct Ink {
  bool Any = false;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double CentreX() const { return (Left + Right) / 2; }
  double CentreY() const { return (Top + Bottom) / 2; }
};

// A part of a page rendered at Ppi: pixel (0, 0) is the point (X0, Y0) in inches.
struct Region {
  double X0 = 0, Y0 = 0;
  int Width = 0, Height = 0;
  QImage Render(const QByteArray& snapshot, int page) const;
  Ink InkBetween(const QImage& a, const QImage& b) const;
  // Whether every point along the middle four fifths of a line (in page inches) has a dark
  // pixel within two pixels of it.
  bool EdgeInked(const QImage& image, double x1, double y1, double x2, double y2) const;
  // Whether any pixel wholly inside the rectangle (in page inches) is dark.
  bool AnyDarkInside(const QImage& image, double x1, double y1, double x2, double y2) const;
};
// The whole page.
Region WholePage(const Page& page);
// A field's box and an inch around it, within the page.
Region Around(const Field& f, const Page& page);

// The reports that have a table, and those that also have a file of the extension beside it.
std::vector<std::string> ReportsWithTables();
std::vector<std::string> ReportsWithFile(const QString& extension);

} // namespace qx::taxforms::test
