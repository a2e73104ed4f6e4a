/*
 * Implements the standard report components, among them text, memo, section, images, font master
 * and page-number reset, plus the font, graphic and mail merge objects they publish. Each class
 * describes itself through StaticClass, a table of properties and, for the concrete ones, a
 * factory, built on the first call. During a run, BeforeReport, InitPrintState or BeforePrint
 * ready a component, then PrintSelf draws it through the TBaseReport it is given. GetDonePrinting
 * holds a memo or section open while content is left. Links to other components are plain pointers
 * that ChangeReference must switch when a component is replaced.
 */
#include "report/components/RvCsStd.h"

#include "report/components/RpMemo.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvFiler.h"

#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList BooleanNames = {"False", "True"};
const QStringList JustifyNames = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const QStringList MatchSideNames = {"msWidth", "msHeight", "msBoth", "msInside"};
const QStringList PitchNames = {"fpDefault", "fpVariable", "fpFixed"};
// The order matches the bits of GetStyleBits: bit 0 is bold, bit 3 is strikeout. A reordering here
// must be made there and in SetStyleBits too.
const QStringList FontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// The font text components start with: Arial, 10 points, no style, black.
std::unique_ptr<TDuzoFont> TextFont() {
  auto font = std::make_unique<TDuzoFont>();
  font->SetName(QStringLiteral("Arial"));
  font->SetSize(10);
  font->SetColor(clBlack);
  return font;
}

// A class-typed property over a getter and setter of pointers.
template <class C, class T, class S>
TPropInfo ObjectProp(const char* name, T (C::*get)() const, void (C::*set)(S),
                     const TDuzoClassInfo& (*propClass)()) {
  return prop::Make(name, K::Class, get, set, std::nullopt, nullptr, propClass);
}

// The bytes after their little-endian 32-bit count.
QByteArray Counted(const QByteArray& data) {
  // The lowest byte goes first: 300 bytes of data get the prefix 2C 01 00 00, so the result is 304
  // bytes long.
  QByteArray out;
  const auto size = std::uint32_t(data.size());
  for (int i = 0; i < 4; ++i) out.append(char(size >> (8 * i)));
  return out + data;
}

// The form-stream value of binary data, and back (empty for a value of another type).
QByteArray FormBinary(const QByteArray& data) { return char(TFormValueType::Binary) + Counted(data); }

// Reads a little-endian 32-bit count at the position; -1 when the bytes end first.
qsizetype ReadCount(const QByteArray& data, qsizetype at) {
  // The position may point anywhere in the data, but four whole bytes must follow it. The count
  // itself is not compared with the data here; the caller does that where it matters.
  if (data.size() < at + 4) return -1;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(data[at + i])) << (8 * i);
  return qsizetype(v);
}

// Undoes FormBinary. The 5 is the type byte plus the four count bytes: an 8-byte value can hold a
// count of 3 at most. A larger count gives an empty result, not a shortened one, and bytes after
// the counted ones are ignored.
QByteArray ReadFormBinary(const QByteArray& value) {
  if (value.isEmpty() || std::uint8_t(value[0]) != std::uint8_t(TFormValueType::Binary)) return {};
  const qsizetype size = ReadCount(value, 1);
  if (size < 0 || value.size() - 5 < size) return {};
  return value.mid(5, size);
}

} // namespace

// ---- Fonts ----

const TDuzoClassInfo& TDuzoFont::StaticClass() {
  using C = TDuzoFont;
  // A function-local static is built once, on the first call, so tables that refer to one another
  // through StaticClass do not depend on the order of start-up initialisation.
  static const TDuzoClassInfo info{
      "TDuzoFont", nullptr,
      {prop::Make("Charset", K::Integer, &C::GetCharset, &C::SetCharsetValue, DEFAULT_CHARSET),
       prop::Make("Color", K::Integer, &C::GetColor, &C::SetColorValue, std::int64_t(clWindowText)),
       prop::Make("Height", K::Integer, &C::GetHeight, &C::SetHeightValue),
       prop::Make("Name", K::UnicodeString, &C::GetName, &C::SetNameValue),
       prop::Make("Pitch", K::Enumeration, &C::GetPitch, &C::SetPitchValue, std::int64_t(TFontPitch::fpDefault),
                  &PitchNames),
       [] {
         // The height carries the size.
         TPropInfo p = prop::Make("Size", K::Integer, &C::GetSize, &C::SetSizeValue);
         p.Stored = [](const TPublished&) { return false; };
         return p;
       }(),
       prop::Make("Style", K::Set, &C::GetStyleBits, &C::SetStyleBits, 0, &FontStyleNames)},
      [](TComponent*) -> TPublished* { return new TDuzoFont; }};
  return info;
}

