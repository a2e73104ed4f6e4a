#pragma once
// The pay cycle's automatic processing and its cancel, and the clearing of one amount
// column of every employee that cancel, posting and the closing commands share. The menu
// commands call these and then refresh the processing menu.

namespace qx {

struct EmployeeData;

// Computes the check of every employee the current period covers, in file order:
// numbers the checks when the period's setup asked for it, fills in standard hours where
// none were entered, runs CalculatePayroll and posts the employee. Asks first; refuses a
// browse-only client, and one whose state or city table could not be opened with it
// (TaxTablesNotOpenText). Posts the company record. When a rate or wage base of the company it
// would use, or an amount of an employee it would pay, is one the calculation cannot take
// (not a number, or beyond its field's range), it names the field or the employee and stops
// before writing anything. It runs under a restore point, so that a run that fails or dies
// part-way leaves the client as it was before (RestorePoint).
void AutomaticPayroll();

// Throws a processed but unposted payroll away: clears the current column of every
// employee, blanks the pay date and marks the payroll posted. Asks first; refuses a
// browse-only client.
void CancelPayroll();

// Sets amount column 1..4 of every amount of every employee to 0, and with column 1 the
// period's hours and check number, with column 3 the weeks worked. Posts the current
// employee first and each employee after clearing it.
void ResetPayroll(int column);

// Sets amount column 1..4 of every amount of e to 0, and with column 1 the period's hours
// and check number, with column 3 the weeks worked, as ResetPayroll does; nothing is posted.
void ClearEmployeeColumn(EmployeeData& e, int column);

} // namespace qx
