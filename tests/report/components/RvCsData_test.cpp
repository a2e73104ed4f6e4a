// The data-aware and calculation components: data texts with parameters and lookups, data
// memos and their continuation in a band,
// operators and functions, aggregates fed by a controller, restarts and running totals, the
// listener lists, data mirror selection, and the project file.

#include "report/components/RvCsData.h"
#include "report/components/RvCsRpt.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"
#include "platform/sys/Exception.h"

#include "fixtures/MemoryDataView.h"

#include "../engine/SnapshotFixture.h"
#include "MemoFixture.h"
#include "../project/FilerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// A project whose parameter "V" feeds the calculations one value at a time.
class CalcProject : public ::testing::Test {
protected:
  CalcProject() : Project(new TDuzoProjectManager(&Root)) {}

  template <class C> C* Make(const QString& name) {
    auto* component = new C(Project);
    component->SetParent(Project);
    component->SetName(name);
    return component;
  }
  // Announces each value to the controller's listeners, as a detail band would.
  void Feed(TDuzoCalcController& controller, const std::vector<QString>& values) {
    for (const QString& value : values) {
      Project->SetParam("V", value);
      controller.PrintSelf(nullptr);
    }
  }

  TDuzoContainerControl Root{nullptr};
  TDuzoProjectManager* Project;
};

// The texts the drawing procedure printed, as "LeftText 'Pay' 1.5" (kind, text, x).
QStringList PrintedTexts(const std::function<void(TRvNDRWriter&)>& draw) {
  test::RecordingRender render;
  render.Play(test::ComposeSnapshot(draw));
  QStringList texts;
  for (const QString& entry : render.Log)
    if (entry.contains("Text '")) texts << entry.section(' ', 0, -4);
  return texts;
}

// A parameter prints at the text's page place, cut to the width unless Truncate is off; an
// unset parameter prints nothing.
TEST_F(CalcProject, ADataTextPrintsAProjectParameter) {
  auto* section = Make<TDuzoSection>("Form");
  section->SetBoundsRect({1, 2, 5, 4});
  auto* box = new TDuzoDataText(Project);
  box->SetParent(section);
  box->SetName("Box1Text");
  box->SetPos(0.5, 0.25);
  box->SetWidth(0.3);
  box->SetDataField("PARAM.Box1");
  EXPECT_TRUE(box->Truncate());
  EXPECT_EQ(box->GetText(), "PARAM.Box1"); // not printing: what a designer shows
  Project->Printing = true;
  Project->SetParam("Box1", "1,234.56");
  const QStringList whole = PrintedTexts([&](TRvNDRWriter& w) {
    box->SetTruncate(false);
    box->PrintSelf(&w);
  });
  EXPECT_EQ(whole, QStringList{"LeftText '1,234.56' 1.5"});
  const QStringList cut = PrintedTexts([&](TRvNDRWriter& w) {
    box->SetTruncate(true);
    box->PrintSelf(&w);
  });
  ASSERT_EQ(cut.size(), 1);
  const QString text = cut[0].section('\'', 1, 1);
  EXPECT_FALSE(text.isEmpty());
  EXPECT_LT(text.size(), 8);
  EXPECT_TRUE(QString("1,234.56").startsWith(text)) << text.toStdString();
  box->SetDataField("Param.Box2");
  EXPECT_EQ(PrintedTexts([&](TRvNDRWriter& w) { box->PrintSelf(&w); }), QStringList{});
}

// A key looked up in another view prints the display field of the matching row, or the
// invalid text; a lookup into the text's own view shows the display field of the same row.
TEST_F(CalcProject, ADataTextLooksItsKeyUp) {
  auto* employees = new test::MemoryDataView(Project, {{"Name", dtString}, {"Dept", dtString}}, {{"Ann", "B"}, {"Bo", "Z"}});
  employees->SetParent(Project);
  employees->SetName("Emp");
  auto* departments = new test::MemoryDataView(Project, {{"Code", dtString}, {"Title", dtString}},
                                               {{"A", "Accounts"}, {"B", "Bakery"}});
  departments->SetParent(Project);
  departments->SetName("Depts");
  auto* text = Make<TDuzoDataText>("DeptText");
  text->SetDataView(employees);
  text->SetDataField("Dept");
  text->SetLookupDataView(departments);
  text->SetLookupField("Code");
  text->SetLookupDisplay("Title");
  text->SetLookupInvalid("(none)");
  EXPECT_EQ(text->GetText(), "Dept\u00BBDepts.Title");
  Project->Printing = true;
  QStringList shown;
  for (employees->First(); !employees->Eof(); employees->Next()) shown << text->GetText();
  EXPECT_EQ(shown, QStringList({"Bakery", "(none)"}));
  text->SetLookupDataView(employees);
  text->SetLookupDisplay("Name");
  employees->First();
  EXPECT_EQ(text->GetText(), "Ann");
}

