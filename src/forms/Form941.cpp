/*
 * Shows the quarterly federal tax return as boxes laid over pictures of its pages, computes it and
 * prints it with its voucher. CompanyRec holds the state: Calc941Totals sums the quarter of every
 * employee into it, Calc941Lines carries those sums and the entries through to balance due or
 * overpayment, and the boxes are loaded from the result. Totals must come before lines, both when
 * the form is shown and after Schedule B has been used for a tax adjustment. Validate and Reports
 * then work from the record, apart from the quarter picked in the combo box for a return without
 * employees.
 */
#include "forms/Form941.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/TaxFormRecords.h"
#include "forms/ScheduleB.h"
#include "forms/TaxFormBoxes.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"

#include <memory>

namespace qx {

// Set by the constructor to the newest instance; null when that instance has been destroyed.
TFrm941* Frm941 = nullptr;

namespace {

using K = TBoxKind;

// The boxes over the pictures of the form's three pages, in tab order, measured from the row
// under the title. Each covers the printed box beneath it, the box's lines included; where the
// printed box is smaller than a box (a check square), the box keeps its size, centred on it.
const TBoxSpec Boxes941[] = {
    {"CompFederalID1", K::TextComputed, 162, 16, 30, 25},
    {"CompFederalID2", K::TextComputed, 192, 16, 31, 25},
    {"CompFederalID3", K::TextComputed, 247, 16, 34, 25},
    {"CompFederalID4", K::TextComputed, 281, 16, 33, 25},
    {"CompFederalID5", K::TextComputed, 314, 16, 33, 25},
    {"CompFederalID6", K::TextComputed, 347, 16, 34, 25},
    {"CompFederalID7", K::TextComputed, 381, 16, 33, 25},
    {"CompFederalID8", K::TextComputed, 414, 16, 35, 25},
    {"CompFederalID9", K::TextComputed, 450, 16, 32, 25},
    {"CompName", K::TextComputed, 140, 48, 343, 26},
    {"CompTradeName", K::TextComputed, 111, 81, 372, 25},
    {"CompAddress", K::TextComputed, 62, 113, 323, 26},
    {"CompSuiteNum", K::TextComputed, 394, 113, 89, 26},
    {"CompCity", K::TextComputed, 62, 154, 255, 26},
    {"CompState", K::TextComputed, 326, 154, 50, 26},
    {"CompZipCode", K::TextComputed, 389, 154, 94, 26},
    {"CompForeignCountry", K::TextComputed, 62, 195, 196, 25},
    {"CompForeignProvCo", K::TextComputed, 269, 195, 121, 25},
    {"CompForeignZipCode", K::TextComputed, 394, 195, 89, 25},
    {"F941CurQtr1", K::CheckComputed, 526, 52},
    {"F941CurQtr2", K::CheckComputed, 526, 74},
    {"F941CurQtr3", K::CheckComputed, 526, 95},
    {"F941CurQtr4", K::CheckComputed, 526, 117},
    {"F941NumEmps", K::TextComputed, 561, 293, 174},
    {"F941Amount1", K::AmountComputed, 561, 325, 173},
    {"F941Amount2", K::AmountComputed, 561, 358, 173},
    {"F941ChkMark1", K::Check, 555, 389},
    {"F941Amount3", K::AmountComputed, 247, 431, 128},
    {"F941Amount4", K::AmountComputed, 433, 431, 127},
    {"F941Amount23", K::Amount, 247, 456, 128},
    {"F941Amount24", K::AmountComputed, 433, 456, 127},
    {"F941Amount25", K::Amount, 247, 480, 128},
    {"F941Amount26", K::AmountComputed, 433, 480, 127},
    {"F941Amount5", K::AmountComputed, 247, 505, 128},
    {"F941Amount6", K::AmountComputed, 433, 505, 127},
    {"F941Amount7", K::AmountComputed, 247, 529, 128},
    {"F941Amount8", K::AmountComputed, 433, 529, 127},
    {"F941Amount9", K::AmountComputed, 247, 562, 128},
    {"F941Amount10", K::AmountComputed, 433, 562, 127},
    {"F941Amount11", K::AmountComputed, 561, 594, 173},
    {"F941Amount12", K::Amount, 561, 627, 173},
    {"F941Amount13", K::AmountComputed, 561, 660, 173},
    {"F941Amount14", K::Amount, 561, 692, 173},
    {"F941Amount15", K::Amount, 561, 725, 173},
    {"F941Amount16", K::Amount, 561, 758, 173},
    {"F941Amount17", K::AmountComputed, 561, 790, 173},
    {"F941Amount18", K::Amount, 561, 823, 173},
    {"F941Amount27", K::Amount, 561, 863, 173, 21},
    {"F941Amount28", K::Amount, 561, 899, 173},
    {"F941Amount29", K::Amount, 560, 960, 175},
    {"F941Amount30", K::Amount, 560, 1001, 175},
    {"F941COBRANum", K::Digits, 394, 1033, 118},
    {"F941Amount31", K::AmountComputed, 560, 1066, 175},
    {"F941Amount19", K::AmountComputed, 560, 1098, 175},
    {"F941Amount20", K::Amount, 560, 1139, 175},
    {"F941Amount32", K::Amount, 560, 1212, 175},
    {"F941Amount33", K::Amount, 560, 1245, 175},
    {"F941Amount34", K::Amount, 560, 1285, 175},
    {"F941Amount35", K::Amount, 560, 1326, 175},
    {"F941Amount36", K::AmountComputed, 560, 1358, 175},
    {"F941Amount37", K::Amount, 560, 1391, 175},
    {"F941Amount38", K::AmountComputed, 560, 1423, 175},
    {"F941Amount21", K::AmountComputed, 560, 1456, 175},
    {"F941Amount22", K::AmountComputed, 365, 1488, 126},
    {"F941ChkMark2", K::Check, 558, 1492},
    {"F941ChkMark3", K::Check, 656, 1492},
    {"F941ChkMark4", K::Check, 101, 1570},
    {"F941ChkMark5", K::CheckComputed, 101, 1635},
    {"TaxLibMonth1", K::AmountComputed, 267, 1675, 176},
    {"TaxLibMonth2", K::AmountComputed, 267, 1704, 176},
    {"TaxLibMonth3", K::AmountComputed, 267, 1734, 176},
    {"TaxLibQtr", K::AmountComputed, 267, 1763, 176},
    {"F941ChkMark6", K::CheckComputed, 101, 1789},
    {"F941ChkMark7", K::Check, 605, 1846},
    {"F941EndDate", K::Date, 236, 1870, 108},
    {"F941ChkMark8", K::Check, 605, 1903},
    {"F941ChkMark9", K::Check, 605, 1928},
    {"F941Amount39", K::Amount, 558, 1958, 176},
    {"F941Amount40", K::Amount, 558, 1982, 176},
    {"F941_Amount41", K::Amount, 558, 2006, 176},
    {"F941_Amount42", K::Amount, 558, 2031, 176},
    {"F941_Amount43", K::Amount, 558, 2055, 176},
    {"F941_Amount44", K::Amount, 558, 2080, 176},
    {"F941_Amount45", K::Amount, 558, 2112, 176},
    {"F941_Amount46", K::Amount, 558, 2145, 176},
    {"F941_Amount47", K::Amount, 558, 2169, 176},
    {"F941_Amount48", K::Amount, 558, 2200, 176},
};

// Amount line n of the record: F941Amount 1..40, F941_Amount 41..48.
double& Line(int n) { return n <= 40 ? CompanyRec.F941Amount[n - 1] : CompanyRec.F941_Amount[n - 41]; }

// The quarter mark on the voucher, a circle 0.2 inch across, by quarter.
struct QuarterMark {
  // Upper left corner of the circle, in inches on the voucher page.
  double Left, Top;
};
// The order runs down the left column and then down the right: quarters 1 and 2 at 0.7, quarters 3
// and 4 at 1.89.
const QuarterMark QuarterMarks[4] = {{0.7, 9.03}, {0.7, 9.45}, {1.89, 9.03}, {1.89, 9.45}};

} // namespace

// Pictures are added before the boxes that lie on them, and the lookups by name come after
// AddBoxes has created the controls. All page positions are shifted down by TitleRow, so a new box
// must be measured without the title.
TFrm941::TFrm941(TComponent* owner) : TTaxForm(owner, QStringLiteral("Form 941"), QStringLiteral("TFrm941.Rpt941"), 32) {
  SetName("Frm941");
  SetCaption("Form 941");
  Frm941 = this;
  ScrollBox->SetBounds(0, 0, 756, 617);
  AddPagePicture(this, ScrollBox, "ImgForm941Pg1", "F941P1.png", {0, 0, 738, 918 + TitleRow});
  AddPagePicture(this, ScrollBox, "ImgForm941Pg2", "F941P2.png", {0, 921 + TitleRow, 736, 898});
  AddPagePicture(this, ScrollBox, "ImgForm941Pg3", "F941P3.png", {0, 1820 + TitleRow, 736, 397});
  AddBoxes(ScrollBox, Boxes941, TitleRow);
  AddCover(this, ScrollBox, "Shape1", {560, 1170 + TitleRow, 176, 22});
  CompFederalID = BoxArray<TFilterEdit>("CompFederalID%1", 1, 9);
  for (int i = 1; i <= 9; ++i) CompFederalID[i]->SetAlignment(TAlignment::taCenter);
  // One array over both families of amount boxes.
  TBoxArray<TDollarEdit> first = BoxArray<TDollarEdit>("F941Amount%1", 1, 40);
  TBoxArray<TDollarEdit> last = BoxArray<TDollarEdit>("F941_Amount%1", 41, 48);
  std::vector<TDollarEdit*> amounts;
  // Each source array keeps the numbers of its names, so last is indexed from 41, not from 1.
  // Amount then runs from 1 to 48 with the same numbers as Line().
  for (int n = 1; n <= 48; ++n) amounts.push_back(n <= 40 ? first[n] : last[n]);
  Amount = TBoxArray<TDollarEdit>(1, std::move(amounts));
  ChkMark = BoxArray<TCheckBoxEdit>("F941ChkMark%1", 1, 9);
  F941EndDate = &FormControl<TDateEdit>(*this, "F941EndDate");
  F941COBRANum = &FormControl<TFilterEdit>(*this, "F941COBRANum");
  // Applying an overpayment to the next return and having it refunded exclude each other.
  BindExcludingPair(*ChkMark[2], *ChkMark[3]);
  // The marks for a small liability and for the monthly record are tied to Amount[19], the tax
  // that is measured against the limit.
  BindSmallLiabilityBox(*ChkMark[4], *ChkMark[5], *Amount[19]);
  // The final date belongs to the mark for a closed business; FormShow enables it by the same
  // mark.
  BindFinalDate(*ChkMark[7], *F941EndDate);

  BtnCalculate = AddFormButton("BtnCalculate", "&Calculate", "Calculate form's fields", 142, 631, 85, 25);
  BtnPrint = AddFormButton("BtnPrint", "&Print", "Print the form", 237, 631, 85, 25);
  BtnTaxAdjustment = AddFormButton("BtnTaxAdjustment", "&Tax Adjustment", "Make a tax adjustment", 332, 631, 85, 25);
  BtnTaxAdjustment->OnClick = [this](TComponent*) { BtnTaxAdjustmentClick(); };
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 427, 631, 85, 25);
  CbxSelectQtr = new TComboBox(this);
  CbxSelectQtr->SetName("CbxSelectQtr");
  CbxSelectQtr->SetParent(this);
  CbxSelectQtr->SetStyle(TComboBoxStyle::csDropDownList);
  CbxSelectQtr->SetBounds(522, 633, 93, 21);
  BtnHelp = AddFormButton("BtnHelp", "?", "Help on completing this form (F1)", 730, 630, 26, 26);
  BtnHelp->HelpContext = 32;
  NoPrintPrepInfo = new TCheckBox(this);
  NoPrintPrepInfo->SetName("NoPrintPrepInfo");
  NoPrintPrepInfo->SetParent(this);
  NoPrintPrepInfo->SetCaption("&Don't print preparer info.");
  NoPrintPrepInfo->SetBounds(0, 637, 140, 17);
  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  FinishCreate(756, 685);
}

