#pragma once
// TFrmClock: the hours-and-minutes clock of manual entry, which turns hours and minutes into
// the decimal hours of a time field.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TDollarEdit;

class TFrmClock : public TForm {
public:
  explicit TFrmClock(TComponent* owner);

  TDollarEdit* EdtHours;
  TDollarEdit* EdtMinutes;
  TButton* BtnOk;
  TButton* BtnCancel;

  // Hours plus minutes as a fraction of an hour, rounded to the 6 decimals a time field keeps.
  double DecimalHours() const;

private:
  void FormShow();
};

} // namespace qx
