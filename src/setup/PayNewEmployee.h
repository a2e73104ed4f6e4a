#pragma once
// TFrmNewEmployee: "Create New Employee", the master data of one new employee. OK checks
// the entries, appends a record to the employee file, fills it from the dialog and from
// the W-4 dialog processed for it, and posts it; when that post fails, the appended
// record is taken off the file again, so no half-filled employee stays behind.

#include "setup/EmployeeFields.h"
#include "setup/FormW4.h"

#include <optional>

namespace qx {

class TButton;

// The new-employee dialog appended an employee (cleared at each showing).
extern bool NewEmployeeCreated;

class TFrmNewEmployee : public TEmployeeFieldsForm {
public:
  explicit TFrmNewEmployee(TComponent* owner);

  TButton* BtnOk;
  TButton* BtnCancel;
  TButton* BtnFormW4;

  // Raises EFieldException, after focusing the field, with the first check that fails.
  void ValidateNewEmployee();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnFormW4Click();

  // The Step 2 to Step 4 entries of the W-4 processed for this employee, if any.
  std::optional<W4Steps> CollectedW4;

private:
  void FormShow();
};

} // namespace qx
