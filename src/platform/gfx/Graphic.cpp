/*
 * Implements the bitmap, whose QImage is shared with a canvas made on demand, and the graphic kept
 * as its stored bytes. The canvas works through a pointer to Pixels, so KeepWhereDrawn, LoadImage
 * and SetSize pass it the image again after replacing or altering it. An image without pixels is
 * null, and drawing or saving it does nothing.
 */
#include "platform/gfx/Graphic.h"

#include "platform/gfx/Canvas.h"

#include <QBuffer>
#include <QPainter>

namespace qx {

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
    : Pixels(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
  Pixels.fill(Qt::white);
}

TBitmap::TBitmap(QImage image) : Pixels(std::move(image)) {}

// Defined here because destroying OwnCanvas needs the complete TCanvas. OwnCanvas is declared
// after Pixels and so is destroyed first, while its image still exists.
TBitmap::~TBitmap() = default;

std::unique_ptr<TBitmap> TBitmap::NewLayer(int width, int height) {
  QImage layer(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  return std::make_unique<TBitmap>(std::move(layer));
}

void TBitmap::KeepWhereDrawn(const TBitmap& mask, double opacity) {
  if (Pixels.isNull()) return;
  // The mask is first copied onto a see-through image as large as Pixels. DestinationIn touches
  // only the area drawn over, so a smaller mask used directly would leave the pixels outside it
  // unchanged.
  QImage alpha(Pixels.size(), QImage::Format_ARGB32_Premultiplied);
  alpha.fill(Qt::transparent);
  QPainter painter(&alpha);
  painter.setOpacity(opacity);
  painter.drawImage(0, 0, mask.Pixels);
  painter.end();
  // RGB32 has no alpha channel to hold the result.
  if (Pixels.format() != QImage::Format_ARGB32_Premultiplied)
    Pixels = Pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter keep(&Pixels);
  // Multiplies what is there by the alpha drawn over it: a fully drawn mask pixel at opacity 0.5
  // leaves about half, an empty one nothing.
  keep.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  keep.drawImage(0, 0, alpha);
  keep.end();
  if (OwnCanvas) OwnCanvas->SetImage(&Pixels);
}

QByteArray TBitmap::SaveToBytes() const {
  QByteArray bytes;
  if (Pixels.isNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!Pixels.save(&buffer, "BMP")) bytes.clear();
  return bytes;
}

bool TBitmap::LoadFromBytes(const QByteArray& bytes) { return LoadImage(bytes, "BMP"); }

bool TBitmap::LoadFromPictureBytes(const QByteArray& bytes) { return LoadImage(bytes, nullptr); }

bool TBitmap::LoadImage(const QByteArray& bytes, const char* format) {
  // Decoded into a separate image, so a failure leaves the current picture as it was.
  QImage image;
  if (!image.loadFromData(bytes, format)) return false;
  Pixels = std::move(image);
  if (OwnCanvas) OwnCanvas->SetImage(&Pixels);
  return true;
}

void TBitmap::ReduceToMonochrome() {
  if (Pixels.isNull()) return;
  Pixels = Pixels.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
}

// The old picture stays unscaled at the top left: going from 10 by 10 to 20 by 5 cuts the lower
// five rows and adds ten white columns.
void TBitmap::SetSize(int width, int height) {
  QImage resized(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  resized.fill(Qt::white);
  if (!Pixels.isNull()) {
    QPainter painter(&resized);
    painter.drawImage(0, 0, Pixels);
  }
  Pixels = std::move(resized);
  if (OwnCanvas) OwnCanvas->SetImage(&Pixels);
}

TColor TBitmap::TransparentColor() const {
  if (Pixels.isNull()) return clWhite;
  const QRgb c = Pixels.pixel(0, Pixels.height() - 1);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TBitmap::Draw(QPainter& painter, const QRectF& target) const {
  if (Pixels.isNull()) return;
  if (!Transparent) {
    painter.drawImage(target, Pixels);
    return;
  }
  // Works on a copy, so Pixels keeps its colours. Matching comes before the stretching, which
  // could blend the key colour with its neighbours.
  QImage masked = Pixels.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = masked.pixel(0, masked.height() - 1) | 0xFF000000u;
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  painter.drawImage(target, masked);
}

TCanvas& TBitmap::Canvas() {
  if (!OwnCanvas) OwnCanvas = std::make_unique<TCanvas>(&Pixels);
  return *OwnCanvas;
}

TStoredGraphic::TStoredGraphic(TGraphicKind kind, QByteArray data) : GraphicKind(kind), Data(std::move(data)) {
  // For other kinds Picture stays null, which makes the size 0 by 0 and Draw do nothing.
  if (kind == TGraphicKind::Icon) Picture.loadFromData(Data, "ICO");
}

void TStoredGraphic::Draw(QPainter& painter, const QRectF& target) const {
  if (!Picture.isNull()) painter.drawImage(target, Picture);
}

} // namespace qx
