#pragma once
// The custom-period reports: the payroll of any range of posted pay periods, as one
// detailed page per employee with a summary page, or as a payroll journal with one row per
// employee, every amount summed over the range.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;
class TRvSystem;

// The range of the last run, slots 1..PPPCount.
extern int CustomFirstSlot;
extern int CustomLastSlot;

class TFrmCustomPayRpt : public TForm {
public:
  explicit TFrmCustomPayRpt(TComponent* owner);

  TGroupBox* GroupBox4;
  TRadioButton* ChkStandard;
  TRadioButton* ChkJournal;
  TGroupBox* GroupBox1;
  TLabel* LblFrom;
  TComboBox* CbxPayDateFrom;
  TLabel* LblTo;
  TComboBox* CbxPayDateTo;
  TGroupBox* GroupBox2;
  TEdit* CustPayPerRptName;
  TGroupBox* GroupBox3;
  TEdit* CustPayPerRpt;
  TButton* BtnOk;
  TButton* BtnCancel;
  TRvSystem* RptCustomPay;
  TRvSystem* RptCustomPayJ;

  void FormShow();
  void BtnOkClick();
  void FormClose();
  void RptCustomPayPrint(TComponent* sender);
  void RptCustomPayJPrint(TComponent* sender);

private:
  // The typed report name, else the default; the typed period name, else the range line
  // that begins with rangeLead.
  QString ReportName(const QString& defaultName) const;
  QString PeriodLine(const QString& rangeLead) const;
};

} // namespace qx
