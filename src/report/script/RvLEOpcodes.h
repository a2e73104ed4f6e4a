/*
 * Expands one macro table into two things: the constants by which code names the instructions, and
 * a constant array that pairs each of them with its assembler text. A module byte is decoded by
 * comparing it with the enumerators; text goes the other way, through a search of the array for
 * its mnemonic. There is no state and no order of calls, since everything is fixed at compile
 * time. A number that stored modules already use has to keep its meaning, so a new instruction
 * takes a free number and becomes one more X row, which reaches both expansions at once.
 */
#pragma once
// The instruction set of compiled script code: each opcode's number, its name in code and its
// mnemonic in assembler text, in one table shared by the interpreter, the test assembler and
// the fuzz seeds, so that none of them can drift from the bytes a module holds. Numbers not
// in the table (0, 4, 139 to 255) are invalid instructions.
//
// The typed families keep a fixed order that the interpreter computes with: each comparison
// type has its six relations in the order equal, not equal, less, greater, less or equal,
// greater or equal; the two-operand and compound operations of one type are in the order
// add, subtract, multiply, divide.

#include <cstdint>

// X(name, number, mnemonic)
#define QX_SCRIPT_OPCODES(X)                                                                                          \
  X(Push, 1, "push")                                                                                                  \
  X(PushUnder, 2, "pushunder")                                                                                        \
  X(PushRef, 3, "pushref")                                                                                            \
  X(PushInline, 5, "inline")                                                                                          \
  X(PushString, 6, "str")                                                                                             \
  X(PushStringUnder, 7, "strunder")                                                                                   \
  X(PushNil, 8, "nil")                                                                                                \
  X(Drop, 9, "drop")                                                                                                  \
  X(Enter, 10, "enter")                                                                                               \
  X(Copy, 11, "copy")                                                                                                 \
  X(StringAssign, 12, "sassign")                                                                                      \
  X(CopyDefault, 13, "copydef")                                                                                       \
  X(StringDefault, 14, "sdef")                                                                                        \
  X(Release, 15, "release")                                                                                           \
  X(Finalize, 16, "free")                                                                                             \
  X(VarParam, 17, "varparam")                                                                                         \
  X(ValueParam, 18, "param")                                                                                          \
  X(Return, 19, "ret")                                                                                                \
  X(ReturnAlt, 20, "ret2")                                                                                            \
  X(LocalCall, 21, "call")                                                                                            \
  X(NativeCall, 22, "ncall")                                                                                          \
  X(NativeProc, 23, "nproc")                                                                                          \
  X(FarCall, 24, "farcall")                                                                                           \
  X(JumpEqual, 25, "jeq")                                                                                             \
  X(JumpNotEqual, 26, "jne")                                                                                          \
  X(JumpLess, 27, "jlt")                                                                                              \
  X(JumpLessEqual, 28, "jle")                                                                                         \
  X(JumpGreater, 29, "jgt")                                                                                           \
  X(JumpGreaterEqual, 30, "jge")                                                                                      \
  X(Jump, 31, "jmp")                                                                                                  \
  X(FarJump, 32, "farjmp")                                                                                            \
  X(EqualByte, 33, "eqb")                                                                                             \
  X(NotEqualByte, 34, "neb")                                                                                          \
  X(LessByte, 35, "ltb")                                                                                              \
  X(GreaterByte, 36, "gtb")                                                                                           \
  X(LessEqualByte, 37, "leb")                                                                                         \
  X(GreaterEqualByte, 38, "geb")                                                                                      \
  X(EqualInt, 39, "eqi")                                                                                              \
  X(NotEqualInt, 40, "nei")                                                                                           \
  X(LessInt, 41, "lti")                                                                                               \
  X(GreaterInt, 42, "gti")                                                                                            \
  X(LessEqualInt, 43, "lei")                                                                                          \
  X(GreaterEqualInt, 44, "gei")                                                                                       \
  X(EqualDouble, 45, "eqd")                                                                                           \
  X(NotEqualDouble, 46, "ned")                                                                                        \
  X(LessDouble, 47, "ltd")                                                                                            \
  X(GreaterDouble, 48, "gtd")                                                                                         \
  X(LessEqualDouble, 49, "led")                                                                                       \
  X(GreaterEqualDouble, 50, "ged")                                                                                    \
  X(EqualCurrency, 51, "eqc")                                                                                         \
  X(NotEqualCurrency, 52, "nec")                                                                                      \
  X(LessCurrency, 53, "ltc")                                                                                          \
  X(GreaterCurrency, 54, "gtc")                                                                                       \
  X(LessEqualCurrency, 55, "lec")                                                                                     \
  X(GreaterEqualCurrency, 56, "gec")                                                                                  \
  X(EqualWord, 57, "eqw")                                                                                             \
  X(NotEqualWord, 58, "new")                                                                                          \
  X(LessWord, 59, "ltw")                                                                                              \
  X(GreaterWord, 60, "gtw")                                                                                           \
  X(LessEqualWord, 61, "lew")                                                                                         \
  X(GreaterEqualWord, 62, "gew")                                                                                      \
  X(EqualString, 63, "eqs")                                                                                           \
  X(NotEqualString, 64, "nes")                                                                                        \
  X(LessString, 65, "lts")                                                                                            \
  X(GreaterString, 66, "gts")                                                                                         \
  X(LessEqualString, 67, "les")                                                                                       \
  X(GreaterEqualString, 68, "ges")                                                                                    \
  X(OrBool, 69, "orb")                                                                                                \
  X(XorBool, 70, "xorb")                                                                                              \
  X(AndBool, 71, "andb")                                                                                              \
  X(AddInt, 72, "addi")                                                                                               \
  X(SubInt, 73, "subi")                                                                                               \
  X(MulInt, 74, "muli")                                                                                               \
  X(DivInt, 75, "divi")                                                                                               \
  X(ModInt, 76, "modi")                                                                                               \
  X(OrInt, 77, "ori")                                                                                                 \
  X(XorInt, 78, "xori")                                                                                               \
  X(AndInt, 79, "andi")                                                                                               \
  X(ShlInt, 80, "shli")                                                                                               \
  X(ShrInt, 81, "shri")                                                                                               \
  X(AddDouble, 82, "addd")                                                                                            \
  X(SubDouble, 83, "subd")                                                                                            \
  X(MulDouble, 84, "muld")                                                                                            \
  X(DivDouble, 85, "divd")                                                                                            \
  X(AddCurrency, 86, "addc")                                                                                          \
  X(SubCurrency, 87, "subc")                                                                                          \
  X(MulCurrency, 88, "mulc")                                                                                          \
  X(DivCurrency, 89, "divc")                                                                                          \
  X(NotBool, 90, "notb")                                                                                              \
  X(NotInt, 91, "noti")                                                                                               \
  X(NegInt, 92, "negi")                                                                                               \
  X(NegDouble, 93, "negd")                                                                                            \
  X(NegCurrency, 94, "negc")                                                                                          \
  X(ShortintToInt, 95, "s8toi")                                                                                       \
  X(ByteToInt, 96, "u8toi")                                                                                           \
  X(SmallintToInt, 97, "s16toi")                                                                                      \
  X(WordToInt, 98, "u16toi")                                                                                          \
  X(IntToByte, 99, "itou8")                                                                                           \
  X(IntToByteAlt, 100, "itou8b")                                                                                      \
  X(IntToWord, 101, "itou16")                                                                                         \
  X(IntToWordAlt, 102, "itou16b")                                                                                     \
  X(IntToSingle, 103, "itof")                                                                                         \
  X(IntToDouble, 104, "itod")                                                                                         \
  X(IntToCurrency, 105, "itoc")                                                                                       \
  X(ShortintToDouble, 106, "s8tod")                                                                                   \
  X(ByteToDouble, 107, "u8tod")                                                                                       \
  X(SmallintToDouble, 108, "s16tod")                                                                                  \
  X(WordToDouble, 109, "u16tod")                                                                                      \
  X(SingleToDouble, 110, "ftod")                                                                                      \
  X(CurrencyToDouble, 111, "ctod")                                                                                    \
  X(DoubleToSingle, 112, "dtof")                                                                                      \
  X(DoubleToCurrency, 113, "dtoc")                                                                                    \
  X(CharToString, 114, "chrstr")                                                                                      \
  X(Convert, 115, "conv")                                                                                             \
  X(Assign, 116, "assign")                                                                                            \
  X(AssignPush, 117, "assignpush")                                                                                    \
  X(AssignPushSwapped, 118, "assignswap")                                                                             \
  X(StringSet, 119, "sset")                                                                                           \
  X(StringSetPush, 120, "ssetpush")                                                                                   \
  X(StringSetPushSwapped, 121, "ssetswap")                                                                            \
  X(AddToInt, 122, "addeqi")                                                                                          \
  X(SubFromInt, 123, "subeqi")                                                                                        \
  X(MulByInt, 124, "muleqi")                                                                                          \
  X(AddToDouble, 125, "addeqd")                                                                                       \
  X(SubFromDouble, 126, "subeqd")                                                                                     \
  X(MulByDouble, 127, "muleqd")                                                                                       \
  X(DivByDouble, 128, "diveqd")                                                                                       \
  X(AddToCurrency, 129, "addeqc")                                                                                     \
  X(SubFromCurrency, 130, "subeqc")                                                                                   \
  X(MulByCurrency, 131, "muleqc")                                                                                     \
  X(DivByCurrency, 132, "diveqc")                                                                                     \
  X(Nop, 133, "nop")                                                                                                  \
  X(Halt, 134, "halt")                                                                                                \
  X(Concat, 135, "concat")                                                                                            \
  X(Test, 136, "test")                                                                                                \
  X(Suspend, 137, "suspend")                                                                                          \
  X(NopAlt, 138, "nop2")

