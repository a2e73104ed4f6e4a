#pragma once
// TFrmNJUIDIRA: the New Jersey UI/DI rate change report. When the state's unemployment or
// disability rate changes after payrolls of the quarter were posted at the old rate, the
// report lists for every employee the quarter's UI and DI compensable wages at the company's
// current rates less the employer liability already recorded, and the totals. Ok runs the
// report once and closes the window; no record changes.

#include "platform/ui/Form.h"

namespace qx {

class TBaseReport;
class TButton;
class TRvSystem;

class TFrmNJUIDIRA : public TForm {
public:
  explicit TFrmNJUIDIRA(TComponent* owner);
  ~TFrmNJUIDIRA() override;

  TButton* BtnOk;
  TButton* BtnCancel;
  TRvSystem* RptNUUIDIRA;

  // The current employee's adjustments and their sums over the run.
  double UIAdjustment = 0;
  double DIAdjustment = 0;
  double UIAdjustmentTotal = 0;
  double DIAdjustmentTotal = 0;

  void FormShow();
  void BtnOkClick();
  // 107 rows a page; row 108 of every page holds the totals or where they are.
  int RateAdjtPageCount() const;
  // The adjustments of the employee in EmployeeRec, added to the totals.
  void CalcRateAdjustments();
  void RptNUUIDIRAPrint(TBaseReport& report);

private:
  int CachedRecords = 0;
};

extern TFrmNJUIDIRA* FrmNJUIDIRA;

} // namespace qx
