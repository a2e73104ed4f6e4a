/*
 * Turns a page snapshot into values a test can assert on, by two routes. One plays it through a
 * canvas renderer that paints on an in-memory bitmap, and the grey pixels of that image go to
 * zbar, which answers with the symbols it reads. The other plays it into a recorder that keeps the
 * corners of the rectangles drawn, with no pixels involved. The image route takes its size in
 * inches, so its dpi decides how many pixels a bar gets.
 */
#include "BarFixture.h"

#include "report/engine/renderers/RpRenderCanvas.h"

#include "platform/gfx/Graphic.h"

#include "../engine/SnapshotFixture.h"

#include <QBuffer>

#include <zbar.h>

#include <array>
#include <memory>
#include <vector>

namespace qx::test {
namespace {

class ImageRender : public TRvRenderCanvas {
public:
  ImageRender(int dpi, int width, int height) : TRvRenderCanvas(nullptr), Dpi(dpi), Page(width, height) {}
  TCanvas& Canvas() override { return Page.Canvas(); }
  int GetXDPI() const override { return Dpi; }
  int GetYDPI() const override { return Dpi; }
  int Dpi;
  TBitmap Page;
};

class RectangleRender : public RecordingRender {
public:
  void Rectangle(double x1, double y1, double x2, double y2) override { Rects.push_back({x1, y1, x2, y2}); }
  std::vector<std::array<double, 4>> Rects;
};

} // namespace

QImage RenderSnapshot(const QByteArray& snapshot, int dpi, double width, double height) {
  ImageRender render(dpi, int(width * dpi), int(height * dpi));
  render.Page.Image().fill(Qt::white);
  QByteArray data = snapshot;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  render.Render(&buffer);
  return render.Page.Image();
}

QStringList DecodeImage(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // Rows are copied one by one because QImage may pad a scan line to a 4-byte boundary, while zbar
  // expects exactly width times height bytes.
  std::vector<unsigned char> pixels;
  pixels.reserve(std::size_t(gray.width()) * std::size_t(gray.height()));
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    pixels.insert(pixels.end(), line, line + gray.width());
  }
  const std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  // By default zbar reports UPC-A as an EAN-13 with a leading 0, and ignores very short
  // Interleaved 2 of 5 symbols.
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_UPCA, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
  const std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> zimage(zbar::zbar_image_create(),
                                                                                   zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(zimage.get(), unsigned(gray.width()), unsigned(gray.height()));
  // With no cleanup handler zbar leaves the bytes to their owner, so pixels must outlive zimage;
  // being declared earlier, it does.
  zbar::zbar_image_set_data(zimage.get(), pixels.data(), pixels.size(), nullptr);
  QStringList found;
  if (zbar::zbar_scan_image(scanner.get(), zimage.get()) <= 0) return found;
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage.get()); symbol;
       symbol = zbar::zbar_symbol_next(symbol)) {
    found << QString::fromLatin1(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(symbol))) + u':' +
                 QString::fromLatin1(zbar::zbar_symbol_get_data(symbol),
                                     int(zbar::zbar_symbol_get_data_length(symbol)));
  }
  return found;
}

std::vector<std::array<double, 4>> SnapshotRectangles(const QByteArray& snapshot) {
  RectangleRender render;
  render.Play(snapshot);
  return render.Rects;
}

} // namespace qx::test
