#include "reports/History.h"

#include "common/ToolBox.h"
#include "platform/ui/ComboBox.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qx {

int SlotCount() { return std::clamp(int(CompanyRec.PPPCount), 0, MaxPriorPeriods); }

bool IsSlotInUse(int s) { return s >= 1 && s <= SlotCount(); }

double SlotValue(const EmployeeData& e, int item, int s) {
  if (item < 0 || item >= NumHistoryItems) throw std::out_of_range("No history item " + std::to_string(item));
  return IsSlotInUse(s) ? e.PPPAmount[item][s - 1] : 0;
}

double SlotValue(int item, int s) { return SlotValue(EmployeeRec, item, s); }

int HistoryItem(AmountItem EmployeeData::*group) {
  const EmployeeData& e = EmployeeRec;
  for (int g = 0; g < NumHistoryItems; ++g)
    if (&e.AmountGroup(g) == &(e.*group)) return g;
  throw std::invalid_argument("The amount group is not kept in the history");
}

int SlotCheckNumber(int s) { return IsSlotInUse(s) ? EmployeeRec.PPPCheckNumber[s - 1] : 0; }

QString SlotDateFrom(int s) { return IsSlotInUse(s) ? CompanyRec.PPPDateFrom[s - 1].Get() : QString(); }
QString SlotDateTo(int s) { return IsSlotInUse(s) ? CompanyRec.PPPDateTo[s - 1].Get() : QString(); }
QString SlotPayDate(int s) { return IsSlotInUse(s) ? CompanyRec.PPPPayDate[s - 1].Get() : QString(); }

void FillPayDateList(TComboBox& list) {
  list.ClearItems();
  for (int s = 1; s <= SlotCount(); ++s) list.AddItem(SlotPayDate(s) + " (" + QString::number(s) + ')');
}

int SelectedSlot(const TComboBox& list) { return list.ItemIndex() + 1; }

void CheckPayDateRange(const TComboBox& from, const TComboBox& to) {
  if (DaysBetweenDates(LeftChars(from.Text(), 10), LeftChars(to.Text(), 10)) < 0)
    throw EFieldException(TildeToLineBreak(QStringLiteral("The pay date from cannot be~greater than the pay date to.")));
}

} // namespace qx
