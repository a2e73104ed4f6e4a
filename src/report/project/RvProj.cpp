/*
 * Keeps a project's shared script modules: finds them by name, reads them from program module
 * files or from the project stream, writes them back, and tells other modules when one goes away.
 * GetModule searches the loaded list first and then the program folder, where a matching file
 * becomes a module through CreateItemModule and joins ModuleList. The list owns its modules, so
 * the pointers handed out are borrowed and end with their entry.
 */
#include "report/project/RvProj.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDefine.h"

#include "platform/sys/Folders.h"
#include "platform/sys/ProgramFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qx {

namespace {

void NotifyModuleLoaded(TDuzoModule* module) {
  if (DuzoHooks().ModuleLoaded) DuzoHooks().ModuleLoaded(module);
}

// Recurses through the items' own items, so modules at any depth of nested project items hear that
// the module is being replaced by null.
void ReleaseFromItems(TComponent& owner, TDuzoModule* module) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (auto* item = dynamic_cast<TDuzoProjectItem*>(owner.Component(i))) {
      if (item->Module()) item->Module()->Changing(module, nullptr);
      ReleaseFromItems(*item, module);
    }
}

} // namespace

QString FindModuleFile(const QString& moduleName) {
  const QString wanted = moduleName + QStringLiteral(".rvc");
  const QDir folder(ProgramFolderPath());
  // Matching goes through the folder listing because the file system may be case sensitive: the
  // name "SysFunc" has to find "SYSFUNC.RVC" there too.
  for (const QString& entry : folder.entryList(QDir::Files | QDir::System))
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0 && CheckProgramFile(folder.path(), entry))
      return folder.filePath(entry);
  return {};
}

TDuzoModule* TDuzoModuleManager::GetDuzoModule(int index) const {
  if (index < 0 || index >= ModuleCount())
    throw EListError(Trans(QStringLiteral("List index out of bounds (%1)")).arg(index));
  return ModuleList[std::size_t(index)].get();
}

TDuzoModule* TDuzoModuleManager::FindModule(const QString& moduleName) const {
  for (const auto& module : ModuleList)
    if (SameTextLocale(module->ModuleName, moduleName)) return module.get();
  return nullptr;
}

TDuzoModule* TDuzoModuleManager::GetModule(const QString& moduleName) {
  if (TDuzoModule* module = FindModule(moduleName)) return module;
  const int index = LoadModuleFile(moduleName);
  if (index < 0)
    RaiseProjectError(Trans(QStringLiteral("Could not load module [%s]")).replace(QStringLiteral("%s"), moduleName));
  return ModuleList[std::size_t(index)].get();
}

int TDuzoModuleManager::LoadModuleFile(const QString& moduleName) {
  const QString path = FindModuleFile(moduleName);
  if (path.isEmpty()) return -1;
  QBuffer stream;
  // The bytes go straight into the buffer's own array, which QBuffer allows only while it is
  // closed; hence the open comes afterwards.
  if (!ReadProgramFile(ProgramFolderPath(), QFileInfo(path).fileName(), stream.buffer())) return -1;
  stream.open(QIODevice::ReadOnly);
  std::unique_ptr<TDuzoModule> module = CreateItemModule(&stream, FProjectManager, nullptr);
  if (!module) return -1;
  ModuleList.push_back(std::move(module));
  NotifyModuleLoaded(ModuleList.back().get());
  return ModuleCount() - 1;
}

void TDuzoModuleManager::LoadModules(TStreamHelper& helper) {
  const int count = helper.ReadIndex();
  for (int i = 0; i < count; ++i) {
    const QString name = helper.ReadString();
    if (!FindModuleFile(name).isEmpty()) {
      // The stored copy still has to be stepped over, or the next name would be read from inside
      // this block. FindModule then prevents a second load of a file module that is already in the
      // list.
      helper.SkipBlock();
      if (!FindModule(name)) LoadModuleFile(name);
      continue;
    }
    helper.StartReadBlock();
    std::unique_ptr<TDuzoModule> module = CreateItemModule(&helper.Stream(), FProjectManager, nullptr);
    helper.FinishReadBlock();
    // Without a module (no runtime installed, or a stream it refused) the entry is skipped.
    if (!module) continue;
    // Taken before the move below empties the unique_ptr; the notification still needs the
    // address.
    TDuzoModule* loaded = module.get();
    auto same = std::find_if(ModuleList.begin(), ModuleList.end(),
                             [&](const auto& m) { return SameTextLocale(m->ModuleName, loaded->ModuleName); });
    if (same != ModuleList.end()) *same = std::move(module);
    else ModuleList.push_back(std::move(module));
    NotifyModuleLoaded(loaded);
  }
}

void TDuzoModuleManager::SaveModules(TStreamHelper& helper) {
  helper.WriteIndex(ModuleCount());
  for (const auto& module : ModuleList) {
    // The name stands outside the block so that LoadModules can choose the module file and skip
    // the block unread.
    helper.WriteString(module->ModuleName);
    helper.StartWriteBlock();
    module->SaveToStream(helper.Stream());
    helper.FinishWriteBlock();
  }
}

void TDuzoModuleManager::ReleaseModule(TDuzoModule* module) {
  if (!module) return;
  for (const auto& loaded : ModuleList) loaded->Changing(module, nullptr);
  if (!FProjectManager) return;
  if (FProjectManager->Module()) FProjectManager->Module()->Changing(module, nullptr);
  ReleaseFromItems(*FProjectManager, module);
}

} // namespace qx
