/*
 * Keeps two name-keyed tables, one of command handlers and one of window runners, plus the
 * settings handed to the windows being opened. A window goes into both tables, so RunCommand and
 * RunWindow can each start it, while a plain command is in the first alone.
 */
#include "core/CommandRegistry.h"

#include <map>
#include <utility>

namespace qx {

std::uint8_t ReportKind = 0;
QString ReportAsOfDate;
QString CustomPeriodName;
QString CustomReportName;
bool EPaySetupMode = false;
bool PriorPeriodsFromManualEntry = false;

namespace {

std::map<QString, TCommandHandler>& Commands() {
  // Built on the first call, so a registration made during static initialization in another file
  // already finds the table.
  static std::map<QString, TCommandHandler> commands;
  return commands;
}

std::map<QString, TWindowRunner>& Windows() {
  static std::map<QString, TWindowRunner> windows;
  return windows;
}

} // namespace

void RegisterCommand(const QString& name, TCommandHandler handler) {
  // Without this, RunWindow would still show a window whose name now belongs to a plain command.
  Windows().erase(name);
  Commands()[name] = std::move(handler);
}

void RegisterWindowRunner(const QString& className, TWindowRunner runner) {
  // The lambda takes its own copy, so this must come before the move below.
  Commands()[className] = [runner](TComponent*) { runner(); };
  Windows()[className] = std::move(runner);
}

bool IsCommandRegistered(const QString& name) { return Commands().count(name) != 0; }

bool RunCommand(const QString& name, TComponent* sender) {
  const auto found = Commands().find(name);
  if (found == Commands().end()) return false;
  // A copy: the command may register or replace commands while it runs.
  const TCommandHandler handler = found->second;
  handler(sender);
  return true;
}

TModalResult RunWindow(const QString& className) {
  const auto found = Windows().find(className);
  if (found == Windows().end()) return mrNone;
  const TWindowRunner runner = found->second; // a copy, as in RunCommand
  return runner();
}

void ClearCommands() {
  Commands().clear();
  Windows().clear();
}

} // namespace qx
