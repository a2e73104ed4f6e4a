// Our own drawing of the public 2021 Form W-4 (page 1), 648 x 663 pixels, with the boxes
// where the dialog places its fields.

#include "setup/FormW4.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/BitmapImage.h"

namespace qx {
namespace {

// The dialog's field table uses this same pixel grid, so moving a line or caption here calls for
// moving the matching field there, and the reverse.
constexpr int Width = 648, Height = 663;

// Sets name, size and style on every call, so no text inherits the look of the one before; the
// fresh style object also drops anything but the bold asked for.
void Font(TCanvas& c, int size, bool bold = false) {
  c.Font.SetName("Arial");
  c.Font.SetSize(size);
  TFontStyles style;
  style.Bold = bold;
  c.Font.SetStyle(style);
}

// Only the font is set here: colour and background mode are whatever the canvas holds, which is
// how StepHeading gets white text.
void Text(TCanvas& c, int x, int y, const QString& text, int size = 7, bool bold = false) {
  Font(c, size, bold);
  c.TextOut(x, y, text);
}

// The pen keeps this width afterwards, so whatever draws next must set its own.
void HLine(TCanvas& c, int x1, int x2, int y, int width = 1) {
  c.Pen.SetWidth(width);
  c.MoveTo(x1, y);
  c.LineTo(x2, y);
}

void VLine(TCanvas& c, int x, int y1, int y2) {
  // Needed because the horizontal rule drawn before may have left the pen two pixels wide.
  c.Pen.SetWidth(1);
  c.MoveTo(x, y1);
  c.LineTo(x, y2);
}

// The printed square of a box the dialog lays over the picture, in a one-pixel line, where
// the box covers it whole.
void BoxSquare(TCanvas& c, int left, int top, int right, int bottom) {
  // The rule at 56 leaves a two-pixel pen just before the Process box is drawn; at that width the
  // square could show around the control that covers it.
  c.Pen.SetWidth(1);
  c.Rectangle(left, top, right, bottom);
}

// A step's heading in the left column, white on black.
void StepHeading(TCanvas& c, int top, const QString& step, const QString& title) {
  // With top at 86, the black bar runs from 90 to 104, the step name stands at 91 and the title at
  // 106. The bar ends at x = 80, clear of the divider at 84.
  c.Brush.SetColor(clBlack);
  c.FillRect({4, top + 4, 80, top + 18});
  c.TextColor = clWhite;
  c.BkMode = TBkMode::Transparent;
  Text(c, 8, top + 5, step, 8, true);
  // Black text and, below, a white brush are put back because the drawing that follows relies on
  // both without setting them.
  c.TextColor = clBlack;
  Text(c, 8, top + 20, title, 7, true);
  c.Brush.SetColor(clWhite);
}

} // namespace

// Sizes and clears the bitmap, then draws the form from top to bottom. The coordinates are
// unscaled; any scaling is left to the dialog.
void DrawFormW4Picture(TBitmapImage& image) {
  TBitmap& bitmap = image.Bitmap();
  bitmap.SetSize(Width, Height);
  TCanvas& c = bitmap.Canvas();
  c.Brush.SetColor(clWhite);
  c.FillRect({0, 0, Width, Height});
  c.Pen.SetColor(clBlack);
  // Captions then draw only their letters and do not blank out lines or bars beneath them.
  c.BkMode = TBkMode::Transparent;

  // Heading.
  Text(c, 6, 6, "Form", 8);
  Text(c, 34, 2, "W-4", 20, true);
  Text(c, 6, 34, "Department of the Treasury", 6);
  Text(c, 6, 44, "Internal Revenue Service", 6);
  VLine(c, 110, 0, 56);
  Text(c, 170, 4, "Employee's Withholding Certificate", 13, true);
  Text(c, 122, 26, "Complete Form W-4 so that your employer can withhold the correct federal income tax from your pay.", 6);
  Text(c, 122, 36, "Give Form W-4 to your employer.", 6, true);
  Text(c, 122, 46, "Your withholding is subject to review by the IRS.", 6, true);
  VLine(c, 560, 0, 56);
  Text(c, 570, 4, "OMB No. 1545-0074", 6);
  Text(c, 574, 16, "2021", 18, true);
  HLine(c, 0, Width, 56, 2);

  // What the Process box means.
  BoxSquare(c, 10, 62, 28, 82);
  // The square before this ends at x = 28, the right edge of the 18-pixel Process control at 10,
  // so the caption starts 8 pixels clear of it.
  Text(c, 36, 60, "Check here only if the employee provided you with a 2021 Form W-4 and complete all applicable", 7, true);
  Text(c, 36, 71, "fields. Otherwise, just complete Step 1 (Personal Information), and line 4(c) if applicable.", 7, true);
  HLine(c, 0, Width, 86, 2);

  // Step 1.
  StepHeading(c, 86, "Step 1:", "Enter Personal");
  Text(c, 8, 126, "Information", 7, true);
  VLine(c, 84, 86, 262);
  Text(c, 90, 91, "(a) First name and middle initial", 6);
  Text(c, 248, 91, "Last name", 6);
  // Stands between the last-name field, which ends at 448, and the social security number at 470.
  VLine(c, 460, 86, 194);
  Text(c, 466, 91, "(b) Social security number", 6);
  // The name fields run from 104 to 124, so this rule clears them by two pixels; those at 162 and
  // 198 do the same for the address and city rows.
  HLine(c, 84, 460, 126);
  Text(c, 90, 128, "Address", 6);
  HLine(c, 84, 460, 162);
  Text(c, 90, 164, "City or town, state, and ZIP code", 6);
  Text(c, 466, 130, "Does your name match the name on", 6);
  Text(c, 466, 140, "your social security card? If not, to", 6);
  Text(c, 466, 150, "ensure you get credit for your earnings,", 6);
  Text(c, 466, 160, "contact SSA at 800-772-1213 or go to", 6);
  Text(c, 466, 170, "www.ssa.gov.", 6);
  HLine(c, 84, Width, 198);
  Text(c, 90, 199, "(c)", 6, true);
  // The check boxes end at x = 120 and start at 204, 222 and 240; each caption begins 6 pixels to
  // the right and one pixel lower.
  Text(c, 126, 205, "Single or Married filing separately", 7);
  Text(c, 126, 223, "Married filing jointly or Qualifying widow(er)", 7);
  Text(c, 126, 241, "Head of household (Check only if you're unmarried and pay more than half the costs of keeping up", 7);
  Text(c, 126, 251, "a home for yourself and a qualifying individual.)", 7);
  HLine(c, 0, Width, 264, 2);

  // Step 2.
  StepHeading(c, 264, "Step 2:", "Multiple Jobs");
  Text(c, 8, 294, "or Spouse", 7, true);
  Text(c, 8, 304, "Works", 7, true);
  // The lines stand so that (c) is the line of its check box.
  Text(c, 90, 268, "Complete this step if you (1) hold more than one job at a time, or (2) are married filing jointly and", 7);
  Text(c, 90, 278, "your spouse also works. The correct amount of withholding depends on income earned from all of these jobs.", 7);
  Text(c, 90, 290, "Do only one of the following.", 7);
  Text(c, 90, 300, "(a) Use the estimator at www.irs.gov/W4App for most accurate withholding for this step (and Steps 3-4); or", 7);
  Text(c, 90, 310, "(b) Use the Multiple Jobs Worksheet on page 3 and enter the result in Step 4(c) below; or", 7);
  Text(c, 90, 320, "(c) If there are only two jobs total, you may check this box. Do the same on Form W-4 for the other job.", 7);
  // The control starts at 318, and a 13-pixel mark leaves 3 of its 16 pixels over: one above gives
  // 319, and 319 + 13 = 332. Across, 610 + 13 = 623.
  BoxSquare(c, 610, 319, 623, 332); // the 13-pixel mark of the check box, centred down its 16 pixels
  HLine(c, 0, Width, 344, 2);

  // Step 3.
  StepHeading(c, 344, "Step 3:", "Claim");
  Text(c, 8, 374, "Dependents", 7, true);
  VLine(c, 84, 344, 432);
  Text(c, 90, 348, "If your total income will be $200,000 or less ($400,000 if married filing jointly):", 7);
  Text(c, 100, 362, "Multiply the number of qualifying children under age 17 by $2,000", 7);
  // The dollar signs stand 12 to 14 pixels left of their fields and two below the fields' tops:
  // 362 here for the field at 360.
  Text(c, 426, 362, "$", 7);
  Text(c, 100, 386, "Multiply the number of other dependents by $500", 7);
  Text(c, 426, 386, "$", 7);
  Text(c, 90, 412, "Add the amounts above and enter the total here", 7);
  Text(c, 514, 412, "3", 7, true);
  Text(c, 528, 412, "$", 7);
  HLine(c, 0, Width, 436, 2);

  // Step 4.
  StepHeading(c, 436, "Step 4", "(optional):");
  Text(c, 8, 466, "Other", 7, true);
  Text(c, 8, 476, "Adjustments", 7, true);
  VLine(c, 84, 436, 540);
  Text(c, 90, 452, "(a) Other income (not from jobs). Include interest, dividends, and retirement income", 7);
  Text(c, 510, 458, "4(a)", 7, true);
  Text(c, 90, 482, "(b) Deductions. If you expect to claim deductions other than the standard deduction", 7);
  Text(c, 510, 488, "4(b)", 7, true);
  Text(c, 90, 512, "(c) Extra withholding. Enter any additional tax you want withheld each pay period", 7);
  Text(c, 510, 518, "4(c)", 7, true);
  // Separates the line numbers from the amount fields, which start at x = 540 and 456, 486 and 516
  // down; each number is printed two pixels below its field's top.
  VLine(c, 536, 440, 540);
  HLine(c, 0, Width, 544, 2);

  // Step 5.
  StepHeading(c, 544, "Step 5:", "Sign Here");
  // From here down the form is print only: no field of the dialog lies below Step 4.
  Text(c, 90, 550, "Under penalties of perjury, I declare that this certificate, to the best of my knowledge and belief, is true,", 7);
  Text(c, 90, 560, "correct, and complete.", 7);
  HLine(c, 90, 460, 590);
  Text(c, 90, 592, "Employee's signature (This form is not valid unless you sign it.)", 6);
  HLine(c, 480, 640, 590);
  Text(c, 480, 592, "Date", 6);
  HLine(c, 0, Width, 606, 2);

  // Employers only.
  Text(c, 8, 612, "Employers", 8, true);
  Text(c, 8, 624, "Only", 8, true);
  VLine(c, 84, 606, Height);
  Text(c, 90, 610, "Employer's name and address", 6);
  VLine(c, 430, 606, Height);
  Text(c, 436, 610, "First date of employment", 6);
  VLine(c, 540, 606, Height);
  Text(c, 546, 610, "Employer identification", 6);
  Text(c, 546, 618, "number (EIN)", 6);
  // Rows count from 0, so the last one is 662; a line at Height itself would fall outside the
  // bitmap.
  HLine(c, 0, Width, Height - 1);

  // Comes last because the drawing went straight to the bitmap, and the image has to be told that
  // its contents changed.
  image.PictureChanged();
}

} // namespace qx
