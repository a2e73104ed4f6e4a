#pragma once
// The lists an owner keeps of its components and a control of the controls it holds.

#include <algorithm>
#include <vector>

namespace qx {

// Takes item out of list, looking from the back: owners destroy their components, and a
// form its controls, last made first, so each is found at once however long the list.
template <class T> void EraseFromBack(std::vector<T*>& list, const T* item) {
  const auto at = std::find(list.rbegin(), list.rend(), item);
  if (at != list.rend()) list.erase(std::next(at).base());
}

} // namespace qx
