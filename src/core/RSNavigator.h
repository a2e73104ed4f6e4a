#pragma once
// TRSNavigator: the record navigation bar of the maintenance and entry forms. Up to seven
// small buttons (first, next, prior, last, list, new, delete) act on one record set, with
// Alt+letter shortcuts, a veto hook before each action (OnBeforeAction, which may call
// Cancel) and a notification after it (OnAfterAction). The bar never offers Next on the
// last record or Prior on the first, although the record set itself wraps round.

#include "platform/ui/StdCtrls.h"

#include <QString>

#include <array>
#include <set>

namespace qx {

class TRecordSet;

// A plain custom control bound to a record set; it adds nothing of its own.
class TRecordSetControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
};

enum TNavigationButtons { nbFirst, nbNext, nbPrior, nbLast, nbList, nbNew, nbDelete };
using TNavBtns = std::set<TNavigationButtons>;
enum TButtonAction { baFirst, baNext, baPrior, baLast, baList, baNew, baDelete };

class TRSNavigator : public TRecordSetControl {
public:
  static constexpr int ButtonCount = 7;
  static constexpr int ButtonWidth = 22;

  // Creates the seven buttons and arranges them in a bar of 154 x 22 pixels.
  explicit TRSNavigator(TComponent* owner);
  ~TRSNavigator() override;

  TRecordSet* RecordSet() const { return FRecordSet; }
  // Binding a set refreshes the buttons' enabled state.
  void SetRecordSet(TRecordSet* recordSet);

  const TNavBtns& VisibleButtons() const { return FNavBtns; }
  void SetVisibleButtons(const TNavBtns& buttons);

  TButtonAction Action() const { return FAction; }
  // When off, clicking a button does nothing.
  bool AutoPerform() const { return FPerform; }
  void SetAutoPerform(bool perform);

  // The hint of a button ("First Record" .. "Delete Record" at first).
  QString BtnHint(TNavigationButtons button) const;
  void SetBtnHint(TNavigationButtons button, const QString& hint);

  TSpeedButton* NavBtnFirst;
  TSpeedButton* NavBtnNext;
  TSpeedButton* NavBtnPrior;
  TSpeedButton* NavBtnLast;
  TSpeedButton* NavBtnList;
  TSpeedButton* NavBtnNew;
  TSpeedButton* NavBtnDelete;
  TSpeedButton* Button(TNavigationButtons button) const { return Buttons[std::size_t(button)]; }

  // Refreshes the enabled state; forms call it after moving the record set themselves.
  void InitNavigator() { UpdateButtons(); }
  // Called from the form's key-down event: with Alt alone, F N P L I E D act as a click on
  // first, next, prior, last, list, new and delete when that button is visible and enabled.
  void KeyDownHandler(int key, TShiftState shift);
  // Vetoes the action in progress; meant for OnBeforeAction.
  void Cancel() { FCancel = true; }

  TNotifyEvent OnBeforeAction;
  TNotifyEvent OnAfterAction;
  TNotifyEvent OnBtnListClick;

  // A scaled window's bar has its buttons scaled too.
  void ChangeScale(double factor) override;

protected:
  void ApplyGeometry() override;

private:
  void CreateButtons();
  void LoadButtonGlyphs();
  void ArrangeButtons();
  void UpdateButtons();
  void ButtonClick(TNavigationButtons button);

  TRecordSet* FRecordSet = nullptr;
  TNavBtns FNavBtns;
  TButtonAction FAction = baFirst;
  bool FPerform = true;
  bool FCancel = false;
  bool Arranging = false;
  double ButtonSize = ButtonWidth; // across, in a scaled window less
  std::array<TSpeedButton*, ButtonCount> Buttons{};
  std::array<QString, ButtonCount> Hints;
};

} // namespace qx
