/*
 * Drives the report component classes through small object trees and compares the resulting
 * geometry, names, print events, order and locks with fixed values. Tests on the fixture start
 * from a fresh project that owns one page, and put text and box controls under that page. Owner
 * and parent are separate links: the constructor argument names the owner, SetParent the place in
 * the tree. Hooks and the project manager are process-wide, so a test that installs them also
 * clears them before it ends.
 */
#include "report/project/RvClass.h"

#include "ProjectFixture.h"

#include "report/project/RvDefine.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::RecordingModule;
using test::TestBox;
using test::TestProject;
using test::TestText;

// Members are built in declaration order, so Project exists before Page takes it as owner. The
// constructor body, and with it the class registration, runs after both.
struct PageFixture : ::testing::Test {
  PageFixture() { test::RegisterTestClasses(); }
  TestProject Project{nullptr};
  TDuzoPage* Page = new TDuzoPage(&Project);
};

TEST_F(PageFixture, AnchoredChildrenFollowTheirParentsNewSize) {
  auto* box = new TestBox(Page);
  box->SetParent(Page);
  box->SetWidth(2);
  auto* resize = new TestText(Page);
  resize->SetParent(box);
  resize->SetAnchor(anhResize);
  resize->SetLeft(0.5);
  resize->SetWidth(1);
  auto* spread = new TestText(Page);
  spread->SetParent(box);
  spread->SetAnchor(anhSpread);
  spread->SetLeft(0.5);
  spread->SetWidth(1);

  // The box doubles from 2 to 4. The resize anchor scales position and width with it (0.5 to 1, 1
  // to 2); the spread anchor keeps the width at 1 and leaves equal space on both sides, (4 - 1) /
  // 2 = 1.5, as it was 0.5 on both sides before.
  box->SetWidth(4);
  EXPECT_DOUBLE_EQ(resize->GetLeft(), 1);
  EXPECT_DOUBLE_EQ(resize->GetWidth(), 2);
  EXPECT_DOUBLE_EQ(spread->GetLeft(), 1.5);
  EXPECT_DOUBLE_EQ(spread->GetWidth(), 1);
}

TEST_F(PageFixture, RightAndBottomAnchorsKeepTheEdgeExceptWhileLoading) {
  TestText text(Page);
  // One number carries both anchors: the vertical one times 16 plus the horizontal one.
  text.SetAnchor(anvBottom * 16 + anhRight);
  text.SetLeft(2);
  text.SetTop(3);
  text.SetWidth(1); // from 0: the right edge stays at 2
  // The bottom edge at 3 stays in the same way, so the top goes from 3 to 2.
  text.SetHeight(1);
  EXPECT_DOUBLE_EQ(text.GetLeft(), 1);
  EXPECT_DOUBLE_EQ(text.GetTop(), 2);
  // While loading the stored position is already right; neither axis moves it again.
  text.SetStyleFlag(rcsLoading, true);
  // Without the loading flag this growth by 1 would pull left to 0 and top to 1.
  text.SetWidth(2);
  text.SetHeight(2);
  EXPECT_DOUBLE_EQ(text.GetLeft(), 1);
  EXPECT_DOUBLE_EQ(text.GetTop(), 2);
}

TEST_F(PageFixture, PaperSizesAndOrientation) {
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 8.5);
  EXPECT_DOUBLE_EQ(Page->PageHeight(), 11);
  EXPECT_EQ(Page->PaperSize(), -1);
  EXPECT_EQ(Page->Orientation(), poDefault);

  // Landscape exchanges the two sides, so the 11 inch height becomes the width.
  Page->SetOrientation(poLandScape);
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 11);
  // A paper chosen while the page is landscape is turned at once: its 297 mm side becomes the
  // width. Sizes are held in inches, hence the division by 25.4.
  Page->SetPaperSize(9);
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 297 / 25.4);
  EXPECT_DOUBLE_EQ(Page->PageHeight(), 210 / 25.4);

  Page->SetOrientation(poPortrait); // from landscape: swapped back
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 210 / 25.4);
  Page->SetOrientation(poDefault); // portrait to default: no swap
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 210 / 25.4);

  Page->SetPaperSize(38);
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 3.626);
  Page->SetPaperSize(9999); // not in the table: only the code changes
  EXPECT_EQ(Page->PaperSize(), 9999);
  EXPECT_DOUBLE_EQ(Page->PageWidth(), 3.626);
  Page->SetPageWidth(0); // ignored
  // A width set by hand replaces the paper code as well, here 9999 by 256.
  Page->SetPageWidth(5);
  EXPECT_EQ(Page->PaperSize(), 256);

  Page->PrepareSize(5, 5);
  EXPECT_DOUBLE_EQ(Page->PageHeight(), 5);
}

