// Where the shipped reports put things, against fixed places: the program's own items on
// the check pages, the anchors the forms' code relies on, the IRS reference rectangles, and
// the boxes the tax-form windows lay over their pictures and the lines those pictures hold.

#include "ShippedForms.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace qx::taxforms {
namespace {

using namespace test;

// ---- Check pages ----

// What the check run prints over a check whose top is at 0, as rectangles that must stay
// free of art: x1, y1, x2, y2.
struct Place {
  const char* What;
  double X1, Y1, X2, Y2;
};
constexpr Place CheckPlaces[] = {
    {"company block, centred on 2.25 from 0.63", 0.30, 0.45, 4.20, 1.32},
    {"bank block, centred on 4.75", 3.60, 0.50, 5.90, 1.20},
    {"check number, centred on 7.5 at 0.75", 7.00, 0.55, 8.00, 0.80},
    {"date at (6.1, 0.75)", 6.05, 0.55, 6.95, 0.80},
    {"amount at (6.3, 1.4)", 6.25, 1.22, 8.10, 1.45},
    {"amount in words at (0.3, 1.83)", 0.30, 1.65, 8.10, 1.88},
    {"address block and bar code from (1, 2.17)", 1.00, 2.00, 4.60, 2.78},
    {"direct-deposit advice, centred on 6.75 at 2.47 and 2.64", 5.30, 2.30, 8.20, 2.70},
    {"MICR clear band", 0.00, 2.875, 8.50, 3.50},
};

TEST(CheckPages, LeaveFreeEveryPlaceTheCheckRunPrints) {
  const struct {
    const char* Report;
    double Top;
  } checks[] = {{"CheckTop", 0}, {"CheckMiddle", 3.5}, {"CheckBottom", 7.0}};
  for (const auto& check : checks) {
    SCOPED_TRACE(check.Report);
    const Table& table = Forms().TableOf(check.Report);
    const Region page = WholePage(table.Pages.front());
    const QImage art = page.Render(Execute(table, {}), 1);
    EXPECT_TRUE(page.AnyDarkInside(art, 0, check.Top, 8.5, check.Top + 3.5)) << "no art";
    for (const Place& place : CheckPlaces)
      EXPECT_FALSE(page.AnyDarkInside(art, place.X1, check.Top + place.Y1, place.X2, check.Top + place.Y2))
          << place.What;
    // Nothing of the check leaks onto the rest of the sheet.
    EXPECT_FALSE(page.AnyDarkInside(art, 0, 0, 8.5, check.Top));
    EXPECT_FALSE(page.AnyDarkInside(art, 0, check.Top + 3.5, 8.5, 11));
  }
}

// ---- Anchors the forms rely on ----

std::optional<Field> FieldOf(const Table& table, const QString& name) {
  for (const Field* f : table.AllFields())
    if (f->Name == name) return *f;
  return std::nullopt;
}

TEST(Anchors, FieldsStartWhereTheProgramExpectsThem) {
  const struct {
    const char* Report;
    const char* Field;
    double X, Y;
  } anchors[] = {
      {"FormW2_SSA", "Boxa1", 2.3, 0.80},
      {"FormW2_SSA", "Boxa2", 2.3, 6.30},
      {"FormW2_SSA", "Box1_1", 4.85, 1.14},
      {"FormW3", "Boxc", 0.6, 1.85},
  };
  int checked = 0;
  for (const auto& a : anchors) {
    if (!Forms().Has(a.Report)) continue;
    ++checked;
    const std::optional<Field> f = FieldOf(Forms().TableOf(a.Report), a.Field);
    ASSERT_TRUE(f) << a.Report << " " << a.Field;
    EXPECT_NEAR(f->X, a.X, 0.1) << a.Report << " " << a.Field;
    EXPECT_NEAR(f->Y, a.Y, 0.1) << a.Report << " " << a.Field;
  }
  if (checked == 0) GTEST_SKIP() << "no table with anchors written yet";
}

// The program draws the quarter's mark of the payment voucher itself, into the bubble.
TEST(Anchors, TheVoucherHasTheSecondQuarterBubbleWhereTheProgramMarksIt) {
  if (!Forms().Has("Form941V")) GTEST_SKIP() << "Form941V.txt not written yet";
  bool found = false;
  for (const Page& page : Forms().TableOf("Form941V").Pages)
    for (const Box& b : page.Boxes)
      found |= b.Style == BoxStyle::Circle && std::abs(b.X + b.W / 2 - 0.8) <= 0.02 &&
               std::abs(b.Y + b.H / 2 - 9.55) <= 0.02;
  EXPECT_TRUE(found);
}

// ---- IRS reference geometry ----

// The IRS fields of a reference file by full name.
QHash<QString, QJsonObject> IrsFields(const QString& reference) {
  const QString path = QDir(IrsFormsFolder).filePath(reference);
  const QJsonDocument doc = QJsonDocument::fromJson(FileBytes(path));
  QHash<QString, QJsonObject> fields;
  for (const QJsonValue& v : doc.object().value("fields").toArray()) fields.insert(v["name"].toString(), v.toObject());
  return fields;
}

class IrsGeometry : public ::testing::TestWithParam<std::string> {};

// Each compared field lies within 0.05 in of its IRS rectangle on every edge (a value the
// IRS splits against the union of its parts), after the map's shift of that IRS page.
TEST_P(IrsGeometry, FieldsLieOnTheIrsRectangles) {
  const QString report = QString::fromStdString(GetParam());
  const Table& table = Forms().TableOf(report);
  const IrsMap map = ReadIrsMap(QDir(TablesFolder).filePath(report + ".irs"));
  const QHash<QString, QJsonObject> irs = IrsFields(map.Reference);
  ASSERT_FALSE(irs.isEmpty()) << "no reference " << QDir(IrsFormsFolder).filePath(map.Reference).toStdString();
  for (const IrsLink& link : map.Links) {
    SCOPED_TRACE(link.At.Where().toStdString() + ": " + link.Field.toStdString());
    const std::optional<Field> f = FieldOf(table, link.Field);
    ASSERT_TRUE(f) << "no such field";
    double dx = 0, dy = 0;
    for (const IrsShift& s : map.Shifts)
      if (s.Page == link.Page) dx = s.Dx, dy = s.Dy;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const QString& name : link.IrsFields) {
      ASSERT_TRUE(irs.contains(name)) << "no IRS field " << name.toStdString();
      const QJsonObject field = irs[name];
      EXPECT_EQ(field["page"].toInt(), link.Page) << name.toStdString();
      const QJsonObject r = field["rect_top"].toObject();
      left = std::min(left, r["xMin"].toDouble() / 72), top = std::min(top, r["yMin"].toDouble() / 72);
      right = std::max(right, r["xMax"].toDouble() / 72), bottom = std::max(bottom, r["yMax"].toDouble() / 72);
    }
    EXPECT_NEAR(f->X, left + dx, 0.05);
    EXPECT_NEAR(f->Y, top + dy, 0.05);
    EXPECT_NEAR(f->X + f->W, right + dx, 0.05);
    EXPECT_NEAR(f->Y + f->H, bottom + dy, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(TaxForms, IrsGeometry, ::testing::ValuesIn(ReportsWithFile(".irs")),
                         [](const auto& info) { return info.param; });

// Schedule B is in force unchanged for all of 2021: every field of the IRS form is compared.
TEST(IrsGeometryInFull, ScheduleBComparesEveryIrsField) {
  const IrsMap map = ReadIrsMap(QDir(TablesFolder).filePath("ScheduleB.irs"));
  EXPECT_EQ(map.Reference, "f941sb-2017-01.json");
  EXPECT_TRUE(map.Shifts.empty());
  QSet<QString> compared;
  for (const IrsLink& link : map.Links)
    for (const QString& name : link.IrsFields) compared.insert(name);
  const QHash<QString, QJsonObject> irs = IrsFields(map.Reference);
  ASSERT_EQ(irs.size(), 212);
  EXPECT_EQ(compared, QSet<QString>(irs.keyBegin(), irs.keyEnd()));
}

// ---- Window pictures ----

// Whether a printed line runs along the edge at an offset from first to last pixels: a row
// (or column) of the picture dark along three fifths of the edge's middle.
bool EdgeNear(const QImage& image, int x, int y, int length, bool horizontal, int first, int last) {
  for (int off = first; off <= last; ++off) {
    int dark = 0, all = 0;
    for (int t = length / 5; t < length - length / 5; ++t, ++all)
      dark += horizontal ? Dark(image, x + t, y + off) : Dark(image, x + off, y + t);
    if (all > 0 && dark * 5 >= all * 3) return true;
  }
  return false;
}

class WindowPictures : public ::testing::TestWithParam<std::string> {};

// Each box of the window lies on its printed box in the picture: its left, top and bottom
// edges within 6 pixels of the printed lines. The window's widths are those of its entry
// boxes, which may stop short of a wider printed box: the right edge has the printed box's
// right line within 6 pixels before it or a quarter inch after it.
TEST_P(WindowPictures, WindowBoxesLieOnThePrintedBoxes) {
  const QString report = QString::fromStdString(GetParam());
  const Table& table = Forms().TableOf(report);
  const WindowBoxes boxes = ReadWindowBoxes(QDir(TablesFolder).filePath(report + ".window"));
  for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
    ASSERT_LE(std::size_t(it.key()), table.Pages.size());
    const Page& page = table.Pages[std::size_t(it.key() - 1)];
    ASSERT_TRUE(page.Window) << "page " << it.key() << " has no picture";
    const QImage picture(QFileInfo(ShippedProject).dir().filePath(page.Window->File));
    ASSERT_EQ(picture.size(), QSize(page.Window->Width, page.Window->Height));
    for (const WindowBox& b : it.value()) {
      SCOPED_TRACE(b.At.Where().toStdString() + ": " + b.Name.toStdString());
      EXPECT_TRUE(EdgeNear(picture, b.X, b.Y, b.W, true, -6, 6)) << "top";
      EXPECT_TRUE(EdgeNear(picture, b.X, b.Y + b.H, b.W, true, -6, 6)) << "bottom";
      EXPECT_TRUE(EdgeNear(picture, b.X, b.Y, b.H, false, -6, 6)) << "left";
      EXPECT_TRUE(EdgeNear(picture, b.X + b.W, b.Y, b.H, false, -6, 24)) << "right";
    }
  }
}

// A picture shows each printed line of its page that it shows at all whole across: the
// centre of every rule and box edge within its height lies on a pixel column of the picture.
TEST_P(WindowPictures, PicturesHoldTheirPrintedLinesAcross) {
  const Table& table = Forms().TableOf(QString::fromStdString(GetParam()));
  for (const Page& page : table.Pages) {
    if (!page.Window) continue;
    const Picture& p = *page.Window;
    const auto column = [&p](double x) { return int(std::floor((x - p.X0) * 96 * p.Scale)); };
    const double bottom = p.Y0 + p.Height / (96 * p.Scale);
    const auto check = [&](double x1, double y1, double x2, double y2, const Origin& at) {
      if (std::max(y1, y2) < p.Y0 || std::min(y1, y2) > bottom) return;
      EXPECT_GE(column(std::min(x1, x2)), 0) << at.Where().toStdString() << " begins left of " << p.File.toStdString();
      EXPECT_LT(column(std::max(x1, x2)), p.Width)
          << at.Where().toStdString() << " ends right of " << p.File.toStdString() << ", " << p.Width << " wide";
    };
    for (const Rule& r : page.Rules) check(r.X1, r.Y1, r.X2, r.Y2, r.At);
    for (const Box& b : page.Boxes) check(b.X, b.Y, b.X + b.W, b.Y + b.H, b.At);
  }
}

INSTANTIATE_TEST_SUITE_P(TaxForms, WindowPictures, ::testing::ValuesIn(ReportsWithFile(".window")),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowPictures);

} // namespace
} // namespace qx::taxforms
