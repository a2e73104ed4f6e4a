/*
 * Builds the annual unemployment tax return as a scrolling page of labels and boxes, fills it from
 * the employee records and turns it into report parameters. The global CompanyRec is the meeting
 * point: Calc940Totals sums the employees into it, Calc940Lines derives the other lines from it,
 * and a pair of record functions copies between it and the boxes. Totals must run before lines,
 * because the lines start from those sums and from the credit reduction rates set along with them.
 * Validate and Reports read the record rather than the boxes, so typed entries count only once
 * SaveBoxes has run.
 */
#include "forms/Form940.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

// Points at the form constructed last; the constructor sets it and the destructor clears it.
TFrm940* Frm940 = nullptr;

// Fifty states and DC, then PR and VI. Position matters: entry n - 1 labels check box F940States n
// and names its rate label, and the record's Schedule A arrays use the same index, so a new order
// would put stored wages beside another state.
const char* const ScheduleAStates[53] = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA",
                                         "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME",
                                         "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM",
                                         "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX",
                                         "UT", "VA", "VT", "WA", "WI", "WV", "WY", "PR", "VI"};

namespace {

using K = TBoxKind;

// A one-based Schedule A row number, fit for Row() and the box arrays; the zero-based
// LblF940CRRate needs VI - 1.
constexpr int VI = 53;
// Calc940Totals writes this rate into the record, and FormShow spells it again in the label "x
// 0.033", so the two must change together.
constexpr double VIRate = 0.033;
// A Schedule A wage or amount box: not framed.
constexpr int ScheduleATag = 9999;

const TBoxSpec Boxes940[] = {
    {"F940Type1", K::Check, 554, 45},
    {"F940Type2", K::Check, 554, 75},
    {"F940Type3", K::Check, 554, 105},
    {"F940Type4", K::Check, 554, 135},
    {"F940SchAChk1", K::Check, 573, 295},
    {"F940SchAChk2", K::Check, 573, 319},
    {"F940Amount1", K::AmountComputed, 573, 369, 172},
    {"F940Amount2", K::AmountComputed, 368, 388, 172},
    {"F940Exempt1", K::CheckComputed, 164, 416},
    {"F940Exempt2", K::CheckComputed, 164, 435},
    {"F940Exempt3", K::CheckComputed, 368, 416},
    {"F940Exempt4", K::CheckComputed, 368, 435},
    {"F940Exempt5", K::CheckComputed, 540, 416},
    {"F940Amount3", K::AmountComputed, 368, 467, 172},
    {"F940Amount4", K::AmountComputed, 573, 486, 172},
    {"F940Amount5", K::AmountComputed, 573, 510, 172},
    {"F940Amount6", K::AmountComputed, 573, 534, 172},
    {"F940Amount7", K::AmountComputed, 573, 586, 172},
    {"F940Amount8", K::Amount, 573, 652, 172},
    {"F940Amount9", K::AmountComputed, 573, 677, 172},
    {"F940Amount10", K::AmountComputed, 573, 720, 172},
    {"F940Amount11", K::Amount, 573, 744, 172},
    {"F940Amount12", K::AmountComputed, 573, 794, 172},
    {"F940Amount13", K::AmountComputed, 573, 832, 172},
    {"F940OverPay1", K::Check, 445, 854},
    {"F940OverPay2", K::Check, 573, 854},
    {"F940Amount14", K::Amount, 392, 935, 172},
    {"F940Amount15", K::Amount, 392, 959, 172},
    {"F940Amount16", K::Amount, 392, 983, 172},
    {"F940Amount17", K::Amount, 392, 1007, 172},
    {"F940Amount18", K::AmountComputed, 392, 1032, 172},
};

struct PageText {
  int Left, Top;
  const char* Text;
};

// The line captions of the page, spelled out.
const PageText Captions940[] = {
    {8, 10, "Employer identification number (EIN)"},
    {8, 32, "Name (not your trade name)"},
    {8, 54, "Trade name (if any)"},
    {8, 76, "Address"},
    {8, 98, "City, state and ZIP code"},
    {8, 120, "Foreign country, province and postal code"},
    {578, 45, "a.  Amended"},
    {578, 75, "b.  Successor employer"},
    {578, 105, "c.  No payments to\n     employees in 2021"},
    {578, 135, "d.  Final: Business closed or\n     stopped paying wages"},
    {8, 261, "1a  If you had to pay state unemployment tax in one state only, enter the state abbreviation."},
    {8, 283, "1b  If you had to pay state unemployment tax in more than one state, you are a multi-state"},
    {8, 297, "      employer"},
    {597, 291, "Check here. Complete"},
    {597, 304, "Schedule A (Form 940)."},
    {8, 321, "2    If you paid wages in a state that is subject to CREDIT REDUCTION"},
    {597, 321, "Check here. Complete"},
    {597, 334, "Schedule A (Form 940)."},
    {8, 371, "3  Total payments to all employees"},
    {8, 390, "4  Payments exempt from FUTA tax"},
    {8, 404, "    Check all that apply:"},
    {186, 418, "4a Fringe benefits"},
    {186, 437, "4b Group term life insurance"},
    {390, 418, "4c Retirement/Pension"},
    {390, 437, "4d Dependent care"},
    {562, 418, "4e Other"},
    {8, 463, "5  Total payments made to each employee in excess of"},
    {8, 477, "    $7,000"},
    {8, 488, "6  Subtotal (line 4 + line 5 = line 6"},
    {8, 506, " 7  Total taxable FUTA wages"},
    {8, 520, "(line 3 - line 6 = line 7). See instructions"},
    {8, 536, "8  FUTA tax before adjustments (line 7 x 0.006 = line 8)"},
    {8, 582, "9  If ALL of the taxable FUTA wages you paid were excluded from state unemployment tax,"},
    {8, 594, "    multiply line 7 by 0.054 (line 7 x 0.054 = line 9). Go to line 12"},
    {8, 634, "10 If SOME of the taxable FUTA wages you paid were excluded from state unemployment tax,"},
    {8, 646, "    OR you paid ANY state unemployment tax late (after the due date for filing Form 940),"},
    {8, 658, "    complete the worksheet in the instructions. Enter the amount from line 7 of the worksheet"},
    {8, 673, "11 If credit reduction applies,"},
    {8, 685, "    enter the total from Schedule A (Form 940)"},
    {8, 716, "12 Total FUTA tax after adjustments"},
    {8, 728, "    (lines 8 + 9 +10 + 11 = line 12)"},
    {8, 740, "13 FUTA tax deposited for the year, including any overpayment applied from a prior year"},
    {8, 796, "14 Balance due."},
    {30, 810, "If line 14 is more than $500, you must deposit your tax."},
    {30, 822, "If line 14 is $500 or less, you may pay with this return.  See instructions"},
    {8, 834, "15 Overpayment."},
    {330, 856, "Apply to next return."},
    {597, 856, "Send a refund."},
    {8, 933, "16a  1st quarter"},
    {30, 945, "(January 1 --- March 31)"},
    {8, 957, "16b  2nd quarter"},
    {30, 969, "(April 1 --- June 30)"},
    {8, 981, "16c  3rd quarter"},
    {30, 993, "(July 1 --- September 30)"},
    {8, 1005, "16d  4th quarter"},
    {30, 1017, "(October 1 --- December 31)"},
    {8, 1029, "17  Total tax liability for the year"},
    {8, 1041, "(lines 16a + 16b + 16c + 16d = line 17)"},
    {570, 1036, "Total must equal line 12"},
    {8, 1066, "NOTE. If Credit Reduction applies, you must add the credit reduction amount to the 4th quarter of "
              "your FUTA tax liability."},
    {8, 1100, "Schedule A (Form 940) for 2021:"},
    {8, 1118, "Multi-State Employer and Credit Reduction Information"},
    {420, 1745, "Total Credit Reduction."},
};

// Kept apart from Captions940 because BuildPage draws these as bars 737 pixels wide instead of
// plain labels.
const PageText Parts940[] = {
    {8, 236, "Part 1:  Tell us about your return. If any line does NOT apply, leave it blank."},
    {8, 345, "Part 2:  Determine your FUTA tax before adjustments. If any line does NOT apply, leave it blank."},
    {8, 560, "Part 3:  Determine your adjustments. If any line does NOT apply, leave it blank."},
    {8, 698, "Part 4:  Determine your FUTA tax and balance due or overpayment. If any line does NOT apply, leave it "
             "blank."},
    {8, 880, "Part 5:  Report your FUTA tax liability by quarter only if line 12 is more than $500. If not, go to "
             "Part 6."},
};

// The record's Schedule A entry n (1..53).
struct ScheduleARow {
  // References into CompanyRec: assigning through a row changes the record, and even a row
  // declared const shows live data, not a copy.
  ByteBool& State;
  double& Wages;
  double& Rate;
  double& Amount;
};
// Turns the row number into the zero-based index of the four record arrays, so n = 53 reaches
// element 52. Callers keep n within range; the index is used as it comes.
ScheduleARow Row(int n) {
  CompanyData& c = CompanyRec;
  const std::size_t i = std::size_t(n - 1);
  return {c.F940States[i], c.F940CRWages[i], c.F940CRRate[i], c.F940CRAmount[i]};
}

// Amount line n (1..18) of the record.
double& Line(int n) { return CompanyRec.F940Amount[n - 1]; }

// Part 5 is completed only when line 12 is more than $500.00.
bool PrintsPartFive() { return CompareInCents(Line(10), 500) > 0; }

} // namespace

