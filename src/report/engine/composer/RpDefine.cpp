/*
 * Supplies the small services the report library shares: macro and message texts, links between
 * components, colour, character-set and locale choices, named system objects, paper sizes and unit
 * factors. Most functions depend only on their arguments and constant tables. State that outlives
 * a call is limited to the translation hook, the timer that throttles message processing, and the
 * link lists of the components. Font character sets come from a chain: the user's locale is
 * reduced to a number, that number picks the charset, and the system code page decides when no
 * number matches.
 */
#include "report/engine/composer/RpDefine.h"

#include "report/engine/composer/Units.h"
#include "platform/sys/Formats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace qx {

TTranslateTextProc TranslateTextProc = [](QString& result, const QString& source) {
  result = source;
};

QString Trans(const QString& source) {
  // Starting from the source means that an empty hook, or one that leaves result alone, still
  // gives the untranslated text.
  QString result = source;
  if (TranslateTextProc) TranslateTextProc(result, source);
  return result;
}

void RaiseReportError(const QString& message) { throw EReportPrinter(message); }

QString MacroText(int macroId, const TMacroValues& values) {
  // The date and time macros, midCurrDateShort to midCurrTime24 in order.
  static constexpr const char* DateTimeFormats[] = {"ddddd", "dddddd", "mm/dd/yy",   "dd/mm/yy",
                                                    "t",     "tt",     "hh:nn ampm", "hh:nn"};
  // The macro number is used directly as the index, so the table must cover the date and time
  // macros without a gap. This stops the build when the count of formats and the enumeration drift
  // apart.
  static_assert(std::size(DateTimeFormats) == midCurrTime24 + 1);
  if (macroId >= 0 && macroId < int(std::size(DateTimeFormats)))
    return FormatDateTime(QLatin1String(DateTimeFormats[macroId]), DateTimeFromQt(values.DateTime));
  switch (macroId) {
  case midFirstPage: return QString::number(values.FirstPage);
  case midLastPage: return QString::number(values.LastPage);
  case midTotalPages: return QString::number(values.TotalPages);
  case midCurrentPage: return QString::number(values.CurrentPage);
  case midRelativePage: return values.RelativePage;
  case midPrinterName: return values.PrinterName;
  case midDriverName: return values.DriverName;
  case midPortName: return values.PortName;
  default: break;
  }
  const int line = macroId - int(midUser01);
  if (line >= 0 && line <= int(midUser20) - int(midUser01) && line < values.UserData.size())
    return values.UserData[line];
  return QString();
}

// The message texts are translated on each call rather than stored, so a hook installed later
// still takes effect.
QString MsgNotPrinting() {
  return Trans(QStringLiteral("Invalid method call.  ReportPrinter is not printing."));
}

QString MsgAlreadyPrinting() {
  return Trans(QStringLiteral("Invalid method call.  ReportPrinter already printing."));
}

QString MsgCanvasNotActive() { return Trans(QStringLiteral("Error!  Canvas not yet active.")); }

