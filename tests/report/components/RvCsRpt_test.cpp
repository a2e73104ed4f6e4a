// The band engine: how a region flows bands, rows, groups and columns over pages, the dry
// runs of orphan rows, the data cycle, and the band that can never fit. What prints is read
// back from the page snapshot.

#include "report/components/RvCsRpt.h"

#include "report/engine/composer/RpBase.h"
#include "report/project/RvDefine.h"
#include "report/project/RvProjMan.h"

#include "../project/FilerFixture.h"
#include "fixtures/MemoryDataView.h"

#include "../engine/SnapshotFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace qx {
namespace {

using K = TTypeKindInfo;
// A quarter is exact in binary, so sums of line heights carry no rounding: the region of SetUp, 3
// high, holds exactly 12 lines.
constexpr double LineHeight = 0.25;

// Prints its data text at its place, one line per LineHeight for Lines lines, as many as its
// height holds; like a memo, it is not done while lines are left.
class BandText : public TDuzoControl {
public:
  explicit BandText(TComponent* owner) : TDuzoControl(owner) { StoreBounds(0, 0, 1, LineHeight); }
  // Text and Lines are listed here so that the project file can carry them and so that Values sees
  // them. The info is built on the first call, and its address stands for the class.
  static const TDuzoClassInfo& StaticClass() {
    using C = BandText;
    static const TDuzoClassInfo info{"TBandText",
                                     &TDuzoControl::StaticClass(),
                                     {prop::Make("Text", K::UnicodeString, &C::GetText, &C::SetText),
                                      prop::Make("Lines", K::Integer, &C::GetLines, &C::SetLines, 1)},
                                     [](TComponent* owner) -> TPublished* { return new BandText(owner); }};
    return info;
  }
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  QString GetText() const override { return Text; }
  void SetText(const QString& v) override { Text = v; }
  std::int64_t GetLines() const { return Lines; }
  void SetLines(std::int64_t v) { Lines = v; }

  // A text continuing in its split band keeps the lines it has left.
  void InitPrintState() override {
    // Left starts over at Lines unless PrintingBand is the band that holds this text. Without that
    // test a text of 8 lines, 4 of them printed, would go back to its first line when its band
    // continues.
    if (PrintingBand != Parent()) Left = Lines;
  }
  // Left is 0 until InitPrintState sets it, so a text that has not been started counts as done.
  bool GetDonePrinting() const override { return Left == 0; }
  // The need shrinks as lines are printed: at a height of 0.25, 8 lines left ask for 2 and 4 lines
  // left for 1. It never falls below the control's own height.
  double HeightToPrint() const override { return std::max(GetHeight(), double(Left) * LineHeight); }
  void PrintSelf(TBaseReport* report) override {
    const QString text = EvaluateDataText(this, nullptr, Text);
    // The cast cuts off the fraction, so a height that rounding left a hair under 1 would hold 3
    // lines instead of 4. The small addend lifts such a quotient back over the whole number.
    const auto fitting = std::int64_t(GetHeight() / LineHeight + 1e-9);
    for (std::int64_t line = 0; line < fitting && Left > 0; ++line, --Left)
      report->PrintXY(GetPageLeft(), GetPageTop() + double(line) * LineHeight,
                      Lines > 1 ? text + QString::number(Lines - Left + 1) : text);
  }

  QString Text;
  std::int64_t Lines = 1;
  std::int64_t Left = 0; // lines not printed yet
};

// Counts the rows an iterating band announces.
class RowCounter : public TDuzoComponent {
public:
  using TDuzoComponent::TDuzoComponent;
  void NewRow(TDuzoComponent*, void*) { ++Rows; }
  int Rows = 0;
};

// One text read back from the log. Page counts from 1; X and Y are the two numbers after the text,
// Y being the baseline and not the top of the control.
struct Printed {
  int Page;
  QString Text;
  double X, Y;
};

class Bands : public ::testing::Test {
public:
  void SetUp() override {
    RegisterBandClasses();
    // The static makes the registration run once per process, although SetUp runs for every test
    // and again for single cases. The comma expression only serves to give the initializer a
    // value.
    static const bool registered =
        (RegisterDuzoComponents("Test", "Test", "TestModule", {&BandText::StaticClass()}), true);
    (void)registered;
    // On the first call Project is null and the delete does nothing. Report, Page and Region are
    // set anew below, so no pointer fetched before a repeated SetUp may be used after it.
    delete Project; // a test that runs several cases starts afresh for each
    Project = new TDuzoProjectManager(&Owner);
    Project->SetName("DuzoProject");
    Project->New();
    Report = Project->ActiveReport();
    Report->SetMaxPages(20); // a fault that never finishes a page fails instead of hanging
    Page = Report->FirstPage();
    Region = Add<TDuzoRegion>(Page, "Region1");
    Region->SetBoundsRect({1, 1, 7, 4}); // 6 wide, 3 high
  }

