/*
 * Ties a compiled script module to the project: its stream, its used modules, its global variables
 * and its runs. Loading reads the header, then the list of used modules, then the scope, and last
 * the IL manager's sizes, code and native-function entries; saving writes the same order, so the
 * two must change together. Modules refer to one another by an index, 0 for the module itself and
 * n for entry n - 1 of its used list, through tokens that go empty when the target dies. A name
 * lookup leaves such an index on the identifier it returns, and the data access turns it back into
 * an address in the owner's segment. The project model reaches all this through the installed
 * hooks.
 */
#include "report/script/RvLEModule.h"

#include "report/script/RvLECPU.h"
#include "report/script/RvLERun.h"
#include "report/script/RvLESource.h"
#include "report/script/RvLESysFunc.h"
#include "report/script/RvLESystem.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDefine.h"
#include "report/project/RvProj.h"
#include "report/project/RvUtil.h"

#include "platform/sys/Formats.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

// Written between the module name and the version numbers. Loading reads one byte at that place
// without comparing it, so the byte has to stay even though its value decides nothing.
constexpr std::uint8_t StreamMarker = 26;

// The names of the library modules being read right now: a module that uses itself,
// directly or through others, would otherwise be read without end.
std::vector<QString>& ModulesBeingRead() {
  static std::vector<QString> names;
  return names;
}

// The %s is filled in after translation, so a translated text has to keep that placeholder for the
// name to appear.
[[noreturn]] void CouldNotLoad(const QString& name) {
  RaiseProjectError(Trans(QStringLiteral("Could not load module [%s]")).replace(QStringLiteral("%s"), name));
}

// Where a module's item looks for sibling modules: the item itself when it is the project
// manager or a report, else its owner.
TDuzoProjectItem* SearchStart(TDuzoProjectItem* item) {
  // A library module has no project item, and the forward references of such a module pass null
  // here.
  if (!item) return nullptr;
  if (item->IsProjectManager() || item->IsReport()) return item;
  return dynamic_cast<TDuzoProjectItem*>(item->Owner());
}

} // namespace

// Two keys are the same when neither sorts before the other, so names that differ only in case
// share one entry of the map.
bool TNameOrder::operator()(const QString& a, const QString& b) const { return CompareTextIgnoreCase(a, b) < 0; }

// ---- TILManager ----

TILManager::TILManager(TRCPUModule* module) : FModule(module) {}

// Adding a name again replaces its offset, so a name has one entry and the last offset wins.
void TILManager::AddExternal(const QString& id, std::uint32_t offset) {
  FExternalList[id.toUpper()] = TExternalFunc{offset};
}

// The pointer refers to the map's own node: adding other names leaves it valid, and it lasts as
// long as the entry does.
const TExternalFunc* TILManager::FindExternal(const QString& id) const {
  const auto it = FExternalList.find(id.toUpper());
  return it == FExternalList.end() ? nullptr : &it->second;
}

// The address holds until the size is set or a stream is loaded; after that the segment is filled
// anew and may have moved, so fetch it again rather than keep it.
std::uint8_t* TILManager::DataSeg() {
  if (!FDataAllocated) {
    FData.assign(std::size_t(std::max(FDataSize, 0)), 0);
    FDataAllocated = true;
  }
  return FData.data();
}

// Clearing the flag makes DataSeg fill the segment with zeros even when the size is unchanged,
// which is how a module's variables are reset. A negative size counts as 0.
void TILManager::SetDataSize(std::int32_t size) {
  FDataSize = std::max(size, 0);
  FDataAllocated = false;
  DataSeg();
}

void TILManager::Execute(std::int32_t position, std::shared_ptr<void>& suspendState) {
  // The position stays in StartCO after the run, and a later save writes it to the stream as the
  // start offset.
  StartCO = position;
  // The parameters are addresses of the caller's variables: however the run ends, none
  // may be left for the next run's frame.
  try {
    TRCPURunner().Execute(*this, suspendState);
  } catch (...) {
    FParams.clear();
    throw;
  }
  FParams.clear();
}

