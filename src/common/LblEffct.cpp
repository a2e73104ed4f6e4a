/*
 * Draws a label's caption as stacked coloured copies and keeps the settings behind that look in
 * step. A setter stores its value through Change, which repaints on a difference, and then marks
 * the style or colour scheme as custom unless a preset is being applied. Presets go through the
 * same setters, with two flags held up to stop them calling back. On Paint a short-lived Painter
 * reads the settings and composes shadow, highlight and face on an off-screen image, which is then
 * drawn at the label's origin. The animation reports changes through OnChange, where the label
 * re-arms its timer, and a timer tick advances the frame and comes back the same way.
 */
#include "common/LblEffct.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Timer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qx {
namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;

// Highlight, shadow and face of each scheme, in the order of TColourScheme; the first row
// is where the user's own colours go.
constexpr std::array<std::array<TColor, 3>, 6> SchemeTable = {{
    {clWhite, clBlack, clGray},   // custom
    {clWhite, clGray, clBlack},   // text
    {clWhite, clBlack, clGray},   // windows
    {clWhite, clGray, clSilver},  // embossed
    {clYellow, clBlack, clOlive}, // gold
    {clAqua, clNavy, clTeal},     // steel
}};

struct Factors {
  double X;
  double Y;
};

// Where the copy of a grown or shrunk layer goes, by direction: x as a share of the change
// in caption width, y per step.
constexpr Factors ExpandFactors[] = {{-0.5, -1}, {-0.5, -2}, {0, -2}, {0, -1}, {0, 0},
                                     {-0.5, 0},  {-1, 0},    {-1, -1}, {-1, -2}};
// Indexed by the numeric value of the direction, like ExpandFactors, so the rows must stay in the
// order of TEffectDirection.
constexpr Factors ReduceFactors[] = {{0.5, 0.5}, {0.5, -1}, {2, -1},   {2, 0.5},    {2, 2},
                                     {0.5, 2},   {-1, 2},   {-1, 0.5}, {-1, -1}};

using D = TEffectDirection;
// The directions a chiselled face is drawn in per step, right-indented; left-indented
// mirrors them left to right.
const std::vector<std::vector<D>> IndentSteps = {
    {D::edUpLeft}, {D::edLeft, D::edUp}, {D::edDownLeft, D::edNone, D::edUpRight}, {D::edDown, D::edRight},
    {D::edDownRight}};

// Swaps left and right; up, down and none have no horizontal part and come back unchanged.
D Mirrored(D direction) {
  switch (direction) {
  case D::edUpLeft: return D::edUpRight;
  case D::edUpRight: return D::edUpLeft;
  case D::edLeft: return D::edRight;
  case D::edRight: return D::edLeft;
  case D::edDownLeft: return D::edDownRight;
  case D::edDownRight: return D::edDownLeft;
  default: return direction;
  }
}

// Exact halves go to the even neighbour under the default rounding mode: 0.5 gives 0, 1.5 gives 2
// and 2.5 gives 2.
int RoundHalfEven(double x) { return int(std::nearbyint(x)); }

// The colour each component of which lies share of the way from "from" to "to".
TColor Between(TColor from, TColor to, double share) {
  const std::int32_t a = ColorToRGB(from), b = ColorToRGB(to);
  // Works for rising and falling components alike, because the signed difference is scaled: from 0
  // to 200 at share 0.25 gives 50, from 200 to 0 gives 150.
  const auto part = [&](int x, int y) { return x + RoundHalfEven((y - x) * share); };
  return RGB(part(GetRValue(a), GetRValue(b)), part(GetGValue(a), GetGValue(b)), part(GetBValue(a), GetBValue(b)));
}

TColor ToColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Tabs expanded to the next multiple of eight characters.
QString ExpandTabs(const QString& line) {
  QString out;
  for (const QChar c : line) {
    // The output length is the current column, since earlier tabs are already spaces. After "abc"
    // a tab adds 8 - 3 = 5 spaces; at column 8 it adds a full 8, so a tab is never empty.
    if (c == '\t') out += QString(8 - out.size() % 8, ' ');
    else out += c;
  }
  return out;
}

} // namespace

TPoint DirectionOffset(TEffectDirection direction) {
  // Indexed by the numeric value of the direction, so the order must match the enumeration:
  // edUpLeft is 8 and gives {-1, -1}.
  static constexpr TPoint Offsets[] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  return Offsets[int(direction)];
}

// ---- Animation -----------------------------------------------------------------------

TLabelEffectAnimation::TLabelEffectAnimation() = default;
TLabelEffectAnimation::~TLabelEffectAnimation() = default;

void TLabelEffectAnimation::Changed() {
  if (OnChange) OnChange();
}

void TLabelEffectAnimation::SetContinuous(bool continuous) {
  IsContinuous = continuous;
  Changed();
}

void TLabelEffectAnimation::SetEnabled(bool enabled) {
  IsEnabled = enabled;
  Changed();
}

