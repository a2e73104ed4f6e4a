/*
 * Calls the built-in script routines by their registered names and checks results, clipping and
 * errors. Arguments are placed in a caller object, the function is looked up under SYSFUNC, and a
 * typed call returns the value or writes it to the data segment of a small script run. Routines
 * that change a variable receive the address of a slot in that segment, which the test reads
 * afterwards. The caller is reused, so its arguments have to be replaced before the next call.
 */
#include "ScriptFixture.h"

#include "report/script/RvLESysFunc.h"

#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <limits>
#include <variant>

namespace qx {
namespace {

using TArg = test::ScriptArg;

// Calls a built-in through the registry and the machine's typed calls, as a script does.
struct SysFunc : ::testing::Test {
  SysFunc() {
    RegisterSysFuncs();
    // Text results are written to slot 0, so it must start as an empty handle and not as stray
    // bytes taken for a string.
    run.Set<TStringHandle>(0, 0);
  }
  void Args(std::initializer_list<TArg> args) { test::SetArgs(caller, args); }
  // Returns the caller so that the typed call can follow directly. A name that is not registered
  // is reported here, with the name, before the call is made.
  TExternalCaller& Bind(const char* name, std::initializer_list<TArg> args) {
    Args(args);
    caller.ExternalFunction = FindExternalFunction(QString::fromLatin1(name), "SYSFUNC");
    EXPECT_NE(caller.ExternalFunction, 0u) << name;
    return caller;
  }
  QString Text(const char* name, std::initializer_list<TArg> args) {
    Bind(name, args).CallString(cpu, Slot(0));
    return run.Text(0);
  }
  std::int32_t Int(const char* name, std::initializer_list<TArg> args) {
    return std::int32_t(Bind(name, args).CallInteger(cpu));
  }
  // Whole numbers of 64 bits come back through the pointer call, since the integer call is
  // narrowed to 32 bits.
  std::int64_t Large(const char* name, std::initializer_list<TArg> args) {
    return std::int64_t(Bind(name, args).CallPointer(cpu));
  }
  double Real(const char* name, std::initializer_list<TArg> args) { return Bind(name, args).CallDouble(cpu); }
  std::uint64_t Slot(int offset) { return TRCPU::Addr(run.il().DataSeg() + offset); }

  // Must be declared before cpu, which is constructed from this run's code.
  test::ScriptRun run{"halt"};
  TRCPU cpu{run.il()};
  TExternalCaller caller;
};

TEST_F(SysFunc, TextRoutinesClipPositionsAndCounts) {
  struct Case {
    const char* name;
    std::initializer_list<TArg> args;
    QString expected;
  } cases[] = {
      {"COPY", {"abc", 0, 2}, "ab"},           {"COPY", {"abc", 4, 2}, ""},
      {"COPY", {"abc", 2, 9}, "bc"},           {"COPY", {"abc", 1, 0}, ""},
      {"TRIM", {"\t a b\n"}, "a b"},           {"TRIMLEFT", {"  a "}, "a "},
      {"TRIMRIGHT", {"  a "}, "  a"},          {"UPPERCASE", {QString::fromUtf8("aé-z")}, QString::fromUtf8("Aé-Z")},
      {"LOWERCASE", {"ABC"}, "abc"},           {"QUOTEDSTR", {"it's", std::int32_t('\'')}, "'it''s'"},
      {"MAKESTR", {std::int32_t('x'), 3}, "xxx"}, {"MAKESTR", {std::int32_t('x'), -1}, ""},
      {"INTTOSTR", {-45}, "-45"},              {"FORMATFLOAT", {",0.00", 1234.5}, "1,234.50"},
      {"FLOATTOSTR", {0.1}, "0.1"},
  };
  // Positions count from 1. A start of 0 is moved to 1 and keeps its full count, so COPY of abc
  // from 0 for 2 gives ab and not a. Case changes affect ASCII letters alone, which leaves the
  // accented letter as it was.
  for (const Case& c : cases) EXPECT_EQ(Text(c.name, c.args), c.expected) << c.name;
  EXPECT_EQ(Int("POS", {"", "abc"}), 0);
  EXPECT_EQ(Int("POS", {"bc", "abcbc"}), 2);
  EXPECT_EQ(Int("LENGTH", {"abcd"}), 4);
  // 321 is 256 + 65, and the low byte 65 is A.
  EXPECT_EQ(std::uint16_t(Bind("CHR", {321}).CallWord(cpu)), u'A');
  EXPECT_LT(Int("COMPARE", {"abc", "ABD"}), 0);
  EXPECT_EQ(Int("COMPARE", {"abc", "ABC"}), 0);
  // Lowercase a is 97 and capital A is 65, so the case-sensitive comparison is positive where
  // COMPARE gives 0.
  EXPECT_GT(Int("COMPARECASE", {"abc", "ABC"}), 0);
  EXPECT_LT(Int("COMPARECASE", {"ab", "abc"}), 0);
}

TEST_F(SysFunc, DeleteAndInsertChangeTheScriptVariable) {
  struct Case {
    const char* name;
    QString source;
    std::int32_t index, count;
    QString expected;
  } cases[] = {{"DELETE", "", 2, 3, "aef"},   {"DELETE", "", 0, 3, "abcdef"}, {"DELETE", "", 7, 1, "abcdef"},
               {"DELETE", "", 5, 9, "abcd"},  {"INSERT", "XY", 2, 0, "aXYbcdef"}, {"INSERT", "XY", -3, 0, "XYabcdef"},
               {"INSERT", "XY", 99, 0, "abcdefXY"}, {"INSERT", "", 2, 0, "abcdef"}};
  // DELETE ignores a start outside the text, so 0 and 7 leave abcdef alone, but cuts a count that
  // runs past the end. INSERT instead moves its position into range: -3 means the front and 99 the
  // end.
  for (const Case& c : cases) {
    run.SetText(8, "abcdef");
    const bool del = QByteArray(c.name) == "DELETE";
    // Empties the argument list, which is then filled by hand because the order differs: INSERT
    // takes its source before the variable, DELETE a count after the index.
    Args({});
    if (!del) {
      const TStringHandle source = ScriptStringMake(c.source);
      caller.AddValueParam(&source, 8);
    }
    caller.AddVarParam(Slot(8));
    caller.AddValueParam(&c.index, 4);
    if (del) caller.AddValueParam(&c.count, 4);
    caller.ExternalFunction = FindExternalFunction(c.name, "SYSFUNC");
    caller.CallInteger(cpu);
    EXPECT_EQ(run.Text(8), c.expected) << c.name << " " << c.index;
  }
}

TEST_F(SysFunc, ConversionsAndTheirErrors) {
  // A leading blank is accepted, while the failures below show that a trailing one is not. Both $
  // and x introduce hexadecimal digits, so $1F is 31.
  EXPECT_EQ(Int("STRTOINT", {" 12"}), 12);
  EXPECT_EQ(Int("STRTOINT", {"$1F"}), 31);
  EXPECT_EQ(Int("STRTOINT", {"x1"}), 1);
  EXPECT_EQ(Int("STRTOINTDEF", {"x", 7}), 7);
  // Currency is a whole number of ten-thousandths: 1.25 * 10000 = 12500.
  EXPECT_EQ(Large("STRTOCURR", {"1.25"}), 12500);
  EXPECT_EQ(Real("STRTOFLOAT", {"2.5E1"}), 25.0);
  struct Failure {
    const char* name;
    std::initializer_list<TArg> args;
    QString message;
  } failures[] = {
      {"STRTOINT", {"12 "}, "'12 ' is not a valid integer value"},
      {"STRTOFLOAT", {"1,5"}, "'1,5' is not a valid floating point value"},
      {"CREATEDATE", {2021, 2, 29}, "Invalid argument to date encode"},
      {"CREATETIME", {24, 0, 0, 0}, "Invalid argument to time encode"},
      {"LN", {}, "Native argument 0 was not passed"},
  };
  for (const Failure& f : failures) {
    try {
      // The real call serves for all of these, whatever the routine returns, because the exception
      // comes before there is a result.
      Real(f.name, f.args);
      ADD_FAILURE() << f.name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), f.message);
    }
  }
}