// The index counts from this manager's module: 0 gives this manager back, 1 the manager of the
// first used module.
TILManager* TILManager::IndexToILMan(int moduleIndex) const {
  TRCPUModule* module = FModule->UsedModuleAt(moduleIndex);
  return module ? &module->ILManager() : nullptr;
}

void TILManager::FreeData(int moduleIndex, int typeIndex, TScriptMemory& memory, std::uint64_t address) {
  // The pair (0, 0) yields no type, and then nothing is finalised and no error is raised.
  if (TBaseType* type = FModule->TypeHelper().IndexToType(moduleIndex, typeIndex)) type->FreeData(memory, address);
}

std::uint8_t* TILManager::GetDataPtr(const TVarID& var, int size) {
  TILManager* owner = IndexToILMan(var.Module());
  if (!owner) RaiseMachineError(QStringLiteral("Used module %1 is not loaded").arg(var.Module()));
  const std::int64_t offset = var.Address().Offset;
  // The sum is formed in 64 bits, so a large offset cannot wrap past the check. With a segment of
  // 16 bytes and a size of 8, offset 8 passes because 16 is not above 16, while offset 9 is
  // refused.
  if (offset < 0 || offset + size > owner->DataSize())
    RaiseMachineError(QStringLiteral("Access violation within data segment access"));
  return owner->DataSeg() + offset;
}

void TILManager::LoadFromStreamHelper(TStreamHelper& helper) {
  FDataSize = helper.ReadIndex();
  // A segment left from before belongs to the old size; the next DataSeg call makes one of the
  // size just read.
  FDataAllocated = false;
  const QByteArray code = helper.ReadBytes(helper.ReadIndex());
  FCode.assign(code.begin(), code.end());
  StackSize = helper.ReadIndex();
  StartCO = helper.ReadIndex();
  CreateCO = helper.ReadIndex();
  DestroyCO = helper.ReadIndex();
  const int count = helper.ReadIndex();
  // A damaged count is refused here, before it can drive the loop below.
  if (count > helper.Remaining()) RaiseModuleStreamDamaged();
  for (int i = 0; i < count; ++i) {
    const QString name = helper.ReadString();
    const int offset = helper.ReadIndex();
    // An entry must lie inside the code: binding writes 8 bytes there.
    if (std::int64_t(offset) + 8 > CodeSize()) RaiseModuleStreamDamaged();
    // With 100 bytes of code the largest offset that gets this far is 92, whose entry fills bytes
    // 92 to 99.
    AddExternal(name, std::uint32_t(offset));
  }
}

void TILManager::SaveToStreamHelper(TStreamHelper& helper) {
  helper.WriteIndex(FDataSize);
  // Bound entries are registry indexes of this process: the stream gets zeros.
  std::vector<std::uint8_t> code = FCode;
  // Only the copy is cleared, so the module in memory stays bound and can go on running after a
  // save.
  for (const auto& [name, external] : FExternalList)
    if (std::uint64_t(external.Offset) + 8 <= code.size()) std::memset(code.data() + external.Offset, 0, 8);
  helper.WriteIndex(CodeSize());
  helper.WriteBytes(reinterpret_cast<const char*>(code.data()), qint64(code.size()));
  helper.WriteIndex(StackSize);
  helper.WriteIndex(StartCO);
  helper.WriteIndex(CreateCO);
  helper.WriteIndex(DestroyCO);
  helper.WriteIndex(int(FExternalList.size()));
  // The count written above and this loop use the same map, so they agree; the names come out
  // upper-cased and in the map's order, not in the order they were added.
  for (const auto& [name, external] : FExternalList) {
    helper.WriteString(name);
    helper.WriteIndex(int(external.Offset));
  }
}

// ---- TModuleTypeHelper ----

