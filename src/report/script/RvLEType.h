#pragma once
// Script types: the simple, enumerated, array, record, function and class types a compiled
// module carries, with their sizes, the finalisation of the strings a value holds, and
// their records in the module stream. A type manager keeps the types of one scope level;
// a type helper turns (module index, type index) references into types and back.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qx {

class TStreamHelper;
class TRCPUModule;

enum TTypeKind : std::uint8_t {
  tkBoolean, tkShortint, tkByte, tkSmallint, tkWord, tkInteger, tkSingle, tkDouble, tkCurrency, tkChar, tkString,
  tkPointer, tkComplex
};
enum TTypeStruc : std::uint8_t { tsSimple, tsEnumerated, tsArray, tsRecord, tsFunction, tsClass };
enum TMemberType : std::uint8_t { mtElement, mtField, mtMethod, mtProperty };
enum TScope : std::uint8_t { scPrivate, scProtected, scPublic };
using TScopeSet = std::uint8_t; // bit (1 << scope) per scope
enum TMethodOption : std::uint8_t { moVirtual, moOverride };
using TMethodOptionsSet = std::uint8_t; // bit (1 << option) per option
enum TParamType : std::uint8_t { ptValue, ptVar };

// Where a variable lives: relative to the frame base, the stack top or the data segment;
// Module is the module index relative to the module that looked the variable up.
enum TAddressLoc : std::uint8_t { alBP, alSP, alDS };
struct TAddress {
  TAddressLoc Loc = alBP;
  std::uint16_t Module = 0;
  std::int32_t Offset = 0;
};

// Script memory as finalisation sees it: the string slots of a value, each checked.
class TScriptMemory {
public:
  virtual ~TScriptMemory() = default;
  // Releases the string whose 8-byte slot is at the address and empties the slot.
  virtual void ReleaseString(std::uint64_t address) = 0;
};

// Memory the host owns and trusts (its own buffers).
class TPlainMemory : public TScriptMemory {
public:
  void ReleaseString(std::uint64_t address) override;
};

class TBaseType;

class TTypeHelper {
public:
  virtual ~TTypeHelper() = default;
  // The type of a reference; (0, 0) gives null.
  virtual TBaseType* IndexToType(int moduleIndex, int typeIndex) = 0;
  virtual void TypeToIndex(const TBaseType* type, int& moduleIndex, int& typeIndex) = 0;
};

class TBaseType {
public:
  TBaseType(TTypeKind kind, TTypeStruc struc) : FTypeKind(kind), FTypeStruc(struc) {}
  virtual ~TBaseType() = default;
  TBaseType(const TBaseType&) = delete;
  TBaseType& operator=(const TBaseType&) = delete;

  TTypeKind TypeKind() const { return FTypeKind; }
  TTypeStruc TypeStruc() const { return FTypeStruc; }
  // The size in bytes, computed on first use and cached; raises for a size beyond 2 GB.
  int Size();
  TRCPUModule* Owner() const { return FOwner; }
  void SetOwner(TRCPUModule* owner) {
    if (!FOwner) FOwner = owner;
  }
  int Index() const { return FIndex; }
  void SetIndex(int index) { FIndex = index; }

  // Whether a value of the type holds strings to release.
  virtual bool NeedFree();
  // Releases the strings of the value at the address.
  virtual void FreeData(TScriptMemory& memory, std::uint64_t address);
  virtual void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types);

  // Reads one type record; type references resolve through types.
  static std::unique_ptr<TBaseType> CreateFromStreamHelper(TStreamHelper& helper, TTypeHelper& types);

protected:
  virtual std::int64_t ComputeSize();

  TTypeKind FTypeKind;
  TTypeStruc FTypeStruc;
  std::int32_t FSize = 0;
  std::optional<bool> FNeedFree;

private:
  TRCPUModule* FOwner = nullptr;
  int FIndex = 0;
};

