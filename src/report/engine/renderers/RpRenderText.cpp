// The snapshot player's texts: macro and page-variable tokens, the variable records and
// texts laid out run by run from their in-band format codes.

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpRPTF.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/NdrFormat.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qx {

namespace {

constexpr QChar TokenMark = QChar(0xFD);
constexpr QChar VarNameStart = QChar(0xFC);
constexpr QChar VarNameEnd = QChar(0xFB);
const QString TokenStart = QStringLiteral("$RPC");

// Expansion stops with an error past these: a variable whose value names itself would
// otherwise grow the text without end.
constexpr int MaxReplacements = 10000;
constexpr qsizetype MaxExpandedLength = 1 << 20;

// The value within -most..most; not a number gives 0.
double Limited(double value, double most) { return std::isnan(value) ? 0 : std::clamp(value, -most, most); }

} // namespace

// ---- Macros ----

QString TRPConverter::MacroText(int id) const {
  TMacroValues values;
  values.DateTime = FReportDateTime;
  values.FirstPage = FFirstPage;
  values.LastPage = FLastPage;
  values.TotalPages = FPageCount;
  values.CurrentPage = FPageNo;
  values.PrinterName = GetPrinterName();
  values.DriverName = GetDriverName();
  values.PortName = GetPortName();
  values.UserData = FRenderer.MacroData;
  return qx::MacroText(id, values);
}

QString TRPConverter::ExpandMacros(const QString& text) {
  if (!text.contains(TokenMark)) return text;
  // The text still to scan is held back to front, so that a replacement goes in front of it
  // in the time of its own length and expansion stays linear in what it produces. A
  // replacement is scanned again, the text before a token never: what is scanned is final.
  QString rest(text.size(), Qt::Uninitialized);
  std::reverse_copy(text.cbegin(), text.cend(), rest.begin());
  QString result;
  result.reserve(text.size());
  int replacements = 0;
  // The k-th character from the front of what is still to scan.
  auto ahead = [&rest](qsizetype k) { return k < rest.size() ? rest[rest.size() - 1 - k] : QChar(); };
  auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  while (!rest.isEmpty()) {
    qsizetype length = 0;
    QString replacement;
    const bool token = ahead(0) == TokenMark && ahead(1) == TokenStart[0] && ahead(2) == TokenStart[1] &&
                       ahead(3) == TokenStart[2] && ahead(4) == TokenStart[3];
    if (token) {
      if (ahead(5) == QLatin1Char('M') && digit(ahead(6)) && digit(ahead(7))) {
        length = 8;
        replacement = MacroText((ahead(6).unicode() - '0') * 10 + (ahead(7).unicode() - '0'));
      } else if (ahead(5) == QLatin1Char('V') && ahead(6) == VarNameStart) {
        // Without the closing mark the token runs to the end of the text.
        qsizetype end = 7;
        while (end < rest.size() && ahead(end) != VarNameEnd) ++end;
        QString name;
        for (qsizetype k = 7; k < end; ++k) name += ahead(k);
        length = std::min(end + 1, rest.size());
        replacement = VariableValue(name);
      }
    }
    if (length == 0) {
      result += rest.back();
      rest.chop(1);
      continue;
    }
    rest.chop(length);
    std::copy(replacement.crbegin(), replacement.crend(), std::back_inserter(rest));
    if (++replacements > MaxReplacements || result.size() + rest.size() > MaxExpandedLength)
      RaiseNdrError(QStringLiteral("The page variables of the report file refer to each other without end."));
  }
  return result;
}

// ---- Variables ----

QString TRPConverter::VariableValue(const QString& name) const {
  for (const auto& [key, value] : Variables)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return QString();
}

void TRPConverter::StoreVariable(const QString& name, const QString& value) {
  for (auto& [key, stored] : Variables)
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      stored = value;
      return;
    }
  Variables.emplace_back(name, value);
}

void TRPConverter::ReadVariable() {
  const QString name = ReadText();
  std::unordered_set<qint64> visited;
  StoreVariable(name, ReadVariableValue(name, visited));
}

QString TRPConverter::ReadVariableValue(const QString& name, std::unordered_set<qint64>& visited) {
  // References and placeholders lead to earlier value blocks; the walk follows them without
  // recursion, visits each block once, and comes back after the first block.
  qint64 back = -1;
  QString value;
  for (;;) {
    if (!visited.insert(In.Position()).second)
      RaiseNdrError(QStringLiteral("The page variables of the report file refer to each other without end."));
    const int capacity = In.ReadByte();
    const int mark = In.ReadByte();
    if (mark == ndr::var::Reference || mark == ndr::var::Placeholder) {
      if (capacity < 4) RaiseNdrError(QStringLiteral("A page variable of the report file is damaged."));
      const QByteArray data = In.ReadBlock(capacity);
      const qint64 link = qFromLittleEndian<std::int32_t>(data.constData());
      if (back < 0) back = In.Position();
      if (link == 0) {
        value = VariableValue(name);
        break;
      }
      In.Seek(link < 0 ? -link : link);
      continue;
    }
    const QByteArray data = In.ReadBlock(std::min(2 * capacity, 128));
    if (back < 0) back = In.Position();
    if (mark == 0) value = VariableValue(name);
    else if (Ansi) value = FromWin1252(data.left(mark));
    else {
      const qsizetype units = std::min<qsizetype>(mark, data.size() / 2);
      value = QString(units, Qt::Uninitialized);
      qFromLittleEndian<char16_t>(data.constData(), units, value.data());
    }
    break;
  }
  In.Seek(back);
  return value;
}

