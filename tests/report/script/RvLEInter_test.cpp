/*
 * Runs short script programs and checks what single instructions compute, how a program suspends,
 * resumes or fails, and how strings are counted. Binary and Unary cover the common case: they
 * place operands in the data segment, push their addresses, run one instruction and read the
 * result. Longer programs are written out as text. Instructions are mostly given by number, so a
 * renumbering would break these tests. String handles left in the data segment have to be released
 * by the test.
 */
#include "ScriptFixture.h"

#include "report/script/RvLEInter.h"
#include "report/script/RvLEOpcodes.h"

#include "report/engine/composer/RpDefine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace qx {
namespace {

using test::ScriptRun;

// Runs "push ds+0; push ds+8; OP ds+16; halt" over two 8-byte operands.
template <class A, class R> R Binary(int opcode, A a, A b) {
  // The operands lie 8 bytes apart whatever their type, so one program text fits all widths. R has
  // to match what the instruction stores, since the result bytes are read as that type.
  ScriptRun run(QStringLiteral("push ds+0\npush ds+8\n%1 ds+16\nhalt").arg(opcode));
  run.Set(0, a);
  run.Set(8, b);
  run.Run();
  return run.Get<R>(16);
}

template <class A, class R> R Unary(int opcode, A a) {
  ScriptRun run(QStringLiteral("push ds+0\n%1 ds+16\nhalt").arg(opcode));
  run.Set(0, a);
  run.Run();
  return run.Get<R>(16);
}

TEST(Interpreter, IntegerArithmeticWrapsAndShiftsModulo32) {
  const std::int32_t min = std::numeric_limits<std::int32_t>::min(), max = std::numeric_limits<std::int32_t>::max();
  // Sums and products keep the low 32 bits: 65536 times 65536 is 2^32 and gives 0. Division
  // truncates, so -7 by 2 is -3 with remainder -1, and the remainder has the sign of the dividend.
  // A shift by 33 acts as a shift by 1. Shifting -1 right by 31 gives 1, so zeros come in from the
  // left.
  struct Case {
    int opcode;
    std::int32_t a, b, expected;
  } cases[] = {
      {72, max, 1, min},  {73, min, 1, max},  {74, 65536, 65536, 0}, {74, -3, 7, -21},
      {75, -7, 2, -3},    {76, -7, 2, -1},    {76, 7, -2, 1},        {80, 1, 33, 2},
      {81, -1, 31, 1},    {81, -1, 32, -1},   {79, 12, 10, 8},       {78, 12, 10, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ((Binary<std::int32_t, std::int32_t>(c.opcode, c.a, c.b)), c.expected) << c.opcode << " " << c.a;
  // The positive counterpart of the smallest value does not fit, so negation wraps back to it.
  EXPECT_EQ((Unary<std::int32_t, std::int32_t>(92, min)), min);
}

TEST(Interpreter, IntegerAndCurrencyDivisionByZeroRaiseBeforeTheProcessorTraps) {
  const std::int32_t min = std::numeric_limits<std::int32_t>::min();
  // The smallest value divided by -1 has no 32-bit result, and the remainder is refused in the
  // same way.
  struct Case {
    int opcode;
    std::int64_t a, b;
    const char* message;
  } cases[] = {{75, 1, 0, "Division by zero"}, {76, 1, 0, "Division by zero"}, {75, min, -1, "Integer overflow"},
               {76, min, -1, "Integer overflow"}, {89, 10000, 0, "Division by zero"}};
  for (const Case& c : cases) {
    ScriptRun run(QStringLiteral("push ds+0\npush ds+8\n%1 ds+16\nhalt").arg(c.opcode));
    // Instruction 89 divides currency and takes 64-bit operands; the others read 32 bits, so the
    // table values are narrowed for them.
    if (c.opcode == 89) {
      run.Set(0, c.a);
      run.Set(8, c.b);
    } else {
      run.Set(0, std::int32_t(c.a));
      run.Set(8, std::int32_t(c.b));
    }
    try {
      run.Run();
      ADD_FAILURE() << c.opcode << " did not raise";
    } catch (const EArithmeticError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(Interpreter, CurrencyRoundsToNearestWithTiesToEven) {
  // Currency is an integer count of ten-thousandths: 1.5 times 1.5 is 15000 * 15000 / 10000 =
  // 22500. The next rows hit exact halves: 1.5 goes to 2, 0.5 to 0 and -1.5 to -2.
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(88, 15000, 15000)), 22500);
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(88, 3, 5000)), 2);
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(88, 1, 5000)), 0);
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(88, -3, 5000)), -2);
  // The 128-bit intermediate: the product of these exceeds 64 bits.
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(88, 4000000000000LL, 50000)), 20000000000000LL);
  // 1 divided by 3 is 3333.33 ten-thousandths and rounds to 3333.
  EXPECT_EQ((Binary<std::int64_t, std::int64_t>(89, 10000, 30000)), 3333);
  EXPECT_EQ((Unary<double, std::int64_t>(113, 1.23456)), 12346);
  EXPECT_EQ((Unary<double, std::int64_t>(113, 0.00005)), 0);
  EXPECT_EQ((Unary<std::int64_t, double>(111, 15000)), 1.5);
}

