#pragma once
// TAction: a command shared by menu items and tool buttons. Its caption, hint and enabled
// state go to every linked control; its shortcut is matched by the form's key handling
// (HandlesShortCut), so that a key runs the command whichever control has the focus.

#include "platform/ui/Control.h"

#include <QString>

#include <vector>

namespace qx {

class TMenuItem;
class TSpeedButton;

class TAction : public TComponent {
public:
  explicit TAction(TComponent* owner);

  QString Category;
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& hint);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // A Windows key code with its modifiers; key 0 means none.
  void SetShortCut(int key, TShiftState shift);
  bool HandlesShortCut(int key, TShiftState shift) const;

  // Runs OnExecute when the action is enabled; true when it ran.
  bool Execute();
  TNotifyEvent OnExecute;
  // Asked to bring the enabled state up to date.
  TNotifyEvent OnUpdate;
  void Update();

  // The control shows the action's caption, hint, shortcut and state, and runs it.
  void Link(TMenuItem* item);
  void Link(TSpeedButton* button);

private:
  void Apply();
  QString FCaption;
  QString FHint;
  bool FEnabled = true;
  int Key = 0;
  TShiftState Shift = 0;
  std::vector<TMenuItem*> Items;
  std::vector<TSpeedButton*> Buttons;
};

} // namespace qx
