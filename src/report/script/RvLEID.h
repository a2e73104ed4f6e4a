#pragma once
// Identifiers of a script scope (variables, types, constants, functions, methods and
// operators) and the identifier table that keeps them sorted by name without regard to
// case, with their records in the module stream.

#include "report/script/RvLEType.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

enum TIDKind : std::uint8_t { idkVar, idkType, idkConst, idkFunc, idkMethod, idkOp };
enum TOpKind : std::uint8_t {
  okTerm, okAssign, okAddAssign, okSubAssign, okMulAssign, okDivAssign, okEQ, okNE, okLT, okGT, okLE, okGE, okIS,
  okAdd, okSub, okOR, okXOR, okMul, okDiv, okIDiv, okMod, okAND, okSHL, okSHR, okAs, okPos, okNeg, okNOT,
  okLeftAssign, okRightAssign, okFunction, okMethod
};

struct TCodeLabel {
  std::int32_t Offset = 0;
  std::vector<std::int32_t> AssignList; // places to patch while compiling forward references
};

class TBaseID {
public:
  TBaseID(TIDKind kind, const QString& id, TBaseType* baseType) : FBaseType(baseType), FID(id), FIDKind(kind) {}
  virtual ~TBaseID() = default;
  TBaseID(const TBaseID&) = delete;
  TBaseID& operator=(const TBaseID&) = delete;

  TBaseType* BaseType() const { return FBaseType; }
  const QString& ID() const { return FID; }
  TIDKind IDKind() const { return FIDKind; }
  // The module index relative to the module that last looked the identifier up.
  std::int32_t Module() const { return FModule; }
  virtual void SetModule(std::int32_t value) { FModule = value; }
  virtual void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types);
  // Reads one identifier record; its type resolves through types.
  static std::unique_ptr<TBaseID> CreateFromStreamHelper(TStreamHelper& helper, TTypeHelper& types);

private:
  TBaseType* FBaseType;
  QString FID;
  TIDKind FIDKind;
  std::int32_t FModule = 0;
};

class TTypeID : public TBaseID {
public:
  TTypeID(const QString& id, TBaseType* baseType) : TBaseID(idkType, id, baseType) {}
};

class TVarID : public TBaseID {
public:
  TVarID(const QString& id, TBaseType* baseType, std::int32_t address, TAddressLoc loc)
      : TBaseID(idkVar, id, baseType), FAddress{loc, 0, address} {}
  const TAddress& Address() const { return FAddress; }
  void SetModule(std::int32_t value) override;
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  TAddress FAddress;
};

class TConstID : public TBaseID {
public:
  // For a string type data points to a QString, for a Char type to one UTF-16 unit,
  // otherwise to dataSize bytes of the value.
  TConstID(const QString& id, TBaseType* baseType, const void* data, std::int32_t dataSize);
  std::int32_t DataSize() const { return FDataSize; }
  const QString& StringData() const { return FStringData; }
  const QByteArray& Data() const { return FData; }
  // Copies the value to buffer: a string type assigns the QString there, a Char type
  // writes its one unit (2 bytes), any other the value's bytes.
  void GetData(void* buffer) const;
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  friend class TBaseID;
  bool IsText() const;
  QByteArray FData;
  QString FStringData;
  std::int32_t FDataSize;
};

class TFuncID : public TBaseID {
public:
  TFuncID(const QString& id, TBaseType* baseType) : TFuncID(idkFunc, id, baseType) {}
  std::uint8_t DefineLevel() const { return FDefineLevel; }
  void SetDefineLevel(std::uint8_t level) { FDefineLevel = level; }
  std::int32_t ExecAddr() const { return FExecAddr; }
  void SetExecAddr(std::int32_t value) { FExecAddr = value; }
  TCodeLabel& CodeLabel() { return FCodeLabel; }
  const TCodeLabel& CodeLabel() const { return FCodeLabel; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

protected:
  TFuncID(TIDKind kind, const QString& id, TBaseType* baseType) : TBaseID(kind, id, baseType) {}

private:
  std::uint8_t FDefineLevel = 0;
  std::int32_t FExecAddr = 0;
  TCodeLabel FCodeLabel;
};

class TMethodID : public TFuncID {
public:
  TMethodID(const QString& id, TBaseType* baseType) : TFuncID(idkMethod, id, baseType) {}
};

class TOpID : public TBaseID {
public:
  TOpID(const QString& id, TOpKind opKind) : TBaseID(idkOp, id, nullptr), FOpKind(opKind) {}
  TOpKind OpKind() const { return FOpKind; }
  void SaveToStreamHelper(TStreamHelper& helper, TTypeHelper& types) override;

private:
  TOpKind FOpKind;
};

// The identifiers of one scope level, sorted by name with the library's one
// case-insensitive comparison.
class TIDManager {
public:
  explicit TIDManager(TTypeHelper* typeHelper) : TypeHelper(typeHelper) {}
  ~TIDManager() { Clear(); }
  TIDManager(const TIDManager&) = delete;
  TIDManager& operator=(const TIDManager&) = delete;

  // The identifier of that name, or null; IDIdx is left at the match or at the place the
  // name would be inserted (unchanged on an empty table).
  TBaseID* Find(const QString& idName);
  // Inserts the identifier and returns it; null when the name exists (the caller keeps it).
  TBaseID* Add(std::unique_ptr<TBaseID>& idObject);
  void Clear();
  int Count() const { return int(IDList.size()); }
  TBaseID* Get(int i) const { return IDList[std::size_t(i)].get(); }
  void LoadFromStreamHelper(TStreamHelper& helper);
  void SaveToStreamHelper(TStreamHelper& helper);

  int IDIdx = 0;

private:
  std::vector<std::unique_ptr<TBaseID>> IDList;
  TTypeHelper* TypeHelper;
};

} // namespace qx
