/*
 * Checks a set of free functions that work on text, numbers, dates, identifiers, state codes,
 * message boxes, amounts in words, files and folders. Many of the tests walk a local table of
 * cases and name the current row with SCOPED_TRACE, so a failure points at its input. The decimal
 * rounding is checked twice: on chosen values, and shard by shard against a slower text-based
 * routine on random ones. Tests that open a box or a folder picker need a TestDriver alive, with
 * its answer queued before the call. The copy tests work in a temporary folder of their own and
 * read the global CopyFailed flag, which outlives a single call.
 */
#include "common/ToolBox.h"

#include "fixtures/TestHome.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

namespace qx {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// ---- Text routines ----

TEST(ToolBoxText, BlankMeansOnlyCodesUpToSpace) {
  EXPECT_TRUE(IsBlankText(""));
  // The zero character is appended on its own because a string literal would end at it.
  EXPECT_TRUE(IsBlankText(QString(" \t\r\n") + QChar(0) + QChar(32)));
  EXPECT_FALSE(IsBlankText("  a  "));
  EXPECT_FALSE(IsBlankText(QString(QChar(0xA0)))); // a no-break space is a character
  EXPECT_EQ(FirstCharOrBlank("   "), QChar(' '));
  EXPECT_EQ(FirstCharOrBlank(""), QChar(' '));
  // The text is not trimmed first: a leading blank is the first character, even with an x behind
  // it.
  EXPECT_EQ(FirstCharOrBlank(" x"), QChar(' '));
  EXPECT_EQ(FirstCharOrBlank("xy"), QChar('x'));
}

TEST(ToolBoxText, SlicesAreOneBasedAndClipped) {
  EXPECT_EQ(LeftChars("abcdef", 2), "ab");
  EXPECT_EQ(LeftChars("ab", 5), "ab");
  EXPECT_EQ(LeftChars("ab", -1), "");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(RightChars("ab", 5), "ab");
  EXPECT_EQ(RightChars("ab", 0), "");
  EXPECT_EQ(MidChars("abcdef", 2, 3), "bcd");
  EXPECT_EQ(MidChars("abcdef", 5, 10), "ef");
  // A start of 0 counts as 1 and does not cost a character, so two characters still come back.
  EXPECT_EQ(MidChars("abcdef", 0, 2), "ab");
  EXPECT_EQ(MidChars("abcdef", 7, 1), "");
  EXPECT_EQ(MidChars("abcdef", 2, -1), "");
  EXPECT_EQ(TextBeforeChar("Smith, John", ','), "Smith");
  // Without the separator the result is empty, not the whole text.
  EXPECT_EQ(TextBeforeChar("Smith", ','), "");
}

TEST(ToolBoxText, FilterKeepsSetMembersInOrder) {
  EXPECT_EQ(FilterChars("$1,234.56-", AmountChars), "1234.56-");
  EXPECT_EQ(FilterChars("12/31/2021", DigitChars), "12312021");
  // The point is not in IntegerChars, so it vanishes and the digits close up: 1.5 turns into 15,
  // not 1.
  EXPECT_EQ(FilterChars("a-1.5", IntegerChars), "-15");
  // DateChars holds the slash but not the minus, so 2 and 3 run together.
  EXPECT_EQ(FilterChars("1/2-3", DateChars), "1/23");
  // Codes above 255 never belong, even when their low byte would be a member.
  EXPECT_EQ(FilterChars(QString(QChar(0x0131)) + QChar(0x0663) + "7", DigitChars), "7");
  // The first letter has code 0xE9 and can join the set. The second is 0x132, above 255, and stays
  // out even though the set was asked to hold it; the blank was never asked for.
  EXPECT_EQ(FilterChars(QString::fromUtf8("Café Ĳ"), MakeCharSet(QString::fromUtf8("éĲ"))), QString::fromUtf8("é"));
}

TEST(ToolBoxText, AmpersandsListsAndPaths) {
  // Ampersands that are already doubled are doubled again, two becoming four, so the function must
  // be applied just once to a text.
  EXPECT_EQ(DoubleAmpersands("A&B&&C"), "A&&B&&&&C");
  EXPECT_EQ(DoubleAmpersands("none"), "none");
  const QStringList codes{"MO", "OR", ""};
  // Positions count from 1 and letter case is ignored; 0 means not found. An empty text matches an
  // empty entry, as the next lines show, and nothing else.
  EXPECT_EQ(IndexOfText("mo", codes), 1);
  EXPECT_EQ(IndexOfText("Or", codes), 2);
  EXPECT_EQ(IndexOfText("", codes), 3);
  EXPECT_EQ(IndexOfText("", {"MO"}), 0);
  EXPECT_EQ(IndexOfText("M", codes), 0);
  EXPECT_EQ(AddTrailingPathDelimiter("/data"), "/data/");
  EXPECT_EQ(AddTrailingPathDelimiter("/data/"), "/data/");
}

TEST(ToolBoxText, CountMatchingFilesCountsEveryKindOfEntry) {
  QTemporaryDir dir(test::TestHome() + "/count-XXXXXX");
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.C20", "b.c20", ".hidden.C20", "c.P20"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.C20"));
  const QString folder = AddTrailingPathDelimiter(dir.path());
  // The four are a.C20, b.c20, the hidden file and the folder: letter case is ignored, and neither
  // hidden names nor folders are skipped.
  EXPECT_EQ(CountMatchingFiles(folder + "*.C20"), 4);
  EXPECT_EQ(CountMatchingFiles(folder + "c.P20"), 1);
  EXPECT_EQ(CountMatchingFiles(folder + "*.X20"), 0);
  // A folder that does not exist counts as 0 and raises nothing.
  EXPECT_EQ(CountMatchingFiles(folder + "missing/*"), 0);
}

