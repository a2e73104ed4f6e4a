/*
 * Builds the class records through which the model describes and creates the fixture classes. Each
 * record is a static inside its StaticClass function, so it is built on first use and keeps one
 * address until the program ends. A record names its parent by calling the parent's StaticClass,
 * which puts the parent's construction first whatever order the tests ask in. RegisterTestClasses
 * then hands the records to the registry.
 */
#include "ProjectFixture.h"

#include <QIODevice>

namespace qx::test {

namespace {
using K = TTypeKindInfo;
// Passed by address into a record that lasts until the program ends, hence a list with static
// lifetime.
const QStringList StyleNames = {"fsBold", "fsItalic", "fsUnderline"};
} // namespace

const TDuzoClassInfo& TestProject::StaticClass() {
  static const TDuzoClassInfo info{"TTestProject", &TDuzoProjectItem::StaticClass(), {},
                                   [](TComponent* o) -> TPublished* { return new TestProject(o); }};
  return info;
}

const TDuzoClassInfo& TestReport::StaticClass() {
  static const TDuzoClassInfo info{"TTestReport", &TDuzoProjectItem::StaticClass(), {},
                                   [](TComponent* o) -> TPublished* { return new TestReport(o); }};
  return info;
}

const TDuzoClassInfo& TestItem::StaticClass() {
  using C = TestItem;
  // No parent record is named, and the factory drops the owner it is given, because a TestItem is
  // not a component and is built without arguments.
  static const TDuzoClassInfo info{"TTestItem",
                                   nullptr,
                                   {prop::Make("Caption", K::UnicodeString, &C::GetCaption, &C::SetCaption),
                                    prop::Make("Size", K::Integer, &C::GetSize, &C::SetSize, 0)},
                                   [](TComponent*) -> TPublished* { return new TestItem; }};
  return info;
}

// The cast on the address yields null for a source of another class, which is then left to the
// base class; a TestItem source has both its fields copied.
void TestItem::Assign(const TPublished& source) {
  const auto* item = dynamic_cast<const TestItem*>(&source);
  if (!item) return TPublished::Assign(source);
  Caption = item->Caption;
  Size = item->Size;
}

const TDuzoClassInfo& TestText::StaticClass() {
  using C = TestText;
  static const TDuzoClassInfo info{
      "TTestText", &TDuzoControl::StaticClass(),
      {prop::Make("Text", K::UnicodeString, &C::GetText, &C::SetText),
       prop::Make("Count", K::Integer, &C::GetCount, &C::SetCount, 0),
       prop::Make("Styles", K::Set, &C::GetStyles, &C::SetStyles, 0, &StyleNames),
       prop::Make("Scale", K::Float, &C::GetScale, &C::SetScale),
       prop::Make("Link", K::Class, &C::GetLink, &C::SetLink, 0, nullptr, &TDuzoControl::StaticClass),
       prop::Make("OnGetText", K::Class, &C::GetOnGetText, &C::SetOnGetText, std::nullopt, nullptr,
                  &TDuzoStringEvent::StaticClass),
       prop::Make("Items", K::Class, &C::GetItems, &C::SetItems, std::nullopt, nullptr,
                  &TDuzoPersistentList::StaticClass)},
      [](TComponent* o) -> TPublished* { return new TestText(o); }};
  return info;
}

const TDuzoClassInfo& TestBox::StaticClass() {
  static const TDuzoClassInfo info{"TTestBox", &TDuzoContainerControl::StaticClass(), {},
                                   [](TComponent* o) -> TPublished* { return new TestBox(o); }};
  return info;
}

const TDuzoClassInfo& TestTopBox::StaticClass() {
  static const TDuzoClassInfo info{"TTestTopBox", &TestBox::StaticClass(), {},
                                   [](TComponent* o) -> TPublished* { return new TestTopBox(o); }};
  return info;
}

// The explicit length of 3 keeps the literal's closing zero out of the stream.
void RecordingModule::SaveToStream(QIODevice& stream) { stream.write("MOD", 3); }

void RegisterTestClasses() {
  // Initialising the static runs the lambda on the first call and skips it on later ones, so every
  // test can call this without registering a class twice.
  static const bool done = [] {
    RunGroupProcs(QStringLiteral("RVCL"));
    RegisterDuzoComponents(QStringLiteral("Test"), QStringLiteral("Test"), QStringLiteral("TestModule"),
                           {&TestProject::StaticClass(), &TestReport::StaticClass(), &TestText::StaticClass(),
                            &TestBox::StaticClass(), &TestTopBox::StaticClass()});
    // TestItem is no component, so it goes to the class registry directly instead of through the
    // component list above.
    DuzoClassRegistry().Register(TestItem::StaticClass());
    return true;
  }();
  (void)done;
}

} // namespace qx::test