// The memo lines of the snapshot, as "page y text".
QStringList MemoLines(const QByteArray& snapshot) {
  test::RecordingRender render;
  render.Play(snapshot);
  return test::MemoLines(render.Log);
}

// A data memo prints the data text of its field or expression line by line; an empty value
// prints nothing. Once done it allows no further print.
TEST_F(CalcProject, ADataMemoPrintsItsDataText) {
  auto* view = new test::MemoryDataView(Project, {{"Name", dtString}, {"Notes", dtString}},
                                        {{"Ann", "Net pay\r\nis final"}});
  view->SetParent(Project);
  view->SetName("Emp");
  auto* memo = Make<TDuzoDataMemo>("NotesMemo");
  memo->SetBoundsRect({1, 1, 5, 3});
  memo->SetDataView(view);
  EXPECT_EQ(memo->GetText(), "[NotesMemo]"); // not printing: what a designer shows
  memo->SetDataField("Notes");
  EXPECT_EQ(memo->GetText(), "[Notes]");
  Project->SetParam("Memo", "");
  struct Case {
    const char* DataField;
    QStringList Printed;
  };
  for (const Case& c : {Case{"Notes", {"Net pay", "is final"}}, Case{"'Memo for ' + Name", {"Memo for Ann"}},
                        Case{"Param.Memo", {}}}) {
    memo->SetDataField(c.DataField);
    view->First();
    Project->Printing = true;
    QStringList texts;
    for (const QString& line : MemoLines(test::ComposeSnapshot([&](TRvNDRWriter& w) {
           memo->BeforeReport();
           memo->Print(&w);
           EXPECT_TRUE(memo->GetDonePrinting()) << c.DataField;
           EXPECT_FALSE(memo->AllowPrint()) << c.DataField;
           memo->AfterReport();
         })))
      texts << line.section(' ', 2);
    Project->Printing = false;
    EXPECT_EQ(texts, c.Printed) << c.DataField;
  }
  // A replaced view is followed; a removed one leaves the memo without a view.
  auto* other = new test::MemoryDataView(Project, {{"Notes", dtString}}, {});
  memo->ChangeReference(view, other);
  EXPECT_EQ(memo->DataView(), other);
  memo->ChangeReference(other, nullptr);
  EXPECT_EQ(memo->DataView(), nullptr);
}

// In a data band, a row's memo longer than the region prints what fits and the band splits:
// the rest prints from the band's top on the next page, then the next row's memo follows.
TEST(RvCsData, ADataMemoInABandContinuesOnTheNextPage) {
  test::MemoBandReport<TDuzoDataBand, TDuzoDataMemo> report;
  QStringList first;
  for (int i = 1; i <= 20; ++i) first << "A" + QString::number(i);
  auto* view = new test::MemoryDataView(report.Project, {{"Notes", dtString}}, {{first.join("\r\n")}, {"B1\r\nB2"}});
  view->SetParent(report.Project);
  view->SetName("Emp");
  report.Band->SetDataView(view);
  report.Memo->SetDataView(view);
  report.Memo->SetDataField("Notes");
  const QStringList printed = MemoLines(test::ComposeSnapshot([&](TRvNDRWriter& w) { report.Report->InternalExecute(&w); }));
  QStringList texts;
  for (const QString& line : printed) texts << line.section(' ', 2);
  EXPECT_EQ(texts, first + QStringList({"B1", "B2"}));
  const auto pageBreak = std::find_if(printed.begin(), printed.end(), [](const QString& l) { return l.startsWith("2 "); });
  ASSERT_NE(pageBreak, printed.end());
  EXPECT_GT(pageBreak - printed.begin(), 5);
  EXPECT_LT(pageBreak - printed.begin(), 20);
  EXPECT_EQ(pageBreak->section(' ', 1, 1), printed[0].section(' ', 1, 1));
}

