#pragma once
// Windows-1252 ("ANSI") text conversion: stored records and the text files of the
// client keep their characters in this code page.

#include <QByteArray>
#include <QString>

namespace qx {

// One byte per character; characters that have no Windows-1252 code become '?'.
QByteArray ToWin1252(const QString& text);
// The same into out, which has room for text.size() bytes; answers the bytes written.
qsizetype ToWin1252(QStringView text, char* out);
char ToWin1252Char(QChar c);

QString FromWin1252(const QByteArray& bytes);
QString FromWin1252(const char* bytes, qsizetype length);
QChar FromWin1252Char(unsigned char byte);

} // namespace qx