TBaseType* TModuleTypeHelper::IndexToType(int moduleIndex, int typeIndex) {
  // Type indexes count from 1, since a module looks up entry index - 1, which leaves the pair (0,
  // 0) free to mean that there is no type.
  if (moduleIndex == 0 && typeIndex == 0) return nullptr;
  TRCPUModule* module = FModule->UsedModuleAt(moduleIndex);
  if (!module) RaiseMachineError(QStringLiteral("Used module %1 is not loaded").arg(moduleIndex));
  return module->IndexToType(typeIndex);
}

void TModuleTypeHelper::TypeToIndex(const TBaseType* type, int& moduleIndex, int& typeIndex) {
  // An owner that is not in the used list also gives 0, the index of this module, so the type's
  // owner must be this module or one already listed.
  moduleIndex = FModule->ModuleToIndex(type->Owner());
  typeIndex = type->Index();
}

// ---- TRCPUModule ----

TRCPUModule::TRCPUModule() : CompileDate(Now()), FToken(std::make_shared<TRCPUModule*>(this)) {
  ModuleName = QStringLiteral("Module1");
  FScopes.push_back(std::make_unique<TScopeManager>(nullptr, this, &FTypeHelper));
  FScope = FScopes.back().get();
}

TRCPUModule::~TRCPUModule() { *FToken = nullptr; }

TSourceManager& TRCPUModule::SourceManager() {
  if (!FSourceManager) FSourceManager = std::make_unique<TSourceManager>(this);
  return *FSourceManager;
}

void TRCPUModule::BuildSource() { SourceManager().BuildSource(); }

void TRCPUModule::Compile(bool definition) { SourceManager().Compile(definition); }

void TRCPUModule::EventConnect() {
  for (const auto& [name, event] : SourceManager().EventList()) {
    // An event with no function of its name keeps the position it had, but is still given its
    // owner below.
    if (TBaseID* id = FindID(name); id && id->IDKind() == idkFunc)
      event->SetPosition(static_cast<TFuncID*>(id)->CodeLabel().Offset);
    event->SetModuleOwner(ProjectItem);
  }
}

std::unique_ptr<TRCPUModule> TRCPUModule::CreateFromStream(QIODevice& stream, TDuzoProjectItem* item,
                                                           TDuzoProjectItem* projectItem) {
  // If loading throws, the half-read module is destroyed here and its token emptied, so the caller
  // never sees it.
  auto module = std::make_unique<TRCPUModule>();
  module->LoadFromStream(stream, item, projectItem);
  return module;
}

std::unique_ptr<TRCPUModule> TRCPUModule::CreateFromFile(const QString& fileName, TDuzoProjectItem* item) {
  QFile file(fileName + QStringLiteral(".rvc"));
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(Trans(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString())));
  QBuffer buffer;
  // The data goes in before the buffer is opened, because QBuffer ignores setData while it is
  // open.
  buffer.setData(file.readAll());
  if (file.error() != QFileDevice::NoError)
    throw EInOutError(Trans(QStringLiteral("The file \"%1\" cannot be read: %2").arg(file.fileName(), file.errorString())));
  buffer.open(QIODevice::ReadOnly);
  // Without a project item the names of used modules are not looked up among sibling items but go
  // straight to the project manager's module manager.
  return CreateFromStream(buffer, item, nullptr);
}

void TRCPUModule::LoadFromStream(QIODevice& stream, TDuzoProjectItem* item, TDuzoProjectItem* projectItem) {
  // Both links must be set before the used modules are read, because AddModule uses the first to
  // find siblings and the second to reach the library modules. A null item leaves the manager
  // null.
  ProjectItem = projectItem;
  ProjectManager = item && !item->IsProjectManager() ? item->Project() : item;
  TStreamHelper helper(stream);
  ModuleName = helper.ReadString();
  helper.ReadByte(); // the marker is not checked
  MajorVersion = helper.Read<std::uint16_t>();
  MinorVersion = helper.Read<std::uint16_t>();
  CompileDate = helper.Read<double>();
  const int used = helper.ReadIndex();
  if (used > helper.Remaining()) RaiseModuleStreamDamaged();
  FForwardRefList.emplace();
  for (int i = 0; i < used; ++i) {
    const QString name = helper.ReadString();
    if (name.startsWith(QLatin1Char('+'))) {
      // A leading plus marks a module owned by a project item, which may not exist yet while the
      // project is being read. A null entry holds its place, so the indexes of the modules after
      // it are already right: if one module is listed before it, it is recorded at position 1 and
      // later answers to index 2. ResolveForwardRefs fills the entry.
      FForwardRefList->emplace_back(name.mid(1), FUsedModules.size());
      FUsedModules.push_back(nullptr);
    } else {
      AddModule(name);
    }
  }
  // The scope made by the constructor is dropped for a new outermost one. FScope points at freed
  // memory until it is set again two lines on, so nothing may use it in between.
  FScopes.clear();
  FScopes.push_back(std::make_unique<TScopeManager>(nullptr, this, &FTypeHelper));
  FScope = FScopes.back().get();
  FScope->LoadFromStreamHelper(helper);
  FILManager.LoadFromStreamHelper(helper);
}