// ---- Numbers ----

TEST(ToolBoxNumbers, RoundToPlacesRoundsTheDecimalDigitsAsWritten) {
  struct Case {
    double x;
    int places;
    double expected;
  };
  const Case cases[] = {
      {2.675, 2, 2.67},      // stored as 2.67499999...
      {0.615, 2, 0.61},      // x * 100 would be exactly 61.5
      {1.005, 2, 1.0},       //
      {0.125, 2, 0.13},      // exact halves go away from zero
      {-0.125, 2, -0.13},    //
      {1234.5, 0, 1235},     //
      {-1234.5, 0, -1235},   //
      {2.5, 0, 3},           // not to the even neighbour
      {0.005, 2, 0.01},      // the rounding digit is the first significant one
      {0.0049, 2, 0},        //
      {0.0004, 0, 0},        // far below the last place
      {0.999, 2, 1},         // carry into the whole part
      {999.9999, 2, 1000},   //
      {-99.996, 2, -100},    //
      {123.456, 1, 123.5},   //
      {1e20, 2, 1e20},       // more whole digits than significant ones
      {4.9e-324, 2, 0},      //
      {12.345678, 9, 12.345678},
      {7.25, -1, 7},         // a negative place count rounds to whole units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " to " << c.places);
    // Compared exactly, without a tolerance: the result must be the very double that the expected
    // literal gives.
    EXPECT_EQ(RoundToPlaces(c.x, c.places), c.expected);
  }
  for (const double x : {NaN, Inf, -Inf}) EXPECT_EQ(RoundToPlaces(x, 2), 0);
  // The sign needs its own check because -0.0 == 0.0 holds, so a plain comparison would let a
  // negative zero pass.
  EXPECT_FALSE(std::signbit(RoundToPlaces(-0.001, 2))); // never a negative zero
}

// The integer rounding against the decimal text it stands for, bit for bit (a zero's sign
// included), on millions of values: any bit pattern, amounts in cents with the error sums
// leave, exact halves at 0..6 places and their neighbours, values whose 19th significant
// digit is a 5 (the first 18 digits round on it) and their neighbours, every thousandth up
// to 1,000,000, and magnitudes from 2^-150 to 2^50 at 0..22 places.
// Millions of values in all, split into shards that CTest runs side by side.
constexpr int RoundingShards = 8;
class RoundToPlacesShard : public testing::TestWithParam<int> {};

