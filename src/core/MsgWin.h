#pragma once
// The wait window: a small window without border icons holding one centred message, shown
// while a long operation blocks the window thread. One exists at a time.

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QScopeGuard>

#include <QString>

namespace qx {

class TLabel;

class TFrmMsgWin : public TForm {
public:
  explicit TFrmMsgWin(TComponent* owner);

  TLabel* LblMsg;
};

// The wait window while one is shown, else null.
extern TFrmMsgWin* FrmMsgWin;

// Shows the wait window with that caption and text and paints it at once, since the
// operation that follows keeps the event loop from painting it. A window already shown is
// reused. Callers close it whether or not the operation succeeds (a scope guard).
void ShowWaitMessage(const QString& caption, const QString& text);
// Closes and destroys the wait window; nothing happens when none is shown.
void CloseWaitMessage();

// Shows the hourglass cursor until the returned guard goes.
[[nodiscard]] inline auto HourglassUntilDone() {
  Screen.SetCursor(TCursor::crHourGlass);
  return qScopeGuard([] { Screen.SetCursor(TCursor::crDefault); });
}

} // namespace qx
