/*
 * Writes and reads the identifier records of a module stream, and keeps one scope's identifiers in
 * a vector sorted by name. A record starts with kind, name and type reference, which the base
 * class writes; a class with data of its own appends it after calling the base. The static reader
 * takes the same fields in the same order and picks the class to build from the kind, so writer
 * and reader must change together. The table searches by halving, and Add relies on the position
 * that Find leaves in IDIdx.
 */
#include "report/script/RvLEID.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvUtil.h"

#include <cstring>

namespace qx {

void TBaseID::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  helper.WriteByte(FIDKind);
  helper.WriteString(FID);
  WriteTypeRef(helper, types, FBaseType);
}

std::unique_ptr<TBaseID> TBaseID::CreateFromStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  const std::uint8_t kind = helper.ReadByte();
  const QString id = helper.ReadString();
  TBaseType* type = ReadTypeRef(helper, types);
  switch (kind) {
  case idkVar: {
    const int offset = helper.ReadIndex();
    const auto loc = TAddressLoc(helper.ReadByte());
    return std::make_unique<TVarID>(id, type, offset, loc);
  }
  case idkType: return std::make_unique<TTypeID>(id, type);
  case idkConst: {
    // The value's form follows from the type: a constant without one cannot be read.
    if (!type) RaiseModuleStreamDamaged();
    if (type->TypeKind() == tkString || type->TypeKind() == tkChar) {
      const QString text = helper.ReadString();
      // Null data makes the constructor skip its copy, so the text is set here through the
      // friendship. The size then counts UTF-16 units, not bytes: "abc" gives 3.
      auto c = std::make_unique<TConstID>(id, type, nullptr, 0);
      c->FStringData = text;
      c->FDataSize = std::int32_t(text.size());
      return c;
    }
    const int size = helper.ReadIndex();
    const QByteArray bytes = helper.ReadBytes(size);
    return std::make_unique<TConstID>(id, type, bytes.constData(), size);
  }
  case idkFunc:
  case idkMethod: {
    // The define level and the patch list are not part of the record, so a loaded function starts
    // with level 0 and an empty list.
    std::unique_ptr<TFuncID> f = kind == idkFunc ? std::make_unique<TFuncID>(id, type)
                                                 : std::unique_ptr<TFuncID>(std::make_unique<TMethodID>(id, type));
    f->CodeLabel().Offset = helper.ReadIndex();
    f->SetExecAddr(helper.ReadIndex());
    return f;
  }
  // TOpID takes no type, so the reference read above is only stepped over.
  case idkOp: return std::make_unique<TOpID>(id, TOpKind(helper.ReadByte()));
  default: RaiseModuleStreamDamaged();
  }
}

void TVarID::SetModule(std::int32_t value) {
  TBaseID::SetModule(value);
  // The address carries its own module number, which has to follow the identifier's. It keeps the
  // low 16 bits: 65537 becomes 1 here.
  FAddress.Module = std::uint16_t(value);
}

void TVarID::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseID::SaveToStreamHelper(helper, types);
  helper.WriteIndex(FAddress.Offset);
  helper.WriteByte(FAddress.Loc);
}

TConstID::TConstID(const QString& id, TBaseType* baseType, const void* data, std::int32_t dataSize)
    : TBaseID(idkConst, id, baseType), FDataSize(dataSize) {
  // Without data the value stays empty, though FDataSize keeps the size passed in.
  if (!data) return;
  if (baseType && baseType->TypeKind() == tkString) FStringData = *static_cast<const QString*>(data);
  else if (baseType && baseType->TypeKind() == tkChar) FStringData = QChar(*static_cast<const char16_t*>(data));
  else FData = QByteArray(static_cast<const char*>(data), dataSize);
}

bool TConstID::IsText() const {
  return BaseType() && (BaseType()->TypeKind() == tkString || BaseType()->TypeKind() == tkChar);
}

void TConstID::GetData(void* buffer) const {
  if (!BaseType() || !IsText()) {
    // The length is that of the bytes held, not FDataSize; the buffer must have room for all of
    // them.
    std::memcpy(buffer, FData.constData(), std::size_t(FData.size()));
  } else if (BaseType()->TypeKind() == tkString) {
    *static_cast<QString*>(buffer) = FStringData;
  } else {
    // An empty text still yields one unit, a zero, so the buffer is written in either case.
    const char16_t unit = FStringData.isEmpty() ? u'\0' : FStringData[0].unicode();
    std::memcpy(buffer, &unit, sizeof unit);
  }
}

void TConstID::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseID::SaveToStreamHelper(helper, types);
  if (IsText()) {
    helper.WriteString(FStringData);
    return;
  }
  helper.WriteIndex(int(FData.size()));
  helper.WriteBytes(FData);
}

void TFuncID::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseID::SaveToStreamHelper(helper, types);
  helper.WriteIndex(FCodeLabel.Offset);
  helper.WriteIndex(FExecAddr);
}

void TOpID::SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) {
  TBaseID::SaveToStreamHelper(helper, types);
  helper.WriteByte(FOpKind);
}

// ---- The identifier table ----

TBaseID* TIDManager::Find(const QString& idName) {
  int low = 0, high = Count() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareTextIgnoreCase(IDList[std::size_t(mid)]->ID(), idName);
    if (c == 0) {
      IDIdx = mid;
      return IDList[std::size_t(mid)].get();
    }
    if (c < 0) low = mid + 1;
    else high = mid - 1;
    // After a miss low is the insertion point. Looking for D in A, C, E: C is smaller, so low
    // becomes 2; E is greater, so high becomes 1 and the loop ends with IDIdx 2, between C and E.
    IDIdx = low;
  }
  return nullptr;
}

TBaseID* TIDManager::Add(std::unique_ptr<TBaseID>& idObject) {
  if (Find(idObject->ID())) return nullptr;
  // Find leaves IDIdx alone on an empty table, where it may still hold a position from before
  // Clear; hence the fixed 0.
  const int at = IDList.empty() ? 0 : IDIdx;
  IDList.insert(IDList.begin() + at, std::move(idObject));
  return IDList[std::size_t(at)].get();
}

void TIDManager::Clear() {
  while (!IDList.empty()) IDList.pop_back();
}

void TIDManager::LoadFromStreamHelper(TStreamHelper& helper) {
  const int count = helper.ReadIndex();
  // A record takes at least its kind byte, so a count above what remains is refused before any
  // record is read.
  if (count > helper.Remaining()) RaiseModuleStreamDamaged();
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TBaseID> id = TBaseID::CreateFromStreamHelper(helper, *TypeHelper);
    Add(id); // a name already in the table is dropped
  }
}

void TIDManager::SaveToStreamHelper(TStreamHelper& helper) {
  helper.WriteIndex(Count());
  for (const auto& id : IDList) id->SaveToStreamHelper(helper, *TypeHelper);
}

} // namespace qx
