#include "report/project/RvFiler.h"

#include "FilerFixture.h"
#include "ProjectFixture.h"

#include "report/project/RvClass.h"
#include "report/project/RvDefine.h"

#include "platform/ui/TestDriver.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::TestBox;
using test::TestProject;
using test::TestText;

using test::ReadTree;
using test::WriteTree;

// The bytes of one text control's properties as the writer stores them.
QByteArray PropertyBytes(TestText& text) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TStreamHelper helper(buffer);
  TDuzoWriter writer(helper);
  for (const TPropInfo* p : text.ClassInfo().AllProperties())
    if (p->Name == "Count" || p->Name == "Scale" || p->Name == "Text") writer.WriteProperty(text, *p);
  return buffer.data();
}

QByteArray Str(const char* s) { return QByteArray(1, char(qstrlen(s))) + s; }

struct FilerFixture : ::testing::Test {
  FilerFixture() { test::RegisterTestClasses(); }
  TestDriver Driver;
  TestProject Project{nullptr};
};

TEST_F(FilerFixture, ValuesTakeTheirTags) {
  TestText text(&Project);
  text.Scale = 8.5;
  EXPECT_EQ(PropertyBytes(text), Str("Scale") + QByteArray::fromHex("05 00000000000000 88 02 40"));
  text.Scale = 1.0; // equal to its default, still written
  EXPECT_TRUE(PropertyBytes(text).endsWith(QByteArray::fromHex("80 ff 3f")));

  const struct {
    std::int64_t Value;
    std::uint8_t Tag;
  } cases[] = {{268435455, 1}, {268435456, 3}, {-268435455, 2}, {-268435456, 3}, {-2147483648LL, 3}};
  for (const auto& c : cases) {
    text.Count = c.Value;
    const QByteArray bytes = PropertyBytes(text);
    EXPECT_EQ(std::uint8_t(bytes[Str("Count").size()]), c.Tag) << c.Value;
    TestText back(&Project);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TStreamHelper helper(buffer);
    TDuzoReader reader(helper);
    ASSERT_EQ(helper.ReadString(), "Count");
    reader.ReadProperty(&back, back.ClassInfo().FindProperty("Count"));
    EXPECT_EQ(back.Count, c.Value);
  }
  // An integer at its default and an empty string are not written.
  text.Count = 0;
  text.Text.clear();
  EXPECT_EQ(PropertyBytes(text), Str("Scale") + QByteArray::fromHex("05 00000000000000 80 ff 3f"));
}

// A page holding every control kind of the model: containers, texts with every property
// kind, a mirror, an event and references in both directions.
TDuzoPage* BuildPage(TestProject& project) {
  auto* page = new TDuzoPage(&project);
  page->SetName("Page1");
  page->SetPaperSize(1);
  page->SetWasteFit(true);
  page->Parameters()->Lines = QStringList{"A=1", "B=\u03a9"};
  auto* box = new TestBox(page);
  box->SetParent(page);
  box->SetName("Box1");
  box->SetBoundsRect({1, 1, 5, 3});
  auto* first = new TestText(page);
  first->SetParent(box);
  first->SetName("Text1");
  first->SetBoundsRect({0.25, 0.5, 2, 1});
  first->Text = "Report1";
  first->Count = -7;
  first->Styles = 5;
  first->SetAnchor(0x14);
  first->SetDisplayOn(doPrinterOnly);
  auto* event = new TDuzoStringEvent;
  event->Body = "Value := 'x';";
  event->Name = "OnGetText";
  event->Owner = first;
  first->SetOnGetText(event);
  for (const char* caption : {"One", "Two"}) {
    auto* item = new test::TestItem;
    item->Caption = caption;
    item->Size = qstrlen(caption) * 100;
    first->Items.Add(item);
  }
  auto* second = new TestText(page);
  second->SetParent(page);
  second->SetName("Text2");
  second->SetMirror(first);
  first->Link = second; // a reference to a component written later
  second->Link = first;
  page->SetGotoPage(page);
  return page;
}

