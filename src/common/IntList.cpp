/*
 * Implements a range-checked integer list over a vector, and a variant that updates its list box
 * after a change. Add and AddIntegers end in the virtual Insert, so the range check and the
 * variant's update also cover appended and assigned values. Setting the sorted mark sorts once;
 * from then on IndexOf relies on Find.
 */
#include "common/IntList.h"

#include "common/TabListBox.h"

#include <algorithm>

namespace qx {

void TIntegerList::CheckIndex(int index, int count) {
  if (index < 0 || index >= count) throw EListError(QString("List index out of bounds (%1)").arg(index));
}

void TIntegerList::CheckRange(std::int32_t value) const {
  // Both ends are allowed: 0..10 takes 10 and refuses 11, while equal bounds such as 0..0 take any
  // value.
  if (Minimum != Maximum && (value < Minimum || value > Maximum))
    throw EOutOfRange(QString("Value must be within %1..%2").arg(Minimum).arg(Maximum));
}

std::int32_t TIntegerList::GetItem(int index) const {
  CheckIndex(index, Count());
  return Items[std::size_t(index)];
}

void TIntegerList::SetItem(int index, std::int32_t value) {
  CheckRange(value);
  CheckIndex(index, Count());
  Items[std::size_t(index)] = value;
}

int TIntegerList::Add(std::int32_t value) {
  const int index = Count();
  Insert(index, value);
  return index;
}

void TIntegerList::AddIntegers(const TIntegerList& other) {
  // Iterates over a copy, because adding a list to itself would grow the vector being walked.
  for (const std::int32_t value : std::vector<std::int32_t>(other.Items)) Add(value);
}

void TIntegerList::Clear() { Items.clear(); }

void TIntegerList::Delete(int index) {
  CheckIndex(index, Count());
  Items.erase(Items.begin() + index);
}

void TIntegerList::Exchange(int index1, int index2) {
  CheckIndex(index1, Count());
  CheckIndex(index2, Count());
  std::swap(Items[std::size_t(index1)], Items[std::size_t(index2)]);
}

void TIntegerList::Insert(int index, std::int32_t value) {
  CheckRange(value);
  // The extra one admits index Count(), the append position that Add uses.
  CheckIndex(index, Count() + 1);
  Items.insert(Items.begin() + index, value);
}

void TIntegerList::Move(int from, int to) {
  if (from == to) return;
  const std::int32_t value = GetItem(from);
  // Both positions are checked before the erase, so a bad one leaves the list intact. The target
  // counts after removal: moving 0 to 2 in 10,20,30 gives 20,30,10.
  CheckIndex(to, Count());
  Items.erase(Items.begin() + from);
  Items.insert(Items.begin() + to, value);
}

int TIntegerList::IndexOf(std::int32_t value) const {
  if (IsSorted) {
    int index = 0;
    return Find(value, index) ? index : -1;
  }
  const auto at = std::find(Items.begin(), Items.end(), value);
  return at == Items.end() ? -1 : int(at - Items.begin());
}

// Halving that settles on the first of equal items. The sorted mark survives Add, which
// does not keep the order, so the loop relies on nothing more: a position it reports as
// found always holds the value.
bool TIntegerList::Find(std::int32_t value, int& index) const {
  int lo = 0, hi = Count() - 1, equal = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::int32_t item = Items[std::size_t(mid)];
    if (item < value) {
      lo = mid + 1;
    } else {
      // A match keeps the search going to the left. In 3,5,5,9 the value 5 is met at 1, then 3
      // ends the search with index 1; for 6, lo ends at 3, the insert position.
      if (item == value) equal = mid;
      hi = mid - 1;
    }
  }
  index = equal >= 0 ? equal : lo;
  return equal >= 0;
}

void TIntegerList::Sort() {
  if (!IsSorted && Count() > 1) std::sort(Items.begin(), Items.end());
}

void TIntegerList::SetSorted(bool sorted) {
  // Must precede the mark, since Sort skips a list already marked.
  if (sorted) Sort();
  IsSorted = sorted;
}

void TIntegerList::SetMin(std::int32_t value) {
  if (value == Minimum) return;
  if (std::any_of(Items.begin(), Items.end(), [&](std::int32_t v) { return v < value; }))
    throw EOutOfRange(QString("Unable to set new minimum value.\rList contains values below %1").arg(value));
  Minimum = value;
  // From 0..10, a minimum of 20 gives 20..20, which lifts the limit until the bounds differ again.
  Maximum = std::max(Maximum, value);
}

void TIntegerList::SetMax(std::int32_t value) {
  if (value == Maximum) return;
  if (std::any_of(Items.begin(), Items.end(), [&](std::int32_t v) { return v > value; }))
    throw EOutOfRange(QString("Unable to set new maximum value.\rList contains values above %1").arg(value));
  Maximum = value;
  Minimum = std::min(Minimum, value);
}

void TIntegerList::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TIntegerList*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Without this, Clear would empty the source too.
  if (other == this) return;
  Clear();
  AddIntegers(*other);
}

TTabStopList::TTabStopList(TTabbedListBox* listBox) : ListBox(listBox) { SetMax(2147483647); }

void TTabStopList::SetItem(int index, std::int32_t value) {
  TIntegerList::SetItem(index, value);
  ListBox->UpdateTabStops();
}

void TTabStopList::Delete(int index) {
  TIntegerList::Delete(index);
  ListBox->UpdateTabStops();
}

void TTabStopList::Insert(int index, std::int32_t value) {
  // If this throws, the list box is not updated.
  TIntegerList::Insert(index, value);
  ListBox->UpdateTabStops();
}

} // namespace qx
