#include "ProjectFixture.h"
#include "RecordingReport.h"

#include "report/script/RvLEModule.h"
#include "report/script/RvLESource.h"

#include "report/components/RvCsStd.h"
#include "report/project/RvDefine.h"
#include "report/project/RvProjMan.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// A compiler for the tests: records its passes and, when told, fails at a line.
struct TestCompiler : TDuzoCompiler {
  // The line is stored before the error is raised because raising throws, and nothing after it
  // would run.
  void CompileStream(const QString& source, const QString& fileName, TDuzoModule*, bool definition) override {
    Passes << QStringLiteral("%1 %2 %3").arg(fileName, definition ? "definition" : "implementation").arg(source.size());
    if (FailAtLine) {
      CompileErrorLine = FailAtLine;
      RaiseCompilerError(22, "X");
    }
  }
  // Static because the factory makes a new compiler whenever one is requested, and tests must
  // reach the record without holding the instance. It goes on growing across compilers until a
  // test clears it.
  static inline QStringList Passes;
  static inline int FailAtLine = 0;
};

// Adds to a global list without looking for an earlier entry, so whoever calls this must clear the
// list afterwards.
void RegisterTestCompiler() {
  CompilerClassList().push_back({"Pascal", [] { return std::make_unique<TestCompiler>(); }});
}

// A project "Proj" with a report "Report1" whose page "Page1" holds text components with
// OnGetText events; the page's module is the one whose source is built.
struct SourceFixture : ::testing::Test {
  SourceFixture() {
    test::RegisterTestClasses();
    RegisterStandardComponents();
    project.SetName("Proj");
    report->SetName("Report1");
    page->SetName("Page1");
    // The module is not handed to the page; it merely points to it, which is enough for the source
    // to be built from the page's events.
    module.ProjectItem = page;
  }
  ~SourceFixture() override {
    CompilerClassList().clear();
    CompilingModule = nullptr;
    ShowErrorPosition = false;
  }
  // The page is the owner of the text, and the text takes the event. The event is returned so that
  // tests can compare the name and line numbers filled in by a build.
  TDuzoStringEvent* AddText(const QString& name, const QString& body) {
    auto* text = new TDuzoText(page);
    text->SetName(name);
    auto* event = new TDuzoStringEvent;
    event->Owner = text;
    event->Header = "var n: integer;";
    event->Body = body;
    text->SetOnGetText(event);
    return event;
  }

  // The order of declaration matters: report is built on project and page on report. The module
  // comes last and is therefore destroyed first, while the project is still there.
  test::TestProject project{nullptr};
  test::TestReport* report = new test::TestReport(&project);
  TDuzoPage* page = new TDuzoPage(report);
  TRCPUModule module;
};

// Wording is compared exactly, down to the full stop that separates 15 from 29. Number 36 passes
// its argument through as the message, while 0 and 99 have no template and leave the text after
// the dash empty, whatever the argument.
TEST(CompilerMessages, NumbersGiveTheirTemplatesWithTheArgument) {
  struct Case {
    int number;
    const char* arg;
    const char* text;
  } cases[] = {
      {22, "X", "Error #22 - Unknown identifier [X]."}, {36, "as given", "Error #36 - as given"},
      {99, "anything", "Error #99 - "},                 {15, "A", "Error #15 - Duplicate identifier [A]"},
      {29, "A", "Error #29 - Duplicate identifier [A]."}, {6, "", "Error #6 - Type mismatch."},
      {24, "", "Error #24 - Type mismatch."},           {54, "", "Error #54 - Class variable expected"},
      {0, "x", "Error #0 - "},
  };
  for (const Case& c : cases) EXPECT_EQ(CompilerErrorText(c.number, c.arg), c.text) << c.number;
  ShowErrorPosition = true;
  CompileErrorLine = 12;
  CompileErrorCol = 3;
  EXPECT_EQ(CompilerErrorText(2, "END"), "Error #2 - [END] expected. (line 12 col 3)");
  // No fixture cleans up after this test, so the flag is reset here; otherwise later messages
  // would carry a position.
  ShowErrorPosition = false;
}

TEST_F(SourceFixture, WithoutACompilerBuildingStopsAndChangesNothing) {
  AddText("Text1", "Value := 'A';");
  try {
    module.SourceManager().BuildSource();
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Compiler not found.  Include RvLDCompiler in the uses.");
  }
  // The missing compiler is noticed before anything is generated, so no half-built source is left
  // behind.
  EXPECT_TRUE(module.SourceManager().Source().isEmpty());
  EXPECT_TRUE(module.SourceManager().SourceRefList().empty());
}