void TRCPUModule::SaveToStream(QIODevice& stream) {
  // Only the outermost scope goes to the stream, so nested levels have to be closed with
  // FreeScopeLevel first.
  if (FScope->Parent()) RaiseReportError(Trans(QStringLiteral("Cannot save a nested module state.")));
  TStreamHelper helper(stream);
  helper.WriteString(ModuleName);
  helper.WriteByte(StreamMarker);
  // The template writes each field at its own width, and loading reads two 16-bit numbers and a
  // double, so changing the type of one of these fields changes the stream.
  helper.Write(MajorVersion);
  helper.Write(MinorVersion);
  helper.Write(CompileDate);
  helper.WriteIndex(int(FUsedModules.size()));
  for (TRCPUModule* used : UsedModules()) {
    if (!used) helper.WriteString(QString());
    else if (used->ProjectItem) helper.WriteString(QLatin1Char('+') + used->ModuleName);
    else helper.WriteString(used->ModuleName);
  }
  FScope->SaveToStreamHelper(helper);
  FILManager.SaveToStreamHelper(helper);
}

void TRCPUModule::SaveToFile(const QString& fileName) {
  // The module is written to memory first, so an error while saving leaves the file untouched.
  // QSaveFile then replaces the old file only on commit, so a failed write keeps it as well.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer);
  QSaveFile file(fileName + QStringLiteral(".rvc"));
  if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size() || !file.commit())
    throw EInOutError(Trans(QStringLiteral("The file \"%1\" cannot be written: %2").arg(file.fileName(), file.errorString())));
}

TRCPUModule* TRCPUModule::AddModule(const QString& moduleName) {
  // Modules of the project's items come before library modules of the same name, and a match here
  // needs no module manager.
  if (TDuzoProjectItem* start = ProjectItem ? SearchStart(ProjectItem) : nullptr)
    if (TRCPUModule* found = FindItemModule(start, moduleName)) {
      AppendUsedModule(found);
      return found;
    }
  if (moduleName.isEmpty()) return nullptr;
  TDuzoModuleManager* manager = ProjectManager ? ProjectManager->ModuleManager() : nullptr;
  auto& reading = ModulesBeingRead();
  // GetModule may read the module's stream, which calls AddModule again for the modules it uses.
  // If A uses B and B uses A, the list holds A and B when A is asked for again, and the load stops
  // with an error. The names are compared without regard to case.
  const bool circular = std::any_of(reading.begin(), reading.end(),
                                    [&](const QString& name) { return SameTextLocale(name, moduleName); });
  if (!manager || circular) CouldNotLoad(moduleName);
  reading.push_back(moduleName);
  TDuzoModule* module = nullptr;
  try {
    module = manager->GetModule(moduleName);
  } catch (...) {
    // The name must leave the list on failure too, or later attempts to load this module would be
    // reported as circular.
    reading.pop_back();
    throw;
  }
  reading.pop_back();
  // A module of another class is not appended and gives null.
  auto* found = dynamic_cast<TRCPUModule*>(module);
  if (found) AppendUsedModule(found);
  return found;
}

