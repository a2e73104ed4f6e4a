#pragma once
// Published properties and the class registry of report project objects: per class a
// table of the properties the project filer stores, in declaration order with the
// ancestors' first, each with its kind, declared default, stored test, getter and setter;
// and a registry that creates objects by class name. One table per class serves both the
// writer and the reader.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace qx {

class TComponent;
class TDuzoFiler;
struct TDuzoClassInfo;

// Property kinds, numbered as the type information of the class library numbers them
// (the numbers appear in the filer's messages).
enum class TTypeKindInfo : int {
  Integer = 1,
  Char = 2,
  Enumeration = 3,
  Float = 4,
  ShortString = 5,
  Set = 6,
  Class = 7,
  Method = 8,
  WChar = 9,
  AnsiString = 10,
  WideString = 11,
  Variant = 12,
  Int64 = 16,
  UnicodeString = 18,
};

class TPublished;

// Keeps references of objects that could not be resolved yet, and forgets those of an object
// that goes before they are.
class TForwardRefHolder {
public:
  virtual void ForgetForwardRefs(const TPublished* instance) = 0;

protected:
  ~TForwardRefHolder() = default;
};

// An object that publishes properties: report components, events, string lists.
class TPublished {
public:
  TPublished();
  // A copy holds no references of its own yet.
  TPublished(const TPublished&) : TPublished() {}
  TPublished& operator=(const TPublished&) { return *this; }
  virtual ~TPublished();
  virtual const TDuzoClassInfo& ClassInfo() const = 0;
  // Values the class stores itself (the filer's defined properties); nothing by default.
  virtual void DefineProperties(TDuzoFiler& filer);
  // Copies the source's values; classes that can be copied override it, the others raise
  // the class library's assignment error.
  virtual void Assign(const TPublished& source);
  bool InheritsFrom(const TDuzoClassInfo& info) const;

  // The holder of this object's unresolved references, told when the object goes.
  TForwardRefHolder* PendingRefs = nullptr;
};

// The published object living at the address, or null (for references from scripts).
TPublished* LivePublishedAt(std::uintptr_t address);

// A property value: ordinal kinds (integers, Booleans, enumerations, sets, characters) as
// a 64-bit integer, floats as double, strings as text, class kinds as an object.
using TPropValue = std::variant<std::int64_t, double, QString, TPublished*>;

struct TPropInfo {
  QString Name;
  TTypeKindInfo Kind = TTypeKindInfo::Integer;
  // The declared default of an ordinal, set or class property; empty means "no default",
  // which is not the same as a default of 0.
  std::optional<std::int64_t> Default;
  // The names of an enumeration, or of a set's element type, in value order.
  const QStringList* Names = nullptr;
  // The class of a class-typed property, asked for when needed (a class may name itself).
  const TDuzoClassInfo& (*PropClassOf)() = nullptr;
  std::function<TPropValue(const TPublished&)> Get;
  std::function<void(TPublished&, const TPropValue&)> Set; // empty: read-only
  std::function<bool(const TPublished&)> Stored;           // empty: always stored

  bool IsStored(const TPublished& instance) const { return !Stored || Stored(instance); }
  const TDuzoClassInfo* PropClass() const { return PropClassOf ? &PropClassOf() : nullptr; }
};

struct TDuzoClassInfo {
  QString Name;
  const TDuzoClassInfo* Parent = nullptr;
  std::vector<TPropInfo> Properties; // this class's own, in declaration order
  // Creates an object of the class with the owner (components) or none; empty for
  // abstract classes.
  std::function<TPublished*(TComponent* owner)> Create;

  // Forgets the list AllProperties keeps for the class.
  ~TDuzoClassInfo();

  bool InheritsFrom(const TDuzoClassInfo& other) const;
  // Every published property, the ancestors' first; built once per class, as the filer
  // asks for it for every object it writes or reads.
  const std::vector<const TPropInfo*>& AllProperties() const;
  // The published property of that name (ignoring case), or null.
  const TPropInfo* FindProperty(const QString& name) const;
};

// The registry of classes the project reader can create by name (case is ignored), with
// aliases under which older files name a class.
class TDuzoClassRegistry {
public:
  void Register(const TDuzoClassInfo& info);
  void RegisterAlias(const QString& alias, const TDuzoClassInfo& info);
  // The registered class, or null.
  const TDuzoClassInfo* Find(const QString& name) const;

private:
  std::map<QString, const TDuzoClassInfo*> Classes; // by upper-case name
};

// The process's class registry (filled by the report library's registration procedures).
TDuzoClassRegistry& DuzoClassRegistry();

// Helpers that build property entries from member functions of a class C.
namespace prop {

// A value of type T as a property value, and back.
template <class T> TPropValue ToValue(const T& value) {
  if constexpr (std::is_floating_point_v<T>) return double(value);
  else if constexpr (std::is_convertible_v<T, QString>) return QString(value);
  else if constexpr (std::is_pointer_v<T>) return static_cast<TPublished*>(value);
  else return std::int64_t(value);
}

template <class V> V FromValue(const TPropValue& v) {
  if constexpr (std::is_floating_point_v<V>) return V(std::get<double>(v));
  else if constexpr (std::is_same_v<V, QString>) return std::get<QString>(v);
  else if constexpr (std::is_pointer_v<V>) return dynamic_cast<V>(std::get<TPublished*>(v));
  else return V(std::get<std::int64_t>(v));
}

template <class C, class T>
std::function<TPropValue(const TPublished&)> Getter(T (C::*get)() const) {
  return [get](const TPublished& o) -> TPropValue { return ToValue((static_cast<const C&>(o).*get)()); };
}

template <class C, class T>
std::function<void(TPublished&, const TPropValue&)> Setter(void (C::*set)(T)) {
  return [set](TPublished& o, const TPropValue& v) {
    (static_cast<C&>(o).*set)(FromValue<std::remove_cvref_t<T>>(v));
  };
}

template <class C, class T, class S>
TPropInfo Make(const char* name, TTypeKindInfo kind, T (C::*get)() const, void (C::*set)(S),
               std::optional<std::int64_t> def = std::nullopt, const QStringList* names = nullptr,
               const TDuzoClassInfo& (*propClass)() = nullptr) {
  TPropInfo p;
  p.Name = QString::fromLatin1(name);
  p.Kind = kind;
  p.Default = def;
  p.Names = names;
  p.PropClassOf = propClass;
  p.Get = Getter(get);
  p.Set = Setter(set);
  return p;
}

} // namespace prop

// The class library's form-stream values, the encoding of defined properties.
enum class TFormValueType : std::uint8_t {
  Null = 0,
  List = 1,
  Int32 = 4,
  String = 6,
  Binary = 10,
  LString = 12,
  WString = 18,
  UTF8String = 20,
};

} // namespace qx
