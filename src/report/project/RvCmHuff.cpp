#include "report/project/RvCmHuff.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDefine.h"

#include <QByteArray>
#include <QIODevice>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

namespace {

constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFreeCode = 258;
constexpr int MinWidth = 9;
constexpr int MaxWidth = 13;
constexpr int TableSize = 1 << MaxWidth; // 8192 codes
constexpr qint64 ChunkSize = 1024;

[[noreturn]] void Damaged() {
  RaiseProjectError(Trans(QStringLiteral("The compressed block is damaged.")));
}

// Reads the source in chunks; a failing read raises instead of looking like the end.
class ChunkReader {
public:
  explicit ChunkReader(QIODevice& source) : Source(source) {}

  // The next chunk; empty at the end of the input.
  QByteArray Next() {
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    const qint64 got = Source.read(chunk.data(), ChunkSize);
    if (got < 0)
      RaiseProjectError(Trans(QStringLiteral("The compressed block cannot be read: %1").arg(Source.errorString())));
    chunk.truncate(got);
    return chunk;
  }

private:
  QIODevice& Source;
};

// Collects output bytes and writes them in chunks, checking every write.
class ChunkWriter {
public:
  explicit ChunkWriter(QIODevice& dest) : Dest(dest) {}

  void Append(char byte) {
    Pending.append(byte);
    if (Pending.size() >= ChunkSize) Flush();
  }
  void Append(const char* bytes, qsizetype count) {
    Pending.append(bytes, count);
    if (Pending.size() >= ChunkSize) Flush();
  }
  void Flush() {
    if (Pending.isEmpty()) return;
    if (Dest.write(Pending) != Pending.size())
      RaiseProjectError(Trans(QStringLiteral("The block cannot be written: %1").arg(Dest.errorString())));
    Pending.clear();
  }

private:
  QIODevice& Dest;
  QByteArray Pending;
};

// Packs codes most significant bit first into bytes filled from their top bit.
class CodeWriter {
public:
  explicit CodeWriter(QIODevice& dest) : Out(dest) {}

  void Put(int code, int width) {
    Bits = (Bits << width) | std::uint32_t(code);
    Count += width;
    while (Count >= 8) {
      Count -= 8;
      Out.Append(char(Bits >> Count));
    }
    Bits &= (1u << Count) - 1;
  }
  // Pads a last partial byte with 0 bits and writes everything pending.
  void Finish() {
    if (Count > 0) Out.Append(char(Bits << (8 - Count)));
    Count = 0;
    Out.Flush();
  }

private:
  ChunkWriter Out;
  std::uint32_t Bits = 0;
  int Count = 0;
};

class CodeReader {
public:
  explicit CodeReader(QIODevice& source) : In(source) {}

  // False when the input holds fewer bits than a whole code.
  bool Get(int width, int& code) {
    while (Count < width) {
      if (Pos >= Buffer.size()) {
        Buffer = In.Next();
        Pos = 0;
        if (Buffer.isEmpty()) return false;
      }
      Bits = (Bits << 8) | std::uint8_t(Buffer[Pos++]);
      Count += 8;
    }
    Count -= width;
    code = int(Bits >> Count);
    Bits &= (1u << Count) - 1;
    return true;
  }

private:
  ChunkReader In;
  QByteArray Buffer;
  qsizetype Pos = 0;
  std::uint32_t Bits = 0;
  int Count = 0;
};

// The encoder's dictionary: a trie whose children are kept in a sibling chain sorted by
// their byte, so a lookup stops at the first larger byte. Link 0 means none (no string
// code below 258 is ever a child).
class EncoderTrie {
public:
  EncoderTrie() { Clear(); }

  void Clear() {
    FirstChild.fill(0);
    Next = FirstFreeCode;
  }
  int NextCode() const { return Next; }