TFrm941::~TFrm941() {
  // Only the instance the pointer refers to may clear it.
  if (Frm941 == this) Frm941 = nullptr;
}

// All four kinds of box editor are framed, with no exception by tag.
bool TFrm941::IsFramed(TWinControl& control) const {
  return dynamic_cast<TDollarEdit*>(&control) || dynamic_cast<TCheckBoxEdit*>(&control) ||
         dynamic_cast<TFilterEdit*>(&control) || dynamic_cast<TDateEdit*>(&control);
}

TWinControl* TFrm941::FirstBox() const { return ChkMark[1]; }
TWinControl* TFrm941::LastBox() const { return Amount[48]; }

// ---- Computation ------------------------------------------------------------------------

bool TFrm941::Calc941Totals() {
  CompanyData& c = CompanyRec;
  c.F941NumEmps = 0;
  // The sums are rebuilt from zero, so repeated calls do not add up. Entry 15 is among them: it is
  // derived from the sick pay below, not carried over. Entry 6 is missing because it is assigned
  // after the loop.
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 10, 15}) Line(n) = 0;
  bool sickPay = false;
  const int qtd = 2;
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    // An employee counts only with wages in this quarter; someone paid earlier in the year but not
    // now is left out.
    if (e.FedEarnings[qtd] > 0) ++c.F941NumEmps;
    Line(1) += e.FedEarnings[qtd];
    Line(2) += e.FederalTax[qtd];
    Line(3) += e.FICAEarnings[qtd];
    // The employee's and the employer's share together, plus the tax a third party withheld on
    // sick pay, which entry 15 takes out again.
    Line(4) += e.FICATax[qtd] + e.FICALib[qtd] + e.TPSPFICATax[qtd];
    Line(5) += e.Tips[qtd];
    Line(7) += e.MedEarnings[qtd];
    // The additional Medicare tax is contained in the employee's Medicare tax, so it is taken out
    // here and reported by itself in entry 10; the sum of the two entries stays the same.
    Line(8) += e.MedicareTax[qtd] + e.MedicareLib[qtd] + e.TPSPMedicareTax[qtd] - e.AddMedicareTax[qtd];
    Line(9) += e.AddMedEarnings[qtd];
    Line(10) += e.AddMedicareTax[qtd];
    // Balances the third-party tax included above. With 62.00 and 14.50 withheld, entry 4 rises by
    // 62.00 and entry 8 by 14.50, while entry 15 becomes -76.50, so the total after adjustments is
    // unchanged.
    Line(15) -= e.TPSPFICATax[qtd] + e.TPSPMedicareTax[qtd];
    // Rounded first, so a binary residue is not taken for sick pay. The result tells FormShow
    // whether entry 15 is computed.
    if (RoundToPlaces(e.TPSPTaxable[qtd], 2) != 0) sickPay = true;
  });
  // Tips are contained in the FICA earnings and their tax in entry 4, so both are split off
  // without changing the sums. FICA earnings of 10,000 with 1,000 in tips and a tax of 1,240 give
  // 124.00 on tips, 9,000 in wages and 1,116 on wages.
  Line(6) = RoundToPlaces(Line(5) * 0.124, 2);
  Line(3) -= Line(5);
  Line(4) -= Line(6);
  Line(11) = Line(4) + Line(24) + Line(26) + Line(6) + Line(8) + Line(10);
  return sickPay;
}