// Copies the canvas font part when the source is also a TDuzoFont; another type goes to the base
// class to deal with.
void TDuzoFont::Assign(const TPublished& source) {
  if (const auto* font = dynamic_cast<const TDuzoFont*>(&source)) TCanvasFont::Assign(*font);
  else TPublished::Assign(source);
}

// Packs the style as a set, one bit for each flag: bold with underline gives 1 + 4 = 5.
std::int64_t TDuzoFont::GetStyleBits() const {
  const TFontStyles& s = Style();
  return (s.Bold ? 1 : 0) | (s.Italic ? 2 : 0) | (s.Underline ? 4 : 0) | (s.StrikeOut ? 8 : 0);
}

// The reverse of GetStyleBits: 13 is 8 + 4 + 1 and sets strikeout, underline and bold. Flags whose
// bit is clear are switched off, and bits above the fourth are ignored. The braces fill
// TFontStyles by position, so its members must stay in this order.
void TDuzoFont::SetStyleBits(std::int64_t bits) {
  SetStyle({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
}

// ---- Font master ----

const TDuzoClassInfo& TDuzoFontMaster::StaticClass() {
  using C = TDuzoFontMaster;
  static const TDuzoClassInfo info{"TDuzoFontMaster",
                                   &TDuzoComponent::StaticClass(),
                                   {ObjectProp("Font", &C::Font, &C::SetFont, &TDuzoFont::StaticClass)},
                                   [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

TDuzoFontMaster::TDuzoFontMaster(TComponent* owner) : TDuzoComponent(owner), FFont(TextFont()) {}

// Copies the content and leaves the passed object with its caller. FFont stays the same object, so
// pointers handed out by Font() remain usable. Null changes nothing.
void TDuzoFontMaster::SetFont(TDuzoFont* value) {
  if (value && value != FFont.get()) FFont->Assign(*value);
}

// ---- Page-number reset ----

const TDuzoClassInfo& TDuzoPageNumInit::StaticClass() {
  using C = TDuzoPageNumInit;
  static const TDuzoClassInfo info{
      "TDuzoPageNumInit", &TDuzoComponent::StaticClass(),
      {prop::Make("InitValue", K::Integer, &C::InitValue, &C::SetInitValue, 1),
       ObjectProp("InitDataView", &C::InitDataView, &C::SetInitDataView, &TDuzoBaseDataView::StaticClass),
       prop::Make("InitDataField", K::UnicodeString, &C::InitDataField, &C::SetInitDataField)},
      [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

// Both data members may stay unset; PrintSelf then starts from InitValue.
TDuzoPageNumInit::TDuzoPageNumInit(TComponent* owner) : TDuzoComponent(owner) {}

// Prints nothing; it only shifts the numbering from the current page on. The offset is the wanted
// number minus the real page: a start of 1 on page 5 gives -4, and -4 + 5 is 1 again.
void TDuzoPageNumInit::PrintSelf(TBaseReport* report) {
  // A data field, when named, takes the place of FInitValue. Its text is reduced to the numeric
  // part, and text that cannot be converted counts as 1. Fractions are cut off below, so 7.9
  // starts at 7.
  double start = FInitValue;
  if (!FInitDataField.isEmpty())
    start = StrToFloatDefault(ExtractNumericText(EvaluateDataText(this, FInitDataView, FInitDataField)), 1);
  report->PageNumOffset = int(std::trunc(start)) - report->CurrentPage();
}

// The base class handles its own links first, then the data view held here. A new component
// pointer in this class needs a line here as well, or it would keep pointing at the replaced
// component.
void TDuzoPageNumInit::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoComponent::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FInitDataView, oldComponent, newComponent);
}

// ---- Text ----

const TDuzoClassInfo& TDuzoCustomText::StaticClass() {
  using C = TDuzoCustomText;
  // The null in the last place stands where concrete classes pass a factory: this class only
  // supplies shared properties to its descendants and cannot be created from its table.
  static const TDuzoClassInfo info{
      "TDuzoCustomText", &TDuzoControl::StaticClass(),
      {[] {
         // Under a font master the colour is the master's and this one is not stored.
         TPropInfo p = prop::Make("Color", K::Integer, &C::GetForeColor, &C::SetForeColor, 0);
         p.Stored = [](const TPublished& o) { return !static_cast<const C&>(o).FontMirror(); };
         return p;
       }(),
       ObjectProp("Font", &C::Font, &C::SetFont, &TDuzoFont::StaticClass),
       prop::Make("FontJustify", K::Enumeration, &C::GetFontJustify, &C::SetFontJustify, pjLeft, &JustifyNames),
       ObjectProp("FontMirror", &C::FontMirror, &C::SetFontMirror, &TDuzoFontMaster::StaticClass),
       prop::Make("Text", K::UnicodeString, &C::GetText, &C::SetText),
       prop::Make("Truncate", K::Enumeration, &C::Truncate, &C::SetTruncate, 0, &BooleanNames)},
      nullptr};
  return info;
}

TDuzoCustomText::TDuzoCustomText(TComponent* owner) : TDuzoControl(owner), FFont(TextFont()) {}

TDuzoCustomText::~TDuzoCustomText() = default;

// Same rule as in the font master: the content is copied, the own font object stays, and null is
// ignored. FFont is therefore set for the whole life of the component.
void TDuzoCustomText::SetFont(TDuzoFont* value) {
  if (value && value != FFont.get()) FFont->Assign(*value);
}

// The font to print and measure with. A linked master wins over the component's own font, which is
// kept untouched and takes effect again once the link is cleared.
const TCanvasFont& TDuzoCustomText::SelectedFont() const {
  return FFontMirror ? static_cast<const TCanvasFont&>(*FFontMirror->Font()) : *FFont;
}

void TDuzoCustomText::SetText(const QString& value) {
  if (value != FText) FText = value;
}

// Under a master the component has no colour of its own to report, hence clNone. This goes with
// the Stored rule of the Color property, which skips it in that case.
TColor TDuzoCustomText::GetForeColor() const { return FFontMirror ? clNone : FFont->Color(); }

// Null tells the caller that the font belongs to a master and there is no own attribute to show.
TCanvasFont* TDuzoCustomText::GetFontAttr(TFontAttribute) const { return FFontMirror ? nullptr : FFont.get(); }

// Takes over one attribute, or name, size, bold, italic and underline together for faAll. Colour
// and strikeout are not part of it. The change goes to the component's own font, also while a
// master is linked.
void TDuzoCustomText::SetFontAttr(TFontAttribute attr, const TCanvasFont& font) {
  const bool all = attr == faAll;
  if (all || attr == faName) FFont->SetName(font.Name());
  if (all || attr == faSize) FFont->SetSize(font.Size());
  // The style is read, changed and written back as a whole, so flags that were not asked for keep
  // their value.
  TFontStyles style = FFont->Style();
  if (all || attr == faBold) style.Bold = font.Style().Bold;
  if (all || attr == faItalic) style.Italic = font.Style().Italic;
  if (all || attr == faUnderline) style.Underline = font.Style().Underline;
  FFont->SetStyle(style);
  // Comes last because the height can follow from the font size, as in TDuzoText::GetHeight.
  Resize();
}

void TDuzoCustomText::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoControl::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FFontMirror, oldComponent, newComponent);
}

// Value carries the text in and the result out. A handler that does not touch it therefore gives
// back the original text, and without a handler the text passes straight through.
QString TDuzoCustomText::DoGetText(const QString& text) {
  if (!FOnGetText) return text;
  FOnGetText->Value = text;
  FOnGetText->Execute();
  return FOnGetText->Value;
}

const TDuzoClassInfo& TDuzoText::StaticClass() {
  using C = TDuzoText;
  static const TDuzoClassInfo info{
      "TDuzoText", &TDuzoCustomText::StaticClass(),
      {prop::Make("Rotation", K::Integer, &C::Rotation, &C::SetRotation, 0),
       ObjectProp("OnGetText", &C::OnGetText, &C::SetOnGetText, &TDuzoStringEvent::StaticClass),
       prop::Make("ShrinkToFit", K::Enumeration, &C::ShrinkToFit, &C::SetShrinkToFit, 0, &BooleanNames)},
      [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

// Only the width is set, since the height is worked out from the font.
TDuzoText::TDuzoText(TComponent* owner) : TDuzoCustomText(owner) { SetWidth(1); }

// The height follows the selected font, so changing a master's size changes it too: size 12 gives
// 12 / 60 = 0.2. The absolute value keeps it from going negative.
double TDuzoText::GetHeight() const { return std::abs(SelectedFont().Size()) / 60.0; }

void TDuzoText::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  QString text = DoGetText(GetText());
  // Font and rotation are set before the text is fitted, truncated or printed, since its width
  // depends on the font.
  report->AssignFont(SelectedFont());
  report->SetFontRotation(FRotation);
  report->SetLineTop(GetPageTop());
  // Shrinking takes precedence over Truncate: this branch returns before the truncation below is
  // looked at.
  if (FShrinkToFit) {
    const TPrintJustify justify = GetFontJustify();
    // The position is the point the text is aligned to. With the left edge at 2 and a width of 3
    // it is 5 for right, 3.5 for centre and 2 for left or block.
    const double pos = GetPageLeft() + (justify == pjRight ? GetWidth() : justify == pjCenter ? GetWidth() / 2 : 0);
    PrintFitted(*report, text, pos, justify, GetWidth(), TTextFit::Shrink);
    return;
  }
  // Cuts the text to the control's width while that is still in report units; the printing call
  // below takes left and width converted by XU2I.
  if (Truncate()) text = report->TruncateText(text, GetWidth());
  report->PrintJustify(text, report->XU2I(GetPageLeft()), GetFontJustify(), 0, report->XU2I(GetWidth()));
}

// ---- Section ----

const TDuzoClassInfo& TDuzoPrintEvent::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoPrintEvent", &TDuzoSimpleEvent::StaticClass(), {},
                                   [](TComponent*) -> TPublished* { return new TDuzoPrintEvent; }};
  return info;
}

const TDuzoClassInfo& TDuzoSection::StaticClass() {
  using C = TDuzoSection;
  static const TDuzoClassInfo info{
      "TDuzoSection", &TDuzoContainerControl::StaticClass(),
      {prop::Make("WasteFit", K::Enumeration, &C::WasteFit, &C::SetWasteFit, 0, &BooleanNames),
       ObjectProp("OnPrint", &C::OnPrint, &C::SetOnPrint, &TDuzoPrintEvent::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

TDuzoSection::TDuzoSection(TComponent* owner) : TDuzoContainerControl(owner) {
  // Marks the component as a container through its style flag, in addition to its base class.
  SetStyleFlag(rcsContainer, true);
  SetWidth(3);
  SetHeight(3);
}

// A suspended OnPrint event keeps the section unfinished even when the base class has nothing more
// to print.
bool TDuzoSection::GetDonePrinting() const {
  return !(FOnPrint && FOnPrint->Suspended()) && TDuzoContainerControl::GetDonePrinting();
}

// With WasteFit on, pulls the section inside the printable area before the base class does its own
// preparation, so that step already works with the final bounds.
void TDuzoSection::BeforePrint(TBaseReport* report) {
  if (FWasteFit && report) {
    // The 0.01 keeps the edges just inside the unprintable strip. With a page width of 8.5 and a
    // waste of 0.25 on both sides, the section may reach from 0.26 to 8.24.
    const double left = report->LeftWaste() + 0.01;
    const double top = report->TopWaste() + 0.01;
    const double right = report->PageWidth() - report->RightWaste() - 0.01;
    const double bottom = report->PageHeight() - report->BottomWaste() - 0.01;
    // The bounds are set only if at least one edge lies outside. Each edge is then limited by
    // itself, so the section is cut down and not moved.
    if (FloatLess(GetLeft(), left) || FloatLess(GetTop(), top) || FloatGreater(Right(), right) ||
        FloatGreater(Bottom(), bottom))
      SetBoundsRect({std::max(GetLeft(), left), std::max(GetTop(), top), std::min(Right(), right),
                     std::min(Bottom(), bottom)});
  }
  TDuzoContainerControl::BeforePrint(report);
}

// Runs the OnPrint script in the section's own coordinates: the origin goes to its top left corner
// and the margins span 0 to its width and height. Without a script there is nothing to draw here.
void TDuzoSection::PrintSelf(TBaseReport* report) {
  if (!FOnPrint) return;
  report->SetOriginX(GetPageLeft());
  report->SetOriginY(GetPageTop());
  report->SetSectionLeft(0);
  report->SetSectionRight(GetWidth());
  report->SetSectionTop(0);
  report->SetSectionBottom(GetHeight());
  // Needs the origin and margins above to be in place, as it sends the cursor to the start of the
  // area they define.
  report->Home();
  // The script reaches the report through the event, so this must be set before Execute.
  FOnPrint->Report = report;
  // The origin goes back also when the script raises; the margins stay as it left them.
  RunRestoring([&] { FOnPrint->Execute(); },
               [&] {
                 // Goes back to the page origin, 0 and 0, not to an origin that may have been set
                 // before the call.
                 report->SetOriginX(0);
                 report->SetOriginY(0);
               });
}

// ---- Images ----

const TDuzoClassInfo& TDuzoBaseImage::StaticClass() {
  using C = TDuzoBaseImage;
  static const TDuzoClassInfo info{
      "TDuzoBaseImage", &TDuzoControl::StaticClass(),
      {prop::Make("MatchSide", K::Enumeration, &C::MatchSide, &C::SetMatchSide, msWidth, &MatchSideNames),
       prop::Make("FileLink", K::UnicodeString, &C::FileLink, &C::SetFileLink),
       prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField),
       ObjectProp("DataView", &C::DataView, &C::SetDataView, &TDuzoBaseDataView::StaticClass)},
      nullptr};
  return info;
}

TDuzoBaseImage::TDuzoBaseImage(TComponent* owner) : TDuzoControl(owner) {
  SetWidth(3);
  SetHeight(3);
}

QString TDuzoBaseImage::ImageName() const { return Trans(QStringLiteral("Image")); }

QString TDuzoBaseImage::ImageFilter() const { return Trans(QStringLiteral("All Files")) + QStringLiteral(" (*.*)|*.*"); }

void TDuzoBaseImage::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoControl::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FDataView, oldComponent, newComponent);
}

// An empty name or a missing file is passed over in silence and leaves the present picture alone.
// A file that exists but cannot be opened raises a report error.
void TDuzoBaseImage::LoadFromFile(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    RaiseReportError(Trans(QStringLiteral("Unable to open file %1")).arg(fileName));
  LoadFromStream(file);
}

// Fetches the picture for one print. The file link serves when no data view or field is given;
// otherwise the field decides. False means print nothing at all, while true only means go on:
// PrintSelf then asks ImageValid whether there is a picture to draw.
bool TDuzoBaseImage::LoadPrintImage() {
  if (!FDataView || FDataField.isEmpty()) {
    LoadFromFile(FFileLink);
    return true;
  }
  // An unknown field name is not an error here. It returns true, so the print goes on to the
  // ImageValid check.
  TDuzoDataField* field = FDataView->FieldByName(FDataField);
  if (!field) return true;
  // A null field is a record without a picture: the old one is dropped, so that it does not show
  // up for this record, and the space stays blank.
  if (field->IsNull()) {
    UnloadImage();
    return false;
  }
  // A string field holds a file name, not picture data. A relative name is resolved against the
  // current directory of the process.
  if (field->GetDataType() == dtString) {
    LoadFromFile(QFileInfo(field->GetAsString()).absoluteFilePath());
    return true;
  }
  // The buffer reads from this array without copying it, so the array must stay alive and
  // unchanged until the loading is done.
  QByteArray blob = field->GetAsBlob().left(field->DataSize());
  QBuffer stream(&blob);
  stream.open(QIODevice::ReadOnly);
  LoadFromStream(stream);
  return true;
}

void TDuzoBaseImage::PrintSelf(TBaseReport* report) {
  if (!AllowPrint()) return;
  // The per-print picture goes also when printing raises.
  RunRestoring(
      [&] {
        // Leaving the lambda here still runs the clean-up below it.
        if (!LoadPrintImage()) return;
        double x1 = GetPageLeft(), y1 = GetPageTop(), x2 = GetPageRight(), y2 = GetPageBottom();
        if (ImageValid()) {
          const double w = ImageWidth(), h = ImageHeight();
          TMatchSide side = FMatchSide;
          // Chooses the side that makes the whole picture fit, by comparing its proportions with
          // those of the box. In a 3 by 3 box, a 400 by 200 picture gives 2 and is matched by
          // width; 200 by 400 gives 0.5 and is matched by height.
          if (side == msInside) side = w * (y2 - y1) / (h * (x2 - x1)) > 1 ? msWidth : msHeight;
          // One side keeps the control's size and the other follows the picture's proportions: 400
          // by 200 at width 3 becomes 1.5 high. Matched by width, a tall picture can run past the
          // bottom of the control. msBoth changes neither side and so stretches the picture to the
          // box.
          if (side == msWidth) y2 = y1 + h * GetWidth() / w;
          else if (side == msHeight) x2 = x1 + w * GetHeight() / h;
          PrintImage(*report, x1, y1, x2, y2);
          return;
        }
        // With no valid picture, a grey unfilled frame crossed by both diagonals marks the place.
        report->SetPen(clGray, TPenStyle::psSolid, 1, TPenMode::pmCopy);
        report->SetBrush(clBlack, TBrushStyle::bsClear, nullptr);
        report->Rectangle(x1, y1, x2, y2);
        report->MoveTo(x1, y1);
        report->LineTo(x2, y2);
        report->MoveTo(x1, y2);
        report->LineTo(x2, y1);
      },
      [&] { UnloadImage(); });
}

const TDuzoClassInfo& TDuzoGraphic::StaticClass() {
  // The published name differs from the C++ class name; the table has no parent, properties or
  // factory.
  static const TDuzoClassInfo info{"TGraphic", nullptr, {}, nullptr};
  return info;
}

TDuzoGraphic::TDuzoGraphic(std::unique_ptr<TGraphic> graphic) : FGraphic(std::move(graphic)) {}

TDuzoGraphic::~TDuzoGraphic() = default;

// Replaces the graphic but keeps its kind, which selects how the bytes are treated. Kinds other
// than bitmap store the bytes as they come and report success. A bitmap is parsed, and it replaces
// the old one even when parsing fails, with false as the result.
bool TDuzoGraphic::LoadFromBytes(const QByteArray& bytes) {
  if (FGraphic->Kind() != TGraphicKind::Bitmap) {
    FGraphic = std::make_unique<TStoredGraphic>(FGraphic->Kind(), bytes);
    return true;
  }
  auto bitmap = std::make_unique<TBitmap>();
  const bool read = bitmap->LoadFromPictureBytes(bytes);
  FGraphic = std::move(bitmap);
  return read;
}

// A bitmap is stored as its byte count and its file image, another graphic as its file image.
void TDuzoGraphic::DefineProperties(TDuzoFiler& filer) {
  // The kind decides the layout on both ways. A bitmap of 100 bytes gets its own count, making
  // 104, then the type byte and the outer count, making 109; another graphic of 100 bytes ends up
  // as 105.
  const bool bitmap = FGraphic->Kind() == TGraphicKind::Bitmap;
  filer.DefineProperty(
      QStringLiteral("Data"),
      [this, bitmap](const QByteArray& value) {
        const QByteArray data = ReadFormBinary(value);
        // The inner count sits in the first four bytes and the image starts after it. If the data
        // is shorter than that, ReadCount gives -1 and nothing follows position 4, so the bitmap
        // is loaded from empty bytes.
        LoadFromBytes(bitmap ? data.mid(4, ReadCount(data, 0)) : data);
      },
      [this, bitmap] {
        const QByteArray bytes = FGraphic->SaveToBytes();
        return FormBinary(bitmap ? Counted(bytes) : bytes);
      },
      !FGraphic->SaveToBytes().isEmpty());
}

const TDuzoClassInfo& TDuzoGraphicImage::StaticClass() {
  using C = TDuzoGraphicImage;
  static const TDuzoClassInfo info{"TDuzoGraphicImage",
                                   &TDuzoBaseImage::StaticClass(),
                                   {ObjectProp("Image", &C::Image, &C::SetImage, &TDuzoGraphic::StaticClass)},
                                   nullptr};
  return info;
}

TDuzoGraphicImage::TDuzoGraphicImage(TComponent* owner) : TDuzoBaseImage(owner) {}

TDuzoGraphicImage::~TDuzoGraphicImage() = default;

// Calls the virtual CreateGraphic, so it belongs in the constructors of the concrete classes:
// during the constructor of this class, their overrides are not in effect yet.
void TDuzoGraphicImage::CreateImage() { FImage = std::make_unique<TDuzoGraphic>(CreateGraphic()); }

// Copies the picture by way of its bytes into a new graphic of this class's own kind. Null leaves
// an empty graphic.
void TDuzoGraphicImage::SetImage(TDuzoGraphic* value) {
  // Needed because CreateImage destroys the present FImage; assigning it to itself would otherwise
  // read from a deleted object.
  if (value == FImage.get()) return;
  CreateImage();
  if (value) FImage->LoadFromBytes(value->Graphic().SaveToBytes());
}

// The loaded picture goes into FAltImage, while the published FImage is not written to. Data that
// yields no usable picture is unloaded again at once.
void TDuzoGraphicImage::LoadFromStream(QIODevice& stream) {
  UnloadImage();
  FAltImage = std::make_unique<TDuzoGraphic>(CreateGraphic());
  FAltImage->LoadFromBytes(stream.readAll());
  if (!ImageValid()) UnloadImage();
}

int TDuzoGraphicImage::ImageWidth() const { return CurrentImage().Graphic().Width(); }

int TDuzoGraphicImage::ImageHeight() const { return CurrentImage().Graphic().Height(); }

bool TDuzoGraphicImage::ImageValid() const { return FAltImage && !FAltImage->Graphic().Empty(); }

const TDuzoClassInfo& TDuzoBitmap::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoBitmap", &TDuzoGraphicImage::StaticClass(), {},
                                   [](TComponent* owner) -> TPublished* { return new TDuzoBitmap(owner); }};
  return info;
}

TDuzoBitmap::TDuzoBitmap(TComponent* owner) : TDuzoGraphicImage(owner) { CreateImage(); }

std::unique_ptr<TGraphic> TDuzoBitmap::CreateGraphic() const { return std::make_unique<TBitmap>(); }

// The cast relies on the graphic being a TBitmap, which holds as long as CreateGraphic makes one
// and LoadFromBytes keeps the kind.
void TDuzoBitmap::PrintImage(TBaseReport& report, double x1, double y1, double x2, double y2) {
  report.PrintBitmapRect(x1, y1, x2, y2, static_cast<const TBitmap&>(PrintGraphic()));
}

QString TDuzoBitmap::ImageName() const { return Trans(QStringLiteral("Bitmap")); }

QString TDuzoBitmap::ImageFilter() const {
  return Trans(QStringLiteral("Bitmap Files")) + QStringLiteral(" (*.bmp)|*.bmp");
}

const TDuzoClassInfo& TDuzoMetaFile::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoMetaFile", &TDuzoGraphicImage::StaticClass(), {},
                                   [](TComponent* owner) -> TPublished* { return new TDuzoMetaFile(owner); }};
  return info;
}

TDuzoMetaFile::TDuzoMetaFile(TComponent* owner) : TDuzoGraphicImage(owner) { CreateImage(); }

// Starts without bytes; the kind given here is what later makes LoadFromBytes store the data
// unparsed.
std::unique_ptr<TGraphic> TDuzoMetaFile::CreateGraphic() const {
  return std::make_unique<TStoredGraphic>(TGraphicKind::Metafile, QByteArray());
}

void TDuzoMetaFile::PrintImage(TBaseReport& report, double x1, double y1, double x2, double y2) {
  report.StretchDraw(report.CreateRect(x1, y1, x2, y2), PrintGraphic());
}

QString TDuzoMetaFile::ImageName() const { return Trans(QStringLiteral("MetaFile")); }

QString TDuzoMetaFile::ImageFilter() const {
  return Trans(QStringLiteral("MetaFile Files")) + QStringLiteral("(*.emf;*.wmf)|*.emf;*.wmf");
}

// ---- Mail merge ----

const TDuzoClassInfo& TDuzoMailMergeItem::StaticClass() {
  using C = TDuzoMailMergeItem;
  static const TDuzoClassInfo info{
      "TDuzoMailMergeItem", nullptr,
      {prop::Make("CaseMatters", K::Enumeration, &C::CaseMatters, &C::SetCaseMatters, 0, &BooleanNames),
       prop::Make("ReplaceString", K::UnicodeString, &C::ReplaceString, &C::SetReplaceString),
       prop::Make("SearchToken", K::UnicodeString, &C::SearchToken, &C::SetSearchToken)},
      [](TComponent*) -> TPublished* { return new C; }};
  return info;
}

// Copies the three values; a source of another type is left to the base class.
void TDuzoMailMergeItem::Assign(const TPublished& source) {
  const auto* item = dynamic_cast<const TDuzoMailMergeItem*>(&source);
  if (!item) {
    TPublished::Assign(source);
    return;
  }
  FSearchToken = item->FSearchToken;
  FReplaceString = item->FReplaceString;
  FCaseMatters = item->FCaseMatters;
}

const TDuzoClassInfo& TDuzoMailMergeList::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoMailMergeList", &TDuzoPersistentList::StaticClass(), {},
                                   [](TComponent*) -> TPublished* { return new TDuzoMailMergeList; }};
  return info;
}

