/*
 * Builds a small project with one report, runs it on a composer that keeps a log, and compares the
 * logged pages and texts with the expected ones. The fixture makes a new project before each test;
 * AddText puts expressions on pages, and Run executes the report inside a running composer and
 * reduces its log. Several tests run the same report twice, because a run works on a copy and must
 * leave the loaded project unchanged. The module factory hook is global, so the test that installs
 * one also clears it.
 */
#include "report/project/RvProjMan.h"

#include "report/project/RvDataComm.h"
#include "report/project/RvDefine.h"

#include "ProjectFixture.h"
#include "RecordingReport.h"
#include "ReportFixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace qx {
namespace {

class ReportRun : public ::testing::Test {
protected:
  // Deletes the previous project first, so a test may call this again to start over; on the first
  // call Project is null and the delete does nothing. Report is fetched again because the old one
  // belonged to the old project.
  void SetUp() override {
    test::RegisterReportTestClasses();
    delete Project;
    Project = new TDuzoProjectManager(&Owner);
    Project->SetName("DuzoProject");
    Project->New();
    Report = Project->ActiveReport();
  }

  // Puts a text on the page.
  static test::PageText* AddText(TDuzoPage* page, const QString& text, int passes = 0) {
    // The passes are the prints a text needs before it counts as done: 2 gives two pages and -1
    // never ends, while the default 0 still prints once.
    auto* control = new test::PageText(page);
    control->SetParent(page);
    control->SetName("Text" + QString::number(page->GetChildCount()));
    control->Text = text;
    control->PassesLeft = passes;
    return control;
  }

  // Page A prints until its text has used up its two passes (a stored value the run counts
  // down), then hands over to page P; answers A's text.
  test::PageText* ATwiceThenP() {
    TDuzoPage* a = Report->FirstPage();
    test::PageText* text = AddText(a, "'A'", 2);
    TDuzoPage* p = Report->NewPage();
    AddText(p, "'P'");
    // A keeps printing itself until its text is done and only then goes to its target, so two
    // passes give A, A, P.
    a->SetGotoMode(gmGotoDone);
    a->SetGotoPage(p);
    return text;
  }

