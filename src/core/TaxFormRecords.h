#pragma once
// The record-to-form and form-to-record routines of the tax-form, check and prior-period
// forms. Each moves one section of CompanyRec or EmployeeRec to the controls of the form
// given, found by the names of the fields they edit, or back; a missing control raises
// EMissingControl naming it. Values a form shows but computes from the employee file (the
// year-to-date amounts of Form W-2, the month totals on Form 941 ...) are loaded only and
// never saved back. Display-only values go to a label's caption or an edit's text,
// whichever the form has under that name.

#include <cstdint>

namespace qx {

class TForm;

// The paid preparer's details are left off Forms 940, 941 and 944; not stored.
extern bool NoPrintPrepInfoFlag;
// The W-2 copy chosen in the form-type dialog, and whether the employee copies mask the
// SSN; 0 and false at start.
extern std::uint8_t W2FormType;
extern bool W2MaskSSN;
// Every employee's W-2 state is the same; set by the W-3 form's totals.
extern bool W3SingleState;
// The posted-period slot (1..PPPCount) the prior-period view shows.
extern std::int32_t PPPSlot;

void CheckSetupRecordToForm(TForm& form);
void CheckSetupFormToRecord(TForm& form);
// CheckPos outside 0..2 shows the top position; ChkNumPos other than 2 shows the first.
void CheckGenRecordToForm(TForm& form);
void CheckGenFormToRecord(TForm& form);
void Form940RecordToForm(TForm& form);
void Form940FormToRecord(TForm& form);
void Form941RecordToForm(TForm& form);
void Form941FormToRecord(TForm& form);
void Form944RecordToForm(TForm& form);
void Form944FormToRecord(TForm& form);
void ScheduleBRecordToForm(TForm& form);
void ScheduleBFormToRecord(TForm& form);
// The employee's state ID is empty when StateRecNum is outside 1..54.
void FormW2RecordToForm(TForm& form);
void FormW2FormToRecord(TForm& form);
void FormW3RecordToForm(TForm& form);
void FormW3FormToRecord(TForm& form);
void Form1094CRecordToForm(TForm& form);
void Form1094CFormToRecord(TForm& form);
// Covered individual 1 always shows the employee.
void Form1095CRecordToForm(TForm& form);
void Form1095CFormToRecord(TForm& form);
// The posted period PPPSlot of the current employee, display only; a slot outside
// 1..PPPCount shows empty captions.
void PriorPeriodRecordToForm(TForm& form);

} // namespace qx