// The type name is ignored, as the list knows a single item type. The cast in
// TDuzoMemo::PrepareMemo depends on that.
TPublished* TDuzoMailMergeList::CreateItem(const QString&, TComponent*) { return new TDuzoMailMergeItem; }

// ---- Memo ----

const TDuzoClassInfo& TDuzoMemo::StaticClass() {
  using C = TDuzoMemo;
  static const TDuzoClassInfo info{
      "TDuzoMemo", &TDuzoCustomText::StaticClass(),
      {prop::Make("ExpandParent", K::Enumeration, &C::ExpandParent, &C::SetExpandParent, 1, &BooleanNames),
       ObjectProp("MailMergeItems", &C::MailMergeItems, &C::SetMailMergeItems, &TDuzoMailMergeList::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new C(owner); }};
  return info;
}

TDuzoMemo::TDuzoMemo(TComponent* owner)
    : TDuzoCustomText(owner), FMailMergeItems(std::make_unique<TDuzoMailMergeList>()) {
  SetWidth(3);
  SetHeight(2);
}

TDuzoMemo::~TDuzoMemo() = default;

// Copies the items and keeps the own list object. Unlike SetFont, null has an effect here: it
// empties the list.
void TDuzoMemo::SetMailMergeItems(TDuzoPersistentList* value) {
  if (value == FMailMergeItems.get()) return;
  if (value) FMailMergeItems->Assign(*value);
  else FMailMergeItems->Clear();
}

// Builds the buffer from the text and merges the data in. Prepared makes repeated calls harmless,
// so text that is partly printed is not started over. Whoever needs fresh data must clear Prepared
// first.
void TDuzoMemo::PrepareMemo() {
  if (Prepared) return;
  MemoBuf = std::make_unique<TMemoBuf>();
  if (auto* project = dynamic_cast<TDuzoProjectManager*>(Project())) MemoBuf->BaseReport = project->BaseReport;
  MemoBuf->PrintStart = GetPageLeft();
  MemoBuf->PrintEnd = GetPageRight();
  MemoBuf->Justify = GetFontJustify();
  const QString text = GetText();
  // Text counts as RTF when the flag says so or when it opens with the RTF mark, in upper or lower
  // case and after optional blanks. The trimming serves the test only; the buffer gets the text
  // unchanged.
  if (FContainsRTF || text.trimmed().left(5).compare(QLatin1String("{\\rtf"), Qt::CaseInsensitive) == 0)
    MemoBuf->SetRTFText(text);
  else MemoBuf->SetText(text);
  // The items work on the same buffer in list order, so a later token can also match text that an
  // earlier item put in.
  for (int i = 0; i < FMailMergeItems->Count(); ++i) {
    const auto* item = static_cast<const TDuzoMailMergeItem*>(FMailMergeItems->Item(i));
    MemoBuf->ReplaceAll(item->SearchToken(), EvaluateDataText(this, nullptr, item->ReplaceString()),
                        item->CaseMatters());
  }
  Prepared = true;
}

void TDuzoMemo::UnprepareMemo() {
  MemoBuf.reset();
  Prepared = false;
}

// A buffer left from an earlier run would still point at that run's composer: each run
// starts without one.
void TDuzoMemo::BeforeReport() {
  UnprepareMemo();
  // The anchor is saved in every case, because AfterReport restores it without asking about
  // ExpandParent.
  SaveAnchor = Anchor();
  // The vertical anchor sits in the upper four bits and the horizontal one in the lower four. Only
  // the vertical part becomes stretch, for the length of the run.
  if (FExpandParent) SetAnchor(std::uint8_t(anvStretch * 16 + HAnchor()));
  TDuzoCustomText::BeforeReport();
}

void TDuzoMemo::AfterReport() {
  SetAnchor(SaveAnchor);
  UnprepareMemo();
  TDuzoCustomText::AfterReport();
}

void TDuzoMemo::InitPrintState() {
  // Clearing Prepared makes the call below build a new buffer, with the data of the current
  // record.
  TDuzoCustomText::InitPrintState();
  // A buffer that still holds text from the page before stays: the memo continues there.
  if (!MemoBuf || !MemoBuf->BaseReport || MemoBuf->MemoLinesLeft() <= 0) Prepared = false;
  PrepareMemo();
}

// Prints as much of the buffer as fits the control's height. What is left stays in the buffer, and
// GetDonePrinting reports the memo as unfinished until it is empty.
void TDuzoMemo::PrintSelf(TBaseReport* report) {
  PrepareMemo();
  if (!AllowPrint()) return;
  // Report and edges are set again for each print, since they may differ from those the buffer was
  // prepared with.
  MemoBuf->BaseReport = report;
  report->AssignFont(SelectedFont());
  report->SetLineTop(GetPageTop());
  MemoBuf->PrintStart = GetPageLeft();
  MemoBuf->PrintEnd = GetPageRight();
  MemoBuf->PrintHeight(GetHeight(), false);
  // A truncated memo drops what did not fit; otherwise the rest waits for the next print.
  if (MemoBuf->Empty() || Truncate()) UnprepareMemo();
}

bool TDuzoMemo::MemoEmpty() const { return !MemoBuf || MemoBuf->Empty(); }

// A dropped buffer counts as empty, so a truncated memo is done after one print.
bool TDuzoMemo::GetDonePrinting() const { return MemoEmpty() && TDuzoCustomText::GetDonePrinting(); }

// With ExpandParent, the height of the text still to come, so the parent can grow with it;
// otherwise the control's own height. Without a buffer or a report to measure with, it is 0.
double TDuzoMemo::HeightToPrint() const {
  if (!MemoBuf || !MemoBuf->BaseReport) return 0;
  TBaseReport& report = *MemoBuf->BaseReport;
  // Font and line height must be those of the memo before the measuring, or the result would
  // follow whatever was printed last.
  report.AssignFont(SelectedFont());
  report.ResetLineHeight();
  return FExpandParent ? MemoBuf->MemoHeightLeft() : AdjHeight();
}

// ---- Registration ----

void RegisterStandardComponents() {
  // Lists the classes that can be created as components. Base classes without a factory stay out,
  // as do fonts and mail merge items, which exist as parts of other objects. A new standard
  // component must be added here.
  RegisterDuzoComponents(QStringLiteral("Standard"), Trans(QStringLiteral("Standard")), QStringLiteral("RvCsStd"),
                         {&TDuzoText::StaticClass(), &TDuzoMemo::StaticClass(), &TDuzoSection::StaticClass(), &TDuzoBitmap::StaticClass(),
                          &TDuzoMetaFile::StaticClass(), &TDuzoFontMaster::StaticClass(),
                          &TDuzoPageNumInit::StaticClass()});
}

namespace {
// Queued at start-up; the project component runs the group once per process.
const bool StandardComponentsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterStandardComponents), true);
} // namespace

} // namespace qx
