#pragma once
// Baseline colour JPEG files through libjpeg, for the pictures of PDF and HTML output.

#include <QByteArray>
#include <QImage>

namespace qx {

// The image as a baseline RGB JPEG file at the quality (1..100).
QByteArray EncodeJpeg(const QImage& image, int quality);

} // namespace qx
