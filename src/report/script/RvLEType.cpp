/*
 * Computes the sizes of script types, finalises the strings inside their data, and writes and
 * reads them as module records. Types refer to each other by a module index and a type index,
 * which the TTypeHelper resolves. Each record starts with a common header followed by the part of
 * its own structure, and the reader must take the fields in exactly the order the writers put
 * them. Nonzero sizes and finalisation needs are cached on first use, so a type should have all
 * its members before it is asked for either.
 */
#include "report/script/RvLEType.h"

#include "report/script/RvLEString.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvUtil.h"

#include "platform/sys/Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qx {

namespace {

// Sizes are worked out in 64 bits and held at one past this limit, so that an excess stays visible
// instead of wrapping to a small number.
constexpr std::int64_t MaxTypeSize = std::numeric_limits<std::int32_t>::max();

// Sizes by kind, tkBoolean to tkComplex.
constexpr std::int32_t KindSizes[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 8, 8, 0};

// The product, or one past the largest type size when it would exceed it or a factor is
// negative, so that Size() refuses it.
std::int64_t MulSize(std::int64_t a, std::int64_t b) {
  if (a < 0 || b < 0) return MaxTypeSize + 1;
  if (a == 0 || b == 0) return 0;
  // Dividing first keeps the product from overflowing; the zero test above keeps the divisor from
  // being 0. With b = 4, an a above 2^29 is refused here, and a = 2^29 gives 2^31, which is
  // already past the limit.
  if (a > (MaxTypeSize + 1) / b) return MaxTypeSize + 1;
  return std::min(a * b, MaxTypeSize + 1);
}

// A count read from the stream, each entry of which takes at least one byte.
int ReadCount(TStreamHelper& helper) {
  const int count = helper.ReadIndex();
  // Refuses a damaged count before any entry is built: 1000 entries cannot fit in 40 remaining
  // bytes.
  if (count > helper.Remaining()) RaiseModuleStreamDamaged();
  return count;
}

} // namespace

TBaseType* ReadTypeRef(TStreamHelper& helper, TTypeHelper& types) {
  const int moduleIndex = helper.ReadIndex();
  const int typeIndex = helper.ReadIndex();
  return types.IndexToType(moduleIndex, typeIndex);
}

void WriteTypeRef(TStreamHelper& helper, TTypeHelper& types, const TBaseType* type) {
  int moduleIndex = 0, typeIndex = 0;
  // A null type is written as the pair 0, 0. No type in a TTypeManager has type index 0, since Add
  // numbers them from 1.
  if (type) types.TypeToIndex(type, moduleIndex, typeIndex);
  helper.WriteIndex(moduleIndex);
  helper.WriteIndex(typeIndex);
}

void RaiseListIndexError(int index) {
  throw EListError(Trans(QStringLiteral("List index out of bounds (%1)")).arg(index));
}

void RaiseModuleStreamDamaged() {
  throw EInOutError(Trans(QStringLiteral("The compiled module is damaged and cannot be read.")));
}

// The address is a real pointer value here. The handle is copied out with memcpy because a slot
// need not be aligned, for instance after a one-byte member. The slot is zeroed afterwards, so it
// reads as the empty string and finalising it again does nothing.
void TPlainMemory::ReleaseString(std::uint64_t address) {
  TStringHandle handle;
  std::memcpy(&handle, reinterpret_cast<void*>(address), sizeof handle);
  ScriptStringRelease(handle);
  std::memset(reinterpret_cast<void*>(address), 0, sizeof handle);
}

// ---- TBaseType ----

int TBaseType::Size() {
  // Zero doubles as "not computed yet", so a type that really has no size is computed again on
  // each call.
  if (FSize != 0) return FSize;
  const std::int64_t size = ComputeSize();
  // The range is tested while the value still has 64 bits; after narrowing, an excess could look
  // valid.
  if (size < 0 || size > MaxTypeSize) RaiseReportError(Trans(QStringLiteral("Type size out of range")));
  FSize = std::int32_t(size);
  return FSize;
}

std::int64_t TBaseType::ComputeSize() { return KindSizes[FTypeKind]; }

bool TBaseType::NeedFree() { return FTypeKind == tkString; }

void TBaseType::FreeData(TScriptMemory& memory, std::uint64_t address) {
  if (FTypeKind == tkString) memory.ReleaseString(address);
}

// Writes the stored size as it is, even when still 0, so TTypeManager asks every type for its size
// before saving. The structure byte comes first because the reader chooses the record's layout by
// it.
void TBaseType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper&) {
  helper.WriteByte(FTypeStruc);
  helper.Write(FSize);
  helper.WriteByte(FTypeKind);
}