void TFrm941::Calc941Lines() {
  CompanyData& c = CompanyRec;
  // Entered wages of 1,000 give a tax of 62.00. Both products must be ready before entry 11, which
  // adds them.
  Line(24) = RoundToPlaces(Line(23) * 0.062, 2);
  Line(26) = RoundToPlaces(Line(25) * 0.062, 2);
  // Added up again although Calc941Totals did so too, because the two products above may just have
  // changed and this method also runs alone, as ComputeLines does in the sister form.
  Line(11) = Line(4) + Line(24) + Line(26) + Line(6) + Line(8) + Line(10);
  // From here each result feeds the next: taxes before adjustments, after adjustments, less the
  // credits in entry 31, which leaves the quarter's liability in entry 19.
  Line(13) = Line(2) + Line(11) + Line(12);
  Line(17) = Line(13) + Line(14) + Line(15) + Line(16);
  Line(31) = Line(18) + Line(27) + Line(28) + Line(29) + Line(30);
  Line(19) = Line(17) - Line(31);
  Line(36) = Line(20) + Line(32) + Line(33) + Line(34) + Line(35);
  // Entry 36 gathers deposits and credits; what entry 37 holds is taken off before the comparison
  // with the liability.
  Line(38) = Line(36) - Line(37);
  // Balance due and overpayment are the two sides of one difference, so at most one is above zero.
  // A liability of 5,000 against 5,200 gives 0 due and 200 overpaid; a negative liability of -100
  // against 0 gives 100 overpaid.
  Line(21) = Line(19) > Line(38) ? Line(19) - Line(38) : 0;
  Line(22) = Line(38) > Line(19) ? Line(38) - Line(19) : 0;
  // A choice to apply or refund makes no sense without an overpayment, so both marks are dropped.
  if (Line(22) == 0) c.F941ChkMark2 = c.F941ChkMark3 = false;
}

