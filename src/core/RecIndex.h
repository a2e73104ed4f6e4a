#pragma once
// The employee name index: one entry per employee with its display name and the position
// of its record, sorted by name without regard to letter case in the user's locale. Every
// list of employees by name goes through it: the "Employee List" window (ShowRecordList)
// and the forms and reports that walk the employees in name order.
//
// The index is valid while RecIndexDirty (PayDataModule.h) is false; users call
// BuildRecordIndex before reading it.

#include <QString>

#include <cstdint>
#include <vector>

namespace qx {

constexpr int RecIndexNameLength = 40;

struct RecIndexData {
  QString Name;       // display name, at most RecIndexNameLength characters
  std::int32_t Index; // 0-based record position in the employee file
};

extern std::vector<RecIndexData> RecIndex;
// The last ShowRecordList ended with a chosen employee.
extern bool RecListChosen;

// The display name of EmployeeRec: last name and suffix, then a tab (RecIndexTabbed) or
// ", ", then the first name; cut to RecIndexNameLength characters.
QString EmployeeDisplayName();

// Rebuilds RecIndex from the employee file when RecIndexDirty is set, one entry per
// employee read; afterwards the file is back on its current record, read again into
// EmployeeRec. Without an open client the index is left empty and dirty.
void BuildRecordIndex();
// Sorts RecIndex by Name; BuildRecordIndex calls it.
void SortRecordIndex();

// Shows the "Employee List" window; when the user chooses an employee, that employee becomes
// the current record of the employee file and is read into EmployeeRec. With fewer than two
// employees a message says the list is not available.
void ShowRecordList();

} // namespace qx
