#pragma once
// Small helpers that place the controls of the maintenance forms: each creates one control
// owned by the form, puts it into its parent at the given place and names it when a name is
// given, so a form's layout reads as a list of positions.

#include <QString>

namespace qx {

class TButton;
class TCheckBox;
class TComponent;
class TDollarEdit;
class TFilterEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;
class TWinControl;

struct TPlace {
  int Left;
  int Top;
  int Width = 0;  // 0: the control's own width
  int Height = 0; // 0: the control's own height
};

TLabel* AddLabel(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
TGroupBox* AddGroup(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
// A money edit with dollars and cents digits.
TDollarEdit* AddMoney(TComponent* owner, TWinControl* parent, const QString& name, int dollars, int cents,
                      TPlace at);
// A filtered edit taking the characters of validChars, at most maxLength of them.
TFilterEdit* AddFilterEdit(TComponent* owner, TWinControl* parent, const QString& name, const QString& validChars,
                           int maxLength, TPlace at);
TCheckBox* AddCheck(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption, TPlace at);
TButton* AddButton(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption, TPlace at);
// A speed button showing its caption, 25 pixels high unless the place says otherwise.
TSpeedButton* AddSpeedButton(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                             TPlace at);

} // namespace qx