TEST_F(FilerFixture, WriteReadWriteIsByteIdenticalAndForwardReferencesResolve) {
  TDuzoPage* page = BuildPage(Project);
  const QByteArray first = WriteTree(*page);

  TestProject other(nullptr);
  auto* copy = new TDuzoPage(&other);
  EXPECT_EQ(ReadTree(first, *copy), 0);
  EXPECT_EQ(WriteTree(*copy), first);
  EXPECT_EQ(other.ForwardRefCount(), 0);

  auto* text1 = dynamic_cast<TestText*>(copy->FindOwned("Text1"));
  auto* text2 = dynamic_cast<TestText*>(copy->FindOwned("Text2"));
  ASSERT_TRUE(text1 && text2);
  EXPECT_EQ(text1->Link, text2);
  EXPECT_EQ(text2->Link, text1);
  EXPECT_EQ(text2->Mirror(), text1);
  EXPECT_EQ(text1->Parent()->Name(), "Box1");
  EXPECT_EQ(text1->Styles, 5);
  EXPECT_EQ(text1->DisplayOn(), doPrinterOnly);
  ASSERT_TRUE(text1->GetOnGetText());
  EXPECT_EQ(text1->GetOnGetText()->Owner, text1);
  EXPECT_EQ(text1->GetOnGetText()->Body, "Value := 'x';");
  EXPECT_EQ(copy->Parameters()->Lines, (QStringList{"A=1", "B=\u03a9"}));
  EXPECT_EQ(copy->GotoPage(), copy);
  EXPECT_TRUE(Driver.Boxes.empty());
  // The object list came back item by item, and the mirror holds copies of the items.
  for (const TestText* text : {text1, text2}) {
    ASSERT_EQ(text->Items.Count(), 2);
    auto* item = dynamic_cast<test::TestItem*>(text->Items.Item(1));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption, "Two");
    EXPECT_EQ(item->Size, 300);
  }
  EXPECT_NE(text2->Items.Item(0), text1->Items.Item(0));
}

TEST_F(FilerFixture, AnObjectListItemOfAnUnregisteredClassRaises) {
  TDuzoPage* page = BuildPage(Project);
  QByteArray data = WriteTree(*page);
  data.replace(Str("TTestItem"), Str("TNoneItem"));
  TestProject other(nullptr);
  auto* copy = new TDuzoPage(&other);
  try {
    ReadTree(data, *copy);
    FAIL() << "no error";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.message(), "Class TNoneItem not found");
  }
}

TEST_F(FilerFixture, UnknownAndRefusedClassesAreSkippedWithTheirSubtrees) {
  TDuzoPage* page = BuildPage(Project);
  auto* top = new test::TestTopBox(page);
  top->SetParent(page);
  top->SetName("Top1");
  auto* inner = new TestText(page);
  inner->SetParent(top);
  inner->SetName("Inner1");
  QByteArray data = WriteTree(*page);
  // Rename the first text's class to one nobody registered (same length keeps the bytes).
  data.replace(Str("TTestText") + Str("Text1"), Str("TUnkoText") + Str("Text1"));

  TestProject other(nullptr);
  auto* copy = new TDuzoPage(&other);
  EXPECT_EQ(ReadTree(data, *copy), 0);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Unknown class \"TUnkoText\" found.  You will need to include the unit containing "
                                  "this component to your uses clause.");
  EXPECT_EQ(copy->FindOwned("Text1"), nullptr);
  ASSERT_TRUE(copy->FindOwned("Text2"));
  EXPECT_EQ(dynamic_cast<TestText*>(copy->FindOwned("Text2"))->Link, nullptr); // never resolved
  EXPECT_TRUE(copy->FindOwned("Inner1"));

  // The same top box inside a box is refused quietly, with its child.
  auto* box2 = new TestBox(page);
  box2->SetParent(page);
  top->SetParent(box2);
  TestProject third(nullptr);
  auto* again = new TDuzoPage(&third);
  EXPECT_EQ(ReadTree(WriteTree(*page), *again), 0);
  EXPECT_EQ(again->FindOwned("Top1"), nullptr);
  EXPECT_EQ(again->FindOwned("Inner1"), nullptr);
  EXPECT_EQ(Driver.Boxes.size(), 1u);
}

TEST_F(FilerFixture, ARecordOfAnotherClassIsReadToItsEndAndDropped) {
  TDuzoPage* page = BuildPage(Project);
  const QByteArray data = WriteTree(*page) + "tail";
  TestBox box(&Project);
  box.SetName("Mine");
  EXPECT_EQ(ReadTree(data, box), 4); // only the bytes after the record are left
  EXPECT_EQ(box.Name(), "Mine");
  EXPECT_EQ(box.GetChildCount(), 0);
}