TEST_F(SysFunc, ATextPastTheLongestIsRefusedBeforeItIsMade) {
  try {
    // The count is 2,147,483,647, so the length has to be checked before memory is requested.
    Text("MAKESTR", {std::int32_t('x'), 0x7FFFFFFF});
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "String too long");
  }
}

TEST_F(SysFunc, NumbersAndDates) {
  // Halves go to the even neighbour, so -2.5 gives -2 and 3.5 gives 4. TRUNC drops the fraction
  // towards zero.
  EXPECT_EQ(Large("ROUND", {-2.5}), -2);
  EXPECT_EQ(Large("ROUND", {3.5}), 4);
  EXPECT_EQ(Large("TRUNC", {-2.7}), -2);
  // The smallest 32-bit integer has no positive counterpart, so it comes back unchanged.
  EXPECT_EQ(Int("ABS", {std::numeric_limits<std::int32_t>::min()}), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(Real("FRAC", {-2.75}), -0.75);
  EXPECT_TRUE(Bind("ODD", {-3}).CallBoolean(cpu));
  EXPECT_EQ(Int("RANDOM", {0}), 0);
  for (int i = 0; i < 20; ++i) {
    const std::int32_t r = Int("RANDOM", {10});
    EXPECT_TRUE(r >= 0 && r < 10) << r;
  }
  const double newYear = Real("CREATEDATE", {2021, 1, 1});
  // The first of January 2021 was a Friday, which is 6 when Sunday is 1.
  EXPECT_EQ(Int("DAYOFWEEK", {newYear}), 6);
  EXPECT_EQ(Text("DATETOSTR", {newYear}), "1/1/2021");

  const double when = newYear + Real("CREATETIME", {13, 5, 9, 250});
  Args({when});
  // The parts are 16-bit words, so the four slots lie two bytes apart, from hours at 8 to
  // milliseconds at 14.
  for (int offset : {8, 10, 12, 14}) caller.AddVarParam(Slot(offset));
  caller.ExternalFunction = FindExternalFunction("BREAKUPTIME", "SYSFUNC");
  caller.CallInteger(cpu);
  EXPECT_EQ(run.Get<std::uint16_t>(8), 13);
  EXPECT_EQ(run.Get<std::uint16_t>(12), 9);
  EXPECT_EQ(run.Get<std::uint16_t>(14), 250);
}

TEST_F(SysFunc, MessagesAndBeepsGoThroughThePlatform) {
  // Created before the calls so that it collects their message box and beep in place of a real
  // screen.
  TestDriver driver;
  Bind("SHOWMESSAGE", {"Done."}).CallInteger(cpu);
  Bind("BEEP", {}).CallInteger(cpu);
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_EQ(driver.Boxes[0].Text, "Done.");
  EXPECT_TRUE(driver.Boxes[0].Plain);
  EXPECT_EQ(driver.Beeps, 1);
}

} // namespace
} // namespace qx