void TLabelEffectAnimation::SetExternalTiming(bool external) {
  External = external;
  Changed();
}

void TLabelEffectAnimation::SetFrameIndex(int index) {
  // FacePicture tests the index against the upper end only, so a negative one must not get in
  // here.
  if (index < 0) return;
  Index = index;
  Changed();
}

void TLabelEffectAnimation::SetFrames(TImageList* frames) {
  FrameList = frames;
  Index = 0;
  // The label passes the enabled flag on to its timer, so clearing it here also stops the ticking
  // once Changed has run.
  if (!frames) IsEnabled = false;
  Changed();
}

void TLabelEffectAnimation::SetInterval(int milliseconds) {
  Milliseconds = milliseconds;
  Changed();
}

void TLabelEffectAnimation::SetStyle(TLEAnimationStyle style) {
  AnimationStyle = style;
  Index = 0;
  FirstPass = true;
  Step = style == TLEAnimationStyle::asBackwards ? -1 : 1;
  // A backward run starts on the last frame, so the list has to be set before the style. Without a
  // list LastFrame is -1, which the lower bound turns into 0.
  if (style == TLEAnimationStyle::asBackwards) Index = std::max(LastFrame(), 0);
  Changed();
}

// Gives -1 when there is no list or the list is empty; NextFrame takes that as nothing to show.
int TLabelEffectAnimation::LastFrame() const { return (FrameList ? FrameList->Count() : 0) - 1; }

// Steps whether or not the animation is enabled, because that flag governs just the timer; with
// external timing the caller decides when to step.
void TLabelEffectAnimation::NextFrame() {
  const int last = LastFrame();
  Index += Step;
  if (last < 0) {
    Index = 0; // nothing to step through
  } else {
    switch (AnimationStyle) {
    case TLEAnimationStyle::asForwards:
      // With three frames the step from 2 gives 3, which wraps to 0 when continuous; otherwise the
      // last frame stays on show and the animation switches itself off.
      if (Index > last) {
        Index = IsContinuous ? 0 : last;
        if (!IsContinuous) IsEnabled = false;
      }
      break;
    case TLEAnimationStyle::asBackwards:
      if (Index < 0) {
        Index = IsContinuous ? last : 0;
        if (!IsContinuous) IsEnabled = false;
      }
      break;
    case TLEAnimationStyle::asBounce:
      if (Index < 0 || Index > last) {
        // Taking the index back by the old step shows the end frame twice.
        Index -= Step;
        Step = -Step;
        // A single run goes there and back: the turn at the far end merely clears FirstPass, and
        // the turn at the start ends it. Three frames show as 0, 1, 2, 2, 1, 0, 0.
        if (!IsContinuous && !FirstPass) IsEnabled = false;
        FirstPass = false;
      }
      break;
    }
  }
  Changed();
}

void TLabelEffectAnimation::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TLabelEffectAnimation*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // The fields are written directly so that listeners hear of one change, not nine. OnChange is
  // left alone, so the receiver keeps reporting to its own label. The image list is shared, not
  // copied.
  IsContinuous = other->IsContinuous;
  IsEnabled = other->IsEnabled;
  External = other->External;
  Index = other->Index;
  FrameList = other->FrameList;
  Milliseconds = other->Milliseconds;
  AnimationStyle = other->AnimationStyle;
  Step = other->Step;
  FirstPass = other->FirstPass;
  Changed();
}

// ---- Properties ----------------------------------------------------------------------

TLabelEffect::TLabelEffect(TComponent* owner)
    : TCustomLabel(owner), Picture(std::make_unique<TBitmap>()),
      Frames(std::make_unique<TLabelEffectAnimation>()) {
  for (std::size_t i = 0; i < Schemes.size(); ++i)
    Schemes[i] = {SchemeTable[i][0], SchemeTable[i][1], SchemeTable[i][2]};
  // Scheme already has its default here, so face and font start in the colour of that row.
  FaceColour = Schemes[std::size_t(Scheme)].Face;
  SetBounds(Left(), Top(), 142, 33);
  TFont font;
  font.Name = QStringLiteral("Times New Roman");
  font.Size = 20;
  font.Color = ToQColor(FaceColour);
  SetFont(font);
  // Connected last, so no timer exists until some animation setting is written.
  Frames->OnChange = [this] { AnimationChanged(); };
}

TLabelEffect::~TLabelEffect() {
  // The notification captures this label, so it must be withdrawn before the label goes; otherwise
  // a list that outlives it would call into a destroyed object.
  if (WatchedFrames) WatchedFrames->RemoveFreeNotification(this);
}

// The result tells the caller whether the value differed. Setters use it to leave style and scheme
// alone when the same value is written again.
template <class T> bool TLabelEffect::Change(T& field, T value) {
  if (field == value) return false;
  field = value;
  Invalidate();
  return true;
}

