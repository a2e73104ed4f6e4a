#pragma once
// Manual entry: the Manual Entry command and TFrmManual, the per-employee screen of the pay
// run. It shows one payable employee's current-period hours and amounts (column 1 of
// EmployeeRec), recomputes the employee with the tax chain (without recurring entries) or
// only the totals, edits the check number, removes the employee from the run, renumbers the
// checks, and steps through the payable employees. The windows it opens beside its own clock
// (the employee form's entry, recurring entries, prior periods, the year-to-date report) are
// run by name through the command table; each button stays off until its name is registered.

#include "platform/ui/Form.h"

#include <map>

namespace qx {

class TButton;
class TDollarEdit;
class TFilterEdit;
class TFrmClock;
class TLabel;
class TRSNavigator;
class TShape;

class TFrmManual : public TForm {
public:
  explicit TFrmManual(TComponent* owner);
  ~TFrmManual() override;

  TRSNavigator* RSNavigator;
  TFilterEdit* CheckNumber;
  TLabel* PayDateFromTo;
  TLabel* PayDate;
  TDollarEdit* GrossWages;
  TButton* BtnCalculate;
  TButton* BtnProcess;
  TButton* BtnYTD;
  TButton* BtnRecurring;
  TButton* BtnEmployees;
  TButton* BtnPriorPeriods;
  TButton* BtnClose;
  TButton* BtnHelp;
  TShape* Rect; // the frame round the money edit that has the focus
  TFrmClock* Clock;

  // The tax chain once and the user-defined fields five times, on EmployeeRec; recurring
  // entries are not applied. Clears the modified flag.
  void RecalculateEmployee();
  // When a field that needs a recalculation was changed, offers to recompute the employee.
  void ConfirmReprocess();
  // Gross pay, the six plans, deductions, net pay and liabilities of EmployeeRec's current
  // column from the amounts it holds; no tax is recomputed.
  void RefreshEntryTotals();
  // Asks, then clears the employee's hours, check number and every current amount.
  void RemoveFromPayroll();
  // With a starting check number, asks, then numbers the checks of every employee with
  // positive gross pay in file order and posts them.
  void RenumberChecks();
  void SetUserFieldCaptions();
  void ShowEmployeeCaption();

  void BtnProcessClick();
  void BtnCalculateClick();
  void BtnPayClockClick(TComponent* sender);
  void BtnEmployeesClick();
  void BtnRecurringClick();
  void BtnPriorPeriodsClick();
  void BtnYTDClick();
  void CheckNumberDblClick();
  void CheckNumberExit();

private:
  void FormShow();
  void FormClose();
  void FormKeyDown(int& key, TShiftState shift);
  void FieldEnter(TComponent* sender);
  void FieldExit(TComponent* sender);
  void HighlightActiveEdit(TWinControl* control);
  void RSNavigatorBeforeAction();
  // The navigator moved on to an employee who may not be paid: back to record.
  void ReturnUnlessPayable(int record);
  // Moves to the next (or prior) payable employee, wrapping round; stays after one full
  // round when nobody is payable any more.
  void StepToPayable(bool forward);
  // Refills the form from EmployeeRec and the buttons and caption that follow the employee.
  void ShowEmployee();
  // Stores the form, runs the recomputation and shows the result; offers renumbering when
  // the employee's gross pay went from 0 to above 0.
  void Recompute(void (TFrmManual::*recompute)());

  std::map<int, TLabel*> LineLabels; // by the Tag the fields of a line share
};

// The Manual Entry command: the form on the first payable employee, or a message when there
// is none, or when the state or city table could not be opened with the client (the form
// computes taxes from them). The caller recomputes the menus.
void MnuManualEntryClick();

} // namespace qx
