/*
 * Adds up payroll taxes from the employee records over a range of pay period slots, and shows the
 * result in a window and on a printed page. The window opens on the full range; a changed pay date
 * is checked, stored in the global slots, and followed by computing and then showing the figures.
 * The results are kept in TaxLiabilityFigures, from which window and page both format their
 * amounts through one table of rows. Printing therefore repeats the figures on show without
 * reading the records again.
 */
#include "reports/PayTaxLiability.h"

#include "reports/History.h"
#include "reports/HistoryDialog.h"
#include "reports/ReportDraw.h"

#include "common/ToolBox.h"
#include "core/PayUtil.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"

#include <vector>

namespace qx {

// Start values until FormShow sets the full range. From then on the pair holds the range last
// accepted, which ComboBoxChange falls back on.
int LiabilityFirstSlot = 1;
int LiabilityLastSlot = 1;
TTaxLiabilityFigures TaxLiabilityFigures;

namespace {

using F = TTaxLiabilityFigures;
using W = TFrmTaxLiability;

// A figure: where its caption and amount stand on the window and on the page. The amounts
// stand in a staircase: federal parts, federal totals, state parts, the state total.
struct FigureRow {
  // The member pointers let one loop build, fill or print the rows, so a new figure needs a field,
  // its two labels and a row here.
  double F::*Figure;
  const char* Caption;
  TLabel* W::*CaptionLabel;
  TLabel* W::*AmountLabel;
  // Pixels inside the scroll box; the next line's positions are in the units of the report page.
  int CaptionTop, AmountLeft, AmountTop;
  double PageY, PageRight;
  bool Total;  // shown with a dollar sign
};

// Each stair moves the amounts 80 pixels right in the window (175, 255, 335, 415) and one unit
// right on the page (4.0 to 7.0). On the page the lines stand a sixth of a unit apart, rounded to
// two places, with one line left out before the state figures: 2.67 is followed by 3.00.
constexpr FigureRow Rows[] = {
    {&F::SocialSecurity, "Social Security", &W::LblSocialSecurity, &W::LblSocialSecurityAmount, 76, 175, 76, 2.00,
     4.0, false},
    {&F::Medicare, "Medicare", &W::LblMedicare, &W::LblMedicareAmount, 96, 175, 96, 2.17, 4.0, false},
    {&F::TaxWithholding, "Tax Withholding", &W::LblTaxWithholding, &W::LblTaxWithholdingAmount, 116, 175, 116, 2.33,
     4.0, false},
    {&F::Form941Liability, "Total Form 941 Liability", &W::LblForm941Liability, &W::LblForm941LiabilityAmount, 136,
     255, 135, 2.50, 5.0, true},
    {&F::Form940Liability, "Form 940 Liability", &W::LblForm940Liability, &W::LblForm940LiabilityAmount, 156, 255,
     155, 2.67, 5.0, true},
    {&F::StateWithholdingTax, "State Withholding Tax", &W::LblStateWithholdingTax, &W::LblStateWithholdingTaxAmount,
     188, 335, 188, 3.00, 6.0, false},
    {&F::StateUnemploymentTax, "State Unemployment Tax", &W::LblStateUnemploymentTax,
     &W::LblStateUnemploymentTaxAmount, 208, 335, 208, 3.17, 6.0, false},
    {&F::StateDisabilityTax, "State Disability Tax", &W::LblStateDisabilityTax, &W::LblStateDisabilityTaxAmount, 228,
     335, 228, 3.33, 6.0, false},
    {&F::TotalStateTaxLiability, "Total State Tax Liability (includes all states)", &W::LblTotalStateTaxLiability,
     &W::LblTotalStateTaxLiabilityAmount, 248, 415, 248, 3.50, 7.0, true},
};

// An amount of 1234.5 reads "$1,234.50" in a total row and "1,234.50" in the others; zero reads
// with two decimals as well.
QString FigureText(const FigureRow& row) {
  return FormatFloat(row.Total ? QStringLiteral("$,0.00") : QStringLiteral(",0.00"), TaxLiabilityFigures.*row.Figure);
}

QString PeriodLine() {
  // The period runs from the start date of the first slot to the end date of the last, although
  // the lists choose the slots by pay date.
  return "For the period " + SlotDateFrom(LiabilityFirstSlot) + " to " + SlotDateTo(LiabilityLastSlot);
}

TLabel* HeadingLabel(W& form, TWinControl* parent, int top, const QString& caption) {
  // Fixed size: the label is the page's width and centres its text.
  auto* label = new TLabel(&form);
  label->SetAutoSize(false);
  Place(parent, label, 0, top, 522, 20);
  label->SetAlignment(TAlignment::taCenter);
  TFont font;
  font.Size = 10;
  font.Bold = true;
  label->SetFont(font);
  label->SetCaption(caption);
  return label;
}

} // namespace

TFrmTaxLiability::TFrmTaxLiability(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmTaxLiability"));
  SetUpHistoryDialog(*this, QStringLiteral("Employer Federal and State Tax Liabilities"), 543, 308, false);
  ScrollBox = Place(this, new TScrollBox(this), 0, 0, 543, 269);
  ScrollBox->SetColor(Qt::white);
  CompanyName = HeadingLabel(*this, ScrollBox, 0, QString());
  LblReportName = HeadingLabel(*this, ScrollBox, 20, QStringLiteral("Employer Federal and State Tax Liabilities Report"));
  PPPDateFromTo = HeadingLabel(*this, ScrollBox, 40, QString());
  for (const FigureRow& row : Rows) {
    // The table's member pointers put each new label into its named field, through which
    // ShowLiabilities later finds the amounts.
    this->*row.CaptionLabel = NewLabel(*this, ScrollBox, QString::fromLatin1(row.Caption), 37, row.CaptionTop);
    auto* amount = new TLabel(this);
    amount->SetAutoSize(false);
    Place(ScrollBox, amount, row.AmountLeft, row.AmountTop, 75, 13);
    // The box is 75 pixels wide and right-justified, so the amounts of one stair share a right
    // edge: 175 + 75 = 250 for the federal parts.
    amount->SetAlignment(TAlignment::taRightJustify);
    amount->SetCaption(QStringLiteral("0.00"));
    this->*row.AmountLabel = amount;
  }
  ScrollBox->FitContents();

  GroupPayDates = NewGroupBox(*this, this, QString(), 0, 275, 330, 33);
  LblGroupPayDates = NewLabel(*this, GroupPayDates, QStringLiteral("Pay Dates:"), 5, 12);
  LblGroupFrom = NewLabel(*this, GroupPayDates, QStringLiteral("From"), 62, 12);
  LblGroupTo = NewLabel(*this, GroupPayDates, QStringLiteral("To"), 201, 12);
  CbxPayDateFrom = NewPayDateList(*this, GroupPayDates, 91, 9);
  CbxPayDateTo = NewPayDateList(*this, GroupPayDates, 218, 9);
  BtnPrint = Place(this, new TSpeedButton(this), 384, 282, 75, 25);
  BtnPrint->SetCaption(QStringLiteral("&Print"));
  BtnClose = Place(this, new TButton(this), 468, 282, 75, 25);
  BtnClose->SetCaption(QStringLiteral("&Close"));
  BtnClose->Cancel = true;
  BtnClose->ModalResult = mrCancel;
  BtnClose->TabStop = false;
  RptTaxLiability = NewReportComponent(*this, QStringLiteral("TFrmTaxLiability.RptTaxLiability"),
                                       [this](TComponent* sender) { RptTaxLiabilityPrint(sender); });

  OnShow = [this](TForm*) { FormShow(); };
  // Both lists share one handler, because the range is checked as a pair.
  CbxPayDateFrom->OnChange = [this](TComponent*) { ComboBoxChange(); };
  CbxPayDateTo->OnChange = [this](TComponent*) { ComboBoxChange(); };
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
}

void TFrmTaxLiability::FormShow() {
  // A single ampersand in a caption marks an accelerator key, so it is doubled to appear as
  // itself.
  CompanyName->SetCaption(DoubleAmpersands(CompanyRec.Name));
  // Each showing starts again from all slots, whatever range was chosen before. A list's line
  // index is its slot minus one.
  LiabilityFirstSlot = 1;
  LiabilityLastSlot = SlotCount();
  for (TComboBox* list : {CbxPayDateFrom, CbxPayDateTo}) FillPayDateList(*list);
  CbxPayDateFrom->SetItemIndex(LiabilityFirstSlot - 1);
  CbxPayDateTo->SetItemIndex(LiabilityLastSlot - 1);
  CbxPayDateFrom->SetFocus();
  ComputeLiabilities();
  ShowLiabilities();
}

void TFrmTaxLiability::ComboBoxChange() {
  try {
    // The check comes before the global slots are changed, so they hold an accepted range even
    // after a bad choice.
    CheckPayDateRange(*CbxPayDateFrom, *CbxPayDateTo);
  } catch (const EFieldException&) {
    // Both lists go back to the range last accepted, whose figures stay shown. Choosing a
    // line from the program fires no change.
    CbxPayDateFrom->SetItemIndex(LiabilityFirstSlot - 1);
    CbxPayDateTo->SetItemIndex(LiabilityLastSlot - 1);
    ComputeLiabilities();
    ShowLiabilities();
    // Passed on only after lists, slots and figures agree again.
    throw;
  }
  LiabilityFirstSlot = ChosenSlot(*CbxPayDateFrom);
  LiabilityLastSlot = ChosenSlot(*CbxPayDateTo);
  ComputeLiabilities();
  ShowLiabilities();
}

void TFrmTaxLiability::ComputeLiabilities() {
  Screen.SetCursor(TCursor::crHourGlass);
  using E = EmployeeData;
  // The sums gather in a local, and the global is replaced only after the whole pass. A read that
  // fails midway leaves the earlier figures as they were.
  F sums;
  struct Part {
    double F::*Figure;
    int Item;
  };
  // The employee's and the employer's shares are separate items that feed one figure: 62.00
  // withheld and 62.00 owed by the employer give a SocialSecurity of 124.00. Tax withholding, Form
  // 940 and state withholding have one item each.
  const Part parts[] = {{&F::SocialSecurity, HistoryItem(&E::FICATax)},   {&F::SocialSecurity, HistoryItem(&E::FICALib)},
                        {&F::Medicare, HistoryItem(&E::MedicareTax)},     {&F::Medicare, HistoryItem(&E::MedicareLib)},
                        {&F::TaxWithholding, HistoryItem(&E::FederalTax)}, {&F::Form940Liability, HistoryItem(&E::FUTALib)},
                        {&F::StateWithholdingTax, HistoryItem(&E::StateTax)},
                        {&F::StateUnemploymentTax, HistoryItem(&E::UnempTax)},
                        {&F::StateUnemploymentTax, HistoryItem(&E::UnempLib)},
                        {&F::StateDisabilityTax, HistoryItem(&E::DisbTax)},
                        {&F::StateDisabilityTax, HistoryItem(&E::DisbLib)}};
  try {
    // Every employee record is read once and adds each slot of the range.
    ForEachEmployee([&] {
      // Both ends are included: slots 3 to 5 add three periods. A last slot below the first adds
      // nothing.
      for (int s = LiabilityFirstSlot; s <= LiabilityLastSlot; ++s)
        for (const Part& part : parts) sums.*part.Figure += SlotValue(part.Item, s);
    });
  } catch (...) {
    Screen.SetCursor(TCursor::crDefault);
    throw;
  }
  // The totals are derived once, after the pass, from the finished sums: 1,240 + 290 + 1,500 gives
  // 3,030. Form 940 stands on its own and enters neither total.
  sums.Form941Liability = sums.SocialSecurity + sums.Medicare + sums.TaxWithholding;
  sums.TotalStateTaxLiability = sums.StateWithholdingTax + sums.StateUnemploymentTax + sums.StateDisabilityTax;
  TaxLiabilityFigures = sums;
  Screen.SetCursor(TCursor::crDefault);
}

void TFrmTaxLiability::ShowLiabilities() {
  PPPDateFromTo->SetCaption(PeriodLine());
  for (const FigureRow& row : Rows) (this->*row.AmountLabel)->SetCaption(FigureText(row));
}

// Prints the figures as they stand, for the range last accepted; nothing is computed again.
void TFrmTaxLiability::BtnPrintClick() { RptTaxLiability->Execute(); }

void TFrmTaxLiability::RptTaxLiabilityPrint(TComponent* sender) {
  TBaseReport& r = *static_cast<TBaseReport*>(sender);
  r.SetFont(QStringLiteral("Arial"), 12);
  r.SetBold(true);
  // The company name goes in as stored, without the doubled ampersands that the window's caption
  // needs.
  const QString heading[] = {CompanyRec.Name, QStringLiteral("Employer Federal and State Tax Liabilities"),
                             PeriodLine()};
  // The lines fall at 1.0, 1.2 and 1.4, above the first figure at 2.00.
  for (int i = 0; i < 3; ++i) PrintHeadingLine(r, 1.0 + 0.2 * i, heading[i]);
  r.SetFontSize(10);
  r.SetBold(false);
  for (const FigureRow& row : Rows) {
    // Captions all begin at 1.5; only the right edge of the amount moves with the stair.
    PrintLeftAndRight(r, row.PageY, 1.5, QString::fromLatin1(row.Caption), row.PageRight, FigureText(row),
                      TTextFit::Amount);
  }
}

} // namespace qx
