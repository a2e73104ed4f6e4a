/*
 * Carries out the low-level steps of compiled script code and its calls to native functions. SP
 * and BP are offsets into a byte stack and CO is an offset into the running module's code; data
 * addresses built from them pass through Access, which compares them with the known regions. A
 * call leaves a record on the stack, from which EndFrame restores CO and the module. For a native
 * call, InitParams comes first, then the slots and the registry index, and Call hands both to the
 * function. BindExternalFunctions puts those indexes into a module's code beforehand.
 */
#include "report/script/RvLECPU.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvUtil.h"

#include <QBuffer>

#include <algorithm>
#include <bit>
#include <deque>
#include <map>

namespace qx {

namespace {

constexpr std::uint32_t CurrentCO = 0xFFFFFFFF;

[[noreturn]] void CodeAccessViolation() {
  RaiseMachineError(QStringLiteral("Access violation within code segment access"));
}

// Unfolds a signed number whose sign sits in the lowest bit, so that small negatives stay short in
// the code: 0, 1, 2, 3 and 4 give 0, -1, 1, -2 and 2.
std::int32_t ZigZag(std::uint32_t v) { return std::int32_t((v >> 1) ^ (0u - (v & 1))); }

// Functions only grows, and Modules maps upper-cased names to 1-based positions in it. Bound code
// holds these positions, so an entry must never be moved or removed.
struct TRegistry {
  std::vector<TNativeFunction> Functions;
  std::map<QString, std::map<QString, std::uint64_t, TNameOrder>, TNameOrder> Modules;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

} // namespace

void RaiseMachineError(const QString& message) { RaiseReportError(Trans(message)); }

// ---- Native calls ----

void TExternalCaller::InitParams() {
  ExtStackData.fill(0);
  FItems = 0;
}

// A value shorter than 8 bytes is padded with zeros, not sign-extended: a 4-byte -1 arrives as
// 0x00000000FFFFFFFF, and the reader has to narrow it to get the sign back.
void TExternalCaller::AddValueParam(const void* data, int size) {
  if (FItems >= MaxSlots) RaiseMachineError(QStringLiteral("Too many arguments for a native call"));
  std::uint64_t value = 0;
  std::memcpy(&value, data, std::size_t(std::clamp(size, 0, 8)));
  ExtStackData[std::size_t(FItems++)] = value;
}

void TExternalCaller::AddVarParam(std::uint64_t address) { AddValueParam(&address, 8); }

// The slots are not cleared afterwards, so InitParams has to run before the arguments of the next
// call are added.
TNativeResult TExternalCaller::Call(TRCPU& cpu) {
  const TNativeFunction function = ExternalFunctionAt(ExternalFunction);
  if (!function) RaiseMachineError(QStringLiteral("External function not bound"));
  TNativeCall call(cpu, *this);
  return function(call);
}

void TExternalCaller::CallString(TRCPU& cpu, std::uint64_t resultAddress) {
  if (FItems >= MaxSlots) RaiseMachineError(QStringLiteral("Too many arguments for a native call"));
  // Copying from the top down keeps the overlapping ranges intact: slots a, b become a, a, b, and
  // then slot 0 takes the result address.
  std::copy_backward(ExtStackData.begin(), ExtStackData.begin() + FItems, ExtStackData.begin() + FItems + 1);
  ExtStackData[0] = resultAddress;
  ++FItems;
  Call(cpu);
}

std::uint64_t TNativeCall::Slot(int i) const {
  if (i < 0 || i >= Caller.ExtStackItems())
    RaiseMachineError(QStringLiteral("Native argument %1 was not passed").arg(i));
  return Caller.Slot(i);
}

// Takes the slot's 64 bits as a double without converting, so the argument must have been added as
// an 8-byte double.
double TNativeCall::Double(int i) const { return std::bit_cast<double>(Slot(i)); }

QString TNativeCall::Text(int i) const { return ScriptStringText(Slot(i)); }

QString TNativeCall::VarText(int i) const { return Cpu.StringAt(Slot(i)); }

void TNativeCall::SetVarText(int i, const QString& value) const { Cpu.SetString(Slot(i), value); }

void TNativeCall::SetVarWord(int i, std::uint16_t value) const { Cpu.Write<std::uint16_t>(Slot(i), value); }

void TNativeCall::ReadVar(int i, void* data, std::uint64_t n) const { std::memcpy(data, Cpu.Access(Slot(i), n), n); }

void TNativeCall::WriteVar(int i, const void* data, std::uint64_t n) const {
  std::memcpy(Cpu.Access(Slot(i), n), data, n);
}

// ---- The machine ----

TRCPU::TRCPU(TILManager& ilMan)
    : StackSize(std::uint32_t(std::max(ilMan.StackSize, 0))),
      FStack(std::make_unique<std::uint8_t[]>(StackSize)), StepLimit(ilMan.StepLimit) {
  FExternalCaller.InitParams();
  // The stack grows down, so SP equal to StackSize means empty, and SP is also the number of bytes
  // still free.
  BP = SP = StackSize;
  NewModule(ilMan);
  CO = std::uint32_t(ilMan.StartCO);
  FixedRegions.push_back({TempString(), sizeof FTempString});
  CreateFrame();
}

TRCPU::~TRCPU() {
  // Destructors do not raise: a slot a damaged run left unreadable is simply dropped.
  auto release = [](TStringHandle handle) {
    try {
      ScriptStringRelease(handle);
    } catch (const Exception&) {
    }
  };
  for (const auto& [text, cell] : TextParams) release(*cell);
  release(FTempString);
}

// Builds the stack as if the start code had been called: the parameter addresses, then the same
// module and return-offset record that LocalCall pushes. The return offset is the last code byte,
// where the run continues once the outermost frame ends.
void TRCPU::CreateFrame() {
  for (const TRunParam& param : ILMan->Params()) {
    if (param.Text) {
      // The script gets the address of this cell, so it lives on the heap, where it stays put
      // while TextParams grows.
      auto cell = std::make_unique<TStringHandle>(ScriptStringMake(*static_cast<QString*>(param.Address)));
      FixedRegions.push_back({Addr(cell.get()), sizeof(TStringHandle)});
      PushAddr(Addr(cell.get()));
      TextParams.emplace_back(static_cast<QString*>(param.Address), std::move(cell));
    } else {
      FixedRegions.push_back({Addr(param.Address), 8});
      PushAddr(Addr(param.Address));
    }
  }
  PushAddr(Addr(ILMan));
  ReserveStack(4);
  Write<std::uint32_t>(StackPtr(), std::uint32_t(ILMan->CodeSize() - 1));
}

// Nothing in the machine calls this by itself, not even the destructor; without the call the
// caller's texts keep their old values.
void TRCPU::WriteBackParams() {
  for (const auto& [text, cell] : TextParams) *text = ScriptStringText(*cell);
}

void TRCPU::Resume() {
  for (const TKnownModule& known : Known)
    if (!*known.Token) RaiseMachineError(QStringLiteral("A module of the suspended script is no longer loaded"));
  // AddModuleRegions fills Known again, so the loop walks a list of its own. SP, BP and CO are
  // offsets and stay valid even if a segment has moved.
  const std::vector<TKnownModule> modules = std::move(Known);
  Known.clear();
  Regions.clear();
  for (const TKnownModule& m : modules) AddModuleRegions(*m.ILMan);
  FDS = Addr(ILMan->DataSeg());
  FCS = Addr(ILMan->CodeSeg());
  FCodeSize = std::uint32_t(ILMan->CodeSize());
}

void TRCPU::CountStep() {
  // A limit of 0 means none. With a limit of 3, three steps pass and the fourth raises.
  if (StepLimit != 0 && ++Steps > StepLimit) RaiseMachineError(QStringLiteral("The script ran too long and was stopped"));
}

// ---- Memory ----

bool TRCPU::InRegions(std::uint64_t address, std::uint64_t n) const {
  auto inside = [&](std::uint64_t begin, std::uint64_t size) {
    // Comparing by subtraction avoids a wrap-around in address + n. For a region at 1000 of size
    // 16, address 1010 with n = 8 fails, since only 6 bytes remain. The whole range must lie in
    // one region, even if another one adjoins it.
    return address >= begin && address - begin <= size && n <= size - (address - begin);
  };
  auto inList = [&](const std::vector<TRegion>& list) {
    return std::any_of(list.begin(), list.end(), [&](const TRegion& r) { return inside(r.Begin, r.Size); });
  };
  return inside(SS(), StackSize) || inList(Regions) || inList(FixedRegions);
}

void TRCPU::AddModuleRegions(TILManager& ilMan) {
  if (std::none_of(Known.begin(), Known.end(), [&](const TKnownModule& k) { return k.ILMan == &ilMan; }))
    Known.push_back({&ilMan, ilMan.Module()->Token()});
  const TRegion segments[] = {{Addr(ilMan.DataSeg()), std::uint64_t(ilMan.DataSize())},
                              {Addr(ilMan.CodeSeg()), std::uint64_t(ilMan.CodeSize())}};
  for (const TRegion& s : segments)
    if (s.Size > 0 && std::none_of(Regions.begin(), Regions.end(), [&](const TRegion& r) { return r.Begin == s.Begin; }))
      Regions.push_back(s);
}

void TRCPU::CollectReachable() {
  // Pointers into the data of a module the run has not entered yet are legitimate when
  // that module is reachable through used modules.
  std::deque<TRCPUModule*> pending;
  for (const TKnownModule& k : Known) pending.push_back(k.ILMan->Module());
  // Modules may use each other in a circle; each one is queued once, so the walk ends.
  std::vector<TRCPUModule*> seen(pending.begin(), pending.end());
  while (!pending.empty()) {
    TRCPUModule* module = pending.front();
    pending.pop_front();
    AddModuleRegions(module->ILManager());
    for (TRCPUModule* used : module->UsedModules())
      if (used && std::find(seen.begin(), seen.end(), used) == seen.end()) {
        seen.push_back(used);
        pending.push_back(used);
      }
  }
}

// The walk over used modules runs only after a miss, which keeps the usual access cheap. For n = 0
// the address is not looked at, and the result is a valid pointer that memcpy can take.
std::uint8_t* TRCPU::Access(std::uint64_t address, std::uint64_t n) {
  static std::uint8_t nothing;
  if (n == 0) return &nothing;
  if (!InRegions(address, n)) {
    CollectReachable();
    if (!InRegions(address, n)) RaiseMachineError(QStringLiteral("Access violation within data segment access"));
  }
  return reinterpret_cast<std::uint8_t*>(std::uintptr_t(address));
}

void TRCPU::AssignString(std::uint64_t dest, std::uint64_t source) {
  const TStringHandle old = Read<TStringHandle>(dest);
  const TStringHandle value = Read<TStringHandle>(source);
  // The new reference is counted before the old one is dropped; if both slots hold the same text
  // with a count of one, the other order would free it before it is stored.
  ScriptStringAddRef(value);
  ScriptStringRelease(old);
  Write(dest, value);
}

void TRCPU::SetString(std::uint64_t slot, const QString& text) {
  const TStringHandle old = Read<TStringHandle>(slot);
  // The slot takes the new text first, so it does not keep a released handle if the release
  // raises.
  Write(slot, ScriptStringMake(text));
  ScriptStringRelease(old);
}

void TRCPU::StoreNewString(std::uint64_t slot, const QString& text) {
  // Checks the slot before the text is made, because a raise in Write would leave the new handle
  // without an owner.
  Access(slot, sizeof(TStringHandle));
  Write(slot, ScriptStringMake(text));
}

void TRCPU::ReleaseString(std::uint64_t slot) {
  const TStringHandle old = Read<TStringHandle>(slot);
  Write<TStringHandle>(slot, 0);
  ScriptStringRelease(old);
}

// ---- The stack ----

void TRCPU::ReserveStack(std::uint32_t n) {
  if (n > SP) {
    SP = 0;
    RaiseMachineError(QStringLiteral("Stack Overflow"));
  }
  SP -= n;
}

void TRCPU::PushData(std::uint64_t source, std::uint32_t n) {
  const std::uint8_t* from = Access(source, n);
  ReserveStack(n);
  // The source may lie in the stack and overlap the target: with SP = 100, n = 8 and a source at
  // offset 96, bytes 96 to 103 move to 92 to 99.
  std::memmove(FStack.get() + SP, from, n);
}

void TRCPU::PushZeros(std::uint32_t n) {
  ReserveStack(n);
  std::memset(FStack.get() + SP, 0, n);
}

void TRCPU::PushAddr(std::uint64_t address) {
  ReserveStack(8);
  std::memcpy(FStack.get() + SP, &address, 8);
}

// SP is moved before the check, so it stays past the end after an underflow, whereas PopData
// raises with SP unchanged.
void TRCPU::Pop(std::uint64_t n) {
  const std::uint64_t sp = SP + n;
  SP = std::uint32_t(std::min<std::uint64_t>(sp, 0xFFFFFFFF));
  if (sp > StackSize) RaiseMachineError(QStringLiteral("Stack Underflow"));
}

void TRCPU::PopData(void* dest, std::uint32_t n) {
  if (std::uint64_t(SP) + n > StackSize) RaiseMachineError(QStringLiteral("Stack Underflow"));
  std::memcpy(dest, FStack.get() + SP, n);
  SP += n;
}

std::uint64_t TRCPU::PopAddr() {
  std::uint64_t address;
  PopData(&address, 8);
  return address;
}

// ---- The code ----

std::uint8_t TRCPU::GetCodeByte() {
  if (CO >= FCodeSize) CodeAccessViolation();
  return reinterpret_cast<const std::uint8_t*>(std::uintptr_t(FCS))[CO++];
}

// Reads a number of one to four bytes, high byte first, whose leading bits give the length: 0 for
// 7 value bits, 10 for 14, 110 for 21 and 111 for 29. The bytes 0x81 0x05 give (1 << 8) | 5 = 261.
std::uint32_t TRCPU::GetCodeIndex() {
  const std::uint8_t first = GetCodeByte();
  if ((first & 0x80) == 0) return first;
  int more = 3;
  std::uint32_t value = first & 0x1F;
  if ((first & 0xC0) == 0x80) {
    more = 1;
    value = first & 0x3F;
  } else if ((first & 0xE0) == 0xC0) {
    more = 2;
  }
  for (int i = 0; i < more; ++i) value = (value << 8) | GetCodeByte();
  return value;
}

std::uint64_t TRCPU::CodePtr(std::uint32_t offset, std::uint64_t n) {
  const std::uint64_t at = offset == CurrentCO ? CO : offset;
  // An offset right at the code's end passes when n is 0, and subtracting before comparing keeps
  // large values from wrapping.
  if (at > FCodeSize || n > FCodeSize - at) CodeAccessViolation();
  return FCS + at;
}

void TRCPU::SkipCodeBytes(std::uint32_t n) {
  CodePtr(CurrentCO, n);
  CO += n;
}

std::uint64_t TRCPU::GetCodeRawAddr() {
  std::uint64_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(std::uintptr_t(CodePtr(CurrentCO, 8))), 8);
  CO += 8;
  return value;
}

std::int32_t TRCPU::GetCodeInt32() {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(std::uintptr_t(CodePtr(CurrentCO, 4))), 4);
  CO += 4;
  return value;
}

