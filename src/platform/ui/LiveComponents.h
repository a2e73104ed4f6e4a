#pragma once
// The components alive in the process, by address: lets code that is handed a bare
// reference from outside (a report script) check it before following it. Every TComponent
// is entered when it is constructed and leaves when it is destroyed.

#include <cstdint>

namespace qx {

class TComponent;

// The component living at the address, or null.
TComponent* LiveComponentAt(std::uintptr_t address);

} // namespace qx
