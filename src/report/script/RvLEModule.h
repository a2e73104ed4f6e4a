#pragma once
// Compiled script modules: TRCPUModule, the runtime's module class behind the project
// model's TDuzoModule, and TILManager, which holds a module's code, data, native-function
// entries and run parameters and is the entry through which an event runs. The module
// stream (the same bytes in a ".RVC" file, a project's module section and an item's
// Module property) is read and written here, used modules are found by name, globals are
// read and written by name, and the hooks that let the project model create, prepare and
// bind modules are installed.

#include "report/script/RvLEScope.h"

#include "report/project/RvClass.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace qx {

class TILManager;
class TRCPUModule;
class TSourceManager;

// Names a module while it lives: a module empties its token when it is destroyed, so a
// module that refers to it (or a suspended run) finds it gone instead of following a
// dangling pointer.
using TModuleToken = std::shared_ptr<TRCPUModule*>;

struct TExternalFunc {
  std::uint32_t Offset = 0; // code offset of the function's 8-byte entry
};

// One parameter of the next run: the address of a host variable; Text marks a QString
// variable, which a run sees as a string slot of its own and gets back when it returns.
struct TRunParam {
  void* Address = nullptr;
  bool Text = false;
};

// Upper-cased names in the library's case-insensitive order.
struct TNameOrder {
  bool operator()(const QString& a, const QString& b) const;
};

class TILManager {
public:
  explicit TILManager(TRCPUModule* module);
  TILManager(const TILManager&) = delete;
  TILManager& operator=(const TILManager&) = delete;

  TRCPUModule* Module() const { return FModule; }
  const std::map<QString, TExternalFunc, TNameOrder>& ExternalList() const { return FExternalList; }
  void AddExternal(const QString& id, std::uint32_t offset);
  const TExternalFunc* FindExternal(const QString& id) const;

  // The data segment, allocated (zeroed) on first use.
  std::uint8_t* DataSeg();
  std::int32_t DataSize() const { return FDataSize; }
  // Every write leaves a zeroed segment of the size.
  void SetDataSize(std::int32_t size);
  std::uint8_t* CodeSeg() { return FCode.data(); }
  std::int32_t CodeSize() const { return std::int32_t(FCode.size()); }
  void SetCode(std::vector<std::uint8_t> code) { FCode = std::move(code); }
  std::int32_t StartCO = 0;
  std::int32_t CreateCO = 0;
  std::int32_t DestroyCO = 0;
  std::int32_t StackSize = 16384;
  // The most instructions one run may execute before it is stopped with an error; 0 for
  // no limit. Only a caller that must bound runaway code (the fuzzer) sets it.
  std::uint64_t StepLimit = 0;

  const std::vector<TRunParam>& Params() const { return FParams; }
  void PushParam(void* address) { FParams.push_back({address, false}); }
  void PushStringParam(QString* text) { FParams.push_back({text, true}); }
  void ClearParams() { FParams.clear(); }

  // Runs from the position on a fresh machine, or resumes the machine in suspendState.
  // The parameters are used up however the run ends.
  void Execute(std::int32_t position, std::shared_ptr<void>& suspendState);

  // The IL manager of a module index relative to this module; null when the index names
  // no live module.
  TILManager* IndexToILMan(int moduleIndex) const;
  // Finalises the value at the address as the type (moduleIndex, typeIndex) of this
  // manager's module; raises when the module or type is not there.
  void FreeData(int moduleIndex, int typeIndex, TScriptMemory& memory, std::uint64_t address);
  // The address of a global variable; raises when it lies outside its data segment.
  std::uint8_t* GetDataPtr(const TVarID& var, int size);

  void LoadFromStreamHelper(TStreamHelper& helper);
  void SaveToStreamHelper(TStreamHelper& helper);

private:
  std::map<QString, TExternalFunc, TNameOrder> FExternalList;
  std::vector<TRunParam> FParams;
  std::vector<std::uint8_t> FData;
  bool FDataAllocated = false;
  std::int32_t FDataSize = 0;
  std::vector<std::uint8_t> FCode;
  TRCPUModule* FModule;
};

class TModuleTypeHelper : public TTypeHelper {
public:
  explicit TModuleTypeHelper(TRCPUModule* module) : FModule(module) {}
  TRCPUModule* Module() const { return FModule; }
  TBaseType* IndexToType(int moduleIndex, int typeIndex) override;
  void TypeToIndex(const TBaseType* type, int& moduleIndex, int& typeIndex) override;

private:
  TRCPUModule* FModule;
};

class TRCPUModule : public TDuzoModule {
public:
  // An empty module: "Module1", version 1200.0, compiled now.
  TRCPUModule();
  ~TRCPUModule() override;

