#pragma once
// TPageControl and TTabSheet: pages that lie on top of one another, one shown at a time,
// without tabs to switch them (the program chooses the page). A sheet fills its control.

#include "platform/ui/Control.h"

#include <vector>

namespace qx {

class TPageControl;

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return Control; }
  // Places the sheet in the control, hidden until it is the active page.
  void SetPageControl(TPageControl* control);

private:
  friend class TPageControl;
  TPageControl* Control = nullptr;
};

class TPageControl : public TWinControl {
public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  // The page shown; null for none.
  TTabSheet* ActivePage() const { return Active; }
  void SetActivePage(TTabSheet* page);
  int PageCount() const { return int(Pages.size()); }

private:
  friend class TTabSheet;
  std::vector<TTabSheet*> Pages;
  TTabSheet* Active = nullptr;
};

} // namespace qx
