#pragma once
// Registers the payroll reports' windows and commands in the main window's table, so that
// the menus, the tool bar, the task links and the express run find them by name.

namespace qx {

void RegisterPayrollReports();

} // namespace qx
