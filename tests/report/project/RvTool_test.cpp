/*
 * Exercises the broadcasters that pass project and module events on to registered editors. A
 * broadcaster lists an editor only if it has the matching interface, delivers events in order of
 * registration and combines votes with AND. RegisterEventHandlers creates the global broadcasters
 * through CreateEventHandlerHook, so without a hook they stay null. The project editors here can
 * write what they hear to a list, which the tests compare.
 */
#include "report/project/RvToolEvents.h"

#include "report/project/RvProjMan.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// An editor that hears project events, answers votes as told and records what it heard.
class ProjectEditor : public TDuzoEditorOf<IDuzoProjectEvents> {
public:
  explicit ProjectEditor(bool answer, QStringList* heard = nullptr) : Answer(answer), Heard(heard) {}
  void AfterProjectOpen() override { Note("open"); }
  // The comma expression notes the call first and then returns the vote. The other two votes are
  // returned without a note.
  bool BeforeProjectClose() override { return Note("close"), Answer; }
  bool BeforeNewProject() override { return Answer; }
  void AfterNewProject() override {}
  bool BeforeProjectSave() override { return Answer; }
  void AfterProjectSave() override {}
  void PrepareViewChange(bool newProject) override { Note(newProject ? "prepare new" : "prepare"); }
  void AfterViewChange(bool) override { Note("after"); }
  // Public so that a test can change the vote after the editor has been registered.
  bool Answer;

private:
  // Puts the vote in front as 1 or 0, which tells two editors apart in a shared list: a yes voter
  // logs "1 close". Without a list nothing is recorded.
  void Note(const char* what) {
    if (Heard) *Heard << QString::number(Answer) + QLatin1Char(' ') + QLatin1String(what);
  }
  QStringList* Heard;
};

// Ignores its events; it serves to be left out by a project broadcaster and listed by a module
// broadcaster.
class ModuleEditor : public TDuzoEditorOf<IDuzoModuleEvents> {
public:
  void CompileStatus(TDuzoModule*) override {}
  void CompileError(TDuzoCompileStatus*) override {}
  void CompileSuccess() override {}
};

TEST(DesignerHooks, AnEditorIsListedOnceAndOnlyByBroadcastersOfItsInterfaces) {
  TDuzoProjectEventHandler projectEvents;
  TDuzoModuleEventHandler moduleEvents;
  ProjectEditor project(true);
  ModuleEditor module;
  projectEvents.AddEditor(&module);
  projectEvents.AddEditor(&project);
  projectEvents.AddEditor(&project);
  moduleEvents.AddEditor(&module);
  EXPECT_EQ(projectEvents.EditorList(), std::vector<TDuzoProjectEditor*>({&project}));
  EXPECT_EQ(moduleEvents.EditorList(), std::vector<TDuzoProjectEditor*>({&module}));
}

TEST(DesignerHooks, EveryEditorHearsAnEventAndVotesCombineByAnd) {
  TDuzoProjectEventHandler events;
  EXPECT_TRUE(events.BeforeProjectClose()); // nobody objects
  QStringList heard;
  ProjectEditor yes(true, &heard), no(false, &heard);
  events.AddEditor(&yes);
  events.AddEditor(&no);
  EXPECT_FALSE(events.BeforeProjectClose());
  events.PrepareViewChange(true);
  events.AfterProjectOpen();
  EXPECT_EQ(heard, QStringList({"1 close", "0 close", "1 prepare new", "0 prepare new", "1 open", "0 open"}));
  // The vote is asked anew at each call, so the changed answer counts without registering the
  // editor again.
  no.Answer = true;
  EXPECT_TRUE(events.BeforeProjectClose());
}

TEST(DesignerHooks, BroadcastersExistOnlyWhenADesignerMakesThem) {
  RegisterEventHandlers();
  EXPECT_FALSE(ProjectEvents);
  EXPECT_FALSE(ModuleEvents);
  QStringList asked;
  CreateEventHandlerHook = [&](const QString& className) -> std::unique_ptr<TDuzoEventHandler> {
    asked << className;
    // A null answer leaves that broadcaster out, so ModuleEvents stays empty although its class
    // was asked for.
    if (className == "TDuzoProjectEventHandler") return std::make_unique<TDuzoProjectEventHandler>();
    return nullptr;
  };
  RegisterEventHandlers();
  // The hook holds a reference to the local list, so it must not outlive this test.
  CreateEventHandlerHook = nullptr;
  EXPECT_EQ(asked, QStringList({"TDuzoProjectEventHandler", "TDuzoProjectItemEventHandler",
                                "TDuzoReportActionEventHandler", "TDuzoPageDesignerEventHandler",
                                "TDuzoPropertyPanelEventHandler", "TDuzoApplicationEventHandler",
                                "TDuzoModuleEventHandler"}));
  ASSERT_TRUE(ProjectEvents);
  EXPECT_FALSE(ModuleEvents);

  // Unloading a report's page is the one event the library raises itself.
  QStringList heard;
  ProjectEditor editor(true, &heard);
  ProjectEvents->AddEditor(&editor);
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->New();
  TDuzoReport* report = project->ActiveReport();
  report->UnloadPage(report->FirstPage());
  EXPECT_EQ(heard, QStringList({"1 prepare", "1 after"}));
  // The broadcaster is global and still points to the local editor; resetting it keeps later
  // events from reaching a destroyed object.
  ProjectEvents.reset();
}

} // namespace
} // namespace qx
