#pragma once
// TImageList: a numbered list of pictures of one size. Objects that keep a reference to the
// list ask to be told when it is destroyed, so that they can forget it.

#include "platform/ui/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qx {

class TBitmap;

class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* owner);
  ~TImageList() override;

  int Count() const { return int(Images.size()); }
  // Takes the picture over; answers its index.
  int Add(std::unique_ptr<TBitmap> image);
  // The picture at index (0 .. Count - 1).
  const TBitmap& Image(int index) const { return *Images.at(std::size_t(index)); }

  // Registers (or replaces) what subscriber is told when the list is destroyed.
  void FreeNotification(const void* subscriber, std::function<void()> removed);
  void RemoveFreeNotification(const void* subscriber);

private:
  std::vector<std::unique_ptr<TBitmap>> Images;
  std::map<const void*, std::function<void()>> Subscribers;
};

} // namespace qx