TEST_P(RoundToPlacesShard, MatchesTheDecimalTextOnMillionsOfValues) {
  const int shard = GetParam();
  // Each shard has its own fixed seed, so the shards draw different values and a failure comes
  // back on the next run.
  std::mt19937_64 random(20210101 + shard);
  std::int64_t checked = 0;
  int mismatches = 0;
  // Compares bit patterns, which also tells -0.0 from 0.0. The counter goes up on every mismatch,
  // but only the first ten are printed, so a broad failure does not flood the log.
  const auto check = [&](double x, int places) {
    ++checked;
    const double expected = detail::RoundToPlacesByText(x, places);
    const double actual = RoundToPlaces(x, places);
    if (std::bit_cast<std::uint64_t>(actual) != std::bit_cast<std::uint64_t>(expected) && ++mismatches <= 10)
      ADD_FAILURE() << std::setprecision(17) << x << " to " << places << " places: " << actual << ", the text gives "
                    << expected;
  };
  // The next double on either side of a half is where the rounding has to change direction. For
  // the largest finite double the upper neighbour is infinity, so that input is covered as well.
  const auto checkWithNeighbours = [&](double x, int places) {
    check(x, places);
    check(std::nextafter(x, 0.0), places);
    check(std::nextafter(x, Inf), places);
    check(-x, places);
  };
  // Gives 0 to n - 1; below(23) therefore picks 0 to 22 places.
  const auto below = [&](std::uint64_t n) { return random() % n; };
  // Starting at the shard's number and stepping by the number of shards deals the 250000 rounds
  // out without overlap, 31250 to each of the eight.
  for (int i = shard; i < 250000; i += RoundingShards) {
    // Random bits can also spell an infinity or a NaN; those are skipped here.
    const auto bits = std::bit_cast<double>(random());
    if (std::isfinite(bits)) check(bits, int(below(23)));
    const double cents = double(std::int64_t(below(2000000000000))) / 100;
    // The drift lies within 1000 * 1e-13 = 1e-10 either way, far less than a cent, as sums of
    // amounts leave behind.
    const double drift = (double(below(2001)) - 1000) * 1e-13;
    check(cents + drift, int(below(4)));
    check(-cents - drift, int(below(4)));
    const int places = int(below(7));
    // Builds the double nearest to a half at the chosen place: 267 with 2 places gives 267.5 / 100
    // = 2.675. The numerator is exact, since a number below 10^14 plus a half fits a double.
    checkWithNeighbours((double(below(100000000000000)) + 0.5) / std::pow(10.0, places), places);
    // Eighteen random digits without a leading zero, then the 5, then an exponent from -25 to 14.
    // Going through text lets stod choose the nearest double.
    const std::string nineteenDigits = std::to_string(100000000000000000 + below(900000000000000000)) + "5e" +
                                       std::to_string(int(below(40)) - 25);
    checkWithNeighbours(std::stod(nineteenDigits), int(below(23)));
    // Shifting by 11 leaves 53 bits, which a double holds exactly; ldexp then scales them by a
    // power of two from -203 to -4.
    check(std::ldexp(double(random() >> 11), int(below(200)) - 203), int(below(23)));
  }
  // i / 1000.0 runs from 0 to 1000, so each third decimal digit, the 5 among them, meets rounding
  // to 2 places.
  for (int i = shard; i <= 1000000; i += RoundingShards) check(i / 1000.0, 2);
  // These values are fixed, so one shard is enough to check them.
  if (shard == 0)
    for (const double x : {0.0, -0.0, 1000000000000000.125, 99999999999999999.0, 0.049999999999999996, 4.9e-324,
                           2.2250738585072014e-308, 1.7976931348623157e308})
      for (int places = 0; places <= 22; ++places) checkWithNeighbours(x, places);
  EXPECT_EQ(mismatches, 0) << "of " << checked;
}
// Range leaves out its end, so the shards are 0 to 7. It must use the same constant as the loop
// step, or some rounds would be skipped or repeated.
INSTANTIATE_TEST_SUITE_P(ToolBoxNumbers, RoundToPlacesShard, testing::Range(0, RoundingShards));

// A product rounds as the exact decimal product does, half away from zero: the binary
// product of each of these lies just below the half and RoundToPlaces alone would round it down.
TEST(ToolBoxNumbers, RoundProductToPlacesRoundsTheExactDecimalProduct) {
  struct Case {
    const char* Name;
    double Amount, Rate;
    RateUnit Unit;
    int Places;
    double Expected;
  };
  // With Percent the product is divided by 100: 3912.50 * 6.2 / 100 = 242.575, which goes to
  // 242.58. Plain takes the rate as it is: 15.05 * 1.9 = 28.595 gives 28.60. In the rows with a
  // third the rate has no finite decimal form and an ordinary rounding is expected.
  const Case cases[] = {
      {"social security", 3912.50, 6.2, RateUnit::Percent, 2, 242.58},
      {"Medicare", 54450.00, 1.45, RateUnit::Percent, 2, 789.53},
      {"FUTA", 2712.50, 0.6, RateUnit::Percent, 2, 16.28},
      {"additional Medicare", 1005.00, 0.9, RateUnit::Percent, 2, 9.05},
      {"state unemployment", 2512.50, 3.4, RateUnit::Percent, 2, 85.43},
      {"employer unemployment", 1045.00, 2.7, RateUnit::Percent, 2, 28.22},
      {"rate x hours", 15.05, 1.9, RateUnit::Plain, 2, 28.60},
      {"a negative amount", -3912.50, 6.2, RateUnit::Percent, 2, -242.58},
      {"an amount a sum left a few ulps off", 4096.03 - 183.53, 6.2, RateUnit::Percent, 2, 242.58},
      {"a six-decimal rate", 1000.00, 0.123455, RateUnit::Plain, 2, 123.46},
      {"whole dollars", 1234.5, 1, RateUnit::Plain, 0, 1235},
      {"below half a cent", 0.04, 6.2, RateUnit::Percent, 2, 0},
      {"hours that are no decimal", 20.0, 260.0 / 3, RateUnit::Plain, 2, 1733.33},
      {"a rate that is no decimal", 1000.00, 1.0 / 3, RateUnit::Percent, 2, 3.33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RoundProductToPlaces(c.Amount, c.Rate, c.Places, c.Unit), c.Expected);
  }
  EXPECT_FALSE(std::signbit(RoundProductToPlaces(-0.04, 6.2, 2, RateUnit::Percent))); // never a negative zero
  // The counterpart to the products above: a single value gets no such correction, so 2.675 goes
  // down.
  EXPECT_EQ(RoundToPlaces(2.675, 2), 2.67); // a value is still rounded as it is stored
}