void ProcessPendingMessages() {
  static QElapsedTimer sinceLast;
  static unsigned calls = 0;
  constexpr qint64 IntervalMs = 40;
  // A run calls this after every drawing call: the clock is read only every 32nd time.
  if (++calls % 32 != 0 && sinceLast.isValid()) return;
  if (sinceLast.isValid() && sinceLast.elapsed() < IntervalMs) return;
  // Restarted before the events are handled: an event handler that draws and comes back here finds
  // a fresh interval and returns, instead of nesting event processing until 40 ms have passed.
  sinceLast.start();
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

TRpComponent::TRpComponent(TComponent* owner)
    : TComponent(owner), FVersion(QStringLiteral("12.0.1 (X64)")) {}

TRpComponent::~TRpComponent() {
  // The list is moved out first because ComponentFreed may call RemoveFreeNotification, which
  // would change FFreeNotifies during the loop.
  const std::vector<TRpComponent*> linked = std::move(FFreeNotifies);
  for (TRpComponent* other : linked) {
    // The other side forgets this component before it is told, so it keeps no dangling link. By
    // now the derived parts of this object are gone, so ComponentFreed may compare the pointer but
    // must not use it as its former type.
    std::erase(other->FFreeNotifies, this);
    other->ComponentFreed(this);
  }
}

// A link is entered in both lists or in neither, which is why looking for a duplicate in one list
// is enough. Null and the component itself are ignored.
void TRpComponent::FreeNotification(TRpComponent* other) {
  if (!other || other == this || std::ranges::find(FFreeNotifies, other) != FFreeNotifies.end()) return;
  FFreeNotifies.push_back(other);
  other->FFreeNotifies.push_back(this);
}

void TRpComponent::RemoveFreeNotification(TRpComponent* other) {
  if (!other) return;
  // Both sides are erased together to keep the lists symmetrical; components that were not linked
  // are left as they are.
  std::erase(FFreeNotifies, other);
  std::erase(other->FFreeNotifies, this);
}

TColor ShadeColor(TColor color, std::uint8_t percentage) {
  // Capped because a percentage above 100 would make the white share negative and darken the
  // colour.
  const int p = std::min<int>(percentage, 100);
  const std::int32_t rgb = ColorToRGB(color);
  // Each channel moves towards 255 by the missing percentage, in whole numbers: at 40 percent a
  // channel of 200 becomes 200 + 55 * 60 / 100 = 233.
  auto mix = [p](int c) { return c + (255 - c) * (100 - p) / 100; };
  return RGB(mix(GetRValue(rgb)), mix(GetGValue(rgb)), mix(GetBValue(rgb)));
}

int SystemCodePage() { return 1252; }

int UserLocaleIdentifier() {
  const QLocale locale = QLocale::system();
  struct Entry {
    QLocale::Language Language;
    QLocale::Territory Territory;  // AnyTerritory matches every one
    int Lcid;
  };
  // Searched from the top, so a row for one territory must stand before the AnyTerritory row of
  // its language: Chinese in Taiwan gives 1028, elsewhere 2052.
  static constexpr Entry Table[] = {
      {QLocale::Arabic, QLocale::AnyTerritory, 1025},
      {QLocale::Chinese, QLocale::Taiwan, 1028},
      {QLocale::Chinese, QLocale::AnyTerritory, 2052},
      {QLocale::Czech, QLocale::AnyTerritory, 1029},
      {QLocale::Greek, QLocale::AnyTerritory, 1032},
      {QLocale::Hebrew, QLocale::AnyTerritory, 1037},
      {QLocale::Hungarian, QLocale::AnyTerritory, 1038},
      {QLocale::Japanese, QLocale::AnyTerritory, 1041},
      {QLocale::Korean, QLocale::AnyTerritory, 1042},
      {QLocale::Polish, QLocale::AnyTerritory, 1045},
      {QLocale::Romanian, QLocale::AnyTerritory, 1048},
      {QLocale::Russian, QLocale::AnyTerritory, 1049},
      {QLocale::Croatian, QLocale::AnyTerritory, 1050},
      {QLocale::Slovak, QLocale::AnyTerritory, 1051},
      {QLocale::Thai, QLocale::AnyTerritory, 1054},
      {QLocale::Turkish, QLocale::AnyTerritory, 1055},
      {QLocale::Slovenian, QLocale::AnyTerritory, 1060},
      {QLocale::Vietnamese, QLocale::AnyTerritory, 1066},
  };
  for (const Entry& e : Table)
    if (e.Language == locale.language() &&
        (e.Territory == QLocale::AnyTerritory || e.Territory == locale.territory()))
      return e.Lcid;
  // Languages without a row share this number, so it does not prove that the user's locale is
  // United States English.
  return 1033;
}

int CharsetFromCodePage(int codePage) {
  switch (codePage) {
  case 874: return 222;
  case 932: return 128;
  case 936: return 134;
  case 949: return 129;
  case 950: return 136;
  case 1250: return 238;
  case 1251: return 204;
  case 1253: return 161;
  case 1254: return 162;
  case 1255: return 177;
  case 1256: return 178;
  case 1257: return 186;
  // Code page 1252, which SystemCodePage answers, has no case and ends here.
  default: return DEFAULT_CHARSET;
  }
}

int CharsetForLocale(int charset) {
  // A charset chosen explicitly wins; only the default one is replaced by the locale's.
  if (charset != DEFAULT_CHARSET) return charset;
  // Each number in the table of UserLocaleIdentifier has a case here, for example Polish: 1045
  // gives 238. A row added there needs one here too, or it falls to the code page.
  switch (UserLocaleIdentifier()) {
  case 1025: return 178;
  case 1028: return 136;
  case 1029: return 238;
  case 1032: return 161;
  case 1037: return 177;
  case 1038: return 238;
  case 1041: return 128;
  case 1042: return 129;
  case 1045: return 238;
  case 1048: return 238;
  case 1049: return 204;
  case 1050: return 238;
  case 1051: return 238;
  case 1054: return 222;
  case 1055: return 162;
  case 1060: return 238;
  case 1066: return 163;
  case 2052: return 134;
  default: return CharsetFromCodePage();
  }
}

QString UpperCaseText(const QString& text) { return QLocale::system().toUpper(text); }

int CompareTextIgnoreCase(const QString& a, const QString& b) {
  const QLocale locale = QLocale::system();
  // Both texts are lowered by the same locale's rules before comparing; the result is negative,
  // zero or positive, as for a sort.
  return QString::localeAwareCompare(locale.toLower(a), locale.toLower(b));
}

int FindTextPos(const QString& part, const QString& text) {
  // indexOf counts from 0 and answers -1 when nothing is found, so adding 1 gives both the 1-based
  // position and the 0 for absent. An empty part is found at 1.
  return int(text.indexOf(part, 0, Qt::CaseSensitive)) + 1;
}

void StreamWriteText(QIODevice& stream, const QString& text) {
  if (text.isEmpty()) return;
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
  // A partial write counts as a failure too, though the bytes already accepted stay in the stream.
  if (stream.write(bytes) != bytes.size())
    throw EInOutError(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

TEventHandle OpenOrCreateEvent(const QString& name) { return OpenNamedEvent(name, false); }

TEventHandle OpenOrCreateManualEvent(const QString& name) { return OpenNamedEvent(name, true); }

TMutexHandle OpenOrCreateMutex(const QString& name) { return OpenNamedMutex(name); }

TMappingHandle OpenOrCreateMapping(const QString& name, std::size_t size) {
  return OpenSharedMemory(name, size);
}

void* MapView(TSharedMemory& section) { return section.Map(); }

void CloseMapping(TMappingHandle& section, void* view) {
  // Unmapping comes before the reset, while the section is still reachable. The reset drops only
  // this reference; the object lives on while another shared handle holds it.
  if (section && view) section->Unmap();
  section.reset();
}

void CloseEventHandle(TEventHandle& handle) { handle.reset(); }

void CloseMutexHandle(TMutexHandle& handle) { handle.reset(); }

namespace {

constexpr double Mm(double millimetres) { return MillimetresToInches(millimetres); }

// Sizes are in inches, the metric ones converted by Mm. The first two rows carry 0 by 0, so
// callers must not use them as a page size. The array length must follow the rows: too many fail
// to compile, but too few leave blank rows with a null name.
constexpr std::array<TPaperSizeName, 43> Papers = {{
    {"Default", -1, 0, 0},
    {"Custom", 256, 0, 0},
    {"Letter, 8 1/2- by 11-inches", 1, 8.5, 11},
    {"Legal, 8 1/2- by 14-inches", 5, 8.5, 14},
    {"A4 Sheet, 210- by 297-millimeters", 9, Mm(210), Mm(297)},
    {"C Sheet, 17- by 22-inches", 24, 17, 22},
    {"D Sheet, 22- by 34-inches", 25, 22, 34},
    {"E Sheet, 34- by 44-inches", 26, 34, 44},
    {"Letter Small, 8 1/2- by 11-inches", 2, 8.5, 11},
    {"Tabloid, 11- by 17-inches", 3, 11, 17},
    {"Ledger, 17- by 11-inches", 4, 17, 11},
    {"Statement, 5 1/2- by 8 1/2-inches", 6, 5.5, 8.5},
    {"Executive, 7 1/4- by 10 1/2-inches", 7, 7.25, 10.5},
    {"A3 sheet, 297- by 420-millimeters", 8, Mm(297), Mm(420)},
    {"A4 small sheet, 210- by 297-millimeters", 10, Mm(210), Mm(297)},
    {"A5 sheet, 148- by 210-millimeters", 11, Mm(148), Mm(210)},
    {"B4 sheet, 250- by 354-millimeters", 12, Mm(250), Mm(354)},
    {"B5 sheet, 182- by 257-millimeter paper", 13, Mm(182), Mm(257)},
    {"Folio, 8 1/2- by 13-inch paper", 14, 8.5, 13},
    {"Quarto, 215- by 275-millimeter paper", 15, Mm(215), Mm(275)},
    {"10- by 14-inch sheet", 16, 10, 14},
    {"11- by 17-inch sheet", 17, 11, 17},
    {"Note, 8 1/2- by 11-inches", 18, 8.5, 11},
    {"#9 Envelope, 3 7/8- by 8 7/8-inches", 19, 3.875, 8.875},
    {"#10 Envelope, 4 1/8- by 9 1/2-inches", 20, 4.125, 9.5},
    {"#11 Envelope, 4 1/2- by 10 3/8-inches", 21, 4.5, 10.375},
    {"#12 Envelope, 4 3/4- by 11-inches", 22, 4.75, 11},
    {"#14 Envelope, 5- by 11 1/2-inches", 23, 5, 11.5},
    {"DL Envelope, 110- by 220-millimeters", 27, Mm(110), Mm(220)},
    {"C5 Envelope, 162- by 229-millimeters", 28, Mm(162), Mm(229)},
    {"C3 Envelope,  324- by 458-millimeters", 29, Mm(324), Mm(458)},
    {"C4 Envelope,  229- by 324-millimeters", 30, Mm(229), Mm(324)},
    {"C6 Envelope,  114- by 162-millimeters", 31, Mm(114), Mm(162)},
    {"C65 Envelope, 114- by 229-millimeters", 32, Mm(114), Mm(229)},
    {"B4 Envelope,  250- by 353-millimeters", 33, Mm(250), Mm(353)},
    {"B5 Envelope,  176- by 250-millimeters", 34, Mm(176), Mm(250)},
    {"B6 Envelope,  176- by 125-millimeters", 35, Mm(176), Mm(125)},
    {"Italy Envelope, 110- by 230-millimeters", 36, Mm(110), Mm(230)},
    {"Monarch Envelope, 3 7/8- by 7 1/2-inches", 37, 3.875, 7.5},
    {"6 3/4 Envelope, 3 5/8- by 6 1/2-inches", 38, 3.625, 6.5},
    {"US Std Fanfold, 14 7/8- by 11-inches", 39, 14.875, 11},
    {"German Std Fanfold, 8 1/2- by 12-inches", 40, 8.5, 12},
    {"German Legal Fanfold, 8 1/2- by 13-inches", 41, 8.5, 13},
}};

} // namespace

std::span<const TPaperSizeName> PaperSizeTable() { return Papers; }

const TPaperSizeName* FindPaperSize(TDuzoPaperSize paperSize) {
  // The result points into the constant table, so it stays valid for the whole run and must not be
  // freed.
  for (const TPaperSizeName& row : Papers)
    if (row.PaperSize == paperSize) return &row;
  return nullptr;
}

double FactorOfUnits(TPrintUnits units) {
  switch (units) {
  case unInch: return 1.0;
  case unMM: return 25.4;
  case unCM: return 2.54;
  case unPoint: return 72.0;
  case unUser: break;
  }
  // Callers must check for this 0 before dividing by the factor.
  return 0;
}

TPrintUnits UnitsOfFactor(double factor) {
  // The exact comparison works because a factor taken from FactorOfUnits is the same constant:
  // 25.4 gives unMM, 25.41 gives unUser. unUser is not tried, yet its factor 0 still leads back to
  // it.
  for (TPrintUnits units : {unInch, unMM, unCM, unPoint})
    if (factor == FactorOfUnits(units)) return units;
  return unUser;
}

} // namespace qx
