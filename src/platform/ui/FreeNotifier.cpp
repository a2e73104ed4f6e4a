#include "platform/ui/FreeNotifier.h"

#include <utility>

namespace qx {

TFreeNotifier::~TFreeNotifier() {
  // A subscriber told of the removal may unsubscribe itself: work on a copy.
  const auto subscribers = std::move(Subscribers);
  Subscribers.clear();
  for (const auto& [subscriber, removed] : subscribers) removed();
}

void TFreeNotifier::FreeNotification(const void* subscriber, std::function<void()> removed) {
  Subscribers[subscriber] = std::move(removed);
}

void TFreeNotifier::RemoveFreeNotification(const void* subscriber) { Subscribers.erase(subscriber); }

} // namespace qx
