/*
 * Builds the data-entry controls of the employee forms from one table and gives them their shared
 * behaviour. The constructor makes the scroll box, lets BuildControls turn each table row into a
 * named control, and then finds the controls again by those names to attach their handlers. Names
 * are thus the link between the table, the handlers and the checks, and a renamed row must be
 * renamed wherever it is looked up. Filling the lists and following the focus are separate steps
 * left to the derived form. The free functions work on any form or control handed to them.
 */
#include "setup/EmployeeFields.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DeluxeComboBox.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UpDown.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
#include <memory>

namespace qx {
namespace {

using Kind = TEntryKind;

// Table rows fill these members by position, so a new member belongs at the end, or every row that
// reaches past it has to change.
struct FieldSpec {
  const char* Name; // control name; for a header, its caption
  const char* Caption;
  Kind Type;
  int Limit = 0;    // characters; dollar digits of a money edit
  int Cents = 0;    // cent digits of a money edit
  bool EmployeeFormOnly = false;
  const char* Items = nullptr; // list items separated by "|", or the edit mask
  const char* Hint = nullptr;
};

// Stands in the EmployeeFormOnly place of a table row; BuildControls skips such a row for the
// new-employee set.
constexpr bool Only = true;
constexpr const char* PhoneMask = "!999-999-9999;1; ";
// The standard hours are weekly whatever the pay frequency: automatic processing turns
// them into the period's hours.
constexpr const char* WeeklyRegularHint =
    "Regular hours (or days) per week, not per pay period: automatic processing multiplies them by 52/26, 52/24 "
    "or 52/12 for biweekly, semimonthly or monthly employees";
// By these factors 5 weekly overtime hours become 10 for a biweekly, 10.83 for a semimonthly and
// 21.67 for a monthly employee.
constexpr const char* WeeklyOvertimeHint =
    "Overtime hours per week, not per pay period: automatic processing multiplies them by 52/26, 52/24 or 52/12 "
    "for biweekly, semimonthly or monthly employees";

// The personal, historical and processing sections, in tab order.
const FieldSpec MasterFields[] = {
    {"Personal Information", "", Kind::Header},
    {"FirstName", "First Name:", Kind::Text, 15},
    {"LastName", "Last Name:", Kind::Text, 18},
    {"Suffix", "Suffix:", Kind::Text, 3},
    {"Address", "Street Address:", Kind::Text, 30},
    {"City", "City:", Kind::Text, 20},
    {"State", "State:", Kind::State},
    {"ZipCode", "Zip Code:", Kind::Zip, 10},
    {"EmployeeNum", "Employee Number:", Kind::Digits, 5},
    {"StateName", "Work State:", Kind::State},
    {"CityName", "City Tax Name:", Kind::List},
    {"PhoneNumber", "Telephone:", Kind::Mask, 0, 0, false, PhoneMask},
    {"Gender", "Gender:", Kind::List, 0, 0, false, "F|M"},
    {"SocSecNum", "Social Security No.:", Kind::Mask, 0, 0, false, SSNMask},
    {"Department", "Department:", Kind::History, 20, 0, false, ".Dep"},
    {"Position", "Position:", Kind::History, 20, 0, false, ".Pos"},
    {"UnionEmp", "Union Employee", Kind::Check},
    {"DirDeposit", "Direct Deposit", Kind::Check},
    {"BankAcctNum", "Bank Account No.:", Kind::Digits, 17},
    {"BankRouting", "Bank Routing No.:", Kind::Digits, 9},
    {"EmployeeID", "Employee I.D.:", Kind::Text, 15},
    {"AccountType", "Account Type:", Kind::List, 0, 0, false, "Checking|Savings"},
    {"Historical Information", "", Kind::Header},
    {"DateOfBirth", "Date of Birth:", Kind::Date},
    {"DateHired", "Date Hired:", Kind::Date},
    {"DatePromoted", "Date Last Promoted:", Kind::Date, 0, 0, Only},
    {"DateOfRaise", "Date of Last Raise:", Kind::Date, 0, 0, Only},
    {"DateReviewed", "Date Last Reviewed:", Kind::Date, 0, 0, Only},
    {"DateNextRev", "Date of Next Review:", Kind::Date},
    {"DateSuspend", "Date Suspended:", Kind::Date, 0, 0, Only},
    {"DateSuspEnds", "Suspension Ends:", Kind::Date, 0, 0, Only},
    {"DateResigned", "Date Terminated:", Kind::Date, 0, 0, Only},
    {"CurrSalary", "Current Salary:", Kind::Money, 9, 6},
    {"InitSalary", "Initial Salary:", Kind::Money, 9, 6},
    {"PrevSalary", "Previous Salary:", Kind::Money, 9, 6, Only},
    {"AmtOfRaise", "Amount of Raise:", Kind::Money, 9, 6, Only},
    {"EstRaise", "Estimated Raise:", Kind::Money, 9, 6, Only},
    {"ActualRaise", "Actual Raise:", Kind::Money, 9, 6, Only},
    {"Deceased", "Deceased", Kind::Check, 0, 0, Only},
    {"Comment1", "Comment:", Kind::Text, 60},
    {"Comment2", "", Kind::Text, 60},
    {"Processing Information", "", Kind::Header},
    {"Frequency", "Payroll Frequency:", Kind::List, 0, 0, false, "Weekly|Biweekly|Semimonthly|Monthly"},
    {"Single", "Single", Kind::Check},
    {"Married", "Married", Kind::Check},
    {"HOH", "Head of Household", Kind::Check},
    {"Salaried", "Salaried", Kind::Check},
    {"RegularRate", "Regular Rate:", Kind::Money, 4, 6},
    {"OverTimeRate", "Overtime Rate:", Kind::Money, 4, 6},
    {"OtherRateDesc", "Other Rate Description:", Kind::Text, 20},
    {"OtherRate", "Other Rate:", Kind::Money, 4, 6},
    {"StdRegTime", "Std. Regular Hours/Days:", Kind::Money, 4, 6, false, nullptr, WeeklyRegularHint},
    {"StdOverTime", "Std. Overtime Hours:", Kind::Money, 4, 6, false, nullptr, WeeklyOvertimeHint},
    {"VactAccrued", "Vacation Hours Accrued:", Kind::Money, 4, 6},
    {"SickAccrued", "Sick Hours Accrued:", Kind::Money, 4, 6},
    {"FedWithAllow", "Federal Allowances:", Kind::Digits, 2},
    {"StWithAllow", "State Allowances:", Kind::Digits, 2},
    {"CityWithAllow", "City Allowances:", Kind::Digits, 2},
    {"FedAddTax", "Federal Additional Tax:", Kind::Money, 5, 2},
    {"StAddTax", "State Additional Tax:", Kind::Money, 4, 2},
    {"CityAddTax", "City Additional Tax:", Kind::Money, 4, 2},
    {"StStdDeduct", "State Additional Deduction:", Kind::Money, 5, 2},
    {"CityStdDeduct", "City Additional Deduction:", Kind::Money, 5, 2},
    {"FedWithExempt", "Federal", Kind::Check},
    {"StWithExempt", "State", Kind::Check},
    {"FedExempt", "Federal Wages", Kind::Check},
    {"FICAExempt", "Social Security", Kind::Check},
    {"MedExempt", "Medicare", Kind::Check},
    {"FUTAExempt", "F.U.T.A.", Kind::Check},
    {"StateExempt", "State Wages", Kind::Check},
    {"UnempExempt", "Unemployment", Kind::Check},
    {"DisbExempt", "Disability", Kind::Check},
};

// The rates, the standard times and the additional withholding an employee asks for, which
// have no meaning below zero: their money edits take no "-", and the checks refuse a negative
// one that came in otherwise (a stored record, a pasted text).
constexpr const char* NonNegativeAmounts[] = {"RegularRate", "OverTimeRate", "OtherRate", "StdRegTime",
                                              "StdOverTime", "FedAddTax",    "StAddTax",  "CityAddTax"};

// Gives null when the form has no control of that name or when it is not a money edit, which lets
// one list of names serve forms that carry only some of the amounts.
TDollarEdit* AmountField(const TForm& form, const char* name) {
  return dynamic_cast<TDollarEdit*>(form.FindComponent(QString::fromLatin1(name)));
}

// Layout at 100 %, in pixels: two columns of caption and control.
constexpr int RowPitch = 26, ControlHeight = 21, CaptionWidth = 150, ControlWidth = 180, ColumnWidth = 360;

// The casts also accept classes derived from these three, so the filtered digit edits count as
// TEdit. Null gives false.
bool IsDataEntryControl(const TWinControl* c) {
  return dynamic_cast<const TEdit*>(c) || dynamic_cast<const TComboBox*>(c) || dynamic_cast<const TCheckBox*>(c);
}

} // namespace

// The caller still has to name, parent and place the control. What limit and items mean depends on
// the kind, and a kind that has no use for them ignores them.
TWinControl* MakeEntryControl(TComponent* owner, TEntryKind kind, int limit, int cents, const char* items) {
  switch (kind) {
  case Kind::Text: {
    auto* edit = new TEdit(owner);
    edit->SetMaxLength(limit);
    return edit;
  }
  case Kind::Digits:
  case Kind::Zip: {
    auto* edit = new TFilterEdit(owner);
    // The zip pattern also admits the dash, and the table's limit of 10 holds the long form, such
    // as 12345-6789.
    edit->SetValidChars(kind == Kind::Zip ? "[0..9,-]" : "[0..9]");
    edit->SetMaxLength(limit);
    return edit;
  }
  case Kind::State: return new TStateEdit(owner);
  case Kind::List: {
    auto* box = new TComboBox(owner);
    // This style lets the user pick an item but not type one, so the items are the only possible
    // entries.
    box->SetStyle(TComboBoxStyle::csDropDownList);
    // Without items the box starts empty, as CityName does until LoadLists fills it.
    if (items)
      for (const QString& item : QString::fromLatin1(items).split('|')) box->AddItem(item);
    return box;
  }
  case Kind::Mask: {
    auto* edit = new TMaskEdit(owner);
    edit->SetEditMask(items);
    return edit;
  }
  case Kind::History: {
    auto* box = new TDeluxeComboBox(owner);
    box->SetMaxLength(limit);
    return box;
  }
  case Kind::Check: return new TCheckBox(owner);
  case Kind::CheckEdit: return new TCheckBoxEdit(owner);
  case Kind::Date: return new TDateEdit(owner);
  case Kind::Money: {
    auto* edit = new TDollarEdit(owner);
    edit->SetDollarDigits(limit);
    edit->SetCentDigits(cents);
    return edit;
  }
  case Kind::Header: break;
  }
  return nullptr;
}

// Reads the SSN column as one packed block instead of loading records. The comparison covers the
// whole text, dashes included, so ssn must be written the way it is stored; an empty ssn matches a
// record whose stored one is empty.
bool SSNBelongsToAnother(const QString& ssn, int ownRecord) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  if (!employees.Active()) return false;
  ShortString<11> stored;
  // A slot is a length byte and 11 characters. The loop steps through the column by this size, so
  // a different size would misplace every record after the first.
  static_assert(sizeof stored == 12);
  const std::vector<std::uint8_t>& column = employees.FieldColumn(offsetof(EmployeeData, SocSecNum), sizeof stored);
  // Record n starts at byte (n - 1) * 12, record 3 at byte 24. The condition asks for a whole
  // slot, so an empty column ends the loop at once and the copy never reads past the end.
  for (int n = 1; std::size_t(n) * sizeof stored <= column.size(); ++n) {
    // Records count from 1, so an ownRecord of 0 excludes none.
    if (n == ownRecord) continue;
    std::memcpy(&stored, column.data() + std::size_t(n - 1) * sizeof stored, sizeof stored);
    if (stored.Get().compare(ssn, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void TEmployeeFieldsForm::FollowFocus() {
  Screen.SetOnActiveControlChange(this, [this](TWinControl* control) { ActiveControlChanged(control); });
}

// The handler holds a pointer to this form; left in place, the next focus change would call into a
// destroyed object.
TEmployeeFieldsForm::~TEmployeeFieldsForm() { Screen.RemoveOnActiveControlChange(this); }

// The order matters: BuildControls parents its controls to ScrollBox1, and the Field lookups below
// find only controls that already exist.
TEmployeeFieldsForm::TEmployeeFieldsForm(TComponent* owner, TFieldSet set) : TForm(owner) {
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->SetName("ScrollBox1");
  ScrollBox1->SetParent(this);
  ScrollBox1->SetColor(QColor(255, 251, 240)); // cream
  ScrollBox1->TabStop = false;
  BuildControls(set);
  Rect = new TShape(this);
  Rect->SetName("Rect");
  Rect->SetParent(ScrollBox1);
  // The frame stays hidden until a data-entry control first receives the focus.
  Rect->SetVisible(false);
  const char* const statusNames[] = {"Single", "Married", "HOH"};
  // The names stand in the order MaritalStatus promises, so index 1 is Married.
  for (std::size_t i = 0; i < MaritalStatus.size(); ++i) {
    MaritalStatus[i] = &Field<TCheckBox>(statusNames[i]);
  }
  MakeOneChoice(MaritalStatus);
  Field<TCheckBox>("DirDeposit").OnClick = [this](TComponent*) { DirDepositClick(); };
  Field<TDollarEdit>("RegularRate").OnExit = [this](TComponent*) { RegularRateExit(); };
}

// Places the controls on a grid, two to a row, with row and column as the next free cell. Row 2,
// column 1 puts the caption at 8 + 360 = 368, the control at 368 + 150 = 518 and the top at 8 + 2
// * 26 = 60.
void TEmployeeFieldsForm::BuildControls(TFieldSet set) {
  int row = 0, column = 0;
  auto newRow = [&] {
    column = 0;
    ++row;
  };
  for (const FieldSpec& f : MasterFields) {
    // Skipped before a cell is taken, so the remaining controls close up without a gap.
    if (f.EmployeeFormOnly && set != TFieldSet::EmployeeForm) continue;
    if (f.Type == Kind::Header) {
      // A header needs a row to itself: a half-filled row is ended first, while a row not yet
      // begun is used as it is.
      if (column != 0) newRow();
      auto* header = new TLabel(this);
      header->SetParent(ScrollBox1);
      header->SetCaption(f.Name);
      TFont bold = header->Font();
      bold.Bold = true;
      header->SetFont(bold);
      header->SetBounds(8, 8 + row * RowPitch, 0, 0);
      newRow();
      continue;
    }
    TWinControl* control = MakeEntryControl(this, f.Type, f.Limit, f.Cents, f.Items);
    if (f.Type == Kind::Check) control->SetCaption(f.Caption);
    // This is the name by which Field, AmountField and the handlers find the control.
    control->SetName(f.Name);
    if (f.Hint) control->SetHint(f.Hint);
    control->SetParent(ScrollBox1);
    const int left = 8 + column * ColumnWidth, top = 8 + row * RowPitch;
    // A check box shows its own caption, so it needs no label but still lines up with the other
    // controls of its column.
    if (f.Type == Kind::Check) {
      control->SetBounds(left + CaptionWidth, top, ControlWidth, ControlHeight);
    } else {
      auto* caption = new TLabel(this);
      caption->SetParent(ScrollBox1);
      caption->SetCaption(f.Caption);
      caption->SetBounds(left, top + 3, CaptionWidth - 4, 0);
      control->SetBounds(left + CaptionWidth, top, ControlWidth, ControlHeight);
    }
    if (++column == 2) newRow();
  }
  // Counts a half-filled last row, which ContentHeight would otherwise cut off.
  if (column != 0) newRow();
  // These edits start at 0 rather than blank, and each gets an up-down named after it, such as
  // FedWithAllowUpDown.
  for (const char* name : {"FedWithAllow", "StWithAllow", "CityWithAllow"}) {
    auto& allowances = Field<TEdit>(name);
    allowances.SetText("0");
    auto* upDown = new TUpDown(this);
    upDown->SetName(QString::fromLatin1(name) + "UpDown");
    upDown->Max = 99; // what two digits hold
    upDown->SetAssociate(&allowances);
  }
  // Must come after the loop, because it passes over amounts whose controls are not there yet.
  RefuseMinusInNonNegativeAmounts(*this);
  // The new-employee set takes one dollar digit fewer here than the 5 the table gives.
  if (set == TFieldSet::NewEmployee) Field<TDollarEdit>("FedAddTax").SetDollarDigits(4);
  // After the last newRow, row is the number of rows used: 10 rows give 8 + 260 = 268.
  ContentHeight = 8 + row * RowPitch;
}

void TEmployeeFieldsForm::LoadLists() {
  auto& cityName = Field<TComboBox>("CityName");
  // Cleared first so that a second call does not list the cities twice; with the city table closed
  // the list then stays empty.
  cityName.ClearItems();
  if (FrmDataModule && FrmDataModule->RSCity->Active()) {
    TRecordSet& cities = *FrmDataModule->RSCity;
    const int count = cities.LastRecord();
    // The walk starts ahead of the first record, so count calls of NextRec visit each record once.
    // PopRec below ends the walk and must stay paired with this call.
    cities.RootRec();
    for (int i = 0; i < count; ++i) {
      cities.NextRec();
      cityName.AddItem(CityRec.CityName.Get());
    }
    cities.PopRec();
  }
  for (const char* name : {"Department", "Position"}) {
    auto& box = Field<TDeluxeComboBox>(name);
    // The list file and the client have to be set before LoadItems, which reads by them. The file
    // lies beside the client file and differs in its extension.
    box.FileName = SiblingFileName(ClientFileName, name == QLatin1String("Department") ? ".Dep" : ".Pos");
    box.Client = OpenClientAccess();
    box.LoadItems();
  }
}

// When the focus goes to nothing or to another kind of control, such as a button, the frame stays
// around the last data-entry control.
void TEmployeeFieldsForm::ActiveControlChanged(TWinControl* control) {
  if (!control || !IsDataEntryControl(control) || !control->Parent()) return;
  // Left and Top count from the control's own parent, so the frame must share that parent for the
  // bounds to fit.
  Rect->SetParent(control->Parent());
  // Two pixels on each side add 4 to each dimension: a control of 180 by 21 gets a frame of 184 by
  // 25.
  Rect->SetBounds(control->Left() - 2, control->Top() - 2, control->Width() + 4, control->Height() + 4);
  Rect->SetVisible(true);
}

void RefuseMinusInNonNegativeAmounts(TForm& form) {
  for (const char* name : NonNegativeAmounts)
    if (TDollarEdit* field = AmountField(form, name)) field->MinusKey = false;
}

// When several amounts are negative, the order of NonNegativeAmounts decides which is named, not
// the order on the form. A name the form does not carry is passed over.
const char* NegativeAmountField(const TForm& form) {
  for (const char* name : NonNegativeAmounts)
    if (const TDollarEdit* field = AmountField(form, name); field && field->Value() < 0) return name;
  return nullptr;
}

// Fills the overtime rate only while it is 0: leaving a regular rate of 20 sets 30, and a later
// change of the regular rate to 22 keeps the 30. An overtime rate set back to 0 is filled again on
// the next exit.
void TEmployeeFieldsForm::RegularRateExit() {
  auto& overtime = Field<TDollarEdit>("OverTimeRate");
  if (overtime.Value() == 0) overtime.SetValue(Field<TDollarEdit>("RegularRate").Value() * 1.5);
}

// Only enables or disables the bank controls; what they hold stays when the box is cleared. They
// are looked up as TWinControl because edits and a list are among them.
void TEmployeeFieldsForm::DirDepositClick() {
  const bool on = Field<TCheckBox>("DirDeposit").Checked();
  for (const char* name : {"BankAcctNum", "BankRouting", "EmployeeID", "AccountType"})
    Field<TWinControl>(name).SetEnabled(on);
}

void MakeOneChoice(const std::array<TCheckBox*, 3>& boxes) {
  // Clearing a box from the program fires its click too: those clicks are ignored, as if
  // the handler were detached while the boxes change.
  auto changing = std::make_shared<bool>(false);
  // Replaces each box's OnClick. The handlers keep their own copy of the array and share the one
  // flag, so both outlive this call.
  for (TCheckBox* clicked : boxes)
    clicked->OnClick = [boxes, clicked, changing](TComponent*) {
      if (*changing) return;
      *changing = true;
      // Read before the loop, which clears the clicked box as well. Clicking Married while Single
      // is checked leaves only Married; clicking a checked Married again reads false and leaves
      // all three empty.
      const bool state = clicked->Checked();
      for (TCheckBox* box : boxes) box->SetChecked(false);
      clicked->SetChecked(state);
      *changing = false;
    };
}

int TEmployeeFieldsForm::ScrollPosition() const {
  return TControlScrollBar(*ScrollBox1, TScrollBarKind::sbVertical).Position();
}

void TEmployeeFieldsForm::ScrollTo(int position) {
  TControlScrollBar bar(*ScrollBox1, TScrollBarKind::sbVertical);
  // The inner maximum keeps the upper limit from falling below 0 when the range is 0. With a range
  // of 500, a position of 700 becomes 499 and one of -8 becomes 0.
  bar.SetPosition(std::clamp(position, 0, std::max(0, bar.Range() - 1)));
}

// Scrolling and focusing come before the throw, so the user is already at the field when the
// message is shown. A name the form does not carry raises EMissingControl from Field instead, and
// message is lost.
void TEmployeeFieldsForm::Fail(const QString& name, const QString& message, bool scrollTop) {
  if (scrollTop) ScrollTo(0);
  Field<TWinControl>(name).SetFocus();
  // A tilde in the message text stands for a line break.
  throw EFieldException(TildeToLineBreak(message));
}

} // namespace qx
