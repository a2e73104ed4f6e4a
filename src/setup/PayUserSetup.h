#pragma once
// TFrmUserSetup: the calculation rule of one user-defined field of the current employee
// (multiplier, action, annual maximum, tax treatment), stored into the employee buffer when
// the dialog closes, with a command that gives every employee the same rule. It closes only
// through OK (after its checks) and a confirmed Cancel, which clears the rule.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TCheckBox;
class TDollarEdit;
class TEdit;
class TRadioButton;
struct EmployeeData;

class TFrmUserSetup : public TForm {
public:
  // fieldNum: the user field (1..15) whose rule is edited.
  TFrmUserSetup(TComponent* owner, int fieldNum);

  // Raises EFieldException unless multiplier and action come together and an action has a
  // maximum.
  void ValidateSetup();

  TEdit* UserField;
  TDollarEdit* UserAmount;
  TDollarEdit* UserMaxAmt;
  // The radio buttons of the action codes 0..7 (fa_NoAction .. fa_MedWages).
  std::array<TRadioButton*, 8> Actions;
  TCheckBox* UserTaxExemp;
  TCheckBox* UserTaxDefr;
  TCheckBox* UserCafePlan;
  TButton* BtnOk;
  TButton* BtnCancel;
  TButton* BtnApplytoAll;
  TButton* BtnHelp;

private:
  void FormShow();
  void FormClose();
  void RadioButtonClick();
  void CheckBoxClick(TCheckBox* clicked);
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
  void BtnApplytoAllClick();
  int CheckedAction() const;
  // Writes the dialog's rule for the field into e; tax flags only where their box is enabled.
  void StoreRule(EmployeeData& e) const;

  const int FieldNum;
  bool SettingBoxes = false; // the boxes are being set by the program, not clicked
};

} // namespace qx
