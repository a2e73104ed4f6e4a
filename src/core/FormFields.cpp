/*
 * Carries values between record fields and named controls, in the direction Saving fixes for the
 * mover's lifetime. Each method looks up its control first, and a missing or wrong one raises
 * EMissingControl, leaving fields moved earlier in the walk as they are. List choices go through
 * the item index, where -1 means no selection.
 */
#include "core/FormFields.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// The item whose text is exactly text, or -1.
int ItemEqualTo(const TComboBox& box, const QString& text) {
  // The comparison is case-sensitive, and of duplicate items the first is taken.
  for (int i = 0; i < box.ItemCount(); ++i)
    if (box.Item(i) == text) return i;
  return -1;
}

QString SelectedText(const TComboBox& box) {
  const int index = box.ItemIndex();
  return index >= 0 ? box.Item(index) : QString();
}

} // namespace

EMissingControl::EMissingControl(const TForm& form, const QString& name, const QString& kind)
    : Exception(form.Name() + " has no " + kind + " named " + name + "."), ControlName(name), Kind(kind) {}

TWinControl& TFieldMover::TextControl(const QString& name) const {
  // The cast gives null for a missing component as well as for one of another class, so both end
  // in the exception below.
  auto* control = dynamic_cast<TWinControl*>(Form.FindComponent(name));
  if (dynamic_cast<TEdit*>(control) || dynamic_cast<TComboBox*>(control)) return *control;
  throw EMissingControl(Form, name, QStringLiteral("TEdit"));
}

QString TFieldMover::ControlText(const QString& name) const {
  TWinControl& control = TextControl(name);
  if (auto* edit = dynamic_cast<TEdit*>(&control)) return edit->Text();
  // TextControl returns nothing but an edit or a combo box, so the static cast needs no check.
  return static_cast<TComboBox&>(control).Text();
}

void TFieldMover::SetControlText(const QString& name, const QString& text) {
  TWinControl& control = TextControl(name);
  if (auto* edit = dynamic_cast<TEdit*>(&control)) edit->SetText(text);
  else static_cast<TComboBox&>(control).SetText(text);
}

void TFieldMover::Money(const QString& name, double& field) {
  auto& edit = FormControl<TDollarEdit>(Form, name);
  if (Saving) field = edit.Value();
  else edit.SetValue(field);
}

void TFieldMover::Integer(const QString& name, std::int32_t& field) {
  // Text that cannot be converted raises EConvertError before the assignment, so the field keeps
  // its old value.
  if (Saving) field = TextToInteger(ControlText(name));
  else SetControlText(name, QString::number(field));
}

void TFieldMover::Check(const QString& name, ByteBool& field) {
  if (auto* edit = dynamic_cast<TCheckBoxEdit*>(Form.FindComponent(name))) {
    if (Saving) field = edit->Checked();
    else edit->SetChecked(field);
    return;
  }
  auto& box = FormControl<TCheckBox>(Form, name);
  if (Saving) field = box.Checked();
  else box.SetChecked(field);
}

void TFieldMover::StateBox(const QString& name, ShortString<2>& code) {
  auto& box = FormControl<TStateEdit>(Form, name);
  // Unlike a record choice, an empty selection is stored too: it replaces the code with empty
  // text.
  if (Saving) code.Set(SelectedText(box));
  else box.SetItemIndex(ItemEqualTo(box, code.Get()));
}

bool TFieldMover::MoveRecordChoice(const QString& name, std::int32_t& number, QString& text) {
  auto& box = FormControl<TComboBox>(Form, name);
  if (!Saving) {
    // A damaged number selects nothing rather than an item of another record.
    box.SetItemIndex(number >= 1 && number <= box.ItemCount() ? number - 1 : -1);
    // False keeps RecordChoice from overwriting the stored name with its still empty text while
    // loading.
    return false;
  }
  const int index = box.ItemIndex();
  if (index < 0) return false;
  // Items count from 0 and records from 1: selecting index 4 stores 5, and loading 5 selects index
  // 4 again if the list has at least five items.
  number = index + 1;
  text = box.Item(index);
  return true;
}

QString TFieldMover::FixedChoice(const QString& name, const QString& text) {
  auto& box = FormControl<TComboBox>(Form, name);
  if (Saving) return SelectedText(box);
  box.SetItemIndex(ItemEqualTo(box, text));
  // Handing the text back unchanged lets a caller assign the result to its field in either
  // direction.
  return text;
}

void TFieldMover::EnumChoice(const QString& name, std::uint8_t& value) {
  auto& box = FormControl<TComboBox>(Form, name);
  // A stored 0 or a value past the last item shows no selection, and saving then leaves that value
  // untouched.
  if (!Saving) box.SetItemIndex(value >= 1 && value <= box.ItemCount() ? value - 1 : -1);
  else if (box.ItemIndex() >= 0) value = std::uint8_t(box.ItemIndex() + 1);
}

void TFieldMover::RadioChoice(std::initializer_list<const char*> names, int firstValue, std::uint8_t& value) {
  int buttonValue = firstValue;
  // Makes the first checked button win while the loop still looks up the rest, so a missing button
  // raises even after a match.
  bool found = false;
  for (const char* name : names) {
    auto& button = FormControl<TRadioButton>(Form, QString::fromLatin1(name));
    if (!Saving) {
      button.SetChecked(buttonValue == value);
    } else if (!found && button.Checked()) {
      value = std::uint8_t(buttonValue);
      found = true;
    }
    // Counts unchecked buttons too, as the value comes from the position: with firstValue 1, the
    // third name stands for 3.
    ++buttonValue;
  }
}

} // namespace qx
