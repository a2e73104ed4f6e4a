/*
 * Steps the number in an associated edit. A click runs Step, which reads the current number
 * through Position and hands the new one to SetPosition to be clamped and written back.
 */
#include "platform/ui/UpDown.h"

#include "platform/ui/StdCtrls.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace qx {

namespace {
constexpr int ButtonWidth = 17;
} // namespace

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner, new QWidget()) {
  TabStop = false;
  Widget()->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(Widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const bool up : {true, false}) {
    auto* button = new QToolButton();
    button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(button, &QToolButton::clicked, Widget(), [this, up] { RunHandler([this, up] { Step(up); }); });
    layout->addWidget(button);
  }
  SetWidth(ButtonWidth);
}

void TUpDown::SetAssociate(TEdit* edit) {
  Edit = edit;
  if (!edit) return;
  SetParent(edit->Parent());
  // The edit must shrink first, as the next line uses its new width: an edit at 10, 100 wide,
  // becomes 83 wide and the buttons start at 93.
  edit->SetWidth(edit->Width() - ButtonWidth);
  SetBounds(edit->Left() + edit->Width(), edit->Top(), ButtonWidth, edit->Height());
  Value = Position();
}

int TUpDown::Position() const {
  bool ok = false;
  const int shown = Edit ? Edit->Text().trimmed().toInt(&ok) : 0;
  // Empty or non-numeric text falls back to the last value set.
  return ok ? shown : Value;
}

void TUpDown::SetPosition(int position) {
  // std::clamp requires Min <= Max.
  Value = std::clamp(position, Min, Max);
  if (Edit) Edit->SetText(QString::number(Value));
}

// A typed 250 with Max 100 becomes 100 on either button.
void TUpDown::Step(bool up) { SetPosition(Position() + (up ? Increment : -Increment)); }

} // namespace qx
