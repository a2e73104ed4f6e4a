/*
 * Turns the stored bounds, pen and brush of a drawing component into calls on the page composer. A
 * PrintSelf first asks AllowPrint, then hands over the pen through SetPenOn, together with the
 * brush for a filled shape, and draws last, in page coordinates, because the composer strokes with
 * the pen it was given before. The class tables chain from child to parent and carry getters,
 * setters and defaults, so a child's table lists just what its parent lacks. A static initializer
 * at the end queues the registration of these tables.
 */
#include "report/components/RvCsDraw.h"

#include "report/engine/composer/RpBase.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList BooleanNames = {"False", "True"};
const QStringList PenStyleNames = {"psSolid", "psDash",        "psDot",       "psDashDot",  "psDashDotDot",
                                   "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
const QStringList WidthTypeNames = {"wtPoints", "wtPixels"};
const QStringList FillStyleNames = {"fsSolid",     "fsClear", "fsHorizontal", "fsVertical", "fsFDiagonal",
                                    "fsBDiagonal", "fsCross", "fsDiagCross",  "fsNone"};

// The four pen properties, under the names a line or a shape publishes them.
std::vector<TPropInfo> PenProperties(const char* color, const char* style, const char* width, const char* widthType) {
  using C = TDuzoGraphicBase;
  // Lines and surfaces share these getters and setters and differ in the published names alone:
  // LineWidth on a line and BorderWidth on a rectangle both end in SetLineWidth, with its rule for
  // the pen style.
  return {prop::Make(color, K::Integer, &C::GetForeColor, &C::SetForeColor, clBlack),
          prop::Make(style, K::Enumeration, &C::GetLineStyle, &C::SetLineStyle, std::int64_t(TPenStyle::psSolid),
                     &PenStyleNames),
          prop::Make(width, K::Float, &C::GetLineWidth, &C::SetLineWidth),
          prop::Make(widthType, K::Enumeration, &C::GetLineWidthType, &C::SetLineWidthType, wtPixels, &WidthTypeNames)};
}

// A class that adds no properties of its own.
template <class C> TDuzoClassInfo PlainClass(const char* name, const TDuzoClassInfo& parent) {
  // The table keeps the address of parent, so parent must live as long as the table does; the
  // function-local statics that StaticClass() returns meet this.
  return {name, &parent, {}, [](TComponent* owner) -> TPublished* { return new C(owner); }};
}

} // namespace

// ---- The pen ----

const TDuzoClassInfo& TDuzoGraphicBase::StaticClass() {
  // Built on the first call, so a child's table can ask for its parent's whatever the order in
  // which static objects are set up. There is no creator, as the class serves as a base and its
  // constructor is protected.
  static const TDuzoClassInfo info{"TDuzoGraphicBase", &TDuzoControl::StaticClass(), {}, nullptr};
  return info;
}

TDuzoGraphicBase::TDuzoGraphicBase(TComponent* owner) : TDuzoControl(owner) {}

// The width is stored before the rule is applied, because the rule reads the fields and takes no
// argument.
void TDuzoGraphicBase::SetLineWidth(double value) {
  FPenWidth = value;
  SolidUnlessPatternable();
}

void TDuzoGraphicBase::SetLineWidthType(TLineWidthType value) {
  FPenWidthType = value;
  SolidUnlessPatternable();
}

void TDuzoGraphicBase::SolidUnlessPatternable() {
  // Values read from a project file or copied to a mirror are taken as stored: the style
  // comes before the width there, and a style set after the width must survive.
  if (Loading() || (ControlStyle() & rcsReflecting)) return;
  // The former style is not kept: a psDash pen set to 2 pixels turns solid and stays solid when it
  // goes back to 1 pixel. In points even a width of 0.5 makes it solid, since the type alone is
  // enough.
  if (FPenWidth > 1 || FPenWidthType != wtPixels) FGraphicPen.SetStyle(TPenStyle::psSolid);
}

