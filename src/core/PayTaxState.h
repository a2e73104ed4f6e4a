#pragma once
// State and city withholding, the employee's state unemployment and disability taxes and
// the employer's, for the current employee.
//
// The employee's tables are the records StateRecNum and CityRecNum of the open state and
// city files, read into StateRec and CityRec. An employee whose number lies outside the
// open file is calculated with an all-zero table, and StateRec/CityRec keep what they held
// (closing the client writes them back). With no table file open the buffers are used as
// they are: the commands that compute a client's pay first make sure both are open
// (TaxTablesNotOpenText).

#include <QString>

namespace qx {

struct StateTaxData;
struct CityTaxData;

// Why no state or city amount can be computed for the open client: its state or city table
// (or both, each named) could not be opened with it, so no record of it was read; and what
// to do. Empty when both are open.
QString TaxTablesNotOpenText();
// Whether both tables are open; when not, says so under unable, what the command cannot do.
bool TaxTablesOpenOrSay(const QString& unable);

// Read the employee's state (city) record into StateRec (CityRec) when it is in the file.
// The read is skipped while StateRec (CityRec) still is that record as the file has it.
void SelectEmployeeStateRec();
void SelectEmployeeCityRec();

// The tables the calculation applies to the current employee.
const StateTaxData& EmployeeStateTable();
const CityTaxData& EmployeeCityTable();

void CalcStateWithholding();
void CalcCityWithholding();

// Employee taxes, from the employee's state table: wage base, rate, true-up to the annual
// maximum (fixed maxima for New Jersey).
void CalcStateUnempTax();
void CalcStateDisbTax();

// Employer taxes, from the company's rate and base of its own state, for every employee.
void CalcStateUnempLiability();
void CalcStateDisbLiability();

} // namespace qx
