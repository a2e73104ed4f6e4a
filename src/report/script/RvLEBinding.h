#pragma once
// The native side of a script binding, made from one line of the bindings table: the
// templates here unpack a call's argument slots by the C++ types of the member the line
// names, check the object, call the member and hand the result back.
//
// Slots: numbers, characters, Booleans and enumerations by value; texts and objects as
// references; a record argument by address. A text or record result is written through
// the address in slot 0, and the object and the arguments follow it.
//
// An object reference is the address of the object as a component, or as a published
// object for the classes that are no components. It comes from script memory, which
// damaged code can fill with any value, so it is followed only when a live object of the
// needed class sits there:
// the object a binding works on raises EReportPrinter naming the binding, an object
// argument of another class raises the invalid-cast error.

#include "report/script/RvLECPU.h"

#include "report/project/RvTypeInfo.h"
#include "report/project/RvUtil.h"

#include "platform/ui/Component.h"
#include "platform/ui/LiveComponents.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace qx {

// One binding: the native routine, the script name and the script module.
struct TDuzoFuncItem {
  TNativeFunction A;
  const char* B;
  const char* C;
};

namespace detail {

// A script name as a template argument, so that a binding knows its own name.
template <std::size_t N> struct TScriptName {
  char Text[N]{};
  constexpr TScriptName(const char (&text)[N]) { std::copy_n(text, N, Text); }
};

// How a line reaches a data member: read it or assign it. Member functions are called.
enum class TAccess { Call, Get, Set };

[[noreturn]] void RaiseInvalidObject(const char* bindingName);
[[noreturn]] void RaiseInvalidCast();

template <class C> constexpr bool IsScriptClass = std::is_base_of_v<TComponent, C> || std::is_base_of_v<TPublished, C>;

// The live object of class C at the reference, or null.
template <class C> C* LiveObject(std::uint64_t reference) {
  if constexpr (std::is_base_of_v<TComponent, C>) return dynamic_cast<C*>(LiveComponentAt(std::uintptr_t(reference)));
  else return dynamic_cast<C*>(LivePublishedAt(std::uintptr_t(reference)));
}

// The reference a script holds for an object.
template <class C> std::uint64_t ObjectReference(const C* object) {
  if constexpr (std::is_base_of_v<TComponent, C>)
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<const TComponent*>(object)));
  else return std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<const TPublished*>(object)));
}

// The object a binding works on: a live object of class C, else the binding's error.
template <class C> C& Receiver(std::uint64_t reference, const char* bindingName) {
  if (C* object = LiveObject<C>(reference)) return *object;
  RaiseInvalidObject(bindingName);
}

template <class T> struct TArg {
  using Value = std::remove_cvref_t<T>;
  static Value Get(TNativeCall& call, int i) {
    if constexpr (std::is_same_v<Value, QString>) return call.Text(i);
    else if constexpr (std::is_same_v<Value, QChar>) return QChar(call.Word(i));
    else if constexpr (std::is_same_v<Value, bool>) return call.Bool(i);
    else if constexpr (std::is_floating_point_v<Value>) return Value(call.Double(i));
    else if constexpr (std::is_enum_v<Value>) return Value(std::underlying_type_t<Value>(call.Slot(i)));
    else if constexpr (std::is_integral_v<Value>) return Value(call.Slot(i));
    else if constexpr (std::is_same_v<Value, TDuzoRect>) {
      // A record comes by address; the binding works on its own copy.
      TDuzoRect rect;
      call.ReadVar(i, &rect, sizeof rect);
      return rect;
    } else {
      static_assert(std::is_pointer_v<Value> && IsScriptClass<std::remove_pointer_t<Value>>,
                    "unsupported argument type of a bound member");
      const std::uint64_t reference = call.Slot(i);
      if (!reference) return nullptr;
      if (Value object = LiveObject<std::remove_pointer_t<Value>>(reference)) return object;
      RaiseInvalidCast();
    }
  }
};

// An object argument by reference. A published object (a report font) is looked up like
// any other; a plain font object, as a bar code hands out, keeps no register of its live
// objects and is taken as given, but never as nil.
template <class T>
  requires(std::is_class_v<T> && !std::is_same_v<T, QString> && !std::is_same_v<T, TDuzoRect> &&
           !std::is_same_v<T, QChar>)
struct TArg<const T&> {
  static const T& Get(TNativeCall& call, int i) {
    const std::uint64_t reference = call.Slot(i);
    if (!reference) RaiseInvalidCast();
    if (TPublished* published = LivePublishedAt(std::uintptr_t(reference))) {
      if (const T* object = dynamic_cast<const T*>(published)) return *object;
      RaiseInvalidCast();
    }
    if constexpr (IsScriptClass<T>) RaiseInvalidCast();
    else return *reinterpret_cast<const T*>(std::uintptr_t(reference));
  }
};