TEST(ToolBoxNumbers, RoundToWholeNumberFitsThirtyTwoBits) {
  EXPECT_EQ(RoundToWholeNumber(2.5), 3);
  EXPECT_EQ(RoundToWholeNumber(-2.5), -3);
  // The range is checked after rounding: .4 still rounds to the largest 32-bit integer, while .5
  // in the line that raises goes up to 2147483648 and no longer fits.
  EXPECT_EQ(RoundToWholeNumber(2147483647.4), INT32_MAX);
  EXPECT_EQ(RoundToWholeNumber(-2147483648.0), INT32_MIN);
  // NaN gives 0 and does not raise, unlike a number that is too large.
  EXPECT_EQ(RoundToWholeNumber(NaN), 0);
  EXPECT_THROW(RoundToWholeNumber(2147483647.5), EConvertError);
  EXPECT_THROW(RoundToWholeNumber(1e300), EConvertError);
}

TEST(ToolBoxNumbers, TextToAmountDropsForeignCharacters) {
  struct Case {
    const char* text;
    double expected;
  };
  // What remains after dropping foreign characters is read as a number, and nothing, a lone minus
  // or a lone point counts as 0. Brackets are merely dropped, so (12.00) is plus 12 and not a
  // negative amount.
  const Case cases[] = {{"", 0},          {"  ", 0},         {"-", 0},    {".", 0},   {"abc", 0},
                        {"$1,234.56", 1234.56}, {"(12.00)", 12}, {"-.5", -0.5}, {"5.", 5}, {"-0012.340", -12.34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToAmount(c.text), c.expected);
  }
  // Here the signs and points survive the filter but form no number: a minus that is not in front,
  // a second point, or a minus and a point with no digit.
  for (const char* bad : {"1-2", "1.2.3", "--5", "-.", "5-"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TextToAmount(bad), EConvertError);
  }
}

TEST(ToolBoxNumbers, TextToIntegerDropsPointsAndChecksRange) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // A point is dropped, not read as a decimal sign, so "12.50" becomes 1250 and "1.2.3" becomes
  // 123.
  const Case cases[] = {{"12.50", 1250},           {"-", 0}, {"", 0}, {"x-7y", -7}, {"2147483647", INT32_MAX},
                        {"-2147483648", INT32_MIN}, {"1.2.3", 123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInteger(c.text), c.expected);
  }
  // The last value is too large even for 64 bits; it must raise as well and not wrap round into
  // range.
  for (const char* bad : {"1-2", "--5", "2147483648", "-2147483649", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TextToInteger(bad), EConvertError);
  }
}

TEST(ToolBoxNumbers, DigitsToNumberReadsDigitsAlone) {
  EXPECT_EQ(DigitsToNumber("123-45-6789"), 123456789);
  // The minus is dropped along with the point, so the result is 15, not -15.
  EXPECT_EQ(DigitsToNumber("-1.5"), 15);
  // Text without a digit raises here, whereas TextToAmount and TextToInteger answer 0 for it.
  EXPECT_THROW(DigitsToNumber("n/a"), EConvertError);
}

TEST(ToolBoxNumbers, ConversionsIgnoreTheUsersLocale) {
  const QLocale previous;
  // German writes the decimal sign as a comma and dates with points, so a conversion that followed
  // the default locale would misread or misprint both texts. The results are stored and the old
  // default is put back before anything is asserted, so a failure cannot carry the German locale
  // into later tests.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const double amount = TextToAmount("1.5");
  const QString date = AddDaysToDateText("12/31/2021", 1);
  QLocale::setDefault(previous);
  EXPECT_EQ(amount, 1.5);
  EXPECT_EQ(date, "01/01/2022");
}

TEST(ToolBoxNumbers, FitFontSizeKeepsTenCharactersPerInch) {
  EXPECT_EQ(FitFontSize("0123456789", 1), 12);
  // The size is 120 divided by the characters per inch: eleven in one inch give 120 / 11, about
  // 10.9 points, and ten give the full 12.
  EXPECT_DOUBLE_EQ(FitFontSize("0123456789A", 1), 120 / 11.0);
  EXPECT_DOUBLE_EQ(FitFontSize(QString(21, ' '), 2), 120 / 10.5); // blanks count
  EXPECT_EQ(FitFontSize("0123456789", 0.9999), 12);                // the ratio is taken to cents first
  // 10 / 0.99 is 10.101..., taken to 10.10 first. With 0.9999 the ratio 10.001 becomes 10.00,
  // which is why the line above still gets 12.
  EXPECT_DOUBLE_EQ(FitFontSize("0123456789", 0.99), 120 / 10.1);
}

// ---- Dates ----

