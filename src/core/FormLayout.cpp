/*
 * Creates the controls of a form and sets each one up in a single call. An Add function builds its
 * control, in some cases replaces a zero size with a default, and hands it to Place for the shared
 * setup. What belongs to one kind of control, such as a caption or digit counts, is set
 * afterwards. The place is passed by value, so defaults filled in here never reach the caller's
 * copy.
 */
#include "core/FormLayout.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

constexpr int EditHeight = 21;

// An empty name skips SetName, as for labels and groups. Width and height are judged separately:
// {12, 44, 50} sets the width to 50 and keeps the control's own height.
template <class Control> Control* Place(Control* control, TWinControl* parent, const QString& name, TPlace at) {
  if (!name.isEmpty()) control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(at.Left, at.Top, at.Width ? at.Width : control->Width(),
                     at.Height ? at.Height : control->Height());
  return control;
}

} // namespace

TLabel* AddLabel(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  auto* label = Place(new TLabel(owner), parent, {}, at);
  label->SetCaption(caption);
  return label;
}

TGroupBox* AddGroup(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  auto* group = Place(new TGroupBox(owner), parent, {}, at);
  group->SetCaption(caption);
  return group;
}

TDollarEdit* AddMoney(TComponent* owner, TWinControl* parent, const QString& name, int dollars, int cents,
                      TPlace at) {
  // Must come before Place, which would take the control's own height for a zero: {70, 40, 50}
  // becomes 50 wide and 21 high.
  if (!at.Height) at.Height = EditHeight;
  auto* edit = Place(new TDollarEdit(owner), parent, name, at);
  edit->SetDollarDigits(dollars);
  edit->SetCentDigits(cents);
  return edit;
}

TFilterEdit* AddFilterEdit(TComponent* owner, TWinControl* parent, const QString& name, const QString& validChars,
                           int maxLength, TPlace at) {
  if (!at.Height) at.Height = EditHeight;
  auto* edit = Place(new TFilterEdit(owner), parent, name, at);
  edit->SetValidChars(validChars);
  edit->SetMaxLength(maxLength);
  return edit;
}

TCheckBox* AddCheck(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption, TPlace at) {
  auto* box = Place(new TCheckBox(owner), parent, name, at);
  box->SetCaption(caption);
  return box;
}

TButton* AddButton(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption, TPlace at) {
  if (!at.Width) at.Width = 90;
  if (!at.Height) at.Height = 25;
  auto* button = Place(new TButton(owner), parent, name, at);
  button->SetCaption(caption);
  return button;
}

TSpeedButton* AddSpeedButton(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                             TPlace at) {
  // A zero width stays zero here, so Place keeps the button's own.
  if (!at.Height) at.Height = 25;
  auto* button = Place(new TSpeedButton(owner), parent, name, at);
  button->SetCaption(caption);
  return button;
}

} // namespace qx
