#pragma once
// The stack machine of compiled scripts (TRCPU): registers, a byte stack growing down,
// code operands, frames and calls across modules, the compare flag and jumps; the
// argument buffer of native calls (TExternalCaller); and the registry that maps script
// function names to native functions and binds them into loaded modules.
//
// Script memory is input: every address the machine is given (by code, from the stack
// or from a variable) is checked against the memory the run may touch (its stack, the
// data and code segments of modules it reaches, the parameters it was given) before a
// byte is read or written, and every code fetch against the code's end. Values wider
// than a byte are moved with memcpy, since script memory has no alignment.

#include "report/script/RvLEModule.h"
#include "report/script/RvLEString.h"

#include "platform/sys/Exception.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace qx {

class TRCPU;

// What a native function gives back: the integer and the floating-point result register.
struct TNativeResult {
  std::uint64_t Int = 0;
  double Float = 0;
};

class TNativeCall;
// A native function: a typed adapter that unpacks its argument slots by its declared kinds.
using TNativeFunction = TNativeResult (*)(TNativeCall& call);

// The argument buffer of the next native call: 256 slots of 8 bytes.
class TExternalCaller {
public:
  static constexpr int MaxSlots = 256;
  void InitParams();
  // The value (at most 8 bytes) into the next slot, in its low bytes.
  void AddValueParam(const void* data, int size);
  void AddVarParam(std::uint64_t address);
  int ExtStackItems() const { return FItems; }
  std::uint64_t Slot(int i) const { return ExtStackData[std::size_t(i)]; }
  // The 1-based registry index of the function to call; 0 when not bound.
  std::uint64_t ExternalFunction = 0;

  // The typed calls, each taking its result from the register the kind names.
  bool CallBoolean(TRCPU& cpu) { return std::uint8_t(Call(cpu).Int) != 0; }
  std::uint8_t CallByte(TRCPU& cpu) { return std::uint8_t(Call(cpu).Int); }
  std::uint16_t CallWord(TRCPU& cpu) { return std::uint16_t(Call(cpu).Int); }
  std::uint32_t CallInteger(TRCPU& cpu) { return std::uint32_t(Call(cpu).Int); }
  std::uint64_t CallPointer(TRCPU& cpu) { return Call(cpu).Int; }
  float CallSingle(TRCPU& cpu) { return float(Call(cpu).Float); }
  double CallDouble(TRCPU& cpu) { return Call(cpu).Float; }
  // Moves the slots up one, puts resultAddress (a string slot) into slot 0 and calls.
  void CallString(TRCPU& cpu, std::uint64_t resultAddress);

private:
  TNativeResult Call(TRCPU& cpu);
  std::array<std::uint64_t, MaxSlots> ExtStackData{};
  int FItems = 0;
};

// A native function's view of its call: the argument slots and the script memory that
// in-out arguments and a string result point into. A slot number beyond the arguments
// passed raises the machine error.
class TNativeCall {
public:
  TNativeCall(TRCPU& cpu, const TExternalCaller& caller) : Cpu(cpu), Caller(caller) {}
  std::uint64_t Slot(int i) const;
  std::int32_t Int(int i) const { return std::int32_t(std::uint32_t(Slot(i))); }
  std::uint16_t Word(int i) const { return std::uint16_t(Slot(i)); }
  bool Bool(int i) const { return std::uint8_t(Slot(i)) != 0; }
  double Double(int i) const;
  std::int64_t Int64(int i) const { return std::int64_t(Slot(i)); }
  QString Text(int i) const;
  // In-out arguments: the slot holds the address of the script variable.
  QString VarText(int i) const;
  void SetVarText(int i, const QString& value) const;
  void SetVarWord(int i, std::uint16_t value) const;
  // Records by address: n bytes of the script variable the slot points at, checked.
  void ReadVar(int i, void* data, std::uint64_t n) const;
  void WriteVar(int i, const void* data, std::uint64_t n) const;

private:
  TRCPU& Cpu;
  const TExternalCaller& Caller;
};

// The machine of one run. It lives until the run halts or fails; a suspended run keeps it.
class TRCPU : public TScriptMemory {
public:
  explicit TRCPU(TILManager& ilMan);
  ~TRCPU() override;
  TRCPU(const TRCPU&) = delete;
  TRCPU& operator=(const TRCPU&) = delete;

