#pragma once
// Internal: the Qt event filter that turns widget events into the control events of the
// Windows model (key order, enter/exit on focus moves, realignment on resize).

#include "platform/ui/Control.h"

#include <QObject>

class QKeyEvent;

namespace qx {
class TControl;
namespace detail {

// The shift keys held, as the control events report them.
TShiftState ShiftOf(Qt::KeyboardModifiers m);

class EventBridge : public QObject {
  Q_OBJECT
public:
  EventBridge(TControl* control, QObject* parent);
  bool eventFilter(QObject* watched, QEvent* event) override;
  TControl* Target() const { return Control; }

private:
  bool HandleKeyPress(QObject* watched, QKeyEvent* event);
  bool HandleKeyRelease(QKeyEvent* event);

  TControl* Control;
};

} // namespace detail
} // namespace qx
