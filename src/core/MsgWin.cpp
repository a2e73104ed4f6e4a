/*
 * Keeps one wait window behind a global pointer: showing creates it when the pointer is null and
 * otherwise changes only its texts, and closing destroys it.
 */
#include "core/MsgWin.h"

#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmMsgWin* FrmMsgWin = nullptr;

TFrmMsgWin::TFrmMsgWin(TComponent* owner) : TForm(owner) {
  SetName("FrmMsgWin");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  SetClientSize(312, 83);
  LblMsg = new TLabel(this);
  LblMsg->SetName("LblMsg");
  // The label takes its size from the client area, not from its text, and long messages wrap
  // inside it.
  LblMsg->SetAutoSize(false);
  LblMsg->ShowAccelChar = false; // messages may name files with "&" in them
  LblMsg->SetParent(this);
  LblMsg->SetAlign(TAlign::alClient);
  LblMsg->SetAlignment(TAlignment::taCenter);
  LblMsg->SetWordWrap(true);
  TFont font;
  font.Bold = true;
  LblMsg->SetFont(font);
}

void ShowWaitMessage(const QString& caption, const QString& text) {
  if (!FrmMsgWin) FrmMsgWin = new TFrmMsgWin(Application);
  FrmMsgWin->SetCaption(caption);
  FrmMsgWin->LblMsg->SetCaption(text);
  FrmMsgWin->Show();
  FrmMsgWin->Repaint();
}

void CloseWaitMessage() {
  if (!FrmMsgWin) return;
  FrmMsgWin->Close();
  delete FrmMsgWin;
  // ShowWaitMessage tests this pointer, so it must not outlive the window.
  FrmMsgWin = nullptr;
}

} // namespace qx
