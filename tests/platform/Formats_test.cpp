/*
 * Pins the exact text that number, currency, date and time conversions give, and the values they
 * read back from text. Most tests walk a table of cases and print the failing input, so one bad
 * row does not hide the others. A date is a double counting days from 30 December 1899 with the
 * time of day as its fraction, so expected values are mostly sums of EncodeDate and EncodeTime.
 * The last test repeats a sample of the calls under a German process locale, which must not change
 * the text.
 */
#include "platform/sys/Formats.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace qx {
namespace {

// 1 January 2021, 13:05:09.
TDateTime NewYear2021Afternoon() { return EncodeDate(2021, 1, 1) + EncodeTime(13, 5, 9, 0); }

TEST(Formats, FormatFloatFollowsThePicture) {
  struct Case {
    const char* Format;
    double Value;
    const char* Expected;
  };
  // Up to three sections serve positive, negative and zero values; an empty negative section falls
  // back to the first with a minus sign. Exact halves round away from zero, so 0.125 gives 0.13.
  // Digits fill the picture from the right around its literals, which is how 123456789 becomes
  // 123-45-6789. The integer places of an exponent picture fix the scale: "00.0e+0" wants two, so
  // 9.96 becomes 99.6e-1.
  const Case cases[] = {
      {",0.00", 1234.5, "1,234.50"},
      {",0.00", -0.005, "-0.01"},
      {",0.00", 1234567.891, "1,234,567.89"},
      {"0.00;(0.00)", -3, "(3.00)"},
      {"0.00;(0.00);'nil'", 0, "nil"},
      {"0.00;;'nil'", -2, "-2.00"},
      {"#,##0", 0, "0"},
      {"0,000", 5, "0,005"},
      {"#.##", 0.5, ".5"},
      {"#.##", 12, "12"},
      {"0.###", 2.5, "2.5"},
      {"#", 0, ""},
      {".00", 5.25, "5.25"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 2.675, "2.67"}, // stored just below the half, so its digits as written round down
      {"0.###E+00", 12345, "1.235E+04"},
      {"0.###E+00", 10000, "1E+04"},
      {"0.00E-0", 12345, "1.23E4"},
      {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"00.0e+0", 9.96, "99.6e-1"},
      {"'$'0", 7, "$7"},
      {"\"#\"0", 7, "#7"},
      {"'$'#,##0.00", -1234.5, "-$1,234.50"},
      {"000-00-0000", 123456789, "123-45-6789"},
      {"", 1.5, "1.5"},
      {"0", 1e20, "1E20"}, // too many integer digits for a fixed picture
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
}

TEST(Formats, AValueRoundingToZeroShowsAsZero) {
  // Never "-0.00", and the zero section where the picture has one.
  EXPECT_EQ(FormatFloat("0.00", -0.001), "0.00");
  EXPECT_EQ(FormatFloat("0.00;(0.00)", -0.001), "0.00");
  // The section is chosen after rounding: 0.3 is positive, but with no decimals it rounds to 0 and
  // takes the third section.
  EXPECT_EQ(FormatFloat("0;(0);'none'", 0.3), "none");
  EXPECT_EQ(FormatFloat("0.00", -0.0), "0.00");
}

TEST(Formats, GeneralNumberText) {
  struct Case {
    double Value;
    const char* Expected;
  };
  // Fifteen significant digits are kept and trailing zeros dropped, which turns 0.1 + 0.2 into
  // 0.3. Fixed notation ends where a sixteenth integer digit would be needed, so 999999999999999
  // is written out and 1e15 is not. At the small end 0.00001 is still fixed and 1.5e-6 takes an
  // exponent.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-1234.5, "-1234.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {0.00001, "0.00001"},
      {1.5e-6, "1.5E-6"},
      {999999999999999, "999999999999999"},
      {9999999999999999.0, "1E16"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-2.5e-300, "-2.5E-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected) << c.Value;

  EXPECT_EQ(CurrToStr(0), "0");
  // Currency is a 64-bit count of ten-thousandths: 125000 / 10000 is 12.5.
  EXPECT_EQ(CurrToStr(125000), "12.5");
  EXPECT_EQ(CurrToStr(-1), "-0.0001");
  // The lowest value has no positive counterpart in 64 bits, so code that negates it before
  // writing the digits would overflow.
  EXPECT_EQ(CurrToStr(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
}

TEST(Formats, TextToNumbers) {
  struct FloatCase {
    const char* Text;
    double Expected;
  };
  // Blanks around the number are allowed, and digits may be absent on one side of the point.
  // Underflow is accepted as 0, while the overflowing 1e400 below is refused.
  const FloatCase floats[] = {{"1.5", 1.5},   {"  -2.25  ", -2.25}, {"+.5", 0.5},      {"3.", 3},
                              {"1e3", 1000},  {"1.5E-2", 0.015},    {"0.1", 0.1},      {"1e-400", 0},
                              {"007", 7}};
  for (const FloatCase& c : floats) {
    // Starts at -1, which no case expects, so a call that reports success without storing a result
    // is caught.
    double value = -1;
    EXPECT_TRUE(TryStrToFloat(c.Text, value)) << c.Text;
    EXPECT_EQ(value, c.Expected) << c.Text;
  }
  for (const char* bad : {"", " ", ".", "1,5", "1.5x", "e5", "1e", "1e+", "--1", "1e400", "1 2", "$5"}) {
    double value = 0;
    EXPECT_FALSE(TryStrToFloat(bad, value)) << bad;
  }
  try {
    StrToFloat("12a");
    // FAIL returns from the whole test, so the currency and integer checks below do not run if no
    // exception comes.
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'12a' is not a valid floating point value");
  }

  struct CurrCase {
    const char* Text;
    std::int64_t Expected;
  };
  // Halves go to the even ten-thousandth here, unlike in FormatFloat: -0.00005 is half a unit and
  // gives 0, 0.00015 is one and a half and gives 2. The largest value must come back exactly,
  // which a detour through double could not do, as doubles of that size lie 0.125 apart.
  const CurrCase currencies[] = {{"12.34", 123400},      {"-0.00005", 0},   {"0.00015", 2},
                                 {"0.000151", 2},        {"1.23456", 12346}, {"1e2", 1000000},
                                 {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()}};
  for (const CurrCase& c : currencies) EXPECT_EQ(StrToCurr(c.Text), c.Expected) << c.Text;
  // One ten-thousandth above the largest value.
  EXPECT_THROW(StrToCurr("922337203685477.5808"), EConvertError);
  EXPECT_THROW(StrToCurr("1e30"), EConvertError);

  struct IntCase {
    const char* Text;
    int Expected;
  };
  // A sign comes before the hexadecimal prefix, which may be $, 0x or a bare x. Hexadecimal digits
  // fill the 32-bit pattern, so $FFFFFFFF is -1 and not out of range.
  const IntCase ints[] = {{"42", 42},           {"  -17", -17},        {"+8", 8},
                          {"$1F", 31},          {"0x10", 16},          {"X0a", 10},
                          {"-$10", -16},        {"2147483647", 2147483647},
                          {"-2147483648", std::numeric_limits<int>::min()},
                          {"$FFFFFFFF", -1},    {"0", 0}};
  for (const IntCase& c : ints) {
    int value = 0;
    EXPECT_TRUE(TryStrToInt(c.Text, value)) << c.Text;
    EXPECT_EQ(value, c.Expected) << c.Text;
  }
  // Trailing blanks are refused, unlike for floating point text. The long numbers lie one past
  // each decimal limit, and $100000000 needs a 33rd bit.
  for (const char* bad : {"", "-", "$", "0x", "12 ", "1.0", "2147483648", "-2147483649", "$100000000", "1e3", "0xg"}) {
    int value = 0;
    EXPECT_FALSE(TryStrToInt(bad, value)) << bad;
  }
  try {
    StrToInt("12 ");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "'12 ' is not a valid integer value");
  }
}

TEST(Formats, FormatDateTimeFollowsThePicture) {
  const TDateTime afternoon = NewYear2021Afternoon();
  // The hour 0 must show as 12 on a twelve-hour clock, and 45 milliseconds tell the padded zzz
  // from z.
  const TDateTime morning = EncodeDate(2021, 12, 31) + EncodeTime(0, 7, 3, 45);
  struct Case {
    const char* Format;
    TDateTime Value;
    const char* Expected;
  };
  // An am/pm marker anywhere in the picture switches its hours to the twelve-hour clock. The
  // picture "c" leaves the time out only when it is exactly midnight: half a second past shows
  // 12:00:00 AM. Before day 0 the fraction still counts forward from midnight, so -1.25 is 29
  // December 1899 at 06:00.
  const Case cases[] = {
      {"ddddd", afternoon, "1/1/2021"},
      {"dddddd", afternoon, "Friday, January 1, 2021"},
      {"t", afternoon, "1:05 PM"},
      {"tt", afternoon, "1:05:09 PM"},
      {"mm/dd/yy", afternoon, "01/01/21"},
      {"dd/mm/yy", afternoon, "01/01/21"},
      {"hh:nn ampm", afternoon, "01:05 PM"},
      {"hh:nn", afternoon, "13:05"},
      {"h:mm:ss", afternoon, "13:05:09"}, // m right after h is minutes
      {"h am/pm", afternoon, "1 pm"},
      {"h A/P", afternoon, "1 P"},
      {"h AM/PM", morning, "12 AM"},
      {"ddd mmm d yyyy", morning, "Fri Dec 31 2021"},
      {"MMMM D, YYYY", morning, "December 31, 2021"},
      {"zzz z", morning, "045 45"},
      {"c", afternoon, "1/1/2021 1:05:09 PM"},
      {"c", EncodeDate(2021, 1, 1), "1/1/2021"},
      {"c", EncodeDate(2021, 1, 1) + EncodeTime(0, 0, 0, 500), "1/1/2021 12:00:00 AM"},
      {"", morning, "12/31/2021 12:07:03 AM"},
      {"'mm' \"dd\" yy", afternoon, "mm dd 21"},
      {"d-m-yyyy x", afternoon, "1-1-2021 x"},
      {"dddddd", EncodeDate(1899, 12, 29) - 0.25, "Friday, December 29, 1899"},
      {"hh:nn", EncodeDate(1899, 12, 29) - 0.25, "06:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.Format, c.Value), c.Expected) << c.Format;

  EXPECT_EQ(DateToStr(afternoon), "1/1/2021");
  EXPECT_EQ(TimeToStr(afternoon), "1:05:09 PM");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2021, 7, 4)), "7/4/2021");
}

TEST(Formats, EncodesAndDecodesDates) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  // Days of the week run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2021, 1, 3)), 1);  // a Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2021, 1, 2)), 7);

  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(EncodeDate(2024, 2, 29), year, month, day);
  EXPECT_EQ(QDate(year, month, day), QDate(2024, 2, 29));
  // Just short of midnight rounds to the millisecond into the next day.
  DecodeDate(EncodeDate(2021, 1, 1) - 1e-10, year, month, day);
  EXPECT_EQ(QDate(year, month, day), QDate(2021, 1, 1));
  DecodeTime(-1.75, hour, minute, second, msec); // 29 December 1899, 18:00
  EXPECT_EQ(hour, 18);
  DecodeTime(EncodeTime(23, 59, 59, 999), hour, minute, second, msec);
  EXPECT_EQ(QTime(hour, minute, second, msec), QTime(23, 59, 59, 999));
  // A day number beyond the calendar does not throw but sets the year to 0; the variable still
  // held 2021 from the call above.
  DecodeDate(1e12, year, month, day);
  EXPECT_EQ(year, 0);
  EXPECT_EQ(DayOfWeek(std::nan("")), 0);

  struct Bad {
    int A, B, C, D;
  };
  // 2021 has no 29 February, and years must lie between 1 and 9999. The fourth number is not used
  // for dates.
  for (const Bad& b : {Bad{2021, 2, 29, 0}, Bad{0, 1, 1, 0}, Bad{10000, 1, 1, 0}, Bad{2021, 13, 1, 0}}) {
    try {
      EncodeDate(b.A, b.B, b.C);
      FAIL() << b.A << "-" << b.B << "-" << b.C;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.message(), "Invalid argument to date encode");
    }
  }
  // The first four cases put one part each just past its largest value.
  for (const Bad& b : {Bad{24, 0, 0, 0}, Bad{0, 60, 0, 0}, Bad{0, 0, 60, 0}, Bad{0, 0, 0, 1000}, Bad{-1, 0, 0, 0}}) {
    try {
      EncodeTime(b.A, b.B, b.C, b.D);
      FAIL() << b.A << ":" << b.B << ":" << b.C << "." << b.D;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.message(), "Invalid argument to time encode");
    }
  }

