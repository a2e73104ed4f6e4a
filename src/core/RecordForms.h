#pragma once
// The record-to-form and form-to-record routines of the payroll forms. Each moves one
// section of a global record buffer (CompanyRec, EmployeeRec, StateRec, CityRec,
// PreparerRec) to the controls of the form given, or back; posting the buffer is the
// form's business. Controls are found by the names of the fields they edit (TFieldMover);
// a missing control raises EMissingControl naming it.
//
// Saving composes the derived fields after their parts are stored: the company's
// CityStateZip and CompanyCityLine, the employee's EmployeeAge, EmpFullName,
// EmpCityStateZip and FW2CtrlNum. The employee routines keep RecIndexDirty, and the
// manual-entry routines ManualModified, as they were, so filling a form marks nothing.

namespace qx {

class TForm;

// A field of the manual-entry form that needs a recalculation was changed.
extern bool ManualModified;
// The digits of a check number the manual-entry form takes.
constexpr int MaxCheckNumberDigits = 9;

// Full moves the identity, address, flags, designee, signer and payment addresses as well
// as the current state's entries; without it only the state entries move. A stored
// CurrentState outside 1..54 is taken as state 1.
void CompanyRecordToForm(TForm& form, bool Full);
void CompanyFormToRecord(TForm& form, bool Full);

void StateRecordToForm(TForm& form);
void StateFormToRecord(TForm& form);
void CityRecordToForm(TForm& form);
void CityFormToRecord(TForm& form);

void EmployeeRecordToForm(TForm& form);
void EmployeeFormToRecord(TForm& form);
// The new-employee dialog's fields; composes EmpFullName and EmpCityStateZip only.
void NewEmployeeFormToRecord(TForm& form);

void FormW4RecordToForm(TForm& form);
void FormW4FormToRecord(TForm& form);

void RecurringRecordToForm(TForm& form);
void RecurringFormToRecord(TForm& form);

void PayPeriodRecordToForm(TForm& form);
void PayPeriodFormToRecord(TForm& form);

// Loading also limits the vacation and sick hours to what is left of the year's accrual
// and locks the hour fields (and their clock buttons) the employee cannot be paid for.
void ManualEntryRecordToForm(TForm& form);
void ManualEntryFormToRecord(TForm& form);

void PreparerRecordToForm(TForm& form);
void PreparerFormToRecord(TForm& form);

} // namespace qx
