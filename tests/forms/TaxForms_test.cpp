// The shipped report project TAXFORMS.ZUV against its layout tables: what the file holds,
// that the generator makes it the same every time, and where every value prints.

#include "ShippedForms.h"

#include "report/components/RvCsData.h"
#include "report/components/RvCsStd.h"
#include "report/project/RvProjMan.h"

#include "fixtures/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace qx::taxforms {
namespace {

using namespace test;

TEST(TaxFormsFile, BeginsWithTheProjectSignatureAndHoldsOneReportPerTable) {
  const QByteArray bytes = FileBytes(ShippedProject);
  // Stops the test on a missing or very short file before the first four bytes are taken.
  ASSERT_GE(bytes.size(), 4);
  EXPECT_EQ(bytes.left(4), QByteArray::fromHex("5A55561A"));
  QStringList names;
  for (const auto& [name, report] : Forms().Project.GetReportList(false)) names << name;
  QStringList tables;
  for (const Table& t : Forms().Tables.Tables) tables << t.Report;
  // The two lists are compared in order, so the project must hold its reports in the order of the
  // tables, with none extra or left out.
  EXPECT_EQ(names, tables);
  for (const QString& name : names) EXPECT_TRUE(ProjectReports.contains(name)) << name.toStdString();
}

// Runs once every table is written; until then it names those still missing.
TEST(TaxFormsFile, HoldsEveryReportTheProgramExecutes) {
  QStringList missing;
  for (const QString& report : ProjectReports)
    if (!Forms().Has(report)) missing << report;
  // Skipping is decided by the missing names alone. Once there are none, the equal counts below
  // rule out a report the program does not execute.
  if (!missing.isEmpty()) GTEST_SKIP() << "tables not written yet: " << missing.join(' ').toStdString();
  EXPECT_EQ(Forms().Project.GetReportList(false).size(), std::size_t(ProjectReports.size()));
}

TEST(TaxFormsFile, EachReportPrintsExactlyItsParametersWithNoPictureOrScript) {
  // Scripts could hang on the project, on a report or on a page, so a module is looked for at each
  // of the three levels.
  EXPECT_EQ(Forms().Project.GetProjMan()->Module(), nullptr);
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
        // The cast to the base class finds a picture of any derived kind.
        EXPECT_EQ(dynamic_cast<TDuzoBaseImage*>(child), nullptr) << child->Name().toStdString();
        if (auto* text = dynamic_cast<TDuzoDataText*>(child)) printed << text->DataField();
      }
    }
    QStringList expected;
    for (const QString& param : Forms().Tables.Params[name].Names) expected << "Param." + param;
    // Sorting frees the comparison from the order on the page but keeps repeats: a parameter
    // printed in two places would appear twice in printed and once in expected, and fail.
    printed.sort();
    expected.sort();
    EXPECT_EQ(printed, expected);
  }
}

TEST(TaxFormsFile, TheGeneratorWritesTheSameBytesEveryTime) {
  // The second run writes to a folder of its own, so the shipped file is only read.
  const QString output = QDir(qx::test::TestHome()).filePath("again/TAXFORMS.ZUV");
  QDir().mkpath(QFileInfo(output).path());
  QProcess tool;
  tool.start(QStringLiteral(QX_MAKE_TAXFORMS), {TablesFolder, output});
  // This also fails when the tool could not be started, before its exit code is looked at.
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(FileBytes(output), FileBytes(ShippedProject));
  // The generator writes the window files beside the project it is given, so those of the new run
  // are compared one by one with the shipped ones.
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

TEST_P(Placement, NoBoxLeavesTheMarginsOrOverlapsAnother) {
  for (const Page& page : Forms().TableOf(QString::fromStdString(GetParam())).Pages) {
    for (std::size_t i = 0; i < page.Fields.size(); ++i) {
      const Field& a = page.Fields[i];
      // On a portrait page 8.5 in wide a field may end at 8.25 at most. The 1e-9 lets a field that
      // lies exactly on the margin pass in spite of rounding in the sums.
      EXPECT_TRUE(a.X >= 0.25 - 1e-9 && a.Y >= 0.25 - 1e-9 && a.X + a.W <= page.Width() - 0.25 + 1e-9 &&
                  a.Y + a.H <= page.Height() - 0.25 + 1e-9)
          << a.At.Where().toStdString() << ": " << a.Name.toStdString() << " leaves the 0.25 in margins";
      for (std::size_t j = i + 1; j < page.Fields.size(); ++j) {
        const Field& b = page.Fields[j];
        // Boxes overlap only if they share more than 1e-6 in both directions. Neighbours with a
        // common edge pass: one from 1 to 2 and one from 2 to 3 give 2 - 2 = 0.
        const bool overlap = std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X) > 1e-6 &&
                             std::min(a.Y + a.H, b.Y + b.H) - std::max(a.Y, b.Y) > 1e-6;
        EXPECT_FALSE(overlap) << a.At.Where().toStdString() << ": " << a.Name.toStdString() << " overlaps "
                              << b.Name.toStdString() << " (line " << b.At.Line << ")";
      }
    }
  }
}

