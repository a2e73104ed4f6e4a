// The drawing components: what a line or shape leaves in the page snapshot, the pen width
// the composer is given, the rule that wide pens are solid, and the project file.

#include "report/components/RvCsDraw.h"

#include "../engine/SnapshotFixture.h"
#include "../project/FilerFixture.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qx {
namespace {

// The snapshot's drawing records in the order played, rounded corners included.
class ShapeRender : public test::RecordingRender {
public:
  // The record name plus a space at the front matters, because Printed picks shapes by a pattern
  // anchored on exactly that.
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override {
    Log << QStringLiteral("RoundRect %1 %2 %3 %4 %5 %6")
               .arg(test::LogNum(x1), test::LogNum(y1), test::LogNum(x2), test::LogNum(y2), test::LogNum(x3),
                    test::LogNum(y3));
  }
};

// What the component's print leaves on the page: the pen and brush in force at the first
// shape record, then the shape records.
QStringList Printed(TDuzoControl& control) {
  // The control is composed into a snapshot and that snapshot is played back, so the log shows
  // what was stored on the page, not the calls the control made.
  ShapeRender render;
  render.Play(test::ComposeSnapshot([&](TRvNDRWriter& writer) { control.PrintSelf(&writer); }));
  QStringList found;
  QString pen, brush;
  for (const QString& entry : render.Log) {
    // Pen and brush entries overwrite each other until a shape turns up; a print without shapes
    // therefore returns an empty list even if pens were set.
    if (entry.startsWith("Pen "))
      pen = entry;
    else if (entry.startsWith("Brush "))
      brush = entry;
    else if (entry.contains(QRegularExpression("^(MoveTo|LineTo|Rectangle|RoundRect|Ellipse) "))) {
      // Fields 0 to 2 keep the name, colour and style, as in "Pen 255 2", and drop the rest. Later
      // pen changes between shapes go unnoticed.
      if (found.isEmpty()) found << pen.section(' ', 0, 2) << brush;
      found << entry;
    }
  }
  return found;
}

// Make is a factory, so each control is built when its case runs and is freed at the end of that
// loop pass.
struct PrintCase {
  const char* What;
  std::function<std::unique_ptr<TDuzoControl>()> Make;
  QStringList Expected; // pen (colour, style), brush (colour, style), shapes
};

// Takes ownership of the raw pointer. Left and top differ so that swapped axes show up, and they
// are set before the callback, which may override them.
std::unique_ptr<TDuzoControl> Placed(TDuzoControl* control, const std::function<void(TDuzoControl&)>& set = {}) {
  control->SetLeft(1);
  control->SetTop(2);
  if (set) set(*control);
  return std::unique_ptr<TDuzoControl>(control);
}

TEST(RvCsDraw, PrintsItsShapeAtThePagePosition) {
  const QString pageBrush = "Brush 0 1"; // a line leaves the page's brush alone
  // Far corners follow from position 1, 2 plus the class's first size: a rectangle of 2 by 1 ends
  // at 3 3, a horizontal line of 1 by 0 at 2 2.
  const std::vector<PrintCase> cases = {
      {"a new line runs one unit right and down",
       [] { return Placed(new TDuzoLine(nullptr)); },
       {"Pen 0 0", pageBrush, "MoveTo 1 2", "LineTo 2 3"}},
      {"NESW runs from bottom-left to top-right",
       [] { return Placed(new TDuzoLine(nullptr), [](TDuzoControl& c) { static_cast<TDuzoLine&>(c).SetNESW(true); }); },
       {"Pen 0 0", pageBrush, "MoveTo 1 3", "LineTo 2 2"}},
      {"a coloured dotted line",
       [] {
         return Placed(new TDuzoHLine(nullptr), [](TDuzoControl& c) {
           c.SetForeColor(255);
           c.SetLineStyle(TPenStyle::psDot);
         });
       },
       {"Pen 255 2", pageBrush, "MoveTo 1 2", "LineTo 2 2"}},
      {"width 0 strokes nothing",
       [] { return Placed(new TDuzoVLine(nullptr), [](TDuzoControl& c) { c.SetLineWidth(0); }); },
       {"Pen 0 5", pageBrush, "MoveTo 1 2", "LineTo 1 3"}},
      {"a rectangle with width 0 prints its fill only",
       [] {
         // Width 0 still yields a Rectangle record; the clear pen, style 5, is what suppresses the
         // outline, while the brush keeps its own colour and pattern.
         return Placed(new TDuzoRectangle(nullptr), [](TDuzoControl& c) {
           c.SetLineWidth(0);
           c.SetBackColor(65280);
           c.SetFillStyle(fsCross);
         });
       },
       {"Pen 0 5", "Brush 65280 6", "Rectangle 1 2 3 3"}},
      {"one radius alone keeps square corners",
       [] {
         return Placed(new TDuzoRectangle(nullptr),
                       [](TDuzoControl& c) { static_cast<TDuzoRectangle&>(c).SetHRadius(0.25); });
       },
       {"Pen 0 0", "Brush 16777215 0", "Rectangle 1 2 3 3"}},
      {"both radii round the corners",
       [] {
         // The record carries the corner's full width and height, so radii of 0.25 and 0.125 come
         // out as 0.5 and 0.25. The casts rely on TDuzoSquare being a TDuzoRectangle.
         return Placed(new TDuzoSquare(nullptr), [](TDuzoControl& c) {
           static_cast<TDuzoRectangle&>(c).SetHRadius(0.25);
           static_cast<TDuzoRectangle&>(c).SetVRadius(0.125);
         });
       },
       {"Pen 0 0", "Brush 16777215 0", "RoundRect 1 2 2 3 0.5 0.25"}},
      {"an ellipse",
       [] { return Placed(new TDuzoEllipse(nullptr)); },
       {"Pen 0 0", "Brush 16777215 0", "Ellipse 1 2 3 3"}},
      {"a circle with a clear fill",
       [] { return Placed(new TDuzoCircle(nullptr), [](TDuzoControl& c) { c.SetFillStyle(fsClear); }); },
       {"Pen 0 0", "Brush 16777215 1", "Ellipse 1 2 2 3"}},
  };
  for (const PrintCase& c : cases) {
    const auto control = c.Make();
    EXPECT_EQ(Printed(*control).join(" | ").toStdString(), c.Expected.join(" | ").toStdString()) << c.What;
  }

  // Visibility is checked through the same route: no shape record means not even the pen and brush
  // are listed.
  TDuzoLine hidden(nullptr);
  hidden.SetVisible(false);
  EXPECT_TRUE(Printed(hidden).isEmpty());
}

// A composer that writes down the pens it is asked for.
class PenLog : public TRvNDRWriter {
public:
  PenLog() : TRvNDRWriter(nullptr) {}
  void SetPen(TColor color, TPenStyle style, int width, TPenMode mode) override {
    // The width is noted here as the composer receives it, which Printed leaves out.
    Pens << QStringLiteral("%1 %2 %3").arg(color).arg(int(style)).arg(width);
    // Forwarding keeps the composer working as usual, so logging does not change the job.
    TRvNDRWriter::SetPen(color, style, width, mode);
  }
  QStringList Pens;
};

// Pixel widths arrive as rounded positive numbers. Point widths arrive negative with an offset of
// 10000: 1 point is 10000 / 72, rounded to 139, giving -10139. Huge widths stop at -2147483647
// instead of overflowing.
TEST(RvCsDraw, HandsThePenWidthToTheComposer) {
  struct Case {
    double Width;
    TLineWidthType Type;
    const char* Pen; // colour, style, width
  } const cases[] = {
      {1, wtPoints, "0 0 -10139"},  // 1/72 inch is 139 ten-thousandths
      {72, wtPoints, "0 0 -20000"}, // one inch
      {2.5, wtPixels, "0 0 2"},     // halves go to the even neighbour
      {3.5, wtPixels, "0 0 4"},
      {0, wtPoints, "0 5 0"},  // a clear pen
      {-1, wtPixels, "0 5 0"}, // not a thickness code
      {1e300, wtPoints, "0 0 -2147483647"},
  };
  for (const Case& c : cases) {
    TDuzoLine line(nullptr);
    line.SetLineWidthType(c.Type);
    line.SetLineWidth(c.Width);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    PenLog writer;
    // The job is written to the memory buffer, which is declared before the writer and so outlives
    // it.
    writer.StreamMode = smUser;
    writer.Stream = &buffer;
    // PrintSelf needs a job in progress, so it is called from the print event that Execute fires;
    // called on an idle writer it raises.
    writer.OnPrint = [&](TComponent*) { line.PrintSelf(&writer); };
    writer.Execute();
    // Only the first pen is compared; value(0) gives an empty string when none was asked for, so
    // that case fails the comparison without an index error.
    EXPECT_EQ(writer.Pens.value(0), c.Pen) << c.Width;
  }
}

// The rule acts when the width or its unit is set, not when the style is. The order of the setters
// therefore decides the outcome, as the first two cases show.
TEST(RvCsDraw, APenWiderThanOnePixelIsSolid) {
  struct Case {
    const char* What;
    std::function<void(TDuzoGraphicBase&)> Set;
    TPenStyle Style;
  } const cases[] = {
      {"dashed, then width 2",
       [](TDuzoGraphicBase& g) {
         g.SetLineStyle(TPenStyle::psDash);
         g.SetLineWidth(2);
       },
       TPenStyle::psSolid},
      {"width 2, then dashed",
       [](TDuzoGraphicBase& g) {
         g.SetLineWidth(2);
         g.SetLineStyle(TPenStyle::psDash);
       },
       TPenStyle::psDash},
      {"dashed, then points",
       [](TDuzoGraphicBase& g) {
         // The width is not touched here: changing the unit to points is enough to turn the pen
         // solid.
         g.SetLineStyle(TPenStyle::psDash);
         g.SetLineWidthType(wtPoints);
       },
       TPenStyle::psSolid},
      {"dashed, then width 1",
       [](TDuzoGraphicBase& g) {
         g.SetLineStyle(TPenStyle::psDot);
         g.SetLineWidth(1);
       },
       TPenStyle::psDot},
  };
  for (const Case& c : cases) {
    TDuzoRectangle shape(nullptr);
    c.Set(shape);
    EXPECT_EQ(shape.GetLineStyle(), c.Style) << c.What;
  }

  // A mirror copies the look as it is, the style before the width.
  TDuzoLine mirrored(nullptr), mirror(nullptr);
  // Width first, then style, is the order that leaves a wide dashed pen. Copying through the
  // ordinary setters, style first, would end up solid.
  mirrored.SetLineWidth(2);
  mirrored.SetLineStyle(TPenStyle::psDash);
  mirror.SetMirror(&mirrored);
  EXPECT_EQ(mirror.GetLineStyle(), TPenStyle::psDash);
  EXPECT_EQ(mirror.GetLineWidth(), 2);
}

TEST(RvCsDraw, PrintingOutsideAReportRaises) {
  // This writer never runs Execute, so there is no page to print on.
  TRvNDRWriter idle(nullptr);
  TDuzoEllipse ellipse(nullptr);
  EXPECT_THROW(ellipse.PrintSelf(&idle), EReportPrinter);
}

// Every drawing class comes back from the project file as it went in, a dashed style set
// after a wide pen included, and is written again byte for byte.
TEST(RvCsDraw, EveryComponentRoundTripsThroughTheProjectFile) {
  // The classes are looked up by name below, so their registration has to come first.
  RunGroupProcs("RVCL");
  for (const char* name :
       {"TDuzoLine", "TDuzoHLine", "TDuzoVLine", "TDuzoRectangle", "TDuzoSquare", "TDuzoEllipse", "TDuzoCircle"}) {
    const TDuzoClassInfo* info = DuzoClassRegistry().Find(name);
    ASSERT_NE(info, nullptr) << name;
    std::unique_ptr<TDuzoControl> original(static_cast<TDuzoControl*>(info->Create(nullptr)));
    // These bounds are exact in binary, which lets the doubles be compared for equality after the
    // round trip.
    original->SetBoundsRect({0.5, 1.5, 4, 2.75});
    original->SetForeColor(0x123456);
    original->SetLineWidthType(wtPoints);
    // The width goes before the style; the other way round the pen would become solid and the test
    // would lose its hard case.
    original->SetLineWidth(2.5);
    original->SetLineStyle(TPenStyle::psDashDot);
    original->SetBackColor(0x654321);
    original->SetFillStyle(fsBDiagonal);
    if (auto* line = dynamic_cast<TDuzoLine*>(original.get())) line->SetNESW(true);
    // The cast also matches TDuzoSquare, so its radii are stored too.
    if (auto* rect = dynamic_cast<TDuzoRectangle*>(original.get())) {
      rect->SetHRadius(0.25);
      rect->SetVRadius(0.125);
    }
    const QByteArray stored = test::WriteTree(*original);

    std::unique_ptr<TDuzoControl> copy(static_cast<TDuzoControl*>(info->Create(nullptr)));
    EXPECT_EQ(test::ReadTree(stored, *copy), 0) << name;
    // The slant and the corner radii have no getter check below; this byte comparison is what
    // covers them.
    EXPECT_EQ(test::WriteTree(*copy), stored) << name;
    EXPECT_EQ(copy->BoundsRect().Bottom, 2.75) << name;
    EXPECT_EQ(copy->GetLineStyle(), TPenStyle::psDashDot) << name;
    EXPECT_EQ(copy->GetLineWidthType(), wtPoints) << name;
    EXPECT_EQ(copy->GetForeColor(), 0x123456) << name;
    // Back colour and fill are compared with what the original reports, not with the literals
    // passed in, so a class that keeps another value still passes.
    EXPECT_EQ(copy->GetBackColor(), original->GetBackColor()) << name;
    EXPECT_EQ(copy->GetFillStyle(), original->GetFillStyle()) << name;
  }
}

TEST(RvCsDraw, RegisteredUnderGraphicsWithTheirFirstBounds) {
  std::vector<std::pair<QString, QString>> palettes;
  // The hook captures a local by reference, so it must be cleared before this test returns.
  DuzoHooks().PaletteGroup = [&](const QString& group, const QString& caption) {
    palettes.emplace_back(group, caption);
  };
  RegisterDrawingComponents();
  DuzoHooks().PaletteGroup = nullptr;
  EXPECT_EQ(palettes, (std::vector<std::pair<QString, QString>>{{"Graphics", "Drawing"}}));

  struct Case {
    const char* Name;
    double Width, Height;
  } const cases[] = {{"TDuzoLine", 1, 1},   {"TDuzoHLine", 1, 0},   {"TDuzoVLine", 0, 1}, {"TDuzoRectangle", 2, 1},
                     {"TDuzoSquare", 1, 1}, {"TDuzoEllipse", 2, 1}, {"TDuzoCircle", 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindClassModule(c.Name), "RvCsDraw") << c.Name;
    std::unique_ptr<TDuzoControl> made(static_cast<TDuzoControl*>(DuzoClassRegistry().Find(c.Name)->Create(nullptr)));
    // A new control starts at 0, 0; these sizes are the ones the printed coordinates in the first
    // test build on.
    EXPECT_EQ((QList<double>{made->GetLeft(), made->GetTop(), made->GetWidth(), made->GetHeight()}),
              (QList<double>{0, 0, c.Width, c.Height}))
        << c.Name;
    EXPECT_EQ(made->GetLineWidth(), 1.0) << c.Name;
  }
  // The base classes stay out of the registry, so a lookup by their names finds nothing to create.
  EXPECT_EQ(DuzoClassRegistry().Find("TDuzoGraphicBase"), nullptr);
  EXPECT_EQ(DuzoClassRegistry().Find("TDuzoSurface"), nullptr);
}

} // namespace
} // namespace qx
