/*
 * Draws a bitmap graphic onto a white raster, and separately compresses an image into a JPEG in
 * memory with libjpeg. Fatal libjpeg errors jump back into EncodeJpeg, which then throws
 * EInOutError.
 */
#include "report/export/JpegWriter.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/Exception.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace qx {

namespace {

// Base must stay the first member: OnError casts libjpeg's pointer to it back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->Message);
  std::longjmp(errors->Jump, 1);
}

} // namespace

QImage RasteriseGraphic(const TGraphic& graphic, int width, int height) {
  if (graphic.Kind() != TGraphicKind::Bitmap || graphic.Empty() || width <= 0 || height <= 0) return {};
  TBitmap bitmap(width, height);
  bitmap.Image().fill(Qt::white);
  bitmap.Canvas().StretchDraw({0, 0, width, height}, graphic);
  return bitmap.Image();
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Set before jpeg_create_compress, since any later libjpeg call may jump here; an image of zero
  // size ends here too.
  if (setjmp(errors.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw EInOutError(QStringLiteral("Cannot compress the picture: %1").arg(QString::fromLatin1(errors.Message)));
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 0 becomes 1 and 150 becomes 100; TRUE limits the quantisation tables to baseline
  // values.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are fetched singly because QImage pads them to four bytes: 5 pixels take 15 bytes in a
    // 16-byte line. Writing advances next_scanline.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
  std::free(buffer);
  return result;
}

} // namespace qx
