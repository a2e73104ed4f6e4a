#include "report/export/PdfBytes.h"

#include "platform/sys/Win1252.h"

#include <charconv>
#include <cstring>

namespace qx {

namespace {

// A double in fixed notation: sign, 309 digits, the point.
constexpr qsizetype LongestFixed = 311;

char AnsiByte(QChar c) { return c.unicode() < 0x80 ? char(c.unicode()) : ToWin1252Char(c); }

} // namespace

bool PdfNeedsEscape(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\'); }

void TPdfBytes::Flush() {
  // Resizing keeps the array's reserved room and grows it geometrically.
  const qsizetype at = Out.size();
  Out.resize(at + Used);
  std::memcpy(Out.data() + at, Buffer, std::size_t(Used));
  Used = 0;
}

void TPdfBytes::Room(qsizetype count) {
  if (Used + count > qsizetype(sizeof Buffer)) Flush();
}

TPdfBytes& TPdfBytes::T(const char* ascii) {
  const qsizetype length = qsizetype(std::strlen(ascii));
  if (length > qsizetype(sizeof Buffer)) {
    Flush();
    Out.append(ascii, length);
    return *this;
  }
  Room(length);
  std::memcpy(Buffer + Used, ascii, std::size_t(length));
  Used += length;
  return *this;
}

template <class... Format> TPdfBytes& TPdfBytes::Chars(double value, Format... format) {
  Room(LongestFixed + 32);
  const auto result = std::to_chars(Buffer + Used, Buffer + sizeof Buffer, value, format...);
  Used = result.ptr - Buffer;
  return *this;
}

TPdfBytes& TPdfBytes::Fixed(double value, int decimals) { return Chars(value, std::chars_format::fixed, decimals); }

TPdfBytes& TPdfBytes::N(double value, int decimals) {
  Fixed(value, decimals);
  Buffer[Used++] = ' ';
  return *this;
}

TPdfBytes& TPdfBytes::G3(double value) { return Chars(value, std::chars_format::general, 3); }

TPdfBytes& TPdfBytes::Int(qint64 value) {
  Room(24);
  Used = std::to_chars(Buffer + Used, Buffer + sizeof Buffer, value).ptr - Buffer;
  return *this;
}

TPdfBytes& TPdfBytes::Ansi(QStringView text) {
  for (const QChar c : text) {
    Room(1);
    Buffer[Used++] = AnsiByte(c);
  }
  return *this;
}

TPdfBytes& TPdfBytes::Escaped(QStringView text) {
  for (const QChar c : text) {
    Room(2);
    if (PdfNeedsEscape(c)) Buffer[Used++] = '\\';
    Buffer[Used++] = AnsiByte(c);
  }
  return *this;
}

TPdfBytes& TPdfBytes::Color(TColor color) {
  if (color < 0) color = 0;
  return G3(GetRValue(color) / 255.0).T(" ").G3(GetGValue(color) / 255.0).T(" ").G3(GetBValue(color) / 255.0);
}

} // namespace qx
