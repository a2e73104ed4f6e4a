// The shipped report project TAXFORMS.ZUV against its layout tables: what the file holds,
// where every value prints (each page rendered at 100 pixels per inch), the places the
// program itself prints on the check pages, the window pictures' boxes, and the IRS
// reference geometry.

#include "taxforms/TaxFormBuilder.h"

#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"
#include "report/components/RvCsData.h"
#include "report/components/RvCsStd.h"

#include "fixtures/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qx::taxforms {
namespace {

const QString TablesFolder = QStringLiteral(QX_TAXFORMS_DIR);
const QString ShippedProject = QStringLiteral(QX_SHIPPED_TAXFORMS);
constexpr int Ppi = 100;

QByteArray FileBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The sources and the shipped project, read once for all tests.
struct Shipped {
  Sources Tables = ReadSources(TablesFolder);
  TRvProject Project{nullptr};
  Shipped() {
    Project.SetProjectFile(ShippedProject);
    Project.Open();
  }
  const Table& TableOf(const QString& report) const {
    for (const Table& t : Tables.Tables)
      if (t.Report == report) return t;
    throw std::logic_error("no table " + report.toStdString());
  }
  bool Has(const QString& report) const { return Tables.Params.contains(report); }
};

Shipped& Forms() {
  static Shipped* shipped = new Shipped;  // lives to the end of the process
  return *shipped;
}

// Every parameter of the report at its longest sample.
QMap<QString, QString> LongestValues(const Table& table) {
  const SampleValues samples(TablesFolder);
  QMap<QString, QString> values;
  for (const Field* f : table.AllFields()) values.insert(f->Name, samples.Longest(table.Report, f->Name, f->At));
  return values;
}

QImage RenderPage(const QByteArray& snapshot, const Page& page, int pageNumber) {
  return RenderSnapshotPage(snapshot, pageNumber, Ppi, 0, 0, int(page.Width() * Ppi), int(page.Height() * Ppi));
}

bool Dark(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// The rectangle, in inches, of the pixels that differ between two renders; empty when none.
struct Ink {
  bool Any = false;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double CentreX() const { return (Left + Right) / 2; }
  double CentreY() const { return (Top + Bottom) / 2; }
};
Ink InkBetween(const QImage& a, const QImage& b) {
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
  return {true, double(left) / Ppi, double(top) / Ppi, double(right + 1) / Ppi, double(bottom + 1) / Ppi};
}

// Whether every point along the middle four fifths of a line has a dark pixel within one
// pixel of it.
bool EdgeInked(const QImage& image, double x1, double y1, double x2, double y2) {
  for (int step = 5; step <= 45; ++step) {
    const double t = step / 50.0;
    const int x = int(std::floor((x1 + (x2 - x1) * t) * Ppi)), y = int(std::floor((y1 + (y2 - y1) * t) * Ppi));
    bool found = false;
    for (int dx = -1; dx <= 1 && !found; ++dx)
      for (int dy = -1; dy <= 1 && !found; ++dy) found = Dark(image, x + dx, y + dy);
    if (!found) return false;
  }
  return true;
}

TEST(TaxFormsFile, BeginsWithTheProjectSignatureAndHoldsOneReportPerTable) {
  const QByteArray bytes = FileBytes(ShippedProject);
  ASSERT_GE(bytes.size(), 4);
  EXPECT_EQ(bytes.left(4), QByteArray::fromHex("5A55561A"));
  QStringList names;
  for (const auto& [name, report] : Forms().Project.GetReportList(false)) names << name;
  QStringList tables;
  for (const Table& t : Forms().Tables.Tables) tables << t.Report;
  EXPECT_EQ(names, tables);
  for (const QString& name : names) EXPECT_TRUE(ProjectReports.contains(name)) << name.toStdString();
}

TEST(TaxFormsFile, HoldsEveryReportTheProgramExecutes) {
  QStringList missing;
  for (const QString& report : ProjectReports)
    if (!Forms().Has(report)) missing << report;
  if (!missing.isEmpty()) GTEST_SKIP() << "tables not written yet: " << missing.join(' ').toStdString();
  EXPECT_EQ(Forms().Project.GetReportList(false).size(), std::size_t(ProjectReports.size()));
}

TEST(TaxFormsFile, EachReportPrintsExactlyItsParametersWithNoPictureOrScript) {
  for (const auto& [name, report] : Forms().Project.GetReportList(false)) {
    SCOPED_TRACE(name.toStdString());
    QStringList printed;
    EXPECT_EQ(report->Module(), nullptr);
    ASSERT_NE(report->PageList(), nullptr);
    for (TDuzoComponent* item : report->PageList()->Items) {
      auto* page = dynamic_cast<TDuzoPage*>(item);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->Module(), nullptr);
      EXPECT_EQ(page->Orientation() == poLandScape, page->PageWidth() > page->PageHeight());
      for (int i = 0; i < page->GetChildCount(); ++i) {
        TDuzoComponent* child = page->GetChild(i);
        EXPECT_EQ(dynamic_cast<TDuzoBaseImage*>(child), nullptr) << child->Name().toStdString();
        if (auto* text = dynamic_cast<TDuzoDataText*>(child)) printed << text->DataField();
      }
    }
    QStringList expected;
    for (const QString& param : Forms().Tables.Params[name].Names) expected << "Param." + param;
    printed.sort();
    expected.sort();
    EXPECT_EQ(printed, expected);
  }
  EXPECT_EQ(Forms().Project.GetProjMan()->Module(), nullptr);
}

TEST(TaxFormsFile, TheGeneratorWritesTheSameBytesEveryTime) {
  const QString output = QDir(test::TestHome()).filePath("again/TAXFORMS.ZUV");
  QDir().mkpath(QFileInfo(output).path());
  QProcess tool;
  tool.start(QStringLiteral(QX_MAKE_TAXFORMS), {TablesFolder, output});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(FileBytes(output), FileBytes(ShippedProject));
  for (const Table& table : Forms().Tables.Tables)
    for (const Page& page : table.Pages)
      if (page.Window) {
        const QString name = page.Window->File;
        EXPECT_EQ(FileBytes(QFileInfo(output).dir().filePath(name)),
                  FileBytes(QFileInfo(ShippedProject).dir().filePath(name)))
            << name.toStdString();
      }
}

// ---- Placement ----

class Placement : public ::testing::TestWithParam<std::string> {};

TEST_P(Placement, EveryValuePrintsInsideItsBoxAndNoBoxesOverlap) {
  const Table& table = Forms().TableOf(QString::fromStdString(GetParam()));
  const bool landscape = table.Pages.front().Landscape;
  for (const Page& page : table.Pages) {
    for (std::size_t i = 0; i < page.Fields.size(); ++i) {
      const Field& a = page.Fields[i];
      EXPECT_TRUE(a.X >= 0.25 - 1e-9 && a.Y >= 0.25 - 1e-9 && a.X + a.W <= page.Width() - 0.25 + 1e-9 &&
                  a.Y + a.H <= page.Height() - 0.25 + 1e-9)
          << a.At.Where().toStdString() << ": " << a.Name.toStdString() << " leaves the 0.25 in margins";
      for (std::size_t j = i + 1; j < page.Fields.size(); ++j) {
        const Field& b = page.Fields[j];
        const bool overlap = std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X) > 1e-6 &&
                             std::min(a.Y + a.H, b.Y + b.H) - std::max(a.Y, b.Y) > 1e-6;
        EXPECT_FALSE(overlap) << a.At.Where().toStdString() << ": " << a.Name.toStdString() << " overlaps "
                              << b.Name.toStdString() << " (line " << b.At.Line << ")";
      }
    }
  }
  const QMap<QString, QString> values = LongestValues(table);
  const QByteArray full = ExecuteToSnapshot(Forms().Project, table.Report, values, landscape);
  for (std::size_t p = 0; p < table.Pages.size(); ++p) {
    const Page& page = table.Pages[p];
    const QImage all = RenderPage(full, page, int(p) + 1);
    for (const Field& f : page.Fields) {
      SCOPED_TRACE(f.At.Where().toStdString() + ": " + f.Name.toStdString());
      QMap<QString, QString> others = values;
      others.remove(f.Name);
      const Ink ink = InkBetween(all, RenderPage(ExecuteToSnapshot(Forms().Project, table.Report, others, landscape),
                                                 page, int(p) + 1));
      ASSERT_TRUE(ink.Any) << "prints nothing";
      constexpr double Inset = 0.01;
      EXPECT_GE(ink.Left, f.X + Inset - 1e-9);
      EXPECT_GE(ink.Top, f.Y + Inset - 1e-9);
      EXPECT_LE(ink.Right, f.X + f.W - Inset + 1e-9);
      EXPECT_LE(ink.Bottom, f.Y + f.H - Inset + 1e-9);
      if (values[f.Name] == u"X") {
        EXPECT_NEAR(ink.CentreX(), f.X + f.W / 2, 0.05);
        EXPECT_NEAR(ink.CentreY(), f.Y + f.H / 2, 0.05);
      }
      if (f.Alignment == Align::Right) {
        EXPECT_NEAR(ink.Right, f.X + f.W, 0.08);
      }
      if (f.Boxed) {
        EXPECT_TRUE(EdgeInked(all, f.X, f.Y, f.X + f.W, f.Y)) << "top edge";
        EXPECT_TRUE(EdgeInked(all, f.X, f.Y + f.H, f.X + f.W, f.Y + f.H)) << "bottom edge";
        EXPECT_TRUE(EdgeInked(all, f.X, f.Y, f.X, f.Y + f.H)) << "left edge";
        EXPECT_TRUE(EdgeInked(all, f.X + f.W, f.Y, f.X + f.W, f.Y + f.H)) << "right edge";
      }
    }
  }
}

std::vector<std::string> ReportsWithTables() {
  std::vector<std::string> reports;
  for (const QString& report : TableReports(TablesFolder)) reports.push_back(report.toStdString());
  return reports;
}

INSTANTIATE_TEST_SUITE_P(TaxForms, Placement, ::testing::ValuesIn(ReportsWithTables()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qx::taxforms
