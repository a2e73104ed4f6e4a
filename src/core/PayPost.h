#pragma once
// Posting a processed pay period: the period's liabilities, the 65-slot history, the
// to-date columns, weeks worked and the W-2 box 12 codes, the next period's dates, and the
// close reminder. The Posting command takes backup copies of both client files first and
// posts under a restore point, so a posting that fails or dies part-way leaves the client
// as it was before (RestorePoint).
//
// The command makes one pass over the employee file: each employee gets, in this order, its
// direct-deposit line, its paid time and liabilities, its history slot, the to-date columns
// and the clearing of its current column, and is written once. The files come out as the
// separate walks of the same steps would leave them.

namespace qx {

class TComponent;

// Month-in-quarter of a month: 1 for months 1, 4, 7, 10; 2 for 2, 5, 8, 11; 3 for 3, 6, 9,
// 12; 0 for any other value.
int MonthInQuarter(int month);

// ---- Period liabilities ------------------------------------------------------------------

// The federal deposit taxes of a period, summed over its checks without rounding.
struct PeriodLiabilitySums {
  double FUTA = 0;
  double SocialSecurity = 0; // employee's and employer's
  double Medicare = 0;       // employee's and employer's
  double Federal = 0;
};

// Records EmployeeRec's paid time of the period in its *Paid fields (regular time in
// DaysPaid when salaried, else HoursPaid) and adds its taxes to sums.
void RecordPaidTime(PeriodLiabilitySums& sums);
// Books the period's sums into CompanyRec by the pay date's month and day: FUTA into the
// Form 940 quarter line and their total, the deposit liability into the day of its month of
// the quarter with the month and quarter totals, and the quarter with its end date. A month
// outside 1..12 books nothing.
void BookPeriodLiabilities(const PeriodLiabilitySums& sums, int month, int day);
// Both, over every employee (each posted); the caller posts the company record.
void PostPeriodLiabilities();

// ---- History and to-date columns -----------------------------------------------------------

// Stores the current period of EmployeeRec in history slot CompanyRec.PPPCount: the
// company's three period dates, the employee's check number and the current column of its
// 73 history items. A count outside 1..65 stores nothing.
void SavePriorPeriod();

// The rest of posting for EmployeeRec once its history is stored: the current column added
// into the to-date columns, weeks worked (by its own state's BaseWages), the month's state
// tax into CompanyRec.StateTaxMonth[monthInQuarter], W-2 box 12 from the year-to-date
// column, and the derived totals. Counts the employee in paidCount when it had gross pay.
void PostEmployeeToDate(int monthInQuarter, int& paidCount);

// Moves CompanyRec on to the next period after a posting in month: the period dates by the
// frequency filter, no pay date, the next check number, the month posted, and the most
// employees paid in the month of the quarter.
void AdvancePayPeriod(int month, int paidCount);

// ---- The command -----------------------------------------------------------------------------

// The Posting command: refuses a browse-only client, shows the post dialog and goes on only
// on OK; copies both client files into the backup folder; asks before posting past a full
// history; posts; reminds of a month or quarter close.
void MnuPostingClick(TComponent* sender);

// The close reminder after a posting on day iDay of month iMonth.
void ShowReminder(int iMonth, int iDay);

} // namespace qx
