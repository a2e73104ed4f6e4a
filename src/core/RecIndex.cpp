#include "core/RecIndex.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecList.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace qx {

std::vector<RecIndexData> RecIndex;
bool RecListChosen = false;

QString EmployeeDisplayName() {
  const EmployeeData& e = EmployeeRec;
  const QString last = (e.LastName.Get() + " " + e.Suffix.Get()).trimmed();
  const QString first = e.FirstName.Get().trimmed();
  return (last + (RecIndexTabbed ? QStringLiteral("\t") : QStringLiteral(", ")) + first).left(RecIndexNameLength);
}

void BuildRecordIndex() {
  if (!RecIndexDirty) return;
  RecIndex.clear();
  if (!FrmDataModule || !FrmDataModule->RSEmployee->Active()) return;
  // One entry per employee read: padding entries for records beyond the employee count
  // would sort first and push real names out of the list.
  RecIndex.reserve(std::size_t(std::max(NumEmployeeRecords, 0)));
  ForEachEmployee([] { RecIndex.push_back({EmployeeDisplayName(), std::int32_t(RecIndex.size())}); });
  SortRecordIndex();
  RecIndexDirty = false;
}

// One fixed order without regard to letter case, the same whatever the user's locale, so
// that lists and reports come out alike on every machine; equal names keep record order.
void SortRecordIndex() {
  QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(RecIndex.size());
  for (const RecIndexData& entry : RecIndex) keys.push_back(collator.sortKey(entry.Name));
  std::vector<std::size_t> order(RecIndex.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
    const int byName = keys[a].compare(keys[b]);
    return byName != 0 ? byName < 0 : RecIndex[a].Index < RecIndex[b].Index;
  });
  std::vector<RecIndexData> sorted;
  sorted.reserve(RecIndex.size());
  for (const std::size_t i : order) sorted.push_back(std::move(RecIndex[i]));
  RecIndex = std::move(sorted);
}

void ShowRecordList() {
  RecListChosen = false;
  const bool open = FrmDataModule && FrmDataModule->RSEmployee->Active();
  NumEmployees = open ? EmployeeCount() : 0;
  NumEmployeeRecords = open ? EmployeeFileRecordCount() : 0;
  if (NumEmployees < 2) {
    ShowAppMessage(TildeToLineBreak("The list window is not available when~there is only 1 record in the database"),
                   AppTitle, MB_ICONINFORMATION);
    return;
  }
  BuildRecordIndex();
  int chosen = -1;
  {
    TFrmRecList form(Application);
    form.ShowModal();
    chosen = form.ChosenLine;
  }
  if (chosen < 0 || std::size_t(chosen) >= RecIndex.size()) return;
  RecListChosen = true;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.SetCurrentRecord(RecIndex[std::size_t(chosen)].Index + 1);
  employees.GetRec();
}

} // namespace qx