  std::uint32_t SP = 0;
  std::uint32_t BP = 0;
  std::uint32_t CO = 0;
  std::uint32_t StackSize = 0;
  std::int8_t CompareFlag = 0;
  TILManager* ILMan = nullptr;
  TExternalCaller& ExternalCaller() { return FExternalCaller; }

  // The segments as addresses.
  std::uint64_t SS() const { return Addr(FStack.get()); }
  std::uint64_t DS() const { return FDS; }
  std::uint64_t CS() const { return FCS; }
  static std::uint64_t Addr(const void* p) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(p)); }

  // Checked memory: n bytes at the address, or the machine error.
  std::uint8_t* Access(std::uint64_t address, std::uint64_t n);
  template <class T> T Read(std::uint64_t address) {
    T value;
    std::memcpy(&value, Access(address, sizeof(T)), sizeof(T));
    return value;
  }
  template <class T> void Write(std::uint64_t address, T value) {
    std::memcpy(Access(address, sizeof(T)), &value, sizeof(T));
  }
  // String slots: the text, a counted assignment, a fresh text stored without releasing
  // what the slot held, and a release.
  QString StringAt(std::uint64_t slot) { return ScriptStringText(Read<TStringHandle>(slot)); }
  void AssignString(std::uint64_t dest, std::uint64_t source);
  // Replaces the text of the slot, releasing what it held.
  void SetString(std::uint64_t slot, const QString& text);
  void StoreNewString(std::uint64_t slot, const QString& text);
  void ReleaseString(std::uint64_t slot) override;

  // The stack.
  void ReserveStack(std::uint32_t n);
  std::uint64_t StackPtr() const { return SS() + SP; }
  void PushData(std::uint64_t source, std::uint32_t n);
  void PushZeros(std::uint32_t n);
  void PushAddr(std::uint64_t address);
  void Pop(std::uint64_t n);
  void PopData(void* dest, std::uint32_t n);
  std::uint64_t PopAddr();

  // The code.
  std::uint8_t GetCodeByte();
  std::uint8_t GetCommand() { return GetCodeByte(); }
  std::uint32_t GetCodeIndex();
  std::uint64_t GetCodeRawAddr();
  std::int32_t GetCodeInt32();
  std::uint64_t GetCodeAddress();
  std::uint64_t GetCodeReference() { return Read<std::uint64_t>(GetCodeAddress()); }
  QString GetCodeString();
  void PushCodeAddress() { PushAddr(GetCodeAddress()); }
  void PushCodeString();
  // The address of n code bytes at the offset (0xFFFFFFFF: at CO), checked.
  std::uint64_t CodePtr(std::uint32_t offset, std::uint64_t n);
  void SkipCodeBytes(std::uint32_t n);

  // Calls, frames and jumps.
  void NewModule(TILManager& ilMan);
  void LocalCall(std::uint32_t destCO);
  void FarCall(std::uint32_t destMI, std::uint32_t destCO);
  void FarJump(std::uint32_t destMI, std::uint32_t destCO);
  void EnterFrame();
  void EndFrame();
  void Jump(bool doJump);
  bool IsEQ() const { return CompareFlag == 0; }
  bool IsGT() const { return CompareFlag > 0; }
  bool IsLT() const { return CompareFlag < 0; }
  void Test(bool pass) { CompareFlag = pass ? 0 : 1; }

  // The IL manager of a module index relative to the running module; raises
  // "Module not loaded" when the index names no live module.
  TILManager& ModuleILMan(std::uint32_t moduleIndex);
  // The address of the run's temporary string slot (native string results).
  std::uint64_t TempString() const { return Addr(&FTempString); }

  // Gives the text parameters the values their slots hold now.
  void WriteBackParams();
  // Before a suspended run resumes: raises when a module the run is in has gone, and
  // takes the segments of the modules afresh (a module's data may have been reallocated).
  void Resume();
  // Counts one instruction against the starting module's step limit.
  void CountStep();

