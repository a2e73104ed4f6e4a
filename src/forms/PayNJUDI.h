#pragma once
// TFrmNJUDI: the worksheets of the New Jersey employer's quarterly return, the NJ-927
// (income tax withheld; unemployment, disability and family leave contributions) over a
// picture of the form, and the WR-30 wage report, one row per New Jersey employee paid in
// the quarter, in name order. Each opening computes the quarter anew; the user corrects
// boxes, every exit recalculates, and Print sends both forms to the report project. Only the
// pop-up menu's transfer writes records: box 14 of the New Jersey employees' W-2 data.

#include "platform/ui/Form.h"

#include <vector>

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TCheckBoxEdit;
class TDollarEdit;
class TEnterAsTab;
class TFilterEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TRvSystem;
class TScrollBox;
class TWinControl;

class TFrmNJUDI : public TForm {
public:
  explicit TFrmNJUDI(TComponent* owner);
  ~TFrmNJUDI() override;

  TScrollBox* ScrollBox1; // the NJ-927 worksheet
  TScrollBox* ScrollBox2; // the WR-30 rows
  // The active scrolling area: ScrollBox1, ScrollBox2, or none before the user enters one.
  TScrollBox* ScrollBox = nullptr;
  TLabel *LblStateID, *LblCompName, *LblQuarterEnding, *LblQtrYear, *LblReportDue;
  TDollarEdit *GITMonth1, *GITMonth2, *GITMonth3, *GITWages, *TotalGIT, *GITPaid, *GITBalDue, *GITOverPaid,
      *GITPayment;
  TCheckBoxEdit *Refund, *Credit;
  TFilterEdit *Month1, *Month2, *Month3;
  TDollarEdit *GrossWages, *ExcessEmployerWages, *ExcessWorkerWages, *TaxableWagesUIWF, *TaxableWagesDIEmployer,
      *TaxableWagesDIWorker, *TaxableWagesFLI;
  TFilterEdit *DIPlanEmployer, *DIPlanWorker, *FLIPlan;
  TDollarEdit *UIRate, *UITax, *DIEmployerRate, *DIEmployerTax, *DIWorkerRate, *DIWorkerTax, *FLIRate, *FLITax;
  TDollarEdit *Payments, *BalanceDue, *Payment;
  TFilterEdit *PrivatePlanDI, *PrivatePlanFLI;
  TDollarEdit *BalanceDue1, *BalanceDue2, *GrandTotal1, *AmountToPay1, *AmountToPay2, *GrandTotal2;
  // The WR-30 rows, one entry per employee of the name index; null where not listed.
  std::vector<TFilterEdit*> SSN;
  std::vector<TFilterEdit*> EmpName;
  std::vector<TDollarEdit*> WagesPaid;
  std::vector<TFilterEdit*> BaseWeeks;
  TButton *BtnCalculate, *BtnPrint, *BtnClose, *BtnHelp;
  TCheckBox* ChkMaskSSN;
  TPopupMenu* PopupMenu;
  TMenuItem* PopMenuItem;
  TEnterAsTab* EnterAsTab;
  TRvSystem* RptNJUDI;
  // The disability wage totals of the listed employees, and the rows with wages.
  double DIWorkerWagesTotal = 0;
  double DIEmployerWagesTotal = 0;
  int WR30EmployeeCount = 0;

  void FormShow();
  void FormClose();
  void FormKeyDown(int& key, TShiftState shift);
  void CalcWorksheet();
  void ValidateWorksheet();
  void BtnPrintClick();
  void BaseWeeksChange(TFilterEdit& box);
  int WR30PageCount() const;
  void RptNJUDIPrint(TBaseReport& report);
  // Writes box 14 of every New Jersey employee's W-2 data.
  void PopMenuItemClick();

private:
  void BuildWorksheet();
  void BuildWR30();
  void BuildButtons();
  void AddRow(int entry, int row);
  void WatchBox(TWinControl& box);
  void CheckBoxChange(TCheckBoxEdit& changed);
  void ScrollArea(TScrollBox& area, int position);
  void WheelTurned(bool down, bool& handled);
  // The areas may scroll: not the list of a file of six records or fewer.
  bool ActiveAreaScrolls() const;
  QColor OldColor;
  bool Detached = false;
  int CachedRecords = 0;
};

extern TFrmNJUDI* FrmNJUDI;

} // namespace qx
