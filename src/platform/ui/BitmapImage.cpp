#include "platform/ui/BitmapImage.h"

#include "platform/gfx/Graphic.h"

#include <QPainter>
#include <QWidget>

namespace qx {

namespace {

// Paints the whole bitmap into the widget: shrunk or stretched when the control was given
// another size than the bitmap's (a scaled window shrinks its pictures with its boxes).
class PictureWidget : public QWidget {
public:
  const TBitmap* Picture = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    if (!Picture) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), Picture->Image());
  }
};

} // namespace

TBitmapImage::TBitmapImage(TComponent* owner)
    : TControl(owner, new PictureWidget()), Picture(std::make_unique<TBitmap>()) {
  static_cast<PictureWidget*>(Widget())->Picture = Picture.get();
}

TBitmapImage::~TBitmapImage() {
  if (Widget()) static_cast<PictureWidget*>(Widget())->Picture = nullptr;
}

void TBitmapImage::PictureChanged() {
  if (AutoSize) SetBounds(Left(), Top(), Picture->Width(), Picture->Height());
  if (Widget()) Widget()->update();
}

} // namespace qx
