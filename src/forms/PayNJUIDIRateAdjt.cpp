/*
 * Prints, employee by employee, how far the employer's unemployment and disability liability
 * recorded for the quarter is from what the company's current rates give. Opening the window
 * clears the totals and counts the employee records. Ok then executes the report component, whose
 * OnPrint event fills numbered parameters of the report project row by row and prints a page when
 * its rows are full or the employees are done. The record count decides both the page total and
 * when the totals print, so FormShow must run before the report.
 */
#include "forms/PayNJUIDIRateAdjt.h"

#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/ReportForms.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <QDate>
#include <QLocale>

namespace qx {

TFrmNJUIDIRA* FrmNJUIDIRA = nullptr;

namespace {

// Rows 1 to 107 hold employees and the parameters numbered 108 take the totals, so this value and
// the report's design change together.
constexpr int RowsPerPage = 107;

QString Money(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }

// The quarter's wages at the current rate, less the liability recorded; 0 without wages.
double Adjustment(double wages, double ratePercent, double liability) {
  // Wages of 0 or less give 0 whatever the liability. Otherwise 10,000.00 at 2.8 percent gives
  // 280.00, and with 270.00 recorded the result is 10.00; a negative result means more was
  // recorded than the current rate gives.
  if (wages <= 0) return 0;
  return RoundProductToPlaces(wages, ratePercent, 2, RateUnit::Percent) - liability;
}

} // namespace

TFrmNJUIDIRA::TFrmNJUIDIRA(TComponent* owner) : TForm(owner) {
  SetName("FrmNJUIDIRA");
  SetCaption("New Jersey State UI/DI Rate Change Utility Report");
  FrmNJUIDIRA = this;
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  const char* const lines[3] = {"This utility will create a report that can be used to adjust",
                                "the New Jersey state  unemployment and disability ",
                                "Employer tax liability when there is a change in rates."};
  for (int i = 0; i < 3; ++i) AddLabel(this, this, lines[i], {8, 8 + 16 * i});
  for (const auto& [text, top] : {std::pair{"Enter the new rate under the Company's State", 60},
                                  std::pair{"Data for NJ, before you run this utility.", 76}}) {
    TLabel* label = AddLabel(this, this, text, {8, top});
    TFont bold = label->Font();
    bold.Bold = true;
    label->SetFont(bold);
  }
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {67, 104, 75, 25});
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {148, 104, 75, 25});
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  RptNUUIDIRA = new TRvSystem(this);
  RptNUUIDIRA->SetName("RptNUUIDIRA");
  ConfigureReportComponent(*RptNUUIDIRA, QStringLiteral("TFrmNJUIDIRA.RptNUUIDIRA"));
  RptNUUIDIRA->OnPrint = [this](TComponent* sender) { RptNUUIDIRAPrint(*static_cast<TBaseReport*>(sender)); };
  OnShow = [this](TForm*) { FormShow(); };
  SetClientSize(290, 140);
}

TFrmNJUIDIRA::~TFrmNJUIDIRA() {
  if (FrmNJUIDIRA == this) FrmNJUIDIRA = nullptr;
}

void TFrmNJUIDIRA::FormShow() {
  TaxFormProject().SetEngine(RptNUUIDIRA);
  UIAdjustmentTotal = 0;
  DIAdjustmentTotal = 0;
  CachedRecords = EmployeeFileRecordCount();
}

void TFrmNJUIDIRA::BtnOkClick() {
  RptNUUIDIRA->Execute();
  Close();
}

int TFrmNJUIDIRA::RateAdjtPageCount() const {
  if (CachedRecords <= RowsPerPage) return 1;
  // Rounds up: 108 records make 2 pages, 214 make 2 and 215 make 3. An empty file has already
  // counted as 1 page above.
  return CachedRecords / RowsPerPage + (CachedRecords % RowsPerPage ? 1 : 0);
}

void TFrmNJUIDIRA::CalcRateAdjustments() {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;
  const int s = c.CurrentState;
  // State numbers start at 1 and the rate tables at 0. A number outside the table takes a rate of
  // 0 instead of reading past the table's ends.
  const bool known = s >= 1 && s <= StateCount;
  const int qtd = 2;
  UIAdjustment = Adjustment(e.UICompWages[qtd], known ? c.UnempTaxRate[s - 1] : 0, e.UnempLib[qtd]);
  DIAdjustment = Adjustment(e.DICompWages[qtd], known ? c.DisbTaxRate[s - 1] : 0, e.DisbLib[qtd]);
  UIAdjustmentTotal += UIAdjustment;
  DIAdjustmentTotal += DIAdjustment;
}

void TFrmNJUIDIRA::RptNUUIDIRAPrint(TBaseReport& report) {
  TTaxFormProject& project = TaxFormProject();
  const int pages = RateAdjtPageCount();
  int page = 0;
  int row = 0;
  int done = 0;
  project.Open();
  if (!project.SelectReport(QStringLiteral("NJUIDIRA"))) {
    project.Close();
    return;
  }
  // The date in English whatever the language of the system.
  const QString date = QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("MMMM d, yyyy"));
  // Starts the row numbers again and sets the heading parameters, which are cleared after each
  // printed page.
  auto startPage = [&] {
    row = 0;
    ++page;
    project.SetParam(QStringLiteral("PageCount"), QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    project.SetParam(QStringLiteral("CompanyName"), CompanyRec.Name.Get());
    project.SetParam(QStringLiteral("ReportName"), QStringLiteral("New Jersey UI/TDI Rate Change Adjustment Report"));
    project.SetParam(QStringLiteral("ReportDate"), QStringLiteral("As of ") + date);
  };
  startPage();
  ForEachEmployee([&] {
    ++row;
    ++done;
    CalcRateAdjustments();
    const EmployeeData& e = EmployeeRec;
    const QString resigned = e.DateResigned.Get();
    // An employee with a valid resignation date, or marked deceased, gets a star before the name
    // and the DateResigned text in parentheses after it.
    const QString name = IsValidDateText(resigned) || e.Deceased
                             ? QStringLiteral("*") + e.EmpFullName.Get() + QStringLiteral(" (") + resigned + ")"
                             : e.EmpFullName.Get();
    project.SetParam(QStringLiteral("EmployeeName%1").arg(row), name);
    project.SetParam(QStringLiteral("UIAdjt%1").arg(row), Money(UIAdjustment));
    project.SetParam(QStringLiteral("DIAdjt%1").arg(row), Money(DIAdjustment));
    // A full page is printed here only when more employees follow. With exactly 107 records the
    // last row takes the other branch, so the totals fall on page 1, as RateAdjtPageCount counted.
    // The parameters are cleared before the next page, or a shorter last page would repeat old
    // rows.
    if (row == RowsPerPage && done != CachedRecords) {
      project.SetParam(QStringLiteral("Totals"), QStringLiteral("See page %1 for totals").arg(pages));
      project.Execute();
      project.ClearParams();
      report.NewPage();
      startPage();
    } else if (done == CachedRecords) {
      project.SetParam(QStringLiteral("Totals"), QStringLiteral("Totals"));
      project.SetParam(QStringLiteral("UIAdjt108"), Money(UIAdjustmentTotal));
      project.SetParam(QStringLiteral("DIAdjt108"), Money(DIAdjustmentTotal));
      project.Execute();
      project.ClearParams();
    }
  });
  project.Close();
}

} // namespace qx