// The top two bits choose the base and the low six hold a number, where 63 means that the number
// follows as an index. BP and SP offsets are signed: 0x03 is BP - 2 and 0x44 is SP + 2. In the
// last case the number is a module index and the data offset follows it. The result is not checked
// here but when Access gets it.
std::uint64_t TRCPU::GetCodeAddress() {
  const std::uint8_t first = GetCodeByte();
  std::uint32_t v = first & 63;
  if (v == 63) v = GetCodeIndex();
  switch (first >> 6) {
  case 0: return SS() + std::uint32_t(BP + std::uint32_t(ZigZag(v)));
  case 1: return SS() + std::uint32_t(SP + std::uint32_t(ZigZag(v)));
  case 2: return FDS + v;
  default: {
    TILManager& module = ModuleILMan(v);
    return Addr(module.DataSeg()) + GetCodeIndex();
  }
  }
}

QString TRCPU::GetCodeString() {
  const std::uint64_t start = CodePtr(CurrentCO, 0);
  QBuffer buffer;
  // The buffer views the code without copying it and ends where the code ends, so a damaged length
  // cannot read further. Its position afterwards tells how many bytes the text took.
  buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(std::uintptr_t(start)),
                                         qsizetype(FCodeSize - CO)));
  buffer.open(QIODevice::ReadOnly);
  TStreamHelper helper(buffer);
  QString text;
  try {
    text = helper.ReadString();
  } catch (const EInOutError&) {
    CodeAccessViolation();
  }
  CO += std::uint32_t(buffer.pos());
  return text;
}

