/*
 * Builds a small fixed window whose product, version, rights and memory labels start out empty and
 * are filled each time it is shown. The link opens the home page and closes the window.
 */
#include "setup/PayAbout.h"

#include "common/LblEffct.h"
#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "platform/sys/Formats.h"
#include "platform/sys/MemoryStatus.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

// The link's visible text is a separate literal in the constructor, so a change of address has to
// be made in both places.
const QString TFrmAbout::HomePageAddress = QStringLiteral("https://www.quillex.com/");

TFrmAbout::TFrmAbout(TComponent* owner) : TForm(owner) {
  SetName("FrmAbout");
  SetCaption("About Quillex");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(330, 232);
  // The title's black face and the blue link read only on a light window: this one is cream.
  SetColor(QColor(255, 251, 240));

  ImgProductIcon = new TImage(this);
  ImgProductIcon->SetName("ImgProductIcon");
  ImgProductIcon->SetParent(this);
  ImgProductIcon->SetBounds(16, 16, 40, 40);
  ImgProductIcon->SetPicture(QStringLiteral(":/images/quillex.png"));

  // The title: bold 24-pixel Tahoma, a black face over a four-pixel grey shadow.
  LblProductName = new TLabelEffect(this);
  LblProductName->SetName("LblProductName");
  LblProductName->SetParent(this);
  LblProductName->SetBounds(72, 16, 240, 36);
  TFont title;
  title.Name = QStringLiteral("Tahoma");
  title.Size = 18;
  title.Bold = true;
  LblProductName->SetFont(title);
  LblProductName->SetColourFace(clBlack);
  LblProductName->SetColourShadow(clGray);
  LblProductName->SetEffectStyle(TEffectStyle::esCustom);
  // With no depth and no direction for the highlight, only the shadow set below is left behind the
  // face.
  LblProductName->SetDepthHighlight(0);
  LblProductName->SetDirectionHighlight(TEffectDirection::edNone);
  LblProductName->SetDirectionShadow(TEffectDirection::edDownRight);
  LblProductName->SetDepthShadow(4);

  LblVersion = AddLabel(this, this, QString(), {72, 60});
  LblVersion->SetName("LblVersion");
  LblCopyright = AddLabel(this, this, QString(), {16, 84});
  LblCopyright->SetName("LblCopyright");
  AddLabel(this, this, "Physical memory:", {16, 116});
  PhysMem = AddLabel(this, this, QString(), {230, 116});
  PhysMem->SetName("PhysMem");
  AddLabel(this, this, "Memory in use:", {16, 136});
  FreeRes = AddLabel(this, this, QString(), {230, 136});
  FreeRes->SetName("FreeRes");

  LblWebSite = AddLabel(this, this, "www.quillex.com", {16, 168});
  LblWebSite->SetName("LblWebSite");
  // The label's own font is copied and changed, so its face and size stay as they were.
  TFont link = LblWebSite->Font();
  link.Underline = true;
  link.Color = Qt::blue;
  LblWebSite->SetFont(link);
  LblWebSite->SetCursor(TCursor::crHandPoint);

  BtnOk = AddButton(this, this, "BtnOk", "OK", {122, 196, 86, 25});
  BtnOk->ModalResult = mrOk;
  // The only button answers Esc through this and Enter through the default setting below.
  BtnOk->Cancel = true;
  BtnOk->SetDefault(true);

  OnShow = [this](TForm*) { FormShow(); };
  LblWebSite->OnClick = [this](TComponent*) { LblWebSiteClick(); };
}

// The memory figures are read anew at each showing.
void TFrmAbout::FormShow() {
  LblProductName->SetCaption(AppTitle);
  LblVersion->SetCaption("Version " + VersionText);
  LblCopyright->SetCaption(CopyrightText);
  const TMemoryStatus memory = GlobalMemoryStatus();
  // Bytes become whole kilobytes with thousands separators: 8589934592 bytes show as 8,388,608 KB.
  PhysMem->SetCaption(FormatFloat("#,###", double(memory.TotalPhys / 1024)) + " KB");
  // Despite the label's name, this is the percentage of memory in use, matching the caption beside
  // it; the doubled sign prints one %.
  FreeRes->SetCaption(QString::asprintf("%d%%", memory.MemoryLoad));
}

void TFrmAbout::LblWebSiteClick() {
  OpenDocument(HomePageAddress);
  Close();
}

} // namespace qx