void TLabelEffect::StyleWritten() {
  // The flag is up while SetEffectStyle writes its preset; without it the first differing depth or
  // direction would turn the chosen style into esCustom.
  if (!ChangingStyle) SetEffectStyle(TEffectStyle::esCustom);
}

void TLabelEffect::ColourWritten() {
  if (!ChangingScheme) SetColourScheme(TColourScheme::csCustom);
}

void TLabelEffect::SetDepthHighlight(TEffectDepth depth) {
  // Clamped before the comparison, so writing 15 over a stored 10 is no change and keeps the
  // current style.
  if (Change(HighlightDepth, std::clamp(depth, 0, 10))) StyleWritten();
}

void TLabelEffect::SetDepthShadow(TEffectDepth depth) {
  if (Change(ShadowDepth, std::clamp(depth, 0, 10))) StyleWritten();
}

void TLabelEffect::SetDirectionHighlight(TEffectDirection direction) {
  if (Change(HighlightDirection, direction)) StyleWritten();
}

void TLabelEffect::SetDirectionShadow(TEffectDirection direction) {
  if (Change(ShadowDirection, direction)) StyleWritten();
}

void TLabelEffect::SetColourHighlight(TColor colour) {
  // The custom row is filled before ColourWritten runs, because that selects csCustom and loads
  // all three colours back from this row. In the other order the old colour would return.
  Schemes[0].Highlight = colour;
  if (Change(HighlightColour, colour)) ColourWritten();
}

void TLabelEffect::SetColourShadow(TColor colour) {
  Schemes[0].Shadow = colour;
  if (Change(ShadowColour, colour)) ColourWritten();
}

void TLabelEffect::SetColourFace(TColor colour) {
  Schemes[0].Face = colour;
  // The old colour is needed after Change has overwritten the field, to recognise graduations that
  // ended in it.
  const TColor old = FaceColour;
  if (!Change(FaceColour, colour)) return;
  // A graduation that ended in the face colour keeps ending in it.
  if (HighlightEnd == old) HighlightEnd = colour;
  if (ShadowEnd == old) ShadowEnd = colour;
  ApplyFaceToFont();
  ColourWritten();
}

void TLabelEffect::ApplyFaceToFont() {
  TFont font = Font();
  font.Color = ToQColor(FaceColour);
  SetFont(font);
}

void TLabelEffect::SetGraduateHighlight(TColor colour) { Change(HighlightEnd, colour); }
void TLabelEffect::SetGraduateShadow(TColor colour) { Change(ShadowEnd, colour); }
void TLabelEffect::SetGraduateFace(TGraduateOption option) { Change(FaceGradient, option); }
void TLabelEffect::SetGraduateFrom(TColor colour) { Change(FaceFrom, colour); }

void TLabelEffect::SetLayerOption(TEffectOption& field, TResizeOption& resize, TEffectOption option) {
  // The two references must belong to the same layer set, highlight or shadow. Together with
  // SetLayerResize this keeps the rule that a resized set is extruded or graduated.
  Change(field, option);
  if (option == TEffectOption::eoNormal || option == TEffectOption::eoReal) Change(resize, TResizeOption::rsNone);
}

void TLabelEffect::SetLayerResize(TResizeOption& field, TEffectOption& option, TResizeOption resize) {
  Change(field, resize);
  // A graduated set stays graduated, since colour steps and size steps combine. Going back to
  // rsNone does not restore the earlier option: a plain set that was resized remains extruded.
  if (resize != TResizeOption::rsNone && option != TEffectOption::eoGraduated) Change(option, TEffectOption::eoExtrude);
}

void TLabelEffect::SetStyleHighlight(TEffectOption option) { SetLayerOption(HighlightOption, HighlightResize, option); }
void TLabelEffect::SetStyleShadow(TEffectOption option) { SetLayerOption(ShadowOption, ShadowResize, option); }
void TLabelEffect::SetResizeHighlight(TResizeOption option) {
  SetLayerResize(HighlightResize, HighlightOption, option);
}
void TLabelEffect::SetResizeShadow(TResizeOption option) { SetLayerResize(ShadowResize, ShadowOption, option); }

