#include "platform/ui/ButtonControls.h"

#include <QCheckBox>
#include <QRadioButton>

namespace qx {

TButtonControl::TButtonControl(TComponent* owner, QAbstractButton* button) : TWinControl(owner, button) {
  QObject::connect(button, &QAbstractButton::clicked, [this] { RunHandler([&] { Click(); }); });
}

QAbstractButton* TButtonControl::Button() const { return static_cast<QAbstractButton*>(Widget()); }

bool TButtonControl::Checked() const { return Button()->isChecked(); }

void TButtonControl::SetChecked(bool checked) {
  if (checked == Checked()) return;
  // The program may clear the checked radio button of a group, leaving none checked, as
  // Windows lets it; the group's own exclusivity would refuse that.
  QAbstractButton* button = Button();
  const bool exclusive = button->autoExclusive();
  if (!checked) button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(exclusive);
  // A radio button that is cleared by the program says nothing.
  if (checked || ClickWhenCleared) Click();
}

void TButtonControl::CaptionChanged() { Button()->setText(Caption()); }

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner, new QCheckBox()) { ClickWhenCleared = true; }

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, new QRadioButton()) {}

} // namespace qx