void TRCPUModule::ResolveForwardRefs() {
  // The list exists only between loading and the first call, so further calls do nothing.
  if (!FForwardRefList) return;
  TDuzoProjectItem* start = SearchStart(ProjectItem);
  for (const auto& [name, position] : *FForwardRefList) {
    TRCPUModule* found = start ? FindItemModule(start, name) : nullptr;
    // The entry is filled in place and never inserted, since compiled code refers to modules by
    // index. A name that is not found leaves it null, and using it then raises the error that the
    // module is not loaded.
    if (position < FUsedModules.size()) FUsedModules[position] = found ? found->FToken : nullptr;
  }
  FForwardRefList.reset();
}

void TRCPUModule::Changing(TDuzoModule* oldModule, TDuzoModule* newModule) {
  if (!oldModule && !newModule) return;
  const auto it = std::find_if(FUsedModules.begin(), FUsedModules.end(),
                               [&](const TModuleToken& t) { return t && *t && *t == oldModule; });
  if (it != FUsedModules.end()) FUsedModules.erase(it);
}

void TRCPUModule::Execute(int position, std::shared_ptr<void>& suspendState) {
  FILManager.Execute(position, suspendState);
}

TRCPUModule* TRCPUModule::UsedModuleAt(int index) const {
  if (index == 0) return const_cast<TRCPUModule*>(this);
  // Index n stands for entry n - 1, so an index equal to the size is still valid: with two used
  // modules, 2 is the last and 3 gives null.
  if (index < 0 || std::size_t(index) > FUsedModules.size()) return nullptr;
  const TModuleToken& token = FUsedModules[std::size_t(index - 1)];
  return token ? *token : nullptr;
}

TRCPUModule* TRCPUModule::IndexToModule(int index) const {
  // The error carries the zero-based list position, hence the minus one. A listed module that is
  // gone raises nothing and comes back as null.
  if (index < 0 || std::size_t(index) > FUsedModules.size()) RaiseListIndexError(index - 1);
  return UsedModuleAt(index);
}

int TRCPUModule::ModuleToIndex(const TRCPUModule* module) const {
  if (module == this) return 0;
  for (std::size_t i = 0; i < FUsedModules.size(); ++i)
    if (FUsedModules[i] && *FUsedModules[i] == module) return int(i) + 1;
  // 0 also means that the module was not found, so a caller that must tell the two apart compares
  // with this module itself, as FindID does.
  return 0;
}

// Vanished modules keep their places as null, so entry i of the result always answers to index i +
// 1. The list is a copy and does not follow later changes.
std::vector<TRCPUModule*> TRCPUModule::UsedModules() const {
  std::vector<TRCPUModule*> modules;
  for (const TModuleToken& token : FUsedModules) modules.push_back(token ? *token : nullptr);
  return modules;
}

void TRCPUModule::CreateScopeLevel() {
  // The scope that was current becomes the parent. Scopes are held by pointer, so growing the list
  // does not move them and the parent links stay good.
  FScopes.push_back(std::make_unique<TScopeManager>(FScope, this, &FTypeHelper));
  FScope = FScopes.back().get();
}

void TRCPUModule::FreeScopeLevel() {
  // The outermost scope is never removed, so a surplus call is harmless and FScope stays valid.
  if (FScopes.size() <= 1) return;
  FScopes.pop_back();
  FScope = FScopes.back().get();
}

TRCPUModule* TRCPUModule::ParentModule() {
  // The optional tells "not looked up yet" from "has no parent", so a null answer is kept too. The
  // first call fixes the result, so it should come after ProjectItem is set.
  if (!FParentModule) {
    TRCPUModule* parent = nullptr;
    if (ProjectItem && !ProjectItem->IsProjectManager())
      if (auto* owner = dynamic_cast<TDuzoProjectItem*>(ProjectItem->Owner()))
        parent = dynamic_cast<TRCPUModule*>(owner->Module());
    FParentModule = parent;
  }
  return *FParentModule;
}

