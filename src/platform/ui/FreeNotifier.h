#pragma once
// TFreeNotifier: a component others keep a pointer to without owning it. They ask to be
// told when it is destroyed, so that they forget it and never take an object later made at
// the same address for it.

#include <functional>
#include <map>

namespace qx {

class TFreeNotifier {
public:
  TFreeNotifier() = default;
  TFreeNotifier(const TFreeNotifier&) = delete;
  TFreeNotifier& operator=(const TFreeNotifier&) = delete;
  ~TFreeNotifier();

  // Registers (or replaces) what subscriber is told when this object is destroyed. A
  // subscriber destroyed first removes itself.
  void FreeNotification(const void* subscriber, std::function<void()> removed);
  void RemoveFreeNotification(const void* subscriber);

private:
  std::map<const void*, std::function<void()>> Subscribers;
};

} // namespace qx
