#pragma once
// TRpStatusForm: the "Report Status" window of a run. While the pages are generated its
// label shows the composer's status line and its button cancels the run; a run that waits
// for the user turns the button into "Ok", which only closes the wait.

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

class TRvSystem;

class TRpStatusForm : public TForm {
public:
  explicit TRpStatusForm(TComponent* owner);

  TButton* CancelButton;
  TLabel* StatusLabel;
  TRvSystem* ReportSystem = nullptr;
  bool FormClosed = false;

private:
  void CancelButtonClick();
};

} // namespace qx
