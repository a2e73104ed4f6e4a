#pragma once
// What the employee form and the new-employee dialog share: one scroll box of data-entry
// controls named after the employee record's fields, laid out from one table, the focus
// frame, the three filing-status boxes that act as one choice that may be empty, the
// bank fields that follow the direct-deposit box, the overtime rate that defaults to
// 1.5 times the regular rate, the amounts that hold no negative value (rates, standard
// times, additional withholding; the W-4 shares these), and the way a failed check takes
// the user to its field.

#include "platform/ui/Form.h"

#include <QString>

#include <array>

namespace qx {

class TCheckBox;
class TScrollBox;
class TShape;

// The kinds of data-entry control of the employee forms and the W-4 dialog.
enum class TEntryKind { Header, Text, Digits, Zip, State, List, Mask, History, Check, CheckEdit, Date, Money };
inline constexpr const char* SSNMask = "!999-99-9999;1; ";

// A data-entry control of the kind: limit is its characters or a money edit's dollar
// digits, cents a money edit's cent digits, items a list's items separated by "|" or an
// edit mask. Null for a header.
TWinControl* MakeEntryControl(TComponent* owner, TEntryKind kind, int limit = 0, int cents = 0,
                              const char* items = nullptr);

// Whether an employee other than record ownRecord (0: none) has the SSN ssn, in any letter
// case. Looks only at the stored SSN of each record (the employee set's field column), so
// EmployeeRec and the file position stay as they are.
bool SSNBelongsToAnother(const QString& ssn, int ownRecord);

// The money edits of form among the amounts that have no meaning below zero (the rates, the
// standard times and the additional withholding) take no "-".
void RefuseMinusInNonNegativeAmounts(TForm& form);
// The first of those on form that holds a negative amount (a stored record, a pasted text),
// or null: the form's check refuses it with NegativeAmountRefused.
const char* NegativeAmountField(const TForm& form);

// Makes the boxes act as one choice that may be empty: a click leaves the clicked box in
// its new state and clears the others.
void MakeOneChoice(const std::array<TCheckBox*, 3>& boxes);

class TEmployeeFieldsForm : public TForm {
public:
  // Which controls the form carries.
  enum class TFieldSet { EmployeeForm, NewEmployee };

  TScrollBox* ScrollBox1;
  // Outlines the focused data-entry control, 2 pixels outside it.
  TShape* Rect;
  // Single, Married, HOH.
  std::array<TCheckBox*, 3> MaritalStatus{};

  // The control named name (any letter case) as a T; raises EMissingControl.
  template <class T> T& Field(const QString& name) const;

  // Moves Rect around control when it is a data-entry control; other controls leave it.
  void ActiveControlChanged(TWinControl* control);
  void RegularRateExit();
  void DirDepositClick();
  // The vertical scroll position of ScrollBox1, kept within 0 .. range - 1.
  void ScrollTo(int position);
  int ScrollPosition() const;
  // The step of the arrow keys and of one wheel notch.
  static constexpr int ScrollIncrement = 8;

protected:
  TEmployeeFieldsForm(TComponent* owner, TFieldSet set);
  ~TEmployeeFieldsForm() override;
  // Focuses the field (scrolling the box to the top first when scrollTop) and raises
  // EFieldException with message.
  [[noreturn]] void Fail(const QString& name, const QString& message, bool scrollTop = true);
  // The city table's names in record order, the client's department and position lists.
  void LoadLists();
  // Makes the focus frame follow the focus from now on: ActiveControlChanged becomes the
  // screen's active-control-change handler, removed again when the form is destroyed.
  void FollowFocus();
  // Height of the laid-out controls.
  int ContentHeight = 0;

private:
  void BuildControls(TFieldSet set);
};

} // namespace qx

#include "core/FormFields.h"

namespace qx {
template <class T> T& TEmployeeFieldsForm::Field(const QString& name) const { return FormControl<T>(*this, name); }
} // namespace qx
