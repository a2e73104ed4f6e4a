#pragma once
// TImageList: a numbered list of pictures of one size. Objects that keep a reference to the
// list ask to be told when it is destroyed, so that they can forget it.

#include "platform/ui/Component.h"
#include "platform/ui/FreeNotifier.h"

#include <memory>
#include <vector>

namespace qx {

class TBitmap;

class TImageList : public TComponent, public TFreeNotifier {
public:
  explicit TImageList(TComponent* owner);
  ~TImageList() override;

  int Count() const { return int(Images.size()); }
  // Takes the picture over; answers its index.
  int Add(std::unique_ptr<TBitmap> image);
  // The picture at index (0 .. Count - 1).
  const TBitmap& Image(int index) const { return *Images.at(std::size_t(index)); }

private:
  std::vector<std::unique_ptr<TBitmap>> Images;
};

} // namespace qx