void TLabelEffect::SetEffectStyle(TEffectStyle style) {
  // Both flags go up because the preset writes depths and directions as well as the highlight
  // colour, and neither may switch its selection to custom.
  ChangingStyle = ChangingScheme = true;
  // Taken by value, since SetColourHighlight writes into row 0, which may be the very row being
  // read.
  const SchemeColours colours = Schemes[std::size_t(Scheme)];
  // Puts back the scheme's own highlight first, because esFlying may have replaced it with the
  // shadow colour.
  SetColourHighlight(colours.Highlight);
  const auto set = [this](D highlight, D shadow, int highlightDepth, int shadowDepth) {
    SetDirectionHighlight(highlight);
    SetDirectionShadow(shadow);
    SetDepthHighlight(highlightDepth);
    SetDepthShadow(shadowDepth);
  };
  switch (style) {
  case TEffectStyle::esNone:
    set(D::edNone, D::edNone, 0, 0);
    break;
  case TEffectStyle::esCustom:
    break;
  case TEffectStyle::esRaised:
    set(D::edUpLeft, D::edDownRight, 1, 1);
    break;
  case TEffectStyle::esSunken:
    set(D::edDownRight, D::edUpLeft, 1, 1);
    break;
  case TEffectStyle::esShadow:
    set(D::edNone, D::edDownRight, 0, 2);
    break;
  case TEffectStyle::esFlying:
    set(D::edDownRight, D::edDownRight, 1, 5);
    SetColourHighlight(colours.Shadow);
    break;
  }
  // A push-button alternates between raised and sunken, so any other style, esCustom included,
  // ends button behaviour. Changing a depth by hand therefore does so too.
  if (style != TEffectStyle::esRaised && style != TEffectStyle::esSunken) Change(Button, false);
  Change(Style, style);
  ChangingStyle = ChangingScheme = false;
}

void TLabelEffect::SetColourScheme(TColourScheme scheme) {
  ChangingScheme = true;
  const SchemeColours colours = Schemes[std::size_t(scheme)];
  SetColourHighlight(colours.Highlight);
  SetColourFace(colours.Face);
  SetColourShadow(colours.Shadow);
  // Writing the three colours has copied the row into the custom row.
  Change(Scheme, scheme);
  ChangingScheme = false;
}

void TLabelEffect::SetBitmap(const TBitmap& bitmap) {
  // The new copy is finished before the old picture is released, so the label's own Bitmap() may
  // be passed in.
  Picture = std::make_unique<TBitmap>(bitmap.Image());
  Invalidate();
}

void TLabelEffect::SetAsButton(bool asButton) {
  Change(Button, asButton);
  // Must follow the button flag or not disturb it: esRaised is one of the two styles that leave
  // Button set. Switching the button off keeps the current look.
  if (asButton) SetEffectStyle(TEffectStyle::esRaised);
}

void TLabelEffect::SetAngle(TAngleRange angle) {
  angle = std::clamp(angle, 0, 360);
  // Sine, cosine and their squares are stored with the angle because painting reads them several
  // times; Degrees must not be written without them.
  const double radians = angle * DegreesToRadians;
  Cos = std::cos(radians);
  Sin = std::sin(radians);
  Cos2 = Cos * Cos;
  Sin2 = Sin * Sin;
  Change(Degrees, angle);
  // Goes to the base class directly. An angle of 360 is not zero, so it counts as rotated and is
  // left-aligned as well.
  if (angle != 0) TCustomLabel::SetAlignment(TAlignment::taLeftJustify);
}

void TLabelEffect::SetAlignment(TAlignment alignment) {
  TCustomLabel::SetAlignment(Degrees != 0 ? TAlignment::taLeftJustify : alignment);
}

void TLabelEffect::SetKeepLettersVertical(bool keep) { Change(Upright, keep); }

void TLabelEffect::SetAnimation(const TLabelEffectAnimation& x) { Frames->Assign(x); }

void TLabelEffect::NextAnimationFrame() { Frames->NextFrame(); }

void TLabelEffect::ShowAnimationFrame(int index) { Frames->SetFrameIndex(index); }

// Moves the free notification from the old list to the new one, so at most one list is being
// watched. The same list again is left as it is.
void TLabelEffect::WatchFrames() {
  TImageList* frames = Frames->Frames();
  if (frames == WatchedFrames) return;
  if (WatchedFrames) WatchedFrames->RemoveFreeNotification(this);
  WatchedFrames = frames;
  if (frames)
    frames->FreeNotification(this, [this] {
      // Cleared first, because SetFrames leads back into WatchFrames through OnChange. Both
      // pointers are then null and it returns at once, without touching the list that is being
      // freed.
      WatchedFrames = nullptr;
      Frames->SetFrames(nullptr);
    });
}

void TLabelEffect::AnimationChanged() {
  // Comes before the timer work on both paths, since any change may have brought in another image
  // list.
  WatchFrames();
  if (Frames->ExternalTiming()) {
    delete Timer;
    Timer = nullptr;
  } else {
    if (!Timer) {
      Timer = new TTimer(this);
      Timer->OnTimer = [this](TComponent*) { NextAnimationFrame(); };
    }
    // Also reached from within a tick, by way of NextFrame. This is how a run that is not
    // continuous stops the timer after its last frame.
    Timer->SetInterval(Frames->Interval());
    Timer->SetEnabled(Frames->Enabled());
  }
  Invalidate();
}

