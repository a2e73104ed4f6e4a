/*
 * Collects a new employee's data in a dialog and appends it to the employee record set. Ok runs
 * the checks first, then appends a record, copies the controls and any W-4 entries into
 * EmployeeRec and posts it, so nothing reaches the set while the user is still typing. W-4 steps
 * wait in CollectedW4 between the W-4 dialog and Ok. A failure after the append takes the new
 * record off again and leaves the dialog open.
 */
#include "setup/PayNewEmployee.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

// Cleared whenever the dialog is shown and set only once PostRec has returned, so Cancel, a full
// file or a failed post leaves it false.
bool NewEmployeeCreated = false;

namespace {

// Compared character for character with a date field's text, so the blanks count: two, two and
// four around the slashes, ten characters in all.
constexpr const char* EmptyDate = "  /  /    ";

// The W-4 dialog opened from the new-employee dialog: it starts from and goes back to the
// dialog's controls and the entries collected for the new employee.
class TNewEmployeeW4 : public TW4Opener {
public:
  explicit TNewEmployeeW4(TFrmNewEmployee& dialog) : Dialog(dialog) {}
  // Until a W-4 has been stored this gives default steps; a second opening starts from the steps
  // stored last.
  W4Steps Steps() const override { return Dialog.CollectedW4.value_or(W4Steps{}); }
  void LoadStep1(TFrmW4& w4) override { CopyW4Step1(Dialog, w4); }
  // EmployeeRec stays untouched here, because the new record does not exist until BtnOkClick
  // appends it.
  void Store(TFrmW4& w4, const W4Steps& steps) override {
    Dialog.CollectedW4 = steps;
    CopyW4Step1(w4, Dialog);
  }

private:
  TFrmNewEmployee& Dialog;
};

TRecordSet& Employees() { return *FrmDataModule->RSEmployee; }

} // namespace

