#pragma once
// TCustomLabel: a windowless control that paints its caption itself. The platform calls
// Paint with a canvas on the control's area whenever it must be drawn; a transparent label
// leaves what lies under it wherever it paints nothing. The mouse reaches the label as
// button-down, move and button-up calls before the click.

#include "platform/ui/Control.h"

class QPainter;

namespace qx {

class TCanvas;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;

class TCustomLabel : public TControl {
public:
  explicit TCustomLabel(TComponent* owner);

  bool Transparent() const { return IsTransparent; }
  void SetTransparent(bool transparent);
  // The background colour, filled by the label itself when it is not transparent.
  void SetColor(const QColor& color) override;
  TAlignment Alignment() const { return TextAlignment; }
  virtual void SetAlignment(TAlignment alignment);
  bool WordWrap() const { return Wrap; }
  void SetWordWrap(bool wrap);
  // A "&" in the caption marks an accelerator unless ShowAccelChar is off.
  bool ShowAccelChar() const { return AccelChar; }
  void SetShowAccelChar(bool show);

  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Draws the label on canvas, the label's top-left corner at (0, 0).
  virtual void Paint(TCanvas& canvas) = 0;
  // Requests a repaint at the next chance; several requests give one paint.
  void Invalidate();

  // The window thread's calls; the defaults fire the events.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

protected:
  void CaptionChanged() override { Invalidate(); }
  void FontChanged() override { Invalidate(); }

private:
  bool IsTransparent = true;
  TAlignment TextAlignment = TAlignment::taLeftJustify;
  bool Wrap = false;
  bool AccelChar = true;
};

} // namespace qx
