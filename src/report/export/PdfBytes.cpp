#include "report/export/PdfBytes.h"

#include "platform/sys/Win1252.h"

#include <charconv>
#include <cmath>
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

TPdfBytes& TPdfBytes::Fixed(double value, int decimals) {
  // Small numbers with few places round by integer arithmetic: the scaled value is then off
  // the exact one by less than 1e-8, so away from a tie between two last digits it rounds as
  // the exact conversion does. Ties, NaN and the rest take the exact conversion.
  static constexpr double Scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (decimals >= 0 && decimals <= 6) {
    const double scaled = std::abs(value) * Scale[decimals];
    const double whole = std::floor(scaled);
    if (scaled < 1e8 && std::abs(scaled - whole - 0.5) > 1e-6) {
      quint64 digits = quint64(whole) + (scaled - whole > 0.5);
      char reversed[24];
      int count = 0;
      do {
        reversed[count++] = char('0' + digits % 10);
        digits /= 10;
      } while (digits != 0 || count <= decimals);
      Room(32);
      if (std::signbit(value)) Buffer[Used++] = '-';
      for (int i = count - 1; i >= decimals; --i) Buffer[Used++] = reversed[i];
      if (decimals > 0) Buffer[Used++] = '.';
      for (int i = decimals - 1; i >= 0; --i) Buffer[Used++] = reversed[i];
      return *this;
    }
  }
  return Chars(value, std::chars_format::fixed, decimals);
}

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
