/*
 * Reads, applies, writes and measures text with embedded formatting codes: a block runs from a
 * prefix to a suffix character and holds commands split by separators, each a letter with an
 * optional parameter. SplitRptfText cuts off the next codes and the plain run they govern, and
 * NextRptfRun applies those codes to the report's base font before handing back the run. The
 * measuring functions repeat that to the end of the text, between PushFont and PopFont. A second
 * path keeps the formatting in a TFormatState, which codes can change and which can be written
 * back as codes. The caller's 1-based pos carries progress between calls.
 */
#include "report/engine/composer/RpRPTF.h"

#include "report/engine/composer/RpBase.h"

#include "platform/sys/Formats.h"
#include "platform/sys/Rounding.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qx {

int RptfToInt(const QString& text) { return StrToInt(text.trimmed()); }

double RptfToFloat(const QString& text) { return StrToFloat(text.trimmed()); }

// Leaves pos on the separator or suffix that ended the parameter, so the next call finds a
// following command at once. A blank command means that none was left.
void ParseRptfCommand(const QString& text, int& pos, QChar& command, QString& param) {
  const int length = int(text.size());
  if (pos < 1) pos = 1;
  command = QLatin1Char(' ');
  param.clear();
  while (pos <= length && text[pos - 1] != RPTFPrefix && text[pos - 1] != RPTFSeparator) ++pos;
  if (pos > length) return;
  ++pos;
  if (pos > length) return;
  command = text[pos - 1];
  ++pos;
  while (pos <= length && text[pos - 1] != RPTFSeparator && text[pos - 1] != RPTFSuffix) {
    if (text[pos - 1] != RPTFIgnore) param += text[pos - 1];
    ++pos;
  }
}

// Returns the codes that come before a run together with that run. Neighbouring blocks are joined
// in codes, each with its prefix and suffix. Text that ends in a block gives codes with an empty
// run.
void SplitRptfText(const QString& text, int& pos, QString& plainText, QString& codes) {
  const int length = int(text.size());
  if (pos < 1) pos = 1;
  plainText.clear();
  codes.clear();
  while (pos <= length) {
    const QChar c = text[pos - 1];
    if (c != RPTFPrefix) {
      plainText += c;
      ++pos;
      continue;
    }
    // A block after some text governs the next run, so pos stays on its prefix for the next call.
    if (!plainText.isEmpty()) break;
    qsizetype end = text.indexOf(RPTFSuffix, pos - 1);
    // A block without a suffix takes the rest of the text.
    if (end < 0) end = length - 1;
    codes += text.mid(pos - 1, end - (pos - 1) + 1);
    // end counts from 0 and pos from 1: a block at indexes 2 to 4 leaves pos at 6, the character
    // after the suffix.
    pos = int(end) + 2;
  }
}