  // Reads a module stream from the stream's position. item gives the project manager the
  // module lives in; projectItem is the item that owns it (null for a library module).
  static std::unique_ptr<TRCPUModule> CreateFromStream(QIODevice& stream, TDuzoProjectItem* item,
                                                       TDuzoProjectItem* projectItem);
  // Reads the file named fileName + ".rvc".
  static std::unique_ptr<TRCPUModule> CreateFromFile(const QString& fileName, TDuzoProjectItem* item);
  void SaveToStream(QIODevice& stream) override;
  // Writes the module stream to fileName + ".rvc".
  void SaveToFile(const QString& fileName);

  void ResolveForwardRefs() override;
  void Changing(TDuzoModule* oldModule, TDuzoModule* newModule) override;
  void Execute(int position, std::shared_ptr<void>& suspendState) override;
  void PushParam(void* address) override { FILManager.PushParam(address); }
  void PushStringParam(QString* text) override { FILManager.PushStringParam(text); }

  // Resolves a used module by name and appends it; returns it, or null.
  TRCPUModule* AddModule(const QString& moduleName);
  TBaseID* FindID(const QString& id);
  TBaseID* FindInternalID(const QString& id) { return FScope->FindID(id); }
  // 0 is the module itself, n the used module n - 1; raises the list-index error beyond.
  TRCPUModule* IndexToModule(int index) const;
  // The same, but null for an index beyond the list or a module that is gone.
  TRCPUModule* UsedModuleAt(int index) const;
  int ModuleToIndex(const TRCPUModule* module) const;
  TBaseType* IndexToType(int index) const { return FScope->TypeManager().Get(index - 1); }
  int TypeToIndex(const TBaseType* type) const { return type->Index(); }
  void CreateScopeLevel();
  void FreeScopeLevel();

  void SetStringVar(const QString& name, const QString& value);
  QString GetStringVar(const QString& name);
  void SetIntVar(const QString& name, std::int32_t value) override;
  void BuildSource() override;
  void Compile(bool definition) override;
  void EventConnect() override;
  std::int32_t GetIntVar(const QString& name);
  void SetFloatVar(const QString& name, double value);
  double GetFloatVar(const QString& name);

  TScopeManager& Scope() { return *FScope; }
  TModuleTypeHelper& TypeHelper() { return FTypeHelper; }
  TILManager& ILManager() { return FILManager; }
  TRCPUModule* ParentModule();
  const TModuleToken& Token() const { return FToken; }
  // Used modules in order; a null entry is an unresolved or vanished module.
  std::vector<TRCPUModule*> UsedModules() const;
  std::size_t UsedModuleCount() const { return FUsedModules.size(); }
  void AppendUsedModule(TRCPUModule* module) { FUsedModules.push_back(module ? module->FToken : nullptr); }

  // The source manager that builds this module's source for a compiler; made on first use.
  TSourceManager& SourceManager();
  bool HasSourceManager() const { return FSourceManager != nullptr; }

  std::uint16_t MajorVersion = 1200;
  std::uint16_t MinorVersion = 0;
  double CompileDate = 0;

private:
  void LoadFromStream(QIODevice& stream, TDuzoProjectItem* item, TDuzoProjectItem* projectItem);
  // The global variable of that name with the bytes it must hold, or null when unknown.
  std::uint8_t* VarPtr(const QString& name, int size);

  TModuleToken FToken;
  std::vector<TModuleToken> FUsedModules;
  std::optional<std::vector<std::pair<QString, std::size_t>>> FForwardRefList;
  TModuleTypeHelper FTypeHelper{this};
  std::vector<std::unique_ptr<TScopeManager>> FScopes; // outermost first; the last is current
  TScopeManager* FScope = nullptr;
  TILManager FILManager{this};
  std::optional<TRCPUModule*> FParentModule;
  std::unique_ptr<TSourceManager> FSourceManager;
};

// The module of the first item, from item up its owners, that owns a project item whose
// module has that name; at the top the top item's own module when its name matches.
TRCPUModule* FindItemModule(TDuzoProjectItem* item, const QString& name);

// The module-preparation hook: zeroes the item module's data and stores references to the
// item (when it is the project manager) and its components in globals of their names.
void InitModuleVariables(TDuzoProjectItem* item);

// Installs the runtime into the project model (the module factory, preparation and loaded
// hooks, and the native-function registration hook when none is installed), registers
// the built-in functions and, on the first call, queues the script bindings in the
// registration group "RVCL". Idempotent. The program calls it at start, before the first
// project component runs the groups. A binding passes its TNativeFunction adapter to
// RegisterExternalProc cast to TDuzoNativeFunction.
void InstallScriptRuntime();

} // namespace qx