TFrmNewEmployee::TFrmNewEmployee(TComponent* owner) : TEmployeeFieldsForm(owner, TFieldSet::NewEmployee) {
  SetName("FrmNewEmployee");
  SetCaption("Create New Employee");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  constexpr int Width = 760, BoxHeight = 520;
  ScrollBox1->SetBounds(0, 0, Width, BoxHeight);
  ScrollBox1->FitContents();
  auto addButton = [this](const char* name, const char* caption, int left) {
    auto* button = new TButton(this);
    button->SetName(name);
    button->SetParent(this);
    button->SetCaption(caption);
    // The buttons sit 8 below the scroll box, at 528, and end at 553 within the client height of
    // 562.
    button->SetBounds(left, BoxHeight + 8, 90, 25);
    return button;
  };
  BtnOk = addButton("BtnOk", "&Ok", 464);
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel = addButton("BtnCancel", "&Cancel", 560);
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnFormW4 = addButton("BtnFormW4", "Form W-&4", 656);
  BtnFormW4->OnClick = [this](TComponent*) { BtnFormW4Click(); };
  SetClientSize(Width, BoxHeight + 42);
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmNewEmployee::FormShow() {
  FollowFocus();
  NewEmployeeCreated = false;
  LoadLists();
  // LoadLists has to come first, since the first entry can be chosen only from a filled list; an
  // empty list is left without a choice.
  auto& cityName = Field<TComboBox>("CityName");
  if (cityName.ItemCount() > 0) cityName.SetItemIndex(0);
  DirDepositClick();
}

// BtnOkClick tests no result and appends as soon as this returns, so a failed check has to leave
// by exception. The order of the checks decides which message the user sees first.
void TFrmNewEmployee::ValidateNewEmployee() {
  auto text = [this](const char* name) { return Field<TEdit>(name).Text(); };
  auto blank = [&](const char* name) { return IsBlankText(text(name)); };
  auto noChoice = [this](const char* name) { return Field<TComboBox>(name).ItemIndex() < 0; };
  auto money = [this](const char* name) { return Field<TDollarEdit>(name).Value(); };
  constexpr bool Top = true, Here = false;

  if (blank("FirstName")) Fail("FirstName", "Employee's first name is missing", Here);
  if (blank("LastName")) Fail("LastName", "Employee's last name is missing", Here);
  if (blank("Address")) Fail("Address", "Employee's street address is missing", Here);
  if (blank("City")) Fail("City", "Employee's City, State, and Zip Code are missing", Here);
  if (noChoice("State")) Fail("State", "Employee's state name is missing", Top);
  // Five characters pass as they are: the filter lets only digits and "-" in.
  const QString zip = text("ZipCode").trimmed();
  if (zip.size() > 5 && !IsValidZip(zip)) Fail("ZipCode", "Employee's Zip+4 is invalid", Top);
  // Tested before the length, so that an empty code is reported as missing and "1234" as invalid.
  if (zip.isEmpty()) Fail("ZipCode", "Employee's Zip Code is missing", Top);
  if (zip.size() < 5) Fail("ZipCode", "Employee's Zip Code is invalid", Top);
  if (TextToInteger(text("EmployeeNum")) == 0) Fail("EmployeeNum", "Employee number is missing", Here);
  if (noChoice("StateName")) Fail("StateName", "Employee's Work State name is missing", Top);
  if (!IsValidPhone(text("PhoneNumber"))) Fail("PhoneNumber", "Employee's telephone number is invalid", Here);
  if (noChoice("Gender")) Fail("Gender", "Employee's gender is missing", Here);
  const QString ssn = text("SocSecNum");
  if (!IsValidSSN(ssn)) Fail("SocSecNum", "Employee's social security number is invalid", Here);
  // This runs before NewRec, so the new employee has no record of its own that the search could
  // meet.
  if (SSNBelongsToAnother(ssn, 0))
    Fail("SocSecNum", "There already exists an employee with the same~social security number in the database.",
         Here);
  if (IsBlankText(Field<TComboBox>("Department").Text()))
    Fail("Department", "Employee's department name is missing", Here);
  if (IsBlankText(Field<TComboBox>("Position").Text()))
    Fail("Position", "Employee's department position name is missing", Here);
  // Without direct deposit the bank fields are not checked, whatever they contain.
  if (Field<TCheckBox>("DirDeposit").Checked()) {
    if (blank("BankAcctNum")) Fail("BankAcctNum", "Bank account number is missing", Here);
    if (!IsValidRoutingNumber(text("BankRouting")))
      Fail("BankRouting", "Bank Routing Transit Number is invalid", Here);
    if (blank("EmployeeID")) Fail("EmployeeID", "Employee identification string is missing", Here);
    if (noChoice("AccountType")) Fail("AccountType", "Account type is missing", Here);
  }
  const std::pair<const char*, const char*> dates[] = {{"DateOfBirth", "Employee's date of birth is invalid"},
                                                       {"DateHired", "Employee's date hired is invalid"},
                                                       {"DateNextRev", "Employee's date of next review is invalid"}};
  // Dates are optional: an untouched field passes, while a partly filled one must be a valid date.
  for (const auto& [name, message] : dates)
    if (text(name) != EmptyDate && !IsValidDateText(text(name))) Fail(name, message, Here);
  // No choice is index -1 and becomes 0; the first entry becomes 1, the numbering
  // PayFrequencyFilter uses.
  const int frequency = Field<TComboBox>("Frequency").ItemIndex() + 1;
  if (frequency == 0) Fail("Frequency", "Employee's payroll frequency is missing", Here);
  // A filter of 0 admits every frequency; a filter of 2 admits only the second entry, index 1.
  if (CompanyRec.PayFrequencyFilter != 0 && CompanyRec.PayFrequencyFilter != frequency)
    Fail("Frequency",
         "This employee's payroll frequency is not consistent with~the current payroll frequency that is being "
         "processed.",
         Here);
  if (!MaritalStatus[0]->Checked() && !MaritalStatus[1]->Checked() && !MaritalStatus[2]->Checked())
    Fail("Single", "You must check one of the Marital Status boxes", Here);
  if (money("RegularRate") <= 0) Fail("RegularRate", "Employee's hourly or daily rate is missing", Here);
  if (const char* negative = NegativeAmountField(*this)) Fail(negative, NegativeAmountRefused, Here);
  if (money("StdRegTime") == 0) Fail("StdRegTime", "Employee's standard regular hours/days is missing", Here);
  // Description and amount go together: both filled or both left out.
  if (blank("OtherRateDesc") && money("OtherRate") != 0)
    Fail("OtherRateDesc", "Employee's other rate description is missing", Top);
  if (!blank("OtherRateDesc") && money("OtherRate") == 0)
    Fail("OtherRate", "Employee's other rate amount is missing", Top);
}

void TFrmNewEmployee::BtnOkClick() {
  ValidateNewEmployee();
  TRecordSet& employees = Employees();
  // NewRec's refusal is recognised by an unchanged count, and the current record is remembered for
  // the way back.
  const int before = employees.RecordCount(), current = employees.CurrentRecord();
  employees.NewRec();
  if (employees.RecordCount() == before) { // refused (the file is full), the set said why
    Close();
    return;
  }
  try {
    NewEmployeeFormToRecord(*this);
    // Stored after the form's fields and before the post, so the collected steps are part of what
    // is written.
    if (CollectedW4) CollectedW4->StoreIn(EmployeeRec);
    employees.PostRec();
  } catch (...) {
    // The appended record holds only the creation defaults: take it off again and go back
    // to the employee that was current. The first failure is the one reported.
    try {
      employees.RemoveLastRec();
      employees.SetCurrentRecord(current);
      // Reads the earlier employee back, since EmployeeRec was overwritten with the new one's
      // data.
      employees.GetRec();
    } catch (const std::exception&) {
    }
    // Rethrows the first failure; Close is skipped, so the entries stay on the form.
    throw;
  }
  NewEmployeeCreated = true;
  Close();
}

void TFrmNewEmployee::BtnCancelClick() {
  // The second button, Cancel, is the default, so a hasty Enter keeps the entries.
  if (ShowAppMessage(TildeToLineBreak("This will discard all entries and a new employee~will not be created, are you "
                                      "sure?"),
                     AppTitle, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK)
    Close();
}

void TFrmNewEmployee::BtnFormW4Click() {
  {
    // Declared before the W-4 form so that it outlives it; the block ends both before the focus
    // moves.
    TNewEmployeeW4 opener(*this);
    TFrmW4 w4(Application, opener);
    w4.ShowModal();
  }
  if (W4Processed) Field<TEdit>("EmployeeNum").SetFocus();
}

} // namespace qx