TBaseID* TRCPUModule::FindID(const QString& id) {
  std::optional<std::vector<QString>> visited;
  // A dotted name starts the list of visited modules with this one, so modules that use each other
  // do not make the search go round forever. The list holds names, so of two modules with the same
  // name only the first is searched.
  if (id.contains(QLatin1Char('.'))) visited.emplace(1, ModuleName);
  TRCPUModule* where = nullptr;
  // Depth 0 is this module; a plain name goes one level into the used modules, a dotted
  // name through every module reachable, each once.
  auto search = [&](auto& self, TRCPUModule* module, int depth) -> TBaseID* {
    if (TBaseID* found = module->FindInternalID(id)) {
      where = module;
      return found;
    }
    // For a plain name the used modules are searched themselves but not the modules they use. With
    // this module using B and B using C, a plain name is found in B but not in C, while a dotted
    // name reaches C as well.
    if (depth > 0 && !visited) return nullptr;
    for (TRCPUModule* used : module->UsedModules()) {
      if (!used) continue;
      if (visited) {
        if (std::any_of(visited->begin(), visited->end(),
                        [&](const QString& name) { return SameTextLocale(name, used->ModuleName); }))
          continue;
        visited->push_back(used->ModuleName);
      }
      // The search goes deep before it goes on, and the first match in the order of the used lists
      // wins.
      if (TBaseID* found = self(self, used, depth + 1)) return found;
    }
    return nullptr;
  };
  TBaseID* found = search(search, this, 0);
  if (!found) return nullptr;
  int index = ModuleToIndex(where);
  // A dotted name can be found in a module that is reached only through another one. It is then
  // added to this module's list to get an index: with two modules listed it becomes the third,
  // index 3.
  if (where != this && index == 0) {
    AppendUsedModule(where);
    index = int(FUsedModules.size());
  }
  // The index is stored on the identifier itself and counts from this module, so it is to be used
  // with this module's IL manager. A lookup of the same identifier from another module writes that
  // module's index instead.
  found->SetModule(index);
  return found;
}

// An unknown name gives null, which the setters ignore and the getters turn into an empty or zero
// value. A name that is not a variable raises an error, and so does a variable whose bytes leave
// its data segment.
std::uint8_t* TRCPUModule::VarPtr(const QString& name, int size) {
  TBaseID* id = FindID(name);
  if (!id) return nullptr;
  if (id->IDKind() != idkVar) throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
  return FILManager.GetDataPtr(static_cast<const TVarID&>(*id), size);
}

void TRCPUModule::SetStringVar(const QString& name, const QString& value) {
  std::uint8_t* p = VarPtr(name, sizeof(TStringHandle));
  if (!p) return;
  TStringHandle old;
  std::memcpy(&old, p, sizeof old);
  // The new string is made and stored before the old one is released, so the slot never holds a
  // released handle, and it keeps its old string if making the new one fails.
  const TStringHandle handle = ScriptStringMake(value);
  std::memcpy(p, &handle, sizeof handle);
  ScriptStringRelease(old);
}

QString TRCPUModule::GetStringVar(const QString& name) {
  const std::uint8_t* p = VarPtr(name, sizeof(TStringHandle));
  if (!p) return {};
  TStringHandle handle;
  std::memcpy(&handle, p, sizeof handle);
  // The slot keeps its handle; only the text is read, so nothing is released here.
  return ScriptStringText(handle);
}

namespace {

template <class T> void WriteVar(std::uint8_t* p, T value) {
  // The bytes are copied because a variable may lie at an address that is not aligned for its
  // type. The size given to VarPtr must match the size of T, or the range check covers the wrong
  // number of bytes.
  if (p) std::memcpy(p, &value, sizeof value);
}

template <class T> T ReadVar(const std::uint8_t* p) {
  T value{};
  if (p) std::memcpy(&value, p, sizeof value);
  return value;
}

} // namespace

void TRCPUModule::SetIntVar(const QString& name, std::int32_t value) { WriteVar(VarPtr(name, 4), value); }

std::int32_t TRCPUModule::GetIntVar(const QString& name) { return ReadVar<std::int32_t>(VarPtr(name, 4)); }