// ---- Showing and the boxes ----------------------------------------------------------------

void TFrm941::FormShow() {
  CompanyData& c = CompanyRec;
  // Set here for BtnHelpClick, which opens this path.
  InstructionPath = ProgramFolder + "Inst 941.pdf";
  ScrollTo(0);
  BindProject();
  SetCaption("Form 941 for 2021: Employer's QUARTERLY Federal Tax Return");
  EinDigitText = EinDigits();
  // One digit to a box; if there are fewer than nine, the remaining boxes stay empty.
  for (int i = 1; i <= 9; ++i) CompFederalID[i]->SetText(EinDigitText.mid(i - 1, 1));
  ShowCompanyBoxes(*this);
  // Cleared first, or each showing would append the five items again. The heading takes index 0,
  // so the index of every other item is its quarter number, which Reports relies on.
  CbxSelectQtr->ClearItems();
  for (const char* item : {"Select Quarter", "1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"})
    CbxSelectQtr->AddItem(item);
  for (int q = 1; q <= 4; ++q)
    FormControl<TCheckBoxEdit>(*this, QStringLiteral("F941CurQtr%1").arg(q)).SetChecked(c.CurrentQuarter == q);
  // The lines need the sums of the totals, and the marks set below need entry 19, so this order
  // must be kept.
  const bool sickPay = Calc941Totals();
  Calc941Lines();
  CbxSelectQtr->SetItemIndex(0);
  // A quarter is chosen by hand only when no employee has wages in it. Validate and Reports take
  // the enabled combo box as the sign of such a return.
  CbxSelectQtr->SetEnabled(c.F941NumEmps == 0);
  StatusBar->SetSimpleText(
      CbxSelectQtr->Enabled()
          ? "Unprocessed form. Select the applicable quarter to print a zero employees return."
          : "Automatically processed form. Line 13a may require your attention (Total deposits for this quarter).");
  // Exactly one of marks 4, 5 and 6 is set: 6 for a semiweekly depositor whatever the amount,
  // otherwise 5 when the liability reaches the limit and 4 when it does not. They go into the
  // record before LoadBoxes, so the boxes show them.
  const bool semiweekly = c.DepositStat;
  const bool reached = ReachesSmallLiabilityLimit(Line(19));
  c.F941ChkMark4 = !reached && !semiweekly;
  c.F941ChkMark5 = reached && !semiweekly;
  c.F941ChkMark6 = semiweekly;
  LoadBoxes();
  // With third-party sick pay the amount comes from the employees and cannot be typed over;
  // otherwise it is open for entry and part of the tab order.
  Amount[15]->SetReadOnly(sickPay);
  Amount[15]->TabStop = !sickPay;
  BtnPrint->SetEnabled(c.PayrollPosted);
  F941EndDate->SetEnabled(ChkMark[7]->Checked());
  SetOverpaymentState();
  // A semiweekly depositor already has mark 6, so the small liability mark is locked.
  ChkMark[4]->SetReadOnly(semiweekly);
  ChkMark[4]->TabStop = !semiweekly;
}