TEST_F(CalcProject, AggregatesOverTheAnnouncedValues) {
  struct Case {
    TDuzoCalcType Type;
    bool CountBlanks;
    QString CountValue;
    std::vector<QString> Values;
    double Result;
  };
  const std::vector<Case> cases = {
      {ctAverage, false, "", {"2", "0", "4"}, 3}, // the zero adds to the total, not to the count
      {ctAverage, true, "", {"2", "0", "4"}, 2},
      {ctAverage, true, "", {}, 0},
      {ctMin, true, "", {"5", "3", "7"}, 3},
      {ctMin, true, "", {}, 0},
      {ctMax, true, "", {"-5", "-3", "-7"}, -3},
      {ctSum, true, "", {"1,234.56", "-0.56"}, 1234},
      {ctCount, true, "", {"A", "", "B"}, 3},
      {ctCount, true, "A", {"A", "a", "AA", "A"}, 2}, // the text must match exactly
      {ctCount, false, "", {"0", "5", "0"}, 1},       // blanks (zeros) are left out
      {ctCount, false, "0", {"0", "5", "0"}, 2},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto* controller = Make<TDuzoCalcController>(QStringLiteral("Ctl%1").arg(i));
    auto* total = Make<TDuzoCalcTotal>(QStringLiteral("Total%1").arg(i));
    total->SetCalcType(c.Type);
    total->SetCountBlanks(c.CountBlanks);
    total->SetCountValue(c.CountValue);
    total->SetDataField("Param.V");
    total->SetController(controller);
    total->BeforeReport();
    Feed(*controller, c.Values);
    EXPECT_DOUBLE_EQ(total->GetValue(), c.Result) << "case " << i;
  }
}

// A null field is left out of counts and averages; sums, minimums and maximums take it as 0.
TEST_F(CalcProject, NullFieldsAreLeftOutOfCountsAndAverages) {
  auto* view = new test::MemoryDataView(Project, {{"Hours", dtFloat}}, {{2.0}, {QVariant()}, {4.0}, {1.5}});
  view->SetParent(Project);
  view->SetName("Emp");
  auto* controller = Make<TDuzoCalcController>("Ctl");
  std::vector<TDuzoCalcTotal*> totals;
  for (TDuzoCalcType type : {ctCount, ctSum, ctMin, ctMax, ctAverage}) {
    auto* total = Make<TDuzoCalcTotal>(QStringLiteral("Total%1").arg(int(type)));
    total->SetCalcType(type);
    total->SetDataView(view);
    total->SetDataField("Hours");
    total->SetController(controller);
    total->BeforeReport();
    totals.push_back(total);
  }
  for (view->First(); !view->Eof(); view->Next()) controller->PrintSelf(nullptr);
  std::vector<double> results;
  for (TDuzoCalcTotal* total : totals) results.push_back(total->GetValue());
  EXPECT_EQ(results, (std::vector<double>{3, 7.5, 0, 4, 2.5}));
}

// A calc text in a footer prints its group's total, or with RunningTotal the total so far.
TEST_F(CalcProject, ACalcTextPrintsTheTotalOfItsGroup) {
  for (bool running : {false, true}) {
    auto* controller = Make<TDuzoCalcController>(running ? "RunCtl" : "GroupCtl");
    auto* footer = Make<TDuzoCalcText>(running ? "RunText" : "GroupText");
    footer->SetDataField("Param.V");
    footer->SetDisplayFormat("$#,##0.00");
    footer->SetRunningTotal(running);
    footer->SetController(controller);
    footer->SetWidth(2);
    EXPECT_EQ(footer->GetText(), "Sum(Param.V)");
    Project->Printing = true;
    footer->BeforeReport();
    const QStringList printed = PrintedTexts([&](TRvNDRWriter& w) {
      for (const std::vector<QString>& group : {std::vector<QString>{"1", "2.5"}, {"1000"}}) {
        Feed(*controller, group);
        footer->PrintSelf(&w);
      }
    });
    EXPECT_EQ(printed, running ? QStringList({"LeftText '$3.50' 0", "LeftText '$1,003.50' 0"})
                               : QStringList({"LeftText '$3.50' 0", "LeftText '$1,000.00' 0"}));
    Project->Printing = false;
  }
  auto* average = Make<TDuzoCalcText>("Average");
  average->SetCalcType(ctAverage);
  EXPECT_EQ(average->GetText(), "Avg(Average)");
  Project->Printing = true;
  EXPECT_EQ(average->GetText(), "undefined");
}