// The page and Schedule A are built first, because BoxArray and FormControl find controls by name
// and need them to exist. LastBox, BoxLeft and FormShow in turn depend on the arrays filled here.
TFrm940::TFrm940(TComponent* owner) : TTaxForm(owner, QStringLiteral("Form 940"), QStringLiteral("TFrm940.Rpt940"), 48) {
  SetName("Frm940");
  SetCaption("Form 940");
  Frm940 = this;
  ScrollBox->SetBounds(0, 0, 768, 701);
  BuildPage();
  BuildScheduleA();
  F940Amount = BoxArray<TDollarEdit>("F940Amount%1", 1, 18);
  F940States = BoxArray<TCheckBoxEdit>("F940States%1", 1, 53);
  F940CRWages = BoxArray<TDollarEdit>("F940CRWages%1", 1, 53);
  F940CRAmount = BoxArray<TDollarEdit>("F940CRAmount%1", 1, 53);
  // An overpayment is either applied to the next return or refunded, so checking one box rules out
  // the other.
  BindExcludingPair(FormControl<TCheckBoxEdit>(*this, "F940OverPay1"), FormControl<TCheckBoxEdit>(*this, "F940OverPay2"));
  F940NoWages->OnClick = [this](TComponent*) {
    if (!Filling) BtnCalculateClick();
  };

  BtnCalculate = AddFormButton("BtnCalculate", "&Calculate", "", 256, 720, 75, 25);
  BtnPrint = AddFormButton("BtnPrint", "&Print", "", 347, 720, 75, 25);
  BtnClose = AddFormButton("BtnClose", "&Close", "", 438, 720, 75, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Form Help", 741, 719, 26, 26);
  NoPrintPrepInfo = new TCheckBox(this);
  NoPrintPrepInfo->SetName("NoPrintPrepInfo");
  NoPrintPrepInfo->SetParent(this);
  NoPrintPrepInfo->SetCaption("&Don't print prepare information.");
  NoPrintPrepInfo->SetBounds(0, 728, 190, 17);
  FinishCreate(768, 748);
}

TFrm940::~TFrm940() {
  // The test keeps an older instance from clearing the pointer to a newer one.
  if (Frm940 == this) Frm940 = nullptr;
}

// Creates the controls of the return itself; Schedule A follows in BuildScheduleA on the same
// scroll box, further down.
void TFrm940::BuildPage() {
  TScrollBox* page = ScrollBox;
  for (const PageText& c : Captions940) AddLabel(this, page, c.Text, {c.Left, c.Top});
  for (const PageText& c : Parts940) AddBlackCaption(this, page, c.Text, {c.Left, c.Top, 737, 18});
  AddBlackCaption(this, page, "  Type of Return ", {550, 8, 200, 18});
  AddLabel(this, page, "  (check all that apply.)", {550, 27});
  // Names of the company labels, row by row; the second name is a label further right on the same
  // row, used for the suite number. They are created empty, and FormShow fills them, so the names
  // must stay as they are. Rows are 22 pixels apart: row 5 lies at 10 + 5 * 22 = 120, level with
  // its caption in Captions940.
  const char* const header[][2] = {{"CompanyFederalID", nullptr}, {"CompanyName", nullptr},
                                   {"CompanyTradeName", nullptr}, {"CompanyAddress", "CompanySuiteNum"},
                                   {"CompanyCity", nullptr},      {"ForeignCountry", nullptr}};
  for (int row = 0; row < 6; ++row) {
    AddLabel(this, page, "", {230, 10 + row * 22})->SetName(header[row][0]);
    if (header[row][1]) AddLabel(this, page, "", {450, 10 + row * 22})->SetName(header[row][1]);
  }
  AddLabel(this, page, "", {380, 98})->SetName("CompanyState");
  AddLabel(this, page, "", {420, 98})->SetName("CompanyZipCode");
  AddLabel(this, page, "", {380, 120})->SetName("ForeignProvCo");
  AddLabel(this, page, "", {480, 120})->SetName("ForeignZipCode");
  AddBoxes(page, Boxes940);
  // Created outside the Boxes940 table, so its name, place and WatchBox call are given by hand.
  F940StateCode = new TStateEdit(this);
  F940StateCode->SetName("F940StateCode");
  F940StateCode->SetParent(page);
  F940StateCode->SetBounds(573, 259, 50, 21);
  WatchBox(*F940StateCode);
  // Not passed to WatchBox; the OnClick handler set in the constructor starts the calculation
  // instead.
  F940NoWages = new TCheckBox(this);
  F940NoWages->SetName("F940NoWages");
  F940NoWages->SetParent(page);
  F940NoWages->SetCaption("Check here to calculate line 9");
  F940NoWages->SetBounds(19, 607, 200, 17);
}

// Lays out the 53 state rows in two columns, 27 on the left and 26 on the right, each with a check
// box, taxable wages, rate and reduction, and puts the total below them.
void TFrm940::BuildScheduleA() {
  TScrollBox* page = ScrollBox;
  for (int column = 0; column < 2; ++column) {
    const int x = column == 0 ? 0 : 377;
    AddLabel(this, page, "State", {x + 5, 1198});
    AddLabel(this, page, "FUTA Taxable Wages", {x + 66, 1198});
    AddLabel(this, page, "Rate", {x + 185, 1198});
    AddLabel(this, page, "Credit Reduction", {x + 249, 1198});
  }
  for (int n = 1; n <= 53; ++n) {
    const bool left = n <= 27;
    // Row 27 closes the left column at 1217 + 26 * 19 = 1711; row 28 starts the right one at 1217
    // again, and row 53 lies at 1692. Both columns end above the total box at 1743.
    const int row = left ? n - 1 : n - 28, top = 1217 + row * 19;
    const int stateLeft = left ? 5 : 382, wagesLeft = left ? 66 : 441, rateLeft = left ? 185 : 560,
              amountLeft = left ? 249 : 624;
    TCheckBoxEdit* state = AddCheckBox(this, page, QStringLiteral("F940States%1").arg(n), {stateLeft, top, 18, 18});
    WatchBox(*state);
    AddLabel(this, page, ScheduleAStates[n - 1], {stateLeft + 23, top + 3});
    // One pixel narrower than the amount boxes, so that it ends where the rate label begins.
    TDollarEdit* wages = AddAmountBox(this, page, QStringLiteral("F940CRWages%1").arg(n), {wagesLeft, top, 119, 19});
    // The tag is what IsFramed goes by; without it this box would be framed like the other dollar
    // boxes.
    wages->Tag = ScheduleATag;
    WatchBox(*wages);
    LblF940CRRate[std::size_t(n - 1)] = AddLabel(this, page, "", {rateLeft, top + 3});
    // Named by state code rather than by row number, while the array holding it counts from 0.
    LblF940CRRate[std::size_t(n - 1)]->SetName(QStringLiteral("LblF940CRRate") + ScheduleAStates[n - 1]);
    TDollarEdit* amount = AddAmountBox(this, page, QStringLiteral("F940CRAmount%1").arg(n), {amountLeft, top, 120, 19});
    amount->Tag = ScheduleATag;
    // The reduction is the product of wages and rate, worked out in Calc940Lines, so it is not an
    // entry.
    SetComputed(*amount);
    WatchBox(*amount);
  }
  TDollarEdit* total = AddAmountBox(this, page, "F940TCRAmount", {594, 1743, 150});
  SetComputed(*total);
  WatchBox(*total);
}

// The tag has to be tested first, since the Schedule A amounts are dollar boxes too and would pass
// the type test. Their total carries no tag and is framed.
bool TFrm940::IsFramed(TWinControl& control) const {
  if (control.Tag == ScheduleATag) return false;
  return dynamic_cast<TCheckBoxEdit*>(&control) || dynamic_cast<TDollarEdit*>(&control) ||
         dynamic_cast<TStateEdit*>(&control);
}

TWinControl* TFrm940::FirstBox() const { return &FormControl<TCheckBoxEdit>(*this, "F940Type1"); }
TWinControl* TFrm940::LastBox() const { return F940States[53]; }

// ---- Computation ------------------------------------------------------------------------

void TFrm940::Calc940Totals() {
  CompanyData& c = CompanyRec;
  // Sums collected in the loop start from zero, or each further showing of the form would add the
  // employees again. Entries 4 and 5 are assigned outright below; entered and posted amounts stay
  // untouched.
  for (int n : {1, 2, 3, 6}) Line(n) = 0;
  bool exempt[5] = {};
  std::int64_t taxableCents = 0;
  const int ytd = 3;
  // Compared in cents, so that a tiny binary residue does not tick an exemption box.
  const auto any = [](double amount) { return CompareInCents(amount, 0) > 0; };
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    // Federal wages and what the checks took out of them before tax: exactly the payments the
    // checks' FUTA wages count, and the dependent care and cafeteria plans they leave out.
    const double payments =
        e.FedEarnings[ytd] + IncomeTaxOnlyDeductionsOf(e, ytd + 1) + e.DepCareBen[ytd] + e.CafePlan[ytd];
    const double exemptPayments =
        e.FUTAExempt ? payments : e.FringeBen[ytd] + e.GTLIAmount[ytd] + e.DepCareBen[ytd] + e.CafePlan[ytd];
    Line(1) += payments;
    Line(2) += exemptPayments;
    // Benefits of a cafeteria plan are fringe benefits on the return.
    exempt[0] = exempt[0] || any(e.FringeBen[ytd]) || any(e.CafePlan[ytd]);
    exempt[1] = exempt[1] || any(e.GTLIAmount[ytd]);
    // 4c, the employer's own retirement contributions, the payroll does not keep.
    exempt[3] = exempt[3] || any(e.DepCareBen[ytd]);
    exempt[4] = exempt[4] || e.FUTAExempt;
    // The year's FUTA wages of the checks up to the base, in whole cents: a year that reached
    // the base counts the base, whatever its sum drifted to in binary. The base is the federal
    // table's, the one the checks were capped at.
    if (!e.FUTAExempt) {
      // With a base of 7,000, wages of 4,250.10 add 425010 cents, and an employee who reached the
      // base adds 700000.
      const double futa = e.FUTAEarnings[ytd];
      const double base = FederalRec.MaxFUTAWages;
      taxableCents += MoneyCents(ReachesBase(futa, base) ? base : futa);
    }
    Line(6) += e.FUTALib[ytd];
  });
  c.F940Exempt1 = exempt[0];
  c.F940Exempt2 = exempt[1];
  c.F940Exempt3 = exempt[2];
  c.F940Exempt4 = exempt[3];
  c.F940Exempt5 = exempt[4];
  // Line 7 is the taxable FUTA wages; line 5, the payments above the base, is what is left of
  // line 3 after lines 4 and 7, so that lines 3 to 7 agree with each other and with line 8.
  Line(5) = double(taxableCents) / 100;
  Line(4) = Line(1) - Line(5);
  Line(3) = Line(4) - Line(2);
  // All rates are set anew on each run, so none left in the record survives. With the others at 0,
  // only the VI row can yield a reduction, and Validate's tests for wages without a check mark, or
  // the reverse, concern that row alone.
  for (int n = 1; n <= 53; ++n) Row(n).Rate = 0;
  Row(VI).Rate = VIRate;
}

