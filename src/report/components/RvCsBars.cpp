/*
 * Wraps one bar-code symbol per report component and keeps the control's bounds and the symbol's
 * bounds in agreement. Setters such as SetLeft or SetBarCodeJustify change the symbol and then
 * call Resize, which pushes the control's anchor, bottom and height into the symbol and, with
 * auto-size on, lets the control's width follow the symbol. For printing, PrintSelf moves the
 * symbol to page coordinates through PlaceOnPage and afterwards puts it back where the control has
 * it. The symbology classes at the end add a symbol object, start sizes and a property table. The
 * classes are registered from a procedure queued at start-up.
 */
#include "report/components/RvCsBars.h"

#include "report/engine/composer/RpBase.h"
#include "report/project/RvUtil.h"

#include "platform/gfx/GdiObjects.h"
#include "platform/sys/Exception.h"

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList BooleanNames = {"False", "True"};
const QStringList JustifyNames = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const QStringList RotationNames = {"Rot0", "Rot90", "Rot180", "Rot270"};
const QStringList CodePageNames = {"cpCodeA", "cpCodeB", "cpCodeC"};

// The table of a symbology class: its text first, then what the class adds.
template <class C> TDuzoClassInfo SymbologyClass(const char* name, std::vector<TPropInfo> extra = {}) {
  std::vector<TPropInfo> props{prop::Make("Text", K::UnicodeString, &C::GetText, &C::SetText)};
  for (TPropInfo& p : extra) props.push_back(std::move(p));
  // The last entry is the factory that creates the component; TDuzoBaseBarCode passes nullptr in
  // this place, as its constructor is protected.
  return {name, &TDuzoBaseBarCode::StaticClass(), std::move(props),
          [](TComponent* owner) -> TPublished* { return new C(owner); }};
}

// A property stored only while the symbol is anchored by the justification.
TPropInfo AnchorProperty(TPropInfo p, TPrintJustify justify) {
  // The cast holds because this helper is used in the table of TDuzoBaseBarCode alone. The
  // justification is captured by value, since the table outlives the call.
  p.Stored = [justify](const TPublished& o) {
    return static_cast<const TDuzoBaseBarCode&>(o).BarCodeJustify() == justify;
  };
  return p;
}

} // namespace

const TDuzoClassInfo& TDuzoBaseBarCode::StaticClass() {
  using C = TDuzoBaseBarCode;
  // A function-local static is built on first use, so the parent's table exists before this one,
  // whatever the order in which source files initialise. The class of DataView is passed as a
  // function instead of a finished table.
  static const TDuzoClassInfo info{
      "TDuzoBaseBarCode", &TDuzoControl::StaticClass(),
      {prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField),
       prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       prop::Make("AutoSize", K::Enumeration, &C::AutoSize, &C::SetAutoSize, 1, &BooleanNames),
       [] {
         // Never stored: the one anchor property that is stored brings it back.
         TPropInfo p = prop::Make("BarCodeJustify", K::Enumeration, &C::BarCodeJustify, &C::SetBarCodeJustify,
                                  std::nullopt, &JustifyNames);
         p.Stored = [](const TPublished&) { return false; };
         return p;
       }(),
       prop::Make("Bottom", K::Float, &C::Bottom, &C::SetBottom),
       prop::Make("BarWidth", K::Float, &C::BarWidth, &C::SetBarWidth),
       prop::Make("BarHeight", K::Float, &C::BarHeight, &C::SetBarHeight),
       prop::Make("BarTop", K::Float, &C::BarTop, &C::SetBarTop),
       AnchorProperty(prop::Make("Right", K::Float, &C::Right, &C::SetRight), pjRight),
       AnchorProperty(prop::Make("Center", K::Float, &C::Center, &C::SetCenter), pjCenter),
       prop::Make("TextJustify", K::Enumeration, &C::TextJustify, &C::SetTextJustify, pjLeft, &JustifyNames),
       prop::Make("UseChecksum", K::Enumeration, &C::UseChecksum, &C::SetUseChecksum, 0, &BooleanNames),
       prop::Make("WideFactor", K::Float, &C::WideFactor, &C::SetWideFactor),
       prop::Make("PrintReadable", K::Enumeration, &C::PrintReadable, &C::SetPrintReadable, 1, &BooleanNames),
       prop::Make("PrintChecksum", K::Enumeration, &C::PrintChecksum, &C::SetPrintChecksum, 0, &BooleanNames),
       prop::Make("PrintTop", K::Enumeration, &C::PrintTop, &C::SetPrintTop, 0, &BooleanNames),
       prop::Make("BarCodeRotation", K::Enumeration, &C::BarCodeRotation, &C::SetBarCodeRotation, Rot0,
                  &RotationNames)},
      nullptr};
  return info;
}

