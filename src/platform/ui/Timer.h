#pragma once
// TTimer: calls OnTimer on the window thread every Interval milliseconds while enabled.

#include "platform/ui/Component.h"

#include <functional>
#include <memory>

class QTimer;

namespace qx {

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  int Interval() const { return Milliseconds; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return IsEnabled; }
  void SetEnabled(bool enabled);

  std::function<void(TComponent* sender)> OnTimer;

private:
  void Apply();

  std::unique_ptr<QTimer> Ticker;
  int Milliseconds = 1000;
  bool IsEnabled = true;
};

} // namespace qx