void TDuzoGraphicBase::SetPenOn(TBaseReport& report) const {
  // A negative width would reach the composer as a thickness code and flood the page.
  if (FPenWidth <= 0) {
    // A clear pen is set instead of leaving the pen alone, so that the shape is not stroked with
    // one an earlier component handed over. A filled shape still gets its brush afterwards.
    report.SetPen(clBlack, TPenStyle::psClear, 0, TPenMode::pmCopy);
    return;
  }
  // Widths below -10000 are ten-thousandths of an inch; adding the even 10000 before
  // rounding gives the same whole number and cannot overflow.
  const int width =
      FPenWidthType == wtPoints ? -RoundHalfEven(FPenWidth * 10000 / 72 + 10000) : RoundHalfEven(FPenWidth);
  // Example: 1 point is 10000 / 72 = 138.9, so the sum 10138.9 rounds to 10139 and goes out as
  // -10139. A pixel width of 2.5 rounds to the even 2, one of 3.5 to 4.
  report.SetPen(FGraphicPen.Color(), FGraphicPen.Style(), width, FGraphicPen.Mode());
}

// ---- Lines ----

const TDuzoClassInfo& TDuzoLine::StaticClass() {
  static const TDuzoClassInfo info = [] {
    std::vector<TPropInfo> props = PenProperties("Color", "LineStyle", "LineWidth", "LineWidthType");
    props.push_back(
        prop::Make("NESW", K::Enumeration, &TDuzoLine::NESW, &TDuzoLine::SetNESW, std::nullopt, &BooleanNames));
    return TDuzoClassInfo{"TDuzoLine", &TDuzoGraphicBase::StaticClass(), std::move(props),
                          [](TComponent* owner) -> TPublished* { return new TDuzoLine(owner); }};
  }();
  return info;
}

TDuzoLine::TDuzoLine(TComponent* owner) : TDuzoGraphicBase(owner) { StoreBounds(0, 0, 1, 1); }

// AllowPrint is asked before the pen is touched, so a line that does not print leaves the
// composer's pen as it was.
void TDuzoLine::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  SetPenOn(*report);
  if (FNESW) {
    report->MoveTo(GetPageLeft(), GetPageBottom());
    report->LineTo(GetPageRight(), GetPageTop());
  } else {
    report->MoveTo(GetPageLeft(), GetPageTop());
    report->LineTo(GetPageRight(), GetPageBottom());
  }
}

const TDuzoClassInfo& TDuzoHLine::StaticClass() {
  static const TDuzoClassInfo info = PlainClass<TDuzoHLine>("TDuzoHLine", TDuzoLine::StaticClass());
  return info;
}

// The base constructor has already stored 1 by 1; this replaces it with a box of no height. With
// top and bottom equal, the inherited PrintSelf draws the same flat line for either value of NESW.
TDuzoHLine::TDuzoHLine(TComponent* owner) : TDuzoLine(owner) { StoreBounds(0, 0, 1, 0); }

const TDuzoClassInfo& TDuzoVLine::StaticClass() {
  static const TDuzoClassInfo info = PlainClass<TDuzoVLine>("TDuzoVLine", TDuzoLine::StaticClass());
  return info;
}

// A box of no width: left and right coincide, so the inherited diagonal stands upright.
TDuzoVLine::TDuzoVLine(TComponent* owner) : TDuzoLine(owner) { StoreBounds(0, 0, 0, 1); }

// ---- Filled shapes ----

const TDuzoClassInfo& TDuzoSurface::StaticClass() {
  static const TDuzoClassInfo info = [] {
    using C = TDuzoSurface;
    std::vector<TPropInfo> props = PenProperties("BorderColor", "BorderStyle", "BorderWidth", "BorderWidthType");
    props.push_back(prop::Make("FillColor", K::Integer, &C::GetBackColor, &C::SetBackColor, clWhite));
    props.push_back(
        prop::Make("FillStyle", K::Enumeration, &C::GetFillStyle, &C::SetFillStyle, std::nullopt, &FillStyleNames));
    return TDuzoClassInfo{"TDuzoSurface", &TDuzoGraphicBase::StaticClass(), std::move(props), nullptr};
  }();
  return info;
}

TDuzoSurface::TDuzoSurface(TComponent* owner) : TDuzoGraphicBase(owner) { StoreBounds(0, 0, 2, 1); }

