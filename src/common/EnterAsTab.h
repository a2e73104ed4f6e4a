#pragma once
// TEnterAsTab: makes Enter move to the next field of its form, as Tab does, and optionally
// Esc close the form. It previews the form's keys and becomes the form's key-press handler.

#include "platform/ui/Form.h"

namespace qx {

class TEnterAsTab : public TComponent {
public:
  explicit TEnterAsTab(TComponent* owner);

  bool EnterAsTabKey = true;
  bool EscapeAsClose = false;

  TForm* ParentForm() const { return Form; }
  // A form is always needed: a null form is ignored.
  void SetParentForm(TForm* form);

private:
  void FormKeyPress(QChar& key);

  TForm* Form = nullptr;
};

} // namespace qx
