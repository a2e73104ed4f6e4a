#pragma once
// The password prompt: TPasswordDialog asks for a password in the small modal form
// TPasswordDlg and tells whether the typed text equals the password it was given. It knows
// nothing of files, scrambling or repeated tries; its caller decides what to say and
// whether to ask again.

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

#include <QString>

namespace qx {

class TPasswordDlg : public TForm {
public:
  explicit TPasswordDlg(TComponent* owner);

  TLabel* Label1;
  TEdit* Password; // every typed character shows as "*"
  TButton* BtnOk;     // default button, closes with OK
  TButton* BtnCancel; // cancel button, closes with Cancel

private:
  void FormShow();
};

class TPasswordDialog : public TComponent {
public:
  explicit TPasswordDialog(TComponent* owner);

  // Shows the form; true exactly when it closed with OK and the typed text equals
  // Password character for character (letter case counts, nothing is trimmed). Closing
  // it any other way sets FCancel.
  bool Execute();

  QString Caption;  // the title; empty: the application title
  QString Password; // set at run time by the caller, never stored
  QString Prompt;   // the label above the edit; empty: the form's own label
  TEditCharCase PasswordCase = TEditCharCase::ecNormal; // forced on typed letters
  bool FCancel = false; // the last Execute ended without OK
};

} // namespace qx
