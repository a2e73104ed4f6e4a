/*
 * Checks that the native functions listed in the script function table can be found by name and
 * module, and that calling one reaches the right member of the right object. Two routes are taken.
 * Most tests fill a TExternalCaller with arguments and call through the CPU, while two assemble a
 * small library module and execute it. Objects travel as plain addresses, texts as string handles,
 * and results come back as 64-bit words, doubles or data in a segment slot. The hooks and the
 * registry are shared by the whole process, so the runtime is installed before any call and the
 * hooks are reset afterwards.
 */
#include "ScriptFixture.h"

#include "ProjectFixture.h"
#include "RecordingReport.h"
#include "SnapshotFixture.h"

#include "report/script/RvLEModule.h"
#include "report/script/RvLESystem.h"

#include "report/components/RvCsData.h"
#include "report/components/RvCsStd.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"
#include "report/project/RvSecurity.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

namespace qx {
namespace {

using TArg = test::ScriptArg;

// An object reference as a script holds it: the address of the component, or of the
// published object for an object that is no component.
template <class T> TArg Obj(const T* object) {
  // With several base classes, the address of a base can differ from the address of the object, so
  // the cast settles which base the script refers to. Results are compared with the same
  // TComponent address. The branch is chosen at compile time because the other cast need not
  // compile for T.
  if constexpr (std::is_base_of_v<TComponent, T>) return test::ScriptObject{static_cast<const TComponent*>(object)};
  else return test::ScriptObject{static_cast<const TPublished*>(object)};
}
// The template cannot deduce T from nullptr, so nil needs an overload of its own.
TArg Obj(std::nullptr_t) { return test::ScriptObject{nullptr}; }

QString ModuleOf(const QString& name) {
  // The first row whose name matches exactly, case included, gives the module. An unknown name
  // marks the test as failed but still returns an empty module name, so the caller runs on.
  for (const TDuzoFuncItem& item : ScriptFunctionTable())
    if (name == QLatin1String(item.B)) return QString::fromLatin1(item.C);
  ADD_FAILURE() << "no binding " << name.toStdString();
  return {};
}

// A library module named as the binding's script module that passes the first words of its
// data segment (8 bytes each) to the binding and halts; bound, with the segment sized.
std::unique_ptr<TRCPUModule> CallingModule(const char* binding, int words) {
  QString code;
  // Each turn pushes one word, passes it on from the top of the stack and drops it again, so sp+0
  // is right for every word. With words = 4 the offsets are ds+0, ds+8, ds+16 and ds+24, which
  // makes the order in the segment the order of the arguments.
  for (int i = 0; i < words; ++i) code += QStringLiteral("push ds+%1\nparam sp+0 #8\ndrop #8\n").arg(i * 8);
  code += QStringLiteral("nproc ext:%1\nhalt\n").arg(QLatin1String(binding));
  test::ModuleBuilder builder(ModuleOf(QLatin1String(binding)));
  builder.Code(code);
  std::unique_ptr<TRCPUModule> module = test::ReadModule(builder.Stream());
  BindExternalFunctions(module.get());
  // The segment must have its size before a test takes DataSeg() and copies the arguments into it.
  module->ILManager().SetDataSize(words * 8);
  return module;
}

// Calls bindings through the registry and the machine's typed calls, as compiled code does.
struct Bindings : ::testing::Test {
  Bindings() {
    InstallScriptRuntime();
    RegisterScriptFunctions();
  }
  // The hooks outlive the fixture, so they go back to their defaults for the tests that follow.
  ~Bindings() override { DuzoHooks() = TDuzoHooks(); }

