#pragma once
// The abstract memo buffer through which the page composer prints memo texts; the
// concrete buffer belongs to the report components.

#include "report/engine/composer/RpDefine.h"

#include <QString>

namespace qx {

class TBaseReport;

class TBaseMemoBuf {
public:
  virtual ~TBaseMemoBuf() = default;

  TBaseReport* BaseReport = nullptr;  // the composer it prints on
  bool HardLines = false;             // every line ends a paragraph
  TPrintJustify Justify = pjLeft;
  bool KeepSpaces = false;            // leading blanks of a line are kept
  double PrintStart = 0;              // report units: left edge of the lines
  double PrintEnd = 0;                // report units: right edge of the lines
  std::uint8_t RTFMode = 0;

  // The next line that fits between PrintStart and PrintEnd; Eol is set at a paragraph end.
  virtual QString GetNextLine(bool& eol) = 0;
  // Lines the rest of the text needs.
  virtual int MemoLinesLeft() = 0;
  // Prints up to Lines lines (0 = all) at the cursor; answers the height used, report units.
  virtual double PrintLines(int lines, bool printTabs) = 0;
};

} // namespace qx
