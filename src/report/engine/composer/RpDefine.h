#pragma once
// What every module of the report library shares: the enumerations and sets of its public
// interfaces, small value records and data classes, the component base with its version
// text, the engine's exception, the text-translation hook, character-set and colour
// helpers, locale-aware text routines, and the table of standard paper sizes.

#include "platform/gfx/FontModel.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/sys/Exception.h"
#include "platform/sys/NamedObjects.h"
#include "platform/ui/Component.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>
#include <span>

class QIODevice;

namespace qx {

class TComponent;
class TBitmap;

enum TDeviceState : std::uint8_t { dsNone, dsIC, dsDC };
enum TAccuracyMethod : std::uint8_t { amPositioning, amAppearance };
enum TMarginMethod : std::uint8_t { mmScaled, mmFixed };
enum TRulerType : std::uint8_t { rtNone, rtHorizCm, rtVertCm, rtBothCm, rtHorizIn, rtVertIn, rtBothIn };
enum TPrintJustify : std::uint8_t { pjCenter, pjLeft, pjRight, pjBlock };
enum TTabJustify : std::uint8_t { tjCenter, tjLeft, tjRight, tjBlock, tjNone };
enum TPrintUnits : std::uint8_t { unInch, unMM, unCM, unPoint, unUser };
enum TLineHeightMethod : std::uint8_t { lhmLinesPerInch, lhmFont, lhmUser };
enum TBKMode : std::uint8_t { bkTransparent, bkOpaque };
enum TStreamMode : std::uint8_t { smMemory, smFile, smUser, smTempFile };
enum TOrientation : std::uint8_t { poPortrait, poLandScape, poDefault };
// The device value of a duplex mode is its ordinal plus 1.
enum TDuplex : std::uint8_t { dupSimplex, dupVertical, dupHorizontal };
enum TReportEventType : std::uint8_t { reBeginPage, reEndPage };
enum TFontAlign : std::uint8_t { faBaseline, faTop, faBottom };
enum TReportDest : std::uint8_t { rdPreview, rdPrinter, rdFile };
enum TSystemSetup : std::uint8_t {
  ssAllowSetup, ssAllowCopies, ssAllowCollate, ssAllowDuplex, ssAllowDestPreview,
  ssAllowDestPrinter, ssAllowDestFile, ssAllowPrinterSetup, ssAllowPreviewSetup
};
enum TSystemOption : std::uint8_t {
  soUseFiler, soWaitForOK, soShowStatus, soAllowPrintFromPreview, soAllowSaveFromPreview,
  soPreviewModal, soNoGenerate
};
enum TFrameMode : std::uint8_t { fmInside, fmSplit, fmOutside };
enum TRPDataType : std::uint8_t {
  dtString, dtInteger, dtBoolean, dtFloat, dtCurrency, dtBCD, dtDate, dtTime, dtDateTime,
  dtBlob, dtMemo, dtGraphic, dtInt64
};
enum TMacroID : std::uint8_t {
  midCurrDateShort, midCurrDateLong, midCurrDateUS, midCurrDateInter, midCurrTimeShort,
  midCurrTimeLong, midCurrTimeAMPM, midCurrTime24, midFirstPage, midLastPage, midTotalPages,
  midCurrentPage, midRelativePage, midPrinterName, midDriverName, midPortName,
  midUser01, midUser02, midUser03, midUser04, midUser05, midUser06, midUser07, midUser08,
  midUser09, midUser10, midUser11, midUser12, midUser13, midUser14, midUser15, midUser16,
  midUser17, midUser18, midUser19, midUser20
};

// What the macros stand for at one moment of a run: the composer and the snapshot player
// each fill it from their own state and expand through MacroText.
struct TMacroValues {
  QDateTime DateTime;
  int FirstPage = 0;
  int LastPage = 0;
  int TotalPages = 0;
  int CurrentPage = 0;
  QString RelativePage;
  QString PrinterName;
  QString DriverName;
  QString PortName;
  QStringList UserData;
};

// The text of one macro; an identifier beyond the user lines, or a user line not given,
// is empty.
QString MacroText(int macroId, const TMacroValues& values);

// A set of enumeration values held as a bit mask: the bit numbered by a value's ordinal
// is set when the value is present.
template <class E> class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) Bits |= Bit(v);
  }
  static constexpr TEnumSet FromMask(std::uint32_t mask) {
    TEnumSet s;
    s.Bits = mask;
    return s;
  }
  constexpr bool Has(E v) const { return (Bits & Bit(v)) != 0; }
  constexpr void Include(E v) { Bits |= Bit(v); }
  constexpr void Exclude(E v) { Bits &= ~Bit(v); }
  constexpr std::uint32_t Mask() const { return Bits; }
  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
  static constexpr std::uint32_t Bit(E v) { return 1u << unsigned(v); }
  std::uint32_t Bits = 0;
};