  // SetArgs starts a fresh parameter list, so nothing is left over from the previous call. Index 0
  // means the binding was not found, which is reported without stopping the test. The shared
  // caller is returned with its list still open, so a test can append a parameter that ScriptArg
  // cannot express.
  TExternalCaller& Bind(const QString& name, std::initializer_list<TArg> args) {
    test::SetArgs(caller, args);
    caller.ExternalFunction = FindExternalFunction(name, ModuleOf(name));
    EXPECT_NE(caller.ExternalFunction, 0u) << name.toStdString();
    return caller;
  }
  void Proc(const QString& name, std::initializer_list<TArg> args) { Bind(name, args).CallInteger(cpu); }
  QString Text(const QString& name, std::initializer_list<TArg> args) {
    // The slot is cleared first, so a text left there by an earlier call cannot pass for the
    // result of this one.
    run.Set<TStringHandle>(0, 0);
    Bind(name, args).CallString(cpu, Slot(0));
    return run.Text(0);
  }
  // The whole 64-bit result is returned, which object addresses need. For a narrower result the
  // test keeps only the bits that count, such as the low byte of a boolean.
  std::int64_t Int(const QString& name, std::initializer_list<TArg> args) {
    return std::int64_t(Bind(name, args).CallPointer(cpu));
  }
  double Real(const QString& name, std::initializer_list<TArg> args) { return Bind(name, args).CallDouble(cpu); }
  std::uint64_t Slot(int offset) { return TRCPU::Addr(run.il().DataSeg() + offset); }

