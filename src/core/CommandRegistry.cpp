#include "core/CommandRegistry.h"

#include <map>
#include <utility>

namespace qx {

std::uint8_t ReportKind = 0;
bool EPaySetupMode = false;

namespace {

std::map<QString, TCommandHandler>& Commands() {
  static std::map<QString, TCommandHandler> commands;
  return commands;
}

} // namespace

void RegisterCommand(const QString& name, TCommandHandler handler) { Commands()[name] = std::move(handler); }

bool IsCommandRegistered(const QString& name) { return Commands().count(name) != 0; }

bool RunCommand(const QString& name, TComponent* sender) {
  const auto found = Commands().find(name);
  if (found == Commands().end()) return false;
  // A copy: the command may register or replace commands while it runs.
  const TCommandHandler handler = found->second;
  handler(sender);
  return true;
}

void ClearCommands() { Commands().clear(); }

} // namespace qx
