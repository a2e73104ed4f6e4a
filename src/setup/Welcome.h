#pragma once
// The welcome window shown for a moment at start-up.

#include "platform/ui/Form.h"

namespace qx {

class TImage;
class TLabel;
class TPanel;

class TFrmWelcome : public TForm {
public:
  explicit TFrmWelcome(TComponent* owner);

  TPanel* Panel;
  TImage* ImgProductIcon;
  TLabel* LblProductName;
  TLabel* LblVersion;
  TLabel* LblCopyright;
  TLabel* LblComments;

private:
  void FormShow();
};

} // namespace qx