std::unique_ptr<TBaseType> TBaseType::CreateFromStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  const std::uint8_t struc = helper.ReadByte();
  const std::int32_t size = helper.Read<std::int32_t>();
  const std::uint8_t kind = helper.ReadByte();
  // ComputeSize indexes KindSizes by the kind without a test of its own, so an unknown kind must
  // stop here.
  if (kind > tkComplex) RaiseModuleStreamDamaged();
  std::unique_ptr<TBaseType> type;
  switch (struc) {
  case tsSimple: {
    const std::int32_t low = helper.Read<std::int32_t>();
    const std::int32_t high = helper.Read<std::int32_t>();
    type = std::make_unique<TSimpleType>(TTypeKind(kind), low, high);
    break;
  }
  case tsEnumerated: {
    auto e = std::make_unique<TEnumeratedType>();
    e->SetHigh(helper.ReadByte());
    type = std::move(e);
    break;
  }
  case tsArray: {
    auto a = std::make_unique<TArrayType>();
    const int dims = ReadCount(helper);
    for (int i = 0; i < dims; ++i) {
      // The bounds are read in statements of their own because C++ does not fix the order in which
      // call arguments are evaluated. Only the type reference, which comes last in the stream, is
      // read inside the call.
      const int low = helper.ReadIndex();
      const int high = helper.ReadIndex();
      a->AddDim(low, high, ReadTypeRef(helper, types));
    }
    a->FElementType = ReadTypeRef(helper, types);
    type = std::move(a);
    break;
  }
  case tsRecord: {
    auto r = std::make_unique<TRecordType>();
    r->ReadMembers(helper, types);
    type = std::move(r);
    break;
  }
  case tsFunction: {
    auto f = std::make_unique<TFuncType>();
    const int params = ReadCount(helper);
    for (int i = 0; i < params; ++i) {
      const QString id = helper.ReadString();
      TFuncParam* p = f->AddParam(id, TParamType(helper.ReadByte()));
      p->BaseType = ReadTypeRef(helper, types);
      p->DefaultValue = helper.ReadIndex();
      p->Offset = helper.ReadIndex();
    }
    f->FResultType = ReadTypeRef(helper, types);
    type = std::move(f);
    break;
  }
  case tsClass: {
    // The parent and name are filled in below, since the writer puts the members ahead of them.
    auto c = std::make_unique<TClassType>(nullptr, QString());
    c->ReadMembers(helper, types);
    TBaseType* parent = ReadTypeRef(helper, types);
    // The reference may lead to a type of another structure, and the static_cast below would not
    // notice. A null parent is accepted and marks a class without one.
    if (parent && parent->TypeStruc() != tsClass) throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
    c->FDuzoClassParent = static_cast<TClassType*>(parent);
    c->FDuzoClassName = helper.ReadString();
    c->FDuzoInstanceSize = helper.ReadIndex();
    type = std::move(c);
    break;
  }
  default: RaiseModuleStreamDamaged();
  }
  // Set after construction so that the header's values replace those of the constructors. A stored
  // size of 0 leaves the work to the next call of Size().
  type->FSize = size;
  type->FTypeKind = TTypeKind(kind);
  return type;
}

// ---- Simple and enumerated types ----

TSimpleType::TSimpleType(TTypeKind kind, std::int32_t low, std::int32_t high)
    : TBaseType(kind, tsSimple), FLow(low), FHigh(high) {}

void TSimpleType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseType::SaveToStreamHelper(helper, types);
  helper.Write(FLow);
  helper.Write(FHigh);
}

void TEnumeratedType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseType::SaveToStreamHelper(helper, types);
  helper.WriteByte(FHigh);
}

// ---- Arrays ----

void TArrayType::AddDim(std::int32_t low, std::int32_t high, TBaseType* indexType) {
  FDim.push_back({low, high, indexType});
}

// An index outside the dimensions gives the bound 0 instead of raising; GetHigh does the same and
// GetDimType gives null.
std::int32_t TArrayType::GetLow(int i) const { return i >= 0 && i < Dims() ? FDim[std::size_t(i)].Low : 0; }

std::int32_t TArrayType::GetHigh(int i) const { return i >= 0 && i < Dims() ? FDim[std::size_t(i)].High : 0; }

TBaseType* TArrayType::GetDimType(int i) const {
  return i >= 0 && i < Dims() ? FDim[std::size_t(i)].BaseType : nullptr;
}