// In a report run the data band announces each row: a group footer prints the group's sum,
// a running total the sum so far, and a data text the row's field.
TEST(RvCsData, TotalsPerGroupInABandReport) {
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->New();
  TDuzoReport* report = project->ActiveReport();
  report->SetMaxPages(5);
  TDuzoPage* page = report->FirstPage();
  auto* view = new test::MemoryDataView(project, {{"Name", dtString}, {"Dept", dtString}, {"Pay", dtCurrency}},
                                        {{"Ann", "D1", 100.5}, {"Bo", "D1", 20.0}, {"Cy", "D2", 7.25}});
  view->SetParent(project);
  view->SetName("Emp");
  const auto add = [&](auto* component, TDuzoComponent* parent, const QString& name) {
    component->SetParent(parent);
    component->SetName(name);
    return component;
  };
  auto* region = add(new TDuzoRegion(page), page, "Region");
  region->SetBoundsRect({1, 1, 7, 10});
  auto* rows = add(new TDuzoDataBand(page), region, "Rows");
  rows->SetDataView(view);
  rows->SetHeight(0.25);
  auto* name = add(new TDuzoDataText(page), rows, "NameText");
  name->SetDataView(view);
  name->SetDataField("Name");
  auto* footer = add(new TDuzoBand(page), region, "Footer");
  footer->SetHeight(0.25);
  footer->SetControllerBand(rows);
  TDuzoBandStyle style;
  style.SetPrintLoc(1 << plGroupFooter);
  footer->SetBandStyle(&style);
  footer->SetGroupDataView(view);
  footer->SetGroupKey("Dept");
  for (bool running : {false, true}) {
    auto* total = add(new TDuzoCalcText(page), footer, running ? "RunningPay" : "GroupPay");
    total->SetLeft(running ? 3 : 1.5);
    total->SetDataView(view);
    total->SetDataField("Pay");
    total->SetDisplayFormat("0.00");
    total->SetRunningTotal(running);
    total->SetController(rows);
  }
  QStringList printed = PrintedTexts([&](TRvNDRWriter& w) { report->InternalExecute(&w); });
  for (QString& entry : printed) entry = entry.section('\'', 1, 1);
  EXPECT_EQ(printed, QStringList({"Ann", "Bo", "120.50", "120.50", "Cy", "7.25", "127.75"}));
}

// A print hands the total on and, unless it runs on, starts the next group from nothing.
TEST_F(CalcProject, RunningTotalsCarryOnAcrossPrints) {
  for (bool running : {false, true}) {
    auto* controller = Make<TDuzoCalcController>(running ? "RunCtl" : "GroupCtl");
    auto* total = Make<TDuzoCalcTotal>(running ? "Run" : "Group");
    total->SetDataField("Param.V");
    total->SetDestParam("Out");
    total->SetDisplayFormat("#,##0.00");
    total->SetRunningTotal(running);
    total->SetController(controller);
    total->BeforeReport();
    QStringList printed;
    for (const std::vector<QString>& group : {std::vector<QString>{"1", "2"}, {"1000"}}) {
      Feed(*controller, group);
      total->PrintSelf(nullptr);
      printed << Project->GetParam("Out");
    }
    EXPECT_EQ(printed, running ? QStringList({"3.00", "1,003.00"}) : QStringList({"3.00", "1,000.00"}));
  }
}

// The initialiser restarts the aggregate with its value before the new data of the same
// print; listeners leave with their speaker.
TEST_F(CalcProject, TheControllerRestartsAndAnnouncesInOrder) {
  auto* controller = Make<TDuzoCalcController>("Ctl");
  auto* count = Make<TDuzoCalcTotal>("Count");
  count->SetCalcType(ctCount);
  count->SetController(controller);
  count->SetInitializer(controller);
  controller->SetInitValue(5.9);
  count->BeforeReport();
  controller->PrintSelf(nullptr);
  EXPECT_DOUBLE_EQ(count->GetValue(), 6); // restarted at 5, then one value

  EXPECT_TRUE(controller->Habla("calcnewdata"));
  EXPECT_TRUE(controller->Habla("CALCINITDATA"));
  EXPECT_FALSE(controller->Habla("CalcOtherData"));

  auto* other = Make<TDuzoCalcController>("Other");
  count->SetController(other);
  controller->SetInitValue(0);
  controller->PrintSelf(nullptr); // only restarts now
  EXPECT_DOUBLE_EQ(count->GetValue(), 0);
  other->PrintSelf(nullptr);
  EXPECT_DOUBLE_EQ(count->GetValue(), 1);

  // A controller replaced by another takes its listeners along; one deleted drops them.
  controller->ChangeReference(count, nullptr);
  controller->PrintSelf(nullptr);
  EXPECT_DOUBLE_EQ(count->GetValue(), 1);
  count->ChangeReference(other, controller);
  EXPECT_EQ(count->Controller(), controller);
  other->PrintSelf(nullptr);
  EXPECT_DOUBLE_EQ(count->GetValue(), 1);
}

