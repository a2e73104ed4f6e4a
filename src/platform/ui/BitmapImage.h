#pragma once
// TBitmapImage: an image control showing a bitmap the program draws on, whole, in the
// control's bounds. With AutoSize the control takes the bitmap's size whenever it is told
// the picture changed.

#include "platform/ui/Control.h"

#include <memory>

namespace qx {

class TBitmap;

class TBitmapImage : public TControl {
public:
  explicit TBitmapImage(TComponent* owner);
  ~TBitmapImage() override;

  TBitmap& Bitmap() { return *Picture; }
  const TBitmap& Bitmap() const { return *Picture; }
  bool AutoSize = true;
  // Call after drawing on the bitmap or resizing it: resizes the control and repaints it.
  void PictureChanged();

private:
  std::unique_ptr<TBitmap> Picture;
};

} // namespace qx
