#include "report/project/RvCmHuff.h"

#include "report/project/RvDefine.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qx {
namespace {

QByteArray Encode(const QByteArray& data) {
  QBuffer in;
  in.setData(data);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  LzwEncode(in, out);
  return out.data();
}

QByteArray Decode(const QByteArray& data) {
  QBuffer in;
  in.setData(data);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  LzwDecode(in, out);
  return out.data();
}

// Packs codes as a decoder reads them: 9 bits at first, one more each time the decoder's
// next entry reaches 2^width - 1 (a clear at the start, then one entry per code after the
// first).
QByteArray PackCodesAsDecoderReads(const std::vector<int>& codes) {
  QByteArray out;
  std::uint64_t bits = 0;
  int count = 0;
  int width = 9;
  int next = 258;
  bool first = true;
  for (const int code : codes) {
    bits = (bits << width) | std::uint64_t(code);
    count += width;
    while (count >= 8) {
      count -= 8;
      out.append(char(bits >> count));
    }
    if (code == 256) {
      width = 9;
      next = 258;
      first = true;
      continue;
    }
    if (first) {
      first = false;
      continue;
    }
    if (next == (1 << width) - 1 && width < 13) ++width;
    ++next;
  }
  if (count > 0) out.append(char(bits << (8 - count)));
  return out;
}

TEST(RvCmHuff, ThreeBytesEncodeToTheKnownCodesAndBack) {
  const QByteArray encoded = Encode("abc");
  EXPECT_EQ(encoded.toHex(' '), "80 18 4c 46 38 08");
  EXPECT_EQ(Decode(encoded), "abc");
}

TEST(RvCmHuff, VariedDataFillingTheDictionaryManyTimesRoundTrips) {
  std::vector<QByteArray> inputs = {QByteArray(), QByteArray("a"), QByteArray(5000, 'a')};
  // Text-like runs mixed with pseudo-random bytes: the dictionary fills and clears many times.
  QByteArray varied;
  std::uint32_t state = 12345;
  while (varied.size() < 600 * 1024) {
    state = state * 1103515245u + 12345u;
    if ((state >> 16) % 3 == 0) {
      varied.append("Employee earnings statement, quarter " + QByteArray::number(state % 97) + "\n");
    } else {
      for (int i = 0; i < 40; ++i) {
        state = state * 1103515245u + 12345u;
        varied.append(char(state >> 24));
      }
    }
  }
  inputs.push_back(varied);
  for (const QByteArray& input : inputs) EXPECT_EQ(Decode(Encode(input)), input) << input.size();
}

TEST(RvCmHuff, DamagedCodeStreamsRaiseInsteadOfReadingOutsideTheDictionary) {
  // A dictionary filled without a clear: a clear, then 'a' over and over.
  std::vector<int> filling = {256};
  filling.insert(filling.end(), 1 + (8191 - 258 + 1), 'a');
  try {
    Decode(PackCodesAsDecoderReads(filling));
    FAIL() << "no error";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Hash Table overflow.");
  }
  // One code short of the overflow decodes.
  filling.pop_back();
  EXPECT_EQ(Decode(PackCodesAsDecoderReads(filling)).size(), qsizetype(filling.size() - 1));

  const std::vector<std::vector<int>> damaged = {
      {256, 'a', 300},      // beyond the next free code
      {256, 258},           // a string code with no previous one
      {256, 'a', 256, 259}, // the same after a clear
  };
  for (const auto& codes : damaged) EXPECT_THROW(Decode(PackCodesAsDecoderReads(codes)), EDuzoException);
}

} // namespace
} // namespace qx
