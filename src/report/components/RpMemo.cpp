/*
 * Keeps a text as plain characters plus a list of format items sorted by position, and breaks it
 * into printable lines on demand. Loading separates the codes from the characters; editing shifts
 * the items along with the text. Layout runs from NextLine through BuildLine to GetWord, which
 * advances FPos and the two flags for a new line and a new paragraph. Those three values form the
 * layout state: look-ahead methods save it, lay out lines for real and put it back, while printing
 * leaves it at the first unprinted character.
 */
#include "report/components/RpMemo.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpRPTF.h"

#include "platform/sys/Exception.h"
#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qx {

namespace {

// The longest word, leading blanks included, and the longest text Text answers.
constexpr int MaxWordLength = 65520;
constexpr int MaxTextLength = 65520;

// Blanks between words: the Unicode space separators and the tab.
bool IsSeparator(QChar c) {
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool IsParagraphEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

QChar SearchChar(QChar c, bool caseMatters) { return caseMatters ? c : c.toUpper(); }

// Text after an optional byte-order mark; without one the bytes are Windows-1252.
QString DecodeText(const QByteArray& bytes) {
  struct Mark {
    const char* Bytes;
    QStringDecoder::Encoding Encoding;
  };
  // None of the marks contains a zero byte, so they work as C strings for startsWith and qstrlen.
  static constexpr Mark Marks[] = {{"\xEF\xBB\xBF", QStringDecoder::Utf8},
                                   {"\xFF\xFE", QStringDecoder::Utf16LE},
                                   {"\xFE\xFF", QStringDecoder::Utf16BE}};
  for (const Mark& mark : Marks) {
    if (!bytes.startsWith(mark.Bytes)) continue;
    QStringDecoder decoder(mark.Encoding, QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(bytes).sliced(qsizetype(qstrlen(mark.Bytes))));
  }
  return FromWin1252(bytes);
}

} // namespace

void TRPTFItem::AddRPTF(const QString& value) {
  if (Data.isEmpty()) {
    Data = value;
    return;
  }
  // Joins two blocks into one: the closing character of the old block goes and the opening
  // character of the new one becomes a separator, so the closing character of the new block ends
  // both.
  if (Data.endsWith(RPTFSuffix)) Data.chop(1);
  QString block = value;
  if (block.startsWith(RPTFPrefix)) block[0] = RPTFSeparator;
  Data += block;
}

TMemoBuf::TMemoBuf() = default;

// ---- Text and loading ----

QString TMemoBuf::Text() const { return FBuffer.left(MaxTextLength); }

void TMemoBuf::SetText(const QString& value) {
  if (!value.isEmpty()) {
    // A non-empty load leaves FPos where it was, capped to the new size; Reset is what returns
    // layout to the start.
    SetData(value.constData(), int(value.size()));
    return;
  }
  FBuffer.clear();
  FBuffer.squeeze();
  FMaxSize = 0;
  FRPTFList.clear();
  FPos = 0;
}

void TMemoBuf::SetRTFText(const QString& value) {
  ReadRTF = true;
  SetText(value);
}

void TMemoBuf::SetData(const QChar* buffer, int length) {
  // SetRTF converts the text and calls back here with the flag cleared.
  if (ReadRTF) {
    SetRTF(buffer, length);
    return;
  }
  // The visible text is built in a local string and assigned at the end, so the source may point
  // into FBuffer itself.
  FRPTFList.clear();
  QString text;
  if (!FProcessRPTF) {
    text = QString(buffer, length);
  } else {
    text.reserve(length);
    int i = 0;
    while (i < length) {
      if (buffer[i] != RPTFPrefix) {
        text += buffer[i++];
        continue;
      }
      // A block runs through the next closing character; an unclosed one to the end.
      int close = i;
      while (close < length && buffer[close] != RPTFSuffix) ++close;
      QString block(buffer + i, std::min(close + 1, length) - i);
      if (close == length) block += RPTFSuffix;
      // The anchor is the count of visible characters so far: a block between ab and cd is stored
      // at position 2 of abcd. Blocks that follow each other directly share a position and are
      // merged.
      AddRPTFItem(block, int(text.size()));
      i = close + 1;
    }
  }
  FBuffer = text;
  FBuffer.squeeze();
  FMaxSize = Size();
  FPos = std::min(FPos, Size());
}

void TMemoBuf::SetRTF(const QChar* buffer, int length) {
  // Must be cleared before SetData is called, or the two methods would call each other without
  // end.
  ReadRTF = false;
  const QString codes = RtfToRptf(QString(buffer, length));
  SetData(codes.constData(), int(codes.size()));
}

void TMemoBuf::LoadFromStream(QIODevice& stream, qint64 count) {
  if (!stream.isReadable()) throw EInOutError(QStringLiteral("Stream read error"));
  // A seekable stream is asked for its remainder, so the length check below also covers reading to
  // the end. A sequential stream has no known size and is read with readAll, without that check.
  if (count <= 0 && !stream.isSequential()) count = stream.size() - stream.pos();
  const QByteArray bytes = count > 0 ? stream.read(count) : stream.readAll();
  if (count > 0 && bytes.size() != count) throw EInOutError(QStringLiteral("Stream read error"));
  SetText(DecodeText(bytes));
}

void TMemoBuf::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  LoadFromStream(file);
}