  // The code of string(code) + byte, or 0 when it is not in the dictionary.
  int Find(int code, std::uint8_t byte) const {
    int child = FirstChild[code];
    while (child != 0 && Byte[child] < byte) child = Sibling[child];
    return child != 0 && Byte[child] == byte ? child : 0;
  }

  // Adds string(code) + byte under the next free code and returns that code.
  int Add(int code, std::uint8_t byte) {
    const int added = Next++;
    Byte[added] = byte;
    FirstChild[added] = 0;
    std::uint16_t* link = &FirstChild[code];
    while (*link != 0 && Byte[*link] < byte) link = &Sibling[*link];
    Sibling[added] = *link;
    *link = std::uint16_t(added);
    return added;
  }

private:
  std::array<std::uint8_t, TableSize> Byte{};
  std::array<std::uint16_t, TableSize> FirstChild{};
  std::array<std::uint16_t, TableSize> Sibling{};
  int Next = FirstFreeCode;
};

} // namespace

void LzwEncode(QIODevice& source, QIODevice& dest) {
  ChunkReader in(source);
  CodeWriter out(dest);
  auto trie = std::make_unique<EncoderTrie>();
  int width = MinWidth;
  int current = -1;
  out.Put(ClearCode, width);
  for (QByteArray chunk = in.Next(); !chunk.isEmpty(); chunk = in.Next()) {
    for (const char c : chunk) {
      const std::uint8_t byte = std::uint8_t(c);
      if (current < 0) {
        current = byte;
        continue;
      }
      if (const int found = trie->Find(current, byte)) {
        current = found;
        continue;
      }
      out.Put(current, width);
      const int added = trie->Add(current, byte);
      current = byte;
      if (added == (1 << width) && width < MaxWidth) {
        ++width;
      } else if (added == TableSize - 1) {
        out.Put(ClearCode, width);
        trie->Clear();
        width = MinWidth;
      }
    }
  }
  if (current >= 0) out.Put(current, width);
  out.Put(EndCode, width);
  out.Finish();
}

void LzwDecode(QIODevice& source, QIODevice& dest) {
  struct Entry {
    std::uint16_t Prefix;
    std::uint8_t Last;
    std::uint8_t First;
  };
  // The tables live on the call's stack: 40 KB, and no heap traffic per block.
  std::array<Entry, TableSize> table;
  for (int i = 0; i < 256; ++i) table[std::size_t(i)] = {0, std::uint8_t(i), std::uint8_t(i)};
  std::array<char, TableSize> text; // one decoded string, built from its end
  CodeReader in(source);
  ChunkWriter out(dest);

  // Writes string(code) and returns its first byte; codes below 256 are single bytes.
  const auto writeString = [&](int code) {
    qsizetype start = qsizetype(text.size());
    while (code >= FirstFreeCode) {
      text[--start] = char(table[code].Last);
      code = table[code].Prefix;
    }
    text[--start] = char(code);
    out.Append(text.data() + start, qsizetype(text.size()) - start);
    return std::uint8_t(code);
  };

  int width = MinWidth;
  int next = FirstFreeCode;
  int previous = -1;
  int code = 0;
  while (in.Get(width, code) && code != EndCode) {
    if (code == ClearCode) {
      width = MinWidth;
      next = FirstFreeCode;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code > 255) Damaged();
      writeString(code);
      previous = code;
      continue;
    }
    std::uint8_t first = 0;
    if (code < next) {
      first = writeString(code);
    } else if (code == next) {
      // The string the encoder has just added: string(previous) + its own first byte.
      first = table[previous].First;
      writeString(previous);
      out.Append(char(first));
    } else {
      Damaged();
    }
    if (next == (1 << width) - 1) {
      if (width == MaxWidth) RaiseProjectError(Trans(QStringLiteral("Hash Table overflow.")));
      ++width;
    }
    table[next] = {std::uint16_t(previous), first, table[previous].First};
    ++next;
    previous = code;
  }
  out.Flush();
}

} // namespace qx
