/*
 * Prints a grid of labels sheet after sheet, with the geometry taken from a stock table or set
 * value by value. Execute obtains a report from the base class or is called back by the engine's
 * run, and PrintLabels then hands the grid positions one by one to PrintLabelAt. One Valid flag
 * passes through the before, print and after events of a label, and the run moves on to the next
 * position while it comes back true. StartRow, StartCol and SkipNum are used up by a run, so a
 * caller sets them anew for the next one.
 */
#include "report/project/RpLabel.h"

#include "report/engine/composer/RpBase.h"

#include "platform/gfx/Canvas.h"

#include <array>
#include <initializer_list>
#include <optional>

namespace qx {

namespace {

// The geometry of one label stock (inches) and the stocks that share it.
struct TStockRow {
  std::initializer_list<TLabelBrand> Brands;
  int Across;
  int Down;
  double Width;
  double Height;
  double Left;
  double Top;
  // Measured from the left edge of one label to the left edge of the next, so it is not the gap:
  // 2.75 with labels 2.625 wide leaves 0.125 between them.
  double SpacingWidth;
  double SpacingHeight;
  TLabelShape Shape;
};

const std::array<TStockRow, 10>& StockRows() {
  static const std::array<TStockRow, 10> rows = {{
      {{lbAV5160, lbAV5260, lbAV5920, lbAV8160, lbAV8460, lbAV8920, lbAV8660, lbAV8930, lbAV6460},
       3, 10, 2.625, 1.0, 0.188, 0.5, 2.75, 1.0, lsRoundRect},
      {{lbAV5167, lbAV5267, lbAV5927, lbAV8167, lbAV8927}, 4, 20, 1.75, 0.5, 0.281, 0.5, 2.063, 0.5, lsRoundRect},
      {{lbAV5161, lbAV5261, lbAV8161}, 2, 10, 4.0, 1.0, 0.156, 0.5, 4.188, 1.0, lsRoundRect},
      {{lbAV5165, lbAV5265, lbAV8165}, 1, 1, 8.5, 11.0, 0, 0, 8.5, 11.0, lsRoundRect},
      {{lbAV5266, lbAV5066, lbAV5766, lbAV5866, lbAV5966, lbAV8166},
       2, 15, 3.438, 0.541, 0.531, 0.5, 4.0, 0.675, lsRoundRect},
      {{lbAV5293}, 4, 6, 1.625, 1.625, 0.438, 0.5, 2.0, 1.667, lsRound},
      {{lbAV5294}, 3, 4, 2.5, 2.5, 0.25, 0.5, 2.75, 2.5, lsRound},
      {{lbAV5295}, 2, 3, 3.333, 3.333, 0.625, 0.5, 3.937, 3.333, lsRound},
      {{lbAV5315, lbAV8315, lbAV5845}, 2, 1, 5.5, 8.5, 0, 0, 5.5, 0, lsRoundRect},
      {{lbAV5361, lbAV5362}, 1, 3, 3.25, 2.0, 4.321, 0.833, 3.25, 3.666, lsRoundRect},
  }};
  return rows;
}

const TStockRow* FindStock(TLabelBrand brand) {
  for (const TStockRow& row : StockRows())
    for (TLabelBrand b : row.Brands)
      if (b == brand) return &row;
  return nullptr;
}

double NonZeroSpacing(double value) { return value == 0 ? 0.0001 : value; }

} // namespace

TLabelShell::TLabelShell(TComponent* owner) : TBaseShell(owner), FDrawPen(std::make_unique<TPen>()) {
  // Gives the new shell a usable geometry, as the width and height fields start at 0.
  SetLabelBrand(lbAV5160);
}

TLabelShell::~TLabelShell() = default;

void TLabelShell::SetNumAcross(int value) {
  FNumAcross = value;
  FLabelBrand = lbCustom;
}

void TLabelShell::SetNumDown(int value) {
  FNumDown = value;
  FLabelBrand = lbCustom;
}

void TLabelShell::SetLabelWidth(double value) {
  if (value != 0) FLabelWidth = value;
  FLabelBrand = lbCustom;
}

void TLabelShell::SetLabelHeight(double value) {
  if (value != 0) FLabelHeight = value;
  FLabelBrand = lbCustom;
}

void TLabelShell::SetSpacingLeft(double value) {
  FSpacingLeft = NonZeroSpacing(value);
  FLabelBrand = lbCustom;
}

void TLabelShell::SetSpacingTop(double value) {
  FSpacingTop = NonZeroSpacing(value);
  FLabelBrand = lbCustom;
}

void TLabelShell::SetSpacingWidth(double value) {
  FSpacingWidth = NonZeroSpacing(value);
  FLabelBrand = lbCustom;
}

void TLabelShell::SetSpacingHeight(double value) {
  FSpacingHeight = NonZeroSpacing(value);
  FLabelBrand = lbCustom;
}

void TLabelShell::SetLabelLayout(int across, int down, double labelWidth, double labelHeight,
                                 double spacingTop, double spacingLeft, double spacingWidth,
                                 double spacingHeight) {
  SetNumAcross(across);
  SetNumDown(down);
  SetLabelWidth(labelWidth);
  SetLabelHeight(labelHeight);
  SetSpacingTop(spacingTop);
  SetSpacingLeft(spacingLeft);
  SetSpacingWidth(spacingWidth);
  SetSpacingHeight(spacingHeight);
}

void TLabelShell::SetLabelBrand(TLabelBrand value) {
  // Also reset for lbCustom and for brands without a row, so a shape chosen by hand has to be set
  // after the brand.
  FLabelShape = lsRoundRect;
  if (const TStockRow* row = FindStock(value)) {
    // The layout call takes top before left, the reverse of the field order in the row.
    SetLabelLayout(row->Across, row->Down, row->Width, row->Height, row->Top, row->Left, row->SpacingWidth,
                   row->SpacingHeight);
    FLabelShape = row->Shape;
  }
  // Comes last because each setter used by the layout call switches the brand to lbCustom.
  FLabelBrand = value;
}

void TLabelShell::Fire(const TLabelEvent& event) {
  if (event) event(ReportPrinter(), this);
}

void TLabelShell::Fire(const TLabelValidEvent& event, bool& valid) {
  // Without a handler valid keeps its value, so an unset event neither passes over a record nor
  // ends the run.
  if (event) event(ReportPrinter(), this, valid);
}

void TLabelShell::DoReportBefore() { Fire(OnReportBefore); }
void TLabelShell::DoPageBefore() { Fire(OnPageBefore); }
void TLabelShell::DoLabelBefore(bool& valid) { Fire(OnLabelBefore, valid); }
void TLabelShell::DoLabelPrint(bool& valid) { Fire(OnLabelPrint, valid); }
void TLabelShell::DoLabelAfter(bool& valid) { Fire(OnLabelAfter, valid); }
void TLabelShell::DoPageAfter() { Fire(OnPageAfter); }
void TLabelShell::DoReportAfter() { Fire(OnReportAfter); }

void TLabelShell::Execute(TBaseReport* report) {
  // A sheet without a position would never reach a label that ends the run.
  if (FNumAcross < 1 || FNumDown < 1)
    RaiseReportError(Trans(QStringLiteral("Labels cannot print with fewer than one label across or down.")));
  RunRestoring(
      [&] {
        // False means the labels were left to a print handler that calls Execute again, so nothing
        // remains to be done here. When it is true, RunEngine has set ReportPrinter.
        if (RunEngine(report)) PrintLabels(*ReportPrinter());
      },
      [&] { SetReportPrinter(nullptr); });
}

void TLabelShell::PageBeforeHandler(TComponent* sender) {
  SetReportPrinter(dynamic_cast<TBaseReport*>(sender));
  DoPageBefore();
}

void TLabelShell::PageAfterHandler(TComponent* sender) {
  SetReportPrinter(dynamic_cast<TBaseReport*>(sender));
  DoPageAfter();
}

void TLabelShell::PrintLabels(TBaseReport& report) {
  // A start beyond the grid would never be reached and would leave the first sheet empty: row 12
  // on a sheet of 10 rows becomes 10.
  StartRow = std::min(StartRow, FNumDown);
  StartCol = std::min(StartCol, FNumAcross);
  report.AddReportEvent(reBeginPage, this, [this](TComponent* sender) { PageBeforeHandler(sender); });
  report.AddReportEvent(reEndPage, this, [this](TComponent* sender) { PageAfterHandler(sender); });
  RunRestoring(
      [&] {
        // Stands outside the inner block, so OnReportAfter is not fired for a run whose
        // OnReportBefore threw.
        DoReportBefore();
        RunRestoring(
            [&] {
              // The first sheet uses the page that is already open; the event added above serves
              // the sheets that NewPage starts.
              PageBeforeHandler(&report);
              for (bool more = true; more;) {
                if (DrawExtents) DrawOutlines(report);
                const int outer = PrintByRow ? FNumDown : FNumAcross;
                const int inner = PrintByRow ? FNumAcross : FNumDown;
                // The outer variable is the row when printing by row and the column otherwise, so
                // the call swaps the arguments to keep the row first.
                for (int a = 1; a <= outer && more; ++a)
                  for (int b = 1; b <= inner && more; ++b)
                    more = PrintByRow ? PrintLabelAt(report, a, b) : PrintLabelAt(report, b, a);
                // Start position and skip count for the first sheet only; later sheets begin at
                // their first position.
                SkipNum = 0;
                StartRow = 0;
                StartCol = 0;
                // When the labels fill a sheet exactly, the last one must clear Valid itself, or
                // another sheet is started before the end of the data is noticed.
                if (more) report.NewPage();
              }
              // No NewPage closes the last sheet, so its page end is reported by hand.
              PageAfterHandler(&report);
            },
            [&] { DoReportAfter(); });
      },
      [&] {
        // Both callbacks hold a pointer to this shell and must not stay on the report after the
        // run.
        report.RemoveReportEvent(reBeginPage, this);
        report.RemoveReportEvent(reEndPage, this);
      });
}

void TLabelShell::DrawOutlines(TBaseReport& report) {
  // Copied so that the closing step undoes what was done here even if the member changes
  // meanwhile.
  const bool restricted = DrawPreviewOnly;
  if (restricted) report.AllowPreviewOnly();
  TCanvas& canvas = report.Canvas();
  TPen savedPen;
  savedPen.Assign(canvas.Pen);
  TBrush savedBrush;
  savedBrush.Assign(canvas.Brush);
  RunRestoring(
      [&] {
        canvas.Pen.Assign(*FDrawPen);
        canvas.Brush.SetColor(clWhite);
        canvas.Brush.SetStyle(TBrushStyle::bsClear);
        const double w = report.XI2U(FLabelWidth);
        const double h = report.YI2U(FLabelHeight);
        for (int a = 1; a <= FNumDown; ++a)
          for (int b = 1; b <= FNumAcross; ++b) {
            // With 0.188 on the left and a spacing of 2.75, column 2 starts at 0.188 + 2.75 =
            // 2.938 inches. PrintLabelAt uses the same formula, which keeps outlines and labels
            // aligned.
            report.SetOriginX(report.XI2U((b - 1) * FSpacingWidth + FSpacingLeft));
            report.SetOriginY(report.YI2U((a - 1) * FSpacingHeight + FSpacingTop));
            switch (FLabelShape) {
            case lsRoundRect: report.RoundRect(0, 0, w, h, report.XI2U(0.2), report.YI2U(0.2)); break;
            case lsRect: report.Rectangle(0, 0, w, h); break;
            case lsRound: report.Ellipse(0, 0, w, h); break;
            }
          }
      },
      [&] {
        if (restricted) report.AllowAll();
        canvas.Pen.Assign(savedPen);
        canvas.Brush.Assign(savedBrush);
      });
}

bool TLabelShell::PrintLabelAt(TBaseReport& report, int row, int column) {
  FRow = row;
  FCol = column;
  bool valid = true;
  // Reaching the start position clears both values, which ends the waiting for the rest of the
  // run.
  if (row == StartRow && column == StartCol) {
    StartRow = 0;
    StartCol = 0;
  }
  // Skip and start position overlap instead of adding up. Three across by row, with start row 2,
  // column 1 and SkipNum 5: row 1 uses three skips, row 2 the other two, and column 3 prints.
  // Empty positions fire no label events.
  if (SkipNum > 0 || (StartRow > 0 && StartCol > 0)) {
    if (SkipNum > 0) --SkipNum;
    return true;
  }
  // OnLabelBefore may pass over a record (Valid false) and OnLabelAfter bring the next one
  // (Valid true again): the position waits until a label is printed on it.
  bool printed = false;
  do {
    DoLabelBefore(valid);
    RunRestoring(
        [&] {
          // Leaves only this step; OnLabelAfter still runs and can set Valid again for the next
          // record.
          if (!valid) return;
          report.SetOriginX(report.XI2U((column - 1) * FSpacingWidth + FSpacingLeft));
          report.SetOriginY(report.YI2U((row - 1) * FSpacingHeight + FSpacingTop));
          // The section is measured from the label's own corner: a Border of 0.1 on a 2.625 wide
          // label leaves 0.1 to 2.525 for the text.
          report.SetSectionLeft(report.XI2U(Border));
          report.SetSectionRight(report.XI2U(FLabelWidth - Border));
          report.SetSectionTop(report.YI2U(Border));
          report.SetSectionBottom(report.YI2U(FLabelHeight - Border));
          report.Home();
          // Set before the event, so the position counts as used even if OnLabelPrint clears
          // Valid.
          printed = true;
          DoLabelPrint(valid);
        },
        [&] { DoLabelAfter(valid); });
  } while (!printed && valid);
  return valid;
}

} // namespace qx