// The bytes covered by one step of dimension i, which is the product of the element size and the
// counts of all later dimensions. With counts 3 and 4 and elements of 8 bytes, dimension 1 steps
// by 8 and dimension 0 by 32; i = -1 gives the whole 96.
std::int64_t TArrayType::GetDimSize(int i) {
  // Iterative from the last dimension, so that many dimensions cost no recursion.
  std::int64_t size = FElementType ? FElementType->Size() : 0;
  for (int d = Dims() - 1; d > i; --d) size = MulSize(GetCount(d), size);
  return size;
}

bool TArrayType::NeedFree() {
  // A "no" is remembered as well as a "yes", so the element type is asked once. An array without
  // an element type needs no finalising.
  if (!FNeedFree) FNeedFree = FElementType && FElementType->NeedFree();
  return *FNeedFree;
}

void TArrayType::FreeData(TScriptMemory& memory, std::uint64_t address) {
  // Also guarantees an element type for the lines below, since NeedFree is false without one.
  if (!NeedFree()) return;
  const std::int64_t elementSize = FElementType->Size();
  // Elements of no size all lie at the same place: finalising one finalises them all.
  const std::int64_t count = elementSize == 0 ? 1 : Size() / elementSize;
  // Dimensions do not matter here: the elements lie in one unbroken run. Three strings of 8 bytes
  // are finalised at offsets 0, 8 and 16.
  for (std::int64_t i = 0; i < count; ++i) FElementType->FreeData(memory, address + std::uint64_t(i * elementSize));
}

void TArrayType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseType::SaveToStreamHelper(helper, types);
  helper.WriteIndex(Dims());
  for (const TRange& r : FDim) {
    helper.WriteIndex(r.Low);
    helper.WriteIndex(r.High);
    WriteTypeRef(helper, types, r.BaseType);
  }
  WriteTypeRef(helper, types, FElementType);
}

// ---- Function types ----

TFuncParam* TFuncType::AddParam(const QString& id, TParamType paramType) {
  auto param = std::make_unique<TFuncParam>();
  param->ID = id;
  param->ParamType = paramType;
  // The list holds pointers rather than the parameters themselves, so the one returned stays good
  // while the list grows.
  ParamList.push_back(std::move(param));
  return ParamList.back().get();
}

TFuncParam* TFuncType::GetParam(int i) {
  return i >= 0 && i < int(ParamList.size()) ? ParamList[std::size_t(i)].get() : nullptr;
}

// Parameters lie in 8-byte slots in reverse order, the last one nearest to BP. Of three
// parameters, number 0 is at BP + 32 and number 2 at BP + 16. An index outside the list gives the
// slot just beyond the first parameter, BP + 40 here.
TAddress TFuncType::GetParamAddr(int i) const {
  const int count = int(ParamList.size());
  const int slot = i >= 0 && i < count ? count - 1 - i : count;
  return {alBP, 0, 16 + 8 * slot};
}

bool TFuncType::EqualTo(const TFuncType& other) const {
  if (!ParamList.empty()) {
    if (ParamList.size() != other.ParamList.size()) return false;
    for (std::size_t i = 0; i < ParamList.size(); ++i) {
      const TFuncParam& a = *ParamList[i];
      const TFuncParam& b = *other.ParamList[i];
      // Types are compared by identity, so two separate types of equal shape differ. Parameter
      // names count too, while offsets do not take part.
      if (!SameTextLocale(a.ID, b.ID) || a.BaseType != b.BaseType || a.ParamType != b.ParamType ||
          a.DefaultValue != b.DefaultValue)
        return false;
    }
  }
  return FResultType == other.FResultType;
}

void TFuncType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseType::SaveToStreamHelper(helper, types);
  helper.WriteIndex(Params());
  for (const auto& p : ParamList) {
    helper.WriteString(p->ID);
    helper.WriteByte(p->ParamType);
    WriteTypeRef(helper, types, p->BaseType);
    helper.WriteIndex(p->DefaultValue);
    helper.WriteIndex(p->Offset);
  }
  WriteTypeRef(helper, types, FResultType);
}

// ---- Members ----

void TStructureMember::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  helper.WriteByte(FMemberType);
  WriteTypeRef(helper, types, FBaseType);
}