void TRCPU::PushCodeString() {
  const std::uint64_t slot = GetCodeAddress();
  StoreNewString(slot, GetCodeString());
  PushAddr(slot);
}

// ---- Calls, frames and jumps ----

TILManager& TRCPU::ModuleILMan(std::uint32_t moduleIndex) {
  // The range is tested before the cast, so a large index cannot turn into another int.
  TILManager* module = moduleIndex > 0xFFFF ? nullptr : ILMan->IndexToILMan(int(moduleIndex));
  if (!module) RaiseMachineError(QStringLiteral("Used module %1 is not loaded").arg(moduleIndex));
  AddModuleRegions(*module);
  return *module;
}

// Leaves CO alone; a caller that changes modules has to set it to an offset in the new code.
void TRCPU::NewModule(TILManager& ilMan) {
  ILMan = &ilMan;
  AddModuleRegions(ilMan);
  FDS = Addr(ilMan.DataSeg());
  FCS = Addr(ilMan.CodeSeg());
  FCodeSize = std::uint32_t(ilMan.CodeSize());
}

// CO must already be past the call's operands, since it is saved as the return offset. destCO is
// not checked here; the next code fetch does that.
void TRCPU::LocalCall(std::uint32_t destCO) {
  PushAddr(Addr(ILMan));
  ReserveStack(4);
  Write<std::uint32_t>(StackPtr(), CO);
  CO = destCO;
}

