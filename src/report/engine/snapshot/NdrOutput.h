#pragma once
// Buffered, checked output of page snapshot primitives. Everything goes through a
// 16384-byte buffer; larger blocks go straight to the stream. Every write, seek and cut of
// the stream is checked and a failure raises EInOutError.

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

namespace qx {

class TNdrOutput {
public:
  void Attach(QIODevice* stream);
  void Detach();
  QIODevice* Stream() const { return Out; }

  // While held, nothing is appended.
  bool Hold = false;

  void Byte(std::uint8_t value);
  void Word(std::uint16_t value);
  void Int32(std::int32_t value);
  void Float(double value);  // as IEEE single
  // Length prefix and UTF-16LE code units; a text of 16384 units or more is refused with
  // EReportPrinter, since its length cannot be stored.
  void Text(const QString& value);
  // The same refusal on its own: a record that carries a text checks it before its first
  // byte, so that a refused text leaves no part of its record in the stream.
  static void CheckText(const QString& value);
  void Bytes(const char* data, qint64 count);

  void Flush();
  // The stream position the next byte will have.
  qint64 Position() const;
  // Writes at an earlier position and returns to the end.
  void Patch(qint64 at, const QByteArray& bytes);
  void PatchInt32(qint64 at, std::int32_t value);
  // Drops the buffer and cuts the stream at the position.
  void CutAt(qint64 at);
  // Moves the stream for a reader (the buffer must be flushed).
  void Seek(qint64 at);

private:
  void Append(const char* data, qint64 count);
  void WriteRaw(const char* data, qint64 count);

  QIODevice* Out = nullptr;
  QByteArray Buffer;
};

} // namespace qx
