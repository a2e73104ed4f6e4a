/*
 * Lays entry and computed boxes over pictures of the return's three pages, fills them from the
 * employee and company records, and turns them into report parameters for the return and its
 * voucher. On show, the sums over the employees go in first, the saved entries are loaded over
 * them, and the dependent lines are worked out last. Leaving a box, or calculating, repeats only
 * that last step. The boxes themselves hold the working values, so computing, checking and
 * printing all read them through the same arrays. Those arrays are indexed by box number, which
 * often differs from the line number printed on the form.
 */
#include "forms/Form944.h"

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
#include "forms/TaxFormBoxes.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>

namespace qx {

// Holds the form constructed last; null before the first one exists and after that form is
// destroyed.
TFrm944* Frm944 = nullptr;

namespace {

using K = TBoxKind;

// The boxes over the pictures of the form's three pages, in tab order, measured from the row
// under the title. Each covers the printed box beneath it, the box's lines included; where the
// printed box is smaller than a box (a check square), the box keeps its size, centred on it.
const TBoxSpec Boxes944[] = {
    {"CompFederalID1", K::TextComputed, 201, 18, 24, 25},
    {"CompFederalID2", K::TextComputed, 234, 18, 25, 25},
    {"CompFederalID3", K::TextComputed, 287, 18, 24, 25},
    {"CompFederalID4", K::TextComputed, 321, 18, 24, 25},
    {"CompFederalID5", K::TextComputed, 356, 18, 24, 25},
    {"CompFederalID6", K::TextComputed, 390, 18, 24, 25},
    {"CompFederalID7", K::TextComputed, 425, 18, 24, 25},
    {"CompFederalID8", K::TextComputed, 460, 18, 24, 25},
    {"CompFederalID9", K::TextComputed, 494, 18, 24, 25},
    {"CompName", K::TextComputed, 143, 47, 369, 25},
    {"CompTradeName", K::TextComputed, 104, 80, 409, 25},
    {"CompAddress", K::TextComputed, 64, 112, 346, 25},
    {"CompSuiteNum", K::TextComputed, 425, 112, 89, 25},
    {"CompCity", K::TextComputed, 64, 153, 284, 25},
    {"CompState", K::TextComputed, 367, 153, 49, 25},
    {"CompZipCode", K::TextComputed, 425, 153, 89, 25},
    {"CompForeignCountry", K::TextComputed, 64, 195, 245, 25},
    {"CompForeignProvCo", K::TextComputed, 319, 195, 105, 25},
    {"CompForeignZipCode", K::TextComputed, 424, 195, 90, 25},
    {"F944Amount1", K::AmountComputed, 583, 317, 151},
    {"F944Amount2", K::AmountComputed, 583, 350, 151},
    {"F944ChkMark1", K::Check, 558, 377},
    {"F944Amount3", K::AmountComputed, 256, 440, 116},
    {"F944Amount4", K::AmountComputed, 452, 440, 116},
    {"F944Amount20", K::Amount, 256, 472, 116},
    {"F944Amount21", K::AmountComputed, 452, 472, 116},
    {"F944Amount22", K::Amount, 256, 505, 116},
    {"F944Amount23", K::AmountComputed, 452, 505, 116},
    {"F944Amount5", K::AmountComputed, 256, 538, 116},
    {"F944Amount6", K::AmountComputed, 452, 538, 116},
    {"F944Amount7", K::AmountComputed, 256, 570, 116},
    {"F944Amount8", K::AmountComputed, 452, 570, 116},
    {"F944Amount9", K::AmountComputed, 256, 619, 116},
    {"F944Amount10", K::AmountComputed, 452, 619, 116},
    {"F944Amount11", K::AmountComputed, 583, 652, 151},
    {"F944Amount12", K::AmountComputed, 583, 685, 151},
    {"F944Amount13", K::Amount, 583, 717, 151},
    {"F944Amount14", K::AmountComputed, 583, 750, 151},
    {"F944Amount15", K::Amount, 583, 783, 151},
    {"F944Amount24", K::Amount, 583, 823, 151},
    {"F944Amount25", K::Amount, 583, 856, 151},
    {"F944Amount26", K::Amount, 583, 896, 151},
    {"F944Amount27", K::Amount, 583, 954, 151},
    {"F944COBRANum", K::Digits, 396, 990, 111},
    {"F944Amount28", K::AmountComputed, 583, 1019, 151},
    {"F944Amount16", K::AmountComputed, 583, 1052, 151},
    {"F944Amount17", K::Amount, 583, 1092, 151},
    {"F944Amount29", K::Amount, 583, 1198, 151},
    {"F944Amount30", K::Amount, 583, 1231, 151},
    {"F944Amount31", K::Amount, 583, 1272, 151},
    {"F944Amount32", K::Amount, 583, 1305, 151},
    {"F944Amount33", K::AmountComputed, 583, 1337, 151},
    {"F944Amount34", K::Amount, 583, 1370, 151},
    {"F944Amount35", K::AmountComputed, 583, 1403, 151},
    {"F944Amount18", K::AmountComputed, 583, 1435, 151},
    {"F944Amount19", K::AmountComputed, 354, 1468, 116},
    {"F944ChkMark2", K::Check, 529, 1469},
    {"F944ChkMark3", K::Check, 636, 1469},
    {"F944ChkMark4", K::CheckComputed, 101, 1519},
    {"F944ChkMark5", K::CheckComputed, 101, 1541},
    {"F944TaxLib1", K::Amount, 138, 1606, 108},
    {"F944TaxLib2", K::Amount, 138, 1647, 108},
    {"F944TaxLib3", K::Amount, 138, 1688, 108},
    {"F944TaxLib4", K::Amount, 305, 1606, 108},
    {"F944TaxLib5", K::Amount, 305, 1647, 108},
    {"F944TaxLib6", K::Amount, 305, 1688, 108},
    {"F944TaxLib7", K::Amount, 472, 1606, 108},
    {"F944TaxLib8", K::Amount, 472, 1647, 108},
    {"F944TaxLib9", K::Amount, 472, 1688, 108},
    {"F944TaxLib10", K::Amount, 627, 1606, 108},
    {"F944TaxLib11", K::Amount, 627, 1647, 108},
    {"F944TaxLib12", K::Amount, 627, 1688, 108},
    {"F944TotalLib", K::AmountComputed, 627, 1721, 108},
    {"F944ChkMark6", K::Check, 607, 1773},
    {"F944EndDate", K::Date, 237, 1803, 104},
    {"F944Amount36", K::Amount, 583, 1836, 151},
    {"F944Amount37", K::Amount, 583, 1864, 151},
    {"F944Amount38", K::Amount, 583, 1893, 151},
    {"F944_Amount39", K::Amount, 583, 1921, 151},
    {"F944_Amount40", K::Amount, 583, 1949, 151},
    {"F944_Amount41", K::Amount, 583, 1979, 151},
    {"F944_Amount42", K::Amount, 583, 2015, 151},
    {"F944_Amount43", K::Amount, 583, 2044, 151},
    {"F944_Amount44", K::Amount, 583, 2072, 151},
    {"F944_Amount45", K::Amount, 583, 2109, 151},
    {"F944_Amount46", K::Amount, 583, 2162, 151},
    {"F944_Amount47", K::Amount, 583, 2211, 151},
};

// The history item of an amount group of the employee record.
int HistoryItem(const char* group) {
  // Needs an exact, case-sensitive match. The index found here later selects the group's row in
  // PPPAmount.
  for (int i = 0; i < NumHistoryItems; ++i)
    if (std::strcmp(AmountGroupName(i), group) == 0) return i;
  // A misspelt group name stops the computation here, before the employee walk starts and before a
  // box is changed, instead of leaving a tax out of the monthly sums.
  throw EInvalidCast(QStringLiteral("No history item ") + QString::fromLatin1(group));
}

} // namespace

TFrm944::TFrm944(TComponent* owner) : TTaxForm(owner, QStringLiteral("Form 944"), QStringLiteral("TFrm944.Rpt944"), 32) {
  SetName("Frm944");
  SetCaption("Form 944");
  Frm944 = this;
  ScrollBox->SetBounds(0, 0, 758, 677);
  // The table's rows start under the title, so TitleRow is added to each position below the first
  // picture, while the first picture begins at 0 and is taller by that row. Positions used for
  // scrolling need the same addition.
  AddPagePicture(this, ScrollBox, "Form944Pg1", "F944P1.png", {0, 0, 735, 915 + TitleRow});
  AddPagePicture(this, ScrollBox, "Form944Pg2", "F944P2.png", {0, 922 + TitleRow, 735, 819});
  AddPagePicture(this, ScrollBox, "Form944Pg3", "F944P3.png", {0, 1746 + TitleRow, 735, 492});
  // Must come before the BoxArray and FormControl calls, which find the boxes by the names given
  // in the table.
  AddBoxes(ScrollBox, Boxes944, TitleRow);
  // The two covers lie at 1118 and 1150, between the boxes at 1092 and 1198, where the table
  // places no box.
  AddCover(this, ScrollBox, "Shape1", {558, 1118 + TitleRow, 177, 25});
  AddCover(this, ScrollBox, "Shape2", {558, 1150 + TitleRow, 177, 26});
  CompFederalID = BoxArray<TFilterEdit>("CompFederalID%1", 1, 9);
  for (int i = 1; i <= 9; ++i) CompFederalID[i]->SetAlignment(TAlignment::taCenter);
  // The index is the number in the control's name, so the first element is 1, not 0. Numbers 39 to
  // 47 have an underscore in their names and therefore need an array of their own, whose first
  // index is 39.
  F944Amount = BoxArray<TDollarEdit>("F944Amount%1", 1, 38);
  F944TaxLib = BoxArray<TDollarEdit>("F944TaxLib%1", 1, 12);
  F944_Amount = BoxArray<TDollarEdit>("F944_Amount%1", 39, 47);
  ChkMark = BoxArray<TCheckBoxEdit>("F944ChkMark%1", 1, 6);
  F944TotalLib = &FormControl<TDollarEdit>(*this, "F944TotalLib");
  F944EndDate = &FormControl<TDateEdit>(*this, "F944EndDate");
  F944COBRANum = &FormControl<TFilterEdit>(*this, "F944COBRANum");
  BindExcludingPair(*ChkMark[2], *ChkMark[3]);
  BindSmallLiabilityBox(*ChkMark[4], *ChkMark[5], *F944Amount[16]);
  BindFinalDate(*ChkMark[6], *F944EndDate);

  NoPrintPrepInfo = new TCheckBox(this);
  NoPrintPrepInfo->SetName("NoPrintPrepInfo");
  NoPrintPrepInfo->SetParent(this);
  NoPrintPrepInfo->SetCaption("&Don't print preparer information.");
  NoPrintPrepInfo->SetBounds(0, 702, 200, 17);
  BtnCalculate = AddFormButton("BtnCalculate", "&Calculate", "Calculate form's fields", 241, 692, 85, 25);
  BtnPrint = AddFormButton("BtnPrint", "&Print", "Print the form", 336, 692, 85, 25);
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 431, 692, 85, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Help on completing this form (F1)", 732, 692, 25, 25);
  BtnHelp->HelpContext = 32;
  FinishCreate(758, 720);
}

TFrm944::~TFrm944() {
  // If another form has been constructed since, the global already points at that one and must
  // keep doing so.
  if (Frm944 == this) Frm944 = nullptr;
}

bool TFrm944::IsFramed(TWinControl& control) const {
  // The pointer form of dynamic_cast gives null on a mismatch, so a control of another type simply
  // yields false.
  return dynamic_cast<TDollarEdit*>(&control) || dynamic_cast<TCheckBoxEdit*>(&control) ||
         dynamic_cast<TDateEdit*>(&control) || dynamic_cast<TFilterEdit*>(&control);
}

TWinControl* TFrm944::FirstBox() const { return ChkMark[1]; }
TWinControl* TFrm944::LastBox() const { return F944Amount[38]; }

// Every computation and check that reads a line through here works with whole cents, so a box
// holding 10.004 counts as 10.00 and comparisons agree with what the user sees.
double TFrm944::Line(int n) const { return RoundToPlaces(F944Amount[n]->Value(), 2); }
// Stores the value as given; rounding happens when Line reads it back.
void TFrm944::SetLine(int n, double value) { F944Amount[n]->SetValue(value); }

// ---- Computation ------------------------------------------------------------------------

void TFrm944::Calc944Totals() {
  const CompanyData& c = CompanyRec;
  // Each stored period's month, once: an invalid pay date gives 0 and counts nowhere.
  const int periods = std::clamp(int(c.PPPCount), 0, MaxPriorPeriods);
  std::vector<int> months(std::size_t(periods), 0);
  for (int k = 0; k < periods; ++k) {
    // Starting at 0 makes a date that yields no month fall into the skipped case below.
    int month = 0, day = 0, year = 0;
    SplitDateText(c.PPPPayDate[k].Get(), month, day, year);
    months[std::size_t(k)] = month >= 1 && month <= 12 ? month : 0;
  }
  // A check's MedicareTax already holds its additional Medicare tax, so that is not added again.
  const int liabilityItems[] = {HistoryItem("FICATax"),     HistoryItem("TPSPFICATax"),     HistoryItem("FICALib"),
                                HistoryItem("MedicareTax"), HistoryItem("TPSPMedicareTax"), HistoryItem("MedicareLib"),
                                HistoryItem("FederalTax")};
  // Indexed by box number, with slot 0 unused. The array ends at 19, the last box the loop below
  // writes, so both must grow together.
  double line[20] = {};
  double monthly[13] = {};
  const int ytd = 3;
  // Runs once per employee and adds that employee's figures, read from the global EmployeeRec, to
  // the arrays captured by reference.
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    line[1] += e.FedEarnings[ytd];
    line[2] += e.FederalTax[ytd];
    line[3] += e.FICAEarnings[ytd];
    // Includes the employer's share as well as the tax withheld, and at this point still covers
    // the tips, which are split off after the walk.
    line[4] += e.FICATax[ytd] + e.FICALib[ytd] + e.TPSPFICATax[ytd];
    line[5] += e.Tips[ytd];
    line[7] += e.MedEarnings[ytd];
    // MedicareTax includes the additional tax, which has its own box 10. Without the subtraction
    // it would be counted twice in box 11.
    line[8] += e.MedicareTax[ytd] + e.MedicareLib[ytd] + e.TPSPMedicareTax[ytd] - e.AddMedicareTax[ytd];
    line[9] += e.AddMedEarnings[ytd];
    line[10] += e.AddMedicareTax[ytd];
    for (int k = 0; k < periods; ++k) {
      const int month = months[std::size_t(k)];
      if (month == 0) continue;
      for (int item : liabilityItems) monthly[month] += e.PPPAmount[item][k];
    }
  });
  // Tips are part of the FICA wages and their tax part of box 4, so both are moved out into boxes
  // 5 and 6. With wages of 10,000 including 1,000 in tips and a tax of 1,240, box 3 becomes 9,000,
  // box 6 124 and box 4 1,116; boxes 4 and 6 still add up to 1,240.
  line[6] = RoundToPlaces(line[5] * 0.124, 2);
  line[3] -= line[5];
  line[4] -= line[6];
  // A first value only: Calc944Lines replaces it with a sum that also includes boxes 21 and 23.
  line[11] = line[4] + line[6] + line[8] + line[10];
  // Boxes 12 to 19 receive zero here, among them the entry boxes 13, 15 and 17. That is why
  // LoadBoxes has to run after this method and not before it.
  for (int n = 1; n <= 19; ++n) SetLine(n, line[n]);
  for (int m = 1; m <= 12; ++m) F944TaxLib[m]->SetValue(monthly[m]);
  // Calc944Lines adds up the months afterwards.
  F944TotalLib->SetValue(0);
}