// Copies entries into the record, the only place Calc941Lines looks for them; LoadBoxes brings
// results back.
void TFrm941::SaveBoxes() { Form941FormToRecord(*this); }

void TFrm941::LoadBoxes() {
  FillBoxes([this] { Form941RecordToForm(*this); });
}

void TFrm941::SetOverpaymentState() {
  // The marks for applying and refunding can be changed only while there is an overpayment.
  const bool none = Line(22) == 0;
  ChkMark[2]->SetReadOnly(none);
  ChkMark[3]->SetReadOnly(none);
}

// Leaving a box recalculates, whichever box it is, as an entry can change every total below it.
void TFrm941::BoxLeft(TWinControl&) {
  BtnCalculateClick();
  ScrollDown(64);
}

void TFrm941::BtnTaxAdjustmentClick() {
  {
    // The inner block destroys the dialog as soon as it closes. Afterwards the whole chain runs
    // again, from the employee sums to the boxes, so that changes made there reach the return.
    auto scheduleB = std::make_unique<TFrmScheduleB>(Application);
    scheduleB->ShowModal();
  }
  Calc941Totals();
  Calc941Lines();
  LoadBoxes();
  SetOverpaymentState();
  BindProject();
}

// ---- Validation and printing ---------------------------------------------------------------