TEST(Interpreter, DoubleComparisonsWithNaN) {
  const double nan = std::nan("");
  // A NaN is unordered, so of the six comparisons only 46, not equal, holds.
  for (int opcode = 45; opcode <= 50; ++opcode)
    EXPECT_EQ((Binary<double, std::uint8_t>(opcode, nan, 1.0)), opcode == 46 ? 1 : 0) << opcode;
  EXPECT_EQ((Binary<double, std::uint8_t>(47, 1.0, 2.0)), 1);
  // Unlike integers and currency, a double divided by zero gives infinity and does not raise.
  EXPECT_EQ((Binary<double, double>(85, 1.0, 0.0)), std::numeric_limits<double>::infinity());
}

TEST(Interpreter, StringComparisonsOrderByCodeUnitsWithPrefixesFirst) {
  // "ab" comes before "abc" because it is a prefix, while "b" comes after "abc" because the first
  // differing character decides before the length does. Case matters.
  struct Case {
    int opcode;
    QString a, b;
    std::uint8_t expected;
  } cases[] = {{65, "ab", "abc", 1}, {63, "", "", 1}, {66, "b", "abc", 1}, {63, "a", "A", 0}, {64, "a", "A", 1}};
  for (const Case& c : cases) {
    ScriptRun run(QStringLiteral("push ds+0\npush ds+8\n%1 ds+16\nhalt").arg(c.opcode));
    run.SetText(0, c.a);
    run.SetText(8, c.b);
    run.Run();
    EXPECT_EQ(run.Get<std::uint8_t>(16), c.expected) << c.opcode << " " << c.a.toStdString();
  }
}

TEST(Interpreter, ConversionsAndTheTwoStepConversion) {
  // A widened byte keeps its sign, a narrowed integer keeps its low byte (34 of 1234 hex), and an
  // integer becomes currency by a factor of 10000.
  EXPECT_EQ((Unary<std::int8_t, std::int32_t>(95, -5)), -5);
  EXPECT_EQ((Unary<std::int32_t, std::uint8_t>(99, 0x1234)), 0x34);
  EXPECT_EQ((Unary<std::int32_t, std::int64_t>(105, -2)), -20000);
  EXPECT_EQ((Unary<double, float>(112, 1e300)), std::numeric_limits<float>::infinity());
  // An integer source with a double destination stores the double intermediate: 0.
  ScriptRun run(QStringLiteral("push ds+0\n115 b:95 b:113 ds+16\nhalt"));
  run.Set<std::int8_t>(0, 7);
  // A nonzero value beforehand proves that the instruction wrote the zero.
  run.Set<std::int64_t>(16, 99);
  run.Run();
  EXPECT_EQ(run.Get<std::int64_t>(16), 0);
}

TEST(Interpreter, UnknownOpcodesNameThemselvesInHex) {
  // 8B hex is 139, one past the highest valid number; 4 is the gap in the table and 0 lies below
  // it. Small numbers are padded to two digits.
  for (const auto& [opcode, text] : {std::pair{0x8B, "8B"}, std::pair{4, "04"}, std::pair{0, "00"}}) {
    ScriptRun run(QStringLiteral("%1\nhalt").arg(opcode));
    try {
      run.Run();
      ADD_FAILURE();
    } catch (const EReportPrinter& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cannot execute command (%1)").arg(text));
    }
  }
}

TEST(Interpreter, TheOpcodeTableNamesEveryValidNumberOnce) {
  std::set<int> numbers;
  std::set<std::string> mnemonics;
  for (const op::TOpcodeName& name : op::OpcodeNames) {
    // insert reports false for an entry already present, so a repeated number or mnemonic fails
    // here. The later set comparison alone would not notice repeats.
    EXPECT_TRUE(numbers.insert(name.Code).second) << int(name.Code);
    EXPECT_TRUE(mnemonics.insert(name.Mnemonic).second) << name.Mnemonic;
  }
  std::set<int> valid;
  // A new instruction has to be added to this range as well as to the table.
  for (int n = 1; n <= 138; ++n)
    if (n != 4) valid.insert(n);
  EXPECT_EQ(numbers, valid);
}

