#include "platform/sys/Win1252.h"

#include <array>

namespace qx {
namespace {

// Unicode code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes,
// which map to the C1 control of the same value as Windows does.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QChar FromWin1252Char(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    const char16_t mapped = HighControls[byte - 0x80];
    return QChar(mapped ? mapped : char16_t(byte));
  }
  return QChar(char16_t(byte));
}

char ToWin1252Char(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
  for (std::size_t i = 0; i < HighControls.size(); ++i) {
    const char16_t mapped = HighControls[i];
    if (mapped == u || (mapped == 0 && u == 0x80 + i)) return char(0x80 + i);
  }
  return '?';
}

// One byte per character: a character outside the Basic Multilingual Plane (a surrogate
// pair in the text) becomes a single '?', as does a lone surrogate.
qsizetype ToWin1252(QStringView text, char* out) {
  qsizetype length = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    out[length++] = ToWin1252Char(c);
  }
  return length;
}

QByteArray ToWin1252(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  out.truncate(ToWin1252(text, out.data()));
  return out;
}

QString FromWin1252(const char* bytes, qsizetype length) {
  QString out(length, Qt::Uninitialized);
  QChar* to = out.data();
  for (qsizetype i = 0; i < length; ++i) to[i] = FromWin1252Char(static_cast<unsigned char>(bytes[i]));
  return out;
}

QString FromWin1252(const QByteArray& bytes) { return FromWin1252(bytes.constData(), bytes.size()); }

} // namespace qx