TEST_F(CalcProject, OperatorsAndFunctions) {
  struct Case {
    TDuzoCalcOperator Op;
    double A, B;
    TDuzoCalcFunction Result;
    double Expected;
  };
  const std::vector<Case> cases = {
      {coAdd, 2, 3, cfNone, 5},        {coSub, 2, 3, cfAbs, 1},        {coMul, 2, 3, cfNeg, -6},
      {coDiv, 7, 2, cfNone, 3.5},      {coDiv, 7, 0, cfNone, 0},       {coMod, 7.9, 0.7, cfNone, 0},
      {coMod, -7.9, 3.2, cfNone, -1},  {coExp, 2, 10, cfNone, 1024},   {coExp, -2, 2, cfNone, 0},
      {coExp, 10, 400, cfNone, 0},     {coGreater, 2, 3, cfNone, 3},   {coLesser, 2, 3, cfNone, 2},
      {coAverage, 2, 3, cfRound, 2},   {coAverage, 3, 4, cfRound, 4},  {coAdd, 1.23456, 0, cfRound2, 1.23},
      {coSub, 0, 4, cfSqrt, 0},        {coMul, 2.75, 1, cfFrac, 0.75}, {coMul, 1e300, 1e300, cfTrunc, 0},
      {coDiv, 90, 1, cfMinsToTime, 0.0625},
  };
  auto* op = Make<TDuzoCalcOp>("Op");
  for (const Case& c : cases) {
    op->SetOperator(c.Op);
    op->SetResultFunction(c.Result);
    op->Source(0).Value = c.A;
    op->Source(1).Value = c.B;
    EXPECT_NEAR(op->GetValue(), c.Expected, 1e-12) << int(c.Op) << " " << c.A << " " << c.B;
  }

  // Operands: another calc variable, data text reduced to its number, and the operand's function.
  auto* inner = Make<TDuzoCalcOp>("Inner");
  inner->Source(0).Value = 10;
  Project->SetParam("Amount", "$1,234.50 due");
  op->SetOperator(coSub);
  op->SetResultFunction(cfNone);
  op->Source(0) = {inner, "", nullptr, 99, cfInc};
  op->Source(1) = {nullptr, "Param.Amount", nullptr, 99, cfNone};
  EXPECT_DOUBLE_EQ(op->GetValue(), 11 - 1234.5);
  op->Source(1).DataField = "Param.Missing";
  EXPECT_DOUBLE_EQ(op->GetValue(), 11);

  // Operations that name each other as sources end: the one reached again reads 0.
  inner->SetOperator(coAdd);
  inner->Source(1) = {op, "", nullptr, 0, cfNone};
  EXPECT_DOUBLE_EQ(inner->GetValue(), 10 + (0 + 1 - 0));
  EXPECT_FALSE(op->IsNull());
}

// Writes the component, deletes it (the project forgets it) and reads it into a new one.
template <class C> C* RoundTrip(TDuzoProjectManager& project, C* original) {
  const QByteArray data = test::WriteTree(*original);
  project.ChangeReference(original, nullptr);
  delete original;
  auto* copy = new C(&project);
  copy->SetParent(&project);
  test::ReadTree(data, *copy);
  return copy;
}

