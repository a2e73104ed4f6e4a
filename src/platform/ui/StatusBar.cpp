/*
 * Shows one line of text in a sunken frame, 19 high and aligned to the bottom, through a label
 * that a layout keeps fitted to the frame.
 */
#include "platform/ui/StatusBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace qx {

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner, new QFrame()), Text(new QLabel()) {
  TabStop = false;
  Widget()->setFocusPolicy(Qt::NoFocus);
  static_cast<QFrame*>(Widget())->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(4, 1, 4, 1);
  layout->addWidget(Text);
  // Text that looks like markup is shown as it is written.
  Text->setTextFormat(Qt::PlainText);
  SetHeight(19);
  SetAlign(TAlign::alBottom);
}

QString TStatusBar::SimpleText() const { return Text->text(); }

void TStatusBar::SetSimpleText(const QString& text) { Text->setText(text); }

} // namespace qx
