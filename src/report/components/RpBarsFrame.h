#pragma once
// What the bar-code symbol sources share privately.

#include <functional>

namespace qx::detail {

// Runs the body, then the restore step, also when the body raises (then rethrows).
void RunRestoring(const std::function<void()>& body, const std::function<void()>& restore);

} // namespace qx::detail
