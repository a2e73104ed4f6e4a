#pragma once
// Window colour themes applied to every window of the program.

#include <QColor>
#include <QString>

class QPalette;

namespace qx {

// Applies the named theme to all windows; an unknown name is reported in a plain message
// and leaves the platform's look. Returns whether the theme was applied.
bool ApplyWindowTheme(const QString& name);

// The contrast ratio of two colours as WCAG 2 defines it: 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// Sets the text colours of palette to read on background: of the theme's two text colours,
// the light one of window faces and the dark one of input fields, the one with more
// contrast, for enabled and disabled text alike.
void UseReadableText(QPalette& palette, const QColor& background);

} // namespace qx
