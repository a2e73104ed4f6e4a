/*
 * Prints a state's quarterly wage listing in two passes over the employee file. The first adds up
 * the totals, which every page shows above its rows and which must therefore be complete before
 * the first page is drawn. The second follows RecIndex and prints one row for each employee who
 * passes the same membership test. Both passes work through the global EmployeeRec and compare it
 * with StateRec, so the caller must have loaded the wanted state first.
 */
#include "reports/StateWageReport.h"

#include "reports/ReportDraw.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"

namespace qx {
namespace {

// The last of 34 rows has its baseline at 4.65 + 34 * 0.1666 = 10.31, so a change to the row
// count, ListTop or RowStep has to be weighed against the page height.
constexpr int RowsPerPage = 34;
constexpr double ListTop = 4.65;
constexpr double RowStep = 0.1666;
constexpr std::size_t Quarter = 2; // the quarter-to-date column

QString Money(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }

// The totals and the list share this test; if they used different ones, the employee count could
// not tell the list when to stop adding pages. Gross pay alone decides: a quarter with tips but
// gross pay of 0 is left out, a negative gross is kept.
bool IsMember(const EmployeeData& e) { return e.StateRecNum == StateRec.StateNum && e.GrossWages[Quarter] != 0; }

// The quarter's wages: gross pay, with the tips added where gross pay leaves them out.
double WagesOf(const EmployeeData& e) {
  // With gross pay of 1,000 and tips of 200 this gives 1,000 when IncludeTips is set and 1,200
  // when it is not.
  return e.GrossWages[Quarter] + (CompanyRec.IncludeTips ? 0 : e.Tips[Quarter]);
}

struct StateTotals {
  double Wages = 0;
  double UnempWages = 0;
  double DisbWages = 0;
  int Employees = 0;
  double EmployerUnemp = 0;
  double EmployeeUnemp = 0;
  double EmployerDisb = 0;
  double EmployeeDisb = 0;

  void Add(const EmployeeData& e) {
    Wages += WagesOf(e);
    UnempWages += e.UnempEarning[Quarter];
    DisbWages += e.DisbEarnings[Quarter];
    ++Employees;
    EmployerUnemp += e.UnempLib[Quarter];
    EmployeeUnemp += e.UnempTax[Quarter];
    EmployerDisb += e.DisbLib[Quarter];
    EmployeeDisb += e.DisbTax[Quarter];
  }
};

// The page header, the totals block and the list heading, the same on every page.
void PrintPageParts(TBaseReport& r, const QString& reportName, const StateTotals& t) {
  // Fonts are set as the parts are drawn and stay set: the page ends in 10 point without bold,
  // which the employee rows then use.
  r.SetFont(QStringLiteral("Arial"), 14);
  r.SetBold(true);
  PrintHeadingLine(r, 0.75, CompanyNameLine());
  r.SetFontSize(12);
  PrintHeadingLine(r, 0.9166, StateRec.StateCode.Get() + ' ' + reportName);
  PrintHeadingLine(r, 1.0834, "For the quarter ended " + LongDateText(ReportAsOfDate));
  PrintHeadingLine(r, 1.25, PageLineText(r));
  r.SetBold(false);
  r.SetFontSize(10);

  const double unemp = t.EmployerUnemp + t.EmployeeUnemp;
  const double disb = t.EmployerDisb + t.EmployeeDisb;
  struct Line {
    double Y;
    const char* Label;
    QString Value;
    int Rules;  // under the value, 0.02 apart
  };
  const Line lines[] = {
      {2.00, "Total of all wages paid", Money(t.Wages), 0},
      {2.15, "Total taxable unemployment wages", Money(t.UnempWages), 0},
      {2.30, "Total taxable disability wages", Money(t.DisbWages), 0},
      {2.45, "Total number of employees", QString::asprintf("%d", t.Employees), 0},
      {2.75, "Employer's unemployment tax liability", Money(t.EmployerUnemp), 0},
      {2.90, "Employees' unemployment tax liability", Money(t.EmployeeUnemp), 1},
      {3.05, "Total unemployment tax liability", Money(unemp), 1},
      {3.35, "Employer's disability tax liability", Money(t.EmployerDisb), 0},
      {3.50, "Employees' disability tax liability", Money(t.EmployeeDisb), 1},
      {3.65, "Total disability tax liability", Money(disb), 1},
      {3.85, "Grand total tax liability", Money(unemp + disb), 2},
  };
  for (const Line& line : lines) {
    PrintLeftAndRight(r, line.Y, 2.5, QString::fromLatin1(line.Label), 6.5, line.Value, TTextFit::Amount);
    // The grand total at 3.85 gets its two rules at 3.87 and 3.89; a line with Rules 0 gets none.
    for (int n = 1; n <= line.Rules; ++n) {
      r.MoveTo(5.5, line.Y + 0.02 * n);
      r.LineTo(6.5, line.Y + 0.02 * n);
    }
  }

  r.SetBold(true);
  r.SetFontSize(12);
  PrintHeadingLine(r, 4.47, QStringLiteral("Wage Report"));
  r.SetFontSize(10);
  r.GotoXY(1.0, ListTop);
  r.PrintCenter(QStringLiteral("Social Security No."), 1.25);
  r.PrintLeft(QStringLiteral("Employee Name"), 2.25);
  r.PrintCenter(QStringLiteral("Gross Wages"), 6.125);
  r.PrintCenter(QStringLiteral("Base Weeks"), 7.375);
  r.SetBold(false);
}

} // namespace

void RptStatePrint(TBaseReport& r, const QString& reportName) {
  StateTotals totals;
  NumEmployeeRecords = EmployeeFileRecordCount();
  ForEachEmployee([&] {
    if (IsMember(EmployeeRec)) totals.Add(EmployeeRec);
  });
  // The second pass takes its order from RecIndex, so the index has to be built before the loop.
  BuildRecordIndex();
  r.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  PrintPageParts(r, reportName, totals);

  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.PushRec();
  ReturnAfterWalk([&] {
    double y = ListTop;
    int rows = 0;
    int listed = 0;
    for (const RecIndexData& entry : RecIndex) {
      // Index counts from 0 and record numbers from 1: Index 0 is record 1.
      employees.SetCurrentRecord(entry.Index + 1);
      employees.GetRec();
      const EmployeeData& e = EmployeeRec;
      if (IsMember(e)) {
        y += RowStep;
        r.GotoXY(0.5, y);
        r.PrintCenter(e.SocSecNum, 1.25);
        PrintLeftAndRight(r, y, 2.25, e.LastName.Get() + ' ' + e.Suffix.Get() + ' ' + e.FirstName.Get(), 6.5,
                          Money(WagesOf(e)), TTextFit::Amount);
        r.PrintRight(QString::number(e.WeeksWorked), 7.75);
        ++rows;
        ++listed;
      }
      // A new page starts only while members remain: 68 members fill two pages and no empty third
      // one follows. With no members the report is a single page of zero totals.
      if (rows == RowsPerPage && listed < totals.Employees) {
        rows = 0;
        y = ListTop;
        r.NewPage();
        PrintPageParts(r, reportName, totals);
      }
    }
  });
}

} // namespace qx
