#pragma once
// The current employee's paychecks over a range of posted periods added up, on the figure
// panel, titled by the range. Opened from the view (the whole history) or from manual
// entry (the last period).

#include "reports/PriorPeriodPanel.h"

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;
class TGroupBox;
class TLabel;
class TScrollBox;
class TSpeedButton;

// The range shown, slots 1..PPPCount; set by every FormShow.
extern int OtherFirstSlot;
extern int OtherLastSlot;

class TFrmPPPOther : public TForm {
public:
  explicit TFrmPPPOther(TComponent* owner);

  TScrollBox* ScrollBox;
  TLabel* CompanyName;
  TLabel* LblReportName;
  TLabel* EmployeeFullName;
  TLabel* PPPDateFromTo;
  TGroupBox* GroupPayDates;
  TComboBox* CbxPayDateFrom;
  TComboBox* CbxPayDateTo;
  TSpeedButton* BtnPrint;
  TButton* BtnClose;
  PriorPeriodPanel Panel;
  PeriodTotals Totals;

  void FormShow();
  void ComboBoxChange();
  void BtnPrintClick();
  void ComputeTotals();
  void ShowTotals();
};

// The title of a range: "Initial", "Last", "Year-to-Date" or "Periodic" + " Earnings Report".
QString OtherReportName(int first, int last);

} // namespace qx
