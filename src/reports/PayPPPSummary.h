#pragma once
// The summary of the posted period the view shows (PPPSlot): every employee's paycheck of
// that period added up, on the figure panel.

#include "reports/PriorPeriodPanel.h"

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TLabel;
class TScrollBox;
class TSpeedButton;

class TFrmPPPSummary : public TForm {
public:
  explicit TFrmPPPSummary(TComponent* owner);

  TScrollBox* ScrollBox;
  TLabel* CompanyName;
  TLabel* PPPDateFromTo;
  TLabel* PPPPayDate;
  TSpeedButton* BtnPrint;
  TButton* BtnClose;
  PriorPeriodPanel Panel;
  PeriodTotals Totals;

  void FormShow();
  void BtnPrintClick();
  void ComputeTotals();
  void ShowTotals();
};

} // namespace qx