std::unique_ptr<TStructureMember> TStructureMember::CreateFromStreamHelper(TStreamHelper& helper,
                                                                          TTypeHelper& types) {
  const std::uint8_t kind = helper.ReadByte();
  TBaseType* type = ReadTypeRef(helper, types);
  // A plain element has no scope byte, so it must return before the next read, which would take a
  // byte of the following record.
  if (kind == mtElement) return std::make_unique<TStructureMember>(mtElement, type);
  // The default branch below takes whatever is neither field nor method as a property and reads
  // two indexes, so unknown kinds must be refused first.
  if (kind > mtProperty) RaiseModuleStreamDamaged();
  const auto scope = TScope(helper.ReadByte());
  switch (kind) {
  case mtField: return std::make_unique<TClassMember>(mtField, type, scope);
  // TMethodMember writes a zero byte after the scope. It is consumed to keep the following reads
  // in step, and a loaded method has no options set.
  case mtMethod: helper.ReadByte(); return std::make_unique<TMethodMember>(type, scope, 0);
  default: {
    const int readIndex = helper.ReadIndex();
    const int writeIndex = helper.ReadIndex();
    return std::make_unique<TPropertyMember>(type, scope, readIndex, writeIndex);
  }
  }
}

void TClassMember::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TStructureMember::SaveToStreamHelper(helper, types);
  helper.WriteByte(FScope);
}

void TMethodMember::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TClassMember::SaveToStreamHelper(helper, types);
  helper.WriteByte(0);
}

void TPropertyMember::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TClassMember::SaveToStreamHelper(helper, types);
  helper.WriteIndex(FReadIndex);
  helper.WriteIndex(FWriteIndex);
}

// ---- Structures ----

TStructureMember* TStructureType::AddMember(const QString& id, std::unique_ptr<TStructureMember> member) {
  member->SetStructureType(this);
  FTypeList.emplace_back(id, std::move(member));
  return FTypeList.back().second.get();
}

TStructureMember* TStructureType::AddElement(const QString& id, TBaseType* baseType) {
  return AddMember(id, std::make_unique<TStructureMember>(mtElement, baseType));
}

// Adds up the sizes of the members passed on the way, without padding, so the order of adding is
// the data layout. After members of 4 and 8 bytes, the third is found at BaseSize + 12 with index
// 3. Indexes count from 1, as IndexToMember expects, and of two equal names the first wins.
std::optional<TMemberFound> TStructureType::FindMember(const QString& id, TScopeSet) {
  std::int64_t offset = BaseSize;
  for (std::size_t i = 0; i < FTypeList.size(); ++i) {
    TStructureMember* member = FTypeList[i].second.get();
    if (SameTextLocale(FTypeList[i].first, id)) return TMemberFound{std::int32_t(offset), member, int(i) + 1};
    if (member->BaseType()) offset += member->BaseType()->Size();
  }
  return std::nullopt;
}

TStructureMember* TStructureType::IndexToMember(int index, QString& id) const {
  // Index 0 and indexes past the end name no member; the id is cleared so that the caller keeps no
  // earlier name.
  if (index < 1 || index > MemberCount()) {
    id.clear();
    return nullptr;
  }
  id = FTypeList[std::size_t(index - 1)].first;
  return FTypeList[std::size_t(index - 1)].second.get();
}

std::int64_t TStructureType::MembersSize() const {
  std::int64_t size = 0;
  // The sum is capped at each member, so it cannot overflow however many there are, and Size()
  // still sees that the limit was passed.
  for (const auto& [id, member] : FTypeList)
    if (member->BaseType()) size = std::min(size + member->BaseType()->Size(), MaxTypeSize + 1);
  return size;
}

std::int64_t TStructureType::ComputeSize() { return MembersSize(); }

bool TStructureType::NeedFree() {
  if (!FNeedFree) {
    // Set before the members are asked, so a structure reached again through its own members gets
    // an answer instead of recursing without end.
    FNeedFree = false;
    for (const auto& [id, member] : FTypeList)
      if (member->BaseType() && member->BaseType()->NeedFree()) {
        FNeedFree = true;
        break;
      }
  }
  return *FNeedFree;
}

void TStructureType::FreeData(TScriptMemory& memory, std::uint64_t address) {
  for (const auto& [id, member] : FTypeList) {
    TBaseType* type = member->BaseType();
    if (!type) continue;
    type->FreeData(memory, address);
    // The address moves on even past members with nothing to finalise, as they still take room: a
    // string after a 4-byte integer is finalised at offset 4.
    address += std::uint64_t(type->Size());
  }
}

void TStructureType::ReadMembers(TStreamHelper& helper, TTypeHelper& types) {
  const int count = ReadCount(helper);
  for (int i = 0; i < count; ++i) {
    const QString id = helper.ReadString();
    AddMember(id, TStructureMember::CreateFromStreamHelper(helper, types));
  }
}