// The order matters, because each step reads boxes set by the steps before it: 21 and 23 feed 11,
// then 12, 14 and 16 follow, and 18 and 19 need both 16 and 35.
void TFrm944::Calc944Lines() {
  // Rounded to cents before it enters the sum: 1,000.55 in box 20 gives 62.0341, stored as 62.03.
  SetLine(21, RoundToPlaces(Line(20) * 0.062, 2));
  SetLine(23, RoundToPlaces(Line(22) * 0.062, 2));
  SetLine(11, Line(4) + Line(21) + Line(23) + Line(6) + Line(8) + Line(10));
  SetLine(12, Line(2) + Line(11));
  SetLine(14, Line(12) + Line(13));
  SetLine(28, Line(15) + Line(24) + Line(25) + Line(26) + Line(27));
  SetLine(16, Line(14) - Line(28));
  SetLine(33, Line(17) + Line(29) + Line(30) + Line(31) + Line(32));
  SetLine(35, Line(33) - Line(34));
  // At most one of boxes 18 and 19 is above zero. With 5,000 in box 16 and 4,200 in box 35, box 18
  // gets 800 and box 19 gets 0; with the amounts swapped, box 19 gets the 800. Equal amounts leave
  // both at 0.
  SetLine(18, Line(16) > Line(35) ? Line(16) - Line(35) : 0);
  SetLine(19, Line(35) > Line(16) ? Line(35) - Line(16) : 0);
  FillBoxes([this] {
    // Without an overpayment the choice between applying and refunding is dropped, since Reports
    // passes both marks on just as they stand.
    if (Line(19) == 0) {
      ChkMark[2]->SetChecked(false);
      ChkMark[3]->SetChecked(false);
    }
    // Boxes 4 and 5 are set from opposite answers to the same test on box 16, so a recalculation
    // overrides whatever they held. Box 5 then decides whether the monthly amounts are compared
    // and printed.
    ChkMark[4]->SetChecked(!ReachesSmallLiabilityLimit(Line(16)));
    ChkMark[5]->SetChecked(ReachesSmallLiabilityLimit(Line(16)));
  });
  double total = 0;
  // Each month is rounded before it is added, so the total matches the months as shown: two months
  // of 10.004 give 20.00, where rounding only the sum would give 20.01.
  for (int m = 1; m <= 12; ++m) total += RoundToPlaces(F944TaxLib[m]->Value(), 2);
  F944TotalLib->SetValue(total);
}