class TSimpleType : public TBaseType {
public:
  TSimpleType(TTypeKind kind, std::int32_t low, std::int32_t high);
  std::int32_t Low() const { return FLow; }
  std::int32_t High() const { return FHigh; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  friend class TBaseType;
  std::int32_t FLow, FHigh;
};

class TEnumeratedType : public TBaseType {
public:
  TEnumeratedType() : TBaseType(tkByte, tsEnumerated) {}
  std::uint8_t High() const { return FHigh; }
  void SetHigh(std::uint8_t value) { FHigh = value; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  std::int64_t ComputeSize() override { return 1; }

private:
  std::uint8_t FHigh = 0;
};

struct TRange {
  std::int32_t Low = 0;
  std::int32_t High = 0;
  TBaseType* BaseType = nullptr; // the index type
};

class TArrayType : public TBaseType {
public:
  TArrayType() : TBaseType(tkComplex, tsArray) {}
  TBaseType* ElementType() const { return FElementType; }
  void SetElementType(TBaseType* type) { FElementType = type; }
  int Dims() const { return int(FDim.size()); }
  void AddDim(std::int32_t low, std::int32_t high, TBaseType* indexType);
  std::int32_t GetLow(int i) const;
  std::int32_t GetHigh(int i) const;
  std::int64_t GetCount(int i) const { return std::int64_t(GetHigh(i)) - GetLow(i) + 1; }
  TBaseType* GetDimType(int i) const;
  // The size of one entry of dimension i + 1; GetDimSize(-1) is the array's size.
  std::int64_t GetDimSize(int i);

  bool NeedFree() override;
  void FreeData(TScriptMemory& memory, std::uint64_t address) override;
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  std::int64_t ComputeSize() override { return GetDimSize(-1); }

private:
  friend class TBaseType;
  TBaseType* FElementType = nullptr;
  std::vector<TRange> FDim;
};

struct TFuncParam {
  QString ID;
  TBaseType* BaseType = nullptr;
  TParamType ParamType = ptValue;
  std::int32_t DefaultValue = 0;
  std::int32_t Offset = 0;
};

class TFuncType : public TBaseType {
public:
  TFuncType() : TBaseType(tkComplex, tsFunction) {}
  std::uint16_t Params() const { return std::uint16_t(ParamList.size()); }
  TBaseType* ResultType() const { return FResultType; }
  void SetResultType(TBaseType* type) { FResultType = type; }
  TFuncParam* AddParam(const QString& id, TParamType paramType);
  TFuncParam* GetParam(int i);
  // The parameter's place in a call frame (the result slot for an index outside them).
  TAddress GetParamAddr(int i) const;
  bool EqualTo(const TFuncType& other) const;
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  std::int64_t ComputeSize() override { return FSize; }

private:
  friend class TBaseType;
  std::vector<std::unique_ptr<TFuncParam>> ParamList;
  TBaseType* FResultType = nullptr;
};

class TStructureType;

class TStructureMember {
public:
  TStructureMember(TMemberType memberType, TBaseType* baseType) : FBaseType(baseType), FMemberType(memberType) {}
  virtual ~TStructureMember() = default;
  TBaseType* BaseType() const { return FBaseType; }
  TMemberType MemberType() const { return FMemberType; }
  TStructureType* StructureType() const { return FStructureType; }
  void SetStructureType(TStructureType* owner) { FStructureType = owner; }
  virtual void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types);
  static std::unique_ptr<TStructureMember> CreateFromStreamHelper(TStreamHelper& helper, TTypeHelper& types);

private:
  TBaseType* FBaseType;
  TMemberType FMemberType;
  TStructureType* FStructureType = nullptr;
};

class TClassMember : public TStructureMember {
public:
  TClassMember(TMemberType memberType, TBaseType* baseType, TScope scope)
      : TStructureMember(memberType, baseType), FScope(scope) {}
  TScope Scope() const { return FScope; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  TScope FScope;
};

class TMethodMember : public TClassMember {
public:
  TMethodMember(TBaseType* baseType, TScope scope, TMethodOptionsSet options)
      : TClassMember(mtMethod, baseType, scope), FOptions(options) {}
  TMethodOptionsSet Options() const { return FOptions; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  TMethodOptionsSet FOptions;
};

class TPropertyMember : public TClassMember {
public:
  TPropertyMember(TBaseType* baseType, TScope scope, std::int32_t readIndex, std::int32_t writeIndex)
      : TClassMember(mtProperty, baseType, scope), FReadIndex(readIndex), FWriteIndex(writeIndex) {}
  std::int32_t ReadIndex() const { return FReadIndex; }
  std::int32_t WriteIndex() const { return FWriteIndex; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  std::int32_t FReadIndex, FWriteIndex;
};

struct TMemberFound {
  std::int32_t Offset = 0;
  TStructureMember* Member = nullptr;
  int Index = 0; // 1-based
};

class TStructureType : public TBaseType {
public:
  explicit TStructureType(TTypeStruc struc) : TBaseType(tkComplex, struc) {}
  int MemberCount() const { return int(FTypeList.size()); }
  std::int32_t BaseSize = 0;
  TStructureMember* AddElement(const QString& id, TBaseType* baseType);
  // The member of that name (ignoring case) with its offset; the valid scopes are not
  // consulted. Nothing found: no value.
  virtual std::optional<TMemberFound> FindMember(const QString& id, TScopeSet validScopes);
  // The member at the 1-based index and its name; null and an empty name outside.
  TStructureMember* IndexToMember(int index, QString& id) const;

