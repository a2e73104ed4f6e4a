/*
 * Lays out a scrolling page of daily tax liabilities for the three months of a quarter and keeps
 * its boxes in step with the grids in CompanyRec. BuildPage places the boxes, and the constructor
 * then collects them into TaxLibMonth. Sums are worked out on the record, not on the boxes:
 * leaving a day box saves the boxes, runs SumScheduleB and loads the results back. Validate and
 * Reports read the record too, so they rely on that calculation having run first.
 */
#include "forms/ScheduleB.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmScheduleB* FrmScheduleB = nullptr;

namespace {

const QString FormTitle = QStringLiteral("Schedule B (Form 941)");
// Each month's first row of boxes starts 16 pixels below its top, with rows 21.5 pixels apart. The
// eighth row of month 1 starts at 192 + 16 + 150 = 358 and ends at 376, just clear of the next
// heading at 384.
const int MonthTops[3] = {192, 386, 580};
const int DayColumns[4] = {23, 152, 281, 410};
const int TotalTops[3] = {231, 425, 618};
// The page is laid out 680 pixels wide, its frames reaching 673; the window is wider by the
// room of the scroll bar that the page's height always brings, so the page shows whole across.
constexpr int PageWidth = 680;
constexpr int WindowWidth = PageWidth + 20;

// Returns a pointer into CompanyRec itself, so writing through it changes the record. The month
// must be 1 to 3, as it isn't checked. Slots 0 to 30 are days 1 to 31 and slot 31 is the month's
// total.
double* MonthGrid(int month) {
  double* const months[] = {CompanyRec.TaxLibMonth1, CompanyRec.TaxLibMonth2, CompanyRec.TaxLibMonth3};
  return months[month - 1];
}

} // namespace

TFrmScheduleB::TFrmScheduleB(TComponent* owner) : TTaxForm(owner, FormTitle, QStringLiteral("TFrmScheduleB.RptScheduleB"), 33) {
  SetName("FrmScheduleB");
  SetCaption("Schedule B (Form 941): Report of Tax Liability for Semiweekly Schedule Depositors");
  FrmScheduleB = this;
  ScrollBox->SetBounds(0, 0, WindowWidth, 648);
  BuildPage();
  // BuildPage doesn't keep pointers to the day boxes, so they are collected by name once it has
  // run. For m = 0 the name becomes "TaxLibMonth1_%1": the appended "%1" stays open for the box
  // number, 1 to 32.
  for (int m = 0; m < 3; ++m)
    TaxLibMonth[std::size_t(m)] = BoxArray<TDollarEdit>(QStringLiteral("TaxLibMonth%1_").arg(m + 1) + "%1", 1, 32);
  BtnCalculate = AddFormButton("BtnCalculate", "&Calculate", "", 205, 654, 80, 27);
  BtnPrint = AddFormButton("BtnPrint", "&Print", "", 299, 654, 80, 27);
  BtnClose = AddFormButton("BtnClose", "C&lose", "", 394, 654, 80, 27);
  BtnHelp = AddFormButton("BtnHelp", "?", "Form Help", WindowWidth - 28, 653, 28, 28);
  // Must follow the button assignments, because it hooks the clicks of the buttons it finds.
  FinishCreate(WindowWidth, 684);
}

TFrmScheduleB::~TFrmScheduleB() {
  // If a newer instance has taken over the pointer, it has to stay set for that one.
  if (FrmScheduleB == this) FrmScheduleB = nullptr;
}

