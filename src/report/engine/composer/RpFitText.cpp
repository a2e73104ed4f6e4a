#include "report/engine/composer/RpFitText.h"

#include "report/engine/composer/RpBase.h"

#include <cmath>

namespace qx {

namespace {

constexpr double SizeStep = 0.5;

// An amount is never cut, so it shrinks below the floor if it must; this is only where
// the search stops.
constexpr double SmallestPoints = 1;

void PrintAt(TBaseReport& report, const QString& text, double pos, TPrintJustify justify) {
  switch (justify) {
  case pjRight: report.PrintRight(text, pos); return;
  case pjCenter: report.PrintCenter(text, pos); return;
  case pjLeft:
  case pjBlock: report.PrintLeft(text, pos); return;
  }
}

} // namespace

double RoomBetween(TBaseReport& report, double from, double to) {
  return to - from - report.TextWidth(QStringLiteral(" "));
}

QString FitWords(TBaseReport& report, const QString& text, double room) {
  return report.TruncateText(text, room);
}

double FittingFontSize(TBaseReport& report, const QString& text, double room, double floor) {
  const double size = report.FontSize();
  if (report.TextWidth(text) <= room) return size;
  const double height = report.FontHeight();
  double fitting = 0;
  // Starts from the half-point step below the font's size; proportional fonts scale
  // nearly linearly, so the first guess is close and the loop walks only a step or two.
  double guess = std::floor(size * room / report.TextWidth(text) / SizeStep) * SizeStep;
  if (guess >= size) guess = size - SizeStep;
  for (double points = guess; points >= floor; points -= SizeStep) {
    report.SetFontSize(points);
    if (report.TextWidth(text) <= room) {
      fitting = points;
      break;
    }
  }
  report.SetFontHeight(height);
  return fitting;
}

void PrintFitted(TBaseReport& report, const QString& text, double pos, TPrintJustify justify,
                 double room, TTextFit fit) {
  if (fit == TTextFit::Cut || report.TextWidth(text) <= room) {
    PrintAt(report, fit == TTextFit::Cut ? FitWords(report, text, room) : text, pos, justify);
    return;
  }
  const double floor = fit == TTextFit::Amount ? SmallestPoints : FitFloorPoints;
  const double points = FittingFontSize(report, text, room, floor);
  const double height = report.FontHeight();
  report.SetFontSize(points > 0 ? points : floor);
  PrintAt(report, points > 0 || fit == TTextFit::Amount ? text : FitWords(report, text, room),
          pos, justify);
  report.SetFontHeight(height);
}

} // namespace qx