  bool NeedFree() override;
  void FreeData(TScriptMemory& memory, std::uint64_t address) override;
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  std::int64_t ComputeSize() override;
  TStructureMember* AddMember(const QString& id, std::unique_ptr<TStructureMember> member);
  void ReadMembers(TStreamHelper& helper, TTypeHelper& types);
  std::int64_t MembersSize() const;

private:
  std::vector<std::pair<QString, std::unique_ptr<TStructureMember>>> FTypeList;
};

class TRecordType : public TStructureType {
public:
  TRecordType() : TStructureType(tsRecord) {}

private:
  friend class TBaseType;
};

class TClassType : public TStructureType {
public:
  TClassType(TClassType* parent, const QString& className);
  TClassType* DuzoClassParent() const { return FDuzoClassParent; }
  const QString& DuzoClassName() const { return FDuzoClassName; }
  // The instance size: the parent's (0 without one) plus the own members' sizes.
  std::int32_t DuzoInstanceSize();
  TStructureMember* AddField(const QString& id, TBaseType* baseType, TScope scope);
  TStructureMember* AddMethod(const QString& id, TBaseType* baseType, TScope scope, TMethodOptionsSet options);
  TStructureMember* AddProperty(const QString& id, TBaseType* baseType, TScope scope, std::int32_t readIndex,
                                std::int32_t writeIndex);
  std::optional<TMemberFound> FindMember(const QString& id, TScopeSet validScopes) override;

  // A class-typed value is an object reference: nothing of it is released.
  bool NeedFree() override { return false; }
  void FreeData(TScriptMemory&, std::uint64_t) override {}
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  std::int64_t ComputeSize() override { return 8; }

private:
  friend class TBaseType;
  std::int32_t FDuzoInstanceSize = -1;
  TClassType* FDuzoClassParent;
  QString FDuzoClassName;
};

// The types of one scope level, numbered from 1 in the order they were added.
class TTypeManager {
public:
  TTypeManager(TRCPUModule* owner, TTypeHelper* typeHelper) : FOwner(owner), TypeHelper(typeHelper) {}
  ~TTypeManager() { Clear(); }
  TTypeManager(const TTypeManager&) = delete;
  TTypeManager& operator=(const TTypeManager&) = delete;

  TBaseType* Add(std::unique_ptr<TBaseType> type);
  // The type at the 0-based position; raises the list-index error outside.
  TBaseType* Get(int i) const;
  int Count() const { return int(TypeList.size()); }
  void Clear();
  void LoadFromStreamHelper(TStreamHelper& helper);
  void SaveToStreamHelper(TStreamHelper& helper);

private:
  TRCPUModule* FOwner;
  TTypeHelper* TypeHelper;
  std::vector<std::unique_ptr<TBaseType>> TypeList;
};

// A type reference in the stream: module index, then type index; (0, 0) for none.
TBaseType* ReadTypeRef(TStreamHelper& helper, TTypeHelper& types);
void WriteTypeRef(TStreamHelper& helper, TTypeHelper& types, const TBaseType* type);

// The list-index error of the run-time ("List index out of bounds (%d)").
[[noreturn]] void RaiseListIndexError(int index);
// The error of a module stream that cannot be read as one.
[[noreturn]] void RaiseModuleStreamDamaged();

} // namespace qx
