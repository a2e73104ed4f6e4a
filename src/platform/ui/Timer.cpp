#include "platform/ui/Timer.h"

#include "platform/ui/Control.h"

#include <QTimer>

namespace qx {

TTimer::TTimer(TComponent* owner) : TComponent(owner), Ticker(std::make_unique<QTimer>()) {
  QObject::connect(Ticker.get(), &QTimer::timeout, [this] {
    if (OnTimer) RunHandler([this] { OnTimer(this); });
  });
  Apply();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
  Milliseconds = milliseconds;
  Apply();
}

void TTimer::SetEnabled(bool enabled) {
  IsEnabled = enabled;
  Apply();
}

void TTimer::Apply() {
  Ticker->setInterval(Milliseconds);
  // A timer with no interval does not tick, as the platform's does not.
  if (IsEnabled && Milliseconds > 0) Ticker->start();
  else Ticker->stop();
}

} // namespace qx