TEST_F(SourceFixture, TheSourceHoldsImportsVariablesAndEachEventWithItsLines) {
  RegisterTestCompiler();
  TDuzoStringEvent* event = AddText("Text1", "Value := 'A';");
  TSourceManager& source = module.SourceManager();
  source.BuildSource();
  // The empty last entry gives the joined text its final line break. Imports in the definition
  // part are units, those in the implementation part are the items enclosing the page, and the
  // module name joins the report's and the page's names.
  const QStringList lines = {
      "module Report1_Page1;", "", "definition", "", "import", "  RVBASE,", "  RVCLASS,", "  RVCSSTD,", "  RVDATA,",
      "  SYSFUNC;", "", "var", "  Text1: TDuzoText;", "", "implementation", "", "import", "  Proj,", "  Report1;", "",
      "", "{ Event for Text1.OnGetText }", "", "function Text1_OnGetText(Self: TDuzoText; var Value: string);",
      "var n: integer;", "begin", "Value := 'A';", "end Text1_OnGetText;", "", "end Report1_Page1;", ""};
  EXPECT_EQ(source.Source().toStdString(), lines.join("\r\n").toStdString());
  EXPECT_EQ(event->Name, "OnGetText");
  // Lines count from 1. The function line is 24, the header follows at 25, begin is 26 and the
  // body starts at 27.
  EXPECT_EQ(event->HeaderSourceLine, 25);
  EXPECT_EQ(event->BodySourceLine, 27);
  ASSERT_EQ(source.EventList().size(), 1u);
  EXPECT_EQ(source.EventList()[0].first, "Text1_OnGetText");
  EXPECT_EQ(source.EventList()[0].second, event);

  source.Compile(true);
  // The compiler is kept after the definition pass so that the implementation pass can go on with
  // it, and is released after the second.
  EXPECT_NE(source.Compiler(), nullptr);
  source.Compile(false);
  EXPECT_EQ(source.Compiler(), nullptr);
  const QString size = QString::number(source.Source().size());
  EXPECT_EQ(TestCompiler::Passes, QStringList({"Report1_Page1 definition " + size, "Report1_Page1 implementation " + size}));
}

TEST_F(SourceFixture, AnErrorLineNamesTheEventWhoseTextHoldsIt) {
  RegisterTestCompiler();
  TDuzoStringEvent* first = AddText("Text1", "Value := 'A';\r\nValue := Value + 'B';\r\nValue := Value + 'C';");
  TDuzoStringEvent* second = AddText("Text2", "Value := 'D';");
  module.SourceManager().BuildSource();
  // A three-line body puts the next header two lines further than a one-line body would.
  EXPECT_EQ(second->HeaderSourceLine - first->HeaderSourceLine, 9 + 2);
  CompilingModule = &module;
  struct Case {
    int line;
    TDuzoEvent* event;
  } cases[] = {{second->HeaderSourceLine - 1, first}, {second->HeaderSourceLine, second}, {5, nullptr}};
  for (const Case& c : cases) {
    TestCompiler::FailAtLine = c.line;
    try {
      module.SourceManager().Compile(true);
      ADD_FAILURE();
    } catch (const EDuzoCompiler& e) {
      EXPECT_EQ(e.message(), "Error #22 - Unknown identifier [X].");
    }
    // The three expected values differ, so an event left over from the previous round cannot pass
    // for a correct answer.
    EXPECT_EQ(CompileErrorEvent, c.event) << c.line;
  }
  TestCompiler::FailAtLine = 0;
}

// A project whose events must be compiled before a run: every item is compiled, the
// definition pass over all before the implementation pass, and a failure prints nothing.
TEST(ProjectCompile, EveryItemIsCompiledBeforeTheRunOrNothingPrints) {
  test::RegisterTestClasses();
  RegisterStandardComponents();
  InstallScriptRuntime();
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->SetName("Proj");
  // New() supplies a report and a first page with default names, which appear below as Report1 and
  // Page1.
  project->New();
  TDuzoReport* report = project->ActiveReport();
  auto* text = new TDuzoText(report->FirstPage());
  text->SetParent(report->FirstPage());
  text->SetName("Text1");
  text->SetText("Hello");
  // Counts the logged entries that contain the text: 1 means the page printed once, 0 that nothing
  // was printed.
  const auto run = [&] {
    test::RecordingReport composer;
    composer.Run([&](test::RecordingReport& r) { report->Execute(&r); });
    return composer.Log.filter("Hello").size();
  };

  // No compiler: the run stops with the compiler's message.
  project->SetCompileNeeded(true);
  try {
    run();
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "General Compiler Error - Compiler not found.  Include RvLDCompiler in the uses.");
  }
  EXPECT_TRUE(project->CompileNeeded());

  // A compiler error goes to the status hook with its line; nothing prints.
  RegisterTestCompiler();
  std::vector<TDuzoCompileStatus> statuses;
  // The status is copied because the pointer is the caller's. A null status is recorded too, as
  // line -1, so a call that reports success can be told from no call.
  DuzoHooks().CompileStatus = [&](TDuzoCompileStatus* status) { statuses.push_back(status ? *status : TDuzoCompileStatus{-1, 0, nullptr, {}}); };
  TestCompiler::FailAtLine = 7;
  // With a compiler registered and the hook set, the error does not leave run() as an exception;
  // the run just prints nothing.
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].ErrorLine, 7);
  EXPECT_EQ(statuses[0].ErrorMsg, "Error #22 - Unknown identifier [X].");
  EXPECT_TRUE(project->CompileNeeded());

  TestCompiler::FailAtLine = 0;
  TestCompiler::Passes.clear();
  EXPECT_EQ(run(), 1);
  QStringList passes;
  // Keeps the first two words of each record and drops the source size, which is of no interest
  // here.
  for (const QString& pass : TestCompiler::Passes) passes << pass.section(' ', 0, 1);
  EXPECT_EQ(passes, QStringList({"Proj definition", "Report1 definition", "Report1_Page1 definition",
                                 "Proj implementation", "Report1 implementation", "Report1_Page1 implementation"}));
  // One status comes from the failed run and one from this run.
  EXPECT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[1].ErrorLine, -1); // success reports no status
  EXPECT_FALSE(project->CompileNeeded());
  EXPECT_NE(report->FirstPage()->Module(), nullptr);
  // The hook refers to a local variable of this test, so it must be gone before the test returns.
  DuzoHooks().CompileStatus = nullptr;
  CompilerClassList().clear();
}

} // namespace
} // namespace qx