void TFrm940::Calc940Lines() {
  CompanyData& c = CompanyRec;
  // A state in box 1a without box 1b decides Schedule A by itself: the rows are cleared and
  // rebuilt, and any wages typed there are replaced. With 1b checked, or 1a blank, the rows keep
  // what was entered.
  if (!IsBlankText(c.F940StateCode.Get()) && !c.F940SchAChk1) {
    c.F940SchAChk2 = false;
    for (int n = 1; n <= 53; ++n) {
      Row(n).State = false;
      Row(n).Wages = 0;
    }
    if (c.F940StateCode.Get() == QLatin1String("VI")) {
      Row(VI).Wages = Line(5);
      Row(VI).State = true;
      c.F940SchAChk2 = true;
    }
  }
  c.F940TCRAmount = 0;
  for (int n = 1; n <= 53; ++n) {
    ScheduleARow row = Row(n);
    // Each row is rounded before it is added, so the total agrees with the amounts shown in the
    // rows.
    row.Amount = RoundProductToPlaces(row.Wages, row.Rate, 2);
    c.F940TCRAmount += row.Amount;
  }
  Line(9) = c.F940TCRAmount;
  Line(7) = c.F940NoWages ? RoundProductToPlaces(Line(5), 0.054, 2) : 0;
  Line(10) = Line(6) + Line(7) + Line(8) + Line(9);
  Line(12) = Line(10) > Line(11) ? Line(10) - Line(11) : 0;
  Line(13) = Line(11) > Line(10) ? Line(11) - Line(10) : 0;
  // Without an overpayment there is nothing to apply or refund, so an earlier choice is dropped.
  if (RoundToPlaces(Line(13), 2) == 0) c.F940OverPay1 = c.F940OverPay2 = false;
  Line(18) = Line(14) + Line(15) + Line(16) + Line(17);
}