TEST(ToolBoxDates, ValidDateTextIsFullMonthDayYear) {
  struct Case {
    QString text;
    bool valid;
  };
  // The form must be two, two and four digits with slashes, and the day must exist: 02/29 passes
  // in 2024 and fails in 2021. The empty date text is not a valid date either.
  const Case cases[] = {{"12/31/2021", true},  {"02/29/2024", true},   {"02/29/2021", false}, {"02/30/2021", false},
                        {"13/01/2021", false}, {"00/10/2021", false},  {"01/00/2021", false}, {"1/5/2021", false},
                        {"01/05/21", false},   {"12-31-2021", false},  {"12/31/2021x", false}, {"01/01/0000", false},
                        {EmptyDateText, false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(IsValidDateText(c.text), c.valid);
  }
}

TEST(ToolBoxDates, SplitAndJoin) {
  // Starting at -1 shows that the call fills all three. The variables then keep 2, 29 and 2024
  // going into the bad texts, so the zeros prove that old values are overwritten.
  int month = -1, day = -1, year = -1;
  SplitDateText("02/29/2024", month, day, year);
  EXPECT_EQ((std::array{month, day, year}), (std::array{2, 29, 2024}));
  for (const QString& bad : {EmptyDateText, QString("02/30/2021")}) {
    SplitDateText(bad, month, day, year);
    EXPECT_EQ((std::array{month, day, year}), (std::array{0, 0, 0}));
  }
  EXPECT_EQ(JoinDateText(1, 5, 2021), "01/05/2021");
  EXPECT_EQ(JoinDateText(2, 30, 2021), "02/30/2021"); // no validity check
  EXPECT_EQ(JoinDateText(12, 31, 21), "12/31/21");    // the year is not padded
}

TEST(ToolBoxDates, Arithmetic) {
  // Counts from the first date to the second, without the starting day: 364 across 2021 and 365
  // across the leap year 2024. Swapping the dates turns the sign.
  EXPECT_EQ(DaysBetweenDates("01/01/2021", "12/31/2021"), 364);
  EXPECT_EQ(DaysBetweenDates("12/31/2021", "01/01/2021"), -364);
  EXPECT_EQ(DaysBetweenDates("01/01/2024", "12/31/2024"), 365);
  EXPECT_EQ(DaysBetweenDates("1/5/2021", "01/06/2021"), 1); // parsing alone takes short forms
  EXPECT_EQ(AddDaysToDateText("12/31/2021", 1), "01/01/2022");
  EXPECT_EQ(AddDaysToDateText("03/01/2024", -1), "02/29/2024");
  struct MonthCase {
    const char* date;
    int months;
    const char* expected;
  };
  // When the target month is too short the day moves back to its last day, so 01/31 plus one month
  // is 02/28, or 02/29 in 2024. A text that is not a full valid date gives an empty result and no
  // exception, so "1/5/2021" fails here although DaysBetweenDates reads it.
  const MonthCase monthCases[] = {{"01/31/2021", 1, "02/28/2021"}, {"03/31/2021", -1, "02/28/2021"},
                                  {"01/31/2024", 1, "02/29/2024"}, {"11/15/2021", 3, "02/15/2022"},
                                  {"1/5/2021", 1, ""},             {"02/30/2021", 1, ""}};
  for (const MonthCase& c : monthCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(AddMonthsToDateText(c.date, c.months), c.expected);
  }
  EXPECT_EQ(AddMonthsToDateText(EmptyDateText, 1), "");
}

TEST(ToolBoxDates, RangeIncludesBothEnds) {
  EXPECT_TRUE(DateInRange("01/01/2021", "01/01/2021", "03/31/2021"));
  EXPECT_TRUE(DateInRange("03/31/2021", "01/01/2021", "03/31/2021"));
  EXPECT_FALSE(DateInRange("12/31/2020", "01/01/2021", "03/31/2021"));
  EXPECT_FALSE(DateInRange("04/01/2021", "01/01/2021", "03/31/2021"));
}

TEST(ToolBoxDates, ArithmeticOnANonDateRaises) {
  EXPECT_THROW(DaysBetweenDates(EmptyDateText, "01/01/2021"), EConvertError);
  EXPECT_THROW(DaysBetweenDates("01/01/2021", "02/30/2021"), EConvertError);
  EXPECT_THROW(AddDaysToDateText("13/01/2021", 1), EConvertError);
  // An empty end is an error, not an open range, even when the date equals the start.
  EXPECT_THROW(DateInRange("01/01/2021", "01/01/2021", ""), EConvertError);
}

TEST(ToolBoxDates, LeapYears) {
  // 1900 divides by 100 but not by 400 and is a common year; 2000 divides by 400 and is a leap
  // year.
  EXPECT_FALSE(IsLeapYearNum(1900));
  EXPECT_TRUE(IsLeapYearNum(2000));
  EXPECT_TRUE(IsLeapYearNum(2024));
  EXPECT_FALSE(IsLeapYearNum(2021));
}

// ---- Identifiers and states ----

TEST(ToolBoxIdentifiers, ValidatorsJudgeTheTrimmedTextAsAWhole) {
  using Validator = bool (*)(const QString&);
  struct Case {
    Validator valid;
    const char* text;
    bool expected;
  };
  // Blanks around the text are allowed, but the rest must match entirely. Weighting the nine
  // routing digits 3, 7, 1 in turn, 123456780 sums to 150, a multiple of 10, and 123456789 to 159.
  // 500000005 sums to 20 and is refused all the same, so the checksum alone does not decide.
  // Likewise 123-45-6789 has the right form and is still refused.
  const Case cases[] = {
      {IsValidPhone, "609-555-0100", true},     {IsValidPhone, " 609-555-0100\t", true},
      {IsValidPhone, "(609) 555-0100", false},  {IsValidPhone, "6095550100", false},
      {IsValidPhone, "609-555-010O", false},

      {IsValidSSN, "234-56-7890", true},        {IsValidSSN, "899-99-9999", true},
      {IsValidSSN, "  234-56-7890 ", true},     {IsValidSSN, "666-12-3456", false},
      {IsValidSSN, "000-12-3456", false},       {IsValidSSN, "900-12-3456", false},
      {IsValidSSN, "123-00-4567", false},       {IsValidSSN, "123-45-0000", false},
      {IsValidSSN, "123-45-6789", false},       {IsValidSSN, "123456789", false},
      {IsValidSSN, "123 45 6789", false},       {IsValidSSN, "1234-5-6789", false},

      {IsValidEIN, "12-3456789", true},         {IsValidEIN, "07-1234567", false},
      {IsValidEIN, "89-1234567", false},        {IsValidEIN, "123456789", false},
      {IsValidEIN, "12-345678", false},

      {IsValidZip, "08540", true},              {IsValidZip, "08540-1234", true},
      {IsValidZip, "8540", false},              {IsValidZip, "08540-", false},
      {IsValidZip, "085401234", false},         {IsValidZipPlus4, "08540-1234", true},
      {IsValidZipPlus4, "08540", false},

      {IsValidRoutingNumber, "123456780", true},  {IsValidRoutingNumber, " 021000021 ", true},
      {IsValidRoutingNumber, "123456789", false}, {IsValidRoutingNumber, "500000005", false},
      {IsValidRoutingNumber, "12345678", false},  {IsValidRoutingNumber, "1234567800", false},
      {IsValidRoutingNumber, "A23456783", false}, // right checksum if letters counted 0

      {IsValidPTIN, "P01234567", true},         {IsValidPTIN, "p01234567", false},
      {IsValidPTIN, "P1234567", false},         {IsValidPTIN, "01234567P", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.valid(c.text), c.expected);
  }
}

TEST(ToolBoxIdentifiers, EveryUnassignedEinPrefixIsRefused) {
  const QStringList unassigned = QString("00 07 08 09 17 18 19 28 29 49 69 70 78 79 89").split(' ');
  // Runs through all hundred prefixes, so the test fails both when a listed one is accepted and
  // when an unlisted one is refused. Single digits are padded, 7 becoming "07".
  for (int prefix = 0; prefix <= 99; ++prefix) {
    const QString twoDigits = QString::number(prefix).rightJustified(2, '0');
    SCOPED_TRACE(twoDigits.toStdString());
    EXPECT_EQ(IsValidEIN(twoDigits + "-1234567"), !unassigned.contains(twoDigits));
  }
}

TEST(ToolBoxIdentifiers, SsnDisplay) {
  EXPECT_EQ(MaskSSN("123-45-6780"), "***-**-6780");
  EXPECT_EQ(MaskSSN(" 234-56-7890 "), "***-**-7890");
  // A number that IsValidSSN refuses gives an empty text, not a masked one, so a mask on display
  // means a valid number.
  EXPECT_EQ(MaskSSN("123-45-6789"), "");
  struct Case {
    double number;
    const char* expected;
  };
  // The number is padded to nine digits, since a leading zero is lost in a double: 12345678
  // becomes 012-34-5678. Zero, ten digits, a fraction, a negative number and the refused 123456789
  // all give an empty text.
  const Case cases[] = {{12345678, "012-34-5678"}, {1234567, "001-23-4567"}, {234567890, "234-56-7890"},
                        {0, ""},                    {123456789, ""},            {1234567890, ""},
                        {12345678.5, ""},           {-12345678, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(NumberToSSN(c.number), c.expected);
  }
}

TEST(ToolBoxStates, TableIsSortedAndIndexedFromZero) {
  for (int i = 0; i < StateCount; ++i) {
    SCOPED_TRACE(StateCodes[i]);
    EXPECT_EQ(QString(StateCodes[i]).size(), 2);
    // Each code must find its own place, so adding or reordering codes shifts the indexes that the
    // fixed checks below expect.
    EXPECT_EQ(StateCodeIndex(StateCodes[i]), i);
    if (i > 0) {
      // Strictly ascending order also rules out a code that is listed twice.
      EXPECT_LT(QString(StateCodes[i - 1]), QString(StateCodes[i]));
    }
  }
  EXPECT_EQ(StateCodeIndex("AK"), 0);
  EXPECT_EQ(StateCodeIndex("dc"), 7);
  EXPECT_EQ(StateCodeIndex("GU"), 11);
  EXPECT_EQ(StateCodeIndex("nj"), 32);
  EXPECT_EQ(StateCodeIndex("Pr"), 40);
  EXPECT_EQ(StateCodeIndex("VI"), 48);
  EXPECT_EQ(StateCodeIndex("WY"), 53);
  // Not found is StateCount, one past the last index, because 0 is a real entry here; test against
  // it before using the result on the table. A trailing blank is not trimmed, as "NJ " shows.
  EXPECT_EQ(StateCodeIndex("XX"), StateCount);
  EXPECT_EQ(StateCodeIndex(""), StateCount);
  EXPECT_EQ(StateCodeIndex("NJ "), StateCount);
}

// ---- Messages ----

TEST(ToolBoxMessages, TildesBecomeCarriageReturns) {
  // Each tilde becomes one carriage return, so two in a row leave an empty line. Line breaks
  // already in the text stay as they are.
  EXPECT_EQ(TildeToLineBreak("a~~b"), "a\r\rb");
  EXPECT_EQ(TildeToLineBreak("a\r\nb"), "a\r\nb");
}

// The text is shown as it is: the program's own lines are broken before a path is put into it,
// and a "~" in the path (a short name of a FAT disk) stays.
TEST(ToolBoxMessages, ShowAppMessageShowsTheTextAsItIsAndReturnsTheButtonPressed) {
  struct Case {
    unsigned flags;
    int answer; // 0: only an OK button, nothing to answer
    int expected;
  };
  const Case cases[] = {{0, 0, IDOK},          {1, IDCANCEL, IDCANCEL}, {16, 0, IDOK},         {33, IDOK, IDOK},
                        {36, IDYES, IDYES},    {48, 0, IDOK},           {64, 0, IDOK},         {68, IDNO, IDNO},
                        {289, IDOK, IDOK},     {292, IDYES, IDYES},     {305, IDCANCEL, IDCANCEL}, {308, IDNO, IDNO}};
  TestDriver driver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The answer has to be queued before the call, because ShowAppMessage returns only with the
    // button pressed. Rows with 0 queue nothing and expect IDOK.
    if (c.answer) driver.Answer(c.answer);
    EXPECT_EQ(ShowAppMessage(TildeToLineBreak("Confirm request.~Delete ") + "/media/usb/PAYROL~1/ACME.P21?", "Quillex",
                             c.flags),
              c.expected);
    // Stops the test here when no box was recorded, since calling back() on an empty list is
    // undefined.
    ASSERT_FALSE(driver.Boxes.empty());
    EXPECT_EQ(driver.Boxes.back().Text, "Confirm request.\rDelete /media/usb/PAYROL~1/ACME.P21?");
    EXPECT_EQ(driver.Boxes.back().Caption, "Quillex");
    EXPECT_EQ(driver.Boxes.back().Flags, c.flags);
  }
  EXPECT_TRUE(driver.Unexpected.empty());
}

// ---- Amounts in words ----

TEST(ToolBoxWords, HundredsInWords) {
  struct Case {
    int n;
    const char* scale;
    const char* expected;
  };
  // Each word brings its own trailing blank, so the groups can be joined as they are. A 0 gives
  // nothing at all, not even the scale word; otherwise one million would read with an extra
  // "Thousand" behind it.
  const Case cases[] = {{0, "Thousand ", ""},
                        {10, "", "Ten "},
                        {19, "", "Nineteen "},
                        {20, "", "Twenty "},
                        {7, "Billion ", "Seven Billion "},
                        {110, "", "One Hundred Ten "},
                        {305, "Million ", "Three Hundred Five Million "},
                        {999, "", "Nine Hundred Ninety Nine "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(HundredsInWords(c.n, c.scale), c.expected);
  }
}

TEST(ToolBoxWords, AmountInWords) {
  struct Case {
    double amount;
    const char* expected;
  };
  // A negative amount always reads "Zero" for its dollars while the cents keep their digits:
  // -1234.56 gives 56/100, and -0.999 rounds to -1.00 and gives 00/100. From 10^15 on, in either
  // direction, and for infinity and NaN the result is "(Overflow)".
  const Case cases[] = {
      {0, "Zero and 00/100"},
      {0.45, "Zero and 45/100"},
      {15, "Fifteen and 00/100"},
      {20, "Twenty and 00/100"},
      {100, "One Hundred and 00/100"},
      {1000, "One Thousand and 00/100"},
      {1234.56, "One Thousand Two Hundred Thirty Four and 56/100"},
      {1000000, "One Million and 00/100"},
      {1000001.01, "One Million One and 01/100"},
      {2000000000000, "Two Trillion and 00/100"},
      {2.675, "Two and 67/100"}, // cents rounded as RoundToPlaces does
      {0.999, "One and 00/100"}, // cents that round into a dollar
      {0.995, "Zero and 99/100"}, // stored just below the half
      {-0.45, "Zero and 45/100"},
      {-0.999, "Zero and 00/100"},
      {-1234.56, "Zero and 56/100"},
      // The largest double below 10^15 with cents (999999999999999.99 itself is stored as 10^15).
      {999999999999999.875, "Nine Hundred Ninety Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred Ninety "
                            "Nine Million Nine Hundred Ninety Nine Thousand Nine Hundred Ninety Nine and 88/100"},
      {1e15, "(Overflow)"},
      {-1e15, "(Overflow)"},
      {Inf, "(Overflow)"},
      {NaN, "(Overflow)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount);
    EXPECT_EQ(AmountInWords(c.amount), c.expected);
  }
}

// ---- File copy and folder picker ----

class ToolBoxCopy : public testing::Test {
protected:
  // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
  // folder.
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

  QString Path(const QString& name) const { return Dir.filePath(name); }

  // Returns nothing because the ASSERT macros need a void function. The file is closed when it
  // goes out of scope, so the bytes are on disk before the copy under test starts.
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // A file that cannot be opened gives "<missing>", which tells it apart from one that exists and
  // is empty.
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  // Copies and returns the message it raised; fails the test when it did not raise.
  static QString FailedCopyMessage(const QString& source, const QString& target, bool failIfExists = false) {
    try {
      CopyFileOrRaise(source, target, failIfExists);
    } catch (const ECopyFileException& e) {
      return e.message();
    }
    // FAIL would not compile in a function that returns a value, so the failure is recorded and an
    // empty text goes back; the caller's own comparison then fails too.
    ADD_FAILURE() << "no ECopyFileException";
    return {};
  }

  static inline const QString FirstLine = "The following error occured during the copy file process:\r";
  // GoogleTest builds a new fixture for each test, so each gets its own folder, which is removed
  // together with the fixture.
  QTemporaryDir Dir{test::TestHome() + "/copy-XXXXXX"};
};

TEST_F(ToolBoxCopy, ReplacesTheTargetAndClearsTheFailure) {
  Write(Path("client.P21"), "new contents");
  Write(Path("backup.P21"), "old contents that are longer");
  // Set beforehand, so the false below shows that a successful copy clears what an earlier failure
  // left.
  CopyFailed = true;
  CopyFileOrRaise(Path("client.P21"), Path("backup.P21"), false);
  EXPECT_FALSE(CopyFailed);
  // The old text was longer, so this would also catch a leftover tail behind the new contents.
  EXPECT_EQ(Read(Path("backup.P21")), "new contents");
}

TEST_F(ToolBoxCopy, AMissingSourceRaisesNamingIt) {
  Write(Path("backup.P21"), "kept");
  EXPECT_EQ(FailedCopyMessage(Path("missing.P21"), Path("backup.P21")),
            FirstLine + "The file " + Path("missing.P21") + " does not exist. Choose the folder that holds it, then "
                                                            "try again.");
  EXPECT_TRUE(CopyFailed);
  // The failure must come before the target is opened for writing, or the existing backup would be
  // emptied for nothing.
  EXPECT_EQ(Read(Path("backup.P21")), "kept");
}

TEST_F(ToolBoxCopy, RefusesAnExistingTargetWhenAsked) {
  Write(Path("a"), "a");
  Write(Path("b"), "b");
  // Only the first line is compared; the reason that follows it is not pinned down here.
  EXPECT_TRUE(FailedCopyMessage(Path("a"), Path("b"), true).startsWith(FirstLine));
  EXPECT_EQ(Read(Path("b")), "b");
}

TEST_F(ToolBoxCopy, RefusesCopyingAFileOntoItselfWhateverTheSpelling) {
  Write(Path("client.P21"), "precious");
  ASSERT_TRUE(QFile::link(Path("client.P21"), Path("alias.P21")));
  // The same file by its own name, by a path with a "." step and through a symbolic link.
  // Comparing the path texts would catch only the first, and opening the target for writing would
  // then empty the source.
  for (const QString& target : {Path("client.P21"), Dir.path() + "/./client.P21", Path("alias.P21")}) {
    SCOPED_TRACE(target.toStdString());
    EXPECT_TRUE(FailedCopyMessage(Path("client.P21"), target).startsWith(FirstLine));
    EXPECT_TRUE(CopyFailed);
    EXPECT_EQ(Read(Path("client.P21")), "precious");
  }
}

TEST(ToolBoxFolders, PickFolderKeepsTheFolderOnCancel) {
  TestDriver driver;
  QString folder = "/start";
  driver.ChooseFolder("/chosen");
  EXPECT_TRUE(PickFolder("Select the location of your 2020 client files", folder));
  EXPECT_EQ(folder, "/chosen");
  // The single choice was used up by the first call, so this one counts as a cancel and must leave
  // the folder from before untouched.
  EXPECT_FALSE(PickFolder("Again", folder));
  EXPECT_EQ(folder, "/chosen");
  // Both captions are recorded in call order, that of the cancelled picker included.
  EXPECT_EQ(driver.FolderCaptions, (std::vector<QString>{"Select the location of your 2020 client files", "Again"}));
}

} // namespace
} // namespace qx
