#pragma once
// Tokens of the PDF writer's output appended to a byte array: operators, numbers as C prints
// them in its default locale, and text one Windows-1252 byte per UTF-16 unit. They gather in
// a buffer on the stack that goes into the array in one piece when it fills and when the
// appender ends, so that the many short operators of a page cost one append a line.

#include "platform/gfx/GfxTypes.h"

#include <QByteArray>
#include <QStringView>

namespace qx {

// "(", ")" and "\", which take a backslash inside a literal string.
bool PdfNeedsEscape(QChar c);

class TPdfBytes {
public:
  explicit TPdfBytes(QByteArray& out) : Out(out) {}
  ~TPdfBytes() { Flush(); }
  TPdfBytes(const TPdfBytes&) = delete;
  TPdfBytes& operator=(const TPdfBytes&) = delete;

  // ASCII as it is.
  TPdfBytes& T(const char* ascii);
  // The number as "%.Nf" and a blank; decimals from 0 to 30.
  TPdfBytes& N(double value, int decimals = 4);
  // The number as "%.Nf" (decimals from 0 to 30), "%.3g" and "%d".
  TPdfBytes& Fixed(double value, int decimals);
  TPdfBytes& G3(double value);
  TPdfBytes& Int(qint64 value);
  // Text in the ANSI code page; Escaped puts a backslash before "(", ")" and "\" as the body
  // of a literal string wants.
  TPdfBytes& Ansi(QStringView text);
  TPdfBytes& Escaped(QStringView text);
  // The colour as "r g b", each byte / 255 as "%.3g"; a system colour counts as black.
  TPdfBytes& Color(TColor color);
  // Appends what has gathered.
  void Flush();

private:
  // Flushes unless count more bytes fit.
  void Room(qsizetype count);
  template <class... Format> TPdfBytes& Chars(double value, Format... format);

  QByteArray& Out;
  // Room for the longest number: a double with 309 digits before the point and decimals after.
  char Buffer[512];
  qsizetype Used = 0;
};

} // namespace qx
