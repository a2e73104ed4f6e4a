/*
 * Puts one key-press handler on a form; depending on two switches, it blanks Enter or Esc, then
 * moves the focus on or closes the form.
 */
#include "common/EnterAsTab.h"

namespace qx {

TEnterAsTab::TEnterAsTab(TComponent* owner) : TComponent(owner) {}

void TEnterAsTab::SetParentForm(TForm* form) {
  if (!form || form == Form) return;
  Form = form;
  Form->KeyPreview = true;
  // Replaces the handler the form had.
  Form->OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
}

void TEnterAsTab::FormKeyPress(QChar& key) {
  if (key == u'\r' && EnterAsTabKey) {
    key = QChar();
    Form->SelectNext(Form->ActiveControl(), true);
  } else if (key == QChar(27) && EscapeAsClose) {
    key = QChar();
    Form->Close();
  }
}

} // namespace qx
