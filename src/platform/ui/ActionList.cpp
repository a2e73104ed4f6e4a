/*
 * Pushes one command's state out to its linked menu items and buttons, and routes their clicks
 * back to Execute. Each setter stores its value and has Apply rewrite every linked control. Links
 * are plain pointers, so the controls must still exist whenever Apply runs.
 */
#include "platform/ui/ActionList.h"

#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TAction::TAction(TComponent* owner) : TComponent(owner) {}

void TAction::SetCaption(const QString& caption) {
  FCaption = caption;
  Apply();
}

void TAction::SetHint(const QString& hint) {
  FHint = hint;
  Apply();
}

void TAction::SetEnabled(bool enabled) {
  FEnabled = enabled;
  Apply();
}

void TAction::SetShortCut(int key, TShiftState shift) {
  Key = key;
  Shift = shift;
  Apply();
}

bool TAction::HandlesShortCut(int key, TShiftState shift) const { return Key != 0 && key == Key && shift == Shift; }

bool TAction::Execute() {
  // OnUpdate goes first because it may disable the action, and then Execute answers false.
  Update();
  if (!FEnabled) return false;
  // RunHandler's answer is dropped: true comes back even if OnExecute threw or is unset.
  if (OnExecute) RunHandler([&] { OnExecute(this); });
  return true;
}

void TAction::Update() {
  if (OnUpdate) OnUpdate(this);
}

void TAction::Link(TMenuItem* item) {
  Items.push_back(item);
  item->OnClick = [this](TComponent*) { Execute(); };
  Apply();
}

void TAction::Link(TSpeedButton* button) {
  Buttons.push_back(button);
  button->OnClick = [this](TComponent*) { Execute(); };
  Apply();
}

void TAction::Apply() {
  for (TMenuItem* item : Items) {
    item->SetCaption(FCaption);
    item->SetEnabled(FEnabled);
    item->SetHint(FHint);
    item->SetShortCut(Key, Shift);
  }
  for (TSpeedButton* button : Buttons) {
    button->SetHint(FHint);
    button->SetEnabled(FEnabled);
  }
}

} // namespace qx
