// The snapshot player's texts: macro and page-variable tokens, the variable records and
// texts laid out run by run from their in-band format codes.

#include "report/engine/NdrFormat.h"
#include "report/engine/RpBase.h"
#include "report/engine/RpRPTF.h"
#include "report/engine/RpRender.h"

#include "platform/gfx/Canvas.h"
#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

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
  QString result = text;
  int replacements = 0;
  qsizetype from = 0;
  for (;;) {
    const qsizetype i = result.indexOf(TokenMark, from);
    if (i < 0) break;
    from = i + 1;
    if (QStringView(result).mid(i + 1, 4) != TokenStart || i + 5 >= result.size()) continue;
    const QChar kind = result[i + 5];
    qsizetype length = 0;
    QString replacement;
    if (kind == QLatin1Char('M') && i + 8 <= result.size() && result[i + 6].isDigit() &&
        result[i + 7].isDigit() && result[i + 6].unicode() <= '9' && result[i + 7].unicode() <= '9') {
      length = 8;
      replacement = MacroText((result[i + 6].unicode() - '0') * 10 + (result[i + 7].unicode() - '0'));
    } else if (kind == QLatin1Char('V') && i + 6 < result.size() && result[i + 6] == VarNameStart) {
      const qsizetype end = result.indexOf(VarNameEnd, i + 7);
      // Without the closing mark the token runs to the end of the text.
      length = end < 0 ? result.size() - i : end - i + 1;
      replacement = VariableValue(result.mid(i + 7, (end < 0 ? result.size() : end) - (i + 7)));
    } else {
      continue;
    }
    result.replace(i, length, replacement);
    if (++replacements > MaxReplacements || result.size() > MaxExpandedLength)
      RaiseNdrError(QStringLiteral("The page variables of the report file refer to each other without end."));
    // A replacement may itself hold tokens; the text before it holds none.
    from = i;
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