void TRCPU::FarCall(std::uint32_t destMI, std::uint32_t destCO) {
  TILManager& dest = ModuleILMan(destMI); // checked before anything is pushed
  // The record must name the calling module, so it is pushed before NewModule changes ILMan.
  LocalCall(destCO);
  NewModule(dest);
}

// Pushes no record, so the next EndFrame returns to the caller of the code that jumped.
void TRCPU::FarJump(std::uint32_t destMI, std::uint32_t destCO) {
  NewModule(ModuleILMan(destMI));
  CO = destCO;
}

// With SP = 100 and n = 16, the old BP is saved at 96, BP becomes 96 and the zeroed locals fill 80
// to 95. From BP upwards lie the old BP, the return offset at BP + 4, the module at BP + 8 and the
// last pushed argument at BP + 16. A negative n becomes a huge count and raises the stack
// overflow.
void TRCPU::EnterFrame() {
  const std::int32_t n = GetCodeInt32();
  ReserveStack(4);
  Write<std::uint32_t>(StackPtr(), BP);
  BP = SP;
  PushZeros(std::uint32_t(n));
}

// The script can overwrite the value on its stack, so it is only compared with known modules and
// never followed as a pointer.
TILManager& TRCPU::KnownILMan(std::uint64_t value) {
  for (const TKnownModule& k : Known)
    if (Addr(k.ILMan) == value && *k.Token) return *k.ILMan;
  RaiseMachineError(QStringLiteral("Invalid return module on the stack"));
}