// barCode must not be null, as the body uses it at once. The start values go straight to the
// symbol and not through the component's own setters, so no Resize runs from here.
TDuzoBaseBarCode::TDuzoBaseBarCode(TComponent* owner, std::unique_ptr<TRPBarsBase> barCode)
    : TDuzoControl(owner), FBarCode(std::move(barCode)), FFont(std::make_unique<TCanvasFont>()) {
  FFont->SetName(QStringLiteral("Arial"));
  FBarCode->SetBarCodeJustify(pjLeft);
  FBarCode->SetTextJustify(pjLeft);
  FBarCode->SetBarCodeRotation(Rot0);
}

// Defined here because the header only declares TCanvasFont, and unique_ptr needs the complete
// type to delete it.
TDuzoBaseBarCode::~TDuzoBaseBarCode() = default;

void TDuzoBaseBarCode::SetFont(const TCanvasFont& font) { FFont->Assign(font); }

// The justification is read first and written back after the move, so assigning Left does not
// change how the symbol is anchored. Resize then derives the real anchor: a right-anchored control
// 2 wide with Left set to 1 gives the symbol a Right of 3.
void TDuzoBaseBarCode::SetLeft(double value) {
  const TPrintJustify justify = FBarCode->BarCodeJustify();
  FBarCode->SetLeft(value);
  TDuzoControl::SetLeft(value);
  FBarCode->SetBarCodeJustify(justify);
  Resize();
}

// Left is derived from the width: Right 5 on a control 2 wide puts Left at 3. Unlike SetLeft, this
// does not write the earlier justification back.
void TDuzoBaseBarCode::SetRight(double value) {
  FBarCode->SetRight(value);
  TDuzoControl::SetLeft(value - GetWidth());
  Resize();
}

void TDuzoBaseBarCode::SetCenter(double value) {
  FBarCode->SetCenter(value);
  // The centre is read back from the symbol, so the control follows the value the symbol holds.
  TDuzoControl::SetLeft(FBarCode->Center() - GetWidth() / 2);
  Resize();
}

// Answers with the symbol's top, while the control keeps a second one that Resize reads. SetTop
// writes both, and they have to stay equal.
double TDuzoBaseBarCode::GetTop() const { return FBarCode->Top(); }

void TDuzoBaseBarCode::SetTop(double value) {
  FBarCode->SetTop(value);
  TDuzoControl::SetTop(value);
  Resize();
}

void TDuzoBaseBarCode::SetHeight(double value) {
  // value is the height of the whole symbol, and the bars get what the readable line leaves: 0.5
  // with a readable line of 0.15 makes bars of 0.35. The control then takes the symbol's resulting
  // height, not value.
  FBarCode->SetBarHeight(value - FBarCode->ReadableHeight());
  TDuzoControl::SetHeight(FBarCode->Height());
}

// With auto-size on, value is ignored and the control takes the symbol's width.
void TDuzoBaseBarCode::SetWidth(double value) {
  if (!FAutoSize) {
    TDuzoControl::SetWidth(value);
    return;
  }
  // The width follows the symbol; a centred or right-anchored symbol keeps its anchor.
  const TPrintJustify justify = FBarCode->BarCodeJustify();
  const double anchor = justify == pjCenter ? FBarCode->Center()
                        : justify == pjRight ? FBarCode->Right()
                                             : FBarCode->Left();
  TDuzoControl::SetWidth(FBarCode->Width());
  if (justify == pjCenter) SetCenter(anchor);
  else if (justify == pjRight) SetRight(anchor);
}

