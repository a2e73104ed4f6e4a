#pragma once
// Moving record fields between the global record buffers and the controls of a form. The
// forms name their data-entry controls after the fields they edit ("FirstName",
// "S_Over12"), so a routine finds each control by name through one checked lookup: a
// control that is missing, or is not of the kind the field needs, raises EMissingControl
// naming it, instead of a transfer that silently skips a field.
//
// TFieldMover moves in one direction, chosen when it is made, so that a form's load and
// save are one list of fields walked either way.

#include "core/ShortString.h"
#include "platform/sys/Exception.h"
#include "platform/sys/Persistent.h"
#include "platform/ui/Form.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <typeinfo>

namespace qx {

class TWinControl;

class EMissingControl : public Exception {
public:
  EMissingControl(const TForm& form, const QString& name, const QString& kind);
  QString ControlName; // the name looked up
  QString Kind;        // the class the transfer needs ("TDollarEdit")
};

// The component of form named name (any letter case) when it is a T; raises EMissingControl.
template <class T> T& FormControl(const TForm& form, const QString& name) {
  if (auto* control = dynamic_cast<T*>(form.FindComponent(name))) return *control;
  throw EMissingControl(form, name, ClassNameOf(typeid(T)));
}

enum class TTransfer { RecordToForm, FormToRecord };

class TFieldMover {
public:
  TFieldMover(TForm& form, TTransfer direction) : Form(form), Saving(direction == TTransfer::FormToRecord) {}

  TForm& Form;
  const bool Saving; // form to record

  // A text edit, masked or date edit, or the edit part of a combo box. On saving, the text
  // is cut to the field's width, characters without a Windows-1252 code stored as "?".
  template <int N> void Text(const QString& name, ShortString<N>& field) {
    if (Saving) field.Set(ControlText(name));
    else SetControlText(name, field.Get());
  }
  void Text(const QString& name, QString& field) {
    if (Saving) field = ControlText(name);
    else SetControlText(name, field);
  }
  // A money edit's value, unrounded.
  void Money(const QString& name, double& field);
  // Decimal text; read back keeping only "-" and digits, blank as 0.
  void Integer(const QString& name, std::int32_t& field);
  // A check box, or the tax forms' check-box edit.
  void Check(const QString& name, ByteBool& field);
  // A state-code box: the item equal to the code, none when the code is not listed; saving
  // stores the selected code, empty when none is selected.
  void StateBox(const QString& name, ShortString<2>& code);
  // A list whose item i stands for record i + 1 of another file. A record number outside
  // the list loads as no selection; saving stores the item's record number and, when
  // given, its text into recordName. With nothing selected both fields keep their values.
  template <int N> void RecordChoice(const QString& name, std::int32_t& number, ShortString<N>* recordName) {
    QString text;
    if (MoveRecordChoice(name, number, text) && recordName) recordName->Set(text);
  }
  // A list of fixed texts: loading selects the item equal to text; saving returns the
  // selected item's text, empty when none is selected.
  QString FixedChoice(const QString& name, const QString& text);
  // A list whose item i stands for the value i + 1; with nothing selected the field keeps
  // its value.
  void EnumChoice(const QString& name, std::uint8_t& value);
  // Radio buttons standing for firstValue, firstValue + 1 ...: loading checks the button of
  // the value; saving stores the value of the first checked one, or keeps the field's when
  // none is.
  void RadioChoice(std::initializer_list<const char*> names, int firstValue, std::uint8_t& value);

private:
  QString ControlText(const QString& name) const;
  void SetControlText(const QString& name, const QString& text);
  TWinControl& TextControl(const QString& name) const;
  bool MoveRecordChoice(const QString& name, std::int32_t& number, QString& text);
};

// Keeps a flag as it was for the lifetime of the guard, so that the change events a
// transfer fires do not leave it set.
class TKeepFlag {
public:
  explicit TKeepFlag(bool& flag) : Flag(flag), Saved(flag) {}
  ~TKeepFlag() { Flag = Saved; }
  TKeepFlag(const TKeepFlag&) = delete;
  TKeepFlag& operator=(const TKeepFlag&) = delete;

private:
  bool& Flag;
  bool Saved;
};

} // namespace qx
