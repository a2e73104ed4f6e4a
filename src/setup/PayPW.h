#pragma once
// The form that sets, changes or clears the open client's file password. The password is
// stored scrambled in the company record, which is posted at once; it takes effect at the
// next open of the client.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TEnterAsTab;
class TEdit;
class TGroupBox;
class TLabel;

class TFrmPassword : public TForm {
public:
  explicit TFrmPassword(TComponent* owner);

  TLabel* Label1;
  TEdit* PW1;
  TLabel* Label2;
  TEdit* PW2;
  TGroupBox* RulesGroup;
  std::array<TLabel*, 4> RuleLines;
  TButton* BtnOk;
  TButton* BtnCancel;
  TButton* BtnHelp;
  TEnterAsTab* EnterAsTab1;

private:
  void FormShow();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
  void PWKeyPress(QChar& key);
};

} // namespace qx
