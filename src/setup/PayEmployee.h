#pragma once
// TFrmEmployee: the editor of the open client's employee file. One employee at a time,
// moved through with the navigator bar: the master data, the withholding settings and the
// month-, quarter- and year-to-date columns of the amount items. Before every move but
// Delete, and when the form closes, the shown employee is checked, copied into EmployeeRec,
// its totals recomputed and posted; a failed check posts nothing and keeps the employee
// on the form.

#include "setup/EmployeeFields.h"

#include "platform/ui/Control.h"

#include <QString>

namespace qx {

class TButton;
class TRSNavigator;

class TFrmEmployee : public TEmployeeFieldsForm {
public:
  explicit TFrmEmployee(TComponent* owner);

  TRSNavigator* RSNavigator;
  TButton* BtnCalculate;
  TButton* BtnFormW4;
  TButton* BtnClose;
  TButton* BtnHelp;

  // The scroll step of Page Up and Page Down.
  static constexpr int PageStep = 576;

  // "Employee File Maintenance - " and the trimmed first name, last name and suffix.
  void UpdateFormCaption();
  // Raises EFieldException, after focusing the field, with the first check that fails.
  void ValidateEmployee();
  void BtnCalculateClick();
  void BtnFormW4Click();
  void FormKeyDown(int& key, TShiftState shift);
  // One notch of the wheel scrolls the box by the arrow keys' step.
  void ScrollBox1MouseWheel(bool down, bool& handled);

private:
  void BuildAmountSections();
  void BuildButtons();
  void FormShow();
  void SaveRecord(bool closing);
  void LoadRecord();
  void RSNavigatorBeforeAction();
  void RSNavigatorAfterAction();

  QString ShownSSN; // the SSN as the record was shown: only a changed one is compared
};

// The employee form on the current employee only, its navigator's buttons switched off:
// the entry for the manual-entry form, which posts its employee first.
void EditCurrentEmployee();

} // namespace qx