namespace {

// Only exactly "1" switches a style on; an empty or other parameter switches it off.
bool Flag(const QString& param) { return param == QLatin1String("1"); }

// The pitch or justification a parameter names by its first letter; others leave the value.
void ParsePitch(const QString& param, TFontPitch& pitch) {
  if (param.startsWith(QLatin1Char('D'))) pitch = TFontPitch::fpDefault;
  else if (param.startsWith(QLatin1Char('V'))) pitch = TFontPitch::fpVariable;
  else if (param.startsWith(QLatin1Char('F'))) pitch = TFontPitch::fpFixed;
}

void ParseJustify(const QString& param, TPrintJustify& justify) {
  if (param.startsWith(QLatin1Char('B'))) justify = pjBlock;
  else if (param.startsWith(QLatin1Char('C'))) justify = pjCenter;
  else if (param.startsWith(QLatin1Char('L'))) justify = pjLeft;
  else if (param.startsWith(QLatin1Char('R'))) justify = pjRight;
}

// The fewest digits that read back as the same double, so 0.1 is written as "0.1" and nothing is
// lost.
QString Shortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

void ApplyRptfToFont(TSaveFont& font, QChar command, const QString& param) {
  switch (command.unicode()) {
  case 'B': font.Bold = Flag(param); break;
  case 'C': font.Color = RptfToInt(param); break;
  case 'H': ParsePitch(param, font.Pitch); break;
  case 'I': font.Italic = Flag(param); break;
  case 'K': font.Strikeout = Flag(param); break;
  case 'N': font.Name = param; break;
  case 'P': font.Superscript = Flag(param); break;
  // R sets the name and size, then falls through to r, which clears the styles but keeps name and
  // size when used alone.
  case 'R':
    font.Name = QStringLiteral("Arial");
    font.Size = 12;
    font.Height = TBaseReport::PointsToInches(12);
    [[fallthrough]];
  case 'r':
    font.Bold = font.Underline = font.Italic = font.Strikeout = false;
    font.Subscript = font.Superscript = false;
    font.Color = clBlack;
    font.Pitch = TFontPitch::fpDefault;
    font.CharSet = DEFAULT_CHARSET;
    font.Rotation = 0;
    font.Width = 0;
    font.Align = faBaseline;
    break;
  case 'S': font.Subscript = Flag(param); break;
  case 'U': font.Underline = Flag(param); break;
  case 'Z':
    font.Size = RptfToFloat(param);
    // Size and Height describe the same font size, so they must change together.
    font.Height = TBaseReport::PointsToInches(font.Size);
    break;
  default: break;
  }
}

// Font commands gather in a copy that reaches the report once, after the last command. Link
// commands act at once, while the report still has its earlier font.
void ApplyRptfCommands(TBaseReport& report, const QString& codes) {
  TSaveFont font = report.GetBaseFont();
  ForEachRptfCommand(codes, [&](QChar command, const QString& param) {
    if (command != QLatin1Char('A')) ApplyRptfToFont(font, command, param);
    else if (param.isEmpty()) report.EndLink();
    else report.StartLink(param);
    return true;
  });
  report.SetBaseFont(font);
  // The width is set separately when SetBaseFont has not taken it over.
  if (report.GetBaseFont().Width != font.Width) report.SetFontWidth(report.XI2U(font.Width));
}

QString NextRptfRun(TBaseReport& report, const QString& text, int& pos) {
  QString plain;
  QString codes;
  SplitRptfText(text, pos, plain, codes);
  if (!codes.isEmpty()) ApplyRptfCommands(report, codes);
  return plain;
}

// Counts the characters outside code blocks. A suffix with no open block counts as text, and an
// unclosed block hides everything after it.
int RptfBufLength(const QChar* buffer, int count) {
  int length = 0;
  bool inBlock = false;
  for (int i = 0; i < count; ++i) {
    if (buffer[i] == RPTFPrefix) inBlock = true;
    else if (inBlock) inBlock = buffer[i] != RPTFSuffix;
    else ++length;
  }
  return length;
}

int RptfTextLength(const QString& text) { return RptfBufLength(text.constData(), int(text.size())); }

TFormatState NewFormatState() { return TFormatState{}; }

void ApplyRptfToFormatState(TFormatState& state, const QString& codes) {
  ForEachRptfCommand(codes, [&](QChar command, const QString& param) {
    TFormatStyle& style = state.Style;
    switch (command.unicode()) {
    case 'B': style.Bold = Flag(param); break;
    case 'C': style.Color = RptfToInt(param); break;
    case 'F': state.Para.FirstIndent = RptfToFloat(param); break;
    case 'G': state.Para.RightIndent = RptfToFloat(param); break;
    case 'H': ParsePitch(param, style.Pitch); break;
    case 'I': style.Italic = Flag(param); break;
    case 'J': ParseJustify(param, state.Para.Justify); break;
    case 'K': style.Strikeout = Flag(param); break;
    case 'L': state.Para.LeftIndent = RptfToFloat(param); break;
    case 'N': state.Name = param; break;
    case 'P': style.Superscript = Flag(param); break;
    case 'R': {
      // A fresh default state that keeps its place in a stack of states.
      TFormatState* prev = state.Prev;
      state = NewFormatState();
      state.Prev = prev;
      break;
    }
    // Resets the style only; name, size and paragraph settings stay, unlike with R.
    case 'r': {
      const TFormatStyle defaults;
      style = defaults;
      break;
    }
    case 'S': style.Subscript = Flag(param); break;
    case 'U': style.Underline = Flag(param); break;
    case 'Z': state.Size = RptfToFloat(param); break;
    default: break;
    }
    return true;
  });
}

// The first command opens the block and later ones follow a separator. The suffix is left to the
// caller.
void AppendRptfCommand(QString& codes, const QString& command) {
  codes += codes.isEmpty() ? RPTFPrefix : RPTFSeparator;
  codes += command;
}

// Appends a command for each compared setting that differs, without closing the block. Going from
// size 10 to bold size 12 gives the prefix, Z12, a separator and B1.
QString FormatStateDiffToRptf(QString& codes, const TFormatState& from, const TFormatState& to) {
  auto flag = [&](char letter, bool a, bool b) {
    if (a != b) AppendRptfCommand(codes, QString(QLatin1Char(letter)) + (b ? u'1' : u'0'));
  };
  if (from.Para.FirstIndent != to.Para.FirstIndent)
    AppendRptfCommand(codes, QLatin1Char('F') + Shortest(to.Para.FirstIndent));
  if (from.Para.LeftIndent != to.Para.LeftIndent)
    AppendRptfCommand(codes, QLatin1Char('L') + Shortest(to.Para.LeftIndent));
  if (from.Para.RightIndent != to.Para.RightIndent)
    AppendRptfCommand(codes, QLatin1Char('G') + Shortest(to.Para.RightIndent));
  // Names that differ only in case count as the same font.
  if (from.Name.compare(to.Name, Qt::CaseInsensitive) != 0)
    AppendRptfCommand(codes, QLatin1Char('N') + to.Name);
  if (from.Size != to.Size) AppendRptfCommand(codes, QLatin1Char('Z') + Shortest(to.Size));
  flag('B', from.Style.Bold, to.Style.Bold);
  flag('I', from.Style.Italic, to.Style.Italic);
  flag('U', from.Style.Underline, to.Style.Underline);
  flag('K', from.Style.Strikeout, to.Style.Strikeout);
  flag('S', from.Style.Subscript, to.Style.Subscript);
  flag('P', from.Style.Superscript, to.Style.Superscript);
  if (from.Style.Color != to.Style.Color)
    AppendRptfCommand(codes, QLatin1Char('C') + QString::number(to.Style.Color));
  if (from.Para.Justify != to.Para.Justify) {
    // Indexed by the enum value, so the letters must keep the order of TPrintJustify and match
    // those ParseJustify reads.
    static constexpr char Letters[] = {'C', 'L', 'R', 'B'};
    AppendRptfCommand(codes, QStringLiteral("J") + QLatin1Char(Letters[to.Para.Justify]));
  }
  return codes;
}

// Starts with R, so the differences from a new state are enough and earlier formatting has no
// influence.
QString FormatStateToRptf(const TFormatState& state) {
  QString codes = QString(RPTFPrefix) + QLatin1Char('R');
  FormatStateDiffToRptf(codes, NewFormatState(), state);
  codes += RPTFSuffix;
  return codes;
}

// Returns the end position in device pixels, not the width added. Tab stops are counted from 0
// rather than from x, so a line measured in several runs must pass each result on.
int TabbedTextExtent(TBaseReport& report, const QString& text, int x) {
  const int step = RoundHalfEven(report.XU2I(report.FixedTabWidth) * report.XDPI());
  TRPBaseDevice& device = report.Device();
  // Summed wide and saturated: long runs in huge fonts must not overflow.
  std::int64_t end = x;
  qsizetype start = 0;
  for (qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0;
       tab = text.indexOf(QLatin1Char('\t'), start)) {
    if (tab > start) end += device.TextWidth(text.mid(start, tab - start));
    // Rounds up to a multiple of step: with step 50, 120 becomes 150 and 100 stays 100, while 0 or
    // less goes to the first stop. With no positive step a tab adds nothing.
    if (step > 0) end = end <= 0 ? step : (end + step - 1) / step * step;
    start = tab + 1;
  }
  if (start < text.size()) end += device.TextWidth(text.mid(start));
  return int(std::clamp<std::int64_t>(end, INT_MIN, INT_MAX));
}

int RptfTextExtent(TBaseReport& report, const QString& text) {
  report.PushFont();
  int x = 0;
  int pos = 1;
  try {
    while (pos <= text.size()) {
      const QString run = NextRptfRun(report, text, pos);
      if (run.isEmpty()) continue;
      // Selected for each run, because its codes may have changed the font that TextWidth measures
      // with.
      report.SelectRPFont();
      x = TabbedTextExtent(report, run, x);
      report.SelectCanvasFont();
    }
  } catch (...) {
    report.PopFont();
    throw;
  }
  report.PopFont();
  // Empty text, or text made only of codes, still measures 1.
  return std::max(x, 1);
}

double RptfMaxFontHeight(TBaseReport& report, const QString& text) {
  report.PushFont();
  double largest = 0;
  bool anyRun = false;
  int pos = 1;
  try {
    while (pos <= text.size()) {
      NextRptfRun(report, text, pos);
      anyRun = true;
      // Read after the run's codes are applied, so the starting font counts only if the text
      // begins with plain characters, while codes at the very end count even with no text after
      // them.
      largest = std::max(largest, report.FontHeight());
    }
    if (!anyRun) largest = report.FontHeight();
  } catch (...) {
    report.PopFont();
    throw;
  }
  report.PopFont();
  return largest;
}

// The first J decides, and an R before it changes the starting value to left. With right as
// default, R then JB gives block, R alone gives left, and neither gives right.
TPrintJustify RptfParaJustify(const QString& text, TPrintJustify defaultJustify) {
  TPrintJustify result = defaultJustify;
  ForEachRptfCommand(text, [&](QChar command, const QString& param) {
    if (command == QLatin1Char('R')) result = pjLeft;
    if (command != QLatin1Char('J')) return true;
    ParseJustify(param, result);
    return false;
  });
  return result;
}

} // namespace qx
