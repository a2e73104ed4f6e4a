#pragma once
// The individual employee reports: the posted pay periods of one employee over a range of
// pay dates, as earnings statements with running year-to-date figures, or as a journal
// with one row per paid period.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioButton;
class TRvSystem;

// The range of the last run, slots 1..PPPCount.
extern int FirstSlot;
extern int LastSlot;

class TFrmIndEmpPayRpt : public TForm {
public:
  explicit TFrmIndEmpPayRpt(TComponent* owner);

  TGroupBox* GroupBox1;
  TComboBox* CbxEmployeeName;
  TGroupBox* GroupBox3;
  TRadioButton* ChkEarnings;
  TRadioButton* ChkJournal;
  TGroupBox* GroupBox2;
  TLabel* LblFrom;
  TComboBox* CbxPayDateFrom;
  TLabel* LblTo;
  TComboBox* CbxPayDateTo;
  TButton* BtnOk;
  TButton* BtnCancel;
  TRvSystem* RptEarnings;
  TRvSystem* RptJournal;

  void FormShow();
  void ReportTypeClick();
  void BtnOkClick();
  void FormClose();
  void RptEarningsPrint(TComponent* sender);
  void RptJournalPrint(TComponent* sender);
};

} // namespace qx