void TMemoBuf::RTFLoadFromStream(QIODevice& stream, qint64 count) {
  // SetData consumes the flag at the end of the load, so it has to be set before the stream is
  // read.
  ReadRTF = true;
  LoadFromStream(stream, count);
}

void TMemoBuf::RTFLoadFromFile(const QString& fileName) {
  ReadRTF = true;
  LoadFromFile(fileName);
}

void TMemoBuf::SaveToStream(QIODevice& stream) const {
  QByteArray bytes;
  bytes.reserve(FBuffer.size() * 2);
  for (QChar c : FBuffer) {
    // Writing the low byte first by hand gives the same byte order on each platform.
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  if (stream.write(bytes) != bytes.size()) throw EInOutError(QStringLiteral("Stream write error"));
}

void TMemoBuf::SetSize(int value) {
  value = std::max(value, 0);
  if (value > FMaxSize) SetMaxSize(value);
  // Growing fills the new places with null characters; shrinking drops the tail.
  FBuffer.resize(value, QChar(0));
  FPos = std::min(FPos, value);
}

void TMemoBuf::SetMaxSize(int value) {
  const std::int64_t step = std::max(FBufferInc, 1);
  // Rounds up to a multiple of the increment: 300 with an increment of 256 gives (300 + 255) / 256
  // = 2 steps, so 512. The sum is done in 64 bits because it can pass INT_MAX, and an increment
  // below 1 counts as 1.
  const std::int64_t rounded = (std::int64_t(std::max(value, 0)) + step - 1) / step * step;
  FMaxSize = int(std::min<std::int64_t>(rounded, INT_MAX));
  // A maximum below the current size cuts the text.
  if (Size() > FMaxSize) FBuffer.truncate(FMaxSize);
  FBuffer.reserve(FMaxSize);
  FPos = std::min(FPos, Size());
}

void TMemoBuf::SetPos(int value) { FPos = std::clamp(value, 0, Size()); }

void TMemoBuf::Reserve(int needed) {
  // Grows the maximum but never lowers it, since SetMaxSize would cut the text.
  if (needed > FMaxSize) SetMaxSize(needed);
}

// ---- State ----

void TMemoBuf::Reset() { SetState({0, true, true}); }

// There is one slot, so a second save overwrites the first.
void TMemoBuf::SaveState() { FSavedState = State(); }

void TMemoBuf::RestoreState() { SetState(FSavedState); }

void TMemoBuf::SetState(const LayoutState& state) {
  // The position is not clamped here; Empty and GetWord treat one at or past the end as the end of
  // the text.
  FPos = state.Pos;
  FNewParagraph = state.NewParagraph;
  NewLine = state.NewLine;
}

// ---- Editing ----

void TMemoBuf::ShiftItems(int from, int delta) {
  for (TRPTFItem& item : FRPTFList)
    if (item.Pos >= from) item.Pos += delta;
}

void TMemoBuf::Insert(int pos, const QString& text) {
  if (text.isEmpty()) return;
  pos = std::clamp(pos, 0, Size());
  // With an item at 4, inserting three characters at 4 moves the item to 7. FPos itself does not
  // follow the insertion.
  ShiftItems(pos, int(text.size()));
  Reserve(Size() + int(text.size()));
  FBuffer.insert(pos, text);
}

void TMemoBuf::Delete(int pos, int length) {
  if (pos < 0 || pos >= Size() || length <= 0) return;
  length = std::min(length, Size() - pos);
  const int end = pos + length;
  if (HasRPTF()) {
    // The format of the text after the range is pinned to its first character, so that
    // removing the codes inside the range leaves it as it was.
    ReplaceRPTF = true;
    AddRPTFItem(FormatStateToRptf(FormatStateAt(end)), end);
    // The range is half open, which spares the item just pinned at end; the shift below then
    // brings it to pos. Deleting 3 characters at 2 pins the format at 5 and moves it to 2.
    std::erase_if(FRPTFList, [&](const TRPTFItem& item) { return item.Pos >= pos && item.Pos < end; });
    ShiftItems(end, -length);
  }
  FBuffer.remove(pos, length);
  FPos = std::min(FPos, Size());
}

void TMemoBuf::InsertMemoBuf(int pos, const TMemoBuf& other) {
  pos = std::clamp(pos, 0, Size());
  // Text and items are copied first because other may be this same buffer, whose items change
  // below.
  const QString text = other.FBuffer;
  const std::vector<TRPTFItem> items = other.FRPTFList;
  const int count = int(text.size());
  // Has to be taken before the items shift. Without items in the other buffer nothing needs
  // restoring, and the inserted text runs on in the format before it.
  const QString restore = items.empty() ? QString() : FormatStateToRptf(FormatStateAt(pos));
  ShiftItems(pos, count);
  for (const TRPTFItem& item : items) AddRPTFItem(item.Data, item.Pos + pos);
  // Added last, so that it wins over codes the inserted text ends with.
  AddRPTFItem(restore, pos + count);
  Reserve(Size() + count);
  FBuffer.insert(pos, text);
}

// ---- Searching ----

bool TMemoBuf::SearchFirst(const QString& searchText, bool caseMatters) {
  FCaseMatters = caseMatters;
  // The search text is folded once here and each buffer character as it is compared; folding goes
  // character by character, so the length stays the same.
  FSearchText.resize(searchText.size());
  std::transform(searchText.begin(), searchText.end(), FSearchText.begin(),
                 [&](QChar c) { return SearchChar(c, caseMatters); });
  return SearchFrom(0);
}

// Starts one character after the current position, so overlapping matches are found: aa occurs in
// aaa at 0 and at 1. Moving Pos between calls moves the search as well.
bool TMemoBuf::SearchNext() { return SearchFrom(FPos + 1); }

bool TMemoBuf::SearchFrom(int start) {
  // An empty search text matches nothing: replacing it would never end.
  const int length = int(FSearchText.size());
  if (length == 0) return false;
  // A search text longer than the buffer makes the upper bound negative and the loop does not run.
  // Without a match FPos stays unchanged.
  for (int at = std::max(start, 0); at <= Size() - length; ++at) {
    int i = 0;
    while (i < length && SearchChar(FBuffer[at + i], FCaseMatters) == FSearchText[i]) ++i;
    if (i == length) {
      FPos = at;
      return true;
    }
  }
  return false;
}

void TMemoBuf::ReplaceAll(const QString& searchText, const QString& replaceText, bool caseMatters) {
  const int savedPos = FPos;
  for (bool found = SearchFirst(searchText, caseMatters); found; found = SearchNext()) {
    const int at = FPos;
    // Holds the format at the first matched character, which the replacement takes over. It must
    // be read before Delete, which removes the items inside the match.
    const QString codes = HasRPTF() ? FormatStateToRptf(FormatStateAt(at)) : QString();
    Delete(at, int(FSearchText.size()));
    Insert(at, replaceText);
    if (!codes.isEmpty()) {
      ReplaceRPTF = true;
      AddRPTFItem(codes, at);
    }
    // The search goes on after the replacement.
    FPos = at + int(replaceText.size()) - 1;
  }
  // The text may have become shorter than the saved position.
  FPos = std::min(savedPos, Size());
}

// ---- Snapshot ----

void TMemoBuf::SaveBuffer() { FSaved = SavedBuffer{FBuffer, FRPTFList}; }

void TMemoBuf::RestoreBuffer() {
  // The snapshot is kept after restoring, so it can be restored repeatedly until FreeSaved drops
  // it.
  if (!FSaved) return;
  FBuffer = FSaved->Text;
  FRPTFList = FSaved->Items;
  Reserve(Size());
  // The old position belongs to the replaced text, so layout starts again from the beginning.
  Reset();
}

void TMemoBuf::FreeSaved() { FSaved.reset(); }

// ---- Format items ----

void TMemoBuf::AddRPTFItem(const QString& codes, int pos) {
  const bool replace = ReplaceRPTF;
  // Cleared before the test for empty codes, so that a call adding nothing cannot leave the flag
  // to a later one.
  ReplaceRPTF = false;
  if (codes.isEmpty()) return;
  // Keeps the list sorted with one item per position; FormatStateAt and InsertRPTF both stop early
  // on the strength of that order.
  const auto at = std::lower_bound(FRPTFList.begin(), FRPTFList.end(), pos,
                                   [](const TRPTFItem& item, int p) { return item.Pos < p; });
  if (at == FRPTFList.end() || at->Pos != pos) {
    FRPTFList.insert(at, TRPTFItem{codes, pos});
  } else if (replace) {
    at->SetRPTF(codes);
  } else {
    at->AddRPTF(codes);
  }
}

TFormatState TMemoBuf::FormatStateAt(int pos) const {
  // Codes build on each other, so the format is found by replaying them from the start of the
  // text, up to and including an item at pos itself.
  TFormatState state = NewFormatState();
  for (const TRPTFItem& item : FRPTFList) {
    if (item.Pos > pos) break;
    ApplyRptfToFormatState(state, item.Data);
  }
  return state;
}

QString TMemoBuf::InsertRPTF(const QString& raw, int start) const {
  QString result = raw;
  const int last = start + int(raw.size()) - 1;
  // Working from the back keeps the offsets still to come valid. For four characters starting at
  // 10 and items at 12 and 8, the codes go in at offset 2 and then at 0.
  for (auto item = FRPTFList.rbegin(); item != FRPTFList.rend(); ++item) {
    if (item->Pos > last) continue;
    result.insert(std::max(item->Pos - start, 0), item->Data);
    // The nearest item at or before start goes to the front and ends the walk; the prefix in
    // BuildLine carries the format in force where the line begins.
    if (item->Pos <= start) break;
  }
  return result;
}

// ---- Layout ----

TBaseReport& TMemoBuf::Report() const {
  if (!BaseReport) RaiseReportError(Trans(QStringLiteral("TMemoBuf.BaseReport not assigned.")));
  return *BaseReport;
}

// A word consists of the blanks before it and the characters up to the next space, so joining
// words in order gives back the buffer text unchanged.
TMemoBuf::Word TMemoBuf::GetWord() {
  Word word;
  word.Start = FPos;
  const int size = Size();
  if (FPos >= size) return word;
  int p = FPos;
  while (p < size && IsSeparator(FBuffer[p])) ++p;
  if (NewLine) {
    // A wrapped line drops the blanks it starts with; a paragraph keeps its indent.
    if (!FNewParagraph && !KeepSpaces) word.Start = p;
    // Cleared after the first word, so blanks further along the line are kept.
    FNewParagraph = false;
    NewLine = false;
  }
  if (p < size && IsParagraphEnd(FBuffer[p])) {
    // A carriage return with a line feed counts as one paragraph end, either of them alone as one
    // too. Blanks just before the mark are skipped with it.
    if (FBuffer[p] == QLatin1Char('\r') && p + 1 < size && FBuffer[p + 1] == QLatin1Char('\n')) ++p;
    FPos = p + 1;
    FNewParagraph = true;
    word.ParagraphMark = true;
    word.Text = QStringLiteral("\r");
    return word;
  }
  const int limit = std::min(size, word.Start + MaxWordLength);
  int end = std::min(p, limit);
  while (end < limit && !FBuffer[end].isSpace()) ++end;
  word.Text = FBuffer.mid(word.Start, end - word.Start);
  FPos = end;
  return word;
}

int TMemoBuf::Measure(const QString& text) const {
  TBaseReport& report = Report();
  // Text holding codes needs the extent function that understands them; otherwise the codes would
  // be measured as characters.
  return text.contains(RPTFPrefix) ? RptfTextExtent(report, text) : TabbedTextExtent(report, text, 0);
}

// Adds words until the next one would pass width, given in device dots. Sets eol when a paragraph
// mark or the end of the text closes the line, and leaves FPos at the start of the next one.
QString TMemoBuf::BuildLine(int width, bool& eol) {
  eol = false;
  NewLine = true;
  LeftIndent = 0;
  RightIndent = 0;
  QString prefix;
  if (HasRPTF()) {
    const TFormatState state = FormatStateAt(FPos);
    prefix = FormatStateToRptf(state);
    // FNewParagraph has to be read here, because the first GetWord call clears it.
    LeftIndent = state.Para.LeftIndent + (FNewParagraph ? state.Para.FirstIndent : 0);
    RightIndent = state.Para.RightIndent;
    const int dpi = Report().XDPI();
    // Indents are in inches and width in dots: at 600 dpi, 3000 dots with two indents of 0.5 leave
    // 2400. The result never drops below one inch.
    width = std::max(width - RoundHalfEven((LeftIndent + RightIndent) * dpi), dpi);
  }
  QString line;
  int rawStart = -1;
  for (;;) {
    const int wordPos = FPos;
    const Word word = GetWord();
    if (word.Text.isEmpty() || word.ParagraphMark) {
      eol = true;
      return line.isEmpty() ? prefix : line;
    }
    if (rawStart < 0) rawStart = word.Start;
    // The line is cut from the buffer afresh and measured whole for each added word, so that tabs
    // and codes count as they will print.
    const QString candidate = prefix + InsertRPTF(FBuffer.mid(rawStart, FPos - rawStart), rawStart);
    if (Measure(candidate) <= width) {
      line = candidate;
      continue;
    }
    // Puts the word back. With FNewParagraph cleared by now, the next line drops the blanks in
    // front of it unless KeepSpaces is set.
    FPos = wordPos;
    if (!line.isEmpty()) return line;

    // The word alone is wider than the line: take what fits of it, character by character.
    // The first character is taken even when it does not fit (it prints clipped), so
    // that every line moves on through the text.
    FPos = word.Start;
    const int wordEnd = word.Start + int(word.Text.size());
    line = prefix;
    for (int taken = 1; FPos < wordEnd; ++taken) {
      const QString next = prefix + InsertRPTF(FBuffer.mid(word.Start, taken), word.Start);
      const int measure = Measure(next);
      if (measure > width && taken > 1) break;
      ++FPos;
      // A single space taken alone is passed over but not printed.
      const bool oneSpace = taken == 1 && FBuffer[word.Start] == QLatin1Char(' ');
      line = oneSpace ? prefix : next;
      if (measure >= width) break;
    }
    return line;
  }
}

QString TMemoBuf::NextLine(bool& eol) {
  TBaseReport& report = Report();
  // Both edge dots belong to the line, hence the added one.
  const int width = report.XU2D(PrintEnd) - report.XU2D(PrintStart) + 1;
  QString line;
  report.SelectRPFont();
  RunRestoring([&] { line = BuildLine(width, eol); }, [&] { report.SelectCanvasFont(); });
  return line;
}

QString TMemoBuf::GetNextLine(bool& eol) { return NextLine(eol); }

int TMemoBuf::MemoLinesLeft() {
  Report();  // refuses a missing composer also for an empty text
  // Counting lays out the remaining text for real, so the state is saved and put back even when a
  // line raises.
  const LayoutState saved = State();
  int count = 0;
  RunRestoring(
      [&] {
        bool eol = false;
        for (; !Empty(); ++count) NextLine(eol);
      },
      [&] { SetState(saved); });
  return count;
}

bool TMemoBuf::FontSizedLines() const {
  return HasRPTF() && Report().LineHeightMethod() == lhmFont;
}

double TMemoBuf::LineFontHeight(const QString& line) const { return RptfMaxFontHeight(Report(), line); }

void TMemoBuf::Advance(bool newParagraph) {
  if (newParagraph || HardLines)
    Report().NewLine();
  else
    Report().SoftLine();
}

// A count of 0 prints to the end of the text and a negative one prints nothing. A positive count
// is carried out in full, with empty lines once the text has run out.
double TMemoBuf::PrintLines(int lines, bool printTabs) {
  TBaseReport& report = Report();
  if (lines < 0) return 0;
  QString tabs;
  if (printTabs)
    for (int stop = 1; report.GetTab(stop); ++stop) tabs += QLatin1Char('\t');
  if (PrintStart >= PrintEnd)
    RaiseReportError(Trans(QStringLiteral("TMemoBuf.PrintEnd must be greater than TMemoBuf.PrintStart")));

  const bool heightLimited = FMaxHeight > 0;
  const bool fontSized = FontSizedLines();
  double printed = 0;
  for (int i = 0; lines > 0 ? i < lines : !Empty(); ++i) {
    // Serves two purposes: undoing a line that turns out too tall, and telling whether this line
    // opened a paragraph.
    const LayoutState before = State();
    bool eol = false;
    const QString line = NextLine(eol);
    if (fontSized) {
      const double h = LineFontHeight(line);
      if (heightLimited) {
        // FMaxHeight is used up as a running budget, at 1.2 times the largest font height per
        // line. The small tolerance below lets a line through that misses by rounding alone.
        FMaxHeight -= h * 1.2;
        if (FMaxHeight + 0.001 < 0) {
          SetState(before);
          break;
        }
      }
      // The step to a new line comes before each line but the first; the one after the last line
      // is left to the end of the method.
      if (i > 0) Advance(before.NewParagraph);
      report.SetFontHeight(h);
      printed += h;
      report.AdjustLine();
    } else {
      if (i > 0) Advance(before.NewParagraph);
      printed += report.LineHeight();
    }
    if (!tabs.isEmpty()) report.Print(tabs);
    // Codes in the line can change the justification, and the new value stays in force for the
    // lines that follow.
    if (HasRPTF()) Justify = RptfParaJustify(line, Justify);
    // The last line of a block-justified paragraph is set left, so that a few words are not
    // stretched across the full width.
    const TPrintJustify justify = Justify == pjBlock && eol ? pjLeft : Justify;
    // The column offset puts the text into the composer's current column.
    const double x = report.XU2I(PrintStart + report.ColumnStart() - report.SectionLeft()) + LeftIndent;
    const double width = report.XU2I(PrintEnd - PrintStart) - (LeftIndent + RightIndent);
    report.PrintJustify(line, x, justify, 0, width);
  }
  // By now FNewParagraph tells whether the last line ended at a paragraph mark; the end of the
  // text counts as a paragraph end too.
  if (!FNoNewLine) Advance(FNewParagraph || Empty());
  return printed;
}

double TMemoBuf::PrintHeight(double height, bool printTabs) {
  TBaseReport& report = Report();
  report.AdjustLine();
  double printed = 0;
  if (FontSizedLines()) {
    // A height of 0 would read as no limit at all.
    if (height <= 0) return 0;
    FMaxHeight = height;
    // The limit goes back to 0 afterwards, so that a later direct call of PrintLines is not
    // limited by it.
    RunRestoring([&] { printed = PrintLines(0, printTabs); }, [&] { FMaxHeight = 0; });
    return printed;
  }
  FMaxHeight = 0;
  const double lineHeight = report.LineHeight();
  if (lineHeight <= 0) return 0;
  // The small addition keeps a quotient such as 3.999999 from losing a line, and the upper bound
  // keeps the conversion to int in range.
  const double fit = std::min(height / lineHeight + 0.00001, double(INT_MAX));
  // No line fits: a count of 0 would print the whole text.
  if (fit < 1) return 0;
  return PrintLines(int(fit), printTabs);
}

double TMemoBuf::ConstrainHeightLeft(double constraint) {
  TBaseReport& report = Report();
  if (!FontSizedLines()) {
    const double lineHeight = report.LineHeight();
    const double height = MemoLinesLeft() * lineHeight;
    if (height <= constraint || lineHeight <= 0) return height;
    // Ten lines of 0.2 need 2.0; under a constraint of 1.5 seven of them fit, which answers 1.4.
    // The test above has already ruled out dividing by zero.
    return std::floor(constraint / lineHeight) * lineHeight;
  }
  const LayoutState saved = State();
  double height = 0;
  RunRestoring(
      [&] {
        bool eol = false;
        while (!Empty()) {
          // Uses the same factor of 1.2 as the budget in PrintLines, so both count a line's height
          // alike.
          const double next = height + LineFontHeight(NextLine(eol)) * 1.2;
          if (next > constraint) break;
          height = next;
        }
      },
      [&] { SetState(saved); });
  return height;
}

} // namespace qx