TEST_F(PageFixture, PrintEventsFireOncePerOutermostPassAndAlsoForControlsThatDoNotPrint) {
  auto* report = new TDuzoPage(&Project);
  auto module = std::make_unique<RecordingModule>();
  // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It stays
  // usable as long as the report holds the module.
  RecordingModule* runs = module.get();
  report->SetModule(std::move(module));
  // The events reach the recording module through their ModuleOwner, and the position is what ends
  // up in Runs, so 1 stands for before and 2 for after.
  const auto event = [&](int position) {
    auto* e = new TDuzoSimpleEvent;
    e->ModuleOwner = report;
    e->Position = position;
    return e;
  };
  auto* text = new TestText(Page);
  text->SetParent(Page);
  text->SetOnBeforePrint(event(1));
  text->SetOnAfterPrint(event(2));

  text->BeforePrint(nullptr);
  text->BeforePrint(nullptr); // nested: no second event
  // Two BeforePrint calls opened two levels. This call closes the inner one without an event; the
  // next closes the outer one and adds the 2.
  text->AfterPrint();
  EXPECT_EQ(runs->Runs, (std::vector<int>{1}));
  text->AfterPrint();
  EXPECT_EQ(runs->Runs, (std::vector<int>{1, 2}));
  EXPECT_EQ(runs->Params, 2); // Self only

  // A hidden control does not print, yet closes its pass, so its events fire on every page.
  text->SetVisible(false);
  // Each page adds one pair 1, 2 to the pair already recorded, which gives six entries. Printed
  // stays 0, since the hidden text takes part in the pass without printing.
  for (int page = 0; page < 2; ++page) Page->Print(nullptr);
  EXPECT_EQ(runs->Runs, (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(text->PrintDepth(), 0);
  EXPECT_EQ(text->Printed, 0);
  text->SetVisible(true);
  Page->Print(nullptr);
  EXPECT_EQ(text->Printed, 1);
  // A page that does not print closes its own pass too.
  Page->SetVisible(false);
  Page->Print(nullptr);
  EXPECT_EQ(Page->PrintDepth(), 0);
}

TEST_F(PageFixture, NamesAreUniquePerOwnerAndReservedWordsAreIgnored) {
  auto* a = new TestText(Page);
  a->SetName("Text1");
  auto* b = new TestText(Page);
  // Names are compared without regard to case, so TEXT1 collides with Text1. A leading digit fails
  // with the same exception type.
  EXPECT_THROW(b->SetName("TEXT1"), EComponentError);
  EXPECT_THROW(b->SetName("1Text"), EComponentError);
  b->SetName("Text2");
  // A reserved word raises nothing, unlike the two failures above; the call leaves the old name in
  // place.
  b->SetName("end");
  b->SetName("Var");
  EXPECT_EQ(b->Name(), "Text2");
  EXPECT_EQ(Page->FindOwned("text2"), b);
  // Deleting a component also takes it off its owner's list. Otherwise the lookup below would
  // return a dangling pointer.
  delete b;
  EXPECT_EQ(Page->FindOwned("Text2"), nullptr);
  EXPECT_EQ(Page->FindOwned("TEXT1"), a);
  // A project item's full name follows its name while the two are equal.
  Page->SetName("Page1");
  Page->SetFullName("Page1");
  Page->SetName("Page2");
  EXPECT_EQ(Page->FullName(), "Page2");
}

TEST_F(PageFixture, ChildrenGoOnlyIntoContainers) {
  // Controls on the stack are destroyed at the end of the test body, so they leave the page while
  // the fixture still exists.
  TestText text(Page);
  TestText other(Page);
  try {
    other.SetParent(&text);
    FAIL() << "no error";
  } catch (const EDuzoClass& e) {
    EXPECT_EQ(e.message(), "Class cannot accept children classes: \"TTestText\"");
  }
}

TEST(RvClassRegistration, ModulesAndGroups) {
  test::RegisterTestClasses();
  EXPECT_EQ(FindClassModule("TDuzoPage"), "RvClass");
  // The class already has a module, and the first registration wins: a second one under another
  // name does not move it.
  RegisterClassModules("Other", {&TestText::StaticClass()});
  EXPECT_EQ(FindClassModule("TTestText"), "TestModule");
  // The answer need not be the class's own name: TDuzoDataObject answers with TDuzoProjectItem.
  EXPECT_EQ(FindRegisteredClassName(TDuzoDataObject::StaticClass()), "TDuzoProjectItem");

  std::vector<int> order;
  AddGroupProc("GroupA", [&] { order.push_back(1); });
  AddGroupProc("GROUPB", [&] { order.push_back(2); });
  // Group names match without regard to case, and the procedure of the other group does not run.
  RunGroupProcs("groupb");
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(PageFixture, EventDeclarationNamesTheOwnerAndItsRegisteredClass) {
  TestText text(Page);
  text.SetName("Text1");
  TDuzoStringEvent event;
  event.Owner = &text;
  event.Name = "OnGetText";
  // The function name joins the owner's name and the event's name with an underscore, so both must
  // be set before the declaration is asked for. Self gets the registered class name, TTestText,
  // not the C++ name.
  EXPECT_EQ(event.GetDeclaration(),
            "\r\n{ Event for Text1.OnGetText }\r\n\r\nfunction Text1_OnGetText(Self: TTestText; var Value: string);");
  EXPECT_EQ(event.GetFooter(), "end Text1_OnGetText;");
  event.Execute(); // no module: nothing happens
}

// A component that records what it hears.
class Listener : public TestText {
public:
  using TestText::TestText;
  // The message arrives untyped. The cast holds only when the caller passed the address of a
  // QString, as the test below does.
  void Hear(TDuzoComponent* speaker, void* message) {
    Heard.push_back(speaker->Name() + ":" + *static_cast<QString*>(message));
  }
  std::vector<QString> Heard;
};

TEST_F(PageFixture, ListenersAreCalledInOrderAndRemovedFromTheEnd) {
  auto* a = new Listener(Page);
  auto* b = new Listener(Page);
  auto* speaker = new TestText(Page);
  speaker->SetName("Band1");
  // The cast turns a Listener member into one of the base type that the list stores. Calling it is
  // valid only on an object that really is a Listener, so the list must not pair it with another
  // component.
  const auto hear = static_cast<TDuzoListenProc>(&Listener::Hear);
  TDuzoMethodList list;
  list.AddMethod({hear, a});
  list.AddMethod({hear, b});
  list.AddMethod({hear, a});
  QString message = "row";
  speaker->CallListeners(&list, &message);
  EXPECT_EQ(a->Heard, (std::vector<QString>{"Band1:row", "Band1:row"}));
  EXPECT_EQ(b->Heard, (std::vector<QString>{"Band1:row"}));

  // The list is a, b, a. Removal searches from the end, so a, b remains, and the first entry keeps
  // its place.
  list.RemoveMethod({hear, a}); // only the later entry goes
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].Data, a);
  // Replacing turns a, b into b, b. RemoveObject then has to take out both entries, not just the
  // last, to reach a count of 0.
  list.ReplaceObject(a, b);
  EXPECT_EQ(list[0].Data, b);
  list.RemoveObject(b);
  EXPECT_EQ(list.Count(), 0);
  speaker->CallListeners(nullptr, &message); // no list: nothing
  EXPECT_FALSE(speaker->Habla("CalcNewData"));
}

TEST_F(PageFixture, CreateChildNamesPlacesAndAnnouncesTheNewComponent) {
  std::vector<TDuzoComponent*> added;
  // The hook refers to a local vector, so it has to be cleared before the test returns.
  DuzoHooks().ComponentAdded = [&](TDuzoComponent* c) { added.push_back(c); };
  const TDuzoClassInfo& text = TestText::StaticClass();
  // The numbers are left, top, width and height. An empty name asks for a generated one: the class
  // name without its leading T, plus the first free number.
  TDuzoComponent* first = Page->CreateChild(text, "", 1, 2, 0, 0);
  TDuzoComponent* wanted = Page->CreateChild(text, "Total", 0, 0, 3, 0.5);
  // This name differs from Total only in case, so it counts as taken. The call does not fail but
  // falls back to a generated name.
  TDuzoComponent* taken = Page->CreateChild(text, "total", 0, 0, 0, 0);
  auto* box = dynamic_cast<TestBox*>(Page->CreateChild(TestBox::StaticClass(), "", 0, 0, 4, 4));
  ASSERT_TRUE(box);
  // The box becomes the parent, but the page stays the owner, because names must be unique within
  // the owner.
  TDuzoComponent* inner = box->CreateChild(text, "", 0, 0, 0, 0);
  TDuzoComponent* page = Project.CreateChild(TDuzoPage::StaticClass(), "", 0, 0, 0, 0);
  DuzoHooks().ComponentAdded = nullptr;

  EXPECT_EQ(first->Name(), "TestText1");
  EXPECT_EQ(wanted->Name(), "Total");
  EXPECT_EQ(taken->Name(), "TestText2");
  EXPECT_EQ(inner->Name(), "TestText3"); // named among the page's components
  EXPECT_EQ(page->Name(), "Page1");      // "T" and then "Duzo" left out
  EXPECT_EQ(inner->Owner(), Page);
  EXPECT_EQ(inner->Parent(), box);
  EXPECT_EQ(page->Parent(), &Project);
  const auto* control = dynamic_cast<TDuzoControl*>(first);
  EXPECT_DOUBLE_EQ(control->GetLeft(), 1);
  EXPECT_DOUBLE_EQ(control->GetTop(), 2);
  EXPECT_DOUBLE_EQ(dynamic_cast<TDuzoControl*>(wanted)->GetWidth(), 3);
  EXPECT_EQ(added, (std::vector<TDuzoComponent*>{first, wanted, taken, box, inner, page}));

  // A control that holds no children refuses one, and nothing is left behind.
  const int owned = Page->ComponentCount();
  EXPECT_THROW(first->CreateChild(text, "", 0, 0, 0, 0), EDuzoClass);
  EXPECT_EQ(Page->ComponentCount(), owned);
  // TestText1 to TestText3 are in use, so 4 is next; the refused creation above has used up no
  // number.
  EXPECT_EQ(Project.GetUniqueName("TestText", *Page, false), "TestText4");
}

TEST_F(PageFixture, ZOrderMovesAndLocks) {
  auto* box = new TestBox(Page);
  box->SetParent(Page);
  std::vector<TestText*> texts;
  for (const char* name : {"A", "B", "C"}) {
    texts.push_back(new TestText(Page));
    texts.back()->SetName(name);
    texts.back()->SetParent(box);
  }
  // Lists the names from back to front: child 0 lies at the back, the last child in front.
  const auto order = [&] {
    QString names;
    for (int i = 0; i < box->GetChildCount(); ++i) names += box->GetChild(i)->Name();
    return names;
  };
  texts[0]->MoveForward();
  EXPECT_EQ(order(), "BAC");
  texts[0]->BringToFront();
  EXPECT_EQ(order(), "BCA");
  texts[0]->MoveBehind();
  EXPECT_EQ(order(), "BAC");
  texts[2]->SendToBack();
  EXPECT_EQ(order(), "CBA");
  texts[2]->MoveBehind(); // already first: stays
  EXPECT_EQ(order(), "CBA");
  TestText loose(Page);
  loose.BringToFront(); // no parent: nothing

  EXPECT_EQ(texts[0]->GetLocker(), nullptr);
  box->SetDevLocked(true);
  // The text has a lock of its own, yet GetLocker answers with the box above it. IsLocker is true
  // for the control that GetLocker names, so it holds for the box and not for this text.
  texts[1]->SetLocked(true);
  EXPECT_TRUE(texts[0]->IsLocked());
  EXPECT_FALSE(texts[1]->IsLocker()); // its box is locked already
  EXPECT_TRUE(box->IsLocker());
  EXPECT_EQ(texts[1]->GetLocker(), box);
  EXPECT_FALSE(Page->IsLocked());
}

TEST_F(PageFixture, ControlsWithoutAnAttributeAnswerTheNeutralValue) {
  TestBox box(Page);
  // The setters accept a value the box has no place for and drop it: the width of 3 set below
  // still reads back as -1.
  box.SetForeColor(clRed);
  box.SetLineWidth(3);
  EXPECT_EQ(box.GetForeColor(), 536870911);
  EXPECT_EQ(box.GetBackColor(), clNone);
  EXPECT_EQ(box.GetFillStyle(), fsNone);
  EXPECT_EQ(box.GetLineWidth(), -1.0);
  EXPECT_EQ(box.GetLineWidthType(), wtPixels);
  EXPECT_EQ(box.GetLineStyle(), TPenStyle::psSolid);
  EXPECT_EQ(box.GetFontJustify(), pjLeft);
  EXPECT_EQ(box.GetFontAttr(faAll), nullptr);
  EXPECT_EQ(box.GetText(), "");
}

TEST_F(PageFixture, HooksReceiveTheirCallsAndAreInertWithoutThem) {
  TDuzoCompileStatus status;
  status.ErrorMsg = "Unknown identifier";
  try {
    // With no hook installed, a status with an error message becomes an exception carrying that
    // text. A null status raises nothing.
    ReportCompileStatus(&status);
    FAIL() << "no error";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Unknown identifier");
  }
  ReportCompileStatus(nullptr);
  RegisterExternalProc(nullptr, "PRINTXY", "RvCsStd"); // nothing installed: nothing happens
  RegisterDataObjectClass("Direct Data View", TDuzoPage::StaticClass());
  ProjectChangeReference(Page, nullptr);

  QStringList calls;
  DuzoHooks().CompileStatus = [&](TDuzoCompileStatus* s) { calls << (s ? s->ErrorMsg : "none"); };
  DuzoHooks().ExternalProc = [&](TDuzoNativeFunction, const QString& name, const QString& module) {
    calls << name + "@" + module;
  };
  DuzoHooks().DataObjectClass = [&](const QString& description, const TDuzoClassInfo& info) {
    calls << description + "=" + info.Name;
  };
  // The same status no longer throws, because the installed hook takes the call instead.
  ReportCompileStatus(&status);
  RegisterExternalProc(nullptr, "PRINTXY", "RvCsStd");
  RegisterDataObjectClass("Direct Data View", TDuzoPage::StaticClass());
  DuzoHooks().CompileStatus = nullptr;
  DuzoHooks().ExternalProc = nullptr;
  DuzoHooks().DataObjectClass = nullptr;
  EXPECT_EQ(calls, (QStringList{"Unknown identifier", "PRINTXY@RvCsStd", "Direct Data View=TDuzoPage"}));

  // A designed project hears of references that change.
  Page->SetParent(&Project);
  // The page refers to itself, so replacing references to it by null must clear its own link. The
  // project has to be the page's parent and the current project manager for the change to reach
  // it.
  Page->SetGotoPage(Page);
  ProjectManager = &Project;
  ProjectChangeReference(Page, nullptr);
  ProjectManager = nullptr;
  EXPECT_EQ(Page->GotoPage(), nullptr);
}

} // namespace
} // namespace qx