  const QDateTime qt(QDate(1899, 12, 29), QTime(6, 0));
  EXPECT_EQ(DateTimeFromQt(qt), -1.25);
  EXPECT_EQ(QtFromDateTime(-1.25), qt);
  EXPECT_EQ(QtFromDateTime(NewYear2021Afternoon()), QDateTime(QDate(2021, 1, 1), QTime(13, 5, 9)));
  EXPECT_FALSE(QtFromDateTime(1e12).isValid());
  EXPECT_EQ(Date(), std::trunc(Date()));
}

TEST(Formats, TextToDatesAndTimes) {
  const int thisYear = QDate::currentDate().year();
  struct Case {
    const char* Text;
    TDateTime Expected;
  };
  // Text is read as month, day, year. The year's digit count matters: 21 means 2021, but 0021
  // means the year 21. Without a year the current one is taken.
  const Case dates[] = {{"1/2/2021", EncodeDate(2021, 1, 2)},
                        {" 12 / 31 / 2021 ", EncodeDate(2021, 12, 31)},
                        {"02/03/0021", EncodeDate(21, 2, 3)},
                        {"7/4", EncodeDate(thisYear, 7, 4)},
                        {"1/1/21", EncodeDate(2021, 1, 1)}};
  for (const Case& c : dates) EXPECT_EQ(StrToDate(c.Text), c.Expected) << c.Text;

  // Digits after the seconds' point are a decimal fraction, so .5 is 500 milliseconds and .045 is
  // 45.
  const Case times[] = {{"13:05", EncodeTime(13, 5, 0, 0)},
                        {"1:05:09 PM", EncodeTime(13, 5, 9, 0)},
                        {"12:00 am", 0},
                        {"PM 12:30", EncodeTime(12, 30, 0, 0)},
                        {"10:20:30.5", EncodeTime(10, 20, 30, 500)},
                        {"10:20:30.045", EncodeTime(10, 20, 30, 45)},
                        {"7", EncodeTime(7, 0, 0, 0)}};
  for (const Case& c : times) EXPECT_EQ(StrToTime(c.Text), c.Expected) << c.Text;

  EXPECT_EQ(StrToDateTime("1/1/2021 1:05:09 PM"), NewYear2021Afternoon());
  EXPECT_EQ(StrToDateTime("1/1/2021"), EncodeDate(2021, 1, 1));
  EXPECT_EQ(StrToDateTime("6:00"), 0.25);
  // The time is taken away from a negative day: -1 and a quarter make -1.25, where plain addition
  // would give -0.75.
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);

  struct Bad {
    const char* Text;
    // A pointer to the conversion lets one table cover all three functions.
    TDateTime (*Convert)(const QString&);
    const char* Message;
  };
  const Bad bad[] = {{"2/30/2021", &StrToDate, "'2/30/2021' is not a valid date"},
                     {"1/2/2021x", &StrToDate, "'1/2/2021x' is not a valid date"},
                     {"1-2-2021", &StrToDate, "'1-2-2021' is not a valid date"},
                     {"", &StrToDate, "'' is not a valid date"},
                     {"24:00", &StrToTime, "'24:00' is not a valid time"},
                     {"13:00 PM", &StrToTime, "'13:00 PM' is not a valid time"},
                     {"10:", &StrToTime, "'10:' is not a valid time"},
                     {"1/1/2021 10:00 later", &StrToDateTime, "'1/1/2021 10:00 later' is not a valid date and time"},
                     {"1/1/2021 25:00", &StrToDateTime, "'1/1/2021 25:00' is not a valid date and time"}};
  for (const Bad& b : bad) {
    try {
      b.Convert(b.Text);
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << b.Text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.message(), b.Message);
    }
  }
}

