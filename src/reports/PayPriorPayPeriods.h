#pragma once
// The view of the posted pay periods: one employee in one posted period, laid out like an
// earnings statement. The pay-date list and buttons step through the periods, keeping the
// employee; the navigator steps through the employees, keeping the period, and moves the
// program's current employee with it. The summary and other-periods windows open from here.

#include "reports/PriorPeriodPanel.h"

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TComboBox;
class TGroupBox;
class TLabel;
class TRSNavigator;
class TScrollBox;
class TSpeedButton;

class TFrmPriorPayPeriods : public TForm {
public:
  explicit TFrmPriorPayPeriods(TComponent* owner);

  TScrollBox* ScrollBox;
  TLabel* CompanyName;
  TLabel* CompanyTradeName;
  TLabel* CompanyAddress;
  TLabel* CompanyCityStateZip;
  TLabel* LblCheckNumber;
  TLabel* PPPCheckNumber;
  TLabel* EmployeeNum;
  TLabel* EmployeeDeptPos;
  TLabel* EmployeeSocSecNum;
  TLabel* EmployeeMarriedFedWithAllow;
  TLabel* EmployeeRegularRate;
  TLabel* EmployeeFullName;
  TLabel* EmployeeAddress;
  TLabel* EmployeeCityStateZip;
  TGroupBox* GroupPayDate;
  TComboBox* CbxPayDates;
  TSpeedButton* BtnFirst;
  TSpeedButton* BtnNext;
  TSpeedButton* BtnPrior;
  TSpeedButton* BtnLast;
  TGroupBox* GroupEmployees;
  TRSNavigator* RSNavigator;
  TSpeedButton* BtnPrint;
  TSpeedButton* BtnSummary;
  TSpeedButton* BtnOther;
  TButton* BtnClose;
  PriorPeriodPanel Panel;

  void FormShow();
  void CbxPayDatesChange();
  // BtnFirst, BtnNext, BtnPrior or BtnLast.
  void ButtonClick(TSpeedButton* button);
  void RSNavigatorAfterAction();
  void RSNavigatorBtnListClick();
  void FormKeyDown(int& key, TShiftState shift);
  void BtnPrintClick();
  void BtnSummaryClick();
  void BtnOtherClick();

  void ShowEmployeeHeader();
  void SetPayDateButtons();
  void ShowCheckNumber();

private:
  // The period PPPSlot shown: its figures, the pay-date buttons and the check number.
  void ShowSlot();
};

} // namespace qx