using TSystemSetups = TEnumSet<TSystemSetup>;
using TSystemOptions = TEnumSet<TSystemOption>;

// Turns an image stream of a foreign type into the bitmap.
using TDecodeImageEvent = std::function<void(TComponent* sender, QIODevice& imageStream,
                                             const QString& imageType, TBitmap& bitmap)>;

// A paper number: the platform's paper codes, -1 for the default paper, 256 for custom.
using TDuzoPaperSize = std::int32_t;

struct TSaveBrush {
  TColor Color = clBlack;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool Bitmap = false;
};

struct TSavePen {
  TColor Color = clBlack;
  TPenMode Mode = TPenMode::pmCopy;
  TPenStyle Style = TPenStyle::psSolid;
  double Width = 0;  // inches
};

struct TFormatStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikeout = false;
  bool Subscript = false;
  bool Superscript = false;
  TFontPitch Pitch = TFontPitch::fpDefault;
  TColor Color = clBlack;
  friend bool operator==(const TFormatStyle&, const TFormatStyle&) = default;
};

struct TFormatPara {
  TPrintJustify Justify = pjLeft;
  double FirstIndent = 0;
  double LeftIndent = 0;
  double RightIndent = 0;
};

// One saved cursor position, in inches.
struct TCursorPosition {
  double X = 0;
  double Y = 0;
};

// A tab stop; lengths in inches.
struct TTab {
  double Pos = 0;
  TPrintJustify Justify = pjLeft;
  double Width = 0;
  double Margin = 0;
  bool Left = false;
  bool Right = false;
  bool Top = false;
  bool Bottom = false;
  std::uint8_t Shade = 0;
  std::uint16_t RefCount = 0;
  void Assign(const TTab& value) { *this = value; }
};

// A font as the composer keeps it; lengths in inches.
struct TSaveFont {
  QString Name;
  TColor Color = clBlack;
  TFontPitch Pitch = TFontPitch::fpDefault;
  double Size = 0;  // points
  double Height = 0;
  double Width = 0;
  double Ascent = 0;
  double Descent = 0;
  double InternalLeading = 0;
  bool Bold = false;
  bool Underline = false;
  bool Italic = false;
  bool Strikeout = false;
  bool Subscript = false;
  bool Superscript = false;
  std::int16_t Rotation = 0;
  TFontAlign Align = faBaseline;
  std::uint16_t Index = 0;
  HFont Handle;
  std::int32_t CharSet = DEFAULT_CHARSET;
  void Assign(const TSaveFont& value) { *this = value; }
};

// A paragraph format state of the in-band codes; Prev links the enclosing state.
struct TFormatState {
  QString Name = QStringLiteral("Arial");
  double Size = 12;
  TFormatStyle Style;
  TFormatPara Para;
  TFormatState* Prev = nullptr;
  void Assign(const TFormatState& value) { *this = value; }
};

// One buffered straight line of the line merging, in report units.
struct TLineList {
  double P1 = 0;
  double P2 = 0;
  double C1 = 0;
  TColor Color = clBlack;
  TPenMode Mode = TPenMode::pmCopy;
  TPenStyle Style = TPenStyle::psSolid;
  std::int32_t Width = 1;
};

// A text wrapped as an object.
struct TRPStringObject {
  explicit TRPStringObject(QString initValue) : Value(std::move(initValue)) {}
  QString Value;
};

// The base of every component of the report library.
class TRpComponent : public TComponent {
public:
  explicit TRpComponent(TComponent* owner);
  ~TRpComponent() override;
  const QString& Version() const { return FVersion; }
  // Accepted and ignored: a stored value never changes the version.
  void SetVersion(const QString&) {}

