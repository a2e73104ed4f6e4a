/*
 * Resolves names outward from the innermost scope and gives each new variable its storage offset.
 * New identifiers pass through AddID to this level's FIDManager, and a rejected duplicate comes
 * back as null. DataIdx counts the bytes handed out so far at this level.
 */
#include "report/script/RvLEScope.h"

#include "report/engine/composer/RpDefine.h"

namespace qx {

TScopeManager::TScopeManager(TScopeManager* parent, TRCPUModule* owner, TTypeHelper* typeHelper)
    : FOwner(owner), FParent(parent), FTypeManager(owner, typeHelper), FIDManager(typeHelper) {}

TBaseID* TScopeManager::FindID(const QString& id) {
  for (TScopeManager* level = this; level; level = level->FParent)
    if (TBaseID* found = level->FIDManager.Find(id)) return found;
  return nullptr;
}

template <class T> T* TScopeManager::AddID(std::unique_ptr<T> id) {
  std::unique_ptr<TBaseID> base = std::move(id);
  return static_cast<T*>(FIDManager.Add(base)); // a duplicate is freed with base
}

TTypeID* TScopeManager::AddType(const QString& id, TBaseType* baseType) {
  return AddID(std::make_unique<TTypeID>(id, baseType));
}

TOpID* TScopeManager::AddOp(const QString& id, TOpKind opKind) { return AddID(std::make_unique<TOpID>(id, opKind)); }

TFuncID* TScopeManager::AddFunc(const QString& id, TBaseType* baseType) {
  return AddID(std::make_unique<TFuncID>(id, baseType));
}

TVarID* TScopeManager::AddVar(const QString& id, TBaseType* baseType) {
  const std::int32_t size = baseType ? baseType->Size() : 0;
  // Locals grow downwards: a first local of 4 bytes gets -4 and a following one of 8 bytes gets
  // -(8 + 4) = -12. Globals of the same sizes get 0 and 4.
  auto var = FParent ? std::make_unique<TVarID>(id, baseType, -(size + DataIdx), alBP)
                     : std::make_unique<TVarID>(id, baseType, DataIdx, alDS);
  TVarID* added = AddID(std::move(var));
  // A rejected duplicate takes up no space, so the next variable gets the offset this one would
  // have had.
  if (added) DataIdx += size;
  return added;
}

TConstID* TScopeManager::AddConst(const QString& id, TBaseType* baseType, const void* data) {
  if (baseType->TypeKind() == tkComplex)
    RaiseReportError(Trans(QStringLiteral("Only simple constant types allowed")));
  // For a string type data must point to a QString, and the size is its length in characters
  // rather than the size of the type.
  const std::int32_t size =
      baseType->TypeKind() == tkString ? std::int32_t(static_cast<const QString*>(data)->size()) : baseType->Size();
  return AddID(std::make_unique<TConstID>(id, baseType, data, size));
}

TVarID* TScopeManager::FindObjectScope(const QString& id) {
  for (TVarID* object : FObjectScope) {
    TBaseType* type = object->BaseType();
    if (type && type->TypeStruc() == tsClass &&
        static_cast<TClassType*>(type)->FindMember(id, TScopeSet(1 << scPublic)))
      return object;
  }
  return nullptr;
}

void TScopeManager::LoadFromStreamHelper(TStreamHelper& helper) {
  // Types come before identifiers, the same order in which SaveToStreamHelper writes them.
  FTypeManager.LoadFromStreamHelper(helper);
  FIDManager.LoadFromStreamHelper(helper);
}

void TScopeManager::SaveToStreamHelper(TStreamHelper& helper) {
  if (FParent) RaiseReportError(Trans(QStringLiteral("Cannot save a nested module state.")));
  FTypeManager.SaveToStreamHelper(helper);
  FIDManager.SaveToStreamHelper(helper);
}

} // namespace qx