// Builds a German locale into a temporary folder when the system has none, and makes it the
// process locale (C library and Qt) for the life of the object.
class GermanLocale {
public:
  GermanLocale() {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && Folder.isValid()) {
      const QString target = Folder.filePath("de_DE.UTF-8");
      // Waits for localedef to end. LOCPATH must then name the folder before setlocale is tried
      // again, or the C library would not look there.
      QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target});
      ::setenv("LOCPATH", QFile::encodeName(Folder.path()).constData(), 1);
      std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  // The body runs before Folder is destroyed, so the C library has left the built locale before
  // its files are removed.
  ~GermanLocale() {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    QLocale::setDefault(QLocale::c());
  }
  // Asks the C library itself, so a failed build shows here. The std::string makes this a
  // comparison of text, not of pointers.
  bool Active() const { return std::localeconv()->decimal_point == std::string(","); }

private:
  QTemporaryDir Folder;
};

TEST(Formats, TextIsTheSameUnderAGermanLocale) {
  const GermanLocale german;
  // Without a German locale in force the checks below would pass and prove nothing.
  ASSERT_TRUE(german.Active()) << "no German locale: the locales package lets the test build one";
  EXPECT_EQ(FormatFloat(",0.00", 1234.5), "1,234.50");
  EXPECT_EQ(FormatFloat("0.###E+00", 12345), "1.235E+04");
  EXPECT_EQ(FloatToStr(-1234.5), "-1234.5");
  EXPECT_EQ(CurrToStr(125000), "12.5");
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
  EXPECT_EQ(StrToCurr("2.5"), 25000);
  EXPECT_EQ(FormatDateTime("dddddd tt", NewYear2021Afternoon()), "Friday, January 1, 2021 1:05:09 PM");
  EXPECT_EQ(StrToDateTime("1/1/2021 1:05:09 PM"), NewYear2021Afternoon());
}

} // namespace
} // namespace qx