// ---- Showing and the boxes ----------------------------------------------------------------

void TFrm940::FormShow() {
  const CompanyData& c = CompanyRec;
  BindProject();
  SetCaption("Form 940 for 2021: Employer's Annual Federal Unemployment (FUTA) Tax Return & Schedule A Multi "
             "State Employer & Credit Reduction");
  FormControl<TLabel>(*this, "CompanyFederalID").SetCaption(c.FederalID.Get());
  ShowCompanyAddress(*this);
  // Only the VI row has a rate, so only its boxes are enabled. The zeros are set before LoadBoxes,
  // which then brings in the record's values.
  for (int n = 1; n <= 53; ++n) {
    for (TDollarEdit* box : {F940CRWages[n], F940CRAmount[n]}) {
      box->SetValue(0);
      box->SetEnabled(n == VI);
    }
  }
  ScrollTo(0);
  Calc940Totals();
  Calc940Lines();
  LoadBoxes();
  // The return can be printed only after the payroll has been posted.
  BtnPrint->SetEnabled(c.PayrollPosted);
  SetOverpaymentState();
  LblF940CRRate[VI - 1]->SetCaption("x 0.033");
}

// SaveBoxes and LoadBoxes are opposite copies. Calc940Lines works on the record alone, so entries
// must be saved before it runs and its results loaded afterwards.
void TFrm940::SaveBoxes() { Form940FormToRecord(*this); }
void TFrm940::LoadBoxes() {
  FillBoxes([this] { Form940RecordToForm(*this); });
}