void TDuzoBaseBarCode::SetBarCodeJustify(TPrintJustify value) {
  // The control's left edge stays where it is and the new anchor is worked out from it: Left 1 and
  // width 2 give a centre of 2 or a right of 3.
  const double left = GetLeft();
  FBarCode->SetBarCodeJustify(value);
  switch (value) {
  case pjCenter: FBarCode->SetCenter(left + GetWidth() / 2); break;
  case pjRight: FBarCode->SetRight(left + GetWidth()); break;
  default: FBarCode->SetLeft(left); break;
  }
  Resize();
}

void TDuzoBaseBarCode::SetBarTop(double value) {
  FBarCode->SetBarTop(value);
  // The symbol derives its overall top from the bar top, and SetTop carries that value over to the
  // control.
  SetTop(FBarCode->Top());
}

void TDuzoBaseBarCode::SetAutoSize(bool value) {
  // The flag has to change first, because SetWidth below acts on it. Switching auto-size off still
  // fits the control to the symbol once; later widths are then taken as assigned.
  FAutoSize = value;
  SetHeight(FBarCode->Height());
  SetWidth(FBarCode->Width());
  Resize();
}

// Brings control and symbol into step: the control decides anchor and height, and the symbol
// decides the width while auto-size is on. Each anchor is written only when it differs.
void TDuzoBaseBarCode::Resize() {
  if (!FBarCode) return;
  switch (FBarCode->BarCodeJustify()) {
  case pjCenter:
    if (FloatNotEqual(FBarCode->Center(), Center())) FBarCode->SetCenter(Center());
    break;
  case pjRight:
    if (FloatNotEqual(FBarCode->Right(), Right())) FBarCode->SetRight(Right());
    break;
  default:
    if (FloatNotEqual(FBarCode->Left(), GetLeft())) FBarCode->SetLeft(GetLeft());
    break;
  }
  // Reads the control's own top, since GetTop would return the symbol's and miss a move of the
  // control. With top 1, height 0.5 and a readable line of 0.15, the bottom becomes 1.5 and the
  // bars 0.35 high.
  const double top = TDuzoControl::GetTop();
  const double bottom = top + GetHeight();
  FBarCode->SetBottom(bottom);
  FBarCode->SetBarHeight(bottom - top - FBarCode->ReadableHeight());
  // Through the component's own setter, which keeps the anchor of the justification.
  if (FAutoSize && FloatNotEqual(FBarCode->Width(), GetWidth())) SetWidth(FBarCode->Width());
  TDuzoControl::Resize();
}

// Keeps the designed text, because PrintSelf overwrites the symbol's text when DataField is set.
// AfterReport relies on this having run.
void TDuzoBaseBarCode::BeforeReport() {
  FOldText = GetText();
  TDuzoControl::BeforeReport();
}

void TDuzoBaseBarCode::AfterReport() {
  // SetText also resizes, so the control is fitted to the designed text again.
  SetText(FOldText);
  TDuzoControl::AfterReport();
}

