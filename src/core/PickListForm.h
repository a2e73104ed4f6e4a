#pragma once
// TPickListForm: what the small modal pick lists share. OK, or a double-click on a line,
// answers the line under the cursor and closes; Cancel, or Escape, answers -1 and closes.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TTabbedListBox;
class TWinControl;

class TPickListForm : public TForm {
public:
  TButton* BtnOk;
  TButton* BtnCancel;

protected:
  // Creates the list (named listName) and the two buttons, wired; the window places them.
  // `answer` is the window's own answer field.
  TPickListForm(TComponent* owner, const char* listName, int& answer);

  // Escape pressed where `control` sees keys cancels the window.
  void CancelOnEscape(TWinControl& control);

  TTabbedListBox* const PickList;

  void BtnOkClick();
  void BtnCancelClick();

private:
  void PickListDblClick();

  int& Answer;
};

} // namespace qx
