/*
 * Builds a borderless, fixed-size window from a panel that fills it, a picture and four centred
 * labels. The constructor sets every text except the version, which FormShow writes when the
 * window is shown.
 */
#include "setup/Welcome.h"

#include "core/PayGlobals.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// The width of 309 leaves 8 on both sides of the 325-wide window. The height follows the font: 18
// points give 42, so the product name at 52 ends at 94, where the version line starts.
TLabel* CenteredLabel(TFrmWelcome* form, TPanel* parent, int top, const QString& caption, int points, bool bold) {
  auto* label = new TLabel(form);
  label->SetAutoSize(false);
  label->SetParent(parent);
  label->SetBounds(8, top, 309, points * 2 + 6);
  label->SetAlignment(TAlignment::taCenter);
  TFont font;
  font.Size = points;
  font.Bold = bold;
  label->SetFont(font);
  label->SetCaption(caption);
  return label;
}

} // namespace

TFrmWelcome::TFrmWelcome(TComponent* owner) : TForm(owner) {
  SetName("FrmWelcome");
  SetBorderStyle(TBorderStyle::bsNone);
  Position = TPosition::poScreenCenter;
  SetClientSize(325, 151);
  Panel = new TPanel(this);
  Panel->SetParent(this);
  Panel->SetAlign(TAlign::alClient);
  ImgProductIcon = new TImage(this);
  ImgProductIcon->SetParent(Panel);
  ImgProductIcon->SetBounds(142, 8, 40, 40);
  ImgProductIcon->SetPicture(QStringLiteral(":/images/quillex.png"));
  LblProductName = CenteredLabel(this, Panel, 52, "Quillex", 18, true);
  LblVersion = CenteredLabel(this, Panel, 94, QString(), 8, false);
  LblCopyright = CenteredLabel(this, Panel, 112, CopyrightText, 8, false);
  LblComments = CenteredLabel(this, Panel, 130, "Quillex Software", 8, false);
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmWelcome::FormShow() { LblVersion->SetCaption("Version " + VersionText); }

} // namespace qx