  // Executes the report from inside a running composer whose units are centimetres;
  // returns the composer's log of pages and texts.
  QStringList Run() {
    test::RecordingReport composer;
    composer.Run([&](test::RecordingReport& report) {
      report.SetUnitsFactor(2.54);
      Report->Execute(&report);
      // Read while the composer is still running, to show whether Execute put back the factor set
      // above.
      UnitsAfter = report.UnitsFactor();
    });
    QStringList log;
    // Page entries stay whole. Text entries keep everything from the fourth space-separated field
    // on, so a text with spaces such as "EIN: 1" survives in full. Other entries are dropped.
    for (const QString& entry : composer.Log)
      if (entry.startsWith("page")) log << entry;
      else if (entry.startsWith("left")) log << "left " + entry.section(' ', 3);
    return log;
  }

  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = nullptr;
  TDuzoReport* Report = nullptr;
  double UnitsAfter = 0;
};

TEST_F(ReportRun, PagesOfThePageListPrintInOrderOnTheRunningComposer) {
  TDuzoPage* first = Report->FirstPage();
  TDuzoPage* second = Report->NewPage();
  AddText(second, "'two'");
  AddText(first, "'EIN: '+Param.EIN1");
  TDuzoComponentList pages;
  // The list names the pages against their order of creation, so the expected order can only come
  // from the list.
  pages.Items = {second, first};
  Report->SetPageList(&pages);
  Project->SetParam("EIN1", "1");
  EXPECT_EQ(Run(), QStringList({"page 1", "left two", "page 2", "left EIN: 1"}));
  EXPECT_EQ(UnitsAfter, 2.54);
  // The run printed on a copy: the loaded project is as it was.
  EXPECT_EQ(Report->ExecProject(), nullptr);
  EXPECT_EQ(static_cast<test::PageText*>(first->GetChild(0))->PassesLeft, 0);
}

TEST_F(ReportRun, GotoModesAndPageLimit) {
  struct Case {
    const char* What;
    TGotoMode Mode;
    int Passes;    // prints of page A before it is done (-1 never)
    bool ToP;      // A goes to page P
    int MaxPages;
    QStringList Expected;
  };
  // With gmCallEach, P prints after A and control comes back to A, where the limit of three pages
  // ends the run. With gmGotoNotDone and one pass, A is done after its first print, so P is not
  // reached. A limit of 0 does not cut a run short, as the three pages of the gmGotoDone case
  // show.
  const Case cases[] = {
      {"never done, three pages", gmGotoDone, -1, false, 3, {"page 1", "left A", "page 2", "left A", "page 3", "left A"}},
      {"call each returns", gmCallEach, 2, true, 3, {"page 1", "left A", "page 2", "left P", "page 3", "left A"}},
      {"goto when done", gmGotoDone, 2, true, 0, {"page 1", "left A", "page 2", "left A", "page 3", "left P"}},
      {"goto when not done", gmGotoNotDone, 1, true, 0, {"page 1", "left A"}},
  };
  for (const Case& c : cases) {
    // The framework has already called SetUp once; calling it again gives each case a project
    // without the goto, passes and page limit of the case before.
    SetUp();
    TDuzoPage* a = Report->FirstPage();
    AddText(a, "'A'", c.Passes);
    TDuzoPage* p = Report->NewPage();
    AddText(p, "'P'");
    a->SetGotoMode(c.Mode);
    if (c.ToP) a->SetGotoPage(p);
    Report->SetMaxPages(c.MaxPages);
    EXPECT_EQ(Run(), c.Expected) << c.What;
  }
}

TEST_F(ReportRun, EveryRunPrintsTheReportAsItStandsNotAsThePreviousRunLeftIt) {
  test::PageText* text = ATwiceThenP();
  const QStringList twice{"page 1", "left A", "page 2", "left A", "page 3", "left P"};
  EXPECT_EQ(Run(), twice);
  // Had the first run counted down the stored passes, this one would print fewer A pages.
  EXPECT_EQ(Run(), twice);
  text->Text = "'B'";
  text->PassesLeft = 1;
  EXPECT_EQ(Run(), QStringList({"page 1", "left B", "page 2", "left P"}));
  EXPECT_EQ(Run(), QStringList({"page 1", "left B", "page 2", "left P"}));
  // After two runs the stored count is still 1: the countdown took place on the copies.
  EXPECT_EQ(text->PassesLeft, 1);
}

TEST_F(ReportRun, HeldReportsStillGetAFreshCopyAfterARunThatChangedTheirsAndAreSeenAnewOnceLetGo) {
  test::PageText* text = ATwiceThenP();
  const QStringList twice{"page 1", "left A", "page 2", "left A", "page 3", "left P"};
  Project->HoldReports();
  // Holds nest: two calls need two releases, so ReportsHeld is still true after the first release.
  Project->HoldReports();
  EXPECT_EQ(Run(), twice);
  EXPECT_EQ(Run(), twice);
  Project->ReleaseReports();
  EXPECT_TRUE(Project->ReportsHeld());
  Project->ReleaseReports();
  EXPECT_FALSE(Project->ReportsHeld());
  text->Text = "'B'";
  EXPECT_EQ(Run(), QStringList({"page 1", "left B", "page 2", "left B", "page 3", "left P"}));
  // A new hold streams the report again.
  Project->HoldReports();
  // Changed after HoldReports but before the first run under it, and still printed, so the report
  // is not streamed at the call itself.
  text->Text = "'C'";
  EXPECT_EQ(Run(), QStringList({"page 1", "left C", "page 2", "left C", "page 3", "left P"}));
  Project->ReleaseReports();
}

TEST_F(ReportRun, AFailingRunRestoresTheUnitsAndReleasesTheController) {
  CreateGlobalDataSystem();
  AddText(Report->FirstPage(), "!fail");
  test::RecordingReport composer;
  bool raised = false;
  composer.Run([&](test::RecordingReport& report) {
    report.SetUnitsFactor(72);
    try {
      Report->Execute(&report);
    } catch (const EReportPrinter&) {
      raised = true;
    }
    // Read after the catch but inside the callback, so it shows what Execute left behind when the
    // exception passed through it.
    UnitsAfter = report.UnitsFactor();
  });
  EXPECT_TRUE(raised);
  EXPECT_EQ(UnitsAfter, 72);
  EXPECT_EQ(GlobalDataSystem->ControlCount(), 0);
}

TEST_F(ReportRun, AComposerThatIsNotPrintingRunsTheReportAndGetsItsHandlersBack) {
  AddText(Report->FirstPage(), "'x'");
  test::RecordingReport composer;
  bool ownHandler = false;
  // This composer is not started with Run, so Execute has to start the print itself and uses the
  // composer's handlers meanwhile. A handler set beforehand must still be called and be in place
  // afterwards, and OnPrint must be empty again.
  composer.OnAfterPrint = [&](TComponent*) { ownHandler = true; };
  Report->Execute(&composer);
  EXPECT_EQ(composer.Entries("left").size(), 1);
  EXPECT_TRUE(ownHandler); // the report's handler passed the call on
  EXPECT_FALSE(composer.OnPrint);
  ASSERT_TRUE(composer.OnAfterPrint);
}

// A library module whose stream is its name; records the variables a run sets.
class LibraryModule : public test::RecordingModule {
public:
  explicit LibraryModule(const QString& name) { ModuleName = name; }
  // Writing just the name lets the factory in the test below rebuild the module: a stream holding
  // SYSFUNC comes back as a module named SYSFUNC.
  void SaveToStream(QIODevice& stream) override { stream.write(ModuleName.toLatin1()); }
  void SetIntVar(const QString& name, std::int32_t value) override {
    Set << ModuleName + "." + name + "=" + QString::number(value);
  }
  // Static, so it gathers entries from whichever instances the runs use, not just from the loaded
  // modules.
  static inline QStringList Set;
};

TEST_F(ReportRun, EveryRunStartsWithTheLibraryNilAtZero) {
  DuzoHooks().ModuleFactory = [](QIODevice* stream, TDuzoProjectItem*, TDuzoProjectItem*) {
    return std::unique_ptr<TDuzoModule>(new LibraryModule(QString::fromLatin1(stream->readAll())));
  };
  QBuffer section;
  section.open(QIODevice::ReadWrite);
  TStreamHelper writer(section);
  // The section holds the number of modules, then for each one its name and a block with its
  // stream. Here the block repeats the name, which is what the factory reads.
  writer.WriteIndex(2);
  for (const QByteArray name : {"SYSFUNC", "OTHER"}) {
    writer.WriteString(QString::fromLatin1(name));
    writer.StartWriteBlock();
    writer.WriteBytes(name);
    writer.FinishWriteBlock();
  }
  section.seek(0);
  TStreamHelper reader(section);
  Project->ModuleManager()->LoadModules(reader);
  AddText(Report->FirstPage(), "A");
  Run();
  Run();
  DuzoHooks().ModuleFactory = nullptr;
  // One entry for each run and none for OTHER: the variable is set in the library module alone.
  EXPECT_EQ(LibraryModule::Set, QStringList({"SYSFUNC.nil=0", "SYSFUNC.nil=0"}));
}

} // namespace
} // namespace qx
