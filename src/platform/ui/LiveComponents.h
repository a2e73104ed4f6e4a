#pragma once
// The components alive in the process: every TComponent is entered when it is constructed
// and leaves when it is destroyed.

#include <cstdint>

namespace qx {

class TComponent;

// The component living at the address, or null.
TComponent* LiveComponentAt(std::uintptr_t address);

} // namespace qx