void TStructureType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseType::SaveToStreamHelper(helper, types);
  helper.WriteIndex(MemberCount());
  for (const auto& [id, member] : FTypeList) {
    helper.WriteString(id);
    member->SaveToStreamHelper(helper, types);
  }
}

// ---- Classes ----

TClassType::TClassType(TClassType* parent, const QString& className)
    : TStructureType(tsClass), FDuzoClassParent(parent), FDuzoClassName(className) {}

std::int32_t TClassType::DuzoInstanceSize() {
  // A negative value means not computed yet, so an empty class can keep 0. The inherited part
  // counts in full: a parent of 12 bytes and own members of 8 give 20.
  if (FDuzoInstanceSize < 0) {
    const std::int64_t size = (FDuzoClassParent ? FDuzoClassParent->DuzoInstanceSize() : 0) + MembersSize();
    if (size > MaxTypeSize) RaiseReportError(Trans(QStringLiteral("Type size out of range")));
    FDuzoInstanceSize = std::int32_t(size);
  }
  return FDuzoInstanceSize;
}

TStructureMember* TClassType::AddField(const QString& id, TBaseType* baseType, TScope scope) {
  return AddMember(id, std::make_unique<TClassMember>(mtField, baseType, scope));
}

TStructureMember* TClassType::AddMethod(const QString& id, TBaseType* baseType, TScope scope,
                                        TMethodOptionsSet options) {
  return AddMember(id, std::make_unique<TMethodMember>(baseType, scope, options));
}

TStructureMember* TClassType::AddProperty(const QString& id, TBaseType* baseType, TScope scope,
                                          std::int32_t readIndex, std::int32_t writeIndex) {
  return AddMember(id, std::make_unique<TPropertyMember>(baseType, scope, readIndex, writeIndex));
}

// A class's own members are searched before its parent's, so a name declared again hides the
// inherited one. The offset and index found count within the class that declares the member.
std::optional<TMemberFound> TClassType::FindMember(const QString& id, TScopeSet validScopes) {
  // Walks up the parents in a loop: a chain of classes costs no recursion.
  for (TClassType* c = this; c; c = c->FDuzoClassParent)
    if (auto found = c->TStructureType::FindMember(id, validScopes)) return found;
  return std::nullopt;
}

void TClassType::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TStructureType::SaveToStreamHelper(helper, types);
  WriteTypeRef(helper, types, FDuzoClassParent);
  helper.WriteString(FDuzoClassName);
  // Calls the method rather than writing the field, so that a size not yet computed is settled
  // first.
  helper.WriteIndex(DuzoInstanceSize());
}

// ---- The type manager ----

TBaseType* TTypeManager::Add(std::unique_ptr<TBaseType> type) {
  type->SetOwner(FOwner);
  // Taken before the type joins the list, so the first gets 1. Get counts from 0: the type with
  // index 3 is Get(2).
  type->SetIndex(Count() + 1);
  TypeList.push_back(std::move(type));
  return TypeList.back().get();
}

TBaseType* TTypeManager::Get(int i) const {
  if (i < 0 || i >= Count()) RaiseListIndexError(i);
  return TypeList[std::size_t(i)].get();
}

// Removes from the back, so that later types, which may refer to earlier ones, are destroyed
// first; vector's own clear promises no order.
void TTypeManager::Clear() {
  while (!TypeList.empty()) TypeList.pop_back();
}

void TTypeManager::LoadFromStreamHelper(TStreamHelper& helper) {
  const int count = ReadCount(helper);
  for (int i = 0; i < count; ++i) {
    // The type is in the list before the next record is read, so that later records can refer to
    // it.
    TBaseType* type = Add(TBaseType::CreateFromStreamHelper(helper, *TypeHelper));
    // Sizes and finalisation needs are settled in table order, each from earlier types
    // already settled, so that deeply nested types never recurse deeply later.
    type->Size();
    type->NeedFree();
  }
}

void TTypeManager::SaveToStreamHelper(TStreamHelper& helper) {
  // Every record carries its computed size, as a reader of this stream will.
  for (const auto& type : TypeList) type->Size();
  // Written only after all sizes are settled, so a type that is too large raises before this call
  // has put anything in the stream.
  helper.WriteIndex(Count());
  for (const auto& type : TypeList) type->SaveToStreamHelper(helper, *TypeHelper);
}

} // namespace qx