void TRCPUModule::SetFloatVar(const QString& name, double value) { WriteVar(VarPtr(name, 8), value); }

double TRCPUModule::GetFloatVar(const QString& name) { return ReadVar<double>(VarPtr(name, 8)); }

// ---- Hooks ----

TRCPUModule* FindItemModule(TDuzoProjectItem* item, const QString& name) {
  // Each level is searched through the items it owns, then its owner through its own. Starting
  // from a report in a project manager, the report's items come first, then the manager's, among
  // them the report itself, and last the manager's own module. The first matching name ends the
  // search, even if its module is of another class and the result is null.
  for (TDuzoProjectItem* level = item; level;) {
    for (int i = 0; i < level->ComponentCount(); ++i) {
      auto* child = dynamic_cast<TDuzoProjectItem*>(level->Component(i));
      if (child && child->Module() && SameTextLocale(child->Module()->ModuleName, name))
        return dynamic_cast<TRCPUModule*>(child->Module());
    }
    auto* owner = dynamic_cast<TDuzoProjectItem*>(level->Owner());
    if (!owner)
      return level->Module() && SameTextLocale(level->Module()->ModuleName, name)
                 ? dynamic_cast<TRCPUModule*>(level->Module())
                 : nullptr;
    level = owner;
  }
  return nullptr;
}

void InitModuleVariables(TDuzoProjectItem* item) {
  auto* module = dynamic_cast<TRCPUModule*>(item->Module());
  if (!module) return;
  TILManager& il = module->ILManager();
  // Setting the size to itself zeroes the segment. This has to come before the references are
  // stored, or it would wipe them.
  il.SetDataSize(il.DataSize());
  // A component is stored as the same pointer a script's Self parameter carries.
  auto bind = [&](const QString& name, TDuzoComponent* component) {
    TBaseID* id = module->FindID(name);
    if (!id || id->IDKind() != idkVar) return;
    const auto reference = std::uint64_t(reinterpret_cast<std::uintptr_t>(component));
    // FindID has just set the identifier's module index relative to this module, so the reference
    // reaches the right segment even if the variable belongs to a used module. The variable must
    // have room for 8 bytes.
    std::memcpy(il.GetDataPtr(static_cast<const TVarID&>(*id), 8), &reference, 8);
  };
  if (item->IsProjectManager()) bind(item->Name(), item);
  for (int i = 0; i < item->ComponentCount(); ++i)
    if (auto* component = dynamic_cast<TDuzoComponent*>(item->Component(i))) bind(component->Name(), component);
}

void InstallScriptRuntime() {
  TDuzoHooks& hooks = DuzoHooks();
  hooks.ModuleFactory = [](QIODevice* stream, TDuzoProjectItem* item,
                           TDuzoProjectItem* projectItem) -> std::unique_ptr<TDuzoModule> {
    // A stream gives a loaded module. Without one an empty module gets the same two links that
    // loading would set, so that AddModule works on it too.
    if (stream) return TRCPUModule::CreateFromStream(*stream, item, projectItem);
    auto module = std::make_unique<TRCPUModule>();
    module->ProjectManager = item && !item->IsProjectManager() ? item->Project() : item;
    module->ProjectItem = projectItem;
    return module;
  };
  hooks.ModulePrepare = InitModuleVariables;
  hooks.ModuleLoaded = BindExternalFunctions;
  // Bindings hand their adapters over type-erased; they are TNativeFunction underneath.
  if (!hooks.ExternalProc)
    hooks.ExternalProc = [](TDuzoNativeFunction function, const QString& name, const QString& moduleName) {
      RegisterExternalFunction(reinterpret_cast<TNativeFunction>(function), name, moduleName);
    };
  RegisterSysFuncs();
  // Queued once, here rather than by a static initialiser: the hook above must exist
  // before the group runs, and a static initialiser of a library member may never run.
  static const bool bindingsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterScriptFunctions), true);
  (void)bindingsQueued;
}

} // namespace qx
