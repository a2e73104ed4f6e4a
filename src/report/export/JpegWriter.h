#pragma once
// Pictures of PDF and HTML output: graphics rasterised onto bitmaps, and baseline colour
// JPEG files through libjpeg.

#include <QByteArray>
#include <QImage>

namespace qx {

class TGraphic;

// The graphic stretched onto a white bitmap of the size through the platform canvas; null
// for a stored metafile or icon, which this platform cannot play, or an empty size.
QImage RasteriseGraphic(const TGraphic& graphic, int width, int height);

// The image as a baseline RGB JPEG file at the quality (1..100).
QByteArray EncodeJpeg(const QImage& image, int quality);

} // namespace qx