void TFrmScheduleB::BuildPage() {
  TScrollBox* page = ScrollBox;
  AddLabel(this, page, "Employer identification number  (EIN)", {8, 10});
  CompanyFederalID = AddFramedLabel(this, page, "CompanyFederalID", {233, 8, 225, 18});
  AddLabel(this, page, "Name", {8, 36});
  CompanyName = AddFramedLabel(this, page, "CompanyName", {233, 34, 225, 18});
  LblCalendarYear = AddLabel(this, page, "", {233, 62});
  LblCalendarYear->SetName("LblCalendarYear");
  AddBlackCaption(this, page, " Report for this Quarter ...", {470, 8, 182, 19});
  const char* const quarters[] = {"1: January, February, March", "2: April, May, June", "3: July, August, September",
                                  "4: October, November, December"};
  const int quarterTops[] = {31, 49, 68, 86};
  for (int q = 0; q < 4; ++q) {
    F941CurQtr[std::size_t(q)] = AddCheckBox(this, page, QStringLiteral("F941CurQtr%1").arg(q + 1), {470, quarterTops[q], 17, 17});
    // The quarter comes from the record when the form is shown, so these boxes are marked computed
    // and aren't watched.
    SetComputed(*F941CurQtr[std::size_t(q)]);
    AddLabel(this, page, quarters[q], {492, quarterTops[q] + 2});
  }
  TLabel* instructions = AddLabel(this, page,
      "Use this schedule to show your TAX LIABILITY for the current quarter; don't use it to show your "
      "deposits.When you file this form with Form 941 or Form 941-SS, don't change change your tax liability by "
      "adjustments reported on any Form 941-X or 944-X. You must fill out this form and attach it to Form 941 or "
      "Form 941-SS if you are a semiweekly schedule depositor or became one because your accumulated tax "
      "liability on any day was $100,000 or more. Write your daily tax liability on the numbered space that "
      "corresponds to the date wage were paid.  See Section 11 in Pub. 15 for details.",
      {8, 114, 655, 74});
  instructions->SetName("LblInstructions");
  instructions->SetAutoSize(false);
  instructions->SetWordWrap(true);
  instructions->SetBounds(8, 114, 655, 74);

  for (int m = 1; m <= 3; ++m) {
    const int top = MonthTops[m - 1];
    AddBoldLabel(this, page, QStringLiteral("Month %1").arg(m), {8, top - 2});
    for (int day = 1; day <= 31; ++day) {
      // Days run down the columns, eight to a column, with seven in the last. Day 20 gives column
      // 2 and row 3, so in month 1 its box stands at left 281 and top 192 + 16 + 64 = 272.
      const int column = (day - 1) / 8, row = (day - 1) % 8;
      const int left = DayColumns[column], boxTop = top + 16 + int(row * 21.5);
      // The day's number stands right-aligned in front of its box, clear of the box before it.
      TLabel* number = AddLabel(this, page, QString::number(day), {left - 20, boxTop + 2});
      number->SetAutoSize(false);
      number->SetAlignment(TAlignment::taRightJustify);
      number->SetBounds(left - 20, boxTop + 2, 16, number->Height());
      WatchBox(*AddAmountBox(this, page, QStringLiteral("TaxLibMonth%1_%2").arg(m).arg(day), {left, boxTop, 107, 18}));
    }
    const int totalTop = TotalTops[m - 1];
    AddFrame(this, page, {538, totalTop - 21, 135, 41});
    AddLabel(this, page, QStringLiteral("Tax liability for month %1").arg(m), {544, totalTop - 18});
    // Box 32 is the month's total. Unlike the day boxes it isn't watched, so leaving it starts no
    // calculation.
    SetComputed(*AddAmountBox(this, page, QStringLiteral("TaxLibMonth%1_32").arg(m), {544, totalTop, 107, 18}));
  }
  AddLabel(this, page, "Fill in your total liability for the quarter (Month 1 + Month 2 + Month 3) ", {8, 772});
  AddLabel(this, page, "\u2192", {420, 770});
  AddLabel(this, page, "Total must equal line 12 on Form 941 or Form 941-SS).", {8, 790});
  AddFrame(this, page, {538, 780, 135, 30});
  // The caption is wider than its frame: it stands above it, ending at the frame's edge.
  TLabel* quarterCaption = AddLabel(this, page, "Total liability for the quarter", {473, 763, 200, 16});
  quarterCaption->SetAutoSize(false);
  quarterCaption->SetAlignment(TAlignment::taRightJustify);
  quarterCaption->SetBounds(473, 763, 200, 16);
  TaxLibQtr = AddAmountBox(this, page, "TaxLibQtr", {544, 786, 107, 18});
  SetComputed(*TaxLibQtr);
  AddLabel(this, page, "", {8, 812}); // room below the last box
}

bool TFrmScheduleB::IsFramed(TWinControl& control) const {
  return dynamic_cast<TDollarEdit*>(&control) || dynamic_cast<TCheckBoxEdit*>(&control);
}

// Ctrl+Home and Ctrl+End move the focus to these two. The last one is day 31, as index 32 is the
// computed total.
TWinControl* TFrmScheduleB::FirstBox() const { return TaxLibMonth[0][1]; }
TWinControl* TFrmScheduleB::LastBox() const { return TaxLibMonth[2][31]; }

