#pragma once
// The drawing components of a report page: a free line, horizontal and vertical lines,
// rectangles (with rounded corners when both radii are set), squares, ellipses and circles.
// They print themselves onto the page composer with a pen built from their line settings
// and, for the filled shapes, the fill brush.

#include "report/project/RvClass.h"

#include "platform/gfx/GdiObjects.h"

namespace qx {

// The pen of every drawing component: colour, style and mode in GraphicPen, the width as a
// number of pixels or points.
class TDuzoGraphicBase : public TDuzoControl {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // Lines and shapes draw their stored values and change none.
  bool PrintKeepsStoredValues() const override { return true; }

  void SetForeColor(TColor value) override { FGraphicPen.SetColor(value); }
  TColor GetForeColor() const override { return FGraphicPen.Color(); }
  // Takes the style as given, whatever the width.
  void SetLineStyle(TPenStyle value) override { FGraphicPen.SetStyle(value); }
  TPenStyle GetLineStyle() const override { return FGraphicPen.Style(); }
  // A pen wider than one pixel, or measured in points, cannot be patterned: its style
  // becomes solid.
  void SetLineWidth(double value) override;
  double GetLineWidth() const override { return FPenWidth; }
  void SetLineWidthType(TLineWidthType value) override;
  TLineWidthType GetLineWidthType() const override { return FPenWidthType; }

protected:
  explicit TDuzoGraphicBase(TComponent* owner);
  // Hands the pen to the composer: a width of 0 (or less) strokes nothing, pixels go as a
  // whole number, points as a thickness in ten-thousandths of an inch.
  void SetPenOn(TBaseReport& report) const;

private:
  void SolidUnlessPatternable();

  double FPenWidth = 1.0;
  TLineWidthType FPenWidthType = wtPixels;
  TPen FGraphicPen;
};

class TDuzoLine : public TDuzoGraphicBase {
public:
  explicit TDuzoLine(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // The line runs from the bottom-left to the top-right corner instead of from the top-left
  // to the bottom-right.
  bool NESW() const { return FNESW; }
  void SetNESW(bool value) { FNESW = value; }

  void PrintSelf(TBaseReport* report) override;

private:
  bool FNESW = false;
};

class TDuzoHLine : public TDuzoLine {
public:
  explicit TDuzoHLine(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

class TDuzoVLine : public TDuzoLine {
public:
  explicit TDuzoVLine(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

// A shape with a fill brush as well as a pen.
class TDuzoSurface : public TDuzoGraphicBase {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void SetBackColor(TColor value) override { FFillBrush.SetColor(value); }
  TColor GetBackColor() const override { return FFillBrush.Color(); }
  // fsNone names no brush and is ignored.
  void SetFillStyle(TDuzoFillStyle value) override;
  TDuzoFillStyle GetFillStyle() const override { return TDuzoFillStyle(FFillBrush.Style()); }

protected:
  explicit TDuzoSurface(TComponent* owner);
  // The pen, and the fill brush on the composer's canvas.
  void SetPenAndBrushOn(TBaseReport& report) const;

private:
  TBrush FFillBrush;
};

class TDuzoRectangle : public TDuzoSurface {
public:
  explicit TDuzoRectangle(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // Corner radii in project units; the corners are rounded only when both are set.
  double HRadius() const { return FHRadius; }
  void SetHRadius(double value) { FHRadius = value; }
  double VRadius() const { return FVRadius; }
  void SetVRadius(double value) { FVRadius = value; }

  void PrintSelf(TBaseReport* report) override;

private:
  double FHRadius = 0;
  double FVRadius = 0;
};

class TDuzoSquare : public TDuzoRectangle {
public:
  explicit TDuzoSquare(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

class TDuzoEllipse : public TDuzoSurface {
public:
  explicit TDuzoEllipse(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void PrintSelf(TBaseReport* report) override;
};

class TDuzoCircle : public TDuzoEllipse {
public:
  explicit TDuzoCircle(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

// Registers the seven drawing components under the palette "Graphics" and the module
// "RvCsDraw"; queued with the group "RVCL".
void RegisterDrawingComponents();

} // namespace qx