// ---- Showing and the boxes ----------------------------------------------------------------

void TFrm944::FormShow() {
  InstructionPath = ProgramFolder + "Inst 944.pdf";
  BtnPrint->SetEnabled(true);
  ScrollTo(0);
  BindProject();
  SetCaption("Form 944 for 2021: Employer's ANNUAL Federal Tax Return");
  EinDigitText = EinDigits();
  // One digit goes into each box; mid returns an empty string past the end, so a shorter number
  // leaves the last boxes blank.
  for (int i = 1; i <= 9; ++i) CompFederalID[i]->SetText(EinDigitText.mid(i - 1, 1));
  ShowCompanyBoxes(*this);
  // Keep this order: the totals zero some entry boxes, LoadBoxes then brings in the saved entries,
  // and Calc944Lines needs both. SetOverpaymentState comes after it because it reads the computed
  // box 19.
  Calc944Totals();
  LoadBoxes();
  NoPrintPrepInfo->SetChecked(NoPrintPrepInfoFlag);
  Calc944Lines();
  SetOverpaymentState();
  F944EndDate->SetEnabled(ChkMark[6]->Checked());
}

void TFrm944::SaveBoxes() {
  Form944FormToRecord(*this);
  NoPrintPrepInfoFlag = NoPrintPrepInfo->Checked();
}

