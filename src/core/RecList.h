#pragma once
// TFrmRecList: the modal "Employee List" window that shows the employee name index
// (RecIndex.h) in two columns and returns the line chosen.

#include "core/PickListForm.h"

namespace qx {

class TTabbedListBox;

class TFrmRecList : public TPickListForm {
public:
  explicit TFrmRecList(TComponent* owner);

  TTabbedListBox* EmployeeListBox;
  int ChosenLine = -1; // 0-based line of the index, or -1

private:
  void FormShow();
};

} // namespace qx
