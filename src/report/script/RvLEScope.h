#pragma once
// A scope level of a script module: its types and identifiers, the variables it allocates
// (globals in the data segment at the outermost level, locals below the frame base in a
// nested one) and the stack of object scopes a compiler resolves members through.

#include "report/script/RvLEID.h"

#include <memory>
#include <vector>

namespace qx {

class TScopeManager {
public:
  TScopeManager(TScopeManager* parent, TRCPUModule* owner, TTypeHelper* typeHelper);

  std::int32_t DataSize() const { return DataIdx; }
  TRCPUModule* Owner() const { return FOwner; }
  TScopeManager* Parent() const { return FParent; }
  TTypeManager& TypeManager() { return FTypeManager; }
  TIDManager& IDManager() { return FIDManager; }

  // This level's identifier of that name, else the nearest enclosing level's; null when none.
  TBaseID* FindID(const QString& id);
  TTypeID* AddType(const QString& id, TBaseType* baseType);
  TOpID* AddOp(const QString& id, TOpKind opKind);
  TFuncID* AddFunc(const QString& id, TBaseType* baseType);
  TVarID* AddVar(const QString& id, TBaseType* baseType);
  // data as for TConstID; a complex type raises "Only simple constant types allowed".
  TConstID* AddConst(const QString& id, TBaseType* baseType, const void* data);
  TBaseType* CreateType(std::unique_ptr<TBaseType> baseType) { return FTypeManager.Add(std::move(baseType)); }

  void PushObjectScope(TVarID* object) { FObjectScope.insert(FObjectScope.begin(), object); }
  void PopObjectScope() {
    if (!FObjectScope.empty()) FObjectScope.erase(FObjectScope.begin());
  }
  // The first object variable from the top whose class has a member of that name.
  TVarID* FindObjectScope(const QString& id);
  void ClearData() { DataIdx = 0; }

  void LoadFromStreamHelper(TStreamHelper& helper);
  // Refused with "Cannot save a nested module state." for a nested level.
  void SaveToStreamHelper(TStreamHelper& helper);

private:
  template <class T> T* AddID(std::unique_ptr<T> id);

  std::int32_t DataIdx = 0;
  TRCPUModule* FOwner;
  TScopeManager* FParent;
  TTypeManager FTypeManager;
  TIDManager FIDManager;
  std::vector<TVarID*> FObjectScope; // top first
};

} // namespace qx
