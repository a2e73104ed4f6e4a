#pragma once
// Graphics that can be drawn on a canvas and saved as their file image: TGraphic is the
// common base, TBitmap the one kind this program creates (a QImage with a canvas), and
// TStoredGraphic the other kinds a stored page may hold.

#include "platform/gfx/GfxTypes.h"

#include <QByteArray>
#include <QImage>

#include <memory>

class QPainter;
class QRectF;

namespace qx {

class TCanvas;

// The kind of a graphic as the page snapshot records it.
enum class TGraphicKind : std::uint8_t { Bitmap = 1, Metafile = 2, Icon = 3, Other = 4 };

class TGraphic {
public:
  virtual ~TGraphic() = default;
  virtual TGraphicKind Kind() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // The bytes the graphic writes when it saves itself to a stream (its file image).
  virtual QByteArray SaveToBytes() const = 0;
  // Draws the graphic stretched into the rectangle (device pixels).
  virtual void Draw(QPainter& painter, const QRectF& target) const = 0;
  // Pixels of the transparent colour are not drawn when set.
  bool Transparent = false;
};

class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int width, int height);
  explicit TBitmap(QImage image);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  TGraphicKind Kind() const override { return TGraphicKind::Bitmap; }
  int Width() const override { return Pixels.width(); }
  int Height() const override { return Pixels.height(); }
  // A Windows bitmap file image ("BM" ...).
  QByteArray SaveToBytes() const override;
  void Draw(QPainter& painter, const QRectF& target) const override;
  // Reads a bitmap file image; false when the bytes are not one.
  bool LoadFromBytes(const QByteArray& bytes);
  // Reads a picture file image of any format the platform knows (BMP, JPEG, PNG ...); false
  // when the bytes are none.
  bool LoadFromPictureBytes(const QByteArray& bytes);

  // A bitmap whose pixels start see-through, for drawing a layer that is then laid over
  // another picture (drawing it keeps what lies under its see-through parts).
  static std::unique_ptr<TBitmap> NewLayer(int width, int height);
  // Keeps each pixel as far as mask (a layer of the same size) has something drawn there,
  // times opacity (0..1); the rest becomes see-through.
  void KeepWhereDrawn(const TBitmap& mask, double opacity = 1.0);

  void SetSize(int width, int height);
  // Turns every pixel black or white by its brightness (no dithering), as a monochrome
  // bitmap holds the picture.
  void ReduceToMonochrome();
  const QImage& Image() const { return Pixels; }
  QImage& Image() { return Pixels; }
  // The colour treated as transparent: the bottom-left pixel, as the platform does.
  TColor TransparentColor() const;
  // A canvas drawing on the bitmap, made on first use.
  TCanvas& Canvas();

private:
  // Reads the bytes in the format (null: the format the bytes show).
  bool LoadImage(const QByteArray& bytes, const char* format);

  QImage Pixels;
  std::unique_ptr<TCanvas> OwnCanvas;
};

// A graphic kept as the file image it was read from: a metafile, an icon, or a class the
// program does not know. It saves those bytes back unchanged; an icon whose bytes decode is
// drawn, the others draw nothing and measure 0 by 0.
class TStoredGraphic : public TGraphic {
public:
  TStoredGraphic(TGraphicKind kind, QByteArray data);
  TGraphicKind Kind() const override { return GraphicKind; }
  int Width() const override { return Picture.width(); }
  int Height() const override { return Picture.height(); }
  QByteArray SaveToBytes() const override { return Data; }
  void Draw(QPainter& painter, const QRectF& target) const override;

private:
  TGraphicKind GraphicKind;
  QByteArray Data;
  QImage Picture;
};

} // namespace qx
