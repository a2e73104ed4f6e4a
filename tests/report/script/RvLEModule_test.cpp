/*
 * Checks compiled script modules from their byte form up to a running script. Modules are
 * assembled from builder calls and short pieces of machine code, written to a stream and read
 * back, then compared as bytes or through name lookup. Later tests put modules on pages or into
 * library files of a project, where references to other modules travel by name and become pointers
 * again. Those tests need the runtime hooks installed before they use the module factory or run
 * events; the hooks are global, so the fixture resets them. Scripts and tests share values through
 * the data segment, where globals lie in order of declaration.
 */
#include "ScriptFixture.h"

#include "ProjectFixture.h"
#include "RecordingReport.h"

#include "report/project/RvDefine.h"
#include "report/project/RvProj.h"

#include "platform/sys/Folders.h"

#include "report/script/RvLECPU.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

namespace qx {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Copies the eight bytes in the order the machine holds them, so an expected stream carries the
// date just as the double lies in memory.
QByteArray DateBytes(double date) { return QByteArray(reinterpret_cast<const char*>(&date), 8); }

// A project manager with library modules, for modules that use others by name.
class ScriptProject : public test::TestProject {
public:
  using TestProject::TestProject;
  TDuzoModuleManager* ModuleManager() const override { return &Modules; }
  // Mutable because ModuleManager() is const yet hands out a pointer through which modules are
  // loaded. The manager receives the project's address while the project is still being
  // constructed.
  mutable TDuzoModuleManager Modules{const_cast<ScriptProject*>(this)};
};

// The hooks are process-wide, so the destructor replaces them with a default set; otherwise a hook
// installed here would still act in tests that run later.
struct RuntimeFixture : ::testing::Test {
  RuntimeFixture() { InstallScriptRuntime(); }
  ~RuntimeFixture() override { DuzoHooks() = TDuzoHooks(); }
};

TEST(CompiledModule, AHaltOnlyModuleHasTheDocumentedBytesAndRunsBackEmpty) {
  test::ModuleBuilder builder("M");
  builder.Code("halt");
  builder.Module().CompileDate = 44197.25;
  // Names are stored as a length byte and their characters, so M is 01 4d. The version 1200 is
  // 0x4b0 and appears low byte first as b0 04 00 00. Adjacent literals join before conversion, so
  // their split has no effect on the bytes.
  const QByteArray expected = Hex("014d1ab0040000") + DateBytes(44197.25) + Hex("00000000" "0186" "c04000" "000000" "00");
  // An assertion rather than an expectation, since the checks below read these same bytes and
  // would say nothing useful if they were wrong.
  ASSERT_EQ(builder.Stream(), expected);

  std::unique_ptr<TRCPUModule> module = test::ReadModule(expected);
  EXPECT_EQ(module->ModuleName, "M");
  EXPECT_EQ(module->MajorVersion, 1200);
  EXPECT_EQ(module->CompileDate, 44197.25);
  EXPECT_EQ(module->ILManager().StackSize, 16384);
  // The script takes no argument, yet one is pushed on purpose: the run must leave the parameter
  // list empty, or the value would still be there for the next call.
  std::int64_t param = 0;
  module->PushParam(&param);
  std::shared_ptr<void> state;
  module->Execute(0, state);
  EXPECT_TRUE(module->ILManager().Params().empty());
  EXPECT_FALSE(state);
}

TEST(CompiledModule, ANewModuleIsModule1OfVersion1200) {
  TRCPUModule module;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  module.SaveToStream(buffer);
  EXPECT_TRUE(buffer.data().startsWith(Hex("074d6f64756c65311ab0040000")));
}

// Puts at least one type, variable, constant, function, operator and external into a module, so
// that a reader and writer that disagree about any of them show up as a byte difference.
TEST(CompiledModule, EveryPartSurvivesWritingAndReadingByteForByte) {
  test::ModuleBuilder builder("Full");
  TRCPUModule& m = builder.Module();
  TBaseType* integer = builder.Simple(tkInteger, -5, 5);
  TBaseType* text = builder.Simple(tkString);
  TBaseType* character = builder.Simple(tkChar);
  auto array = std::make_unique<TArrayType>();
  array->AddDim(1, 3, integer);
  array->SetElementType(text);
  TBaseType* arrayType = m.Scope().CreateType(std::move(array));
  auto record = std::make_unique<TRecordType>();
  record->AddElement("A", text);
  record->AddElement("B", integer);
  TBaseType* recordType = m.Scope().CreateType(std::move(record));
  auto func = std::make_unique<TFuncType>();
  func->AddParam("Value", ptVar)->BaseType = text;
  func->SetResultType(integer);
  TBaseType* funcType = m.Scope().CreateType(std::move(func));
  auto parent = std::make_unique<TClassType>(nullptr, "TDuzoComponent");
  // The scope owns the type once it has been moved in, so the raw pointer returned here is kept
  // for the child class, which needs its parent at construction.
  auto* parentType = static_cast<TClassType*>(m.Scope().CreateType(std::move(parent)));
  auto child = std::make_unique<TClassType>(parentType, "TDuzoText");
  child->AddField("F", integer, scPublic);
  // Directives are a set of bits, one per value, so moVirtual is shifted into place rather than
  // passed as it is.
  child->AddMethod("Go", funcType, scProtected, 1 << moVirtual);
  child->AddProperty("P", text, scPublic, 1, 2);
  m.Scope().CreateType(std::move(child));
  auto enumType = std::make_unique<TEnumeratedType>();
  enumType->SetHigh(3);
  m.Scope().CreateType(std::move(enumType));
  builder.Global("X", integer);
  builder.Global("Names", arrayType);
  builder.Global("Rec", recordType);
  const std::int32_t seven = 7;
  const QString hello = "hello";
  // Lies outside ASCII but below 256, which lets the last checks show that the constant takes one
  // byte and still reads back as the same character.
  const char16_t ch = u'\u00e9';
  m.Scope().AddConst("Seven", integer, &seven);
  m.Scope().AddConst("Hello", text, &hello);
  m.Scope().AddConst("Ch", character, &ch);
  m.Scope().AddType("TInt", integer);
  // The offset is set by hand to a value other than zero, so the later check can tell a restored
  // label from a default one.
  m.Scope().AddFunc("Run", funcType)->CodeLabel().Offset = 3;
  m.Scope().AddOp("Plus", okAdd);
  builder.Code("nop\nnproc ext:ShowMessage\nnproc ext:beep\nhalt");
  m.ILManager().StartCO = 1;
  m.ILManager().CreateCO = 2;
  m.ILManager().DestroyCO = 3;
  m.ILManager().StackSize = 4096;

  // Writing, reading and writing again exposes whatever reading loses or alters. A part left out
  // by the writer would be absent from both streams and compare equal, which is why single values
  // are looked up afterwards as well.
  const QByteArray first = builder.Stream();
  std::unique_ptr<TRCPUModule> read = test::ReadModule(first);
  QBuffer again;
  again.open(QIODevice::WriteOnly);
  read->SaveToStream(again);
  EXPECT_EQ(again.data(), first);

  // External names are stored in capitals and found whatever the case of the request, so
  // ShowMessage in the code matches both spellings.
  EXPECT_NE(read->ILManager().FindExternal("SHOWMESSAGE"), nullptr);
  EXPECT_NE(read->ILManager().FindExternal("showMessage"), nullptr);
  EXPECT_TRUE(first.contains("SHOWMESSAGE"));
  // Types are numbered in order of creation: integer 0, text 1, character 2, array 3, record 4.
  // The record holds an eight-byte string handle and a four-byte integer, 12 bytes without
  // padding; rounding up to eight-byte alignment would give 16.
  EXPECT_EQ(read->Scope().TypeManager().Get(4)->Size(), 12); // the record
  auto* fn = dynamic_cast<TFuncID*>(read->FindID("run"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->CodeLabel().Offset, 3);
  EXPECT_EQ(fn->DefineLevel(), 0);
  auto* c = dynamic_cast<TConstID*>(read->FindID("CH"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->StringData(), QString(QChar(u'\u00e9')));
  EXPECT_EQ(c->DataSize(), 1);
}

TEST(CompiledModule, DamagedStreamsAreRefused) {
  test::ModuleBuilder builder("M");
  // A global and an external give the stream more kinds of entries for the cuts below to land in.
  builder.Global("X", builder.Simple(tkInteger));
  builder.Code("nproc ext:F\nhalt");
  const QByteArray good = builder.Stream();
  // Tries each proper prefix from one byte up to all but the last. Even the final byte must
  // therefore be required by the reader, and a short stream may not pass as a smaller module.
  for (int cut = 1; cut < good.size(); ++cut) EXPECT_THROW(test::ReadModule(good.left(cut)), Exception) << cut;
  // A type that names a later type, an unknown type form, an external entry beyond the code.
  const QByteArray cases[] = {
      Hex("014d1a000000000000000000000000" "01" "02000000000001" "00" "0005"),
      Hex("014d1a000000000000000000000000" "01" "09000000000000"),
      Hex("014d1a000000000000000000000000" "00" "00" "00" "0186" "00000000" "01" "0146" "00"),
  };
  for (const QByteArray& bytes : cases) EXPECT_THROW(test::ReadModule(bytes), Exception);
}

// The chain is A to B to C, with B also pointing back to A. C holds the same variable under a
// plain and a dotted name, so the two lookups differ in nothing but the dot.
TEST(CompiledModule, PlainNamesLookOneModuleDeepAndDottedNamesThroughAllUsedModules) {
  test::ModuleBuilder a("A"), b("B"), c("C");
  a.Module().AppendUsedModule(&b.Module());
  b.Module().AppendUsedModule(&c.Module());
  b.Module().AppendUsedModule(&a.Module()); // a cycle is searched once
  c.Global("Deep", c.Simple(tkInteger));
  c.Global("Lib.Deep", c.Simple(tkInteger));
  b.Global("Near", b.Simple(tkInteger));
  // C is two steps from A, too far for a plain name, although the variable exists there.
  EXPECT_EQ(a.Module().FindID("Deep"), nullptr);
  // The number is the place in A's list of used modules counted from 1, so B is 1 and C, once
  // appended, is 2.
  EXPECT_EQ(a.Module().FindID("near")->Module(), 1);
  TBaseID* deep = a.Module().FindID("LIB.DEEP");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->Module(), 2); // reached indirectly: appended to A's used modules
  EXPECT_EQ(a.Module().UsedModules(), (std::vector<TRCPUModule*>{&b.Module(), &c.Module()}));
  // Writes through A and reads through C, which proves that the lookup leads to C's own storage
  // and not to a copy in A.
  a.Module().SetIntVar("Lib.Deep", 5);
  EXPECT_EQ(c.Module().GetIntVar("Lib.Deep"), 5);
  // A module that goes away is dropped from the modules that use it.
  a.Module().Changing(&b.Module(), nullptr);
  // The entry is removed, not left as null like an unresolved reference, so C moves from the
  // second place to the first.
  EXPECT_EQ(a.Module().UsedModules(), std::vector<TRCPUModule*>{&c.Module()});
}

TEST(CompiledModule, GlobalsAreReadAndWrittenByName) {
  test::ModuleBuilder builder;
  builder.Global("Count", builder.Simple(tkInteger));
  builder.Global("Name", builder.Simple(tkString));
  builder.Global("Rate", builder.Simple(tkDouble));
  builder.Module().Scope().AddType("TThing", builder.Simple(tkByte));
  TRCPUModule& m = builder.Module();
  m.SetIntVar("count", -12);
  // Written twice under different spellings, so the second write has to replace a string already
  // held, with a longer one.
  m.SetStringVar("NAME", "Acme");
  m.SetStringVar("Name", "Acme Co");
  m.SetFloatVar("Rate", 0.062);
  EXPECT_EQ(m.GetIntVar("Count"), -12);
  EXPECT_EQ(m.GetStringVar("name"), "Acme Co");
  EXPECT_EQ(m.GetFloatVar("rate"), 0.062);
  // An unknown name is no error: reading gives 0 or an empty text, and writing has no effect and
  // creates no variable.
  EXPECT_EQ(m.GetIntVar("Missing"), 0);
  m.SetStringVar("Missing", "x");
  EXPECT_EQ(m.GetStringVar("Missing"), "");
  // A name that exists but belongs to a type is treated differently from a missing one and throws.
  EXPECT_THROW(m.GetIntVar("TThing"), EInvalidCast);
  // Every write of the size leaves a zeroed segment.
  m.ILManager().SetDataSize(m.ILManager().DataSize());
  EXPECT_EQ(m.GetIntVar("Count"), 0);
}

TEST_F(RuntimeFixture, ForwardModulesResolveToSiblingItemsAfterLoading) {
  ScriptProject project(nullptr);
  auto* report = new test::TestReport(&project);
  auto* pageA = new TDuzoPage(report);
  auto* pageB = new TDuzoPage(report);
  pageA->SetName("PageA");
  pageB->SetName("PageB");
  test::ModuleBuilder b("B");
  b.Module().ProjectItem = pageB;
  // The pointer is taken first because Take() hands the module over to the page, which keeps it
  // from then on.
  TRCPUModule* moduleB = &b.Module();
  pageB->SetModule(b.Take());

  test::ModuleBuilder gone("C");
  // C names page B as its item but is not set as that page's module, so resolving it later has to
  // come up empty.
  gone.Module().ProjectItem = pageB;
  test::ModuleBuilder a("A");
  a.Module().AppendUsedModule(moduleB);
  a.Module().AppendUsedModule(&gone.Module());
  a.Code("halt");
  const QByteArray stream = a.Stream();
  // A module that belongs to a project item is stored with a plus sign before its name. The
  // leading 2 is the length of "+B".
  EXPECT_TRUE(stream.contains("\x02+B")) << stream.toHex().toStdString();

  QBuffer buffer;
  buffer.setData(stream);
  buffer.open(QIODevice::ReadOnly);
  std::unique_ptr<TDuzoModule> read = DuzoHooks().ModuleFactory(&buffer, pageA, pageA);
  auto* moduleA = static_cast<TRCPUModule*>(read.get());
  // Reading alone leaves null entries, because sibling items may not be loaded yet. The places are
  // already reserved, so the numbers by which code refers to used modules stay valid.
  EXPECT_EQ(moduleA->UsedModules(), (std::vector<TRCPUModule*>{nullptr, nullptr}));
  moduleA->ResolveForwardRefs();
  // Resolving fills entries in place. The one for C stays null instead of being dropped, which
  // would shift the entries after it.
  EXPECT_EQ(moduleA->UsedModules(), (std::vector<TRCPUModule*>{moduleB, nullptr}));
  EXPECT_EQ(moduleA->ProjectManager, &project);
  // A module that goes away reads as missing, and a far call into it is refused.
  pageB->SetModule(nullptr);
  EXPECT_EQ(moduleA->UsedModuleAt(1), nullptr);
}

TEST_F(RuntimeFixture, LibraryModulesComeFromTheirFilesAndShareTheirGlobals) {
  test::ModuleBuilder lib("Lib");
  lib.Global("Shared", lib.Simple(tkInteger));
  lib.Code("halt");
  lib.Module().SaveToFile(QDir(ProgramFolderPath()).filePath("LIB"));

  ScriptProject project(nullptr);
  test::ModuleBuilder user("User");
  TRCPUModule* loaded = nullptr;
  {
    // The user module names the library; reading it loads the library's file.
    project.Modules.GetModule("lib");
    // Saved as LIB, requested as lib and found again as LIB: the case of a library name does not
    // matter.
    loaded = dynamic_cast<TRCPUModule*>(project.Modules.FindModule("LIB"));
    ASSERT_NE(loaded, nullptr);
    user.Module().AppendUsedModule(loaded);
    user.Code("halt");
  }
  QBuffer buffer;
  buffer.setData(user.Stream());
  buffer.open(QIODevice::ReadOnly);
  std::unique_ptr<TDuzoModule> read = DuzoHooks().ModuleFactory(&buffer, &project, nullptr);
  auto* module = static_cast<TRCPUModule*>(read.get());
  // Unlike references to sibling items, a library is bound while the module is being read, with no
  // call to ResolveForwardRefs.
  ASSERT_EQ(module->UsedModules(), std::vector<TRCPUModule*>{loaded});
  module->SetIntVar("Shared", 41);
  EXPECT_EQ(loaded->GetIntVar("Shared"), 41);
  EXPECT_EQ(module->FindID("Shared")->Module(), 1);

  test::ModuleBuilder orphan("Orphan");
  orphan.Code("halt");
  QByteArray bytes = orphan.Stream();
  // Turns the count of used modules from 0 into 1 and adds one name, its length 4 followed by the
  // four letters. The search pattern starts at that count, and replacing a single byte leaves the
  // rest of the stream as it was.
  bytes.replace(bytes.indexOf(Hex("000000000186")), 1, Hex("01044e4f5045")); // uses "NOPE"
  QBuffer broken;
  broken.setData(bytes);
  broken.open(QIODevice::ReadOnly);
  try {
    DuzoHooks().ModuleFactory(&broken, &project, nullptr);
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Could not load module [NOPE]");
  }
}

std::int32_t Twice(std::int32_t n) { return 2 * n; }

// A text control that asks its OnGetText event for the text it prints.
class EventText : public test::TestText {
public:
  using TestText::TestText;
  // Value goes in as the control's own text and is printed as the event leaves it. OnGetText must
  // be set before printing, since it is used without a check.
  void PrintSelf(TBaseReport* report) override {
    OnGetText->Value = Text;
    OnGetText->Execute();
    report->PrintXY(1, 1, OnGetText->Value);
  }
};

TEST_F(RuntimeFixture, LibraryModulesAreBoundToTheFunctionsRegisteredUnderTheirName) {
  // NativeAdapter wraps the plain function in the form the machine calls. Function and library are
  // spelled differently in the registration, the code and the file name, so binding has to ignore
  // case.
  RegisterExternalProc(reinterpret_cast<TDuzoNativeFunction>(&NativeAdapter<&Twice>), "Twice", "MyLib");
  test::ModuleBuilder lib("MyLib");
  lib.Global("N", lib.Simple(tkInteger));
  lib.Code("push ds+0\nparam sp+0 #4\nncall b:5 sp+0 ext:TWICE\nhalt");
  lib.Module().SaveToFile(QDir(ProgramFolderPath()).filePath("mylib"));
  ScriptProject project(nullptr);
  auto* module = dynamic_cast<TRCPUModule*>(project.Modules.GetModule("MYLIB"));
  ASSERT_NE(module, nullptr);
  // N is both argument and result: 21 goes in and 42 comes back.
  module->SetIntVar("N", 21);
  std::shared_ptr<void> state;
  module->Execute(0, state);
  EXPECT_EQ(module->GetIntVar("N"), 42);
}

TEST_F(RuntimeFixture, AnOnGetTextEventMakesItsTextPrintHelloAndSeesItsComponent) {
  test::RegisterTestClasses();
  test::TestProject project(nullptr);
  auto* page = new TDuzoPage(&project);
  page->SetName("Page1");
  auto* text = new EventText(page);
  text->SetName("Text1");
  text->Text = "Text";
  test::ModuleBuilder builder("Page1");
  // The name must equal that of the control, since that is how the page finds the variable to
  // bind. Being declared first puts it at offset 0 and Self at offset 8, the offsets used by the
  // script and by the copies at the end.
  builder.Global("Text1", builder.Simple(tkPointer));
  builder.Global("Self", builder.Simple(tkPointer));
  // The two arguments take eight bytes each, at bp+16 and bp+24, which is the 16 given to ret. The
  // local at bp-8 holds the string until it is assigned and must be released before returning.
  builder.Code(R"(
    enter i32:8
    copy #8 bp+24 ds+8     ; Self, through the address the event passed
    pushref bp+16          ; the address of Value
    str bp-8 "Hello"
    sset
    release bp-8
    ret #16
    halt
  )");
  TRCPUModule* module = &builder.Module();
  page->SetModule(builder.Take());
  page->PrepareModule(); // binds Text1
  auto* event = new TDuzoStringEvent;
  text->SetOnGetText(event);
  // The owner is what the script receives as Self, while the module owner is the item whose module
  // holds the code.
  event->Owner = text;
  event->ModuleOwner = page;
  test::RecordingReport report;
  report.Run([&](test::RecordingReport& r) { text->PrintSelf(&r); });
  EXPECT_EQ(report.Entries("left"), QStringList{"left 1.000 1.000 Hello"}) << report.Log.join('|').toStdString();
  // The script holds the address of the TDuzoComponent part, which may differ from that of the
  // whole object, so the cast to the base comes before the pointer becomes a number.
  const auto component = std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<TDuzoComponent*>(text)));
  std::uint64_t bound, self;
  std::memcpy(&bound, module->ILManager().DataSeg(), 8);
  std::memcpy(&self, module->ILManager().DataSeg() + 8, 8);
  EXPECT_EQ(bound, component);
  EXPECT_EQ(self, component);
}