void TFrm940::SetOverpaymentState() {
  const bool none = Line(13) == 0;
  for (const char* name : {"F940OverPay1", "F940OverPay2"}) FormControl<TCheckBoxEdit>(*this, name).SetReadOnly(none);
}

void TFrm940::BoxEntered(TWinControl& box) {
  if (&box == FirstBox()) ScrollTo(0);
}

void TFrm940::BoxLeft(TWinControl& box) {
  if (&box == F940Amount[11]) BtnCalculateClick();
}

// ---- Validation and printing ---------------------------------------------------------------

void TFrm940::Validate() {
  // Tests the record, not the boxes. The loop first gathers facts about all Schedule A rows, and
  // the tests after it combine them with boxes 1a, 1b and 2.
  const CompanyData& c = CompanyRec;
  const bool single = !IsBlankText(c.F940StateCode.Get());
  int statesChecked = 0;
  double wages = 0;
  bool checkedWithoutWages = false, wagesWithoutCheck = false;
  for (int n = 1; n <= 53; ++n) {
    const ScheduleARow row = Row(n);
    statesChecked += row.State ? 1 : 0;
    wages += row.Wages;
    // Only states with a rate matter here: checking NY without wages is accepted, while checking
    // VI without wages sets checkedWithoutWages.
    const bool reduced = RoundToPlaces(row.Rate, 3) > 0;
    checkedWithoutWages = checkedWithoutWages || (row.State && reduced && row.Wages == 0);
    wagesWithoutCheck = wagesWithoutCheck || (!row.State && reduced && row.Wages > 0);
  }
  TWinControl* firstState = F940States[1];
  // Together with the next test this demands exactly one of the two: a state in box 1a or a check
  // mark in box 1b.
  if (single && c.F940SchAChk1)
    Fail(0, F940StateCode, "Box 1b must not be checked when box 1a has been completed.");
  if (!single && !c.F940SchAChk1) Fail(0, F940StateCode, "Box 1a or 1b must be completed.");
  if (c.F940SchAChk1 && statesChecked < 2)
    Fail(1075, firstState,
         "When the multi-state employer box has been checked,~you must also check atleast 2 states on Schedule A.");
  if (!c.F940SchAChk1 && statesChecked > 1)
    Fail(1075, firstState,
         "When the multi-state employer box has not been checked,~you must not check more than one states on "
         "Schedule A.");
  if (RoundToPlaces(Line(7), 2) > 0 && RoundToPlaces(Line(8), 2) > 0)
    Fail(555, F940Amount[8], "When line 9 has been completed, line 10 must be blank.");
  if (Line(5) > 0 && c.F940SchAChk2 && RoundToPlaces(c.F940TCRAmount, 2) == 0)
    Fail(1075, firstState,
         "When the credit reduction box has been checked, you must~also complete the FUTA Taxable Wages on Schedule "
         "A.");
  if (!c.F940SchAChk2 && c.F940TCRAmount > 0)
    Fail(1075, firstState,
         "When the credit reduction box has not been checked, you~must not complete the FUTA Taxable Wages on "
         "Schedule A.");
  if (c.F940SchAChk2 && CompareInCents(wages, Line(5)) > 0)
    Fail(1075, firstState,
         "Total wages from credit reduction state(s) must not~be greater than total taxable FUTA wages (line 7).");
  // This test and the next apply to multi-state employers only; for a single state Calc940Lines
  // sets check mark and wages together.
  if (c.F940SchAChk1 && checkedWithoutWages)
    Fail(1075, firstState,
         "You have checked state(s) subject to credit reduction,~but no corresponding FUTA taxable wages entered.");
  if (c.F940SchAChk1 && wagesWithoutCheck)
    Fail(1075, firstState,
         "You have not checked state(s) subject to credit reduction, but~FUTA taxable wages have been entered for "
         "that state.");
  // An overpayment of 0.99 needs no choice; from 1.00 on, one of the two boxes must be checked.
  if (RoundToPlaces(Line(13), 2) > 0.99 && !c.F940OverPay1 && !c.F940OverPay2)
    Fail(699, &FormControl<TCheckBoxEdit>(*this, "F940OverPay1"),
         "When there is an overpayment on line 15, you must check whether to apply it or refunded.");
  // Part 5 (line 17) is compared only when the return prints it: line 12 above $500.
  if (PrintsPartFive() && RoundToPlaces(Line(10), 2) != RoundToPlaces(Line(18), 2))
    Fail(875, F940Amount[14], "Line 12 must equal line 17.");
}