  // Links the two components so that whichever is destroyed first tells the other
  // (ComponentFreed), the way a reference to another component is kept valid.
  void FreeNotification(TRpComponent* other);
  void RemoveFreeNotification(TRpComponent* other);

protected:
  // A linked component is being destroyed; drop every reference to it.
  virtual void ComponentFreed(TRpComponent*) {}

private:
  QString FVersion;
  std::vector<TRpComponent*> FFreeNotifies;
};

// The common base of the page composer and the report-run component.
class TRPBaseComponent : public TRpComponent {
public:
  using TRpComponent::TRpComponent;
};

// The exception of the report engine.
class EReportPrinter : public Exception {
public:
  using Exception::Exception;
};

// The silent abort signal: ends a drawing procedure quietly after the run was aborted.
class EReportAbort : public std::exception {
public:
  const char* what() const noexcept override { return "Report aborted"; }
};

// The process-wide text-translation hook; the default copies the source unchanged.
using TTranslateTextProc = std::function<void(QString& result, const QString& source)>;
extern TTranslateTextProc TranslateTextProc;
// The text after the translation hook.
QString Trans(const QString& source);

// Runs the body, then the restore step, also when the body raises (then rethrows): the
// "finally" of drawing code whose restore step may itself write output.
template <class Body, class Restore> void RunRestoring(Body&& body, Restore&& restore) {
  try {
    body();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Raises EReportPrinter with the message (already translated by the caller).
[[noreturn]] void RaiseReportError(const QString& message);

// The colour mixed towards white: 100 percent is the colour itself, 0 is white.
TColor ShadeColor(TColor color, std::uint8_t percentage);

// The system's ANSI code page; this program runs with the Western one.
int SystemCodePage();
// The user's default locale identifier (1033 for United States English).
int UserLocaleIdentifier();
int CharsetFromCodePage(int codePage = SystemCodePage());
int CharsetForLocale(int charset);

QString UpperCaseText(const QString& text);
int CompareTextIgnoreCase(const QString& a, const QString& b);
// 1-based position of the part in the text, 0 when absent.
int FindTextPos(const QString& part, const QString& text);
// Writes the UTF-16 code units, two bytes each little-endian, with no length; raises
// EInOutError when the stream refuses.
void StreamWriteText(QIODevice& stream, const QString& text);

template <class T> T* AddToPointer(T* address, std::ptrdiff_t count) {
  return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(address) + count);
}

// Named kernel objects shared with every running copy of the program. The event and mutex
// routines answer no handle (null) for an empty name or on failure; the mapping routine
// raises EInOutError with the system's reason.
using TEventHandle = std::shared_ptr<TNamedEvent>;
using TMutexHandle = std::shared_ptr<TNamedMutex>;
using TMappingHandle = std::shared_ptr<TSharedMemory>;
TEventHandle OpenOrCreateEvent(const QString& name);        // automatic reset
TEventHandle OpenOrCreateManualEvent(const QString& name);  // manual reset
TMutexHandle OpenOrCreateMutex(const QString& name);
TMappingHandle OpenOrCreateMapping(const QString& name, std::size_t size);
void* MapView(TSharedMemory& section);
void CloseMapping(TMappingHandle& section, void* view);
void CloseEventHandle(TEventHandle& handle);
void CloseMutexHandle(TMutexHandle& handle);

struct TPaperSizeName {
  const char* Name;
  TDuzoPaperSize PaperSize;
  double Width;
  double Height;
};

// The 43 standard papers, in lookup order.
std::span<const TPaperSizeName> PaperSizeTable();
// The first row with the paper number, or null.
const TPaperSizeName* FindPaperSize(TDuzoPaperSize paperSize);

// Lets the window system process pending messages so that windows repaint and a cancel
// button works during a long run; at most once every few tens of milliseconds, so that
// calling it after every record costs nothing.
void ProcessPendingMessages();

// Report units per inch of a unit; unUser has no factor of its own (0).
double FactorOfUnits(TPrintUnits units);
// The unit whose factor is exactly the value, else unUser.
TPrintUnits UnitsOfFactor(double factor);

// The two texts of the engine's refusals of calls in the wrong state.
QString MsgNotPrinting();      // "Invalid method call.  ReportPrinter is not printing."
QString MsgAlreadyPrinting();  // "Invalid method call.  ReportPrinter already printing."
QString MsgCanvasNotActive();  // "Error!  Canvas not yet active."

} // namespace qx