// Converts the control's page position into the symbol's anchor and top for each rotation. For
// Rot90 and Rot270 the symbol runs along the page's vertical axis, so the anchor comes from the
// page top and the symbol's top from the page left. It must run while the symbol still has its
// design position, which the Rot0 case reads.
void TDuzoBaseBarCode::PlaceOnPage() {
  TRPBarsBase& bars = *FBarCode;
  const double l = GetLeft();
  const double t = GetTop();
  const double w = GetWidth();
  const double h = GetHeight();
  // Extra shift for Rot180 and Rot270, proportional to the font size: size 12 gives 0.2.
  const double fontRise = FFont->Size() / 60.0;
  // Sets the anchor of the symbol's justification.
  const auto anchorAt = [&](double center, double right, double left) {
    switch (bars.BarCodeJustify()) {
    case pjCenter: bars.SetCenter(center); break;
    case pjRight: bars.SetRight(right); break;
    default: bars.SetLeft(left); break;
    }
  };
  switch (bars.BarCodeRotation()) {
  case Rot0:
    // An auto-sized symbol is placed by its left edge, whatever its justification. Otherwise the
    // anchor is shifted by the distance from design to page: page left 4, Left 1 and a centre of 2
    // give 5.
    if (FAutoSize) bars.SetLeft(GetPageLeft() + (bars.Left() - l));
    else anchorAt(GetPageLeft() - l + Center(), GetPageLeft() - l + Right(), GetPageLeft() - l + bars.Left());
    bars.SetTop(GetPageTop() + (bars.Top() - t));
    break;
  case Rot90:
    // The symbol starts at the control's bottom edge and runs up the page: with page top 2, height
    // 1 and width 2, left is at 3, centre at 2 and right at 1.
    anchorAt(GetPageTop() + h - w / 2, GetPageTop() + h - w, GetPageTop() + h);
    bars.SetTop(GetPageLeft() + (bars.Top() - t));
    break;
  case Rot180:
    // The symbol runs from right to left, so its left end is at page left plus width and its right
    // end at page left.
    anchorAt(GetPageLeft() + w / 2, GetPageLeft(), GetPageLeft() + w);
    bars.SetTop(GetPageBottom() + fontRise);
    break;
  case Rot270:
    anchorAt(GetPageTop() + w / 2, GetPageTop() + w, GetPageTop());
    bars.SetTop(GetPageLeft() + bars.BarHeight() + fontRise);
    break;
  }
}

// Prints in a fixed order: data text, report and font, saving the place, moving, printing, putting
// back. When AllowPrint refuses, the symbol is left untouched.
void TDuzoBaseBarCode::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  TRPBarsBase& bars = *FBarCode;
  // A data-driven text goes into the symbol only; the control keeps its size.
  if (!FDataField.isEmpty()) bars.SetText(EvaluateDataText(this, FDataView, FDataField));
  bars.SetBaseReport(report);
  report->AssignFont(*FFont);
  bars.SetOverrideBar({});
  // The place has to be read before PlaceOnPage overwrites it. Only the anchor of the current
  // justification is kept, and the same setter puts it back.
  const double top = bars.Top();
  const TPrintJustify justify = bars.BarCodeJustify();
  const double anchor = justify == pjCenter ? bars.Center() : justify == pjRight ? bars.Right() : bars.Left();
  // The symbol goes back to the control's place also when printing raises, so that no later
  // resize reaches a composer that is gone.
  RunRestoring(
      [&] {
        PlaceOnPage();
        bars.Print();
      },
      [&] {
        if (justify == pjCenter) bars.SetCenter(anchor);
        else if (justify == pjRight) bars.SetRight(anchor);
        else bars.SetLeft(anchor);
        bars.SetTop(top);
        // Written after the anchor, so that neither the anchor setters nor the SetLeft used for an
        // auto-sized Rot0 symbol leave another justification behind.
        bars.SetBarCodeJustify(justify);
        bars.SetBaseReport(nullptr);
      });
}

void TDuzoBaseBarCode::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoControl::ChangeReference(oldComponent, newComponent);
  // The view is not owned, so the pointer has to follow when the component is replaced.
  ReplaceReference(FDataView, oldComponent, newComponent);
}

// ---- The symbology classes ----

namespace {

// A new symbol sizes itself, half an inch wide and `height` inches tall; where `readableSize`
// is given, its readable line takes that point size.
void StartSize(TDuzoBaseBarCode& bars, double height, int readableSize = 0) {
  // Auto-size comes first, so the SetWidth call below takes the symbol's own width and not the
  // 0.5.
  bars.SetAutoSize(true);
  bars.SetHeight(height);
  bars.SetWidth(0.5);
  if (readableSize == 0) return;
  // Font gives read access only, so the size is changed on a copy, which keeps the other font
  // settings.
  TCanvasFont font;
  font.Assign(bars.Font());
  font.SetSize(readableSize);
  bars.SetFont(font);
}

} // namespace

TDuzoPostNetBarCode::TDuzoPostNetBarCode(TComponent* owner)
    : TDuzoBaseBarCode(owner, std::make_unique<TRPBarsPostNet>(nullptr)) {
  // The readable line is switched off before sizing, so that the height is divided under that
  // setting.
  SetPrintReadable(false);
  StartSize(*this, 0.125);
}