namespace qx::op {

// The enum is unscoped, so op::LessInt turns into an int by itself and family arithmetic needs no
// cast on the way in, though the int result needs a static_cast to become an Opcode again. The
// fixed one-byte base lets any value from 0 to 255 be cast to Opcode with defined behaviour,
// including numbers that no row names, such as 4 or 200. A cast is therefore no validity check,
// and a switch over an Opcode has to deal with bytes outside its cases. The enumerators land
// directly in qx::op, where a row named RelationCount would clash with the constant below.
enum Opcode : std::uint8_t {
// Keeps the name and number of a row and drops the mnemonic, so X(LessInt, 41, "lti") becomes
// LessInt = 41 and a comma. The written number matters: if the rows were merely counted, Push
// would become 0 and, with the gap at 4 closed as well, PushInline would become 3 instead of 5, so
// stored code would decode as other instructions. The macro has to exist before the table is
// expanded on the next line, and it is undefined straight after the enum so that its name does not
// reach the files that include this header.
#define QX_OPCODE_ENUM(name, number, mnemonic) name = number,
  // The macro's name is passed without parentheses, so it is applied once per row when the table's
  // text is scanned again. The comma left after NopAlt = 138 is legal in an enum. The typed
  // comparisons form one block from 33 to 68, with the types in the order Byte, Int, Double,
  // Currency, Word, String. For LessWord, 59 - 33 = 26; 26 / 6 = 4 picks Word and 26 % 6 = 2 picks
  // less. The conditional jumps at 25 to 30 do not share that relation order: there less or equal
  // is 28 and comes before greater at 29.
  QX_SCRIPT_OPCODES(QX_OPCODE_ENUM)
#undef QX_OPCODE_ENUM
};

// One row's opcode and text, kept a plain aggregate so that the array below can be built from
// braces in a constant expression. The fields are filled by position, which ties their order to
// {name, mnemonic} in QX_OPCODE_NAME: exchanging them here alone stops the build, because a string
// does not convert to Opcode. A field added at the end would still compile with the old macro but
// be zero in each row, so the macro has to supply its value too. Copying an entry copies the
// pointer and not the characters, which is enough because the text is constant.
struct TOpcodeName {
  // Holds the very byte found in a module, so the entry for EqualString carries 63. Arithmetic on
  // these values has to respect the uneven spacing of the families. There is no compound integer
  // division, so the compound integer operations take three numbers, 122 to 124, while doubles
  // take 125 to 128 and currencies 129 to 132; AddToInt + 4 would be 126, which is SubFromDouble.
  // Among the plain operations the integer family also has remainder, bit and shift instructions
  // after division, so AddDouble lies ten above AddInt, but AddCurrency only four above AddDouble.
  Opcode Code;
  // Points at a string literal, which lives as long as the program, so nobody owns or frees it.
  // Equal text elsewhere may have another address, so compare the characters and not the pointers.
  // Each mnemonic is one lowercase word of letters and digits, and no two rows share one, so a
  // whole word identifies an instruction. A prefix does not: "assign" also begins "assignpush" and
  // "assignswap". The last letter tells the type only within its family: b means Byte in "eqb" but
  // Bool in "orb", and "new" is simply the Word form of not equal.
  const char* Mnemonic;
};

// The length comes from the number of rows, 137 at present. Entries ascend by opcode, but the
// index is not the opcode: Push (1) is at index 0, PushInline (5) at 3 and NopAlt (138) at 136. A
// lookup by number therefore searches Code, and for an unlisted byte it finds nothing. No end
// marker follows the last entry, so loops have to use the array's bounds. Being inline, the array
// is one object shared by the files that include it. Two rows with the same number would still
// compile and a search would meet the first; a repeated name would not compile.
inline constexpr TOpcodeName OpcodeNames[] = {
#define QX_OPCODE_NAME(name, number, mnemonic) {name, mnemonic},
    QX_SCRIPT_OPCODES(QX_OPCODE_NAME)
#undef QX_OPCODE_NAME
};

// The six relations of each compared type, counted from the type's EqualX opcode.
inline constexpr int RelationCount = 6;

} // namespace qx::op
