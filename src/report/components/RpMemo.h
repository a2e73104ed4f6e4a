#pragma once
// The memo buffer: a block of text printed onto a page composer as wrapped lines, a part at
// a time. It breaks the text into lines that fit between PrintStart and PrintEnd, prints as
// many as asked for or as fit into a height, and keeps its place so that the rest prints
// later (next page, next column).
//
// In-band format codes (RPTF) in loaded text are taken out of the visible characters and
// kept as items anchored before the character they apply to; rich text is converted to
// RPTF on loading. Each printed line carries the codes that rebuild its format.

#include "report/engine/composer/RpMemoBuf.h"

#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace qx {

// Format codes that apply before the buffer character at Pos.
struct TRPTFItem {
  QString Data;  // one or more closed code blocks
  int Pos = 0;
  void SetRPTF(const QString& value) { Data = value; }
  // Merges a further code block into the item's one block.
  void AddRPTF(const QString& value);
};

class TMemoBuf : public TBaseMemoBuf {
public:
  TMemoBuf();

  // ---- Text and loading ----
  // The visible characters (at most 65520 of them).
  QString Text() const;
  // Loads plain text (its code blocks become items when ProcessRPTF is on); empty clears.
  void SetText(const QString& value);
  // Loads rich text; an empty value clears and leaves the next load reading rich text.
  void SetRTFText(const QString& value);
  void SetData(const QChar* buffer, int length);
  void SetRTF(const QChar* buffer, int length);
  // Reads count bytes (0: the rest of the stream); a byte-order mark picks UTF-8 or UTF-16,
  // else the bytes are Windows-1252. EInOutError when the stream runs short.
  void LoadFromStream(QIODevice& stream, qint64 count = 0);
  void LoadFromFile(const QString& fileName);
  void RTFLoadFromStream(QIODevice& stream, qint64 count = 0);
  void RTFLoadFromFile(const QString& fileName);
  // The visible characters as UTF-16LE, without mark and without format items.
  void SaveToStream(QIODevice& stream) const;

  int Size() const { return int(FBuffer.size()); }
  void SetSize(int value);
  int MaxSize() const { return FMaxSize; }
  void SetMaxSize(int value);
  int Pos() const { return FPos; }
  void SetPos(int value);
  const QChar* Buffer() const { return FBuffer.constData(); }
  bool NoNewLine() const { return FNoNewLine; }
  void SetNoNewLine(bool value) { FNoNewLine = value; }
  bool NoCRLF() const { return FNoNewLine; }
  void SetNoCRLF(bool value) { FNoNewLine = value; }
  int BufferInc() const { return FBufferInc; }
  void SetBufferInc(int value) { FBufferInc = value; }
  bool ProcessRPTF() const { return FProcessRPTF; }
  void SetProcessRPTF(bool value) { FProcessRPTF = value; }
  bool NewParagraph() const { return FNewParagraph; }

  // ---- State ----
  void Reset();
  void SaveState();
  void RestoreState();
  bool Empty() const { return FBuffer.isEmpty() || FPos >= Size(); }
  bool HasRPTF() const { return !FRPTFList.empty(); }

  // ---- Editing ----
  void Insert(int pos, const QString& text);
  void Append(const QString& text) { Insert(Size(), text); }
  // Removes length characters at pos; with items the format that followed the range stays.
  void Delete(int pos, int length);
  void InsertMemoBuf(int pos, const TMemoBuf& other);
  void AppendMemoBuf(const TMemoBuf& other) { InsertMemoBuf(Size(), other); }

  // ---- Searching: a match moves Pos to its start ----
  bool SearchFirst(const QString& searchText, bool caseMatters);
  bool SearchNext();
  // Replaces every match, continuing after each replacement; Pos stays where it was.
  void ReplaceAll(const QString& searchText, const QString& replaceText, bool caseMatters);

  // ---- Snapshot of text and items ----
  void SaveBuffer();
  void RestoreBuffer();
  void FreeSaved();

  // ---- Format items ----
  // Adds codes before the character at pos; at an occupied position they merge into the
  // item there, or replace its codes once ReplaceRPTF is set (which each call clears).
  void AddRPTFItem(const QString& codes, int pos);
  bool ReplaceRPTF = false;
  bool ReadRTF = false;  // the next load is rich text

  // ---- Layout and printing ----
  QString GetNextLine(bool& eol) override;
  int MemoLinesLeft() override;
  double PrintLines(int lines, bool printTabs) override;
  // Prints the lines that fit into the height (report units); answers the height printed.
  double PrintHeight(double height, bool printTabs);
  // Height the rest of the text needs, at most the constraint (whole lines only).
  double ConstrainHeightLeft(double constraint);
  double MemoHeightLeft() { return ConstrainHeightLeft(99999999); }

private:
  struct Word {
    QString Text;  // empty at the end of the text
    int Start = 0; // buffer position of its first kept character
    bool ParagraphMark = false;
  };
  struct SavedBuffer {
    QString Text;
    std::vector<TRPTFItem> Items;
  };
  // Where layout stands: what SaveState keeps, and what look-ahead puts back.
  struct LayoutState {
    int Pos = 0;
    bool NewParagraph = true;
    bool NewLine = true;
  };

  // The composer; EReportPrinter when none is assigned.
  TBaseReport& Report() const;
  LayoutState State() const { return {FPos, FNewParagraph, NewLine}; }
  void SetState(const LayoutState& state);
  void Reserve(int needed);
  void ShiftItems(int from, int delta);
  TFormatState FormatStateAt(int pos) const;
  QString InsertRPTF(const QString& raw, int start) const;
  Word GetWord();
  QString BuildLine(int width, bool& eol);
  // Builds the next line with the report font selected for measuring.
  QString NextLine(bool& eol);
  int Measure(const QString& text) const;
  // Lines that take their height from their largest font.
  bool FontSizedLines() const;
  double LineFontHeight(const QString& line) const;
  void Advance(bool newParagraph);
  bool SearchFrom(int start);

  double FMaxHeight = 0;
  int FBufferInc = 256;
  bool FNoNewLine = false;
  std::optional<SavedBuffer> FSaved;
  QString FBuffer;
  int FMaxSize = 0;
  int FPos = 0;
  bool FNewParagraph = true;
  bool NewLine = true;
  QString FSearchText;
  bool FCaseMatters = false;
  std::vector<TRPTFItem> FRPTFList;
  bool FProcessRPTF = true;
  double LeftIndent = 0;   // inches
  double RightIndent = 0;  // inches
  LayoutState FSavedState;
};

} // namespace qx