// The argument is dropped, so calls from SetAutoSize or a property assignment also end at 0.125.
void TDuzoPostNetBarCode::SetHeight(double) { TDuzoBaseBarCode::SetHeight(0.125); }

TDuzoI2of5BarCode::TDuzoI2of5BarCode(TComponent* owner)
    : TDuzoBaseBarCode(owner, std::make_unique<TRPBars2of5>(nullptr)) {
  StartSize(*this, 0.25);
}

TDuzoCode39BarCode::TDuzoCode39BarCode(TComponent* owner)
    : TDuzoBaseBarCode(owner, std::make_unique<TRPBarsCode39>(nullptr)) {
  StartSize(*this, 0.25);
}

TDuzoCode128BarCode::TDuzoCode128BarCode(TComponent* owner)
    : TDuzoBaseBarCode(owner, std::make_unique<TRPBarsCode128>(nullptr)) {
  StartSize(*this, 0.25);
}

TDuzoUPCBarCode::TDuzoUPCBarCode(TComponent* owner) : TDuzoBaseBarCode(owner, std::make_unique<TRPBarsUPC>(nullptr)) {
  StartSize(*this, 0.5, 11);
}

TDuzoEANBarCode::TDuzoEANBarCode(TComponent* owner) : TDuzoBaseBarCode(owner, std::make_unique<TRPBarsEAN>(nullptr)) {
  StartSize(*this, 0.5, 11);
}

const TDuzoClassInfo& TDuzoPostNetBarCode::StaticClass() {
  static const TDuzoClassInfo info = SymbologyClass<TDuzoPostNetBarCode>("TDuzoPostNetBarCode");
  return info;
}

const TDuzoClassInfo& TDuzoI2of5BarCode::StaticClass() {
  static const TDuzoClassInfo info = SymbologyClass<TDuzoI2of5BarCode>("TDuzoI2of5BarCode");
  return info;
}

const TDuzoClassInfo& TDuzoCode39BarCode::StaticClass() {
  using C = TDuzoCode39BarCode;
  static const TDuzoClassInfo info = SymbologyClass<C>(
      "TDuzoCode39BarCode",
      {prop::Make("Extended", K::Enumeration, &C::Extended, &C::SetExtended, std::nullopt, &BooleanNames)});
  return info;
}

const TDuzoClassInfo& TDuzoCode128BarCode::StaticClass() {
  using C = TDuzoCode128BarCode;
  static const TDuzoClassInfo info = SymbologyClass<C>(
      "TDuzoCode128BarCode",
      {prop::Make("CodePage", K::Enumeration, &C::CodePage, &C::SetCodePage, std::nullopt, &CodePageNames),
       prop::Make("Optimize", K::Enumeration, &C::Optimize, &C::SetOptimize, std::nullopt, &BooleanNames)});
  return info;
}

const TDuzoClassInfo& TDuzoUPCBarCode::StaticClass() {
  static const TDuzoClassInfo info = SymbologyClass<TDuzoUPCBarCode>("TDuzoUPCBarCode");
  return info;
}

const TDuzoClassInfo& TDuzoEANBarCode::StaticClass() {
  static const TDuzoClassInfo info = SymbologyClass<TDuzoEANBarCode>("TDuzoEANBarCode");
  return info;
}

void RegisterBarCodeComponents() {
  RegisterDuzoComponents(QStringLiteral("BarCodes"), Trans(QStringLiteral("Bar Code")), QStringLiteral("RVCsBars"),
                         {&TDuzoPostNetBarCode::StaticClass(), &TDuzoI2of5BarCode::StaticClass(),
                          &TDuzoCode39BarCode::StaticClass(), &TDuzoCode128BarCode::StaticClass(),
                          &TDuzoUPCBarCode::StaticClass(), &TDuzoEANBarCode::StaticClass()});
}

namespace {
// Queued at start-up; the project component runs the group once per process.
const bool BarCodeComponentsQueued = (AddGroupProc(QStringLiteral("RVCLBars"), RegisterBarCodeComponents), true);
} // namespace

} // namespace qx