// Every published value comes back from the project file, references included.
TEST_F(CalcProject, TheCalculationsComeBackFromTheProjectFile) {
  RunGroupProcs("RVCL");
  auto* controller = Make<TDuzoCalcController>("Ctl");
  auto* op = Make<TDuzoCalcOp>("Op");
  op->SetOperator(coExp);
  op->SetResultFunction(cfRound3);
  op->SetDestParam("P");
  op->SetDestPIVar("V");
  op->SetDisplayFormat("0.0");
  op->SetDisplayType(dtDateTimeFormat);
  op->Source(0) = {nullptr, "Param.A", nullptr, 1.5, cfSqr};
  op->Source(1) = {op, "", nullptr, -2.25, cfPercent};
  op = RoundTrip(*Project, op);
  EXPECT_EQ(op->Name(), "Op");
  EXPECT_EQ(op->Operator(), coExp);
  EXPECT_EQ(op->ResultFunction(), cfRound3);
  EXPECT_EQ(op->DestParam(), "P");
  EXPECT_EQ(op->DestPIVar(), "V");
  EXPECT_EQ(op->DisplayFormat(), "0.0");
  EXPECT_EQ(op->DisplayType(), dtDateTimeFormat);
  EXPECT_EQ(op->Source(0).DataField, "Param.A");
  EXPECT_DOUBLE_EQ(op->Source(0).Value, 1.5);
  EXPECT_EQ(op->Source(0).Function, cfSqr);
  EXPECT_EQ(op->Source(1).CalcVar, op);
  EXPECT_DOUBLE_EQ(op->Source(1).Value, -2.25);
  EXPECT_EQ(op->Source(1).Function, cfPercent);

  auto* total = Make<TDuzoCalcTotal>("Total");
  total->SetCalcType(ctAverage);
  total->SetCalcVar(op);
  total->SetController(controller);
  total->SetInitializer(controller);
  total->SetCountBlanks(false);
  total->SetCountNulls(true);
  total->SetCountValue("X");
  total->SetDataField("Param.V");
  total->SetRunningTotal(true);
  total = RoundTrip(*Project, total);
  EXPECT_EQ(total->CalcType(), ctAverage);
  EXPECT_EQ(total->CalcVar(), op);
  EXPECT_EQ(total->Controller(), controller);
  EXPECT_EQ(total->Initializer(), controller);
  EXPECT_FALSE(total->CountBlanks());
  EXPECT_TRUE(total->CountNulls());
  EXPECT_EQ(total->CountValue(), "X");
  EXPECT_EQ(total->DataField(), "Param.V");
  EXPECT_TRUE(total->RunningTotal());
  // The listeners came back with the references: the controller restarts the average at 0
  // and hands it one value.
  total->SetCalcVar(nullptr);
  total->SetCountBlanks(true);
  controller->PrintSelf(nullptr);
  EXPECT_EQ(total->Count(), 1);

  controller->SetInitCalcVar(op);
  controller->SetInitDataField("Param.Start");
  controller->SetInitValue(2.5);
  controller = RoundTrip(*Project, controller);
  EXPECT_EQ(controller->InitCalcVar(), op);
  EXPECT_EQ(controller->InitDataField(), "Param.Start");
  EXPECT_DOUBLE_EQ(controller->InitValue(), 2.5);
}

// A section with one text child, as a choice of a data mirror section.
TDuzoSection* ChoiceSection(TDuzoProjectManager* project, const QString& caption) {
  auto* section = new TDuzoSection(project);
  section->SetParent(project);
  section->SetName(caption + "Section");
  section->SetBoundsRect({5, 5, 7, 6});
  auto* text = new TDuzoText(project);
  text->SetParent(section);
  text->SetPos(0.25, 0);
  text->SetText(caption);
  return section;
}

TDuzoDataMirror* AddChoice(TDuzoDataMirrorSection& section, const QString& value, TDuzoSection* mirror,
                           bool isDefault = false) {
  auto* item = new TDuzoDataMirror;
  item->SetDataValue(value);
  item->SetSectionMirror(mirror);
  item->SetIsDefault(isDefault);
  section.DataMirrors()->Add(item);
  return item;
}

