#pragma once
// InputQuery: a small modal window asking for one text, with OK and Cancel. The window is a
// TInputQueryForm, so that tests answer it through the test driver's modal handlers.

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

class TInputQueryForm : public TForm {
public:
  explicit TInputQueryForm(TComponent* owner);
  TLabel* Prompt;
  TEdit* Edit;
  TButton* BtnOk;
  TButton* BtnCancel;
};

// Shows the window with the caption, the prompt and value in the edit; on OK stores the
// edit's text in value and answers true.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

} // namespace qx