void TLabelEffect::Assign(const TLabelEffect& source) {
  // Fields are copied directly, because the setters would turn the style and scheme into custom on
  // the way.
  HighlightDepth = source.HighlightDepth;
  ShadowDepth = source.ShadowDepth;
  HighlightDirection = source.HighlightDirection;
  ShadowDirection = source.ShadowDirection;
  HighlightColour = source.HighlightColour;
  ShadowColour = source.ShadowColour;
  HighlightEnd = source.HighlightEnd;
  ShadowEnd = source.ShadowEnd;
  FaceGradient = source.FaceGradient;
  FaceFrom = source.FaceFrom;
  HighlightOption = source.HighlightOption;
  ShadowOption = source.ShadowOption;
  HighlightResize = source.HighlightResize;
  ShadowResize = source.ShadowResize;
  Style = source.Style;
  Scheme = source.Scheme;
  Schemes = source.Schemes;
  Button = source.Button;
  Upright = source.Upright;
  FaceColour = source.FaceColour;
  // Takes over the colour alone; this label's font name and size stay as they are.
  ApplyFaceToFont();
  SetBitmap(*source.Picture);
  // Goes through the setter so that the sine and cosine values are worked out for the new angle.
  SetAngle(source.Degrees);
  Frames->Assign(*source.Frames);
  Invalidate();
}

// ---- Push-button behaviour -------------------------------------------------------------

bool TLabelEffect::Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

void TLabelEffect::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Button || button != TMouseButton::mbLeft) return TCustomLabel::MouseDown(button, shift, x, y);
  // Sinking keeps Button set, so the later move and release still come here. The left press of a
  // push-button is not handed to the base class.
  if (Enabled() && Style != TEffectStyle::esSunken) SetEffectStyle(TEffectStyle::esSunken);
}

void TLabelEffect::MouseMove(TShiftState shift, int x, int y) {
  if (!Button || !(shift & ssLeft)) return TCustomLabel::MouseMove(shift, x, y);
  // While the left button is held the look follows the pointer: raised once it leaves the label,
  // sunken again when it returns.
  SetEffectStyle(Inside(x, y) ? TEffectStyle::esSunken : TEffectStyle::esRaised);
}

void TLabelEffect::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Button || button != TMouseButton::mbLeft) return TCustomLabel::MouseUp(button, shift, x, y);
  // A release outside does nothing here and relies on MouseMove having raised the label when the
  // pointer left.
  if (Inside(x, y)) SetEffectStyle(TEffectStyle::esRaised);
}

// ---- Painting --------------------------------------------------------------------------

// Paints one label: the layers of its caption onto an off-screen image of its size.
class TLabelEffect::Painter {
public:
  explicit Painter(const TLabelEffect& label)
      : L(label), Image(TBitmap::NewLayer(label.Width(), label.Height())),
        Text(label.ShowAccelChar() ? StripAccelerators(label.Caption()) : label.Caption()) {
    // Measured without rotation; W and H are the plain extent of the text, which the constructor
    // then turns with the stored sine and cosine.
    Measure.Font.Assign(FontOf(0, false));
    const TSize extent = Measure.TextExtent(Text);
    W = extent.cx;
    H = extent.cy;
    // Half the width of the text plus three spaces, used as both x and y of the point the rotated
    // text turns about.
    Centre = Measure.TextWidth(Text + "   ") / 2;
    // Finds where the top left corner of the text lands when its box turns about its middle. With
    // W 100, H 20, Centre 56 and 90 degrees it is (56 - 0 - 10, 56 + 50 - 0) = (46, 106), from
    // where the text runs upwards.
    X0 = Centre - int(std::trunc(W / 2.0 * L.Cos)) - int(std::trunc(H / 2.0 * L.Sin));
    Y0 = Centre + int(std::trunc(W / 2.0 * L.Sin)) - int(std::trunc(H / 2.0 * L.Cos));
  }

  std::unique_ptr<TBitmap> Run() {
    if (!L.Transparent()) FillBackground();
    const Layer shadow{L.ShadowColour, L.ShadowEnd, L.ShadowDirection, L.ShadowDepth, L.ShadowOption,
                       L.ShadowResize, clBlack};
    const Layer highlight{L.HighlightColour, L.HighlightEnd, L.HighlightDirection, L.HighlightDepth,
                          L.HighlightOption, L.HighlightResize, clWhite};
    // Has to come before the drawing, since DrawCaption places unrotated text from Origin. Shadow,
    // highlight and face then follow in that order, later ones covering earlier ones.
    SetOrigin({shadow, highlight});
    DrawLayer(shadow);
    DrawLayer(highlight);
    DrawFace();
    // Hands the member image to the caller, so a Painter can run once.
    return std::move(Image);
  }

private:
  struct Layer {
    TColor Colour;
    TColor End;
    TEffectDirection Direction;
    int Depth;
    TEffectOption Option;
    TResizeOption Resize;
    TColor RealTowards; // what a see-through copy averages with
  };
  struct Copy {
    TPoint Offset;
    TColor Colour;
    int SizeChange; // points
  };

  bool Rotated() const { return L.Degrees != 0; }

