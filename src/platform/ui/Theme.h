#pragma once
// Window colour themes applied to every window of the program.

#include <QString>

namespace qx {

// Applies the named theme to all windows; an unknown name is reported in a plain message
// and leaves the platform's look. Returns whether the theme was applied.
bool ApplyWindowTheme(const QString& name);

} // namespace qx
