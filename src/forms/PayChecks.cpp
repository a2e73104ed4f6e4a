/*
 * Prints payroll checks for one employee or for the whole file, each with its face and, if set up,
 * a stub. The print buttons set a range of record numbers and run RptPrintChecks, whose events
 * make the bar code, draw the checks and free the bar code again. The drawing loop loads one
 * employee after another into EmployeeRec, and the helpers read that record and CompanyRec instead
 * of taking the data as arguments, so both must be current before they are called. On blank stock
 * the project page, the company and bank blocks and the bottom line come first; preprinted stock
 * gets just the data at the stored positions.
 */
#include "forms/PayChecks.h"

#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "forms/CheckDraw.h"
#include "forms/PayCheckSetup.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "report/components/RpBars.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"
#include "report/engine/windows/RpSystem.h"
#include "reports/ReportDraw.h"
#include "reports/ReportForms.h"

#include <cmath>
#include <optional>

namespace qx {

namespace {

QString Money(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }
QString RateOrHours(double value) { return FormatFloat(QStringLiteral(",0.000000"), value); }

// The figure of a stub row: the to-date column of its amount group plus the current one,
// since the period is not posted yet.
double YearToDate(const AmountItem& item) { return item[3] + item[0]; }

// A figure right-aligned at x in the stub's column that begins at the rule at left, made
// smaller where it would reach the rule.
void PrintFigure(TBaseReport& report, const QString& text, double left, double x) {
  PrintFitted(report, text, x, pjRight, RoomBetween(report, left, x), TTextFit::Amount);
}

// Where one side of the stub prints: the description from its x up to the rule at its end,
// the current and year-to-date figures right-aligned at theirs, each from the rule at its
// start.
struct StubSide {
  double DescriptionX, DescriptionEnd;
  double CurrentStart, CurrentX;
  double YearStart, YearX;
};

// One side of the stub: rows go down from the first line, each printed row after the first
// one step lower; a skipped first row leaves its line empty.
class StubColumn {
public:
  StubColumn(TBaseReport& report, double firstLine, const StubSide& side) : Report(report), Y(firstLine), Side(side) {}