// A print event that may suspend, as the print event of a section is.
class SuspendingEvent : public TDuzoSimpleEvent {
public:
  bool AllowSuspend() const override { return true; }
};

// Count starts at 0 and One is 1. The first call raises Count to 1 and suspends, the second
// continues at the jump, reaches 2 and suspends again, and the third reaches 3, finds it equal to
// Three and halts.
TEST_F(RuntimeFixture, ASuspendingEventResumesOnEachCallUntilItsCodeIsDone) {
  test::TestProject project(nullptr);
  auto* page = new TDuzoPage(&project);
  test::ModuleBuilder builder("Page1");
  // The script addresses these by offset, so their order is fixed: Count at 0, One at 4, Three at
  // 8 and Equal at 12.
  builder.Global("Count", builder.Simple(tkInteger));
  builder.Global("One", builder.Simple(tkInteger));
  builder.Global("Three", builder.Simple(tkInteger));
  builder.Global("Equal", builder.Simple(tkBoolean));
  builder.Code(R"(
  top:
    push ds+0
    push ds+4
    72 ds+0
    drop #8
    push ds+0
    push ds+8
    39 ds+12
    test
    jeq @done
    suspend
    jmp @top
  done:
    halt
  )");
  TRCPUModule* module = &builder.Module();
  page->SetModule(builder.Take());
  module->SetIntVar("One", 1);
  module->SetIntVar("Three", 3);
  SuspendingEvent event;
  event.ModuleOwner = page;
  std::vector<bool> suspended;
  for (int pass = 0; pass < 3; ++pass) {
    event.Execute();
    suspended.push_back(event.Suspended());
  }
  EXPECT_EQ(suspended, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(module->GetIntVar("Count"), 3);

  // An event that may not suspend refuses, and keeps the state.
  TDuzoSimpleEvent plain;
  plain.ModuleOwner = page;
  // From 0 the first pass reaches 1, which differs from Three, so the script is sure to arrive at
  // its suspend.
  module->SetIntVar("Count", 0);
  try {
    plain.Execute();
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Suspend call not valid in this event.");
  }
  EXPECT_TRUE(plain.Suspended());
}

} // namespace
} // namespace qx