// The value chooses the section whose children print at the mirror section's place: the
// first matching item, else the first default; the designed mirror is back after the print.
TEST_F(CalcProject, ADataMirrorSectionPrintsTheChosenSection) {
  auto* form = Make<TDuzoDataMirrorSection>("Form");
  form->SetBoundsRect({1, 1, 3, 2});
  form->SetDataField("Param.Kind");
  auto* w2 = ChoiceSection(Project, "W2");
  auto* fallback = ChoiceSection(Project, "Fallback");
  auto* other = ChoiceSection(Project, "Other");
  AddChoice(*form, "w2", w2);
  AddChoice(*form, "", fallback, true);
  AddChoice(*form, "1099", other);
  AddChoice(*form, "none", other, true);
  Project->SaveDesigned();
  struct Case {
    QString Kind;
    bool CompareCase;
    QString Printed;
  };
  for (const Case& c : {Case{"W2", false, "W2"}, Case{"1099", false, "Other"}, Case{"W3", false, "Fallback"},
                        Case{"W2", true, "Fallback"}}) {
    Project->SetParam("Kind", c.Kind);
    form->SetCompareCase(c.CompareCase);
    EXPECT_EQ(PrintedTexts([&](TRvNDRWriter& w) { form->Print(&w); }),
              QStringList{"LeftText '" + c.Printed + "' 1.25"})
        << c.Kind.toStdString();
    EXPECT_EQ(form->Mirror(), nullptr);
    EXPECT_DOUBLE_EQ(w2->GetLeft(), 5);
  }
}

// A chosen data mirror section chooses its own mirror for the print; a choice that would
// lead back round a cycle is refused, so selection ends.
TEST_F(CalcProject, AChainOfMirrorSectionsEndsAndACycleIsRefused) {
  auto* first = Make<TDuzoDataMirrorSection>("First");
  auto* second = Make<TDuzoDataMirrorSection>("Second");
  auto* plain = ChoiceSection(Project, "Plain");
  AddChoice(*first, "", second, true);
  TDuzoDataMirror* secondChoice = AddChoice(*second, "", plain, true);
  Project->SaveDesigned();

  first->InitPrintState();
  EXPECT_EQ(first->Mirror(), second);
  EXPECT_EQ(second->Mirror(), plain);
  first->DonePrintState();
  EXPECT_EQ(first->Mirror(), nullptr);
  EXPECT_EQ(second->Mirror(), nullptr);

  for (TDuzoSection* back : {static_cast<TDuzoSection*>(first), static_cast<TDuzoSection*>(second)}) {
    secondChoice->SetSectionMirror(back);
    first->InitPrintState();
    EXPECT_EQ(first->Mirror(), second);
    EXPECT_EQ(second->Mirror(), nullptr); // refused: it would mirror round a cycle
    first->DonePrintState();
  }
  AddChoice(*first, "", first, false);
  first->DataMirrors()->Mirror(0)->SetSectionMirror(first);
  first->InitPrintState();
  EXPECT_EQ(first->Mirror(), nullptr);
  first->DonePrintState();
}