TEST_F(FilerFixture, DamagedRecordsRaiseInsteadOfReadingPastTheEnd) {
  const QByteArray data = WriteTree(*BuildPage(Project));
  for (qsizetype cut = 0; cut < data.size(); cut += 7) {
    TestProject other(nullptr);
    auto* copy = new TDuzoPage(&other);
    EXPECT_THROW(ReadTree(data.left(cut), *copy), Exception) << cut;
  }
  // Objects of an unknown property nested in one another: a few levels read, a hundred are
  // refused as damage.
  const auto nested = [](int levels) {
    QByteArray record = QByteArray(1, 0) + Str("TDuzoPage") + Str("Page1") + QByteArray(1, 8);
    for (int i = 0; i < levels; ++i) record += Str("X") + QByteArray(1, 8);
    return record + QByteArray(levels + 2, 0); // the empty names that end them, no children
  };
  TestProject shallow(nullptr);
  EXPECT_EQ(ReadTree(nested(20), *new TDuzoPage(&shallow)), 0);
  TestProject deep(nullptr);
  EXPECT_THROW(ReadTree(nested(100), *new TDuzoPage(&deep)), EDuzoException);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// Found by fuzzing: an object list whose items are components (the items then belonged to
// the page as well as to the list, and were freed twice), and a list property given nil.
TEST_F(FilerFixture, ObjectListsOfComponentsAndNilListsAreSafe) {
  TDuzoPage* page = BuildPage(Project);
  QByteArray data = WriteTree(*page);
  data.replace(Str("TTestItem"), Str("TTestText"));
  {
    TestProject other(nullptr);
    auto* copy = new TDuzoPage(&other);
    EXPECT_EQ(ReadTree(data, *copy), 0);
    auto* text1 = dynamic_cast<TestText*>(copy->FindOwned("Text1"));
    ASSERT_TRUE(text1);
    ASSERT_EQ(text1->Items.Count(), 2);
    EXPECT_TRUE(dynamic_cast<TestText*>(text1->Items.Item(0)));
  } // the project, its page and the lists go without a fault

  TestText text(&Project);
  text.Items.Add(new test::TestItem);
  const QByteArray nilList = QByteArray(1, 0) + Str("TTestText") + Str("T1") + QByteArray(1, 8) + Str("Items") +
                             QByteArray::fromHex("01 00 00 00");
  EXPECT_EQ(ReadTree(nilList, text), 0);
  EXPECT_EQ(text.Items.Count(), 0);
}

// Found by fuzzing: an object that held an unresolved reference went (an object list
// cleared by a later entry of the same property) and the reference was later set on whatever
// lay at its address.
TEST_F(FilerFixture, ReferencesOfAnObjectThatGoesAreForgotten) {
  auto* text = new TestText(&Project);
  const TPropInfo* link = text->ClassInfo().FindProperty("Link");
  auto* gone = new TestText(nullptr);
  Project.AddForwardRef({"Later", &Project, gone, link, 0});
  Project.AddForwardRef({"Later", &Project, text, link, 0});
  EXPECT_EQ(Project.ForwardRefCount(), 2);
  delete gone;
  EXPECT_EQ(Project.ForwardRefCount(), 1);
  auto* later = new TestText(&Project);
  later->SetName("Later");
  Project.RemoveForwardRefs(later);
  EXPECT_EQ(text->Link, later);
  EXPECT_EQ(Project.ForwardRefCount(), 0);

  // An object whose references outlive the project does not call back into it.
  auto* orphan = new TestText(nullptr);
  {
    TestProject shortLived(nullptr);
    shortLived.AddForwardRef({"Nobody", &shortLived, orphan, link, 0});
  }
  delete orphan;
}

// Found by fuzzing: mirrors that lead back to the control copied the controls onto each
// other until the stack ran out. Text1's link is turned into a mirror of itself or of Text2,
// which mirrors Text1.
TEST_F(FilerFixture, MirrorsThatWouldFormACycleAreRefused) {
  TDuzoPage* page = BuildPage(Project);
  const QByteArray data = WriteTree(*page);
  const QByteArray link = Str("Link") + QByteArray(1, 0) + Str("Text2");
  ASSERT_TRUE(data.contains(link));
  for (const char* target : {"Text1", "Text2"}) {
    QByteArray damaged = data;
    damaged.replace(link, Str("Mirror") + QByteArray(1, 0) + Str(target));
    TestProject other(nullptr);
    auto* copy = new TDuzoPage(&other);
    EXPECT_EQ(ReadTree(damaged, *copy), 0);
    auto* text1 = dynamic_cast<TDuzoControl*>(copy->FindOwned("Text1"));
    auto* text2 = dynamic_cast<TDuzoControl*>(copy->FindOwned("Text2"));
    ASSERT_TRUE(text1 && text2);
    EXPECT_NE(text1->Mirror(), text1) << target;
    EXPECT_FALSE(text1->Mirror() == text2 && text2->Mirror() == text1) << target;
  }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST(RvFilerFormValues, StringsInEveryStoredFormReadBack) {
  EXPECT_EQ(FormString("\"A\",\"1\";").toHex(' '), "06 08 22 41 22 2c 22 31 22 3b");
  EXPECT_EQ(ReadFormString(FormString(QStringLiteral("\u03a9"))), QStringLiteral("\u03a9"));
  EXPECT_EQ(ReadFormString(QByteArray::fromHex("0c 02 00 00 00 e9 41")), QStringLiteral("\u00e9A"));
  EXPECT_EQ(ReadFormString(QByteArray::fromHex("14 02 00 00 00 c3 a9")), QStringLiteral("\u00e9"));
  EXPECT_EQ(ReadFormStringList(FormStringList({"A=1", "B=2"})), (QStringList{"A=1", "B=2"}));
  for (const char* damaged : {"12 ff ff ff 7f 41", "0c 05 00 00 00 41", "07", "01 06 05 41"})
    EXPECT_THROW(ReadFormStringList(QByteArray::fromHex(damaged)), Exception) << damaged;
}

} // namespace
} // namespace qx
