/*
 * Prints one page for each employee: a four-line heading, then personal, pay and tax details at
 * fixed places in two halves. The walk over the employee file works through the shared current
 * record, from which a fresh list of cells is built for each page. Each cell is then drawn on its
 * own, with the whole list at hand to see whether its line has a right half. Positions are
 * absolute, so long text is cut to its room and never pushes other lines down.
 */
#include "reports/EmployeeRoster.h"

#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"

#include <algorithm>
#include <vector>

namespace qx {
namespace {

QString YesNo(bool flag) { return flag ? QStringLiteral("Yes") : QStringLiteral("No"); }
// Serves hours, days and accrued time as well as pay rates, all with six decimals.
QString Rate(double value) { return FormatFloat(QStringLiteral(",0.000000"), value); }
QString Money(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }

// Allowances in at least two digits: 5 prints "05".
QString Allowances(int count) {
  // Only a single character gets the zero in front: 0 prints "00", while 12 stays "12".
  const QString text = QString::number(count);
  return text.size() == 1 ? '0' + text : text;
}

QString Frequency(int frequency) {
  // Frequencies count from 1, so 2 picks names[1], "Biweekly". The range is checked before the
  // array is read, and any other number gives an empty value.
  static const char* const names[] = {"Weekly", "Biweekly", "Semimonthly", "Monthly"};
  return frequency >= 1 && frequency <= 4 ? QString::fromLatin1(names[frequency - 1]) : QString();
}

// Where the labels and values of the left and right halves of the page start.
constexpr double LeftLabelX = 0.5;
constexpr double RightLabelX = 4.5;
// Both halves leave 2.25 for a label, less one blank: 2.75 - 0.5 on the left and 6.75 - 4.5 on the
// right.
constexpr double LeftValueX = 2.75;
constexpr double RightValueX = 6.75;

// One line of the page: a label at x 0.5 (left) or 4.5 (right), its value at 2.75 or 6.75.
struct RosterCell {
  // Cells belong to the same line when their Y values are exactly equal, so both halves of a line
  // must use the same literal.
  double Y;
  bool Right;
  QString Label;
  QString Value;
};

// The order of the list does not affect the layout, since each cell carries its own position and
// neighbours are looked up by Y.
std::vector<RosterCell> RosterCells(const EmployeeData& e) {
  const QString gender = e.Gender == u'M' ? QStringLiteral("Male") : QStringLiteral("Female");
  // Married is tested first, so a record with both flags set prints "Married".
  const QString marital = e.Married ? QStringLiteral("Married") : e.HOH ? QStringLiteral("HOH") : QStringLiteral("Single");
  const QString exempt = QStringLiteral("Exempt");
  // An exemption from withholding replaces both the allowances and the additional tax with
  // "Exempt", separately for federal and state. The state standard deduction is printed as an
  // amount either way.
  const bool fedExempt = e.FedWithExempt;
  const bool stExempt = e.StWithExempt;
  // A left cell without a right one at its height, such as the account type at 3.75, may run on to
  // the edge of the page. The comment text at 9.25 is passed as a label with an empty value, which
  // gives it the full width from 0.5.
  return {
      {2.25, false, "Employee name:", e.EmpFullName},
      {2.25, true, "Street address:", e.Address},
      {2.42, false, "City, state & Zip code:", e.EmpCityStateZip},
      {2.42, true, "Work state:", e.StateName},
      {2.58, false, "Phone number:", e.PhoneNumber},
      {2.58, true, "Gender:", gender},
      {2.75, false, "Social security number:", e.SocSecNum},
      {2.75, true, "Department:", e.Department},
      {2.92, false, "Position:", e.Position},
      {2.92, true, "Union employee?:", YesNo(e.UnionEmp)},
      {3.08, false, "Statutory employee?:", YesNo(e.FW2Box13Chk1)},
      {3.08, true, "Pension plan coverage?:", YesNo(e.FW2Box13Chk2)},
      {3.42, false, "Direct deposit?:", YesNo(e.DirDeposit)},
      {3.42, true, "Bank account number:", e.BankAcctNum},
      {3.58, false, "Bank routing number:", e.BankRouting},
      {3.58, true, "Employee I.D.:", e.EmployeeID},
      {3.75, false, "Account type:", e.AccountType},
      {4.08, false, "Date of birth:", e.DateOfBirth},
      {4.08, true, "Date of hire:", e.DateHired},
      {4.25, false, "Date of last promotion:", e.DatePromoted},
      {4.25, true, "Date of last raise:", e.DateOfRaise},
      {4.42, false, "Date of last review:", e.DateReviewed},
      {4.42, true, "Date of next review:", e.DateNextRev},
      {4.58, false, "Date of suspension:", e.DateSuspend},
      {4.58, true, "Date suspension ends:", e.DateSuspEnds},
      {4.75, false, "Date resigned/terminated:", e.DateResigned},
      {4.75, true, "Deceased?:", YesNo(e.Deceased)},
      {5.08, false, "Current salary/rate:", Rate(e.CurrSalary)},
      {5.08, true, "Initial salary/rate:", Rate(e.InitSalary)},
      {5.25, false, "Previous salary/rate:", Rate(e.PrevSalary)},
      {5.25, true, "Amount of raise:", Rate(e.AmtOfRaise)},
      {5.42, false, "Estimated raise:", Rate(e.EstRaise)},
      {5.42, true, "Actual raise:", Rate(e.ActualRaise)},
      {5.75, false, "Payroll frequency:", Frequency(e.Frequency)},
      {5.75, true, "Marital status:", marital},
      {5.92, false, "Payment method:", e.Salaried ? QStringLiteral("Salary") : QStringLiteral("Hourly")},
      {6.25, false, "Regular rate:", Rate(e.RegularRate)},
      {6.25, true, "Over time rate:", Rate(e.OverTimeRate)},
      {6.42, false, "Standard regular hours/days:", Rate(e.StdRegTime)},
      {6.42, true, "Standard over time hours/days:", Rate(e.StdOverTime)},
      {6.58, false, "Vaction hours/days accrued:", Rate(e.VactAccrued)},
      {6.58, true, "Sick hours/days accrued:", Rate(e.SickAccrued)},
      {6.75, true, e.OtherRateDesc.Get() + ':', Rate(e.OtherRate)},
      {7.08, false, "Federal withholding allowances:", fedExempt ? exempt : Allowances(e.FedWithAllow)},
      {7.08, true, "Additional federal withholding tax:", fedExempt ? exempt : Money(e.FedAddTax)},
      {7.25, false, "State withholding allowances:", stExempt ? exempt : Allowances(e.StWithAllow)},
      {7.25, true, "Additional state withholding tax:", stExempt ? exempt : Money(e.StAddTax)},
      {7.42, false, "State standard deduction:", Money(e.StStdDeduct)},
      {7.75, false, "401(k) plan contribution per-cent:", Money(e.Plan401kPct)},
      {7.75, true, "403(b) plan contribution per-cent:", Money(e.Plan403bPct)},
      {7.92, false, "408(k)(6) plan contribution per-cent:", Money(e.Plan408k6Pct)},
      {7.92, true, "457(b) plan contribution per-cent:", Money(e.Plan457bPct)},
      {8.08, false, "IRA simple contribution per-cent:", Money(e.IRASimplePct)},
      {8.42, false, "Federal tax exempt?:", YesNo(e.FedExempt)},
      {8.42, true, "Social security tax exempt?:", YesNo(e.FICAExempt)},
      {8.58, false, "Medicare tax exempt?:", YesNo(e.MedExempt)},
      {8.58, true, "Federal unemployment tax exempt?:", YesNo(e.FUTAExempt)},
      {8.75, false, "State tax exempt?:", YesNo(e.StateExempt)},
      {8.75, true, "State unemployment tax exempt?:", YesNo(e.UnempExempt)},
      {8.92, false, "State disability tax exempt?:", YesNo(e.DisbExempt)},
      {9.08, false, "Comments:", QString()},
      {9.25, false, e.Comment1.Get() + ' ' + e.Comment2.Get(), QString()},
  };
}

void PrintHeader(TBaseReport& r, const QString& reportName) {
  const CompanyData& c = CompanyRec;
  // The trade name follows the company name after one blank; a blank trade name adds nothing, so
  // no trailing blank upsets the line.
  const QString company = TrimText(c.Name) + (IsBlankText(c.TradeName) ? QString() : ' ' + TrimText(c.TradeName));
  const QString lines[] = {company, reportName, "As of " + LongDateText(ReportAsOfDate), PageLineText(r)};
  // The lines are 0.1666 or 0.1667 apart, and the last one at 1.75 leaves 0.5 before the first
  // cells at 2.25.
  const double baselines[] = {1.25, 1.4166, 1.5834, 1.75};
  r.SetFont(QStringLiteral("Arial"), 14);
  r.SetBold(true);
  for (int i = 0; i < 4; ++i) {
    // Only the company line is printed at 14; the size set here holds for the remaining three
    // lines.
    if (i == 1) r.SetFontSize(12);
    PrintHeadingLine(r, baselines[i], lines[i]);
  }
  // The cells rely on this font: PrintCell sets none itself and measures its blank in whatever
  // font is current, so the header has to be printed first.
  r.SetBold(false);
  r.SetFont(QStringLiteral("Arial"), 10);
}

// A cell's label, then its value, each cut to its room: a label up to its value, a value up
// to the right-hand label of its line, or else to the printable edge of the page.
void PrintCell(TBaseReport& r, const RosterCell& cell, const std::vector<RosterCell>& cells) {
  const double gap = r.TextWidth(QStringLiteral(" "));
  // Only a left cell can have its room limited by a neighbour. The exact comparison of doubles
  // works because both cells take Y from the same literal, such as 2.25.
  const bool shared = !cell.Right && std::any_of(cells.begin(), cells.end(), [&](const RosterCell& other) {
    return other.Right && other.Y == cell.Y;
  });
  // On a shared line the left value ends one blank before 4.5, which leaves it 1.75 less that
  // blank. A right cell, or a left one alone on its line, ends at the printable edge.
  const double end = shared ? RightLabelX - gap : PrintableRight;
  const double labelX = cell.Right ? RightLabelX : LeftLabelX;
  const double valueX = cell.Right ? RightValueX : LeftValueX;
  r.SetYPos(cell.Y);
  // A label without a value has nothing to stop before, so it may use the room of the value too.
  PrintFitted(r, cell.Label, labelX, pjLeft, (cell.Value.isEmpty() ? end : valueX - gap) - labelX, TTextFit::Cut);
  if (!cell.Value.isEmpty()) PrintFitted(r, cell.Value, valueX, pjLeft, end - valueX, TTextFit::Cut);
}

} // namespace

void RptEmpRosterPrint(TBaseReport& r, const QString& reportName) {
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  // Counts the pages begun, so that the last employee can be told apart below.
  int i = 0;
  // Every record prints, whatever its state, in file order.
  ForEachEmployee([&] {
    ++i;
    PrintHeader(r, reportName);
    // The cells copy the texts of the current record, so they have to be built anew inside the
    // walk for each employee.
    const std::vector<RosterCell> cells = RosterCells(EmployeeRec);
    for (const RosterCell& cell : cells) PrintCell(r, cell, cells);
    // A new page is started between employees only; after the last one it would leave an empty
    // page. This depends on NumEmployees being equal to the number of records the walk visits.
    if (i != NumEmployees) r.NewPage();
  });
}

} // namespace qx
