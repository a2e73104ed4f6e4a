/*
 * Checks the script compiler's type and scope classes directly, without running any script code.
 * Types are made through a ModuleBuilder or on the stack, then asked for their saved bytes, sizes,
 * member offsets and parameter addresses. Further tests free the strings inside a composite value
 * and follow identifiers through nested scopes. Sizes and offsets depend on each other, so a
 * change in how one type is laid out shows in several tests.
 */
#include "fixtures/ModuleBuilder.h"

#include "report/script/RvLEString.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvUtil.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>

namespace qx {
namespace {

// Writes with the module's own type helper.
template <class F> QByteArray Written(test::ModuleBuilder& builder, F write) {
  // The type helper comes from the builder's own module, so a type that is written here must have
  // been made with the same builder.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TStreamHelper helper(buffer);
  write(helper, builder.Module().TypeHelper());
  return buffer.data();
}

TEST(ScriptTypes, RecordsOfTypesAndIdentifiersMatchTheirBytes) {
  test::ModuleBuilder builder;
  TBaseType* integer =
      builder.Simple(tkInteger, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Written(builder, [&](TStreamHelper& h, TTypeHelper& t) { integer->SaveToStreamHelper(h, t); }),
            QByteArray::fromHex("00040000000500000080ffffff7f"));
  TVarID* x = builder.Global("X", integer);
  EXPECT_EQ(Written(builder, [&](TStreamHelper& h, TTypeHelper& t) { x->SaveToStreamHelper(h, t); }),
            QByteArray::fromHex("0001580001" "0002"));
}

TEST(ScriptTypes, SizesOfArraysRecordsAndClasses) {
  test::ModuleBuilder builder;
  TScopeManager& scope = builder.Module().Scope();
  TBaseType* integer = builder.Simple(tkInteger);
  TArrayType array;
  // Bounds are inclusive: 1..3 has 3 elements and 0..4 has 5, so the array takes 3 * 5 * 4 = 60
  // bytes. A step in dimension 0 skips a row of 5 * 4 = 20 bytes, a step in dimension 1 a single
  // integer.
  array.AddDim(1, 3, integer);
  array.AddDim(0, 4, integer);
  array.SetElementType(integer);
  EXPECT_EQ(array.Size(), 60);
  EXPECT_EQ(array.GetDimSize(0), 20);
  EXPECT_EQ(array.GetDimSize(1), 4);
  EXPECT_EQ(TSimpleType(tkCurrency, 0, 0).Size(), 8);
  EXPECT_EQ(TSimpleType(tkComplex, 0, 0).Size(), 0);

  auto parent = std::make_unique<TClassType>(nullptr, "TBase");
  parent->AddField("P1", builder.Simple(tkDouble), scPublic);
  parent->AddField("P2", builder.Simple(tkDouble), scPublic);
  auto* base = static_cast<TClassType*>(scope.CreateType(std::move(parent)));
  TClassType derived(base, "TDerived");
  derived.AddField("A", integer, scPublic);
  derived.AddField("B", integer, scPublic);
  // The instance size of the derived class is this base size plus its own fields: 16 for the two
  // doubles and 8 for the two integers, 24 in all. Size() counts just the 8.
  derived.BaseSize = base->DuzoInstanceSize();
  EXPECT_EQ(base->DuzoInstanceSize(), 16);
  EXPECT_EQ(derived.DuzoInstanceSize(), 24);
  EXPECT_EQ(derived.Size(), 8);
  // The search ignores case and goes on into the parent class, where P2 lies behind the 8 bytes of
  // P1.
  const auto found = derived.FindMember("p2", 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Member->StructureType(), base);
  EXPECT_EQ(found->Offset, 8);

  TFuncType func;
  func.AddParam("A", ptValue);
  func.AddParam("B", ptVar);
  // Later parameters have lower addresses: the last one is at 16 and the one before it at 24. An
  // index one past the end gives the next place, 32.
  EXPECT_EQ(func.GetParamAddr(0).Offset, 24);
  EXPECT_EQ(func.GetParamAddr(1).Offset, 16);
  EXPECT_EQ(func.GetParamAddr(2).Offset, 32);
}

TEST(ScriptTypes, FinalisingReleasesOnlyTheStringsOfAValue) {
  test::ModuleBuilder builder;
  TBaseType* text = builder.Simple(tkString);
  TBaseType* integer = builder.Simple(tkInteger);
  TRecordType record;
  record.AddElement("A", text);
  record.AddElement("N", integer);
  record.AddElement("B", text);
  TArrayType array;
  array.AddDim(0, 1, integer);
  array.SetElementType(&record);
  // A class-typed value is a reference: finalising it releases nothing, whatever its members.
  TClassType klass(nullptr, "TThing");
  klass.AddField("S", text, scPublic);
  EXPECT_TRUE(array.NeedFree());
  EXPECT_FALSE(klass.NeedFree());

  const int before = ScriptStringCount();
  std::uint8_t value[40] = {};
  // A record takes 8 + 4 + 8 = 20 bytes without padding, so the strings of the two elements are at
  // 0 and 12, then at 20 and 32. The integer of the first element is at 8.
  for (int offset : {0, 12, 20, 32}) {
    const TStringHandle h = ScriptStringMake("s");
    std::memcpy(value + offset, &h, 8);
  }
  const std::int32_t n = 77;
  std::memcpy(value + 8, &n, 4);
  TPlainMemory memory;
  // The class type is tried first on the same memory, while the four strings still exist, so a
  // wrong release would show in the count. The array then releases all four and must leave the
  // integer alone.
  klass.FreeData(memory, std::uint64_t(reinterpret_cast<std::uintptr_t>(value)));
  EXPECT_EQ(ScriptStringCount(), before + 4);
  array.FreeData(memory, std::uint64_t(reinterpret_cast<std::uintptr_t>(value)));
  EXPECT_EQ(ScriptStringCount(), before);
  std::int32_t kept;
  std::memcpy(&kept, value + 8, 4);
  EXPECT_EQ(kept, 77);
}

TEST(ScriptScopes, IdentifiersSortWithoutRegardToCase) {
  test::ModuleBuilder builder;
  TScopeManager& scope = builder.Module().Scope();
  TBaseType* integer = builder.Simple(tkInteger);
  TBaseType* real = builder.Simple(tkDouble);
  for (const char* name : {"beta", "alpha", "gamma"}) EXPECT_NE(scope.AddType(name, integer), nullptr);
  // Differs from alpha only in case, so it counts as a duplicate: nothing is added and nullptr is
  // returned.
  EXPECT_EQ(scope.AddType("ALPHA", integer), nullptr);
  QStringList order;
  for (int i = 0; i < scope.IDManager().Count(); ++i) order << scope.IDManager().Get(i)->ID();
  EXPECT_EQ(order, (QStringList{"alpha", "beta", "gamma"}));

  const TVarID* a = scope.AddVar("I", integer);
  const TVarID* b = scope.AddVar("D", real);
  EXPECT_EQ(a->Address().Offset, 0);
  // Variables are packed without alignment: the integer takes 0 to 3 and the double follows at 4,
  // for 12 bytes in total.
  EXPECT_EQ(b->Address().Offset, 4);
  EXPECT_EQ(a->Address().Loc, alDS);
  EXPECT_EQ(scope.DataSize(), 12);

  builder.Module().CreateScopeLevel();
  TScopeManager& nested = builder.Module().Scope();
  const TVarID* la = nested.AddVar("LI", integer);
  const TVarID* lb = nested.AddVar("beta", real);
  // Variables of a nested level are placed downwards from the frame base: the integer at -4, then
  // the double at -4 - 8 = -12.
  EXPECT_EQ(la->Address().Offset, -4);
  EXPECT_EQ(lb->Address().Offset, -12);
  EXPECT_EQ(la->Address().Loc, alBP);
  // A name missing from the nested level is looked up in the outer one. The nested beta hides the
  // outer type of that name.
  EXPECT_EQ(nested.FindID("Gamma"), scope.FindID("gamma"));
  EXPECT_EQ(nested.FindID("BETA"), lb);
  try {
    builder.Stream();
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "Cannot save a nested module state.");
  }
  builder.Module().FreeScopeLevel();
  // A constant cannot have an array type. The temporary array lives until the end of the full
  // expression, so the pointer is valid during the call.
  EXPECT_THROW(scope.AddConst("C", &*std::make_unique<TArrayType>(), nullptr), EReportPrinter);
}

} // namespace
} // namespace qx
