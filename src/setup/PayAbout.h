#pragma once
// The About window: the product title, the version, the rights line, the machine's memory
// figures and a link to our home page.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TImage;
class TLabel;
class TLabelEffect;

class TFrmAbout : public TForm {
public:
  explicit TFrmAbout(TComponent* owner);

  TImage* ImgProductIcon;
  TLabelEffect* LblProductName;
  TLabel* LblVersion;
  TLabel* LblCopyright;
  TLabel* PhysMem;
  TLabel* FreeRes;
  TLabel* LblWebSite;
  TButton* BtnOk;

  // The address the web-site link opens.
  static const QString HomePageAddress;

private:
  void FormShow();
  void LblWebSiteClick();
};

} // namespace qx
