#pragma once
// The month and quarter closing and the express run, and the registration of the pay-cycle
// commands of this layer with the main window's command table.

#include <QString>

namespace qx {

class TComponent;

// The file name with the quarter's mark ("_1Q" .. "_4Q") before its first "."; unchanged
// for a quarter outside 1..4.
QString QuarterMarkedName(const QString& fileName, int quarter);

// Clears the quarter's data of CompanyRec: the quarter and its end date, the Form 941 check
// marks 1 to 8, end date, number of employees and amounts 1 to 35, the daily liability grid
// and its totals, the monthly state tax and employee counts.
void ClearQuarterData();

// Close Month: asks, clears every employee's month-to-date column, says so.
void MnuCloseMonthClick(TComponent* sender);
// Close Quarter: asks, copies both client files into the quarterly folder as a pair, then
// clears the month- and quarter-to-date columns, the weeks worked and the company's quarter
// data under a restore point (RestorePoint), and says so.
void MnuCloseQuarterClick(TComponent* sender);
// Express: Pay Period, Automatic, Manual Entry, the earnings statements, journal and
// departmental reports, Checks and Posting in a row. A step whose command nobody registered
// is skipped; a setup left without a pay date or a run that processed nobody ends the chain.
void MnuExpressClick(TComponent* sender);

// Registers Posting, Close Month, Close Quarter and Express under their handler names.
void RegisterPayCycleCommands();

} // namespace qx