// The data components and their data mirrors come back from the project file; older files
// name a calc text's controller "ControllerBand".
TEST_F(CalcProject, TheDataComponentsComeBackFromTheProjectFile) {
  RunGroupProcs("RVCL");
  auto* view = new test::MemoryDataView(Project, {{"Dept", dtString}}, {});
  view->SetParent(Project);
  view->SetName("Emp");
  auto* controller = Make<TDuzoCalcController>("Ctl");

  auto* text = Make<TDuzoDataText>("Box");
  text->SetTruncate(false);
  text->SetDataField("Param.Box1");
  text->SetDataView(view);
  text->SetLookupDataView(view);
  text->SetLookupField("Code");
  text->SetLookupDisplay("Title");
  text->SetLookupInvalid("?");
  text = RoundTrip(*Project, text);
  EXPECT_FALSE(text->Truncate());
  EXPECT_EQ(text->DataField(), "Param.Box1");
  EXPECT_EQ(text->DataView(), view);
  EXPECT_EQ(text->LookupDataView(), view);
  EXPECT_EQ(text->LookupField(), "Code");
  EXPECT_EQ(text->LookupDisplay(), "Title");
  EXPECT_EQ(text->LookupInvalid(), "?");
  auto* fresh = Make<TDuzoDataText>("Fresh");
  EXPECT_TRUE(RoundTrip(*Project, fresh)->Truncate());

  auto* memo = Make<TDuzoDataMemo>("Notes");
  memo->SetContainsRTF(true);
  memo->SetDataField("Emp.Dept");
  memo->SetDataView(view);
  memo = RoundTrip(*Project, memo);
  EXPECT_TRUE(memo->ContainsRTF());
  EXPECT_EQ(memo->DataField(), "Emp.Dept");
  EXPECT_EQ(memo->DataView(), view);
  EXPECT_FALSE(RoundTrip(*Project, Make<TDuzoDataMemo>("FreshMemo"))->ContainsRTF());

  auto* sum = Make<TDuzoCalcText>("Sum");
  sum->SetCalcType(ctMax);
  sum->SetController(controller);
  sum->SetInitializer(controller);
  sum->SetCountBlanks(false);
  sum->SetCountNulls(true);
  sum->SetCountValue("Y");
  sum->SetDataView(view);
  sum->SetDataField("Dept");
  sum->SetDisplayFormat("0.0");
  sum->SetDisplayType(dtDateTimeFormat);
  sum->SetRunningTotal(true);
  sum = RoundTrip(*Project, sum);
  EXPECT_EQ(sum->CalcType(), ctMax);
  EXPECT_EQ(sum->Controller(), controller);
  EXPECT_EQ(sum->Initializer(), controller);
  EXPECT_FALSE(sum->CountBlanks());
  EXPECT_TRUE(sum->CountNulls());
  EXPECT_EQ(sum->CountValue(), "Y");
  EXPECT_EQ(sum->DataView(), view);
  EXPECT_EQ(sum->DataField(), "Dept");
  EXPECT_EQ(sum->DisplayFormat(), "0.0");
  EXPECT_EQ(sum->DisplayType(), dtDateTimeFormat);
  EXPECT_TRUE(sum->RunningTotal());

  auto* mirror = Make<TDuzoDataMirrorSection>("Mirror");
  auto* choice = ChoiceSection(Project, "Choice");
  mirror->SetCompareCase(true);
  mirror->SetDataView(view);
  mirror->SetDataField("Dept");
  AddChoice(*mirror, "A", choice);
  AddChoice(*mirror, "", nullptr, true);
  mirror = RoundTrip(*Project, mirror);
  EXPECT_TRUE(mirror->CompareCase());
  EXPECT_EQ(mirror->DataView(), view);
  EXPECT_EQ(mirror->DataField(), "Dept");
  ASSERT_EQ(mirror->DataMirrors()->Count(), 2);
  EXPECT_EQ(mirror->DataMirrors()->Mirror(0)->DataValue(), "A");
  EXPECT_EQ(mirror->DataMirrors()->Mirror(0)->SectionMirror(), choice);
  EXPECT_FALSE(mirror->DataMirrors()->Mirror(0)->IsDefault());
  EXPECT_EQ(mirror->DataMirrors()->Mirror(1)->SectionMirror(), nullptr);
  EXPECT_TRUE(mirror->DataMirrors()->Mirror(1)->IsDefault());
}

// A calc text as older versions wrote it: the controller under the name "ControllerBand".
class OlderCalcText : public TDuzoCalcText {
public:
  using TDuzoCalcText::TDuzoCalcText;
  TDuzoComponent* Band = nullptr;
  void DefineOverrides(TDuzoFiler& filer) override {
    TDuzoCalcText::DefineOverrides(filer);
    filer.OverrideProperty("Controller", {}, [this](TDuzoFiler& writer) {
      writer.StreamHelper().WriteString("ControllerBand");
      writer.WriteID(Band->Name());
    });
  }
};

TEST_F(CalcProject, AnOlderCalcTextNamesItsControllerBand) {
  RunGroupProcs("RVCL"); // the reader finds the class by name
  auto* controller = Make<TDuzoCalcController>("Ctl");
  auto* older = new OlderCalcText(Project);
  older->SetParent(Project);
  older->Band = controller;
  auto* text = Make<TDuzoCalcText>("");
  test::ReadTree(test::WriteTree(*older), *text);
  EXPECT_EQ(text->Controller(), controller);
}

TEST(RvCsData, RegisteredOnTheReportPalette) {
  RunGroupProcs("RVCL");
  for (const char* name : {"TDuzoDataText", "TDuzoDataMemo", "TDuzoCalcText", "TDuzoDataMirrorSection", "TDuzoCalcOp",
                           "TDuzoCalcTotal", "TDuzoCalcController"}) {
    const TDuzoClassInfo* info = DuzoClassRegistry().Find(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(FindClassModule(name), "RvCsData") << name;
  }
  // The band classes come with them.
  for (const char* name : {"TDuzoRegion", "TDuzoBand", "TDuzoDataBand", "TDuzoDataCycle"}) {
    EXPECT_NE(DuzoClassRegistry().Find(name), nullptr) << name;
    EXPECT_EQ(FindClassModule(name), "RvCsRpt") << name;
  }
}

} // namespace
} // namespace qx