TEST(Interpreter, SuspendKeepsTheMachineAndTheNextRunGoesOnAfterIt) {
  ScriptRun run("push ds+0\npush ds+4\n72 ds+0\ndrop #8\nsuspend\npush ds+0\npush ds+4\n72 ds+0\ndrop #8\nhalt");
  run.Set<std::int32_t>(4, 5);
  run.Run();
  ASSERT_TRUE(run.state);
  EXPECT_EQ(run.Get<std::int32_t>(0), 5);
  run.Run();
  // This is the check that proves resumption: a restart from the top would also make ds+0 10, from
  // 5 + 5, but would stop at the suspend again and leave a state.
  EXPECT_FALSE(run.state);
  EXPECT_EQ(run.Get<std::int32_t>(0), 10);
}

TEST(Interpreter, CallsReturnThroughTheFrameAndJumpsFollowTheFlag) {
  // Counts ds+0 up to the value at ds+4 in a called routine; 19 and 20 both return.
  ScriptRun run(R"(
    call code:count
    halt
  count:
    enter i32:0
  loop:
    push ds+0
    push ds+8
    72 ds+0
    drop #8
    push ds+0
    push ds+4
    39 ds+12        ; equal?
    test
    jne @loop
    20 #0
  )");
  // The step at ds+8 is 1, so ds+0 goes 1, 2, 3. At 3 the comparison holds, the jump back is not
  // taken and the routine returns to the halt after the call.
  run.Set<std::int32_t>(4, 3);
  run.Set<std::int32_t>(8, 1);
  run.Run();
  EXPECT_EQ(run.Get<std::int32_t>(0), 3);
  EXPECT_FALSE(run.state);
}

TEST(Interpreter, AFailedRunEmptiesTheParametersAndKeepsNoMachine) {
  // Neither operand is set, so the division meets a zero divisor.
  ScriptRun run("push ds+0\npush ds+8\n75 ds+16\nhalt");
  std::int64_t param = 0;
  run.builder.Module().PushParam(&param);
  EXPECT_THROW(run.Run(), EArithmeticError);
  // A parameter left behind would be handed to the next run.
  EXPECT_TRUE(run.il().Params().empty());
  EXPECT_FALSE(run.state);
}

TEST(Interpreter, AConcatenationPastTheLongestTextIsRefused) {
  // Doubles the text at ds+0 until it would pass the longest a script text may be.
  ScriptRun run(R"(
  again:
    push ds+0
    push ds+0
    concat ds+0
    drop #8
    jmp @again
  )");
  // Starts at 2^20 characters, so few doublings are needed to reach the limit.
  run.SetText(0, QString(1 << 20, QLatin1Char('x')));
  try {
    run.Run();
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "String too long");
  }
  // The refused concatenation left the last text in place. Its size equals the limit, so a text of
  // exactly that length is still allowed.
  EXPECT_EQ(run.Text(0).size(), MaxScriptStringLength);
  // The program has no release instruction, so the test gives up the reference held at ds+0.
  TPlainMemory().ReleaseString(TRCPU::Addr(run.il().DataSeg()));
}

TEST(Interpreter, StringInstructionsCountTheirReferences) {
  // The count covers all script strings alive, so the test compares it with the value from before
  // and not with zero.
  const int before = ScriptStringCount();
  {
    ScriptRun run(R"(
      str ds+0 "ab"
      str ds+8 "cd"
      concat ds+16
      drop #8
      push ds+24
      push ds+16
      sset          ; ds+24 := ds+16
      release ds+0
      release ds+8
      halt
    )");
    run.Run();
    EXPECT_EQ(run.Text(16), "abcd");
    EXPECT_EQ(run.Text(24), "abcd");
    // Releasing a string also clears its slot to handle 0.
    EXPECT_EQ(run.Get<TStringHandle>(0), 0u);
    TPlainMemory memory;
    // The program left two slots holding the text, ds+16 and the assigned ds+24, and each needs
    // its own release. The block ends before the count is checked, so the run is gone by then as
    // well.
    memory.ReleaseString(TRCPU::Addr(run.il().DataSeg() + 16));
    memory.ReleaseString(TRCPU::Addr(run.il().DataSeg() + 24));
  }
  EXPECT_EQ(ScriptStringCount(), before);
}

} // namespace
} // namespace qx
