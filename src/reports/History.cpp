/*
 * Gives checked access to the posted pay periods held in the global company and employee records.
 * An amount group is first turned into an item number by HistoryItem, and SlotValue reads that
 * item at a slot; the paid test and the earnings sum are built on this pair. Slots count from 1
 * while the arrays count from 0, so each array read first passes IsSlotInUse and then uses s - 1.
 */
#include "reports/History.h"

#include "common/ToolBox.h"
#include "platform/ui/ComboBox.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace qx {

// A stored count below 0 or above MaxPriorPeriods is brought into range here, which keeps the slot
// loops and the s - 1 indexes within the history.
int SlotCount() { return std::clamp(int(CompanyRec.PPPCount), 0, MaxPriorPeriods); }

bool IsSlotInUse(int s) { return s >= 1 && s <= SlotCount(); }

double SlotValue(const EmployeeData& e, int item, int s) {
  // The item is tested before the slot, so a wrong item throws even where the slot would just read
  // 0.
  if (item < 0 || item >= NumHistoryItems) throw std::out_of_range("No history item " + std::to_string(item));
  return IsSlotInUse(s) ? e.PPPAmount[item][s - 1] : 0;
}

double SlotValue(int item, int s) { return SlotValue(EmployeeRec, item, s); }

int HistoryItem(const EmployeeData& e, const AmountItem& group) {
  // The amount groups lie one after another in the record, in group order.
  const auto at = reinterpret_cast<const char*>(&group) - reinterpret_cast<const char*>(&e.AmountGroup(0));
  // The byte distance divided by the group size gives the index: a group two sizes past the first
  // is item 2.
  const auto g = int(at / std::ptrdiff_t(sizeof(AmountItem)));
  // Both range tests must precede AmountGroup(g), which would otherwise get an index outside the
  // history. The address comparison then rejects a position that the division rounded down.
  if (at < 0 || g >= NumHistoryItems || &e.AmountGroup(g) != &group)
    throw std::invalid_argument("The amount group is not kept in the history");
  return g;
}

// EmployeeRec serves only to measure the layout, so the index holds for every employee.
int HistoryItem(AmountItem EmployeeData::*group) { return HistoryItem(EmployeeRec, EmployeeRec.*group); }

bool IsPaidInSlot(const EmployeeData& e, int s) {
  using E = EmployeeData;
  // Negative amounts count as paid too, because the test is for not 0.
  return SlotValue(e, HistoryItem(&E::GrossWages), s) != 0 || SlotValue(e, HistoryItem(&E::NetPay), s) != 0 ||
         SlotValue(e, HistoryItem(&E::TPSPGross), s) != 0;
}

double SlotEarnings(const EmployeeData& e, int s, bool withTips) {
  using E = EmployeeData;
  static AmountItem E::*const pay[] = {&E::Wages,      &E::OverTimePay, &E::HolidayPay, &E::VacationPay,
                                             &E::SickPay,    &E::OtherTimePay, &E::Bonus,     &E::DepCareBen,
                                             &E::FringeBen,  &E::UserPay1,    &E::UserPay2,   &E::UserPay3,
                                             &E::UserPay4,   &E::UserPay5};
  double sum = 0;
  for (AmountItem E::*item : pay) sum += SlotValue(e, HistoryItem(item), s);
  // With wages 800, bonus 50 and tips 20, the result is 850, or 870 with tips.
  return withTips ? sum + SlotValue(e, HistoryItem(&E::Tips), s) : sum;
}

int SlotCheckNumber(int s) { return IsSlotInUse(s) ? EmployeeRec.PPPCheckNumber[s - 1] : 0; }

QString SlotDateFrom(int s) { return IsSlotInUse(s) ? CompanyRec.PPPDateFrom[s - 1].Get() : QString(); }
QString SlotDateTo(int s) { return IsSlotInUse(s) ? CompanyRec.PPPDateTo[s - 1].Get() : QString(); }
QString SlotPayDate(int s) { return IsSlotInUse(s) ? CompanyRec.PPPPayDate[s - 1].Get() : QString(); }

void FillPayDateList(TComboBox& list) {
  list.ClearItems();
  // The slot number tells apart periods that share a pay date.
  for (int s = 1; s <= SlotCount(); ++s) list.AddItem(SlotPayDate(s) + " (" + QString::number(s) + ')');
}

// An index of -1 gives slot 0, which is never in use.
int ChosenSlot(const TComboBox& list) { return list.ItemIndex() + 1; }

void CheckPayDateRange(const TComboBox& from, const TComboBox& to) {
  // Only the first ten characters are the date; the rest of the line is the slot number in
  // parentheses.
  if (DaysBetweenDates(LeftChars(from.Text(), 10), LeftChars(to.Text(), 10)) < 0)
    throw EFieldException(TildeToLineBreak(QStringLiteral("The pay date from cannot be~greater than the pay date to.")));
}

} // namespace qx
