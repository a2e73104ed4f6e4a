/*
 * Checks the stack machine that runs scripts: how it decodes addresses and jumps, how it refuses
 * bad code and how it calls native functions. Two tests drive a TRCPU directly; others give
 * ScriptRun a short program as text, with operands placed in the data segment beforehand. Native
 * functions are registered under a name and a library, and a module read from a stream has to be
 * bound with BindExternalFunctions before its calls can work.
 */
#include "ScriptFixture.h"

#include "report/engine/composer/RpDefine.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ScriptRun;

QString Concat(QString a, QString b) { return a + b; }
// First and Second share a signature but answer different arguments, so a result or an address
// tells which function was kept and whether the order held.
std::int32_t First(std::int32_t a, std::int32_t) { return a; }
std::int32_t Second(std::int32_t, std::int32_t b) { return b; }
std::int32_t Count(std::int32_t n) { return n; }

TEST(StackMachine, AddressOperandsDecodeByMode) {
  test::ModuleBuilder used("U");
  used.Module().ILManager().SetDataSize(32);
  test::ModuleBuilder builder;
  builder.Module().ILManager().SetDataSize(256);
  builder.Module().AppendUsedModule(&used.Module());
  // Each GetCodeAddress call consumes one operand. The short forms hold a signed offset with the
  // sign in the lowest bit: 01 is -1 and 02 is +1 from BP, and 45 is -3 from SP. 85 is ds+5, bf 80
  // c8 is ds+200 with the offset in index form, and c1 10 is offset 16 in used module 1.
  const QByteArray operands = QByteArray::fromHex("01024585bf80c8c110");
  builder.Module().ILManager().SetCode(std::vector<std::uint8_t>(operands.begin(), operands.end()));
  TRCPU cpu(builder.Module().ILManager());
  cpu.CO = 0;
  cpu.BP = 100;
  cpu.SP = 50;
  const std::uint64_t ss = cpu.SS(), ds = cpu.DS();
  const std::uint64_t expected[] = {ss + 99, ss + 101, ss + 47, ds + 5, ds + 200,
                                    TRCPU::Addr(used.Module().ILManager().DataSeg()) + 16};
  for (std::uint64_t address : expected) EXPECT_EQ(cpu.GetCodeAddress(), address);
}

TEST(StackMachine, JumpOffsetsCountFromTheOperand) {
  test::ModuleBuilder builder;
  // The same signed form serves for jumps: the 2 at position 1 means +1 and leads to 2, the 1 at
  // position 2 means -1 and leads to 1. A jump not taken steps over its operand, from 2 to 3.
  builder.Module().ILManager().SetCode({0, 2, 1, 7, 134});
  TRCPU cpu(builder.Module().ILManager());
  struct Case {
    std::uint32_t at;
    bool taken;
    std::uint32_t expected;
  } cases[] = {{0, true, 0}, {1, true, 2}, {2, true, 1}, {2, false, 3}};
  for (const Case& c : cases) {
    cpu.CO = c.at;
    cpu.Jump(c.taken);
    EXPECT_EQ(cpu.CO, c.expected) << c.at;
  }
  cpu.CO = 3; // offset -4 from 3 reaches before the code
  try {
    cpu.Jump(true);
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "Access violation within code segment access");
    // The failed jump leaves the code offset at 0, not at the position outside the code.
    EXPECT_EQ(cpu.CO, 0u);
  }
}

TEST(StackMachine, DamagedCodeRaisesTheMachineErrorInsteadOfTouchingMemory) {
  // The rows leave the code, data or stack range, name a used module that is not loaded, or call a
  // function that is not bound. Comparing the message pins down which check stopped the program.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"nop", "Access violation within code segment access"},
      {"jmp #9", "Access violation within code segment access"},
      {"push ds+62\npush ds+0\n72 ds+8\nhalt", "Access violation within data segment access"},
      {"pushref ds+0\npush ds+0\n72 ds+8\nhalt", "Access violation within data segment access"},
      {"push bp+40\npush bp+0\n72 ds+0\nhalt", "Access violation within data segment access"},
      {"enter i32:100000\nhalt", "Stack Overflow"},
      {"drop #16\nhalt", "Stack Underflow"},
      {"farcall #1 #0\nhalt", "Used module 1 is not loaded"},
      {"farjmp #2 #0\nhalt", "Used module 2 is not loaded"},
      {"push m1+0\nhalt", "Used module 1 is not loaded"},
      {"free ds+0 #1 #1\nhalt", "Used module 1 is not loaded"},
      {"nproc ext:NEVER\nhalt", "External function not bound"},
      {"ncall b:5 ds+0 x:ff00000000000000\nhalt", "External function not bound"},
      {"inline #200\nhalt", "Access violation within code segment access"},
      {"13 #4 ds+16 ds+8 #250\nhalt", "Access violation within code segment access"},
      {"ret #0\nret #0\nhalt", "Stack Underflow"},
      {"push ds+16\nparam sp+0 #8\n22 b:5 sp+0 ext:X\nhalt", "External function not bound"},
  };
  for (const Case& c : cases) {
    ScriptRun run(QString::fromLatin1(c.code));
    // Gives rows that take the content of ds+0 as an address one that lies outside the segments.
    // It is set for all rows, though many never read it.
    run.Set<std::uint64_t>(0, 0x123456789ULL); // a pointer into nowhere
    try {
      run.Run();
      ADD_FAILURE() << c.code;
    } catch (const EReportPrinter& e) {
      EXPECT_EQ(e.message(), c.message) << c.code;
    }
    // A program that failed leaves nothing for a later run to resume.
    EXPECT_FALSE(run.state);
  }
}

