#pragma once
// A register of the objects of one family that are alive, by address: lets code that is
// handed a bare reference from outside (a report script) check it before following it.
// Objects enter when they are constructed and leave when they are destroyed.

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace qx {

class TLiveObjects {
public:
  void Add(const void* object) {
    const std::lock_guard guard(Lock);
    Objects.insert(object);
  }
  void Remove(const void* object) {
    const std::lock_guard guard(Lock);
    Objects.erase(object);
  }
  bool Contains(std::uintptr_t address) const {
    const std::lock_guard guard(Lock);
    return Objects.count(reinterpret_cast<const void*>(address)) != 0;
  }

private:
  mutable std::mutex Lock;
  std::unordered_set<const void*> Objects;
};

} // namespace qx