// ---- Texts with in-band codes ----

void TRPConverter::FontDataToFont() {
  TSaveFont& f = FFontData;
  // A damaged file may ask for any height; no page shows a font taller than this, and the
  // widths of long texts in larger fonts would leave the range of the measuring arithmetic.
  f.Size = Limited(f.Size, MaxFontPoints);
  f.Height = Limited(f.Height, TBaseReport::PointsToInches(MaxFontPoints));
  FFont.SetName(f.Name);
  FFont.SetColor(f.Color);
  FFont.SetPitch(f.Pitch);
  FFont.SetCharset(f.CharSet);
  FFont.SetSize(RoundHalfEven(f.Size));
  FFont.SetStyle({f.Bold, f.Italic, f.Underline, f.Strikeout});
}

void TRPConverter::ApplyRunCodes(const QString& codes) {
  try {
    ForEachRptfCommand(codes, [&](QChar command, const QString& param) {
      if (command == QLatin1Char('A')) FHyperlink = param;
      else ApplyRptfToFont(FFontData, command, param);
      if (command == QLatin1Char('Z')) {
        // The font is made in whole points; the height drawn is that of the same whole size,
        // so that a run is drawn as wide as it was measured.
        FFontData.Size = RoundHalfEven(Limited(FFontData.Size, MaxFontPoints));
        FFontData.Height = TBaseReport::PointsToInches(FFontData.Size);
      }
      return true;
    });
  } catch (const EConvertError& e) {
    RaiseNdrError(QStringLiteral("A text format code of the report file is damaged: %1").arg(e.message()));
  }
  FontDataToFont();
}

double TRPConverter::MeasureRun(const QString& text) {
  if (text.isEmpty()) return 0;
  TCanvas& canvas = FontBitmap->Canvas();
  canvas.Font.Assign(FFont);
  return TRPRender::PixelsToInches(canvas.TextWidth(text), MeasureDpi);
}

double TRPConverter::RPTFTextWidth(const QString& value) {
  // Measuring applies each run's codes; the font and link are as before afterwards.
  const TSaveFont savedData = FFontData;
  const TCanvasFont savedFont(FFont);
  const QString savedLink = FHyperlink;
  double width = 0;
  int pos = 1;
  QString plain;
  QString codes;
  while (pos <= value.size()) {
    SplitRptfText(value, pos, plain, codes);
    if (!codes.isEmpty()) ApplyRunCodes(codes);
    width += MeasureRun(plain);
  }
  FFontData = savedData;
  FFont.Assign(savedFont);
  FHyperlink = savedLink;
  return width;
}

void TRPConverter::PrintRPTFText(const QString& text, double x, double y, std::uint8_t code) {
  const double total = RPTFTextWidth(text);
  if (code == ndr::rcCenterText) x -= total / 2;
  else if (code == ndr::rcRightText) x -= total;
  int pos = 1;
  QString plain;
  QString codes;
  while (pos <= text.size()) {
    SplitRptfText(text, pos, plain, codes);
    if (!codes.isEmpty()) ApplyRunCodes(codes);
    NotifyFont();
    if (!FRenderer.Skipping()) FRenderer.LeftText(plain, x, y);
    x += MeasureRun(plain);
  }
}

void TRPConverter::PrintRPTFBlock(const QString& text, double x, double y, double width) {
  // The room left over is shared by every word gap of every run.
  int gaps = 0;
  int pos = 1;
  QString plain;
  QString codes;
  while (pos <= text.size()) {
    SplitRptfText(text, pos, plain, codes);
    int words = 0;
    while (!plain.isEmpty()) {
      TRPRender::ExtractWord(plain);
      ++words;
    }
    if (words > 1) gaps += words - 1;
  }
  const double extra = (width - RPTFTextWidth(text)) / (gaps == 0 ? 1 : gaps);
  pos = 1;
  while (pos <= text.size()) {
    SplitRptfText(text, pos, plain, codes);
    if (!codes.isEmpty()) ApplyRunCodes(codes);
    const QString first = TRPRender::ExtractWord(plain);
    NotifyFont();
    if (!FRenderer.Skipping()) FRenderer.LeftText(first, x, y);
    FRenderer.AdvancePos(x, y, MeasureRun(first));
    while (!plain.isEmpty()) {
      const QString word = TRPRender::ExtractWord(plain);
      FRenderer.AdvancePos(x, y, MeasureRun(word) + extra);
      if (!FRenderer.Skipping()) FRenderer.RightText(word, x, y);
    }
  }
}

} // namespace qx
