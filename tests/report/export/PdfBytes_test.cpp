// The PDF writer's token appender: numbers as C prints them, ANSI text and escapes, and
// appends that run past its stack buffer.

#include "report/export/PdfBytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <random>

namespace qx {
namespace {

TEST(PdfBytes, NumbersTextAndColoursAsTheFileWantsThem) {
  struct Case {
    const char* Name;
    std::function<void(TPdfBytes&)> Write;
    QByteArray Expected;
  };
  const Case cases[] = {
      {"fixed, the default four places and a blank", [](TPdfBytes& b) { b.N(72); }, "72.0000 "},
      {"fixed, rounded", [](TPdfBytes& b) { b.N(1.23456789, 2); }, "1.23 "},
      {"fixed, an exact tie to even", [](TPdfBytes& b) { b.Fixed(0.125, 2); }, "0.12"},
      {"fixed, negative zero keeps its sign", [](TPdfBytes& b) { b.Fixed(-0.0, 4); }, "-0.0000"},
      {"fixed, no places", [](TPdfBytes& b) { b.Fixed(611.5, 0).T(" ").Fixed(792, 0); }, "612 792"},
      {"fixed, a huge number in full", [](TPdfBytes& b) { b.Fixed(1e20, 1); }, "100000000000000000000.0"},
      {"three significant digits", [](TPdfBytes& b) { b.G3(128 / 255.0).T(" ").G3(1).T(" ").G3(1234.5); },
       "0.502 1 1.23e+03"},
      {"integer", [](TPdfBytes& b) { b.Int(-42).T(" ").Int(7); }, "-42 7"},
      {"colour", [](TPdfBytes& b) { b.Color(RGB(255, 128, 0)); }, "1 0.502 0"},
      {"a system colour is black", [](TPdfBytes& b) { b.Color(TColor(0x8000000F)); }, "0 0 0"},
      // One byte per UTF-16 unit: a character outside the ANSI code page, and each half of a
      // surrogate pair, is a "?".
      {"ANSI text", [](TPdfBytes& b) { b.Ansi(QString::fromUtf8("a\u00e9\u20ac\u4e2d\U0001F600")); },
       "a\xE9\x80???"},
      {"escaped text", [](TPdfBytes& b) { b.Escaped(QStringLiteral("(a)\\b")); }, "\\(a\\)\\\\b"},
  };
  for (const Case& c : cases) {
    QByteArray out = "x";
    {
      TPdfBytes bytes(out);
      c.Write(bytes);
    }
    EXPECT_EQ(out, "x" + c.Expected) << c.Name;
  }
}

TEST(PdfBytes, FixedNumbersMatchTheExactConversionNearTiesAndAcrossMagnitudes) {
  std::mt19937_64 random(2021);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> whole(-20000000, 20000000);
  for (int decimals = 0; decimals <= 8; ++decimals) {
    const double step = std::pow(10.0, -decimals);
    for (int i = 0; i < 4000; ++i) {
      // Plain values of every size, and values a few units of the last place off a tie, some
      // with more digits than a double holds exactly once scaled.
      const double tie = (whole(random) * (i % 2 != 0 ? 1.0 : 499999.0) + 0.5) * step;
      const double values[] = {unit(random) * std::pow(10.0, i % 12 - 3), tie, std::nextafter(tie, 0.0),
                               std::nextafter(tie, 1e300), tie + unit(random) * 1e-9 * step};
      for (const double value : values) {
        char expected[400];
        const auto end = std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, decimals);
        QByteArray out;
        TPdfBytes(out).Fixed(value, decimals);
        ASSERT_EQ(out, QByteArray(expected, end.ptr - expected)) << value << " to " << decimals << " places";
      }
    }
  }
}

TEST(PdfBytes, AppendsLongerThanItsBufferArriveWholeAndInOrder) {
  QByteArray out;
  QByteArray expected;
  const QString text = QString(700, QLatin1Char('(')) + QString(700, QChar(0x20AC));
  {
    TPdfBytes bytes(out);
    for (int i = 0; i < 300; ++i) {
      bytes.N(i + 0.5);
      expected += QByteArray::number(i) + ".5000 ";
    }
    bytes.Escaped(text).Ansi(text);
    expected += QByteArray("\\(").repeated(700) + QByteArray(700, '\x80');
    expected += QByteArray(700, '(') + QByteArray(700, '\x80');
    const QByteArray longOperator(1000, 'q');
    bytes.T(longOperator.constData()).T("\r\n");
    expected += longOperator + "\r\n";
  }
  EXPECT_EQ(out, expected);
}

} // namespace
} // namespace qx
