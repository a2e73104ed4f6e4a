#pragma once
// TCanvasReport: the page composer that draws straight onto the canvas of its device
// instead of writing a snapshot. Every primitive turns report units (or inches, for texts)
// into device pixels and draws with the device canvas; nothing is drawn while the page or
// the destination is excluded. Start and Finish are left to the descendant that owns the
// device's job (TReportPrinter).

#include "report/engine/composer/RpBase.h"

namespace qx {

class TCanvasReport : public TBaseReport {
public:
  using TBaseReport::TBaseReport;

  void TabRectangle(double x1, double y1, double x2, double y2) override;
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color) override;
  void FloodFill(double x, double y, TColor color, TFillStyle fillStyle) override;
  void FrameRect(const TRect& rect) override;
  void CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) override;
  void FillRect(const TRect& rect) override;
  void DrawFocusRect(const TRect& rect) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Draw(double x, double y, const TGraphic& graphic) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                      const QString& imageType) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void StretchDraw(const TRect& rect, const TGraphic& graphic) override;
  void TextRect(const TRect& rect, double x, double y, const QString& text) override;
  // Raw printer data: the text as bytes of the ANSI code page.
  void PrintData(const QString& value) override;
  // Raw printer data from the stream, in chunks of 4096 bytes; a size of 0 takes the rest
  // of the stream.
  void PrintDataStream(QIODevice& stream, qint64 bufSize) override;
  void NewPage() override;

  // Raw output goes to the device in chunks of this size.
  static constexpr qint64 RawChunk = 4096;

protected:
  void PrintCenterInch(const QString& text, double x) override;
  void PrintLeftInch(const QString& text, double x) override;
  void PrintRightInch(const QString& text, double x) override;
  void PrintBlockInch(const QString& text, double x, double width) override;

private:
  // Needs a run; false while nothing of the page may be drawn.
  bool Drawable();
  // Draws a text at x (inches) on the cursor's line, aligned left, centre or right
  // (TA_LEFT, TA_CENTER, TA_RIGHT), and leaves the cursor at its right end.
  void CanvasTextOut(const QString& text, double x, int alignment);
  // Prints a word right-aligned at the end of a gap of the given total width (report
  // units), with spaces through the gap so that underlines and backgrounds run on.
  void PrintGapAndWord(const QString& word, double total);
  // The device width of a text with in-band codes, in inches at the composer's zoom.
  double RptfWidthInches(const QString& text);
};

} // namespace qx
