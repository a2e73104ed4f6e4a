#pragma once
// Checked input of page snapshot primitives, the reading side of TNdrOutput. The stream's
// bytes are taken whole when the input is made (a memory stream's without a copy) and read
// through a TByteReader: every read first checks that the bytes it needs lie inside, every
// seek that its target lies inside, and every length read from the file is checked against
// what is left before anything is allocated; a failure raises ENdrReadError instead of
// reading past the end.

#include "report/engine/composer/RpDefine.h"

#include "platform/sys/ByteReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

namespace qx {

// The error of the snapshot reader: the stream is not a page snapshot, or is damaged.
class ENdrReadError : public EReportPrinter {
public:
  using EReportPrinter::EReportPrinter;
};

// Raises ENdrReadError with the message (passed through the translation hook).
[[noreturn]] void RaiseNdrError(const QString& message);

class TNdrInput {
public:
  // The stream must be open for reading and able to seek; its bytes are taken now, and its
  // position is left as it was. Reads do not move the stream, seeks do: it stands where the
  // input last moved to, for renderers that read a record's data from the stream itself.
  explicit TNdrInput(QIODevice& stream);

  qint64 Size() const { return qint64(In.Size()); }
  qint64 Position() const { return qint64(In.Position()); }
  qint64 Remaining() const { return qint64(In.Remaining()); }
  // Moves to a position from 0 to the stream's size (the end itself is allowed).
  void Seek(qint64 at);
  // Passes over count bytes, which must be there.
  void Skip(qint64 count);

  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::int16_t ReadSmallInt();
  std::int32_t ReadInt32();
  // An IEEE single, widened.
  double ReadSingle();
  // Exactly count bytes; count must be 0 or more and no more than remain.
  QByteArray ReadBlock(qint64 count);
  // A text: a length of one byte, or of two when longLengths is set and the first byte is
  // 192 or more; then as many UTF-16LE code units, or single bytes of the ANSI code page.
  QString ReadText(bool longLengths, bool ansi);

private:
  // Runs one read of In, raising the snapshot's error when it would pass the end.
  template <class Read> auto Checked(Read read);

  QIODevice& Stream;
  QByteArray Bytes;
  TByteReader In;
};

} // namespace qx