  // The page is passed as owner whatever the parent is; SetParent alone decides where the
  // component stands in the tree.
  template <class T> T* Add(TDuzoComponent* parent, const QString& name) {
    auto* component = new T(Page);
    component->SetParent(parent);
    component->SetName(name);
    return component;
  }

  // A view "Emp" of names and departments, one row per name.
  test::MemoryDataView* Employees(const QStringList& names, const QStringList& depts = {}) {
    std::vector<test::MemoryRow> rows;
    // A row without a department gets "X", so a view made from names alone forms one single group
    // under the key "Dept".
    for (qsizetype i = 0; i < names.size(); ++i) rows.push_back({names[i], depts.value(i, "X")});
    auto* view = new test::MemoryDataView(Project, {{"Name", dtString}, {"Dept", dtString}}, rows);
    view->SetParent(Project);
    view->SetName("Emp");
    return view;
  }

  // A band of the height printing the text from its top; controlled bands print at the
  // locations.
  template <class T = TDuzoBand>
  T* Band(const QString& text, double height, TDuzoIterateBand* controller = nullptr,
          std::initializer_list<TBandPrintLoc> locations = {}) {
    // The number is taken before the band is added: the first child of the region is Band1, the
    // second Band2. The test of the band that cannot fit expects the name Band2 in its message.
    auto* band = Add<T>(Region, "Band" + QString::number(Region->GetChildCount() + 1));
    band->SetHeight(height);
    band->SetControllerBand(controller);
    TDuzoBandStyle style;
    // PrintLoc is a set of bits, one per location; the shift binds tighter than the or, so each
    // pass adds one bit. With no locations the style keeps its initial set.
    for (TBandPrintLoc location : locations) style.SetPrintLoc(style.PrintLoc() | 1 << location);
    band->SetBandStyle(&style);
    auto* label = Add<BandText>(band, band->Name() + "Text");
    // The text is an expression: "'Top'" in quotes prints Top, while "Emp.Name" prints the name in
    // the view's current row.
    label->Text = text;
    return band;
  }

  TDuzoDataBand* DataBand(TDuzoBaseDataView* view, double height = LineHeight) {
    auto* band = Band<TDuzoDataBand>("Emp.Name", height);
    band->SetDataView(view);
    return band;
  }