void TFrm944::LoadBoxes() {
  FillBoxes([this] { Form944RecordToForm(*this); });
}

void TFrm944::SetOverpaymentState() {
  // Locks the two choices exactly when Calc944Lines clears them, so neither can be marked while
  // there is no overpayment.
  const bool none = Line(19) == 0;
  ChkMark[2]->SetReadOnly(none);
  ChkMark[3]->SetReadOnly(none);
}

void TFrm944::Calculate() {
  // Must run first, as the locking depends on the new value of box 19.
  Calc944Lines();
  SetOverpaymentState();
}

void TFrm944::BoxEntered(TWinControl& box) {
  // Only these three boxes move the view on entry. The targets are fixed offsets in the table's
  // coordinates, so they need adjusting if the boxes' rows move.
  if (&box == ChkMark[1]) ScrollTo(0);
  else if (&box == F944Amount[13]) ScrollTo(680 + TitleRow);
  else if (&box == F944Amount[32]) ScrollTo(1192 + TitleRow);
}

void TFrm944::BoxLeft(TWinControl&) {
  // Recalculates after every box the user leaves, so that the dependent lines follow each entry.
  BtnCalculateClick();
  ScrollDown(48);
}

// ---- Validation and printing ---------------------------------------------------------------

void TFrm944::Validate() {
  if (ChkMark[1]->Checked() && Line(11) > 0)
    Fail(0, ChkMark[1],
         "Unable to print Form 944.~You have checked the box on line 3, however, line 4e is greater than  0.");
  // An overpayment of up to 0.99 may be printed without a choice; from 1.00 on, one of the two
  // boxes must be marked.
  if (Line(19) > 0.99 && !ChkMark[2]->Checked() && !ChkMark[3]->Checked())
    Fail(679 + TitleRow, ChkMark[2],
         "Unable to print Form 944.~Line 12 shows an overpayment, however, you have notchecked to have it applied to "
         "next return or refunded.");
  // The monthly liability is compared only when the return prints it (line 13, box 5).
  if (ChkMark[5]->Checked() && Line(16) != RoundToPlaces(F944TotalLib->Value(), 2))
    Fail(-1, nullptr, "Unable to print Form 944.~Line 9 does not equal line 13m (Total liability for year).");
  // The date matters only when box 6 is marked, which is also the only case in which Reports
  // prints it.
  if (ChkMark[6]->Checked() && !IsValidDateText(F944EndDate->Text()))
    Fail(LastPosition(), F944EndDate, "Unable to print Form 944.~The final date wages paid is invalid.");
  // The two tests below make the amount and the number go together: 500.00 with a count of 0 is
  // refused, and so is a count of 2 with 0.00.
  const int cobra = TextToInteger(F944COBRANum->Text());
  if (Line(27) > 0 && cobra == 0)
    Fail(922 + TitleRow, F944COBRANum,
         "Unable to print Form 944.~When Line 8e shows an amount, then you must enter a number on Line 8f.");
  if (Line(27) == 0 && cobra > 0)
    Fail(922 + TitleRow, F944Amount[27],
         "Unable to print Form 944.~When Line 8f shows a number, then you must enter an amount on Line 8e.");
  // SaveBoxes stores this too, but printing can come before the form closes, so the current choice
  // is taken over here.
  NoPrintPrepInfoFlag = NoPrintPrepInfo->Checked();
}

