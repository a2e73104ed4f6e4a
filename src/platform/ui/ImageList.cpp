/*
 * Stores the pictures handed to it, numbering them from 0 in the order added.
 */
#include "platform/ui/ImageList.h"

#include "platform/gfx/Graphic.h"

namespace qx {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

// Defined here because deleting the pictures needs the complete TBitmap type.
TImageList::~TImageList() = default;

int TImageList::Add(std::unique_ptr<TBitmap> image) {
  Images.push_back(std::move(image));
  return Count() - 1;
}

} // namespace qx