private:
  struct TRegion {
    std::uint64_t Begin;
    std::uint64_t Size;
  };
  struct TKnownModule {
    TILManager* ILMan;
    TModuleToken Token;
  };
  void CreateFrame();
  bool InRegions(std::uint64_t address, std::uint64_t n) const;
  void AddModuleRegions(TILManager& ilMan);
  void CollectReachable();
  TILManager& KnownILMan(std::uint64_t value);

  std::unique_ptr<std::uint8_t[]> FStack;
  std::uint64_t FDS = 0;
  std::uint64_t FCS = 0;
  std::uint32_t FCodeSize = 0;
  TExternalCaller FExternalCaller;
  std::vector<TRegion> FixedRegions; // the parameters and the temporary string slot
  std::vector<TRegion> Regions;      // segments of the modules the run reached
  std::vector<TKnownModule> Known;
  // The string slots that stand for QString parameters, and the QStrings they go back to.
  std::vector<std::pair<QString*, std::unique_ptr<TStringHandle>>> TextParams;
  std::vector<std::unique_ptr<std::uint64_t>> RawParams;
  TStringHandle FTempString = 0;
  std::uint64_t Steps = 0;
  std::uint64_t StepLimit = 0;
};

// The machine error, raised through the report engine's error routine.
[[noreturn]] void RaiseMachineError(const QString& message);

// The run-time's arithmetic error: an integer or currency division by zero, or the one
// overflowing integer division; raised before the processor would trap.
class EArithmeticError : public Exception {
public:
  using Exception::Exception;
};

// The registry of native functions by module and name. Registering a name twice for a
// module keeps the first function.
void RegisterExternalFunction(TNativeFunction func, const QString& name, const QString& moduleName);
void UnregisterExternalFunction(const QString& name, const QString& moduleName);
// The registry's 1-based index of the function, 0 when the module or name is unknown.
std::uint64_t FindExternalFunction(const QString& name, const QString& moduleName);
// The function of a 1-based index; null for an index the registry does not hold.
TNativeFunction ExternalFunctionAt(std::uint64_t index);
// Writes the registry index of every registered function the module calls into its
// code entry; entries of unknown names stay zero.
void BindExternalFunctions(TDuzoModule* module);

// ---- Typed adapters ----

namespace detail {

template <class T> T NativeArg(TNativeCall& call, int i) {
  if constexpr (std::is_same_v<T, QString>) return call.Text(i);
  else if constexpr (std::is_same_v<T, double>) return call.Double(i);
  else if constexpr (std::is_same_v<T, bool>) return call.Bool(i);
  else if constexpr (std::is_same_v<T, std::int64_t>) return call.Int64(i);
  else if constexpr (std::is_same_v<T, std::uint16_t>) return call.Word(i);
  else {
    static_assert(std::is_same_v<T, std::int32_t>, "unsupported native argument kind");
    return call.Int(i);
  }
}

template <class R> TNativeResult NativeReturn(R value) {
  TNativeResult result;
  if constexpr (std::is_floating_point_v<R>) result.Float = double(value);
  else if constexpr (std::is_signed_v<R>) result.Int = std::uint64_t(std::int64_t(value));
  else result.Int = std::uint64_t(value);
  return result;
}

template <auto F, class R, class... A, std::size_t... I>
TNativeResult CallNative(TNativeCall& call, std::index_sequence<I...>) {
  // A string result comes back through the address in slot 0; the arguments follow it.
  constexpr int first = std::is_same_v<R, QString> ? 1 : 0;
  if constexpr (std::is_void_v<R>) {
    F(NativeArg<std::decay_t<A>>(call, first + int(I))...);
    return {};
  } else if constexpr (std::is_same_v<R, QString>) {
    call.SetVarText(0, F(NativeArg<std::decay_t<A>>(call, first + int(I))...));
    return {};
  } else {
    return NativeReturn(F(NativeArg<std::decay_t<A>>(call, first + int(I))...));
  }
}

template <auto F, class R, class... A> TNativeResult NativeEntry(TNativeCall& call, R (*)(A...)) {
  return CallNative<F, R, A...>(call, std::index_sequence_for<A...>{});
}

} // namespace detail

// The adapter of a plain C++ function whose parameters and result are script value kinds
// (int32 Integer, uint16 Word or Char, bool, double, int64 large integer or raw currency,
// QString text).
template <auto F> TNativeResult NativeAdapter(TNativeCall& call) { return detail::NativeEntry<F>(call, F); }

} // namespace qx
