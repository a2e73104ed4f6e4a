#pragma once
// The payroll register: every paycheck of a range of posted pay periods, one row for each
// employee with gross pay in each period of the range, grouped by period, on landscape
// journal pages, and a totals line. The dialog chooses the range and an optional period
// name, and stays open after a run.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRvSystem;

// The range of the last run, slots 1..PPPCount.
extern int RegisterFirstSlot;
extern int RegisterLastSlot;

class TFrmReconcileRpt : public TForm {
public:
  explicit TFrmReconcileRpt(TComponent* owner);

  TButton* BtnOk;
  TButton* BtnCancel;
  TGroupBox* GroupBox1;
  TLabel* LblFrom;
  TComboBox* CbxPayDateFrom;
  TLabel* LblTo;
  TComboBox* CbxPayDateTo;
  TGroupBox* GroupBox2;
  TEdit* CustPayPerRpt;
  TRvSystem* RptReconcile;

  void FormShow();
  void BtnOkClick();
  void FormClose();
  void RptReconcilePrint(TComponent* sender);
};

} // namespace qx