  TCanvasFont FontOf(int sizeChange, bool rotated) const {
    TCanvasFont font;
    const TFont& f = L.Font();
    font.SetName(f.Name);
    font.SetSize(f.Size + sizeChange);
    font.SetStyle({f.Bold, f.Italic, f.Underline, false});
    // The orientation counts in tenths of a degree: 45 degrees is 450.
    if (rotated) font.SetOrientation(L.Degrees * 10);
    return font;
  }

  int WidthAt(int sizeChange) const {
    TCanvas canvas;
    canvas.Font.Assign(FontOf(sizeChange, false));
    return canvas.TextWidth(Text);
  }

  // The copies of a layer set, farthest first.
  std::vector<Copy> CopiesOf(const Layer& layer) const {
    std::vector<Copy> copies;
    if (layer.Depth <= 0) return copies;
    const TPoint unit = DirectionOffset(layer.Direction);
    const bool oneCopy = layer.Option == TEffectOption::eoNormal || layer.Option == TEffectOption::eoReal;
    // Plain and see-through sets have just the farthest copy; the others run down to 1. Depth 3
    // gives offsets of 3, 2 and 1 steps, so nearer copies cover farther ones.
    for (int k = layer.Depth; k >= (oneCopy ? layer.Depth : 1); --k) {
      Copy copy{{unit.X * k, unit.Y * k}, layer.Colour, 0};
      // The farthest copy has the layer's colour and the nearest its end colour: depth 3 gives
      // shares 0, 0.5 and 1. A depth of 1 is left out because the divisor would be zero.
      if (layer.Option == TEffectOption::eoGraduated && layer.Depth > 1)
        copy.Colour = Between(layer.Colour, layer.End, double(layer.Depth - k) / (layer.Depth - 1));
      if (layer.Resize != TResizeOption::rsNone) {
        const bool expand = layer.Resize == TResizeOption::rsExpand;
        const Factors f = (expand ? ExpandFactors : ReduceFactors)[int(layer.Direction)];
        copy.SizeChange = expand ? k : -k;
        // Measured with the real font, since width does not grow evenly with point size; positive
        // both ways. If step 2 widens a caption from 100 to 110 with edNone, the offset is x -0.5
        // * 10 = -5 and y -1 * 2 = -2, which keeps the copy centred sideways.
        const int change = expand ? WidthAt(k) - W : W - WidthAt(-k);
        copy.Offset = {RoundHalfEven(f.X * change), RoundHalfEven(f.Y * k)};
      }
      copies.push_back(copy);
    }
    return copies;
  }

  // Shifts the caption so that every copy stays inside the label.
  void SetOrigin(std::initializer_list<Layer> layers) {
    // Both axes share one range that includes 0, the place of the face itself.
    int low = 0, high = 0;
    for (const Layer& layer : layers)
      for (const Copy& copy : CopiesOf(layer))
        for (int v : {copy.Offset.X, copy.Offset.Y}) {
          low = std::min(low, v);
          high = std::max(high, v);
        }
    int alignShift = 0;
    // For raised text at depth 1 the offsets run from -1 to 1. Left-aligned text starts at x 1;
    // right-aligned text shifts by 2 to x -1, so its rightmost copy ends at the label's edge;
    // centred text shifts by 1 to x 0.
    if (L.Alignment() == TAlignment::taRightJustify) alignShift = high - low;
    else if (L.Alignment() == TAlignment::taCenter) alignShift = (high - low) / 2;
    Origin = {-low - alignShift, -low};
  }

  void FillBackground() {
    TCanvas& c = Image->Canvas();
    c.Brush.SetColor(ToColor(L.Color()));
    c.Brush.SetStyle(TBrushStyle::bsSolid);
    if (!Rotated()) {
      c.FillRect({0, 0, L.Width(), L.Height()});
      return;
    }
    // Only the box of the rotated caption.
    const TPoint p0{X0, Y0};
    // The sine is negated because y grows downwards while the angle turns the text upwards.
    const TPoint along{int(std::lround(W * L.Cos)), int(std::lround(-W * L.Sin))};
    const TPoint down{int(std::lround(H * L.Sin)), int(std::lround(H * L.Cos))};
    c.Pen.SetStyle(TPenStyle::psClear);
    c.Polygon({p0, {p0.X + along.X, p0.Y + along.Y}, {p0.X + along.X + down.X, p0.Y + along.Y + down.Y},
               {p0.X + down.X, p0.Y + down.Y}});
  }

