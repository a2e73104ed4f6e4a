// The integer list: range checks with their messages, the sorted search, assignment; and the
// tab stops of the tabbed list box.

#include "common/IntList.h"
#include "common/TabListBox.h"

#include "fixtures/ControlForm.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Copies the list out through Count and GetItem, so one comparison covers both the values and
// their order.
std::vector<std::int32_t> ValuesOf(const TIntegerList& list) {
  std::vector<std::int32_t> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(list.GetItem(i));
  return values;
}

TIntegerList ListOf(std::initializer_list<std::int32_t> values) {
  TIntegerList list;
  for (const std::int32_t v : values) list.Add(v);
  return list;
}

// Runs the action and returns the message of the EOutOfRange it raises. When nothing is raised the
// answer is "no error", so a missing exception shows up as a text mismatch; an exception of
// another type passes through and fails the test.
template <class F> QString MessageOf(F action) {
  try {
    action();
  } catch (const EOutOfRange& e) {
    return e.message();
  }
  return "no error";
}

TEST(IntegerList, WithoutARangeEveryValueIsAllowed) {
  TIntegerList list = ListOf({-5, 7});
  EXPECT_EQ(ValuesOf(list), (std::vector<std::int32_t>{-5, 7}));
}

TEST(IntegerList, RangeViolationsRaiseAndChangeNothing) {
  TIntegerList list;
  list.SetMin(0);
  list.SetMax(10);
  list.Add(4);
  EXPECT_EQ(MessageOf([&] { list.Add(11); }), "Value must be within 0..10");
  EXPECT_EQ(MessageOf([&] { list.SetItem(0, -1); }), "Value must be within 0..10");
  // Both new bounds are refused because of the stored 4: it lies below 5 and above 3.
  EXPECT_EQ(MessageOf([&] { list.SetMin(5); }), "Unable to set new minimum value.\rList contains values below 5");
  EXPECT_EQ(MessageOf([&] { list.SetMax(3); }), "Unable to set new maximum value.\rList contains values above 3");
  EXPECT_EQ(ValuesOf(list), std::vector<std::int32_t>{4});
  EXPECT_EQ(list.Min(), 0);
  EXPECT_EQ(list.Max(), 10);
}

TEST(IntegerList, ABoundPassingTheOtherMovesItAlong) {
  TIntegerList list;
  list.SetMax(10);
  // The list is still empty, so no value can block a bound. 20 pushes the maximum up from 10; the
  // later 5 pulls the minimum down from 20.
  list.SetMin(20);
  EXPECT_EQ(list.Max(), 20);
  list.SetMax(5);
  EXPECT_EQ(list.Min(), 5);
  EXPECT_EQ(list.Max(), 5); // equal bounds: no range
  list.Add(-100);
}

TEST(IntegerList, BadPositionsRaiseTheListError) {
  TIntegerList list = ListOf({1, 2});
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.Insert(3, 0), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  EXPECT_THROW(list.Move(0, 2), EListError);
  // Position 2 equals the count and is allowed, since it appends. {1, 2, 3} then becomes {3, 1, 2}
  // by the move and {3, 2, 1} by the exchange.
  list.Insert(2, 3);
  list.Move(2, 0);
  list.Exchange(1, 2);
  EXPECT_EQ(ValuesOf(list), (std::vector<std::int32_t>{3, 2, 1}));
}

TEST(IntegerList, SortedMarkSortsAndSearchesByHalving) {
  TIntegerList list = ListOf({3, 1, 2});
  list.SetSorted(true);
  EXPECT_EQ(ValuesOf(list), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(list.IndexOf(2), 1);
  list.Add(0); // appended: the list is no longer in order, the mark stays
  EXPECT_EQ(ValuesOf(list), (std::vector<std::int32_t>{1, 2, 3, 0}));
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.IndexOf(3), 2);
  EXPECT_EQ(list.IndexOf(0), -1); // halving does not look where the order broke

  const TIntegerList dup = ListOf({1, 2, 2, 2, 2, 3});
  int index = -1;
  EXPECT_TRUE(dup.Find(2, index));
  EXPECT_EQ(index, 1); // the first of equal items
  // A miss leaves the place where the value would go: 4 belongs after the six items, 0 before
  // them.
  EXPECT_FALSE(dup.Find(4, index));
  EXPECT_EQ(index, 6);
  EXPECT_FALSE(dup.Find(0, index));
  EXPECT_EQ(index, 0);
}

TEST(IntegerList, AssignTakesTheValuesOnly) {
  TIntegerList source = ListOf({9, 8});
  source.SetMin(1);
  source.SetMax(10);
  TIntegerList target = ListOf({1});
  target.Assign(source);
  EXPECT_TRUE(target.Equals(source));
  EXPECT_EQ(target.Max(), 0);
  // A list added to itself must stop after its original two items and not run on into the ones it
  // has just appended.
  target.AddIntegers(target);
  EXPECT_EQ(ValuesOf(target), (std::vector<std::int32_t>{9, 8, 9, 8}));

  class TOther : public TPersistent {};
  const TOther other;
  try {
    target.Assign(other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), "Cannot assign a TOther to a TIntegerList");
  }
}

TEST(TabbedListBox, ColumnsStartAtTheTabStopsInAverageCharacterWidths) {
  test::ControlForm<TTabbedListBox> f;
  EXPECT_EQ(f.Field->TabStops()->Max(), 2147483647);
  EXPECT_THROW(f.Field->TabStops()->Add(-1), EOutOfRange);
  f.Field->AddItem("Name\t42");
  f.Field->TabStops()->Add(19);
  // Stops are counted in average character widths, so the expected pixels come from the widget's
  // own font and are not fixed numbers.
  const int charWidth = QFontMetrics(f.Field->Widget()->font()).averageCharWidth();
  EXPECT_EQ(f.Field->ColumnLeft("Name\t42", 1), 19 * charWidth);
  f.Field->TabStops()->SetItem(0, 5); // a changed stop applies at once
  EXPECT_EQ(f.Field->ColumnLeft("Name\t42", 1), 5 * charWidth);
  const int farther = f.Field->ColumnLeft("Washington Carver\t42", 1); // past a single stop: its multiples
  // Which multiple is reached depends on the font, so the test asks only for one beyond the first
  // stop.
  EXPECT_GT(farther, 5 * charWidth);
  EXPECT_EQ(farther % (5 * charWidth), 0);

  TIntegerList many;
  // The stops run from 10 to 1200. The list keeps all 120 of them, while TabStopCount stays at
  // 100.
  for (int i = 1; i <= 120; ++i) many.Add(10 * i);
  f.Field->SetTabStops(many);
  EXPECT_EQ(f.Field->TabStops()->Count(), 120);
  EXPECT_EQ(f.Field->TabStopCount(), 100);
}

} // namespace
} // namespace qx
