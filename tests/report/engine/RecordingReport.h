#pragma once
// A page composer for tests that writes down every drawing operation it is asked for, as
// text ("left 1.000 1.000 Hello"), with positions in inches. It measures on a render
// device of its own, as a composer does without a printer.

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDevice.h"

#include <QStringList>

namespace qx::test {

class RecordingReport : public TBaseReport {
public:
  // With its own render device, or else measuring on the process-wide printer device.
  explicit RecordingReport(bool renderDevice = true);
  ~RecordingReport() override;

  // Every operation, in order; page starts are written as "page N".
  QStringList Log;
  // Only the entries starting with the prefix.
  QStringList Entries(const QString& prefix) const;
  // Runs the report with the drawing procedure.
  void Run(const std::function<void(RecordingReport&)>& draw);

  void Start() override;
  void Finish() override;
  void NewPage() override;

  void TabRectangle(double x1, double y1, double x2, double y2) override;
  void BrushCopy(const TRect&, const TBitmap&, const TRect&, TColor) override { Add("brushcopy"); }
  void FloodFill(double, double, TColor, TFillStyle) override { Add("floodfill"); }
  void FrameRect(const TRect&) override { Add("framerect"); }
  void CopyRect(const TRect&, TCanvas&, const TRect&) override { Add("copyrect"); }
  void FillRect(const TRect&) override { Add("fillrect"); }
  void DrawFocusRect(const TRect&) override { Add("focusrect"); }
  void Arc(double, double, double, double, double, double, double, double) override { Add("arc"); }
  void Chord(double, double, double, double, double, double, double, double) override {
    Add("chord");
  }
  void Draw(double, double, const TGraphic&) override { Add("draw"); }
  void Ellipse(double, double, double, double) override { Add("ellipse"); }
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double, double, double, double, double, double, double, double) override { Add("pie"); }
  void Polygon(const std::vector<TPoint>&) override { Add("polygon"); }
  void Polyline(const std::vector<TPoint>&) override { Add("polyline"); }
  void PrintBitmap(double, double, double, double, const TBitmap&) override { Add("bitmap"); }
  void PrintBitmapRect(double, double, double, double, const TBitmap&) override {
    Add("bitmaprect");
  }
  void PrintImageRect(double, double, double, double, QIODevice&, const QString&) override {
    Add("image");
  }
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double, double, double, double, double, double) override { Add("roundrect"); }
  void StretchDraw(const TRect&, const TGraphic&) override { Add("stretchdraw"); }
  void TextRect(const TRect&, double, double, const QString&) override { Add("textrect"); }
  void PrintData(const QString&) override { Add("data"); }
  void PrintDataStream(QIODevice&, qint64) override { Add("datastream"); }

protected:
  void PrintCenterInch(const QString& text, double x) override;
  void PrintLeftInch(const QString& text, double x) override;
  void PrintRightInch(const QString& text, double x) override;
  void PrintBlockInch(const QString& text, double x, double width) override;

private:
  void Add(const QString& entry);
  bool Drawing();
  TRPRenderDevice Render;
};

// A number as the log writes it: three decimals.
QString Num(double value);

} // namespace qx::test