void TFrmScheduleB::FormShow() {
  ScrollTo(0);
  BindProject();
  // Totals appear as the record holds them; showing the form doesn't sum them again.
  ScheduleBRecordToForm(*this);
  CompanyFederalID->SetCaption(CompanyRec.FederalID.Get());
  CompanyName->SetCaption(DoubleAmpersands(CompanyRec.Name.Get()));
  LblCalendarYear->SetCaption("Calendar Year: 2021");
  ScrollTo(0);
  // A CurrentQuarter of 2 checks the second box and clears the others. With 0 all four stay clear,
  // and Validate then refuses to print.
  for (int q = 1; q <= 4; ++q) F941CurQtr[std::size_t(q - 1)]->SetChecked(CompanyRec.CurrentQuarter == q);
  BtnPrint->SetEnabled(CompanyRec.PayrollPosted);
}

// Needs no open window, since it works on the record alone. The totals are zeroed first, so
// repeated runs give the same result. Days of 100 and 50 in month 1 and 200 in month 2 give month
// totals of 150, 200 and 0, and 350 for the quarter.
void TFrmScheduleB::SumScheduleB() {
  CompanyData& c = CompanyRec;
  c.TaxLibQtr = 0;
  for (int m = 1; m <= 3; ++m) {
    double* grid = MonthGrid(m);
    grid[31] = 0;
    for (int day = 0; day < 31; ++day) grid[31] += grid[day];
    c.TaxLibQtr += grid[31];
  }
}

void TFrmScheduleB::SaveBoxes() { ScheduleBFormToRecord(*this); }
void TFrmScheduleB::LoadBoxes() { ScheduleBRecordToForm(*this); }

// Day 1 of month 1 brings back the top of the page and day 2 of month 3 shows its end. Entering
// another box leaves the scroll position alone.
void TFrmScheduleB::BoxEntered(TWinControl& box) {
  if (&box == TaxLibMonth[0][1]) ScrollTo(0);
  else if (&box == TaxLibMonth[2][2]) ScrollTo(LastPosition());
}

// BtnPrintClick calls this right after calculating, so the totals are current. Fail throws, so the
// first check that doesn't hold stops the printing before the dialog opens. The -1 and null
// arguments leave page and focus where they are.
void TFrmScheduleB::Validate() {
  const CompanyData& c = CompanyRec;
  if (c.CurrentQuarter == 0)
    Fail(-1, nullptr,
         "Unable to print Schedule B.~None of the \"Report for this Quarter\" boxes have been checked.");
  // Sums of doubles can differ in their last binary digits, so both sides are rounded to cents:
  // 0.1 + 0.2 would otherwise not equal 0.3.
  if (RoundToPlaces(c.TaxLibQtr, 2) != RoundToPlaces(c.F941Amount[18], 2))
    Fail(-1, nullptr, "Unable to print Schedule B.~Total liability for the quarter does~not equal line 12 on Form 941.");
}

void TFrmScheduleB::ApplyPrintSettings() { SetPrintSettings(44, 511); }

std::vector<TFormReport> TFrmScheduleB::Reports() {
  const CompanyData& c = CompanyRec;
  TFormReport r{QStringLiteral("ScheduleB"), {}};
  TReportParams& p = r.Params;
  FileCopyParam(p);
  EinAndNameParams(p);
  const QString year = QStringLiteral("2021");
  // The year goes out one digit to a parameter: CalYear1 gets "2" and CalYear4 gets "1".
  for (int i = 1; i <= 4; ++i) p.Text(QStringLiteral("CalYear%1").arg(i), year.mid(i - 1, 1));
  for (int q = 1; q <= 4; ++q) p.Check(QStringLiteral("F941CurQtr%1").arg(q), c.CurrentQuarter == q);
  // Number 32 reads slot 31, so each month's total goes out in the same loop as its days.
  for (int m = 1; m <= 3; ++m)
    for (int day = 1; day <= 32; ++day)
      p.Amount(QStringLiteral("TaxLibMonth%1_%2").arg(m).arg(day), MonthGrid(m)[day - 1]);
  p.Amount(QStringLiteral("TaxLibQtr"), c.TaxLibQtr);
  return {r};
}

void TFrmScheduleB::BtnHelpClick() { Application->HelpContext(HelpContext); }

} // namespace qx
