// The in-memory data view other component tests drive: typed values, nulls, sorting and
// detail filtering through the base view's cursor.

#include "fixtures/MemoryDataView.h"

#include "report/project/RvProjMan.h"

#include <QDate>
#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(MemoryDataView, TypedColumnsSortAndFilter) {
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  auto* view = new test::MemoryDataView(
      project,
      {{"Dept", dtString}, {"Hours", dtInteger}, {"Wages", dtCurrency}, {"Paid", dtDate}, {"Exempt", dtBoolean}},
      {{"B", 40, 812.5, QDate(2021, 12, 31), true},
       {"A", 12, 99.99, QDate(2021, 1, 4), false},
       {"B", QVariant(), 0.0, QDate(2021, 6, 30), false}});
  view->SetParent(project);
  view->SetName("Emp");
  const auto row = [&] {
    QStringList texts;
    for (const char* name : {"Dept", "Hours", "Wages", "Paid", "Exempt"}) texts << view->FieldByName(name)->GetAsString();
    return texts.join('|');
  };
  view->First();
  EXPECT_EQ(row(), "B|40|812.5|12/31/2021|True");
  EXPECT_EQ(view->FieldByName("Wages")->GetAsCurrency(), 8125000);
  view->Next();
  EXPECT_EQ(row(), "A|12|99.99|1/4/2021|False");
  view->Next();
  EXPECT_TRUE(view->FieldByName("Hours")->IsNull());
  view->Next();
  EXPECT_TRUE(view->Eof());

  // Sorted by department; then only the rows of the master's department.
  view->SetDetailFilter("", nullptr, "", "Dept");
  EXPECT_EQ(view->FieldByName("Dept")->GetAsString(), "A");
  test::MemoryDataView master(nullptr, {{"Code", dtString}}, {{"B"}});
  master.First();
  view->SetDetailFilter("Dept", &master, "Code", "");
  QStringList hours;
  for (; !view->Eof(); view->Next()) hours << view->FieldByName("Hours")->GetAsString();
  EXPECT_EQ(hours, QStringList({"40", ""}));
}

} // namespace
} // namespace qx
