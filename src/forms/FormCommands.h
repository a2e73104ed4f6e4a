#pragma once
// Registers what the tax forms and checks offer the layers above: for now the road to the
// report project, over the data module's project component.

namespace qx {

void RegisterFormWindows();

} // namespace qx