void TRCPU::EndFrame() {
  // The argument size has to be read before CO is replaced by the return offset.
  const std::uint32_t n = GetCodeIndex();
  SP = BP;
  PopData(&BP, 4);
  // Nothing lies above the saved BP, so there is no caller to return to, and the run goes on at
  // the current CO.
  if (SP >= StackSize) return;
  PopData(&CO, 4);
  TILManager& caller = KnownILMan(PopAddr());
  Pop(n);
  NewModule(caller);
}

void TRCPU::Jump(bool doJump) {
  // The distance counts from the start of the operand, not from its end: at CO = 50, the byte 5
  // means -3 and leads to 47. The operand is read even when the jump is not taken, so that CO
  // moves past it.
  const std::uint32_t from = CO;
  const std::int64_t d = ZigZag(GetCodeIndex());
  if (!doJump) return;
  if (d >= 0) {
    CO = std::uint32_t(from + std::uint64_t(d));
  } else if (-d > std::int64_t(from)) {
    CO = 0;
    CodeAccessViolation();
  } else {
    CO = std::uint32_t(from + d);
  }
}

// ---- The registry ----

void RegisterExternalFunction(TNativeFunction func, const QString& name, const QString& moduleName) {
  TRegistry& registry = Registry();
  auto& functions = registry.Modules[moduleName.toUpper()];
  if (functions.count(name.toUpper())) return;
  registry.Functions.push_back(func);
  functions.emplace(name.toUpper(), registry.Functions.size());
}