void TFrm941::Validate() {
  const CompanyData& c = CompanyRec;
  // An enabled combo box means a return without employees; index 0 is the heading, not a quarter.
  if (CbxSelectQtr->Enabled() && CbxSelectQtr->ItemIndex() == 0)
    Fail(-1, CbxSelectQtr, "Unable to print Form 941.~You must select the applicable quarter.");
  if (c.F941ChkMark1 && Line(11) > 0)
    Fail(0, ChkMark[1], "Unable to print Form 941.~You have checked the box on line 4, however, line 5e is greater than 0.");
  // An overpayment of up to 0.99 passes without a choice; 1.00 or more needs mark 2 or 3.
  if (RoundToPlaces(Line(22), 2) > 0.99 && !c.F941ChkMark2 && !c.F941ChkMark3)
    Fail(969 + TitleRow, ChkMark[2],
         "Unable to print Form 941.~Line 15 shows an overpayment, however, you have not checkedto have it applied to "
         "next return or refunded.");
  // The liability record is compared only when the return prints it (line 16, box 5 or 6).
  if ((c.F941ChkMark5 || c.F941ChkMark6) && RoundToPlaces(Line(19), 2) != RoundToPlaces(c.TaxLibQtr, 2))
    Fail(-1, nullptr, "Unable to print Form 941.~Line 12 does not equal line 16 (Total liability for quarter).");
  if (c.F941ChkMark7 && !IsValidDateText(c.F941EndDate.Get()))
    Fail(LastPosition(), F941EndDate, "Unable to print Form 941.~The final date wages paid is invalid.");
  // Amount and number of the COBRA lines must come together: this test catches an amount without a
  // number, the next a number without an amount.
  if (RoundToPlaces(Line(30), 2) > 0 && c.F941COBRANum == 0)
    Fail(919 + TitleRow, F941COBRANum,
         "Unable to print Form 941.~When Line 11e shows an amount, then you must enter a number on Line 11f.");
  if (RoundToPlaces(Line(30), 2) == 0 && c.F941COBRANum > 0)
    Fail(919 + TitleRow, Amount[30],
         "Unable to print Form 941.~When Line 11f shows a number, then you must enter an amount on Line 11e.");
}