std::vector<TFormReport> TFrm944::Reports() {
  const CompanyData& c = CompanyRec;
  std::vector<TFormReport> reports;
  TReportParams p;
  FileCopyParam(p);
  HeaderParams(p);
  // Parameter names equal the control names, so renaming a box means renaming it in the report as
  // well.
  auto mark = [&p, this](int n) { p.Check(QStringLiteral("F944ChkMark%1").arg(n), ChkMark[n]->Checked()); };
  auto amounts = [&p, this](int from, int to) {
    for (int n = from; n <= to; ++n) p.Amount(QStringLiteral("F944Amount%1").arg(n), F944Amount[n]->Value());
  };
  mark(1);
  amounts(1, 15);
  amounts(20, 26);
  p.Text(QStringLiteral("FederalID"), c.FederalID.Get());
  // The number the box shows: the record holds it only from the form's close.
  p.Count(QStringLiteral("F944COBRANum"), TextToInteger(F944COBRANum->Text()));
  amounts(16, 19);
  amounts(27, 35);
  // Box 5 is left out here because it is passed together with the monthly amounts it governs.
  for (int n : {2, 3, 4}) mark(n);
  if (ChkMark[5]->Checked()) {
    mark(5);
    // Months that round to zero or less get no parameter at all, rather than a printed 0.00.
    for (int m = 1; m <= 12; ++m)
      if (RoundToPlaces(F944TaxLib[m]->Value(), 2) > 0)
        p.Text(QStringLiteral("F944TaxLib%1").arg(m), AmountText(F944TaxLib[m]->Value()));
    p.Text(QStringLiteral("F944TotalLib"), AmountText(F944TotalLib->Value()));
  }
  if (ChkMark[6]->Checked()) {
    mark(6);
    p.Text(QStringLiteral("F944EndDate"), F944EndDate->Text());
  }
  amounts(36, 38);
  for (int n = 39; n <= 47; ++n) p.Amount(QStringLiteral("F944_Amount%1").arg(n), F944_Amount[n]->Value());
  DesigneeParams(p);
  SignatureParams(p);
  PreparerParams(p, TPreparerKey::FirmName, QStringLiteral("PrepPrintDate"));
  reports.push_back({QStringLiteral("Form944"), p});
  // The voucher depends on the balance due in box 18 and follows the return in the list, with a
  // parameter set of its own.
  if (VoucherDue(Line(18))) {
    TReportParams v;
    VoucherParams(v, QStringLiteral("F944"), Line(18));
    reports.push_back({QStringLiteral("Form944V"), v});
  }
  return reports;
}

void TFrm944::BtnHelpClick() {
  // Uses the path set by FormShow, so the form must have been shown before help is asked for.
  OpenInstructions(InstructionPath, "The IRS Instructions are not available");
}

} // namespace qx