TEST(StackMachine, AGarbageStringHandleIsRefused) {
  ScriptRun run("push ds+0\npush ds+8\nconcat ds+16\nhalt");
  // The number was never handed out as a string handle, so the concatenation has to raise before
  // using it as one.
  run.Set<std::uint64_t>(0, 0xDEADBEEF);
  EXPECT_THROW(run.Run(), EReportPrinter);
}

TEST(NativeCalls, RegistryKeepsTheFirstFunctionOfAName) {
  RegisterExternalFunction(NativeAdapter<&First>, "TBaseReport.Print", "rvbase");
  // The same name and library in other letter case count as the same entry, so this registration
  // does not replace First.
  RegisterExternalFunction(NativeAdapter<&Second>, "TBASEREPORT.PRINT", "RVBASE");
  EXPECT_EQ(ExternalFunctionAt(FindExternalFunction("tbasereport.print", "RvBase")), NativeAdapter<&First>);
  UnregisterExternalFunction("TBASEREPORT.PRINT", "RVBASE");
  // Index 0 means that no such function is registered. Removing the entry also ignores case.
  EXPECT_EQ(FindExternalFunction("TBASEREPORT.PRINT", "RVBASE"), 0u);
}

TEST(NativeCalls, BoundModulesPassArgumentsInOrderAndTakeStringResultsFirst) {
  RegisterExternalFunction(NativeAdapter<&Concat>, "CONCAT", "M");
  RegisterExternalFunction(NativeAdapter<&Second>, "SECOND", "M");
  // Each argument and result operand is a stack slot holding the value's address.
  ScriptRun run(R"(
    push ds+0
    param sp+0 #8
    push ds+8
    param sp+0 #8
    push ds+16
    ncall b:10 sp+0 ext:concat
    drop #24
    push ds+24
    param sp+0 #4
    push ds+28
    param sp+0 #4
    push ds+32
    ncall b:5 sp+0 ext:Second
    drop #24
    halt
  )");
  // Two strings and two different integers make a swapped order visible: it would give "cdab" or
  // 1.
  run.SetText(0, "ab");
  run.SetText(8, "cd");
  run.Set<std::int32_t>(24, 1);
  run.Set<std::int32_t>(28, 2);
  // The stream carries no function: the entries are bound after reading.
  std::unique_ptr<TRCPUModule> module = test::ReadModule(run.builder.Stream());
  BindExternalFunctions(module.get());
  // The module read from the stream has its own data segment, so the operands set through the run
  // are copied over. For the texts this copies the handles, not the characters.
  std::memcpy(module->ILManager().DataSeg(), run.il().DataSeg(), 64);
  std::shared_ptr<void> state;
  module->Execute(0, state);
  std::uint64_t handle;
  std::memcpy(&handle, module->ILManager().DataSeg() + 16, 8);
  EXPECT_EQ(ScriptStringText(handle), "abcd");
  std::int32_t second;
  std::memcpy(&second, module->ILManager().DataSeg() + 32, 4);
  EXPECT_EQ(second, 2);
  // Saving writes zero entries again.
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  module->SaveToStream(saved);
  // The module has been bound by now, yet its stream equals the one it was read from: binding
  // leaves no trace in what is saved.
  EXPECT_EQ(saved.data(), run.builder.Stream());
}

// The first call has a result kind the machine does not know, so it calls nothing but still
// discards the passed argument. The second call is valid in itself and fails because argument 0 is
// gone, which is how the test sees the clearing.
TEST(NativeCalls, AnUnknownResultKindMakesNoCallButClearsTheArguments) {
  RegisterExternalFunction(NativeAdapter<&Count>, "COUNT", "M");
  ScriptRun run(R"(
    push ds+0
    param sp+0 #4
    ncall b:13 sp+0 ext:COUNT   ; no call, nothing stored
    ncall b:5 sp+0 ext:COUNT    ; no argument left for it
    halt
  )");
  run.Set<std::int32_t>(0, 9);
  std::unique_ptr<TRCPUModule> module = test::ReadModule(run.builder.Stream());
  BindExternalFunctions(module.get());
  std::memcpy(module->ILManager().DataSeg(), run.il().DataSeg(), 8);
  std::shared_ptr<void> state;
  try {
    module->Execute(0, state);
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "Native argument 0 was not passed");
  }
  std::int32_t value;
  std::memcpy(&value, module->ILManager().DataSeg(), 4);
  // The operand at ds+0 is also the result slot of both calls, and it still holds its first value.
  EXPECT_EQ(value, 9);
}

TEST(StackMachine, ASuspensionStateOfAnotherKindIsRefused) {
  ScriptRun run("halt");
  // The state is a shared_ptr<void>, which accepts a pointer of any type. The run therefore has to
  // check what it was given before resuming from it, even for a program that would halt at once.
  run.state = std::make_shared<int>(1);
  EXPECT_THROW(run.Run(), EInvalidCast);
}

} // namespace
} // namespace qx
