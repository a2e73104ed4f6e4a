#pragma once
// TFrmRecurring: an employee's recurring payroll entries: the amounts the automatic run
// adds each period, the retirement-plan percentages, the fifteen user-defined fields with
// the company's captions for them, and the inputs of the group-term life cost. It walks the
// employee file with its own navigator and posts the employee before every move and on
// closing; the captions stay in the company buffer until the company is next posted.

#include "platform/ui/Form.h"

#include <QColor>

#include <array>

namespace qx {

class TButton;
class TCheckBox;
class TDateEdit;
class TDollarEdit;
class TEdit;
class TRSNavigator;

constexpr int UserFieldCount = 15; // 1..5 earnings, 6..10 deductions, 11..15 liabilities

class TFrmRecurring : public TForm {
public:
  explicit TFrmRecurring(TComponent* owner);

  // Each user amount is read-only while its caption is blank, and yellow while the
  // employee's action for that field is not "No Action".
  void SetupFields();
  // "Recurring Payroll Entries - " and the employee's full name.
  void UpdateFormCaption();
  // With the automatic calculation on: a valid date of birth and a face amount over
  // $50,000; raises EFieldException with the field focused.
  void ValidateGroupTermLife();

  // The field (1..15) whose amount was entered last; the setup dialog edits its rule.
  int UserFieldNum = 0;

  TRSNavigator* RSNavigator;
  std::array<TEdit*, UserFieldCount> UserCaptions;   // UserEarnings1 .. UserLib5
  std::array<TDollarEdit*, UserFieldCount> UserAmounts; // RUserPay1 .. RUserLib5, tags 1..15
  TCheckBox* GTLIAutoCalc;
  TDateEdit* DateOfBirth;
  TDollarEdit* GTLIFaceAmt;
  TDollarEdit* GTLIEmpPmt;
  TButton* BtnSetup;
  TButton* BtnClose;
  TButton* BtnHelp;

private:
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void FormKeyDown(int& key, TShiftState shift);
  void BtnCloseClick();
  void BtnSetupClick();
  void BtnHelpClick();
  void UserFieldsExit();
  void RUserFieldsEnter(TComponent* sender);
  void UserFieldsEnter();
  void GTLIAutoCalcClick();
  void RSNavigatorBeforeAction();
  void RSNavigatorAfterAction();
  void RSNavigatorBtnListClick();

  QColor WindowColor;
};

} // namespace qx