  // The code is a bare halt and is not run here; the object supplies the IL manager and the data
  // segment for results. It must stay declared before cpu, which is constructed from it.
  test::ScriptRun run{"halt"};
  TRCPU cpu{run.il()};
  TExternalCaller caller;
};

TEST(ScriptBindings, TheTableNamesEveryModuleInOrderAndTheProjectComponentRegistersThemOnce) {
  std::vector<QString> order;
  std::map<QString, int> counts;
  for (const TDuzoFuncItem& item : ScriptFunctionTable()) {
    const QString module = QString::fromLatin1(item.C), name = QString::fromLatin1(item.B);
    // A module is noted whenever it differs from the one before. If its rows were split into two
    // groups it would appear twice, and the comparison with the expected order would fail.
    if (order.empty() || order.back() != module) order.push_back(module);
    ++counts[module];
    EXPECT_EQ(name, name.toUpper());
  }
  const std::vector<QString> expectedOrder = {"SYSFUNC", "RVBASE",  "RVCLASS", "RVCSBARS", "RVCSDATA",
                                             "RVCSDRAW", "RVCSRPT", "RVCSSTD", "RVDATA", "RVPROJ"};
  EXPECT_EQ(order, expectedOrder);
  // These counts add up to 736, the table size checked below, so a row of some other module would
  // show up there as well. A binding added to the table needs both numbers changed.
  const std::map<QString, int> complete = {
      {"SYSFUNC", 54}, {"RVBASE", 233}, {"RVCLASS", 87}, {"RVCSBARS", 40}, {"RVCSDATA", 97},
      {"RVCSDRAW", 22}, {"RVCSRPT", 63}, {"RVCSSTD", 44}, {"RVDATA", 69}, {"RVPROJ", 27}};
  for (const auto& [module, count] : complete) EXPECT_EQ(counts[module], count) << module.toStdString();
  EXPECT_EQ(ScriptFunctionTable().size(), 736u);

  // The registry fills when the first project component runs the registration groups.
  InstallScriptRuntime();
  { TRvProject project(nullptr); }
  // Looks up each row in lower case, although the table is in upper case, so the search has to
  // ignore case. The set drops repeated indices; being as large as the table proves that no two
  // bindings share one.
  auto indices = [] {
    std::set<std::uint64_t> found;
    for (const TDuzoFuncItem& item : ScriptFunctionTable()) {
      const std::uint64_t index =
          FindExternalFunction(QString::fromLatin1(item.B).toLower(), QString::fromLatin1(item.C).toLower());
      EXPECT_NE(index, 0u) << item.B;
      EXPECT_EQ(ExternalFunctionAt(index), item.A) << item.B;
      found.insert(index);
    }
    return found;
  };
  const std::set<std::uint64_t> first = indices();
  EXPECT_EQ(first.size(), ScriptFunctionTable().size());
  // Registering again must neither move a binding nor append a second copy. The indices stay the
  // same, and the place after the highest one is still empty.
  RegisterScriptFunctions();
  EXPECT_EQ(indices(), first);
  EXPECT_EQ(ExternalFunctionAt(*first.rbegin() + 1), nullptr);
  // This test does not use the Bindings fixture, so it has to reset the hooks itself.
  DuzoHooks() = TDuzoHooks();
}

TEST_F(Bindings, ALibraryModuleCallingPrintXYPrintsOnTheComposer) {
  std::unique_ptr<TRCPUModule> module = CallingModule("TBASEREPORT.PRINTXY", 4);
  TILManager& il = module->ILManager();
  // Copies the bytes of the value as they are, so the type of the argument decides what the
  // binding reads: 1.5 is stored as a double and the text as its handle.
  auto put = [&](int offset, auto value) { std::memcpy(il.DataSeg() + offset, &value, sizeof value); };
  put(8, 1.5);
  put(16, 2.25);
  put(24, ScriptStringMake("Hello"));
  const QByteArray snapshot = test::ComposeSnapshot([&](TRvNDRWriter& writer) {
    // The writer exists only while the snapshot is composed, so its address goes into word 0 here,
    // just before the module runs. The other three words were filled beforehand.
    put(0, TRCPU::Addr(static_cast<TComponent*>(&writer)));
    std::shared_ptr<void> state;
    module->Execute(0, state);
  });
  test::RecordingRender render;
  render.Play(snapshot);
  const QStringList printed = render.Entries("LeftText");
  ASSERT_EQ(printed.size(), 1);
  // The snapshot is played back to see what was really printed. The blank after 2.25 ends the
  // number, so 2.255 would not match; the rest of the entry is left open.
  EXPECT_TRUE(printed[0].startsWith("LeftText 'Hello' 1.5 2.25 ")) << printed[0].toStdString();
}

TEST_F(Bindings, ALibraryModuleSetsACalculationsOperatorAndItsSourcesAreReached) {
  TDuzoCalcOp op(nullptr), source(nullptr);
  std::unique_ptr<TRCPUModule> module = CallingModule("TDUZOCALCOP.SETOPERATOR", 2);
  TILManager& il = module->ILManager();
  // The operator is widened to 64 bits because the module passes 8 bytes for each argument. The
  // object comes first, at offset 0, and the operator follows at offset 8.
  const std::uint64_t values[] = {TRCPU::Addr(static_cast<TComponent*>(&op)), std::uint64_t(coMul)};
  std::memcpy(il.DataSeg(), values, sizeof values);
  std::shared_ptr<void> state;
  module->Execute(0, state);
  EXPECT_EQ(op.Operator(), coMul);

  // Each source keeps its own parts; the value follows the second source's calc variable.
  Proc("TDUZOCALCOP.SETSRC1VALUE", {Obj(&op), 6.0});
  Proc("TDUZOCALCOP.SETSRC2CALCVAR", {Obj(&op), Obj(&source)});
  Proc("TDUZOCALCOP.SETSRC2FUNCTION", {Obj(&op), std::int32_t(cfNeg)});
  Proc("TDUZOCALCOP.SETSRC2DATAFIELD", {Obj(&op), QString("Amount")});
  Proc("TDUZOCALCOP.SETSRC1VALUE", {Obj(&source), 7.0});
  EXPECT_EQ(Real("TDUZOCALCOP.GETSRC1VALUE", {Obj(&op)}), 6.0);
  EXPECT_EQ(std::uint64_t(Int("TDUZOCALCOP.GETSRC2CALCVAR", {Obj(&op)})),
            TRCPU::Addr(static_cast<TComponent*>(&source)));
  EXPECT_EQ(Text("TDUZOCALCOP.GETSRC2DATAFIELD", {Obj(&op)}), "Amount");
  EXPECT_EQ(Text("TDUZOCALCOP.GETSRC1DATAFIELD", {Obj(&op)}), "");
  // Source 1 gives 6. Source 2 takes the 7 of the other operator, which cfNeg turns into -7, and
  // coMul makes 6 * -7 = -42.
  EXPECT_EQ(Real("TDUZOCALCVARIABLE.GETVALUE", {Obj(&op)}), -42.0);
  EXPECT_EQ(Int("TDUZOCALCVARIABLE.GETISNULL", {Obj(&op)}), 0);
  TDuzoDataText text(nullptr);
  // A data text is a valid component but no calc variable, so the cast inside the binding has to
  // refuse it.
  EXPECT_THROW(Proc("TDUZOCALCOP.SETSRC1CALCVAR", {Obj(&op), Obj(&text)}), EInvalidCast);
  Proc("TDUZODATATEXT.SETLOOKUPINVALID", {Obj(&text), QString("(none)")});
  EXPECT_EQ(Text("TDUZODATATEXT.GETLOOKUPINVALID", {Obj(&text)}), "(none)");
}

TEST_F(Bindings, ReadersAndWritersRoundTripThroughTheMembers) {
  test::RecordingReport report;
  TDuzoPage page(nullptr);
  page.SetName("Page1");
  TBitmap pattern(8, 8);
  report.Run([&](test::RecordingReport&) { // the font and the brush are the canvas's while printing
    Proc("TBASEREPORT.SETFONTSIZE", {Obj(&report), 18.0});
    EXPECT_EQ(Real("TBASEREPORT.GETFONTSIZE", {Obj(&report)}), 18.0);
    // The brush gets a bitmap first so that the check for nullptr below means something: SETBRUSH
    // must remove it as well as set colour and style.
    report.Canvas().Brush.SetBitmap(&pattern);
    Proc("TBASEREPORT.SETBRUSH", {Obj(&report), std::int32_t(clRed), std::int32_t(TBrushStyle::bsCross)});
    EXPECT_EQ(report.Canvas().Brush.Color(), clRed);
    EXPECT_EQ(report.Canvas().Brush.Style(), TBrushStyle::bsCross);
    EXPECT_EQ(report.Canvas().Brush.Bitmap(), nullptr);
  });
  Proc("TBASEREPORT.SETTITLE", {Obj(&report), QString("Payroll")});
  EXPECT_EQ(Text("TBASEREPORT.GETTITLE", {Obj(&report)}), "Payroll");
  Proc("TBASEREPORT.SETUNITS", {Obj(&report), std::int32_t(unCM)});
  EXPECT_EQ(Int("TBASEREPORT.GETUNITS", {Obj(&report)}), unCM);
  // Choosing centimetres has to change the factor too, to 2.54 centimetres for an inch.
  EXPECT_EQ(Real("TBASEREPORT.GETUNITSFACTOR", {Obj(&report)}), 2.54); // through the writer
  Proc("TBASEREPORT.SETIGNORERPTF", {Obj(&report), std::int32_t(1)});
  EXPECT_TRUE(report.IgnoreRPTF);
  Proc("TBASEREPORT.SETTEXTFIELDWIDTH", {Obj(&report), 3.0});
  EXPECT_EQ(Real("TBASEREPORT.GETTEXTFIELDWIDTH", {Obj(&report)}), 3.0);
  Proc("TDUZOCOMPONENT.SETTAG", {Obj(&page), std::int32_t(-7)});
  // Only the low 32 bits hold the tag. Without the cast, the comparison with -7 would depend on
  // what the upper half of the word contains.
  EXPECT_EQ(std::int32_t(Int("TDUZOCOMPONENT.GETTAG", {Obj(&page)})), -7);
  EXPECT_EQ(Text("TDUZOCOMPONENT.GETNAME", {Obj(&page)}), "Page1");
  Proc("TDUZOPAGE.SETPAGEWIDTH", {Obj(&page), 11.0});
  EXPECT_EQ(Real("TDUZOPAGE.GETPAGEWIDTH", {Obj(&page)}), 11.0);
}

TEST_F(Bindings, BoundsTravelAsRecordsByAddress) {
  test::RegisterTestClasses();
  test::TestText text(nullptr);
  text.SetBoundsRect(DuzoRect(1, 2, 4, 6));
  // A rectangle is four doubles, 32 bytes. The first half of the segment receives the result and
  // the second half holds the argument.
  run.il().SetDataSize(64);
  // CallString is used because it passes an address for the result, not because a text is
  // expected. Left, top, right and bottom arrive at offsets 0, 8, 16 and 24.
  Bind("TDUZOCONTROL.GETBOUNDSRECT", {Obj(&text)}).CallString(cpu, Slot(0));
  EXPECT_EQ(run.Get<double>(0), 1);
  EXPECT_EQ(run.Get<double>(8), 2);
  EXPECT_EQ(run.Get<double>(16), 4);
  EXPECT_EQ(run.Get<double>(24), 6);

  run.Set<double>(32, 0.5);
  run.Set<double>(40, 0.25);
  run.Set<double>(48, 2.5);
  run.Set<double>(56, 1.25);
  caller.InitParams();
  Bind("TDUZOCONTROL.SETBOUNDSRECT", {Obj(&text)});
  // The record's address is appended after the object that Bind has already added. The edges 0.5,
  // 0.25, 2.5 and 1.25 give a width of 2.5 - 0.5 = 2 and a height of 1.25 - 0.25 = 1.
  caller.AddVarParam(Slot(32));
  caller.CallInteger(cpu);
  EXPECT_EQ(text.GetLeft(), 0.5);
  EXPECT_EQ(text.GetTop(), 0.25);
  EXPECT_EQ(text.GetWidth(), 2);
  EXPECT_EQ(text.GetHeight(), 1);
}

TEST_F(Bindings, PageListAddMakesTheListAndPageListDeleteNeedsThePage) {
  TDuzoReport report(nullptr);
  TDuzoPage page(&report), other(&report);
  Proc("TDUZOREPORT.PAGELISTDELETE", {Obj(&report), Obj(&page)}); // no list: nothing
  EXPECT_EQ(report.PageList(), nullptr);
  Proc("TDUZOREPORT.PAGELISTADD", {Obj(&report), Obj(&page)});
  ASSERT_NE(report.PageList(), nullptr);
  Proc("TDUZOREPORT.PAGELISTADD", {Obj(&report), Obj(&other)});
  EXPECT_EQ(report.PageList()->Items, (std::vector<TDuzoComponent*>{&page, &other}));
  Proc("TDUZOREPORT.PAGELISTDELETE", {Obj(&report), Obj(&page)});
  EXPECT_EQ(report.PageList()->Items, std::vector<TDuzoComponent*>{&other});
  // Once a list exists, deleting a page that is not in it raises an error, unlike the quiet call
  // without a list above.
  EXPECT_THROW(Proc("TDUZOREPORT.PAGELISTDELETE", {Obj(&report), Obj(&page)}), EListError);
}

TEST_F(Bindings, GotoPageTakesOnlyAPageOrNil) {
  test::RegisterTestClasses();
  TDuzoPage page(nullptr), target(nullptr);
  test::TestText text(nullptr);
  Proc("TDUZOPAGE.SETGOTOPAGE", {Obj(&page), Obj(&target)});
  EXPECT_EQ(page.GotoPage(), &target);
  EXPECT_EQ(Int("TDUZOPAGE.GETGOTOPAGE", {Obj(&page)}), std::int64_t(TRCPU::Addr(static_cast<TComponent*>(&target))));
  // The exception is caught by hand because its message is checked too. The refused call must
  // leave the earlier target in place, while nil, further down, clears it.
  try {
    Proc("TDUZOPAGE.SETGOTOPAGE", {Obj(&page), Obj(&text)});
    ADD_FAILURE();
  } catch (const EInvalidCast& e) {
    EXPECT_EQ(e.message(), "Invalid class typecast");
  }
  EXPECT_EQ(page.GotoPage(), &target);
  Proc("TDUZOPAGE.SETGOTOPAGE", {Obj(&page), Obj(nullptr)});
  EXPECT_EQ(page.GotoPage(), nullptr);
}

TEST_F(Bindings, ProjectSecurityAndBuiltInsAnswerThroughTheirMembers) {
  TDuzoProjectManager project(nullptr);
  Proc("TDUZOPROJECTMANAGER.SETPARAM", {Obj(&project), QString("Year"), QString("2021")});
  EXPECT_EQ(project.GetParam("Year"), "2021");
  // The parameter was stored as Year and is found as YEAR, so names are matched without regard to
  // case.
  EXPECT_EQ(Text("TDUZOPROJECTMANAGER.GETPARAM", {Obj(&project), QString("YEAR")}), "2021");
  TDuzoReport* report = project.NewReport();
  EXPECT_EQ(Int("TDUZOPROJECTMANAGER.FINDDUZOCOMPONENT", {Obj(&project), report->Name(), Obj(nullptr)}),
            std::int64_t(TRCPU::Addr(static_cast<TComponent*>(report))));
  // A name that is not found answers 0, which a script sees as nil.
  EXPECT_EQ(Int("TDUZOPROJECTMANAGER.FINDDUZOCOMPONENT", {Obj(&project), QString("Nothing"), Obj(nullptr)}), 0);

  TDuzoSimpleSecurity security(nullptr);
  security.UserList()->Lines = QStringList{"ann=secret"};
  // Each line of the user list is a name, an equals sign and the password. ANN matches ann, so the
  // case of the name does not count. Only the low byte of the word carries the boolean.
  EXPECT_EQ(Int("TDUZOBASESECURITY.ISVALIDUSER", {Obj(&security), QString("ANN"), QString("secret")}) & 0xFF, 1);
  EXPECT_EQ(Int("TDUZOBASESECURITY.ISVALIDUSER", {Obj(&security), QString("ann"), QString("wrong")}) & 0xFF, 0);

  EXPECT_EQ(Text("INTTOSTR", {std::int32_t(-2021)}), "-2021");
}

TEST_F(Bindings, MembersNamedOtherwiseAndObjectsThatAreNoComponentsAreReached) {
  TDuzoMemo memo(nullptr);
  Proc("TDUZOMEMO.SETMEMOTEXT", {Obj(&memo), QString("Dear Ann")});
  EXPECT_EQ(memo.GetText(), "Dear Ann");
  EXPECT_EQ(Text("TDUZOMEMO.GETMEMOTEXT", {Obj(&memo)}), "Dear Ann");
  TDuzoText text(nullptr);
  Proc("TDUZOCUSTOMTEXT.SETCOLOR", {Obj(&text), std::int32_t(clRed)});
  EXPECT_EQ(Int("TDUZOCUSTOMTEXT.GETCOLOR", {Obj(&text)}), clRed);

  // The item is no TComponent, so Obj passes its TPublished address.
  TDuzoMailMergeItem item;
  Proc("TDUZOMAILMERGEITEM.SETSEARCHTOKEN", {Obj(&item), QString("<Name>")});
  EXPECT_EQ(item.SearchToken(), "<Name>");

  // A font handed out by one component goes into another.
  text.Font()->SetName("Courier New");
  const std::int64_t font = Int("TDUZOCUSTOMTEXT.GETFONT", {Obj(&text)});
  TDuzoFontMaster master(nullptr);
  // The font goes back as the very address GETFONT returned, the way a script would pass it on.
  // The item used below is a published object as well but no font, so it is refused.
  Proc("TDUZOFONTMASTER.SETFONT", {Obj(&master), test::ScriptObject{reinterpret_cast<const void*>(font)}});
  EXPECT_EQ(master.Font()->Name(), "Courier New");
  EXPECT_THROW(Proc("TDUZOFONTMASTER.SETFONT", {Obj(&master), Obj(&item)}), EInvalidCast);
}

TEST_F(Bindings, AnObjectThatIsNilGoneOrOfAnotherClassRaisesInsteadOfBeingFollowed) {
  TDuzoPage page(nullptr);
  // Only the address of a freed page is kept: the binding must refuse it without following it.
  auto* freed = new TDuzoPage(nullptr);
  // Reading the address back from a volatile integer keeps the compiler from treating it as the
  // deleted pointer.
  volatile std::uintptr_t goneAddress = reinterpret_cast<std::uintptr_t>(freed);
  delete freed;
  const auto* gone = reinterpret_cast<const TComponent*>(goneAddress);
  // An ordinary integer in valid memory, standing where an object should be. Its value is checked
  // again at the end to show that the call did not write to it.
  std::int64_t notAnObject = 42;
  struct Case {
    const char* binding;
    const TComponent* object;
  } cases[] = {
      {"TBASEREPORT.GETFONTSIZE", nullptr},
      {"TBASEREPORT.GETFONTSIZE", &page},
      {"TDUZOREPORT.GETCOPIES", &page},
      {"TDUZOPAGE.GETBIN", gone},
      {"TDUZOCOMPONENT.GETTAG", reinterpret_cast<const TComponent*>(&notAnObject)},
  };
  // The cases cover nil, live objects of the wrong class, a freed object and memory that never
  // held an object. Each must raise the same error, with the binding's name spelled as in the
  // table.
  for (const Case& c : cases) {
    try {
      Int(c.binding, {Obj(c.object)});
      ADD_FAILURE() << c.binding;
    } catch (const EReportPrinter& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Invalid object passed to %1").arg(c.binding));
    }
  }
  EXPECT_EQ(notAnObject, 42);
}

} // namespace
} // namespace qx
