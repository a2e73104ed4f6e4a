/*
 * Carries out one instruction of a stack machine whose operand stack holds addresses, not values.
 * ExecuteInstruction pops operand addresses, reads further operands from the code stream through
 * the cpu, lets the helpers compute, writes the result to its address and, for most
 * value-producing instructions, pushes that address for the next one. Large families of opcodes
 * are handled by range and offset, so their numeric order is part of the logic here. Stack and
 * code position live in the cpu, so pops and stream reads must keep the order in which the code
 * was laid out. Arithmetic errors and unknown opcodes leave by exception.
 */
#include "report/script/RvLEInter.h"

#include "report/script/RvLEOpcodes.h"

#include "report/engine/composer/RpDefine.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string_view>

namespace qx {

namespace {

[[noreturn]] void DivisionByZero() { throw EArithmeticError(Trans(QStringLiteral("Division by zero"))); }

// IEEE narrowing: values beyond the single range become infinities.
float ToSingle(double value) {
  // C++ leaves the cast undefined for a finite value outside the float range, so that case is
  // settled first; NaN and infinities go through the cast.
  if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return float(value);
}

// Keeps the low 32 bits, so negating -2147483648 gives 2147483648 in 64 bits and -2147483648 again
// after wrapping.
std::int32_t Wrap(std::int64_t value) { return std::int32_t(std::uint32_t(std::uint64_t(value))); }

// The relation numbers follow the order of the comparison opcodes within a group. With a NaN
// operand only relation 1, not equal, holds.
template <class T> bool Compare(T a, T b, int relation) {
  switch (relation) {
  case 0: return a == b;
  case 1: return a != b;
  case 2: return a < b;
  case 3: return a > b;
  case 4: return a <= b;
  default: return a >= b;
  }
}

// The group numbers follow the order of the operand types among the comparison opcodes, from bytes
// in group 0 to strings in the last.
bool CompareAt(TRCPU& cpu, int group, int relation, std::uint64_t a, std::uint64_t b) {
  switch (group) {
  case 0: return Compare(cpu.Read<std::uint8_t>(a), cpu.Read<std::uint8_t>(b), relation);
  case 1: return Compare(cpu.Read<std::int32_t>(a), cpu.Read<std::int32_t>(b), relation);
  case 2: return Compare(cpu.Read<double>(a), cpu.Read<double>(b), relation);
  case 3: return Compare(cpu.Read<std::int64_t>(a), cpu.Read<std::int64_t>(b), relation);
  case 4: return Compare(cpu.Read<std::uint16_t>(a), cpu.Read<std::uint16_t>(b), relation);
  default: {
    // The views point into x and y, so both strings must outlive the comparison. It goes by UTF-16
    // unit, without locale or case folding: "B" (66) sorts before "a" (97).
    const QString x = cpu.StringAt(a), y = cpu.StringAt(b);
    const std::u16string_view u(reinterpret_cast<const char16_t*>(x.utf16()), std::size_t(x.size()));
    const std::u16string_view v(reinterpret_cast<const char16_t*>(y.utf16()), std::size_t(y.size()));
    return Compare(u.compare(v), 0, relation);
  }
  }
}

std::int32_t IntegerOp(int opcode, std::int32_t a, std::int32_t b) {
  // Sums, differences and products are formed unsigned because they must wrap, while signed
  // overflow is undefined in C++.
  const auto ua = std::uint32_t(a), ub = std::uint32_t(b);
  switch (opcode) {
  case op::AddInt: return std::int32_t(ua + ub);
  case op::SubInt: return std::int32_t(ua - ub);
  case op::MulInt: return std::int32_t(ua * ub);
  case op::DivInt:
  case op::ModInt:
    if (b == 0) DivisionByZero();
    // The quotient 2147483648 does not fit in 32 bits. The remainder is refused as well, since C++
    // leaves both undefined for this pair.
    if (a == std::numeric_limits<std::int32_t>::min() && b == -1)
      throw EArithmeticError(Trans(QStringLiteral("Integer overflow")));
    // Division truncates toward zero and the remainder takes the sign of a: -7 and 2 give -3 and
    // -1.
    return opcode == op::DivInt ? a / b : a % b;
  case op::OrInt: return a | b;
  case op::XorInt: return a ^ b;
  case op::AndInt: return a & b;
  // The count is reduced modulo 32, as a shift by the full width or more is undefined: 33 shifts
  // by 1.
  case op::ShlInt: return std::int32_t(ua << (std::uint8_t(b) % 32));
  // The right shift fills with zeros even for negative values: -1 shifted by 28 gives 15.
  default: return std::int32_t(ua >> (std::uint8_t(b) % 32));
  }
}

double DoubleOp(int index, double a, double b) {
  switch (index) {
  case 0: return a + b;
  case 1: return a - b;
  case 2: return a * b;
  // There is no zero check, unlike in the integer and currency forms: IEEE division gives an
  // infinity or NaN.
  default: return a / b;
  }
}

// Currency is a 64-bit integer counting ten-thousandths. Sums and differences work on the scaled
// numbers directly and wrap; products and quotients need their scale put right.
std::int64_t CurrencyOp(int index, std::int64_t a, std::int64_t b) {
  switch (index) {
  case 0: return std::int64_t(std::uint64_t(a) + std::uint64_t(b));
  case 1: return std::int64_t(std::uint64_t(a) - std::uint64_t(b));
  case 2: return CurrencyMultiply(a, b);
  default: return CurrencyDivide(a, b);
  }
}

// The two halves of the conversions: reading a source as an integer or a double, and
// storing an intermediate as the destination kind.
std::int32_t IntegerSource(TRCPU& cpu, int opcode, std::uint64_t a) {
  // The type read decides the extension: a byte of 0xFF becomes -1 as Shortint but 255 as Byte.
  switch (opcode) {
  case op::ShortintToInt: return cpu.Read<std::int8_t>(a);
  case op::ByteToInt: return cpu.Read<std::uint8_t>(a);
  case op::SmallintToInt: return cpu.Read<std::int16_t>(a);
  default: return cpu.Read<std::uint16_t>(a);
  }
}

double DoubleSource(TRCPU& cpu, int opcode, std::uint64_t a) {
  switch (opcode) {
  case op::ShortintToDouble: return cpu.Read<std::int8_t>(a);
  case op::ByteToDouble: return cpu.Read<std::uint8_t>(a);
  case op::SmallintToDouble: return cpu.Read<std::int16_t>(a);
  case op::WordToDouble: return cpu.Read<std::uint16_t>(a);
  case op::SingleToDouble: return double(cpu.Read<float>(a));
  // The remaining source is currency: a stored 12500 gives 1.25.
  default: return double(cpu.Read<std::int64_t>(a)) / 10000.0;
  }
}

void StoreFromInteger(TRCPU& cpu, int opcode, std::uint64_t r, std::int32_t value) {
  switch (opcode) {
  case op::IntToByte:
  // Narrowing keeps the low bits without a range check, so 300 is stored as 44.
  case op::IntToByteAlt: cpu.Write(r, std::uint8_t(value)); break;
  case op::IntToWord:
  case op::IntToWordAlt: cpu.Write(r, std::uint16_t(value)); break;
  case op::IntToSingle: cpu.Write(r, float(value)); break;
  case op::IntToDouble: cpu.Write(r, double(value)); break;
  // Widening before the multiplication keeps it in range: a 32-bit value times 10000 always fits
  // in 64 bits.
  default: cpu.Write(r, std::int64_t(value) * 10000); break;
  }
}

void StoreFromDouble(TRCPU& cpu, int opcode, std::uint64_t r, double value) {
  if (opcode == op::DoubleToSingle) cpu.Write(r, ToSingle(value));
  else cpu.Write(r, RoundToInt64(value * 10000.0));
}

// The zero-terminated UTF-16 text at a code offset.
QString CodeText(TRCPU& cpu, std::uint32_t offset) {
  QString text;
  for (std::uint32_t at = offset;; at += 2) {
    std::uint16_t unit;
    // The copy through memcpy allows text at an odd offset, where a direct 16-bit read would be
    // misaligned.
    std::memcpy(&unit, reinterpret_cast<const void*>(std::uintptr_t(cpu.CodePtr(at, 2))), 2);
    if (unit == 0) return text;
    text.append(QChar(char16_t(unit)));
  }
}

// Pops B and A, reads the result operand R and pushes it: the frame of the two-operand,
// comparison and concatenation instructions.
struct TBinary {
  std::uint64_t A, B, R;
};
TBinary Binary(TRCPU& cpu) {
  // B was pushed last, so it comes off first; swapping the two pops would turn a - b into b - a.
  const std::uint64_t b = cpu.PopAddr();
  const std::uint64_t a = cpu.PopAddr();
  const std::uint64_t r = cpu.GetCodeAddress();
  // The address goes on the stack before its value exists, so the caller still has to write R. R
  // may equal A or B, so operands must be read before that write.
  cpu.PushAddr(r);
  return {a, b, r};
}

// Pops A, reads R and pushes it: the unary and conversion instructions.
std::pair<std::uint64_t, std::uint64_t> Unary(TRCPU& cpu) {
  const std::uint64_t a = cpu.PopAddr();
  const std::uint64_t r = cpu.GetCodeAddress();
  cpu.PushAddr(r);
  return {a, r};
}

void NativeCall(TRCPU& cpu, std::uint8_t kind, std::uint64_t r) {
  TExternalCaller& caller = cpu.ExternalCaller();
  // The kind selects the call by its result type, and with it how many bytes are written at r.
  switch (kind) {
  case 0: cpu.Write<std::uint8_t>(r, caller.CallBoolean(cpu)); break;
  case 1:
  case 2: cpu.Write(r, caller.CallByte(cpu)); break;
  case 3:
  case 4:
  case 9: cpu.Write(r, caller.CallWord(cpu)); break;
  case 5: cpu.Write(r, caller.CallInteger(cpu)); break;
  case 6: cpu.Write(r, caller.CallSingle(cpu)); break;
  case 7: cpu.Write(r, caller.CallDouble(cpu)); break;
  case 8:
  case 11:
  case 12: cpu.Write(r, caller.CallPointer(cpu)); break;
  case 10:
    // A string result arrives in the cpu's temporary string, is assigned to r from there, and the
    // temporary is released afterwards.
    caller.CallString(cpu, cpu.TempString());
    cpu.AssignString(r, cpu.TempString());
    cpu.ReleaseString(cpu.TempString());
    break;
  default: break; // no call for an unknown kind
  }
}

void Copy(TRCPU& cpu, std::uint64_t dest, std::uint64_t source, std::uint32_t n) {
  const std::uint8_t* from = cpu.Access(source, n);
  // Source and destination may overlap, which memmove permits and memcpy does not.
  std::memmove(cpu.Access(dest, n), from, n);
}

} // namespace

std::int64_t RoundToInt64(double value) {
  // Follows the current rounding mode; by default ties go to the even neighbour, so 2.5 gives 2
  // and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The negated test also catches NaN, for which both comparisons are false. The upper bound is
  // exclusive because 2^63 itself does not fit.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
    throw EArithmeticError(Trans(QStringLiteral("Invalid floating point operation")));
  return std::int64_t(rounded);
}

std::int64_t CurrencyMultiply(std::int64_t a, std::int64_t b) {
  // The product of two scaled values carries the scale twice and can exceed 64 bits. 1.5 times
  // 2.25 is 15000 * 22500 = 337500000, and dividing by 10000 leaves 33750, which is 3.375.
  const __int128 product = __int128(a) * b;
  __int128 quotient = product / 10000;
  const __int128 remainder = product % 10000;
  const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  // Rounds half to even: 15000 leaves quotient 1 and a tie, giving 2, while 5000 leaves 0 and
  // stays 0. The sign comes from the product because a zero quotient has lost it: -7000 must give
  // -1.
  if (twice > 10000 || (twice == 10000 && (quotient & 1) != 0)) quotient += product < 0 ? -1 : 1;
  return std::int64_t(std::uint64_t((unsigned __int128)quotient));
}

std::int64_t CurrencyDivide(std::int64_t a, std::int64_t b) {
  if (b == 0) DivisionByZero();
  // The two scales cancel in the quotient, so it is scaled again: 1 divided by 3 is 10000 / 30000
  // * 10000, rounded to 3333, or 0.3333.
  return RoundToInt64(double(a) / double(b) * 10000.0);
}

TStep ExecuteInstruction(TRCPU& cpu, std::uint8_t opcode) {
  switch (opcode) {
  case op::Push: cpu.PushCodeAddress(); break;
  case op::PushUnder: {
    // The top is lifted off and put back, so the new address lands beneath it: a stack of x
    // becomes new, x.
    const std::uint64_t top = cpu.PopAddr();
    cpu.PushCodeAddress();
    cpu.PushAddr(top);
    break;
  }
  case op::PushRef: cpu.PushAddr(cpu.GetCodeReference()); break;
  case op::PushInline: {
    const std::uint32_t n = cpu.GetCodeIndex();
    // The address has to be taken before SkipCodeBytes moves past the data. What is pushed points
    // into the code itself; nothing is copied.
    const std::uint64_t data = cpu.CodePtr(0xFFFFFFFF, n);
    cpu.SkipCodeBytes(n);
    cpu.PushAddr(data);
    break;
  }
  case op::PushString: cpu.PushCodeString(); break;
  case op::PushStringUnder: {
    const std::uint64_t top = cpu.PopAddr();
    cpu.PushCodeString();
    cpu.PushAddr(top);
    break;
  }
  case op::PushNil: cpu.PushAddr(0); break;
  case op::Drop: cpu.Pop(cpu.GetCodeIndex()); break;
  case op::Enter: cpu.EnterFrame(); break;
  case op::Copy: {
    // Each operand is read in a statement of its own where order matters, since C++ does not fix
    // the order in which call arguments are evaluated.
    const std::uint32_t n = cpu.GetCodeIndex();
    const std::uint64_t p = cpu.GetCodeReference();
    Copy(cpu, cpu.GetCodeAddress(), p, n);
    break;
  }
  case op::StringAssign: {
    const std::uint64_t p = cpu.GetCodeReference();
    cpu.AssignString(cpu.GetCodeAddress(), p);
    break;
  }
  case op::CopyDefault: {
    const std::uint32_t n = cpu.GetCodeIndex();
    const std::uint64_t p = cpu.GetCodeReference();
    const std::uint64_t d = cpu.GetCodeAddress();
    // The default's offset is read even when p is set, as the code position must move past it in
    // either case. Only a null p makes the n bytes at k the source.
    const std::uint32_t k = cpu.GetCodeIndex();
    Copy(cpu, d, p != 0 ? p : cpu.CodePtr(k, n), n);
    break;
  }
  case op::StringDefault: {
    const std::uint64_t p = cpu.GetCodeReference();
    const std::uint64_t d = cpu.GetCodeAddress();
    const std::uint32_t k = cpu.GetCodeIndex();
    if (p != 0) cpu.AssignString(d, p);
    else cpu.SetString(d, CodeText(cpu, k));
    break;
  }
  case op::Release: cpu.ReleaseString(cpu.GetCodeAddress()); break;
  case op::Finalize: {
    const std::uint64_t x = cpu.GetCodeAddress();
    const std::uint32_t m = cpu.GetCodeIndex();
    const std::uint32_t t = cpu.GetCodeIndex();
    // m is capped before it becomes an int, so that a huge value cannot turn negative.
    cpu.ILMan->FreeData(int(std::min<std::uint32_t>(m, 0x10000)), int(t), cpu, x);
    break;
  }
  // The slot holds the address of the variable, so one more read fetches what is passed on.
  case op::VarParam: cpu.ExternalCaller().AddVarParam(cpu.Read<std::uint64_t>(cpu.GetCodeReference())); break;
  case op::ValueParam: {
    const std::uint64_t p = cpu.GetCodeReference();
    // The cap comes before Access, so no more than 8 bytes are asked for, whatever length the code
    // gives.
    const int n = int(std::min<std::uint32_t>(cpu.GetCodeIndex(), 8));
    cpu.ExternalCaller().AddValueParam(cpu.Access(p, std::uint64_t(n)), n);
    break;
  }
  case op::Return:
  case op::ReturnAlt: cpu.EndFrame(); break;
  case op::LocalCall: cpu.LocalCall(cpu.GetCodeIndex()); break;
  case op::NativeCall: {
    // Kind, result and function address follow each other in the code. The parameters were
    // gathered by earlier VarParam and ValueParam instructions, so InitParams may run only after
    // the call.
    const std::uint8_t kind = cpu.GetCodeByte();
    const std::uint64_t r = cpu.GetCodeReference();
    cpu.ExternalCaller().ExternalFunction = cpu.GetCodeRawAddr();
    NativeCall(cpu, kind, r);
    cpu.ExternalCaller().InitParams();
    break;
  }
  case op::NativeProc:
    cpu.ExternalCaller().ExternalFunction = cpu.GetCodeRawAddr();
    // A procedure has no kind or result operand; the integer that the call returns is dropped.
    cpu.ExternalCaller().CallInteger(cpu);
    cpu.ExternalCaller().InitParams();
    break;
  case op::FarCall:
  case op::FarJump: {
    const std::uint32_t m = cpu.GetCodeIndex();
    const std::uint32_t c = cpu.GetCodeIndex();
    if (opcode == op::FarCall) cpu.FarCall(m, c);
    else cpu.FarJump(m, c);
    break;
  }
  case op::JumpEqual: cpu.Jump(cpu.IsEQ()); break;
  case op::JumpNotEqual: cpu.Jump(!cpu.IsEQ()); break;
  case op::JumpLess: cpu.Jump(cpu.IsLT()); break;
  // Less-or-equal is taken as not greater, and greater-or-equal below as not less.
  case op::JumpLessEqual: cpu.Jump(!cpu.IsGT()); break;
  case op::JumpGreater: cpu.Jump(cpu.IsGT()); break;
  case op::JumpGreaterEqual: cpu.Jump(!cpu.IsLT()); break;
  case op::Jump: cpu.Jump(true); break;
  case op::CharToString: {
    const std::uint64_t s = cpu.GetCodeAddress();
    const std::uint64_t d = cpu.GetCodeAddress();
    // Two reads are needed: the slot s holds the address of the character, not the character.
    const auto unit = cpu.Read<std::uint16_t>(cpu.Read<std::uint64_t>(s));
    cpu.StoreNewString(d, QString(QChar(char16_t(unit))));
    break;
  }
  case op::Convert: {
    const std::uint64_t a = cpu.PopAddr();
    const std::uint8_t s = cpu.GetCodeByte();
    const std::uint8_t d = cpu.GetCodeByte();
    const std::uint64_t r = cpu.GetCodeAddress();
    cpu.PushAddr(r);
    // Converts in two steps through an intermediate. A Byte 5 with ByteToInt and IntToCurrency
    // passes through integer 5 and is stored as 50000. Source and destination must share the
    // intermediate, as the one not filled stays 0.
    std::int32_t integer = 0;
    double real = 0;
    if (s >= op::ShortintToInt && s <= op::WordToInt) integer = IntegerSource(cpu, s, a);
    else if (s >= op::ShortintToDouble && s <= op::CurrencyToDouble) real = DoubleSource(cpu, s, a);
    if (d >= op::IntToByte && d <= op::IntToCurrency) StoreFromInteger(cpu, d, r, integer);
    else if (d == op::DoubleToSingle || d == op::DoubleToCurrency) StoreFromDouble(cpu, d, r, real);
    break;
  }
  case op::Assign:
  case op::AssignPush:
  case op::AssignPushSwapped: {
    // The source lies on top of the destination, and the swapped form expects them the other way
    // round. Pushing d afterwards lets the assigned variable serve as an operand of the next
    // instruction.
    std::uint64_t s = cpu.PopAddr();
    std::uint64_t d = cpu.PopAddr();
    if (opcode == op::AssignPushSwapped) std::swap(s, d);
    Copy(cpu, d, s, cpu.GetCodeIndex());
    if (opcode != op::Assign) cpu.PushAddr(d);
    break;
  }
  case op::StringSet:
  case op::StringSetPush:
  case op::StringSetPushSwapped: {
    std::uint64_t s = cpu.PopAddr();
    std::uint64_t d = cpu.PopAddr();
    if (opcode == op::StringSetPushSwapped) std::swap(s, d);
    cpu.AssignString(d, s);
    if (opcode != op::StringSet) cpu.PushAddr(d);
    break;
  }
  case op::Nop:
  case op::NopAlt: break;
  case op::Halt: return TStep::Halt;
  case op::Concat: {
    const TBinary args = Binary(cpu);
    const QString a = cpu.StringAt(args.A), b = cpu.StringAt(args.B);
    CheckScriptStringLength(a.size() + b.size());
    const QString text = a + b;
    // The joined text is complete before R is written, since R may be one of the operands, as in s
    // := s + t. Such a slot already holds a string and takes SetString; otherwise StoreNewString
    // is used.
    if (args.R == args.A || args.R == args.B) cpu.SetString(args.R, text);
    else cpu.StoreNewString(args.R, text);
    break;
  }
  case op::Test: cpu.Test(cpu.Read<std::uint8_t>(cpu.PopAddr()) != 0); break;
  case op::Suspend: return TStep::Suspend;
  default:
    if (opcode >= op::EqualByte && opcode <= op::GreaterEqualString) {
      const TBinary args = Binary(cpu);
      // The offset splits into type group and relation. With six relations to a group, offset 8 is
      // group 1, relation 2: less-than on 32-bit integers.
      const int at = opcode - op::EqualByte;
      cpu.Write<std::uint8_t>(args.R, CompareAt(cpu, at / op::RelationCount, at % op::RelationCount, args.A, args.B) ? 1 : 0);
    } else if (opcode >= op::OrBool && opcode <= op::AndBool) {
      const TBinary args = Binary(cpu);
      // Both operands have been evaluated by now, so there is no short circuit at this point.
      const bool a = cpu.Read<std::uint8_t>(args.A) != 0, b = cpu.Read<std::uint8_t>(args.B) != 0;
      if (opcode == op::XorBool) cpu.Write(args.R, std::uint8_t(cpu.Read<std::uint8_t>(args.A) ^ cpu.Read<std::uint8_t>(args.B)));
      else cpu.Write<std::uint8_t>(args.R, opcode == op::OrBool ? (a || b) : (a && b));
    } else if (opcode >= op::AddInt && opcode <= op::ShrInt) {
      const TBinary args = Binary(cpu);
      // Shift counts occupy one byte, so reading four from B would take in neighbouring data.
      const std::int32_t b = opcode >= op::ShlInt ? std::int32_t(cpu.Read<std::uint8_t>(args.B)) : cpu.Read<std::int32_t>(args.B);
      cpu.Write(args.R, IntegerOp(opcode, cpu.Read<std::int32_t>(args.A), b));
    } else if (opcode >= op::AddDouble && opcode <= op::DivDouble) {
      const TBinary args = Binary(cpu);
      cpu.Write(args.R, DoubleOp(opcode - op::AddDouble, cpu.Read<double>(args.A), cpu.Read<double>(args.B)));
    } else if (opcode >= op::AddCurrency && opcode <= op::DivCurrency) {
      const TBinary args = Binary(cpu);
      cpu.Write(args.R, CurrencyOp(opcode - op::AddCurrency, cpu.Read<std::int64_t>(args.A), cpu.Read<std::int64_t>(args.B)));
    } else if (opcode >= op::NotBool && opcode <= op::DoubleToCurrency) {
      const auto [a, r] = Unary(cpu);
      switch (opcode) {
      case op::NotBool: cpu.Write<std::uint8_t>(r, cpu.Read<std::uint8_t>(a) == 0 ? 1 : 0); break;
      case op::NotInt: cpu.Write(r, ~cpu.Read<std::int32_t>(a)); break;
      case op::NegInt: cpu.Write(r, Wrap(-std::int64_t(cpu.Read<std::int32_t>(a)))); break;
      // Flipping the sign bit turns 0.0 into -0.0, which subtracting from zero would not do.
      case op::NegDouble: cpu.Write(r, cpu.Read<std::uint64_t>(a) ^ (std::uint64_t(1) << 63)); break;
      // Unsigned subtraction wraps, so the smallest value stays as it is instead of overflowing.
      case op::NegCurrency: cpu.Write(r, std::int64_t(0 - std::uint64_t(cpu.Read<std::int64_t>(a)))); break;
      default:
        // The chain of upper bounds needs the conversions ordered as to integer, from integer, to
        // double, from double.
        if (opcode <= op::WordToInt) cpu.Write(r, IntegerSource(cpu, opcode, a));
        else if (opcode <= op::IntToCurrency) StoreFromInteger(cpu, opcode, r, cpu.Read<std::int32_t>(a));
        else if (opcode <= op::CurrencyToDouble) cpu.Write(r, DoubleSource(cpu, opcode, a));
        else StoreFromDouble(cpu, opcode, r, cpu.Read<double>(a));
      }
    } else if (opcode >= op::AddToInt && opcode <= op::DivByCurrency) {
      // The compound assignments compute in place: d is both left operand and result, and nothing
      // is pushed.
      const std::uint64_t s = cpu.PopAddr();
      const std::uint64_t d = cpu.PopAddr();
      // The offset is carried over to the plain integer opcodes, so both families must list add,
      // subtract and multiply in the same order.
      if (opcode <= op::MulByInt)
        cpu.Write(d, IntegerOp(opcode - op::AddToInt + op::AddInt, cpu.Read<std::int32_t>(d), cpu.Read<std::int32_t>(s)));
      else if (opcode <= op::DivByDouble)
        cpu.Write(d, DoubleOp(opcode - op::AddToDouble, cpu.Read<double>(d), cpu.Read<double>(s)));
      else
        cpu.Write(d, CurrencyOp(opcode - op::AddToCurrency, cpu.Read<std::int64_t>(d), cpu.Read<std::int64_t>(s)));
    } else {
      // The opcode is shown as two upper-case hex digits, so 10 appears as 0A.
      RaiseMachineError(QStringLiteral("Cannot execute command (%1)")
                            .arg(QString::number(opcode, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    }
  }
  return TStep::Continue;
}

} // namespace qx
