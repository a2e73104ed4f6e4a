#include "platform/ui/ImageList.h"

#include "platform/gfx/Graphic.h"

namespace qx {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
  // A subscriber told of the removal may unsubscribe itself: work on a copy.
  const auto subscribers = std::move(Subscribers);
  Subscribers.clear();
  for (const auto& [subscriber, removed] : subscribers) removed();
}

int TImageList::Add(std::unique_ptr<TBitmap> image) {
  Images.push_back(std::move(image));
  return Count() - 1;
}

void TImageList::FreeNotification(const void* subscriber, std::function<void()> removed) {
  Subscribers[subscriber] = std::move(removed);
}

void TImageList::RemoveFreeNotification(const void* subscriber) { Subscribers.erase(subscriber); }

} // namespace qx
