#pragma once
// The instruction set of compiled scripts: one opcode executed on the machine.

#include "report/script/RvLECPU.h"

#include <cstdint>

namespace qx {

enum class TStep : std::uint8_t { Continue, Halt, Suspend };

// Executes one instruction whose opcode byte was just fetched; an opcode outside the set
// raises "Cannot execute command (XX)".
TStep ExecuteInstruction(TRCPU& cpu, std::uint8_t opcode);

// A double rounded to nearest with ties to even; beyond the 64-bit range the arithmetic
// error "Invalid floating point operation", as the processor's invalid-operation trap.
std::int64_t RoundToInt64(double value);

// Currency arithmetic on raw values (the value times 10000), rounded to nearest with ties
// to even; division by zero raises the arithmetic error.
std::int64_t CurrencyMultiply(std::int64_t a, std::int64_t b);
std::int64_t CurrencyDivide(std::int64_t a, std::int64_t b);

} // namespace qx