  // Prints the row when its current amount or its year-to-date figure is not 0; gives
  // whether it printed.
  bool Row(const QString& description, const AmountItem& item) {
    // The flag is cleared before the zero test, so a skipped first row still uses up its line.
    // With the first line at 4.0 and no regular wages, the next row that prints lands at 4.125.
    const bool first = First;
    First = false;
    if (item[0] == 0 && YearToDate(item) == 0) return false;
    if (!first) Y += 0.125;
    // The figures are printed without a height of their own and rely on this one. PrintEarnings
    // relies on it too when it adds the rate and hours after Row returns.
    Report.SetYPos(Y);
    PrintFitted(Report, description, Side.DescriptionX, pjLeft,
                RoomBetween(Report, Side.DescriptionX, Side.DescriptionEnd), TTextFit::Cut);
    // A current amount of 0 stays blank, while the year-to-date figure is printed even at 0: 50
    // now against -50 to date shows 50.00 and 0.00.
    if (item[0] != 0) PrintFigure(Report, Money(item[0]), Side.CurrentStart, Side.CurrentX);
    PrintFigure(Report, Money(YearToDate(item)), Side.YearStart, Side.YearX);
    return true;
  }

private:
  TBaseReport& Report;
  double Y;
  const StubSide Side;
  bool First = true;
};

// The two parts have separate flags because an hourly employee's regular row shows the rate even
// when no regular hours were entered.
struct RateAndHours {
  bool Shown = false;  // the row shows a rate
  double Rate = 0;
  bool HoursShown = false;
  double Hours = 0;
};

void PrintEarnings(TBaseReport& report, double firstLine) {
  const EmployeeData& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  const bool hourly = !e.Salaried;
  // The gap between the description's end at 1.8 and the current column's start at 3.2 is kept for
  // the rate and hours, which the loop below prints right-aligned at 2.45 and 3.15.
  StubColumn column(report, firstLine, {0.6, 1.8, 3.2, 4.05, 4.1, 4.9});
  // Holiday, vacation and sick pay are shown at the regular rate, and just for an hourly employee
  // with a current amount. A row printed for its year-to-date figure alone gets neither rate nor
  // hours.
  const auto timed = [&](double current, double hours) {
    return RateAndHours{hourly && current != 0, e.RegularRate, hourly && current != 0, hours};
  };
  // The table's order is the printing order. Item refers straight into EmployeeRec, so the table
  // must be used up before another employee is loaded.
  const struct {
    QString Description;
    const AmountItem& Item;
    RateAndHours Rate;
  } rows[] = {
      {hourly ? QStringLiteral("Regular Wages") : QStringLiteral("Salary"), e.Wages,
       {hourly, e.RegularRate, hourly && e.RegularTime > 0, e.RegularTime}},
      {QStringLiteral("Over Time Wages"), e.OverTimePay,
       {hourly && e.OverTime > 0, e.OverTimeRate, hourly && e.OverTime > 0, e.OverTime}},
      {QStringLiteral("Holiday Pay"), e.HolidayPay, timed(e.HolidayPay[0], e.HolidayTime)},
      {QStringLiteral("Vacation Pay"), e.VacationPay, timed(e.VacationPay[0], e.VacationTime)},
      {QStringLiteral("Sick Pay"), e.SickPay, timed(e.SickPay[0], e.SickTime)},
      {e.OtherRateDesc.Get(), e.OtherTimePay, {e.OtherTime != 0, e.OtherRate, e.OtherTime != 0, e.OtherTime}},
      {QStringLiteral("Bonus"), e.Bonus, {}},
      {QStringLiteral("Tips"), e.Tips, {}},
      {QStringLiteral("Dependent Care Benefit"), e.DepCareBen, {}},
      {QStringLiteral("Fringe Benefit"), e.FringeBen, {}},
      {c.UserEarnings1.Get(), e.UserPay1, {}},
      {c.UserEarnings2.Get(), e.UserPay2, {}},
      {c.UserEarnings3.Get(), e.UserPay3, {}},
      {c.UserEarnings4.Get(), e.UserPay4, {}},
      {c.UserEarnings5.Get(), e.UserPay5, {}},
      {QStringLiteral("Third-Party Sick Pay"), e.TPSPTaxable, {}},
  };
  for (const auto& row : rows) {
    // A skipped row must not print its rate: the height would still be that of the row before it,
    // and the figures would overprint that line.
    if (!column.Row(row.Description, row.Item)) continue;
    if (row.Rate.Shown) PrintFigure(report, RateOrHours(row.Rate.Rate), 1.8, 2.45);
    if (row.Rate.HoursShown) PrintFigure(report, RateOrHours(row.Rate.Hours), 2.5, 3.15);
  }
}

void PrintDeductions(TBaseReport& report, double firstLine) {
  const EmployeeData& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  const QString state = e.StateName.Get();
  // There are no rate or hours here, so the description ends at the same rule, 6.2, where the
  // current column starts.
  StubColumn column(report, firstLine, {5.1, 6.2, 6.2, 7.05, 7.1, 7.9});
  // The state's code goes into the captions: NY gives "NY State TDI Tax", while NJ alone gives "NJ
  // TDI/FLI Tax".
  const std::pair<QString, const AmountItem&> rows[] = {
      {QStringLiteral("F.I.C.A. Tax"), e.FICATax},
      {QStringLiteral("Federal Tax"), e.FederalTax},
      {QStringLiteral("Medicare Tax"), e.MedicareTax},
      {state + " State Tax", e.StateTax},
      {e.CityName.Get() + " City Tax", e.CityTax},
      {state + " State U.I. Tax", e.UnempTax},
      {state + (state == "NJ" ? " TDI/FLI Tax" : " State TDI Tax"), e.DisbTax},
      {QStringLiteral("Health Ins."), e.HealthIns},
      {QStringLiteral("Pension Plan"), e.PensionPlans},
      {c.UserDeduct1.Get(), e.UserDeduct1},
      {c.UserDeduct2.Get(), e.UserDeduct2},
      {c.UserDeduct3.Get(), e.UserDeduct3},
      {c.UserDeduct4.Get(), e.UserDeduct4},
      {c.UserDeduct5.Get(), e.UserDeduct5},
  };
  for (const auto& [description, item] : rows) column.Row(description, item);
}

void PrintTotals(TBaseReport& report, double headings) {
  const EmployeeData& e = EmployeeRec;
  double grossToDate = YearToDate(e.GrossWages);
  // With IncludeTips off, the tips are added to the year-to-date gross, current period included:
  // 10,000.00 of wages and 300.00 of tips print as 10,300.00.
  if (!CompanyRec.IncludeTips) grossToDate += YearToDate(e.Tips);
  const struct {
    const char* Heading;
    double X;
    double Value;
  } totals[] = {
      {"Gross Pay Year-to-Date", 1.4375, grossToDate},
      {"Gross Pay This Period", 3.3125, e.GrossWages[0]},
      {"Total Deductions This Period", 5.1875, e.TotalDeduct[0]},
      {"Net Pay This Period", 7.0625, e.NetPay[0]},
  };
  // Measured from the column headings, not from the last row printed, so the totals keep their
  // place however many rows there are. With headings at 4.5 the captions stand at 6.773 and the
  // amounts at 6.9513.
  const double y = headings + 2.273;
  report.SetFontSize(7.5);
  report.SetBold(true);
  report.SetYPos(y);
  for (const auto& t : totals) report.PrintCenter(QString::fromLatin1(t.Heading), t.X);
  report.SetFontSize(10);
  report.SetYPos(y + 0.1783);
  for (const auto& t : totals) report.PrintCenter(Money(t.Value), t.X);
}

QString MaritalStatus(const EmployeeData& e) {
  // Married is tested first and wins if both flags are set. An unmarried head of household with 2
  // allowances reads "HOH/Deps. = 2".
  const char* status = e.Married ? "Married" : e.HOH ? "HOH" : "Single";
  return QString::asprintf("%s/Deps. = %d", status, int(e.FedWithAllow));
}

// One current amount other than 0 is enough, so an employee with just a TPSPGross amount this
// period gets a check as well. RptPrintChecksPrint compares its own tally by this test with
// CountProcessedEmployees, so the two must use the same rule.
bool IsProcessed(const EmployeeData& e) { return e.GrossWages[0] != 0 || e.NetPay[0] != 0 || e.TPSPGross[0] != 0; }

} // namespace

QString GetAmount(double amount, bool generator) {
  // The upper-casing is applied to the finished text, so it covers the words of the amount as well
  // as the suffix.
  return ("***" + AmountInWords(amount) + (generator ? " DOLLARS" : "") + "***").toUpper();
}

TFrmCheck::TFrmCheck(TComponent* owner) : TForm(owner) {
  SetName("FrmCheck");
  SetCaption("Payroll Check Printing");
  HelpContext = 28;
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;

  LblPayPeriod = AddLabel(this, this, QString(), {12, 10});
  LblPayPeriod->SetName("LblPayPeriod");
  LblPayDate = AddLabel(this, this, QString(), {12, 28});
  LblPayDate->SetName("LblPayDate");
  LblTotalChecks = AddLabel(this, this, QString(), {12, 46});
  LblTotalChecks->SetName("LblTotalChecks");
  LblFromTo = AddLabel(this, this, QString(), {12, 64});
  LblFromTo->SetName("LblFromTo");
  ChkDirDeposit = AddCheck(this, this, "ChkDirDeposit", "Print the following (above signature line):", {12, 88, 260, 17});
  MemDirDepositAdvice = AddLabel(this, this, "FOR DIRECT DEPOSIT ADVICE ONLY\nNOT NEGOTIABLE", {12, 110, 260, 36});
  MemDirDepositAdvice->SetName("MemDirDepositAdvice");
  MemDirDepositAdvice->SetAutoSize(false);
  MemDirDepositAdvice->SetBounds(12, 110, 264, 36);
  MemDirDepositAdvice->SetAlignment(TAlignment::taCenter);
  BtnPrintAll = AddButton(this, this, "BtnPrintAll", "Print &All Checks", {12, 95, 128, 25});
  BtnPrintOne = AddButton(this, this, "BtnPrintOne", "Print &One Check", {148, 95, 128, 25});
  BtnSetup = AddButton(this, this, "BtnSetup", "&Setup", {12, 128, 128, 25});
  BtnDone = AddButton(this, this, "BtnDone", "&Done", {148, 128, 128, 25});
  BtnHelp = new TSpeedButton(this);
  BtnHelp->SetName("BtnHelp");
  BtnHelp->SetParent(this);
  BtnHelp->SetCaption("&Help");
  BtnHelp->SetHint("Form Help");
  // The direct deposit box and its text were created on the same spot as the print buttons; this
  // hides them until FormShow knows whether they are needed.
  PlaceFormParts(false);

  RptPrintChecks = new TRvSystem(this);
  RptPrintChecks->SetName("RptPrintChecks");
  ConfigureReportComponent(*RptPrintChecks, QStringLiteral("TFrmCheck.RptPrintChecks"));
  // The handler that ConfigureReportComponent installed is kept before the property is
  // overwritten, and runs ahead of the bar code setup. Reading it any later would pick up the new
  // handler and lose the stored settings.
  const TNotifyEvent storedSetup = RptPrintChecks->OnBeforePrint;
  RptPrintChecks->OnBeforePrint = [this, storedSetup](TComponent* sender) {
    storedSetup(sender);
    RptPrintChecksBeforePrint(sender);
  };
  RptPrintChecks->OnPrint = [this](TComponent* sender) {
    if (auto* report = dynamic_cast<TBaseReport*>(sender)) RptPrintChecksPrint(*report);
  };
  RptPrintChecks->OnAfterPrint = [this](TComponent*) { RptPrintChecksAfterPrint(); };

  OnShow = [this](TForm*) { FormShow(); };
  // KeyPreview lets the form see the key before the focused control does, so Escape closes it from
  // wherever the focus is.
  OnKeyPress = [this](TComponent*, QChar& key) {
    if (key == QChar(VK_ESCAPE)) Close();
  };
  BtnPrintAll->OnClick = [this](TComponent*) { BtnPrintAllClick(); };
  BtnPrintOne->OnClick = [this](TComponent*) { BtnPrintOneClick(); };
  BtnSetup->OnClick = [this](TComponent*) { BtnSetupClick(); };
  BtnDone->OnClick = [this](TComponent*) { Close(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
}

// Defined here, where RpBars.h is included, because deleting the bar code through its unique_ptr
// needs the complete type.
TFrmCheck::~TFrmCheck() = default;

void TFrmCheck::PlaceFormParts(bool directDeposit) {
  // The form's heights 227 and 291 include the window's caption and frame.
  const int shift = directDeposit ? 64 : 0;
  SetClientSize(288, 200 + shift);
  BtnPrintAll->SetTop(95 + shift);
  BtnPrintOne->SetTop(95 + shift);
  BtnSetup->SetTop(128 + shift);
  BtnDone->SetTop(128 + shift);
  BtnHelp->SetBounds(8, 169 + shift, 272, 25);
  ChkDirDeposit->SetVisible(directDeposit);
  // The tick follows the visibility, because PrintCheck reads the box even when it is hidden: with
  // the direct deposit part off, no check can turn into an advice. Each showing of the form ticks
  // it afresh.
  ChkDirDeposit->SetChecked(directDeposit);
  MemDirDepositAdvice->SetVisible(directDeposit);
}

void TFrmCheck::FormShow() {
  const CompanyData& c = CompanyRec;
  PlaceFormParts(c.DirDeposit && c.GenerateChk);
  // Needed on blank stock alone, the one case in which PrintCheck has the project draw a page.
  if (c.GenerateChk) TaxFormProject().SetEngine(RptPrintChecks);
  LblPayPeriod->SetCaption("Pay Period: " + c.PayDateFrom.Get() + "  to  " + c.PayDateTo.Get());
  LblPayDate->SetCaption("Pay Date:   " + c.PayDate.Get());
  const int processed = CountProcessedEmployees();
  LblTotalChecks->SetCaption(QString::asprintf("Total Checks: %d", processed));
  // Both ends of the range are included: a start of 1001 with 25 checks gives 1001 to 1025.
  // Without a starting number the line stays empty.
  LblFromTo->SetCaption(c.StartChkNum > 0 ? QString::asprintf("Check #:  %d  to  %d", int(c.StartChkNum),
                                                              int(c.StartChkNum) + processed - 1)
                                          : QString());
  SetupButtons();
}

void TFrmCheck::SetupButtons() {
  const bool generator = CompanyRec.GenerateChk;
  BtnPrintAll->SetEnabled(IsCheckPrintSetupComplete() || generator);
  // Uses the state just given to Print All, so the order of these two lines matters. With a single
  // employee on file, printing one would be the same as printing all.
  BtnPrintOne->SetEnabled(BtnPrintAll->Enabled() && FrmDataModule->RSEmployee->RecordCount() > 1);
  BtnSetup->SetEnabled(!generator);
}

void TFrmCheck::BtnPrintAllClick() {
  // Record numbers start at 1 and the last one is included, so with no employees the range 1 to 0
  // prints nothing.
  FirstCheckRecord = 1;
  LastCheckRecord = EmployeeCount();
  RptPrintChecks->Execute();
}

void TFrmCheck::BtnPrintOneClick() {
  ShowRecordList();
  if (!RecListChosen) return;
  if (CheckEmployeeSelectable(true) != srSelectable) return;
  // Equal ends select one record and also tell the print loop not to start another page.
  FirstCheckRecord = LastCheckRecord = FrmDataModule->RSEmployee->CurrentRecord();
  RptPrintChecks->Execute();
}

void TFrmCheck::BtnSetupClick() {
  {
    TFrmCheckSetup setup(Application);
    setup.ShowModal();
  }
  // Runs after the setup form is gone, since the positions saved there may have completed the
  // setup and can now allow printing.
  SetupButtons();
}

void TFrmCheck::BtnHelpClick() { Application->HelpContext(HelpContext); }

void TFrmCheck::RptPrintChecksBeforePrint(TComponent* sender) {
  // Made anew for each run because it is tied to the report that is printing, which is known just
  // now as the event's sender.
  CheckBarCode = std::make_unique<TRPBarsPostNet>(dynamic_cast<TBaseReport*>(sender));
  CheckBarCode->SetBarHeight(0.13);
  CheckBarCode->SetBarWidth(0.02);
  CheckBarCode->SetPrintReadable(false);
  // POSTNET ends with a digit that brings the sum of the digits up to a multiple of 10: 12345-6789
  // adds up to 45, so its check digit is 5.
  CheckBarCode->SetUseChecksum(true);
}

void TFrmCheck::RptPrintChecksAfterPrint() { CheckBarCode.reset(); }

void TFrmCheck::RptPrintChecksPrint(TBaseReport& report) {
  const int processed = CountProcessedEmployees();
  int printed = 0;
  const bool generator = CompanyRec.GenerateChk;
  const CheckSheetPlace place = CheckSheetPlaceOf(CompanyRec.CheckPos);
  // Stays empty on preprinted stock. On blank stock it lasts to the end of the procedure, so one
  // opening of the project serves every page of the run.
  std::optional<OpenReportProject> project;
  if (generator) {
    project.emplace();
    // Has to come before the first check, because PrintCheckFace and PrintStub take their
    // positions from CompanyRec on blank stock too.
    ApplyGeneratorLayout(CompanyRec);
  }
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // The loop moves the shared record set, so the user's current record is saved here and brought
  // back on both ways out, the normal end and an exception.
  employees.PushRec();
  try {
    for (int r = FirstCheckRecord; r <= LastCheckRecord; ++r) {
      employees.SetCurrentRecord(r);
      employees.GetRec();
      // Skipped employees take no page and do not count as printed.
      if (!IsProcessed(EmployeeRec)) continue;
      PrintCheck(report, place.Top);
      ++printed;
      // Pages are started between checks, not after the last: with 3 processed employees a break
      // follows the first and the second. Should the count exceed the checks really printed, a
      // blank sheet would come out at the end.
      if (FirstCheckRecord != LastCheckRecord && printed != processed) report.NewPage();
    }
  } catch (...) {
    employees.PopRec();
    throw;
  }
  employees.PopRec();
}

void TFrmCheck::PrintCheck(TBaseReport& report, double top) {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;
  // Takes both the box on the form and the employee's own setting, so one run can mix advices with
  // negotiable checks.
  const bool advice = ChkDirDeposit->Checked() && e.DirDeposit;
  if (c.GenerateChk) {
    // The sheet's fixed artwork is drawn before the data, which then prints on top of it.
    ExecuteProjectPage(QString::fromLatin1(CheckSheetPlaceOf(c.CheckPos).Page));
    report.SetFont(QStringLiteral("Arial"), 10);
    report.SetYPos(top + GeneratorFace::DateY);
    report.PrintCenter(QString::number(e.CheckNumber), GeneratorFace::CheckNumberX);
    PrintCompanyBlock(report, top, 11);
    PrintBankBlock(report, top);
    if (advice) {
      report.SetFont(QStringLiteral("Arial"), 10);
      report.SetBold(true);
      report.SetYPos(top + 2.47);
      report.PrintCenter(QStringLiteral("FOR DIRECT DEPOSIT ADVICE ONLY"), 6.75);
      report.SetYPos(top + 2.64);
      report.PrintCenter(QStringLiteral("NOT NEGOTIABLE"), 6.75);
      report.SetFontSize(7.5);
      report.SetBold(false);
      // On an advice the deposit line takes the height of the MICR line, which is left out, so the
      // sheet carries no bank line that could be read as a check's.
      report.GotoXY(2.0, top + GeneratorFace::MicrY);
      report.Print("DEPOSIT ACCOUNT: " + e.BankAcctNum.Get() + " \t");
      report.Print("DEPOSIT AMOUNT: " + CheckAmountText(e.NetPay[0]));
    } else {
      PrintMicrLine(report, top + GeneratorFace::MicrY, QString::number(e.CheckNumber));
    }
  }
  // Shared by both kinds of stock. It comes after the blocks above and sets its own font, so it
  // does not depend on the small type an advice ends with.
  PrintCheckFace(report, advice);
  PrintStub(report);
}

void TFrmCheck::PrintCheckFace(TBaseReport& report, bool advice) {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;
  const QString payee = e.EmpFullName.Get().toUpper();
  report.SetFont(QStringLiteral("Arial"), 10);
  // On preprinted stock a text runs up to the amount figure where that stands on its line
  // further right, else to the printable area's edge; on blank stock the address block
  // stays clear of the memo caption.
  const auto preprinted = [&](double x, double y) {
    // A text counts as being on the amount's line when the two heights differ by less than one
    // line of type. With the amount at 6.5 across and 2.00 down and a font height of 0.16, a payee
    // at 1.0 and 2.05 has to stop before 6.5; at 2.20 it may run to the printable edge.
    const bool beforeAmount = c.vpAmount > x && std::abs(c.hpAmount - y) < report.FontHeight();
    return beforeAmount ? RoomBetween(report, x, c.vpAmount) : PrintableRight - x;
  };
  const auto words = [&](double x, double y, const QString& text) {
    report.SetYPos(y);
    const double room = c.GenerateChk ? RoomBetween(report, x, GeneratorFace::MemoX) : preprinted(x, y);
    PrintFitted(report, text, x, pjLeft, room, TTextFit::Cut);
  };
  // On blank stock the payee appears just once, as the first line of the address block below.
  if (!c.GenerateChk) words(c.vpFullName, c.hpFullName, payee);
  if (c.vpAddress1 > 0 && c.hpAddress1 > 0) words(c.vpAddress1, c.hpAddress1, payee);
  if (c.vpAddress2 > 0 && c.hpAddress2 > 0) {
    words(c.vpAddress2, c.hpAddress2, e.Address.Get().toUpper());
    words(c.vpAddress2, c.hpAddress2 + 0.1667, e.EmpCityStateZip.Get().toUpper());
    if (CheckBarCode) {
      CheckBarCode->SetLeft(c.vpAddress2);
      // The bars' lower edge is a quarter inch below the city line (0.4167 - 0.1667). Being 0.13
      // high, they start 0.2867 below the street line and clear the text above.
      CheckBarCode->SetBarBottom(c.hpAddress2 + 0.4167);
      // A ZIP code without a valid +4 part leaves the address without bars.
      if (IsValidZipPlus4(e.ZipCode)) {
        CheckBarCode->SetText(e.ZipCode);
        CheckBarCode->Print();
      }
    }
    // Set again so that the date and amounts do not depend on the font the bar code leaves behind.
    report.SetFont(QStringLiteral("Arial"), 10);
  }
  report.PrintXY(c.vpCheckDate, c.hpCheckDate, c.PayDate.Get());
  // Both places of the amount are filled with VOID wording, so neither figure nor words of a
  // payable sum appear on an advice.
  if (advice) {
    report.GotoXY(c.vpAmount, c.hpAmount);
    report.PrintCenter(QStringLiteral("***VOID***"), 7.0);
    report.PrintXY(c.vpAmountText, c.hpAmountText,
                   QStringLiteral("***VOID***THIS IS NOT A CHECK***VOID***THIS IS NOT A CHECK***"));
  } else {
    report.SetYPos(c.hpAmount);
    // The amount is fitted as a figure, made smaller and not cut, since a cut number would read as
    // a different sum. Blank stock also gets closing asterisks and a nearer limit, the end of its
    // amount field.
    PrintFitted(report, CheckAmountText(e.NetPay[0]) + (c.GenerateChk ? "***" : ""), c.vpAmount, pjLeft,
                c.GenerateChk ? RoomBetween(report, c.vpAmount, GeneratorFace::AmountEndX)
                              : PrintableRight - c.vpAmount,
                TTextFit::Amount);
    PrintAmountInWords(report, GetAmount(e.NetPay[0], c.GenerateChk), c.vpAmountText, c.hpAmountText,
                       c.GenerateChk ? GeneratorFace::WordsEndX - c.vpAmountText
                                     : preprinted(c.vpAmountText, c.hpAmountText));
  }
}

void TFrmCheck::PrintStub(TBaseReport& report) {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;
  // Both positions must be above 0 even though the drawing below uses just the distance down; a
  // stub with one of them missing is not printed.
  if (!c.PrintStub || !(c.vpCheckStub > 0) || !(c.hpCheckStub > 0)) return;
  // The values go by place, in the same order as the samples of the setup form's test check. The
  // employee number is padded to three digits, so 7 prints as 007.
  PrintStubHeader(report, c.hpCheckStub,
                  {c.Name.Get().trimmed() + " " + c.TradeName.Get().trimmed(),
                   c.PayDateFrom.Get() + " to " + c.PayDateTo.Get(), e.EmpFullName.Get().trimmed(), c.PayDate.Get(),
                   MaskSSN(e.SocSecNum), QString::number(e.CheckNumber), QString::asprintf("%.3d", int(e.EmployeeNum)),
                   MaritalStatus(e)});
  const double headings = PrintStubFrame(report, c.hpCheckStub);
  // Both columns start on the same line. If all 16 earnings rows print, the last is 15 steps of
  // 0.125 lower, at headings + 2.0417, still above the totals at headings + 2.273; further rows
  // would soon run into them.
  PrintEarnings(report, headings + 0.1667);
  PrintDeductions(report, headings + 0.1667);
  PrintTotals(report, headings);
}

} // namespace qx