void TDuzoSurface::SetFillStyle(TDuzoFillStyle value) {
  // The cast holds as long as the fill styles before fsNone carry the same numbers as TBrushStyle,
  // and GetFillStyle casts back on the same condition. Other values leave the brush as it was.
  if (value < fsNone) FFillBrush.SetStyle(TBrushStyle(value));
}

void TDuzoSurface::SetPenAndBrushOn(TBaseReport& report) const {
  SetPenOn(report);
  report.Canvas().Brush.Assign(FFillBrush);
}

const TDuzoClassInfo& TDuzoRectangle::StaticClass() {
  using C = TDuzoRectangle;
  static const TDuzoClassInfo info{"TDuzoRectangle",
                                   &TDuzoSurface::StaticClass(),
                                   {prop::Make("HRadius", K::Float, &C::HRadius, &C::SetHRadius),
                                    prop::Make("VRadius", K::Float, &C::VRadius, &C::SetVRadius)},
                                   [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

TDuzoRectangle::TDuzoRectangle(TComponent* owner) : TDuzoSurface(owner) {}

void TDuzoRectangle::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  SetPenAndBrushOn(*report);
  // The doubled radii are the full width and height of the corner ellipse: a radius of 0.1 goes
  // out as 0.2. With one radius at 0 there is no such ellipse and the corners stay square.
  if (FHRadius != 0 && FVRadius != 0)
    report->RoundRect(GetPageLeft(), GetPageTop(), GetPageRight(), GetPageBottom(), 2 * FHRadius, 2 * FVRadius);
  else
    report->Rectangle(GetPageLeft(), GetPageTop(), GetPageRight(), GetPageBottom());
}

const TDuzoClassInfo& TDuzoSquare::StaticClass() {
  static const TDuzoClassInfo info = PlainClass<TDuzoSquare>("TDuzoSquare", TDuzoRectangle::StaticClass());
  return info;
}

// Equal sides are a starting size that replaces the 2 by 1 of TDuzoSurface; the inherited
// PrintSelf draws whatever the bounds are by then.
TDuzoSquare::TDuzoSquare(TComponent* owner) : TDuzoRectangle(owner) { StoreBounds(0, 0, 1, 1); }

const TDuzoClassInfo& TDuzoEllipse::StaticClass() {
  static const TDuzoClassInfo info = PlainClass<TDuzoEllipse>("TDuzoEllipse", TDuzoSurface::StaticClass());
  return info;
}

TDuzoEllipse::TDuzoEllipse(TComponent* owner) : TDuzoSurface(owner) {}

void TDuzoEllipse::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  SetPenAndBrushOn(*report);
  report->Ellipse(GetPageLeft(), GetPageTop(), GetPageRight(), GetPageBottom());
}

const TDuzoClassInfo& TDuzoCircle::StaticClass() {
  static const TDuzoClassInfo info = PlainClass<TDuzoCircle>("TDuzoCircle", TDuzoEllipse::StaticClass());
  return info;
}

// The circle is round while its box has equal sides, since the inherited PrintSelf passes the four
// page edges to Ellipse.
TDuzoCircle::TDuzoCircle(TComponent* owner) : TDuzoEllipse(owner) { StoreBounds(0, 0, 1, 1); }

// ---- Registration ----

void RegisterDrawingComponents() {
  // TDuzoGraphicBase and TDuzoSurface are not listed: they have no creator and are reached through
  // the parent pointers of the listed tables.
  RegisterDuzoComponents(QStringLiteral("Graphics"), Trans(QStringLiteral("Drawing")), QStringLiteral("RvCsDraw"),
                         {&TDuzoLine::StaticClass(), &TDuzoHLine::StaticClass(), &TDuzoVLine::StaticClass(),
                          &TDuzoRectangle::StaticClass(), &TDuzoSquare::StaticClass(), &TDuzoEllipse::StaticClass(),
                          &TDuzoCircle::StaticClass()});
}

namespace {
// Queued at start-up; the project component runs the group once per process.
const bool DrawingComponentsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDrawingComponents), true);
} // namespace

} // namespace qx
