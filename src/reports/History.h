#pragma once
// Reading the posted pay-period history: slot s (1..PPPCount, in posting order) holds the
// period's dates in the company record and, in every employee record, the current column
// of each history item (the amount groups Wages..DisbEarnings, by group index) and the
// check number as they stood when the period was posted. Every read is checked against
// the slots in use: a slot outside them reads 0 or an empty text. Also the pay-date lists
// of the dialogs that choose posted periods, and their range test.

#include "core/PayRecords.h"

#include <QString>

namespace qx {

class TComboBox;

// The slots in use: CompanyData.PPPCount, never more than the history holds.
int SlotCount();
bool IsSlotInUse(int s);

// The slot value of history item (amount group index 0..72) at slot s of an employee;
// without an employee, of EmployeeRec.
double SlotValue(const EmployeeData& e, int item, int s);
double SlotValue(int item, int s);
// The history item of an amount group of EmployeeData (&EmployeeData::GrossWages ...), and
// of one of e's own amount groups; std::invalid_argument for a group not kept.
int HistoryItem(AmountItem EmployeeData::*group);
int HistoryItem(const EmployeeData& e, const AmountItem& group);
// The employee was paid in slot s: its gross pay, net pay or third-party sick pay there is
// not 0.
bool IsPaidInSlot(const EmployeeData& e, int s);
// The earnings of an employee in slot s: the pay items from wages to the user pay items,
// the tips only when withTips and never the group-term life cost.
double SlotEarnings(const EmployeeData& e, int s, bool withTips);
// The check number of slot s of EmployeeRec; 0 outside the slots in use.
int SlotCheckNumber(int s);
// The start, end and pay dates of slot s, as stored ("mm/dd/yyyy").
QString SlotDateFrom(int s);
QString SlotDateTo(int s);
QString SlotPayDate(int s);

// Fills a pay-date list with one line per slot in slot order, "%s (%d)" of the pay date
// and the slot; the slot of a line is its index + 1.
void FillPayDateList(TComboBox& list);
// The slot of the line a pay-date list has selected (its index + 1).
int ChosenSlot(const TComboBox& list);
// Raises EFieldException "The pay date from cannot be~greater than the pay date to." (its
// "~" a line break) when the pay date of the From list's line lies after the To list's;
// equal dates pass.
void CheckPayDateRange(const TComboBox& from, const TComboBox& to);

} // namespace qx
