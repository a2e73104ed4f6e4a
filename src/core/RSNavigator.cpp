/*
 * Keeps a row of buttons in step with a bound record set and turns clicks and Alt+letter keys into
 * calls on it. A click runs the before hook, then the action unless vetoed, then the after hook,
 * and finally reads the set's position and count again to enable or disable buttons. Buttons,
 * hints and the table share one index, so the table and both enums must change together.
 */
#include "core/RSNavigator.h"

#include "core/RecordSet.h"

#include <cmath>
#include <utility>

namespace qx {
namespace {

struct ButtonInfo {
  const char* Name;
  const char* Hint;
  const char* Glyph;
  char Key; // with Alt
};

// In bar order, which is also the order of TNavigationButtons and TButtonAction.
constexpr ButtonInfo ButtonTable[TRSNavigator::ButtonCount] = {
    {"NavBtnFirst", "First Record", ":/images/nav_first.png", 'F'},
    {"NavBtnNext", "Next Record", ":/images/nav_next.png", 'N'},
    {"NavBtnPrior", "Prior Record", ":/images/nav_prior.png", 'P'},
    {"NavBtnLast", "Last Record", ":/images/nav_last.png", 'L'},
    {"NavBtnList", "List Records", ":/images/nav_list.png", 'I'},
    {"NavBtnNew", "New Record", ":/images/nav_new.png", 'E'},
    {"NavBtnDelete", "Delete Record", ":/images/nav_delete.png", 'D'},
};

} // namespace

// The visible set and the buttons must exist before SetBounds, since a geometry change can run
// ArrangeButtons, which uses both. With no record set bound yet, UpdateButtons leaves the bar
// disabled.
TRSNavigator::TRSNavigator(TComponent* owner) : TRecordSetControl(owner) {
  FNavBtns = {nbFirst, nbNext, nbPrior, nbLast, nbList, nbNew, nbDelete};
  CreateButtons();
  LoadButtonGlyphs();
  SetBounds(Left(), Top(), ButtonWidth * ButtonCount, ButtonWidth);
  UpdateButtons();
}

// The buttons are owned by the navigator and go with it.
TRSNavigator::~TRSNavigator() {
  // A set that outlives the bar would otherwise call back into a destroyed object.
  if (FRecordSet) FRecordSet->RemoveFreeNotification(this);
}

void TRSNavigator::CreateButtons() {
  for (int b = 0; b < ButtonCount; ++b) {
    auto* button = new TSpeedButton(this);
    button->SetName(ButtonTable[b].Name);
    button->SetParent(this);
    button->SetFlat(false);
    Hints[std::size_t(b)] = ButtonTable[b].Hint;
    button->SetHint(Hints[std::size_t(b)]);
    // Copied for the handler, because b changes with the loop.
    const auto which = TNavigationButtons(b);
    button->OnClick = [this, which](TComponent*) { ButtonClick(which); };
    Buttons[std::size_t(b)] = button;
  }
  NavBtnFirst = Buttons[nbFirst];
  NavBtnNext = Buttons[nbNext];
  NavBtnPrior = Buttons[nbPrior];
  NavBtnLast = Buttons[nbLast];
  NavBtnList = Buttons[nbList];
  NavBtnNew = Buttons[nbNew];
  NavBtnDelete = Buttons[nbDelete];
}

void TRSNavigator::LoadButtonGlyphs() {
  for (int b = 0; b < ButtonCount; ++b) Buttons[std::size_t(b)]->SetGlyph(ButtonTable[b].Glyph);
}

void TRSNavigator::SetRecordSet(TRecordSet* recordSet) {
  if (recordSet == FRecordSet) return;
  // The old set's callback unbinds whatever is bound at the time, so left registered it would drop
  // the new set when the old one is destroyed.
  if (FRecordSet) FRecordSet->RemoveFreeNotification(this);
  FRecordSet = recordSet;
  // A set destroyed while bound is forgotten, so the bar never reads a freed set and a
  // set made later at the same address is bound afresh.
  if (FRecordSet) FRecordSet->FreeNotification(this, [this] { SetRecordSet(nullptr); });
  UpdateButtons();
}

void TRSNavigator::SetVisibleButtons(const TNavBtns& buttons) {
  if (buttons == FNavBtns) return;
  FNavBtns = buttons;
  ArrangeButtons();
}

void TRSNavigator::SetAutoPerform(bool perform) {
  FPerform = perform;
  UpdateButtons();
}

QString TRSNavigator::BtnHint(TNavigationButtons button) const { return Hints[std::size_t(button)]; }

void TRSNavigator::SetBtnHint(TNavigationButtons button, const QString& hint) {
  if (hint == Hints[std::size_t(button)]) return;
  Hints[std::size_t(button)] = hint;
  Button(button)->SetHint(hint);
}

// ArrangeButtons sets the bar's own bounds, which can lead back here; Arranging stops that
// recursion.
void TRSNavigator::ApplyGeometry() {
  TRecordSetControl::ApplyGeometry();
  if (!Arranging) ArrangeButtons();
}

void TRSNavigator::ChangeScale(double factor) {
  // Scaled before the base class runs, so that an arrangement made during its resize uses the new
  // size. The fraction is kept, so repeated scaling does not pile up rounding errors.
  ButtonSize *= factor;
  TRecordSetControl::ChangeScale(factor);
}

// Shows the chosen buttons side by side from the left, each ButtonWidth wide (less in a
// scaled window) and as high as the bar; with no button chosen the bar keeps its size.
void TRSNavigator::ArrangeButtons() {
  int shown = 0;
  for (int b = 0; b < ButtonCount; ++b) {
    const bool visible = FNavBtns.contains(TNavigationButtons(b));
    Buttons[std::size_t(b)]->SetVisible(visible);
    shown += visible ? 1 : 0;
  }
  // Leaving here also avoids a division by zero below.
  if (shown == 0) return;
  const bool wasArranging = std::exchange(Arranging, true);
  // For example, seven buttons at a scale of 0.75 are 16.5 each: 115.5 rounds to a bar of 116,
  // each button gets 116 / 7 = 16, and the last 4 pixels stay empty.
  SetBounds(Left(), Top(), int(std::lround(ButtonSize * shown)), Height());
  const int width = Width() / shown;
  int left = 0;
  for (TSpeedButton* button : Buttons) {
    if (!button->Visible()) continue;
    button->SetBounds(left, 0, width, Height());
    left += width;
  }
  Arranging = wasArranging;
}

void TRSNavigator::UpdateButtons() {
  const TRecordSet* set = FRecordSet;
  if (!set || !set->Active() || !FPerform) {
    for (TSpeedButton* button : Buttons) button->SetEnabled(false);
    return;
  }
  const int count = set->RecordCount();
  const bool notFirst = !set->Bof();
  const bool notLast = !set->Eof();
  // List and Delete need at least two records, so the bar does not delete the only one left. New
  // needs room below MaxRec, and New and Delete also need a set that is not browse-only.
  const bool list = count > 1;
  NavBtnFirst->SetEnabled(notFirst);
  NavBtnPrior->SetEnabled(notFirst);
  NavBtnNext->SetEnabled(notLast);
  NavBtnLast->SetEnabled(notLast);
  NavBtnList->SetEnabled(list);
  NavBtnNew->SetEnabled(count < set->MaxRec && !set->BrowseOnly());
  NavBtnDelete->SetEnabled(list && !set->BrowseOnly());
}

void TRSNavigator::ButtonClick(TNavigationButtons button) {
  if (!FRecordSet || !FRecordSet->Active() || !FPerform) return;
  // Set before the hooks run, so that they can read through Action() what is about to happen or
  // has just happened.
  FAction = TButtonAction(button);
  // Clears a Cancel called outside an action, which would otherwise veto this one. A veto skips
  // the after hook and the refresh too.
  FCancel = false;
  if (OnBeforeAction) OnBeforeAction(this);
  if (std::exchange(FCancel, false)) return;
  TRecordSet& set = *FRecordSet;
  switch (FAction) {
  case baFirst:
    set.FirstRec();
    break;
  case baNext:
    set.NextRec();
    break;
  case baPrior:
    set.PriorRec();
    break;
  case baLast:
    set.LastRec();
    break;
  case baList:
    // The bar has no list of its own: without a handler nothing is shown, yet the after hook still
    // runs.
    if (OnBtnListClick) OnBtnListClick(this);
    break;
  case baNew:
    set.NewRec();
    break;
  case baDelete:
    set.DeleteRec();
    break;
  }
  if (OnAfterAction) OnAfterAction(this);
  // Comes after the hook, so the buttons also reflect a move the hook made.
  UpdateButtons();
}

void TRSNavigator::KeyDownHandler(int key, TShiftState shift) {
  // An exact match: Ctrl or Shift held with Alt is ignored.
  if (shift != ssAlt) return;
  for (int b = 0; b < ButtonCount; ++b) {
    TSpeedButton* button = Buttons[std::size_t(b)];
    if (key == ButtonTable[b].Key && button->Visible() && button->Enabled()) button->Click();
  }
}

} // namespace qx
