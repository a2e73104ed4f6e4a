/*
 * Draws the shared pieces of a check sheet onto a running report. Company and bank text comes from
 * CompanyRec, while check numbers, amounts in words and stub values come from the caller. The
 * company block measures the lines that BankLines yields for the bank block, so the two keep apart
 * whichever is drawn first. The block, MICR and stub routines change the report's font and leave
 * it changed, whereas PrintAmountInWords measures and prints in the font it is given.
 */
#include "forms/CheckDraw.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"
#include "reports/ReportDraw.h"

#include <algorithm>
#include <cstdlib>

namespace qx {

namespace {

// Indexed by check position, so the order of the rows matters. A check at the top or in the middle
// has its stub 3.72 below its own top (3.5 + 3.72 = 7.22); a check at the bottom has the stub
// above it, at 3.72 on the sheet.
constexpr CheckSheetPlace Places[] = {
    {0, "CheckTop", 3.72},
    {3.5, "CheckMiddle", 7.22},
    {7.0, "CheckBottom", 3.72},
};

void SetBoldFont(TBaseReport& report, const QString& name, double size, bool bold) {
  report.SetFont(name, size);
  report.SetBold(bold);
}

QString Upper(const QString& text) { return text.trimmed().toUpper(); }

constexpr double CompanyX = 2.25;
constexpr double BankX = 4.75;

// The bank block's lines by their offsets below the check's top, in Arial 7 (the font
// this sets), each cut to the room centred on BankX that stays clear of the date.
std::array<std::pair<double, QString>, 4> BankLines(TBaseReport& report) {
  const CompanyData& c = CompanyRec;
  report.SetFont(QStringLiteral("Arial"), 7);
  // RoomBetween covers one side of the centre, where the date stands 6.1 - 4.75 = 1.35 away.
  // Centred text spreads equally to both sides, so its full width may be twice that room.
  const double room = 2 * RoomBetween(report, BankX, GeneratorFace::DateX);
  return {{{0.63, FitWords(report, Upper(c.BankName), room)},
           {0.76, FitWords(report, Upper(c.BankAddress1), room)},
           {0.89, FitWords(report, Upper(c.BankAddress2), room)},
           {1.17, FitWords(report, c.BankFraction.Get().trimmed(), room)}}};
}

} // namespace

void ExecuteProjectPage(const QString& name) {
  if (TaxFormProject().SelectReport(name)) TaxFormProject().Execute();
}

OpenReportProject::OpenReportProject() { TaxFormProject().Open(); }
OpenReportProject::~OpenReportProject() { TaxFormProject().Close(); }

// The range test keeps a stored position such as -1 or 3 from indexing outside the table; both
// give the first row.
CheckSheetPlace CheckSheetPlaceOf(int checkPos) { return Places[checkPos >= 0 && checkPos <= 2 ? checkPos : 0]; }

void ApplyGeneratorLayout(CompanyData& c) {
  using namespace GeneratorFace;
  // In these fields the vp members take x and the hp members take y. The face offsets are added to
  // the check's top: for CheckPos 1 the date's baseline is 3.5 + 0.75 = 4.25. StubTop is a sheet
  // position already, so nothing is added to it.
  const CheckSheetPlace place = CheckSheetPlaceOf(c.CheckPos);
  const double b = place.Top;
  c.vpCheckStub = StubX;
  c.hpCheckStub = place.StubTop;
  c.vpFullName = AddressX;
  c.hpFullName = b + NameY;
  c.vpAddress1 = AddressX;
  c.hpAddress1 = b + Address1Y;
  c.vpAddress2 = AddressX;
  c.hpAddress2 = b + Address2Y;
  c.vpCheckDate = DateX;
  c.hpCheckDate = b + DateY;
  c.vpAmount = AmountX;
  c.hpAmount = b + AmountY;
  c.vpAmountText = WordsX;
  c.hpAmountText = b + WordsY;
}

// The asterisks leave no blank before the figure where a digit could be added; 1234.5 gives
// ***1,234.50 with comma and point as separators.
QString CheckAmountText(double amount) { return QStringLiteral("***") + FormatFloat(QStringLiteral(",0.00"), amount); }

void PrintCompanyBlock(TBaseReport& report, double top, double nameSize) {
  const CompanyData& c = CompanyRec;
  // The block's lines stand beside the bank block's, so each stays clear of the widest of
  // them, and of the paper's edge on the left.
  double bankLeft = BankX;
  for (const auto& [offset, text] : BankLines(report)) bankLeft = std::min(bankLeft, BankX - report.TextWidth(text) / 2);
  // A lambda, so that the room is worked out again under each font. The narrower side decides,
  // doubled because the text is centred.
  const auto room = [&] {
    return 2 * std::min(RoomBetween(report, CompanyX, bankLeft), CompanyX - PrintableLeft);
  };
  double y = top + 0.63;
  SetBoldFont(report, QStringLiteral("Arial"), nameSize, true);
  const double nameRoom = room();
  report.SetYPos(y);
  PrintFitted(report, Upper(c.Name), CompanyX, pjCenter, nameRoom, TTextFit::Shrink);
  if (!IsBlankText(c.TradeName)) {
    report.SetYPos(y += 0.17);
    PrintFitted(report, Upper(c.TradeName), CompanyX, pjCenter, nameRoom, TTextFit::Shrink);
  }
  report.SetFont(QStringLiteral("Arial"), 9);
  const double lineRoom = room();
  const QString address = IsBlankText(c.SuiteNum) ? c.Address.Get() : c.Address.Get() + " STE " + c.SuiteNum.Get();
  // The steps add up from the last name line: without a trade name the baselines are 0.80, 0.95
  // and 1.10 below the check's top, with one they are 0.17 lower. An empty line still takes its
  // step.
  const std::pair<double, QString> lines[] = {
      {0.17, Upper(address)}, {0.15, Upper(CompanyCityLine)}, {0.15, c.PhoneNumber.Get().trimmed()}};
  for (const auto& [step, line] : lines) {
    report.SetYPos(y += step);
    PrintFitted(report, line, CompanyX, pjCenter, lineRoom, TTextFit::Cut);
  }
}

void PrintBankBlock(TBaseReport& report, double top) {
  // The offsets are fixed, so an empty address line leaves a gap and the bank fraction keeps its
  // place.
  for (const auto& [offset, text] : BankLines(report)) {
    report.SetYPos(top + offset);
    report.PrintCenter(text, BankX);
  }
}

void PrintAmountInWords(TBaseReport& report, const QString& words, double x, double y, double room) {
  report.SetYPos(y);
  // For ONE HUNDRED DOLLARS the length is 19 and the middle 9; the blanks at 3 and 11 lie 6 and 2
  // away, so the split is at 11. On a tie the earlier blank stays.
  const qsizetype middle = words.size() / 2;
  qsizetype split = -1;
  for (qsizetype blank = words.indexOf(' '); blank >= 0; blank = words.indexOf(' ', blank + 1))
    if (split < 0 || std::abs(blank - middle) < std::abs(split - middle)) split = blank;
  // Words without a blank cannot be split and take the one-line path too, whatever their width.
  if (FittingFontSize(report, words, room) > 0 || split < 0) {
    PrintFitted(report, words, x, pjLeft, room, TTextFit::Amount);
    return;
  }
  const QString first = words.left(split);
  const QString second = words.mid(split + 1);
  // The lines share the size at which both fit; below the floor if they must, since an
  // amount is never cut.
  constexpr double smallest = 1;
  const double points = std::min(FittingFontSize(report, first, room, smallest),
                                 FittingFontSize(report, second, room, smallest));
  // Kept so that the caller's font size is back in force after the two lines.
  const double height = report.FontHeight();
  report.SetFontSize(points > 0 ? points : smallest);
  // One line height (1.2 ems) above the baseline, so that the amount ends on its line.
  report.SetYPos(y - report.FontSize() * 1.2 / 72);
  report.PrintLeft(first, x);
  report.SetYPos(y);
  report.PrintLeft(second, x);
  report.SetFontHeight(height);
}

void PrintMicrLine(TBaseReport& report, double y, const QString& checkNumber) {
  const CompanyData& c = CompanyRec;
  report.SetFont(QStringLiteral("MICR"), 10);
  report.GotoXY(0.5, y);
  // In the MICR font the letters t and o stand for the transit and on-us symbols, so their case
  // matters. With check number 1001 the line ends in the account, a blank and 1001o, or has o1001o
  // on the left and the account closed by its own o.
  const QString bank = "t" + c.BankRtn.Get() + "t " + c.AccountNum.Get();
  if (c.ChkNumPos == 1) {
    report.PrintRight("o" + checkNumber + "o", 2.7);
    report.PrintLeft(bank + "o", 2.8);
  } else {
    report.PrintLeft(bank + " " + checkNumber + "o", 2.8);
  }
}

void PrintStubHeader(TBaseReport& report, double stubTop, const StubHeaderValues& values) {
  static const char* const Labels[] = {"Company Name:",  "Pay Period:", "Employee Name:", "Pay Date:",
                                       "Social Sec. #:", "Check #:",    "Employee #:",    "Marital Status:"};
  report.SetFont(QStringLiteral("Arial"), 8);
  for (int line = 0; line < 4; ++line) {
    report.SetYPos(stubTop + 0.12 * line);
    double rightLabel = 0;  // where the label of the right side begins
    for (int side = 0; side < 2; ++side) {
      const int i = line * 2 + side;
      const double x = side == 0 ? 1.45 : 6.7;
      report.SetBold(true);
      // Measured while bold is on, since the label prints in bold, and before the left value is
      // printed, since that value's room depends on it.
      if (side == 0) rightLabel = 6.65 - report.TextWidth(QString::fromLatin1(Labels[i + 1]));
      report.PrintRight(QString::fromLatin1(Labels[i]), side == 0 ? 1.4 : 6.65);
      report.SetBold(false);
      // A value on the left stays clear of the right side's label.
      const double room = side == 0 ? RoomBetween(report, x, rightLabel) : PrintableRight - x;
      PrintFitted(report, values[i], x, pjLeft, room, TTextFit::Cut);
    }
  }
}

// The last of the four header lines lies 3 * 0.12 = 0.36 below stubTop; the frame starts 1/32 inch
// under that baseline.
double StubFrameTop(double stubTop) { return stubTop + 0.36 + 0.03125; }

double PrintStubFrame(TBaseReport& report, double stubTop) {
  const double t = StubFrameTop(stubTop);
  report.SetPen(clBlack, TPenStyle::psSolid, 10, TPenMode::pmCopy);
  // Outlines only, so that nothing drawn before is covered.
  report.SetBrush(clBlack, TBrushStyle::bsClear, nullptr);
  const auto line = [&](double x1, double y1, double x2, double y2) {
    report.MoveTo(x1, y1);
    report.LineTo(x2, y2);
  };
  // The inner rectangles, set in by 0.03, give a double border. The totals box starts at t + 2.44,
  // just above this frame's bottom at t + 2.45, so the two join.
  report.Rectangle(0.5, t, 8.0, t + 2.45);
  report.Rectangle(0.53, t + 0.03, 4.97, t + 2.42);
  report.Rectangle(5.03, t + 0.03, 7.97, t + 2.42);
  for (double y : {t + 0.1667, t + 0.3334}) {
    line(0.53, y, 4.97, y);
    line(5.03, y, 7.97, y);
  }
  // These rules start under the title row, so each section title can span its columns.
  for (double x : {2.5, 1.8, 3.2, 4.1, 6.2, 7.1}) line(x, t + 0.1667, x, t + 2.42);
  line(5.0, t, 5.0, t + 2.45);
  // The totals box.
  report.Rectangle(0.5, t + 2.44, 8.0, t + 2.815);
  report.Rectangle(0.53, t + 2.47, 2.345, t + 2.785);
  report.Rectangle(2.405, t + 2.47, 7.97, t + 2.785);
  line(0.53, t + 2.607, 2.345, t + 2.607);
  line(2.405, t + 2.607, 7.97, t + 2.607);
  line(2.375, t + 2.44, 2.375, t + 2.815);
  for (double x : {4.25, 6.125}) line(x, t + 2.47, x, t + 2.785);

  report.SetFontSize(8.5);
  report.SetBold(true);
  report.SetYPos(t + 0.138);
  report.PrintCenter(QStringLiteral("Rates, Hours and Earnings"), 2.75);
  report.PrintCenter(QStringLiteral("Taxes and Deductions"), 6.5);
  // One row of 0.1667 below the titles. For a stub at 3.72 the frame's top is 4.11125 and the
  // headings' baseline about 4.416.
  const double headings = t + 0.138 + 0.1667;
  report.SetFontSize(7.5);
  report.SetBold(false);
  report.SetYPos(headings);
  const std::pair<const char*, double> columns[] = {
      {"Description", 1.15}, {"Rate", 2.15},        {"Hours", 2.85},       {"This Period", 3.65},
      {"Year-To-Date", 4.55}, {"Description", 5.6}, {"This Period", 6.65}, {"Year-To-Date", 7.55},
  };
  for (const auto& [text, x] : columns) report.PrintCenter(QString::fromLatin1(text), x);
  return headings;
}

} // namespace qx