std::vector<TFormReport> TFrm941::Reports() {
  const CompanyData& c = CompanyRec;
  std::vector<TFormReport> reports;
  TReportParams p;
  FileCopyParam(p);
  HeaderParams(p);
  for (int q = 1; q <= 4; ++q) p.Check(QStringLiteral("F941CurQtr%1").arg(q), c.CurrentQuarter == q);
  // For a return without employees the chosen index is the quarter to mark.
  if (CbxSelectQtr->Enabled() && CbxSelectQtr->ItemIndex() >= 1)
    p.Check(QStringLiteral("F941CurQtr%1").arg(CbxSelectQtr->ItemIndex()), true);
  p.Count(QStringLiteral("F941NumEmps"), c.F941NumEmps);
  // Passes a run of amounts under their own numbers. The calls below follow the printed pages
  // rather than the numbering, yet cover 1 to 40 once each; 41 to 48 have a different name and
  // their own loop.
  auto amounts = [&p](int from, int to) {
    for (int n = from; n <= to; ++n) p.Amount(QStringLiteral("F941Amount%1").arg(n), Line(n));
  };
  const ByteBool marks[] = {c.F941ChkMark1, c.F941ChkMark2, c.F941ChkMark3, c.F941ChkMark4, c.F941ChkMark5,
                            c.F941ChkMark6, c.F941ChkMark7, c.F941ChkMark8, c.F941ChkMark9};
  // Mark numbers start at 1, the array at 0.
  auto mark = [&p, &marks](int n) { p.Check(QStringLiteral("F941ChkMark%1").arg(n), marks[n - 1]); };
  mark(1);
  amounts(1, 18);
  amounts(23, 28);
  p.Text(QStringLiteral("FederalID"), c.FederalID.Get());
  for (int n = 2; n <= 6; ++n) mark(n);
  amounts(19, 22);
  amounts(29, 38);
  // The monthly liabilities are printed only with mark 5, the record kept by month. Entry 31 of
  // each month's array is the figure passed for the month.
  if (c.F941ChkMark5) {
    p.Amount(QStringLiteral("TaxLibMonth1"), c.TaxLibMonth1[31]);
    p.Amount(QStringLiteral("TaxLibMonth2"), c.TaxLibMonth2[31]);
    p.Amount(QStringLiteral("TaxLibMonth3"), c.TaxLibMonth3[31]);
    p.Amount(QStringLiteral("TaxLibQtr"), c.TaxLibQtr);
  }
  mark(7);
  mark(8);
  // An unreadable or blank date is left off the return; Validate objects to it only when mark 7 is
  // set.
  if (IsValidDateText(c.F941EndDate.Get())) p.Text(QStringLiteral("F941EndDate"), c.F941EndDate.Get());
  mark(9);
  if (c.F941COBRANum > 0) p.Count(QStringLiteral("F941COBRANum"), c.F941COBRANum);
  amounts(39, 40);
  for (int n = 41; n <= 48; ++n) p.Amount(QStringLiteral("F941_Amount%1").arg(n), Line(n));
  DesigneeParams(p);
  PreparerParams(p, TPreparerKey::FirmName, QStringLiteral("PrepPrintDate"));
  SignatureParams(p);
  reports.push_back({QStringLiteral("Form941"), p});
  // The voucher is tied to the balance due and comes last in the list, where DrawOnLastPage
  // expects it.
  if (VoucherDue(Line(21))) {
    TReportParams v;
    VoucherParams(v, QStringLiteral("F941"), Line(21));
    reports.push_back({QStringLiteral("Form941V"), v});
  }
  return reports;
}

// Marks the quarter on the voucher with a filled circle. It draws nothing when the last report is
// not the voucher or the quarter is outside 1..4, which also protects the array index.
void TFrm941::DrawOnLastPage(TBaseReport& report, const QString& lastReport) {
  const int quarter = CompanyRec.CurrentQuarter;
  if (lastReport != QLatin1String("Form941V") || quarter < 1 || quarter > 4) return;
  const QuarterMark& m = QuarterMarks[quarter - 1];
  report.SetBrush(clBlack, TBrushStyle::bsSolid, nullptr);
  // The ellipse is given by two corners: quarter 3 runs from 1.89, 9.03 to 2.09, 9.23.
  report.Ellipse(m.Left, m.Top, m.Left + 0.2, m.Top + 0.2);
}

void TFrm941::BtnHelpClick() {
  OpenInstructions(InstructionPath, "The IRS Instructions cannot no be found");
}

} // namespace qx