// Each value's ink is what differs from the page printed without that one value, with every
// other value at its longest.
TEST_P(Placement, EveryValuePrintsInsideItsBox) {
  const Table& table = Forms().TableOf(QString::fromStdString(GetParam()));
  const QMap<QString, QString> values = LongestValues(table);
  // The full page is printed once and reused; for every field only the page without its value is
  // printed anew.
  const QByteArray full = Execute(table, values);
  for (std::size_t p = 0; p < table.Pages.size(); ++p) {
    const Page& page = table.Pages[p];
    for (const Field& f : page.Fields) {
      SCOPED_TRACE(f.At.Where().toStdString() + ": " + f.Name.toStdString());
      QMap<QString, QString> others = values;
      // The value goes by parameter name, so its text vanishes while captions, rules and the other
      // values stay and cancel out in the difference.
      others.remove(f.Name);
      // The renders cover the box and an inch around it: a value printed farther away
      // shows as nothing printed.
      const Region around = Around(f, page);
      // Pages count from 1 in the render and from 0 in the table.
      const QImage all = around.Render(full, int(p) + 1);
      const Ink ink = around.InkBetween(all, around.Render(Execute(table, others), int(p) + 1));
      // Without ink there are no bounds to check, so this ends the test for the whole report, not
      // just for this field.
      ASSERT_TRUE(ink.Any) << "prints nothing";
      constexpr double Inset = 0.01;
      // A field from 1 to 2.2 must keep its ink between 1.01 and 2.19.
      EXPECT_GE(ink.Left, f.X + Inset - 1e-9);
      EXPECT_GE(ink.Top, f.Y + Inset - 1e-9);
      EXPECT_LE(ink.Right, f.X + f.W - Inset + 1e-9);
      EXPECT_LE(ink.Bottom, f.Y + f.H - Inset + 1e-9);
      // Marks are tested for centring whatever alignment the table gives them, to within 0.05 in
      // both ways.
      if (values[f.Name] == u"X") {
        EXPECT_NEAR(ink.CentreX(), f.X + f.W / 2, 0.05);
        EXPECT_NEAR(ink.CentreY(), f.Y + f.H / 2, 0.05);
      }
      if (f.Alignment == Align::Right) {
        // Together with the inset above, the ink of a right-aligned value has to end between 0.01
        // and 0.08 in short of the edge.
        EXPECT_NEAR(ink.Right, f.X + f.W, 0.08);
      }
      if (f.Boxed) {
        // The edges are looked for in the full render, because in the difference the box cancels
        // out.
        EXPECT_TRUE(around.EdgeInked(all, f.X, f.Y, f.X + f.W, f.Y)) << "top edge";
        EXPECT_TRUE(around.EdgeInked(all, f.X, f.Y + f.H, f.X + f.W, f.Y + f.H)) << "bottom edge";
        EXPECT_TRUE(around.EdgeInked(all, f.X, f.Y, f.X, f.Y + f.H)) << "left edge";
        EXPECT_TRUE(around.EdgeInked(all, f.X + f.W, f.Y, f.X + f.W, f.Y + f.H)) << "right edge";
      }
    }
  }
}

// Each report with a table becomes a test of its own, named after the report; such names have to
// be unique and made of characters the test framework accepts.
INSTANTIATE_TEST_SUITE_P(TaxForms, Placement, ::testing::ValuesIn(ReportsWithTables()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qx::taxforms