// Returns the return itself, then the voucher and Schedule A where they apply. The parameter names
// are the link to the report layouts.
std::vector<TFormReport> TFrm940::Reports() {
  const CompanyData& c = CompanyRec;
  std::vector<TFormReport> reports;
  TReportParams p;
  FileCopyParam(p);
  HeaderParams(p);
  const ByteBool types[] = {c.F940Type1, c.F940Type2, c.F940Type3, c.F940Type4};
  for (int i = 1; i <= 4; ++i) p.Check(QStringLiteral("F940Type%1").arg(i), types[i - 1]);
  const QString state = c.F940StateCode.Get();
  const ByteBool scheduleA[] = {c.F940SchAChk1, c.F940SchAChk2};
  const ByteBool overpay[] = {c.F940OverPay1, c.F940OverPay2};
  for (int i = 1; i <= 2; ++i) {
    // The state code is printed one letter to a box: "NY" gives "N" and "Y", and a blank code
    // gives two empty texts.
    p.Text(QStringLiteral("F940StateCode%1").arg(i), state.mid(i - 1, 1));
    p.Check(QStringLiteral("F940SchAChk%1").arg(i), scheduleA[i - 1]);
    p.Check(QStringLiteral("F940OverPay%1").arg(i), overpay[i - 1]);
  }
  for (int n = 1; n <= 13; ++n) p.Amount(QStringLiteral("F940Amount%1").arg(n), Line(n));
  const ByteBool exempt[] = {c.F940Exempt1, c.F940Exempt2, c.F940Exempt3, c.F940Exempt4, c.F940Exempt5};
  for (int i = 1; i <= 5; ++i) p.Check(QStringLiteral("F940Exempt%1").arg(i), exempt[i - 1]);
  p.Upper(QStringLiteral("CompName"), c.Name.Get());
  p.Text(QStringLiteral("FederalID"), c.FederalID.Get());
  if (PrintsPartFive())
    for (int n = 14; n <= 18; ++n) p.Amount(QStringLiteral("F940Amount%1").arg(n), Line(n));
  DesigneeParams(p);
  PreparerParams(p, TPreparerKey::PrepName, QStringLiteral("PrepDate"));
  SignatureParams(p);
  reports.push_back({QStringLiteral("Form940"), p});
  if (VoucherDue(Line(12))) {
    TReportParams v;
    VoucherParams(v, QStringLiteral("F940"), Line(12));
    reports.push_back({QStringLiteral("Form940V"), v});
  }
  // Schedule A goes along when either box asks for it, and then with all 53 rows, empty ones
  // included.
  if (c.F940SchAChk1 || c.F940SchAChk2) {
    TReportParams a;
    FileCopyParam(a, ClientCopyBanner);
    EinAndNameParams(a);
    for (int n = 1; n <= 53; ++n) {
      const ScheduleARow row = Row(n);
      a.Check(QStringLiteral("F940States%1").arg(n), row.State);
      a.Amount(QStringLiteral("F940CRWages%1").arg(n), row.Wages);
      a.Amount(QStringLiteral("F940CRAmount%1").arg(n), row.Amount);
    }
    a.Amount(QStringLiteral("F940TCRAmount"), c.F940TCRAmount);
    reports.push_back({QStringLiteral("ScheduleA"), a});
  }
  return reports;
}

void TFrm940::BtnHelpClick() { Application->HelpContext(HelpContext); }

} // namespace qx
