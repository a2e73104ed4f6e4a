#pragma once
// Fitting a text into its room on the page. A client's fields can be as long as their
// limits allow; a text wider than the room its report gives it would print over its
// neighbour or off the paper. Every report, form and check that prints user data fits it
// here, by one rule for each kind of text. A text that fits prints exactly as it would
// through PrintLeft, PrintRight or PrintCenter.

#include "report/engine/composer/RpDefine.h"

#include <QString>

namespace qx {

class TBaseReport;

// How a text that is wider than its room is made to fit.
enum class TTextFit {
  Cut,     // words (names, captions, addresses): cut to the widest leading part that fits
  Shrink,  // a heading: printed smaller, down to FitFloorPoints, and cut only below that
  Amount,  // a figure or an amount in words: printed smaller until it fits, never cut
};

// The smallest size, in points, a heading or an amount is printed at to fit; below it a
// heading is cut, and an amount in words is better set on two lines.
constexpr double FitFloorPoints = 6;

// The room of a text between from and to (report units) that must stay clear of what
// stands at the far end (the next column, a rule, another text): their distance less one
// blank in the report's font.
double RoomBetween(TBaseReport& report, double from, double to);

// The widest leading part of text that fits in room (report units) in the report's font.
QString FitWords(TBaseReport& report, const QString& text, double room);

// The point size, at or below the report's font size in steps of half a point, at which
// text fits in room; the font's own size when it fits already, 0 when it does not fit even
// at floor points.
double FittingFontSize(TBaseReport& report, const QString& text, double room,
                       double floor = FitFloorPoints);

// Prints text in the report's font at pos, which is its left edge (pjLeft), right edge
// (pjRight) or centre (pjCenter), fitted by the rule into room, the width it may take
// (report units). A smaller size lasts for this text only.
void PrintFitted(TBaseReport& report, const QString& text, double pos, TPrintJustify justify,
                 double room, TTextFit fit);

} // namespace qx
