/*
 * Builds a small modal dialog with two whole-number fields and turns their values into decimal
 * hours. The caller reads DecimalHours after the dialog ends with mrOk.
 */
#include "core/PayClock.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

constexpr int TimePlaces = 6;

// Two digits and no cents, for whole counts.
TDollarEdit* AddCount(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  TDollarEdit* edit = AddMoney(owner, parent, name, 2, 0, at);
  edit->MinusKey = false;
  return edit;
}

} // namespace

TFrmClock::TFrmClock(TComponent* owner) : TForm(owner) {
  SetName("FrmClock");
  SetCaption("Hours and Minutes Payroll Clock");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;

  AddLabel(this, this, "Enter the hours and minutes to be paid", {12, 12});
  AddLabel(this, this, "Hours", {12, 44});
  EdtHours = AddCount(this, this, "EdtHours", {70, 40, 50});
  AddLabel(this, this, "Minutes", {140, 44});
  EdtMinutes = AddCount(this, this, "EdtMinutes", {200, 40, 50});
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {40, 76, 80});
  BtnOk->ModalResult = mrOk;
  BtnOk->SetDefault(true);
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {140, 76, 80});
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->Cancel = true;
  SetClientSize(262, 112);

  OnShow = [this](TForm*) { FormShow(); };
}

// Runs at each showing, so a dialog shown again does not start with the earlier entry.
void TFrmClock::FormShow() {
  EdtHours->SetValue(0);
  EdtMinutes->SetValue(0);
  EdtHours->SetFocus();
}

double TFrmClock::DecimalHours() const {
  // 7 hours 20 minutes give 7 + 20 / 60 = 7.333333. Minutes above 59 are not refused here: 1 hour
  // 90 minutes give 2.5.
  return RoundToPlaces(EdtHours->Value() + EdtMinutes->Value() / 60, TimePlaces);
}

} // namespace qx
