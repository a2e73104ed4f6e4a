#pragma once
// Bar-code symbols printed into a page snapshot, played through the canvas renderer into a
// page image, and read back with the zbar decoder.

#include "report/engine/snapshot/RpFiler.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace qx::test {

// Plays the snapshot's first page through the canvas renderer onto a white image of the
// given size in inches at dpi pixels per inch.
QImage RenderSnapshot(const QByteArray& snapshot, int dpi, double width, double height);

// What zbar reads in the image, one "TYPE:data" per symbol (as zbarimg prints them). UPC-A
// is reported as such, and Interleaved 2 of 5 from two digits on.
QStringList DecodeImage(const QImage& image);

// The drawn rectangles of the snapshot's first page, each as {x1, y1, x2, y2} in inches.
std::vector<std::array<double, 4>> SnapshotRectangles(const QByteArray& snapshot);

} // namespace qx::test