template <class R> constexpr bool ResultByAddress =
    std::is_same_v<std::remove_cvref_t<R>, QString> || std::is_same_v<std::remove_cvref_t<R>, QByteArray> ||
    std::is_same_v<std::remove_cvref_t<R>, TDuzoRect>;

template <class R> TNativeResult Result(TNativeCall& call, R&& value) {
  using V = std::remove_cvref_t<R>;
  TNativeResult result;
  if constexpr (std::is_same_v<V, QString>) call.SetVarText(0, value);
  else if constexpr (std::is_same_v<V, QByteArray>) call.SetVarText(0, QString::fromLatin1(value));
  else if constexpr (std::is_same_v<V, TDuzoRect>) call.WriteVar(0, &value, sizeof value);
  else if constexpr (std::is_floating_point_v<V>) result.Float = double(value);
  else if constexpr (std::is_same_v<V, bool>) result.Int = value ? 1 : 0;
  else if constexpr (std::is_enum_v<V>) result.Int = std::uint64_t(std::underlying_type_t<V>(value));
  else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) result.Int = std::uint64_t(std::int64_t(value));
  else if constexpr (std::is_integral_v<V>) result.Int = std::uint64_t(value);
  else if constexpr (std::is_pointer_v<V> && IsScriptClass<std::remove_pointer_t<V>>)
    result.Int = ObjectReference(value);
  else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<V>)
    result.Int = std::uint64_t(reinterpret_cast<std::uintptr_t>(&value)); // an object handed out by reference
  else static_assert(std::is_void_v<V>, "unsupported result type of a bound member");
  return result;
}

// Calls f with the arguments A... taken from the slots that follow the object.
template <class R, class... A, class F, std::size_t... I>
TNativeResult Invoke(TNativeCall& call, F&& f, std::index_sequence<I...>) {
  constexpr int first = (ResultByAddress<R> ? 1 : 0) + 1;
  if constexpr (std::is_void_v<R>) {
    f(TArg<A>::Get(call, first + int(I))...);
    return {};
  } else {
    return Result<R>(call, f(TArg<A>::Get(call, first + int(I))...));
  }
}

template <class C, class M> struct TBind;

template <class C, class R, class K, class... A> struct TBind<C, R (K::*)(A...)> {
  template <auto Member> static TNativeResult Run(TNativeCall& call, const char* name) {
    C& object = Receiver<C>(call.Slot(ResultByAddress<R> ? 1 : 0), name);
    return Invoke<R, A...>(
        call, [&](auto&&... args) -> R { return (object.*Member)(std::forward<decltype(args)>(args)...); },
        std::index_sequence_for<A...>{});
  }
};

template <class C, class R, class K, class... A> struct TBind<C, R (K::*)(A...) const> {
  template <auto Member> static TNativeResult Run(TNativeCall& call, const char* name) {
    const C& object = Receiver<C>(call.Slot(ResultByAddress<R> ? 1 : 0), name);
    return Invoke<R, A...>(
        call, [&](auto&&... args) -> R { return (object.*Member)(std::forward<decltype(args)>(args)...); },
        std::index_sequence_for<A...>{});
  }
};

// A routine of the bindings' own that takes the object first.
template <class C, class R, class K, class... A> struct TBind<C, R (*)(K&, A...)> {
  template <auto Member> static TNativeResult Run(TNativeCall& call, const char* name) {
    C& object = Receiver<C>(call.Slot(ResultByAddress<R> ? 1 : 0), name);
    return Invoke<R, A...>(
        call, [&](auto&&... args) -> R { return Member(object, std::forward<decltype(args)>(args)...); },
        std::index_sequence_for<A...>{});
  }
};

template <class C, TAccess Access, auto Field> TNativeResult FieldAccess(TNativeCall& call, const char* name) {
  using T = std::remove_cvref_t<decltype(std::declval<C&>().*Field)>;
  if constexpr (Access == TAccess::Get) {
    C& object = Receiver<C>(call.Slot(ResultByAddress<T> ? 1 : 0), name);
    return Result<const T&>(call, object.*Field);
  } else {
    static_assert(Access == TAccess::Set, "a data member is read or assigned");
    C& object = Receiver<C>(call.Slot(0), name);
    object.*Field = TArg<T>::Get(call, 1);
    return {};
  }
}

template <TScriptName Name, class C, auto Member, TAccess Access> TNativeResult Binding(TNativeCall& call) {
  if constexpr (std::is_member_object_pointer_v<decltype(Member)>)
    return FieldAccess<C, Access, Member>(call, Name.Text);
  else
    return TBind<C, decltype(Member)>::template Run<Member>(call, Name.Text);
}

} // namespace detail

// A line of the bindings table: the binding of script name Name in module, on class C,
// reaching Member (a member function, a data member read or assigned, or a routine of
// the bindings that takes the object first).
template <detail::TScriptName Name, class C, auto Member, detail::TAccess Access = detail::TAccess::Call>
constexpr TDuzoFuncItem Row(const char* module) {
  return {&detail::Binding<Name, C, Member, Access>, Name.Text, module};
}

} // namespace qx
