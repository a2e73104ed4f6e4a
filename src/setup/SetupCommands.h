#pragma once
// Registers the maintenance windows of this layer with the main window's command table.

namespace qx {

void RegisterSetupWindows();

} // namespace qx
