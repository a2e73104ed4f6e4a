#pragma once
// TFrmReports: the "Payroll Report Date" dialog of the report commands. The command sets
// ReportKind before it opens the dialog; the dialog names the report, asks for the date to
// print on it (kept in ReportAsOfDate for the next opening) and runs one of its five report
// components: the roster (kind 0), the journals (1, 3, 5, 7), the to-date detailed reports
// (2, 4, 6), the state unemployment and disability report of a chosen state (8) and the
// reports by department (9 to 12).

#include "platform/ui/Form.h"

namespace qx {

class TBaseReport;
class TButton;
class TDateEdit;
class TEnterAsTab;
class TLabel;
class TRvSystem;
class TSpeedButton;

class TFrmReports : public TForm {
public:
  explicit TFrmReports(TComponent* owner);

  TLabel* ReportName;
  TLabel* Label2;
  TDateEdit* ReportDate;
  TButton* BtnOk;
  TButton* BtnCancel;
  TSpeedButton* BtnHelp;
  TEnterAsTab* EnterAsTab;
  TRvSystem* RptEmpRoster;
  TRvSystem* RptToDate;
  TRvSystem* RptState;
  TRvSystem* RptDepartmental;
  TRvSystem* RptToDateJ;

  // Refuses an invalid date with a stop box; otherwise stores it, runs the report of the
  // kind and closes the dialog, also when the run fails.
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();

private:
  void FormShow();
  // Kind 8: the state picker; the state report runs for the state chosen.
  void RunStateReport();
  // Binds the component's drawing procedure, which is handed the run's page composer and
  // the report name the dialog shows.
  void Bind(TRvSystem& component, void (*draw)(TBaseReport&, const QString&));
};

// Registers the dialog and the commands of the Journal and Departmental entries of
// Processing > Reports, which open it.
void RegisterPayReports();

} // namespace qx