  // The caption's lines as laid out in the label's width, tabs expanded.
  QStringList Lines(const TCanvas& canvas) const {
    // Widths come from the canvas's current font, so that must be set before the call.
    QStringList lines;
    for (const QString& paragraph : QString(Text).replace("\r\n", "\n").split('\n')) {
      const QString expanded = ExpandTabs(paragraph);
      if (!L.WordWrap()) {
        lines << expanded;
        continue;
      }
      QString line;
      for (const QString& word : expanded.split(' ')) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        // An empty line takes its word without a test, so a word wider than the label gets a line
        // of its own and is not broken.
        if (!line.isEmpty() && canvas.TextWidth(candidate) > L.Width()) {
          lines << line;
          line = word;
        } else {
          line = candidate;
        }
      }
      lines << line;
    }
    return lines;
  }

  // One copy of the caption at offset from where the caption stands.
  void DrawCaption(TCanvas& canvas, TPoint offset, TColor colour, int sizeChange = 0) const {
    // Upright letters keep an unrotated font; their slant comes from the position of each
    // character instead.
    canvas.Font.Assign(FontOf(sizeChange, Rotated() && !L.Upright));
    canvas.BkMode = TBkMode::Transparent;
    canvas.TextColor = colour;
    canvas.TextAlign = TA_LEFT | TA_TOP;
    if (!Rotated()) {
      const TPoint at{Origin.X + offset.X, Origin.Y + offset.Y};
      const int lineHeight = canvas.TextHeight("Wg");
      int y = at.Y;
      for (const QString& line : Lines(canvas)) {
        const int width = canvas.TextWidth(line);
        int x = at.X;
        if (L.Alignment() == TAlignment::taRightJustify) x += L.Width() - width;
        else if (L.Alignment() == TAlignment::taCenter) x += (L.Width() - width) / 2;
        canvas.TextOut(x, y, line);
        y += lineHeight;
      }
    } else if (!L.Upright) {
      canvas.TextOut(X0 + offset.X, Y0 + offset.Y, Text);
    } else {
      DrawUprightLetters(canvas, offset);
    }
  }

  // Each character upright, the characters along the angle.
  void DrawUprightLetters(TCanvas& canvas, TPoint offset) const {
    const int n = int(Text.size());
    // Mixes line height and text width by the squares of sine and cosine, which add up to 1: at 90
    // degrees characters are a full height apart, near 0 they follow their widths. With H 20 the
    // third character at 90 degrees is at 2 * 20 = 40.
    const auto advance = [&](int i) { // before character i, counted from 1
      return RoundHalfEven((i - 1) * H * L.Sin2 + canvas.TextWidth(Text.left(i - 1)) * L.Cos2);
    };
    const int last = advance(n);
    // Past 90 degrees the cosine is negative and the row runs left, so the start moves right by
    // its length; y0 does the same for rows running up. The extra 10 is a margin.
    const int x0 = std::max(0, -RoundHalfEven(last * L.Cos)) + 10;
    const int y0 = std::max(0, RoundHalfEven(last * L.Sin)) + 10;
    for (int i = 1; i <= n; ++i) {
      const int a = advance(i);
      canvas.TextOut(x0 + RoundHalfEven(a * L.Cos) + offset.X, y0 - RoundHalfEven(a * L.Sin) + offset.Y,
                     Text.mid(i - 1, 1));
    }
  }

  void DrawLayer(const Layer& layer) {
    for (const Copy& copy : CopiesOf(layer)) {
      if (layer.Option != TEffectOption::eoReal) {
        DrawCaption(Image->Canvas(), copy.Offset, copy.Colour, copy.SizeChange);
        continue;
      }
      // Half way from what lies beneath to black (shadow) or white (highlight).
      const auto mask = TBitmap::NewLayer(L.Width(), L.Height());
      // The mask supplies the shape, so its colour does not show. No size change is passed,
      // because a see-through set is never resized.
      DrawCaption(mask->Canvas(), copy.Offset, clBlack);
      const auto tint = TBitmap::NewLayer(L.Width(), L.Height());
      Fill(*tint, layer.RealTowards, {0, 0, L.Width(), L.Height()});
      tint->KeepWhereDrawn(*mask, 0.5);
      Image->Canvas().Draw(0, 0, *tint);
    }
  }

  static void Fill(TBitmap& bitmap, TColor colour, const TRect& rect) {
    TCanvas& c = bitmap.Canvas();
    c.Brush.SetStyle(TBrushStyle::bsSolid);
    c.Brush.SetColor(colour);
    c.FillRect(rect);
  }

  const TBitmap* FacePicture() const {
    const TImageList* frames = L.Frames->Frames();
    // Frames take precedence over the picture. An index beyond the list, possible because
    // SetFrameIndex has no upper limit, falls back to the picture or to none.
    if (frames && L.Frames->FrameIndex() < frames->Count()) return &frames->Image(L.Frames->FrameIndex());
    return L.Picture->Empty() ? nullptr : L.Picture.get();
  }

  void DrawFace() {
    const TBitmap* picture = FacePicture();
    // A plain face is drawn straight onto the image; filled faces take the longer way through a
    // mask and a fill layer.
    if (!picture && L.FaceGradient == TGraduateOption::goNone) {
      DrawCaption(Image->Canvas(), {0, 0}, L.FaceColour);
      return;
    }
    const auto mask = TBitmap::NewLayer(L.Width(), L.Height());
    DrawCaption(mask->Canvas(), {0, 0}, clBlack);
    const auto fill = TBitmap::NewLayer(L.Width(), L.Height());
    if (picture) {
      for (int y = 0; y < L.Height(); y += picture->Height())
        for (int x = 0; x < L.Width(); x += picture->Width()) fill->Canvas().Draw(x, y, *picture);
    } else {
      FillGradient(*fill);
    }
    // Cuts the fill to the letters, so tiles and gradients may run past the caption's edges while
    // being painted.
    fill->KeepWhereDrawn(*mask);
    Image->Canvas().Draw(0, 0, *fill);
  }

  // The caption's box: where its lines stand (the whole label for a rotated caption).
  TRect CaptionBox() const {
    if (Rotated()) return {0, 0, L.Width(), L.Height()};
    // Laid out with the unrotated font at its normal size, as DrawCaption does for the face, so
    // box and text agree.
    const QStringList lines = Lines(Measure);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, Measure.TextWidth(line));
    int x = Origin.X;
    if (L.Alignment() == TAlignment::taRightJustify) x += L.Width() - widest;
    else if (L.Alignment() == TAlignment::taCenter) x += (L.Width() - widest) / 2;
    return {x, Origin.Y, x + widest, Origin.Y + int(lines.size()) * Measure.TextHeight("Wg")};
  }

  void FillGradient(TBitmap& fill) const {
    const TRect box = CaptionBox();
    const int x = box.Left, y = box.Top, w = box.Width(), h = box.Height();
    int n = 0;
    switch (L.FaceGradient) {
    case TGraduateOption::goVertical: n = h; break;
    case TGraduateOption::goHorizontal: n = w; break;
    case TGraduateOption::goFDiagonal:
    case TGraduateOption::goBDiagonal: n = w + h; break;
    case TGraduateOption::goBoxed: n = h / 2; break;
    // The indented fills have five steps, 0 to 4, so dividing by 4 makes the first FaceFrom and
    // the last FaceColour.
    default: n = 4; break;
    }
    // An empty caption has no width and a very low one halves to 0; without this colourAt would
    // divide by zero.
    n = std::max(n, 1);
    const auto colourAt = [&](int step) { return Between(L.FaceFrom, L.FaceColour, double(step) / n); };
    TCanvas& c = fill.Canvas();
    c.Pen.SetStyle(TPenStyle::psClear);
    c.Brush.SetStyle(TBrushStyle::bsSolid);
    switch (L.FaceGradient) {
    case TGraduateOption::goVertical:
      for (int i = 0; i < h; ++i) Fill(fill, colourAt(i), {x, y + i, x + w, y + i + 1});
      break;
    case TGraduateOption::goHorizontal:
      for (int i = 0; i < w; ++i) Fill(fill, colourAt(i), {x + i, y, x + i + 1, y + h});
      break;
    case TGraduateOption::goFDiagonal:
    case TGraduateOption::goBDiagonal: {
      // Bands two pixels wide; the forward band's top stands to the right of its foot.
      const bool forward = L.FaceGradient == TGraduateOption::goFDiagonal;
      // Runs to w + h because a slanted band needs that far to cross the box: with w 100 and h 20
      // the forward band starts with its foot 20 left of the box and ends with it on the right
      // edge.
      for (int s = 0; s <= n; s += 2) {
        const int top = forward ? x + s : x + s - h;
        const int foot = forward ? x + s - h : x + s;
        c.Brush.SetColor(colourAt(s));
        c.Polygon({{top, y}, {top + 2, y}, {foot + 2, y + h}, {foot, y + h}});
      }
      break;
    }
    // Rectangles shrink by a pixel on every side and are painted outermost first, so what remains
    // visible of each is a frame, from FaceFrom outside towards FaceColour in the middle.
    case TGraduateOption::goBoxed:
      for (int s = 0; s <= n; ++s) Fill(fill, colourAt(s), {x + s, y + s, x + w - s, y + h - s});
      break;
    case TGraduateOption::goRIndented:
    case TGraduateOption::goLIndented: {
      const bool mirrored = L.FaceGradient == TGraduateOption::goLIndented;
      for (int s = 0; s < int(IndentSteps.size()); ++s)
        for (D direction : IndentSteps[std::size_t(s)])
          DrawCaption(c, DirectionOffset(mirrored ? Mirrored(direction) : direction), colourAt(s));
      break;
    }
    case TGraduateOption::goNone:
      break;
    }
  }

  const TLabelEffect& L;
  std::unique_ptr<TBitmap> Image;
  QString Text;
  TCanvas Measure;
  int W = 0, H = 0, Centre = 0, X0 = 0, Y0 = 0;
  TPoint Origin;
};

void TLabelEffect::Paint(TCanvas& canvas) {
  // Leaves before any off-screen image of zero or negative size is asked for.
  if (Width() <= 0 || Height() <= 0) return;
  const auto image = Painter(*this).Run();
  canvas.Draw(0, 0, *image);
}

} // namespace qx
