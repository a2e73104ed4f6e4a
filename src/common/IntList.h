#pragma once
// TIntegerList: a list of 32-bit integers with an optional allowed range and an optional
// sorted mark under which IndexOf searches by halving. TTabStopList, its variant for the
// tab stops of a TTabbedListBox, redraws its list box whenever a stop is set, inserted or
// deleted.

#include "platform/sys/Exception.h"
#include "platform/sys/Persistent.h"

#include <cstdint>
#include <vector>

namespace qx {

class TTabbedListBox;

// A value outside a list's range, or a range the list's values do not fit.
class EOutOfRange : public EListError {
public:
  using EListError::EListError;
};

class TIntegerList : public TPersistent {
public:
  TIntegerList() = default;

  int Count() const { return int(Items.size()); }

  // A position outside the list raises EListError.
  virtual std::int32_t GetItem(int index) const;
  virtual void SetItem(int index, std::int32_t value);
  // Appends (the list is not kept in order) and returns the new item's index.
  virtual int Add(std::int32_t value);
  virtual void AddIntegers(const TIntegerList& other);
  virtual void Clear();
  virtual void Delete(int index);
  virtual void Exchange(int index1, int index2);
  virtual void Insert(int index, std::int32_t value);
  virtual void Move(int from, int to);
  // The position of value, or -1: by halving when the list is marked sorted.
  virtual int IndexOf(std::int32_t value) const;
  // By halving over a sorted list: true and the first position holding value, or false and
  // the position where it would be inserted.
  virtual bool Find(std::int32_t value, int& index) const;
  // Sorts ascending unless already marked sorted.
  virtual void Sort();

  bool Sorted() const { return IsSorted; }
  // Switching it on sorts the list first; switching it off only clears the mark.
  void SetSorted(bool sorted);

  // With minimum equal to maximum (both 0 at first) any value is allowed. A bound that the
  // values do not fit raises EOutOfRange and changes nothing; otherwise the other bound
  // moves along when it would be passed.
  std::int32_t Min() const { return Minimum; }
  void SetMin(std::int32_t value);
  std::int32_t Max() const { return Maximum; }
  void SetMax(std::int32_t value);

  bool Equals(const TIntegerList& other) const { return Items == other.Items; }
  // From another integer list: its values (not its range or sorted mark).
  void Assign(const TPersistent& source) override;

private:
  static void CheckIndex(int index, int count);
  void CheckRange(std::int32_t value) const;

  std::vector<std::int32_t> Items;
  std::int32_t Minimum = 0;
  std::int32_t Maximum = 0;
  bool IsSorted = false;
};

class TTabStopList : public TIntegerList {
public:
  // Tab stops cannot be negative: the range is 0 to 2147483647.
  explicit TTabStopList(TTabbedListBox* listBox);

  void SetItem(int index, std::int32_t value) override;
  void Delete(int index) override;
  void Insert(int index, std::int32_t value) override;

private:
  TTabbedListBox* ListBox;
};

} // namespace qx
