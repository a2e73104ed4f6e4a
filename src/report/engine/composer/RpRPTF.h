#pragma once
// The in-band text-format codes (RPTF): a text may change its own font, colour, link and
// paragraph format in the middle by code blocks of control characters, letters and
// parameters. These routines parse the codes, apply them to the composer's report font or
// to a paragraph format state, build them from format states, measure coded text, and
// convert rich text (RTF) into RPTF.
//
// A code block: character 1, a command, any number of (character 2, command), character 4.
// A command is a letter followed by its parameter; character 3 inside a parameter is
// dropped. Positions are counted from 1, as the codes' users count them.

#include "report/engine/composer/RpDefine.h"

#include <QChar>
#include <QString>

class QIODevice;

namespace qx {

class TBaseReport;

inline constexpr QChar RPTFPrefix = QChar(1);
inline constexpr QChar RPTFSeparator = QChar(2);
inline constexpr QChar RPTFIgnore = QChar(3);
inline constexpr QChar RPTFSuffix = QChar(4);

// Reads the next command from pos (0 counts as 1): command is ' ' at the end of the text.
// pos is left on the character 2 or 4 that ends the parameter.
void ParseRptfCommand(const QString& text, int& pos, QChar& command, QString& param);
// Calls action(command, param) for each command of a code text in order, until the text
// ends or the action answers false.
template <class Action> void ForEachRptfCommand(const QString& codes, Action&& action) {
  const int length = int(codes.size());
  int pos = 0;
  QChar command;
  QString param;
  while (pos <= length) {
    ParseRptfCommand(codes, pos, command, param);
    if (command == QLatin1Char(' ') || !action(command, param)) return;
  }
}
// Applies one font command to a font; link, paragraph and unknown commands leave it.
void ApplyRptfToFont(TSaveFont& font, QChar command, const QString& param);
// Splits off the next run from pos: the code blocks in front of it, then its plain text up
// to the next block.
void SplitRptfText(const QString& text, int& pos, QString& plainText, QString& codes);
// Applies every command to the report font, then re-establishes it on the canvas.
void ApplyRptfCommands(TBaseReport& report, const QString& codes);
// The next run's plain text; the code blocks in front of it are applied first.
QString NextRptfRun(TBaseReport& report, const QString& text, int& pos);
// Characters outside code blocks.
int RptfTextLength(const QString& text);
int RptfBufLength(const QChar* buffer, int count);

TFormatState NewFormatState();
void ApplyRptfToFormatState(TFormatState& state, const QString& codes);
// Appends a command, opening the block when the code text is empty (the block stays open).
void AppendRptfCommand(QString& codes, const QString& command);
// Appends the commands that turn one state into the other; answers the code text.
QString FormatStateDiffToRptf(QString& codes, const TFormatState& from, const TFormatState& to);
// The closed block that recreates the state from nothing.
QString FormatStateToRptf(const TFormatState& state);

// Writes the RPTF equivalent of rich text to the stream as UTF-16LE, without length or
// terminator.
void RtfToRptf(const QChar* buffer, int length, QIODevice& stream);
QString RtfToRptf(const QString& rtf);

// Device x reached after a plain text measured from x, tab characters going to multiples of
// the composer's fixed tab width.
int TabbedTextExtent(TBaseReport& report, const QString& text, int x);
// Width of a coded text in device pixels, each run in its own font; at least 1.
int RptfTextExtent(TBaseReport& report, const QString& text);
// The largest font height among the text's runs, report units.
double RptfMaxFontHeight(TBaseReport& report, const QString& text);
// The paragraph justification the codes ask for.
TPrintJustify RptfParaJustify(const QString& text, TPrintJustify defaultJustify);

// Decimal text to numbers the way the codes' parameters are read; EConvertError otherwise.
int RptfToInt(const QString& text);
double RptfToFloat(const QString& text);

} // namespace qx
