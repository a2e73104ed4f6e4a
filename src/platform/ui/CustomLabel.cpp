/*
 * Connects a Qt widget to a label that draws itself, so that a subclass deals with a canvas,
 * buttons and shift states instead of Qt events. The constructor puts a private widget under the
 * control and points it back at the label. Paint and mouse events go from that widget through
 * RunHandler to the label's virtual methods, whose mouse defaults fire the matching event if one
 * is set. The property setters store their value and ask for a repaint, so drawing waits for the
 * next paint event.
 */
#include "platform/ui/CustomLabel.h"

#include "platform/gfx/Canvas.h"
#include "platform/ui/EventBridge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace qx {
namespace {

TMouseButton ButtonOf(Qt::MouseButton button) {
  if (button == Qt::RightButton) return TMouseButton::mbRight;
  if (button == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

TShiftState ShiftOf(const QMouseEvent& event) {
  TShiftState shift = detail::ShiftOf(event.modifiers());
  // On a press buttons() already holds the pressed button, on a release no longer: letting go of
  // the left button alone gives MouseUp mbLeft without ssLeft.
  if (event.buttons() & Qt::LeftButton) shift |= ssLeft;
  if (event.buttons() & Qt::RightButton) shift |= ssRight;
  if (event.buttons() & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

// The widget under a custom label: hands painting and the mouse to the label.
class LabelWidget : public QWidget {
public:
  // Set by the label's constructor; the handlers below use it without a check.
  TCustomLabel* Label = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Declared after the painter, so that the canvas pointing to it is destroyed first.
    TCanvas canvas;
    canvas.SetPainter(&painter);
    RunHandler([&] { Label->Paint(canvas); });
  }
  void mousePressEvent(QMouseEvent* event) override {
    RunHandler([&] { Label->MouseDown(ButtonOf(event->button()), ShiftOf(*event), At(*event).x(), At(*event).y()); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    RunHandler([&] { Label->MouseMove(ShiftOf(*event), At(*event).x(), At(*event).y()); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    RunHandler([&] { Label->MouseUp(ButtonOf(event->button()), ShiftOf(*event), At(*event).x(), At(*event).y()); });
  }

private:
  static QPoint At(const QMouseEvent& event) { return event.position().toPoint(); }
};

} // namespace

TCustomLabel::TCustomLabel(TComponent* owner) : TControl(owner, new LabelWidget()) {
  static_cast<LabelWidget*>(Widget())->Label = this;
}

void TCustomLabel::SetTransparent(bool transparent) {
  if (IsTransparent == transparent) return;
  IsTransparent = transparent;
  Invalidate();
}

void TCustomLabel::SetColor(const QColor& color) {
  QPalette p = Widget()->palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  Widget()->setPalette(p);
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
  if (TextAlignment == alignment) return;
  TextAlignment = alignment;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool wrap) {
  if (Wrap == wrap) return;
  Wrap = wrap;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show) {
  if (AccelChar == show) return;
  AccelChar = show;
  Invalidate();
}

void TCustomLabel::Invalidate() {
  if (Widget()) Widget()->update();
}

// An override that does not call this one keeps OnMouseDown from firing.
void TCustomLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TCustomLabel::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TCustomLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

} // namespace qx