  // Executes the report into a snapshot, plays that into a recorder and picks the texts out of its
  // log, so the tests see what a reader of the snapshot would get, not the state of the
  // components.
  std::vector<Printed> Run() {
    const QByteArray snapshot = test::ComposeSnapshot([&](TRvNDRWriter& w) { Report->InternalExecute(&w); });
    test::RecordingRender render;
    render.Play(snapshot);
    // An entry such as "LeftText 'A' 1 1.2 Arial 10" gives A, 1 and 1.2. The last blank in the
    // pattern requires the font to follow; entries of other kinds do not match and are skipped.
    static const QRegularExpression text("^LeftText '(.*)' (\\S+) (\\S+) ");
    std::vector<Printed> printed;
    int page = 0;
    for (const QString& entry : render.Log) {
      // Entries come in print order, so a text belongs to the page begun last before it.
      if (entry.startsWith("BeginPage")) ++page;
      if (const auto m = text.match(entry); m.hasMatch())
        printed.push_back({page, m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return printed;
  }

  // "page:text" for every text printed, separated by blanks.
  std::string Flow() {
    QStringList flow;
    for (const Printed& p : Run()) flow << QString::number(p.Page) + ":" + p.Text;
    return flow.join(' ').toStdString();
  }

  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = nullptr;
  TDuzoReport* Report = nullptr;
  TDuzoPage* Page = nullptr;
  TDuzoRegion* Region = nullptr;
};

TEST_F(Bands, BandsFlowOverPages) {
  struct Case {
    const char* Name;
    std::function<void(Bands&)> Build;
    const char* Flow;
  };
  // The builders capture nothing and get the fixture as an argument, because each case runs on the
  // project its own SetUp made. The flows follow from the region's height of 3: rows of 1.25, for
  // example, fit twice (2.5) and the third moves on.
  const Case cases[] = {
      {"StartNewPage prints once per page",
       [](Bands& t) { t.DataBand(t.Employees({"A", "B", "C"}))->SetStartNewPage(true); }, "1:A 2:B 3:C"},
      {"MinHeightLeft 2 with 1.5 left moves on although the band fits",
       [](Bands& t) {
         t.Band("'Top'", 1.5);
         t.Band("'Next'", LineHeight)->SetMinHeightLeft(2);
       },
       "1:Top 2:Next"},
      {"the first band on a page splits, its stretched text continues on the next",
       [](Bands& t) {
         // This leaves 1 of the 3, room for 4 of the 8 lines; the other 4 go to page 2.
         t.Band("'Top'", 2);
         auto* lines = dynamic_cast<BandText*>(t.Band("'L'", LineHeight)->GetChild(0));
         lines->Lines = 8;
         // The horizontal anchor takes the low four bits, the vertical one the bits above.
         // PrintSelf goes by the control's height, so a text that kept its 0.25 would print just
         // one line at a time.
         lines->SetAnchor(anhLeft + 16 * anvStretch);
       },
       "1:Top 1:L1 1:L2 1:L3 1:L4 2:L5 2:L6 2:L7 2:L8"},
      {"a row that does not fit after others moves whole",
       [](Bands& t) { t.DataBand(t.Employees({"A", "B", "C"}), 1.25); }, "1:A 1:B 2:C"},
      {"MaxRows 3 of ten rows, then the body footer",
       [](Bands& t) {
         auto* band = t.DataBand(t.Employees({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
         band->SetMaxRows(3);
         t.Band("'Total'", LineHeight, band, {plBodyFooter});
       },
       "1:A 1:B 1:C 1:Total"},
      {"group headers and footers at each change of the group",
       [](Bands& t) {
         // The department changes between B and C only, which gives two groups and so two pairs of
         // header and footer.
         auto* view = t.Employees({"A", "B", "C"}, {"D1", "D1", "D2"});
         auto* band = t.DataBand(view);
         for (auto [text, location] : {std::pair{"'Dept' + Emp.Dept", plGroupHeader},
                                       std::pair{"'End' + Emp.Dept", plGroupFooter}}) {
           TDuzoBand* group = t.Band(text, LineHeight, band, {location});
           // Each group band carries its own view and key; the header does not pass them on to the
           // footer.
           group->SetGroupDataView(view);
           group->SetGroupKey("Dept");
         }
       },
       "1:DeptD1 1:A 1:B 1:EndD1 1:DeptD2 1:C 1:EndD2"},
      {"without orphan rows a body starts in the space left",
       [](Bands& t) {
         // The 0.5 left takes the header and row A, 0.25 each, so B is the first row on page 2.
         t.Band("'Top'", 2.5);
         auto* band = t.DataBand(t.Employees({"A", "B", "C"}));
         // The header is added after the data band and still prints before it: the location under
         // its controller decides, not the order in the region.
         t.Band("'Head'", LineHeight, band, {plBodyHeader});
       },
       "1:Top 1:Head 1:A 2:B 2:C"},
      {"OrphanRows 2: a body whose header and two rows do not fit starts on the next page",
       [](Bands& t) {
         // Again 0.5 is left, but header and two rows need 0.25 + 2 * 0.25 = 0.75, so the whole
         // body waits for page 2.
         t.Band("'Top'", 2.5);
         auto* view = t.Employees({"A", "B", "C"});
         auto* band = t.DataBand(view);
         band->SetOrphanRows(2);
         t.Band("'Head'", LineHeight, band, {plBodyHeader});
         // The band takes no height, yet its text keeps its own line and prints, so the flow shows
         // the group header without changing the sum.
         TDuzoBand* group = t.Band("'Group'", 0, band, {plGroupHeader});
         group->SetGroupDataView(view);
         group->SetGroupKey("Dept");
       },
       "1:Top 2:Head 2:Group 2:A 2:B 2:C"},
      {"KeepRowTogether moves a row whose footer would not fit with it",
       [](Bands& t) {
         // Row and footer need 0.25 + 0.5 = 0.75 and only 0.5 is left. The row alone would fit, so
         // it is the footer that moves it.
         t.Band("'Top'", 2.5);
         auto* band = t.DataBand(t.Employees({"A", "B"}));
         band->SetKeepRowTogether(true);
         t.Band("'End' + Emp.Name", 0.5, band, {plRowFooter});
       },
       "1:Top 2:A 2:EndA 2:B 2:EndB"},
      {"a dry run leaves nothing behind: a row that fits still prints once on this page",
       [](Bands& t) {
         // There is room for A below Top, so it stays on page 1 even with StartNewPage set; only
         // the rows after it start new pages.
         t.Band("'Top'", 1);
         auto* band = t.DataBand(t.Employees({"A", "B", "C"}));
         band->SetOrphanRows(1);
         band->SetStartNewPage(true);
       },
       "1:Top 1:A 2:B 3:C"},
      {"a data band without rows prints neither header nor footer",
       [](Bands& t) {
         auto* band = t.DataBand(t.Employees({}));
         t.Band("'Head'", LineHeight, band, {plBodyHeader});
         t.Band("'Foot'", LineHeight, band, {plBodyFooter});
         t.Band("'After'", LineHeight);
       },
       "1:After"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    c.Build(*this);
    EXPECT_EQ(Flow(), c.Flow);
  }
}

TEST_F(Bands, AHeaderReprintsOnEveryPageItIsStyledFor) {
  // A header of 0.5 and two rows of 1 fill 2.5 of the 3. A third row does not fit, so five rows
  // take three pages.
  auto* band = DataBand(Employees({"A", "B", "C", "D", "E"}), 1);
  TDuzoBand* header = Band("'Head'", 0.5, band, {plBodyHeader});
  TDuzoBandStyle style;
  // This style replaces the one Band has set, so the location has to be given again along with the
  // occurrences.
  style.SetPrintLoc(1 << plBodyHeader);
  style.SetPrintOcc(1 << poFirst | 1 << poNewPage);
  header->SetBandStyle(&style);
  EXPECT_EQ(Flow(), "1:Head 1:A 1:B 2:Head 2:C 2:D 3:Head 3:E");
}

TEST_F(Bands, ColumnsOfTheRegionAndOfTheBand) {
  // A region of 2 columns fills column 2 from the top of the region, then a new page.
  Region->SetColumns(2);
  // The region is 6 wide, so its columns start at 1 and 4. Each holds three rows of 1, which puts
  // D at the top of column 2 and G on page 2.
  DataBand(Employees({"A", "B", "C", "D", "E", "F", "G"}), 1);
  std::vector<Printed> printed = Run();
  ASSERT_EQ(printed.size(), 7u);
  // Y is a baseline and depends on the font, so places are compared as distances from the first
  // text.
  const double top = printed[0].Y;
  QStringList places;
  for (const Printed& p : printed)
    places << QString("%1:%2@%3,%4").arg(p.Page).arg(p.Text).arg(p.X).arg(p.Y - top);
  EXPECT_EQ(places.join(' ').toStdString(), "1:A@1,0 1:B@1,1 1:C@1,2 1:D@4,0 1:E@4,1 1:F@4,2 2:G@1,0");

  // A band of 3 columns places rows 1 to 3 side by side and row 4 below them.
  SetUp();
  // Three columns across a width of 6 start at 1, 3 and 5; D goes back to 1, one band height of
  // 0.5 lower.
  DataBand(Employees({"A", "B", "C", "D"}), 0.5)->SetColumns(3);
  printed = Run();
  places.clear();
  for (const Printed& p : printed)
    places << QString("%1:%2@%3,%4").arg(p.Page).arg(p.Text).arg(p.X).arg(p.Y - printed[0].Y);
  EXPECT_EQ(places.join(' ').toStdString(), "1:A@1,0 1:B@3,0 1:C@5,0 1:D@1,0.5");
}

TEST_F(Bands, ADataCyclePrintsItsPageOncePerRow) {
  for (int maxRows : {0, 2}) {
    SCOPED_TRACE(maxRows);
    SetUp();
    auto* cycle = Add<TDuzoDataCycle>(Page, "Cycle");
    cycle->SendToBack(); // the cycle moves to its row before the rest of the page prints
    cycle->SetDataView(Employees({"A", "B", "C", "D"}));
    // A maximum of 0 means no limit, so all four rows get their page.
    cycle->SetMaxRows(maxRows);
    // This is a plain band without a view of its own. It prints once per page, and the name
    // changes only because the cycle has moved the view.
    Band("Emp.Name", LineHeight);
    EXPECT_EQ(Flow(), maxRows ? "1:A 2:B" : "1:A 2:B 3:C 4:D");
  }
}

// Each row is announced once to the CalcNewData listeners, before its band prints, also when
// a dry run looked at it first and when the body continues on the next page.
TEST_F(Bands, EachRowIsAnnouncedOnce) {
  // Only 0.5 is left for rows of 1, so the dry run looks at A on page 1 and A prints on page 2.
  // This is the case in which a row could be announced twice.
  Band("'Top'", 2.5);
  auto* band = DataBand(Employees({"A", "B", "C", "D", "E"}), 1);
  band->SetOrphanRows(1);
  RowCounter counter(nullptr);
  // The cast turns a member of RowCounter into the listener type, which holds only because the
  // counter passed along really is a RowCounter. The counter must live until the report has run.
  band->AddListener("calcnewdata", {static_cast<TDuzoListenProc>(&RowCounter::NewRow), &counter});
  // Asked in capitals for a name added in small letters: event names match without regard to case.
  EXPECT_TRUE(band->Habla("CALCNEWDATA"));
  EXPECT_EQ(Flow(), "1:Top 2:A 2:B 2:C 3:D 3:E");
  EXPECT_EQ(counter.Rows, 5);
}

// A band that can never fit would restart on every new page without end: it raises instead.
TEST_F(Bands, ABandThatCannotFitEvenAtTheTopRaises) {
  for (bool byMinHeight : {false, true}) {
    SCOPED_TRACE(byMinHeight);
    SetUp();
    // Big is first tried below another band, so the run has to move it to a new page before it can
    // tell that the top does not help either.
    Band("'Top'", 1);
    // Either value is over the region's height of 3: the band's own 3.5, or a band of 1 that asks
    // for 3.5 to be left.
    TDuzoBand* band = Band("'Big'", byMinHeight ? 1 : 3.5);
    if (byMinHeight) band->SetMinHeightLeft(3.5);
    try {
      Run();
      // This records the failure without throwing, so the catch below does not see it and the
      // second case still runs.
      ADD_FAILURE() << "no error";
    } catch (const EDuzoException& e) {
      EXPECT_EQ(QString(e.what()), "Band Band2 does not fit into region Region1, not even at its top.");
    }
  }
}

// SaveState and RestoreState have to alternate: neither a restore without a save nor a second save
// inside the first is accepted.
TEST_F(Bands, UnbalancedDryRunsAreRefused) {
  TDuzoBand* band = Band("'x'", 1);
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the message and throws again, so that EXPECT_THROW can check
          // the type as well.
          band->RestoreState();
        } catch (const EDuzoException& e) {
          EXPECT_STREQ(e.what(), "RestoreState called while not saving.");
          throw;
        }
      },
      EDuzoException);
  band->SaveState();
  EXPECT_TRUE(band->Saving());
  EXPECT_THROW(
      {
        try {
          band->SaveState();
        } catch (const EDuzoException& e) {
          EXPECT_STREQ(e.what(), "SaveState called while already saving.");
          throw;
        }
      },
      EDuzoException);
}


// Every published value of the object as text; objects held by a property by their own values.
QStringList Values(const TPublished& object) {
  QStringList values;
  for (const TPropInfo* p : object.ClassInfo().AllProperties()) {
    // The value is an integer, a double, a string or a held object; any other kind would make the
    // last std::get throw. Doubles come out with six significant digits, so smaller differences do
    // not show.
    const TPropValue v = p->Get(object);
    QString text;
    if (const auto* i = std::get_if<std::int64_t>(&v)) text = QString::number(*i);
    else if (const auto* d = std::get_if<double>(&v)) text = QString::number(*d);
    else if (const auto* s = std::get_if<QString>(&v)) text = *s;
    else if (TPublished* held = std::get<TPublished*>(v)) {
      const auto* component = dynamic_cast<const TDuzoComponent*>(held);
      // A component is given by name only, so references to the two views called Emp compare equal
      // across projects, and components that refer to each other cause no endless descent.
      text = component ? component->Name() : Values(*held).join(',');
    }
    values << p->Name + "=" + text;
  }
  return values;
}

// A property still at its initial value would compare equal even if the file dropped it, so the
// components get values of their own before they are written.
TEST_F(Bands, EveryComponentRoundTripsThroughTheProjectFile) {
  Region->SetColumns(2);
  Region->SetColumnSpacing(0.25);
  auto* view = Employees({"A"});
  auto* band = DataBand(view, 0.5);
  band->SetColumns(3);
  band->SetColumnSpacing(0.125);
  band->SetDetailKey("Dept");
  band->SetKeepBodyTogether(true);
  band->SetKeepRowTogether(true);
  band->SetMaxRows(4);
  band->SetInitToFirst(false);
  band->SetOrphanRows(2);
  band->SetWidowRows(1);
  band->SetMasterDataView(view);
  band->SetMasterKey("Emp.Dept");
  band->SetSortKey("Name");
  TDuzoBand* footer = Band("'End'", 0.25, band, {plGroupFooter, plBodyFooter});
  TDuzoBandStyle style;
  // Starting from the footer's own style keeps its two locations; only the occurrences are
  // replaced.
  style.Assign(*footer->BandStyle());
  style.SetPrintOcc(1 << poNewColumn);
  footer->SetBandStyle(&style);
  footer->SetAllowSplit(true);
  footer->SetFinishNewPage(true);
  footer->SetStartNewPage(true);
  footer->SetDesignerHide(true);
  footer->SetGroupDataView(view);
  // Nothing is printed in this test, so keys are only stored and read back; they may name fields
  // the view does not have.
  footer->SetGroupKey("Emp.Dept+<Full Name>");
  footer->SetMinHeightLeft(1.5);
  footer->SetPositionMode(pmOverlay);
  footer->SetPositionValue(0.5);
  footer->SetReprintLocs(1 << plMaster);
  auto* cycle = Add<TDuzoDataCycle>(Page, "Cycle");
  cycle->SetDataView(view);
  cycle->SetDetailKey("Dept");
  cycle->SetInitToFirst(false);
  cycle->SetMasterDataView(view);
  cycle->SetMasterKey("Code");
  cycle->SetMaxRows(2);
  cycle->SetSortKey("Name");

  // Read back into a project of its own that has a view of the same name.
  auto* other = new TDuzoProjectManager(&Owner);
  other->SetName("Other");
  other->New();
  TDuzoPage* otherPage = other->ActiveReport()->FirstPage();
  auto* otherView = new test::MemoryDataView(other, {}, {});
  otherView->SetParent(other);
  // The name has to be in place before the trees are read, as references to the view are found by
  // it.
  otherView->SetName("Emp");
  for (TDuzoComponent* original : {static_cast<TDuzoComponent*>(Region), static_cast<TDuzoComponent*>(cycle)}) {
    auto* copy = dynamic_cast<TDuzoComponent*>(original->ClassInfo().Create(otherPage));
    copy->SetParent(otherPage);
    copy->SetName(original->Name());
    test::ReadTree(test::WriteTree(*original), *copy);
    EXPECT_EQ(Values(*copy), Values(*original));
    // A difference here ends the test, since the loop below would otherwise ask the copy for
    // children it does not have.
    ASSERT_EQ(copy->GetChildCount(), original->GetChildCount());
    for (int i = 0; i < original->GetChildCount(); ++i) {
      // Compared by address, as there is one info object per class.
      EXPECT_EQ(&copy->GetChild(i)->ClassInfo(), &original->GetChild(i)->ClassInfo());
      EXPECT_EQ(Values(*copy->GetChild(i)), Values(*original->GetChild(i)));
    }
  }
  // The region was copied first and the footer is its second band. The pointer is checked because
  // Values, knowing only names, could not tell this view from the one in the first project.
  EXPECT_EQ(dynamic_cast<TDuzoBand*>(otherPage->GetChild(0)->GetChild(1))->GroupDataView(), otherView);
}

// The classes are known here because SetUp calls RegisterBandClasses.
TEST_F(Bands, RegisteredOnTheReportPalette) {
  for (const char* name : {"TDuzoRegion", "TDuzoBand", "TDuzoDataBand", "TDuzoDataCycle"}) {
    const TDuzoClassInfo* info = DuzoClassRegistry().Find(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(FindClassModule(name), "RvCsRpt");
  }
}

} // namespace
} // namespace qx
