/*
 * Keeps a set of sheets of which SetActivePage shows one and hides the others. Sheet and control
 * point at each other, and whichever is destroyed first clears the link in the other.
 */
#include "platform/ui/PageControl.h"

#include <QWidget>

#include <algorithm>

namespace qx {

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget()) {
  TabStop = false;
  Widget()->setFocusPolicy(Qt::NoFocus);
}

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (Control == control) return;
  if (Control) {
    std::erase(Control->Pages, this);
    if (Control->Active == this) Control->Active = nullptr;
  }
  Control = control;
  if (!control) return;
  control->Pages.push_back(this);
  SetVisible(false);
  SetParent(control);
  SetAlign(TAlign::alClient);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QWidget()) {
  TabStop = false;
  Widget()->setFocusPolicy(Qt::NoFocus);
}

TPageControl::~TPageControl() {
  for (TTabSheet* page : Pages) page->Control = nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A sheet of another control is ignored, while null is let through and hides every page.
  if (page && page->Control != this) return;
  Active = page;
  for (TTabSheet* p : Pages) p->SetVisible(p == page);
}

} // namespace qx
