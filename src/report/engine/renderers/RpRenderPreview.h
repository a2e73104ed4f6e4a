#pragma once
// TRvRenderPreview: shows one page of a snapshot at a time in a scroll box. Each page is
// played onto the bitmap of an image control in the box, at the zoom factor, with a drop
// shadow, optional rulers in centimetres or inches, optional grid lines, and a margin of the
// box's background around it. It keeps the zoom, the current page and the page count, and
// computes the zooms that fit the whole page or its width into the box.

#include "report/engine/renderers/RpRenderCanvas.h"

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

namespace qx {

class TBitmapImage;
class TScrollBox;

class TRvRenderPreview : public TRvRenderCanvas {
public:
  explicit TRvRenderPreview(TComponent* owner);
  ~TRvRenderPreview() override;

  // The box the page is shown in; null once the box is destroyed.
  TScrollBox* ScrollBox() const;
  void SetScrollBox(TScrollBox* box);
  // The image control in the box, made at the first page; null before.
  TBitmapImage* Image() const;

  int ZoomInc = 10;  // percent
  bool Monochrome() const { return FMonochrome; }
  // A monochrome page has no shadow.
  void SetMonochrome(bool value);
  TMarginMethod MarginMethod = mmFixed;
  // The margin around the page, as a percentage of the paper width.
  double MarginPercent = 0;
  const TPen& GridPen() const { return FGridPen; }
  void SetGridPen(const TPen& pen) { FGridPen.Assign(pen); }
  // Spacing of the grid lines in inches; 0 draws none.
  double GridHoriz = 0;
  double GridVert = 0;
  int ShadowDepth() const { return FShadowDepth; }
  // A shadow makes the page coloured again.
  void SetShadowDepth(int value);
  TRulerType RulerType = rtNone;
  // The rulers' bands in pixels (20 or 0), as the last page drew them.
  int RulerWidth() const { return FRulerWidth; }
  int RulerHeight() const { return FRulerHeight; }
  // Pages moved by NextPage and PrevPage.
  int PageInc = 1;
  TNotifyEvent OnPageChange;
  TNotifyEvent OnZoomChange;

  int CurrentPage() const { return FCurrentPage; }
  // The page count of the running playback when it has one, else the last one read.
  int Pages() const;
  double ZoomFactor() const { return FZoom; }
  // Percent: within 10..200; -1 fits the page, -2 (-1.9 or less) the page width.
  void SetZoomFactor(double value);
  void ZoomIn();
  void ZoomOut();
  // The zoom at which the whole page, or its width, fits into the box.
  double ZoomPageFactor() const;
  double ZoomPageWidthFactor() const;
  // Offset of the page inside the bitmap (the ruler bands).
  int AddX() const { return FAddX; }
  int AddY() const { return FAddY; }

  void RedrawPage();
  // Move by PageInc pages, wrapping around at the ends.
  void NextPage();
  void PrevPage();
  // Removes the image control from the box.
  void Clear();

  // Plays one page, brought into 1..Pages; 0 shows page 1.
  void RenderPage(int pageNum) override;
  int GetDestination() const override { return 1; }
  int GetXDPI() const override { return Screen.PixelsPerInch(); }
  int GetYDPI() const override { return Screen.PixelsPerInch(); }
  int XI2D(double pos) const override;
  int YI2D(double pos) const override;
  TCanvas& Canvas() override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void BeginPage() override;
  void EndPage() override;
  void EndDocument() override;

  // The largest side of the page bitmap, in pixels.
  static constexpr int MaxBitmapSide = 10000;

protected:
  virtual void PageChangeEvent();
  virtual void ZoomChangeEvent();

private:
  void MeasureScrollBox(TScrollBox& box);
  void PrepareImage(TScrollBox& box);
  void DrawFrame(int width, int height);
  void DrawRulers(int width, int height);
  void DrawGrid(int width, int height);
  void RestoreCursor();
  // Pixels of paper at the current zoom (before the offsets of the bands).
  double ZoomedX(double inches) const;
  double ZoomedY(double inches) const;
  // What the zoom to fit works from: the scroll box less shadow and rulers, the page at zoom
  // 100 in pixels and the margin in percent. False while no page was played yet.
  struct TFitArea {
    double Width, Height, PageWidth, PageHeight, Margin;
  };
  bool FitArea(TFitArea& area) const;

  TControlRef<TScrollBox> FScrollBox;
  TControlRef<TBitmapImage> FImage;
  int FSaveHorzPos = 0;
  int FSaveVertPos = 0;
  TCursor FSaveCursor = TCursor::crDefault;
  bool CursorSaved = false;
  bool FMonochrome = false;
  int FScrollBarWidth = 0;
  int FScrollBarHeight = 0;
  int FHorzAdj = 0;
  int FVertAdj = 0;
  TPen FGridPen;
  int FShadowDepth = 0;
  int FRulerWidth = 0;
  int FRulerHeight = 0;
  int FCurrentPage = 0;
  int FPages = 0;
  double FZoom = 100;
  int FAddX = 0;
  int FAddY = 0;
  std::unique_ptr<TBitmap> Scratch;  // measures before the first page
};

} // namespace qx
