#pragma once
// The prior earnings statements and the prior-date journal: one posted pay period printed
// again, as the earnings statements of its paid employees with the payroll summary, or as
// its payroll journal. Also the statement of a posted period, which the individual
// employee reports share.

#include "reports/StandardReport.h"

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TComboBox;
class TGroupBox;
class TRadioButton;
class TRvSystem;

// The slot of the chosen pay date.
extern int SelectedSlot;

// The year-to-date figures of a statement of posted periods: every history item of the
// employee, and the gross pay with the tips, summed over the slots added.
struct StatementToDate {
  std::array<double, NumHistoryItems> Items{};
  double Gross = 0;
  void Add(const EmployeeData& e, int s);
};
// A statement of EmployeeRec's slot s: this period its slot values, to date the sums given;
// rates are slot amount over slot hours for an hourly employee with hours; gross pay this
// period with the tips only when the company counts them, net pay that less the deductions.
StatementColumns SlotStatementColumns(int s, const StatementToDate& toDate);
// The pay period, pay date and check of EmployeeRec's slot s.
StatementPeriod SlotStatementPeriod(int s);

class TFrmPriorPayDatesRpt : public TForm {
public:
  explicit TFrmPriorPayDatesRpt(TComponent* owner);

  TGroupBox* GroupBox1;
  TRadioButton* ChkEarnings;
  TRadioButton* ChkJournal;
  TGroupBox* GroupBox2;
  TComboBox* CbxPayDate;
  TButton* BtnOk;
  TButton* BtnCancel;
  TRvSystem* RptPriorPayDates;
  TRvSystem* RptPriorDatesJ;

  void FormShow();
  void BtnOkClick();
  void RptPriorPayDatesPrint(TComponent* sender);
  void RptPriorDatesJPrint(TComponent* sender);
};

} // namespace qx
