#pragma once
// TFrmRecList: the modal "Employee List" window that shows the employee name index
// (RecIndex.h) in two columns and returns the line chosen.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TTabbedListBox;

class TFrmRecList : public TForm {
public:
  explicit TFrmRecList(TComponent* owner);

  TTabbedListBox* EmployeeListBox;
  TButton* BtnOk;
  TButton* BtnCancel;
  int ChosenLine = -1; // 0-based line of the index, or -1

private:
  void FormShow();
  void BtnOkClick();
  void BtnCancelClick();
  void EmployeeListBoxDblClick();
  void FormKeyPress(QChar& key);
};

} // namespace qx
