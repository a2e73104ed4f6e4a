#pragma once
// TDuzoModuleManager: the compiled script modules of a project that belong to no single
// item (library modules such as "SYSFUNC"). They come from the project file's module
// section, or from a module file in the program folder, which takes precedence.

#include "report/project/RvClass.h"

#include <QString>

#include <memory>
#include <vector>

namespace qx {

class TDuzoModuleManager {
public:
  explicit TDuzoModuleManager(TDuzoProjectItem* projectManager) : FProjectManager(projectManager) {}

  int ModuleCount() const { return int(ModuleList.size()); }
  TDuzoModule* GetDuzoModule(int index) const;
  // The loaded module of that name (ignoring case), or null; never reads a file.
  TDuzoModule* FindModule(const QString& moduleName) const;
  // The loaded module, else the one read from its module file; raises when neither exists.
  TDuzoModule* GetModule(const QString& moduleName);
  // Reads the module file and appends its module; -1 when the file is missing or
  // unreadable or no module could be made from it.
  int LoadModuleFile(const QString& moduleName);
  void LoadModules(TStreamHelper& helper);
  void SaveModules(TStreamHelper& helper);
  // Tells every module (loaded ones, and those of the project's items) that the module
  // goes away.
  void ReleaseModule(TDuzoModule* module);

private:
  std::vector<std::unique_ptr<TDuzoModule>> ModuleList;
  TDuzoProjectItem* FProjectManager;
};

// The module file of that name in the program folder ("NAME.RVC", the case of the file's
// name ignored) that is the program's own (CheckProgramFile); empty when there is none.
QString FindModuleFile(const QString& moduleName);

} // namespace qx