// Only the name goes; the function keeps its place in Functions, so code bound earlier still
// reaches it. Registering the name again gives a new index.
void UnregisterExternalFunction(const QString& name, const QString& moduleName) {
  auto& modules = Registry().Modules;
  const auto module = modules.find(moduleName.toUpper());
  if (module == modules.end()) return;
  module->second.erase(name.toUpper());
  if (module->second.empty()) modules.erase(module);
}

std::uint64_t FindExternalFunction(const QString& name, const QString& moduleName) {
  const auto& modules = Registry().Modules;
  const auto module = modules.find(moduleName.toUpper());
  if (module == modules.end()) return 0;
  const auto function = module->second.find(name.toUpper());
  return function == module->second.end() ? 0 : function->second;
}

TNativeFunction ExternalFunctionAt(std::uint64_t index) {
  const auto& functions = Registry().Functions;
  return index >= 1 && index <= functions.size() ? functions[index - 1] : nullptr;
}

void BindExternalFunctions(TDuzoModule* module) {
  auto* rc = dynamic_cast<TRCPUModule*>(module);
  if (!rc) return;
  TILManager& il = rc->ILManager();
  for (const auto& [name, external] : il.ExternalList()) {
    const std::uint64_t index = FindExternalFunction(name, rc->ModuleName);
    // An unknown name, or an entry that would reach past the code's end, is skipped and its bytes
    // stay as they were. A function registered later needs another call of this routine.
    if (index == 0 || std::uint64_t(external.Offset) + 8 > std::uint64_t(il.CodeSize())) continue;
    std::memcpy(il.CodeSeg() + external.Offset, &index, 8);
  }
}

} // namespace qx
