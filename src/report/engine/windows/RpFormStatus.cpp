/*
 * Builds the status window and gives its one button two roles, which CancelButtonClick tells apart
 * by the button's modal result.
 */
#include "report/engine/windows/RpFormStatus.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

TRpStatusForm::TRpStatusForm(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("RpStatusForm"));
  SetCaption(Trans(QStringLiteral("Report Status")));
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  TFont font;
  font.Name = QStringLiteral("System");
  font.Size = 10;  // a character height of 13 pixels
  SetFont(font);
  SetClientSize(361, 113);
  StatusLabel = new TLabel(this);
  StatusLabel->SetParent(this);
  StatusLabel->SetAutoSize(false);
  StatusLabel->SetBounds(8, 16, 345, 49);
  StatusLabel->SetAlignment(TAlignment::taCenter);
  CancelButton = new TButton(this);
  CancelButton->SetParent(this);
  CancelButton->SetBounds(144, 78, 75, 25);
  CancelButton->SetCaption(Trans(QStringLiteral("Cancel")));
  CancelButton->SetDefault(true);
  CancelButton->Cancel = true;
  CancelButton->ModalResult = mrCancel;
  CancelButton->OnClick = [this](TComponent*) { CancelButtonClick(); };
}

// While pages are generated the result is mrCancel and a click aborts the report, if there still
// is one. DefaultOverrideStatus sets it to mrOk for its wait; a click then sets FormClosed, which
// that method polls to leave its loop.
void TRpStatusForm::CancelButtonClick() {
  if (CancelButton->ModalResult != mrCancel) {
    FormClosed = true;
    return;
  }
  if (ReportSystem && ReportSystem->BaseReport()) ReportSystem->BaseReport()->Abort();
}

} // namespace qx
