/*
 * Asks for the name of a new company file and hands the answer back as a modal result, leaving the
 * typed text in NewFileName. The buttons carry their results themselves, while Enter and Esc go
 * through the form's own key handler. Closing has the last word: it checks the name and can still
 * turn an Ok into a Cancel.
 */
#include "setup/PayNewFile.h"

#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmNewFileDlg::TFrmNewFileDlg(TComponent* owner) : TForm(owner) {
  SetName("FrmNewFileDlg");
  SetCaption("New Quillex File");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  HelpContext = 3;
  KeyPreview = true;
  SetClientSize(380, 112);

  Label1 = new TLabel(this);
  Label1->SetParent(this);
  Label1->SetBounds(16, 14, 348, 16);
  Label1->SetCaption("Enter the name of the Company/Employer file to be created");
  NewFileName = new TFilterEdit(this);
  NewFileName->SetName("NewFileName");
  NewFileName->SetParent(this);
  NewFileName->SetBounds(16, 36, 348, 22);
  NewFileName->SetMaxLength(50);
  NewFileName->SetValidChars("[A..Z,a..z,0..9,!,@,#,$,%,&,(,),-,_,{,}, ,',']");
  BtnOk = new TButton(this);
  BtnOk->SetParent(this);
  BtnOk->SetBounds(112, 74, 75, 25);
  BtnOk->SetCaption("&Ok");
  BtnOk->SetDefault(true);
  BtnOk->ModalResult = mrOk;
  BtnCancel = new TButton(this);
  BtnCancel->SetParent(this);
  BtnCancel->SetBounds(196, 74, 75, 25);
  BtnCancel->SetCaption("&Cancel");
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;

  OnShow = [this](TForm*) { FormShow(); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
}

void TFrmNewFileDlg::FormShow() {
  NewFileName->SetText(QString());
  NewFileName->SetFocus();
}

// KeyPreview lets the form see the key before the edit does; blanking it keeps the edit from
// handling it as well.
void TFrmNewFileDlg::FormKeyPress(QChar& key) {
  if (key == QChar(13)) {
    key = QChar();
    SetModalResult(mrOk);
  } else if (key == QChar(27)) {
    key = QChar();
    SetModalResult(mrCancel);
  }
}

void TFrmNewFileDlg::FormClose() {
  // Spaces alone count as blank too, so mrOk comes back only with a name.
  if (IsBlankText(NewFileName->Text())) SetModalResult(mrCancel);
}

} // namespace qx
