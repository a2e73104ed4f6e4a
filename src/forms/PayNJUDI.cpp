/*
 * Computes and prints New Jersey's quarterly NJ-927 worksheet and WR-30 wage list, and can copy
 * year-to-date amounts into the employees' W-2 box 14. The constructor builds the worksheet boxes
 * first and then one WR-30 row per New Jersey employee paid in the quarter, whose totals seed
 * those boxes; each show fills in the company's figures. The boxes themselves hold the working
 * state: leaving one runs CalcWorksheet, which reads the inputs and rewrites the computed boxes.
 * Printing recalculates, validates and then starts the report, whose print event sends the box
 * contents to the report project as named parameters.
 */
#include "forms/PayNJUDI.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/EnterAsTab.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Exception.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"
#include "reports/ReportForms.h"

#include <algorithm>

namespace qx {

// Points to the form constructed last; the constructor sets it and the destructor clears it.
TFrmNJUDI* FrmNJUDI = nullptr;

namespace {

// The 2021 worksheet.
const QString MaxTaxableEmployerWages = QStringLiteral("$36,200.00");
const QString MaxTaxableWorkerWages = QStringLiteral("$138,200.00");
// The two rates ending without Percent are fractions, applied to wages as they stand.
// WorkerUIRatePercent is in percent because it is added to the company's percentage before the sum
// is divided by 100.
constexpr double WorkerDIRate = 0.0047;
constexpr double FLIRateValue = 0.0028;
constexpr double WorkerUIRatePercent = 0.425;
// Indexed by quarter minus one; the fourth quarter falls due in the following year.
const char* const DueDates[4] = {"04/30/2021", "07/30/2021", "10/30/2021", "01/30/2022"};
// Also the highest number in the row parameters of a WR-30 page, SSN1 to SSN40 and their
// companions.
constexpr int RowsPerWR30Page = 40;
// One pixel less than the 20 pixel height of the row boxes, so neighbouring rows overlap by their
// border line.
constexpr int RowHeight = 19;
// The picture prints each box of the worksheet at the box's place and width, 15 pixels high,
// with its lines on its first and its last pixel: a box covers its printed box, lines
// included, one pixel wider than the width given it and 16 high.
constexpr int BoxHeight = 16;
constexpr int PastRightLine = 1;
// A list of this many rows or fewer fits its area: it does not scroll.
constexpr int RowsShownAtOnce = 6;

// The number from 1 that employee records hold in StateRecNum. The company's per-state arrays
// start at 0, so they are read with this number minus one.
int NJ() { return StateCodeIndex(QStringLiteral("NJ")) + 1; }
// Gives 1234.5 as "1,234.50", while Rate gives 0.0047 as "0.004700".
QString Money(double value) { return FormatFloat(QStringLiteral(",0.00"), value); }
QString Rate(double value) { return FormatFloat(QStringLiteral("0.000000"), value); }

} // namespace

TFrmNJUDI::TFrmNJUDI(TComponent* owner) : TForm(owner) {
  SetName("FrmNJUDI");
  SetCaption("NJ State Employer's Quarterly Reports Forms NJ-927 and WR-30 Worksheets ");
  FrmNJUDI = this;
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  // The form gets key presses before the focused box does, which FormKeyDown needs to turn arrow
  // and page keys into scrolling.
  KeyPreview = true;
  HelpContext = 51;
  // BuildWR30 writes the quarter's totals into worksheet boxes, so BuildWorksheet has to run
  // first. The WR-30 rows are made only here: showing the same form again does not read the
  // employees anew.
  BuildWorksheet();
  BuildWR30();
  BuildButtons();
  RptNJUDI = new TRvSystem(this);
  RptNJUDI->SetName("RptNJUDI");
  ConfigureReportComponent(*RptNJUDI, QStringLiteral("TFrmNJUDI.RptNJUDI"));
  RptNJUDI->OnPrint = [this](TComponent* sender) { RptNJUDIPrint(*static_cast<TBaseReport*>(sender)); };
  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = true;
  EnterAsTab->SetParentForm(this);
  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnMouseWheelDown = [this](TForm*, TShiftState, bool& handled) { WheelTurned(true, handled); };
  OnMouseWheelUp = [this](TForm*, TShiftState, bool& handled) { WheelTurned(false, handled); };
  // Both areas are fitted once all their controls exist, and scaling comes last so that it reaches
  // every control. Positions in the build methods are therefore unscaled.
  ScrollBox1->FitContents();
  ScrollBox2->FitContents();
  ScaleForm(*this, 731, 708, ScalingPct);
}

TFrmNJUDI::~TFrmNJUDI() {
  // The WR-30 rows go with their area in one go: Qt then drops each of the many row widgets
  // without looking it up among its siblings, where one at a time costs time squared. The
  // row controls left behind hold no widget and are no longer worked on.
  SSN.clear();
  EmpName.clear();
  WagesPaid.clear();
  BaseWeeks.clear();
  // ScrollBox may still point to the area about to be deleted, and would dangle.
  if (ScrollBox == ScrollBox2) ScrollBox = nullptr;
  delete ScrollBox2;
  ScrollBox2 = nullptr;
  // Another form constructed since may have taken the global pointer, which then has to stay.
  if (FrmNJUDI == this) FrmNJUDI = nullptr;
}

// ---- Building ---------------------------------------------------------------------------

void TFrmNJUDI::WatchBox(TWinControl& box) {
  // Gives a box its focus behaviour: highlight, choice of the active scroll area and recalculation
  // on leaving. The handlers compare addresses when they run, not when they are set, so it does
  // not matter that GITPaid and PrivatePlanDI are assigned only after this call.
  box.OnEnter = [this, &box](TComponent*) {
    // Entering a box enters its area.
    if (box.Parent() == ScrollBox1) ScrollBox = ScrollBox1;
    else if (box.Parent() == ScrollBox2) ScrollBox = ScrollBox2;
    // One field serves all boxes because only one has the focus at a time: its exit restores the
    // colour before the next box saves its own.
    OldColor = box.Color();
    box.SetColor(QColor(0, 255, 255));
    // These two input boxes pull the page to its top or bottom, so that tabbing onto them also
    // shows the lines around them.
    if (&box == GITPaid) ScrollArea(*ScrollBox1, 0);
    if (&box == PrivatePlanDI) ScrollArea(*ScrollBox1, TControlScrollBar(*ScrollBox1, TScrollBarKind::sbVertical).Range());
  };
  box.OnExit = [this, &box](TComponent*) {
    box.SetColor(OldColor);
    // The second run settles Payment under plan "P" or "N".
    CalcWorksheet();
    CalcWorksheet();
  };
}

// Lays the boxes of the NJ-927 over a picture of the form, in the pixel coordinates of that
// picture. The picture is added first so that the labels and boxes added later lie on top of it.
void TFrmNJUDI::BuildWorksheet() {
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->SetName("ScrollBox1");
  ScrollBox1->SetParent(this);
  ScrollBox1->SetColor(Qt::white);
  ScrollBox1->SetBounds(0, 0, 731, 493);
  ScrollBox1->TabStop = false;
  TWinControl* p = ScrollBox1;
  AddPagePicture(this, p, "Form_NJ_927", "FNJ927P1.png", {0, 0, 710, 936});
  auto label = [&](const char* name, int left, int top, const char* font = nullptr, int size = 0) {
    TLabel* l = AddLabel(this, p, "", {left, top});
    l->SetName(name);
    // An ampersand in a company name would otherwise be taken as a shortcut mark and not shown.
    l->ShowAccelChar = false;
    if (font) {
      TFont f = l->Font();
      f.Name = QString::fromLatin1(font);
      f.Size = size;
      l->SetFont(f);
    }
    return l;
  };
  LblStateID = label("LblStateID", 122, 68, "Tahoma", 10);
  LblCompName = label("LblCompName", 122, 90);
  LblQuarterEnding = label("LblQuarterEnding", 142, 129);
  LblQtrYear = label("LblQtrYear", 575, 68);
  LblReportDue = label("LblReportDue", 575, 129);
  label("LblMaxTaxableEmployerWages", 361, 518, "Arial", 10)->SetCaption(MaxTaxableEmployerWages);
  label("LblMaxTaxableWorkerWages", 327, 536, "Arial", 10)->SetCaption(MaxTaxableWorkerWages);

  // Makes one amount box. A box that is not an input is marked computed, but it is watched all the
  // same, so leaving it also recalculates. A width of 100 becomes 101 to cover the right line of
  // the printed box.
  auto money = [&](const char* name, int left, int top, bool input, int width = 100) {
    TDollarEdit* box = AddAmountBox(this, p, name, {left, top, width + PastRightLine, BoxHeight});
    box->MinusKey = false;
    if (!input) SetComputed(*box);
    WatchBox(*box);
    return box;
  };
  auto rate = [&](const char* name, int top) {
    TDollarEdit* box = money(name, 466, top, false, 50);
    // A rate is a fraction below one and needs six decimals: 0.425 percent is 0.004250.
    box->SetCentDigits(6);
    box->SetDollarDigits(1);
    return box;
  };
  auto filter = [&](const char* name, const char* chars, int maxLength, int left, int top, int width, bool input) {
    TFilterEdit* box =
        AddTextBox(this, p, name, QString::fromLatin1(chars), maxLength, {left, top, width + PastRightLine, BoxHeight});
    box->SetAlignment(TAlignment::taCenter);
    if (!input) SetComputed(*box);
    WatchBox(*box);
    return box;
  };
  GITMonth1 = money("GITMonth1", 318, 215, true);
  GITMonth2 = money("GITMonth2", 455, 215, true);
  GITMonth3 = money("GITMonth3", 594, 215, true);
  // Monthly amounts may be negative, unlike the other amounts, for which the minus key is off.
  for (TDollarEdit* month : {GITMonth1, GITMonth2, GITMonth3}) month->MinusKey = true;
  GITWages = money("GITWages", 594, 270, false);
  TotalGIT = money("TotalGIT", 594, 288, false);
  GITPaid = money("GITPaid", 594, 307, true);
  GITBalDue = money("GITBalDue", 594, 325, false);
  Refund = AddCheckBox(this, p, "Refund", {423, 343, 15 + PastRightLine, BoxHeight});
  Credit = AddCheckBox(this, p, "Credit", {487, 343, 15 + PastRightLine, BoxHeight});
  for (TCheckBoxEdit* box : {Refund, Credit}) {
    box->SetCursor(TCursor::crHandPoint);
    WatchBox(*box);
    // The pointer is captured by value because the loop variable is gone when the event comes.
    box->OnChange = [this, box](TComponent*) { CheckBoxChange(*box); };
  }
  GITOverPaid = money("GITOverPaid", 594, 344, false);
  GITPayment = money("GITPayment", 594, 362, true);
  Month1 = filter("Month1", "[0..9]", 5, 288, 471, 135, true);
  Month2 = filter("Month2", "[0..9]", 5, 426, 471, 135, true);
  Month3 = filter("Month3", "[0..9]", 5, 564, 471, 135, true);
  GrossWages = money("GrossWages", 594, 500, false);
  ExcessEmployerWages = money("ExcessEmployerWages", 594, 519, false);
  ExcessWorkerWages = money("ExcessWorkerWages", 594, 537, false);
  TaxableWagesUIWF = money("TaxableWagesUIWF", 594, 556, false);
  DIPlanEmployer = filter("DIPlanEmployer", "[P,S,C,N,p,s,c,n]", 1, 466, 572, 50, true);
  // CalcWorksheet copies this letter to DIPlanWorker and the print sends it to the form, so both
  // get a capital.
  DIPlanEmployer->SetCharCase(TEditCharCase::ecUpperCase);
  TaxableWagesDIEmployer = money("TaxableWagesDIEmployer", 594, 574, false);
  DIPlanWorker = filter("DIPlanWorker", "[P,S,C]", 1, 466, 591, 50, false);
  TaxableWagesDIWorker = money("TaxableWagesDIWorker", 594, 593, false);
  FLIPlan = filter("FLIPlan", "[P,S,C]", 1, 466, 609, 50, false);
  TaxableWagesFLI = money("TaxableWagesFLI", 594, 611, false);
  UIRate = rate("UIRate", 631);
  UITax = money("UITax", 594, 629, false);
  DIEmployerRate = rate("DIEmployerRate", 650);
  DIEmployerTax = money("DIEmployerTax", 594, 648, false);
  DIWorkerRate = rate("DIWorkerRate", 668);
  DIWorkerTax = money("DIWorkerTax", 594, 666, false);
  DIWorkerTax->SetDollarDigits(8);
  FLIRate = rate("FLIRate", 687);
  FLITax = money("FLITax", 594, 685, false);
  Payments = money("Payments", 594, 703, true);
  BalanceDue = money("BalanceDue", 594, 722, false);
  Payment = money("Payment", 594, 740, true);
  PrivatePlanDI = filter("PrivatePlanDI", "[0..9]", 5, 564, 793, 135, true);
  PrivatePlanFLI = filter("PrivatePlanFLI", "[0..9]", 5, 564, 821, 135, false);
  for (TFilterEdit* plan : {PrivatePlanDI, PrivatePlanFLI}) {
    TFont arial = plan->Font();
    arial.Name = QStringLiteral("Arial");
    plan->SetFont(arial);
  }
  BalanceDue1 = money("BalanceDue1", 319, 901, false);
  BalanceDue2 = money("BalanceDue2", 456, 901, false);
  GrandTotal1 = money("GrandTotal1", 594, 901, false);
  AmountToPay1 = money("AmountToPay1", 319, 920, false);
  AmountToPay2 = money("AmountToPay2", 456, 920, false);
  GrandTotal2 = money("GrandTotal2", 594, 920, false);
}

void TFrmNJUDI::BuildWR30() {
  TLabel* title = AddLabel(this, this, "Wage Report (WR-30)", {0, 505});
  TFont bold = title->Font();
  bold.Name = QStringLiteral("Arial");
  bold.Size = 9;
  bold.Bold = true;
  title->SetFont(bold);
  title->SetAutoSize(false);
  title->SetAlignment(TAlignment::taCenter);
  title->SetBounds(0, 505, 731, 16);
  auto* heads = new TPanel(this);
  heads->SetName("Panel1");
  heads->SetParent(this);
  heads->SetBounds(0, 526, 731, 24);
  heads->SetColor(Qt::white);
  heads->SetCaption(QString());
  heads->Tag = 9999;
  const struct {
    const char* Caption;
    int Left, Width;
  } columns[] = {{"SOCIAL SECURITY #", 0, 150}, {"NAME", 150, 310}, {"WAGES PAID", 460, 150}, {"BASE WEEKS", 610, 99}};
  for (const auto& c : columns) {
    TLabel* head = AddLabel(this, heads, c.Caption, {c.Left, 5});
    head->SetAutoSize(false);
    head->SetAlignment(TAlignment::taCenter);
    head->SetBounds(c.Left, 5, c.Width, 14);
  }
  ScrollBox2 = new TScrollBox(this);
  ScrollBox2->SetName("ScrollBox2");
  ScrollBox2->SetParent(this);
  ScrollBox2->SetColor(Qt::white);
  ScrollBox2->SetBounds(0, 550, 731, 120);
  ScrollBox2->TabStop = false;

  // The quarter's rows, in name order, for the New Jersey employees paid in the quarter.
  const CompanyData& c = CompanyRec;
  // The four row lists have one slot per employee record, in name order, and a slot stays null
  // when that employee gets no row. Code that walks them must test for null.
  CachedRecords = EmployeeFileRecordCount();
  SSN.assign(std::size_t(CachedRecords), nullptr);
  EmpName.assign(std::size_t(CachedRecords), nullptr);
  WagesPaid.assign(std::size_t(CachedRecords), nullptr);
  BaseWeeks.assign(std::size_t(CachedRecords), nullptr);
  // Without employees the lists are empty and the totals are not set; the loops over the rows then
  // simply find nothing.
  if (!FrmDataModule || CachedRecords == 0) return;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  RecIndexDirty = true; // rebuilt: the name order of this moment
  BuildRecordIndex();
  employees.PushRec();
  const int nj = NJ();
  const int qtd = 2;
  double stateWages = 0, uiWages = 0, diEmployerWages = 0, diWorkerWages = 0, contributions = 0;
  int row = 0;
  const int count = std::min(int(RecIndex.size()), CachedRecords);
  for (int i = 0; i < count; ++i) {
    // Index counts from 0 and record numbers from 1.
    employees.SetCurrentRecord(RecIndex[std::size_t(i)].Index + 1);
    employees.GetRec();
    EmployeeData& e = EmployeeRec;
    // Leaves out employees without gross wages in the quarter and those of other states. Their
    // slots stay null, and the row number does not advance, so the list shows no gaps.
    if (e.GrossWages[qtd] == 0 || e.StateRecNum != nj) continue;
    RecalcEmployeeTotals(2);
    AddRow(i, ++row);
    // Wages paid are gross less fringe benefits, plus tips when IncludeTips is off, less each user
    // pay flagged exempt. Gross 5,000 with fringe 200, tips 300 to be added and an exempt pay of
    // 100 gives 5,000 - 200 + 300 - 100 = 5,000.
    double wages = e.GrossWages[qtd] - e.FringeBen[qtd];
    if (!c.IncludeTips) wages += e.Tips[qtd];
    const AmountItem* user[5] = {&e.UserPay1, &e.UserPay2, &e.UserPay3, &e.UserPay4, &e.UserPay5};
    for (int k = 0; k < 5; ++k)
      if (e.UserTaxExemp[k]) wages -= (*user[k])[qtd];
    const std::size_t n = std::size_t(i);
    SSN[n]->SetText(e.SocSecNum.Get());
    EmpName[n]->SetText(" " + e.LastName.Get().toUpper() + " " + e.Suffix.Get().toUpper() + " " +
                        e.FirstName.Get().toUpper());
    WagesPaid[n]->SetValue(wages);
    // Filling the box must not run the check in BaseWeeksChange, which AddRow has already
    // attached.
    Detached = true;
    // More than 14 weeks are entered as 14, the most BaseWeeksChange accepts, and fewer get two
    // digits: 6 becomes "06".
    BaseWeeks[n]->SetText(e.WeeksWorked > 14 ? QStringLiteral("14")
                                             : QStringLiteral("%1").arg(e.WeeksWorked, 2, 10, QLatin1Char('0')));
    Detached = false;
    stateWages += e.StateEarning[qtd];
    uiWages += e.UnempEarning[qtd];
    diEmployerWages += e.DICompWages[qtd];
    diWorkerWages += e.DisbEarnings[qtd];
    contributions += e.UnempTax[qtd] + e.UnempLib[qtd] + e.DisbTax[qtd] + e.DisbLib[qtd];
  }
  employees.PopRec();
  GITWages->SetValue(stateWages);
  TaxableWagesUIWF->SetValue(uiWages);
  TaxableWagesDIEmployer->SetValue(diEmployerWages);
  TaxableWagesDIWorker->SetValue(diWorkerWages);
  // Kept apart from the boxes because plans "P" and "N" set those to zero, and a return to plan
  // "S" has to bring the totals back.
  DIEmployerWagesTotal = diEmployerWages;
  DIWorkerWagesTotal = diWorkerWages;
  // Starts the payment at the quarter's unemployment and disability taxes and liabilities over all
  // listed employees. Plan "S" leaves this figure alone in CalcWorksheet.
  Payment->SetValue(contributions);
}

// entry is the slot in the row lists and row the place on screen, from 1. They part as soon as an
// employee is skipped: if slots 0 and 3 are shown, they are rows 1 and 2, at tops 1 and 20.
void TFrmNJUDI::AddRow(int entry, int row) {
  TWinControl* p = ScrollBox2;
  const int top = 1 + RowHeight * (row - 1);
  const std::size_t n = std::size_t(entry);
  TFont tahoma9 = Font();
  tahoma9.Size = 9;
  SSN[n] = AddTextBox(this, p, QString(), QStringLiteral("[]"), 0, {0, top, 150, 20});
  SSN[n]->SetAlignment(TAlignment::taCenter);
  EmpName[n] = AddTextBox(this, p, QString(), QStringLiteral("[]"), 0, {150, top, 310, 20});
  for (TFilterEdit* shown : {SSN[n], EmpName[n]}) {
    SetComputed(*shown);
    shown->SetFont(tahoma9);
  }
  WagesPaid[n] = AddAmountBox(this, p, QString(), {460, top, 150, 20});
  WagesPaid[n]->MinusKey = false;
  WagesPaid[n]->SetFont(tahoma9);
  BaseWeeks[n] = AddTextBox(this, p, QString(), QStringLiteral("[0..9]"), 2, {610, top, 99, 20});
  BaseWeeks[n]->SetAlignment(TAlignment::taCenter);
  BaseWeeks[n]->SetFont(tahoma9);
  // The handler keeps this pointer to the box itself, not a reference into the list.
  TFilterEdit* weeks = BaseWeeks[n];
  weeks->OnChange = [this, weeks](TComponent*) { BaseWeeksChange(*weeks); };
  WatchBox(*WagesPaid[n]);
  WatchBox(*weeks);
}

void TFrmNJUDI::BuildButtons() {
  BtnCalculate = AddButton(this, this, "BtnCalculate", "&Calculate", {235, 684, 80, 23});
  BtnPrint = AddButton(this, this, "BtnPrint", "&Print", {325, 684, 80, 23});
  BtnClose = AddButton(this, this, "BtnClose", "C&lose", {415, 684, 80, 23});
  BtnHelp = AddButton(this, this, "BtnHelp", "?", {702, 679, 28, 28});
  BtnHelp->SetHint("Form Help");
  ChkMaskSSN = AddCheck(this, this, "ChkMaskSSN", "&Mask SSNs on printed report", {0, 689, 200, 17});
  BtnCalculate->OnClick = [this](TComponent*) { CalcWorksheet(); };
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  BtnClose->OnClick = [this](TComponent*) { Close(); };
  BtnHelp->OnClick = [](TComponent*) { Application->HelpContext(51); };
  PopupMenu = new TPopupMenu(this);
  PopMenuItem = new TMenuItem(this);
  // The doubled ampersand shows as a single one.
  PopMenuItem->SetCaption("Transfer UI/WF/SWF,  DI && FLI Data to Form W-2");
  PopMenuItem->OnClick = [this](TComponent*) { PopMenuItemClick(); };
  PopupMenu->Add(PopMenuItem);
  PopupMenu->AttachTo(*this);
}

// ---- Showing, computing, closing ----------------------------------------------------------

void TFrmNJUDI::FormShow() {
  const CompanyData& c = CompanyRec;
  // The project is set to print through this form's report component before any print can be
  // started from here.
  TaxFormProject().SetEngine(RptNJUDI);
  ScrollArea(*ScrollBox1, 0);
  const int nj = NJ();
  LblStateID->SetCaption(c.StateID2[nj - 1].Get());
  LblCompName->SetCaption(c.Name.Get().toUpper());
  LblQuarterEnding->SetCaption(c.QuarterEndDate.Get());
  LblQtrYear->SetCaption(QString::number(c.CurrentQuarter) + "/" + "2021");
  // A quarter outside 1 to 4 would index past the dates, so the label is then left as it is.
  if (c.CurrentQuarter >= 1 && c.CurrentQuarter <= 4) LblReportDue->SetCaption(DueDates[c.CurrentQuarter - 1]);
  GITMonth1->SetValue(c.StateTaxMonth[0]);
  GITMonth2->SetValue(c.StateTaxMonth[1]);
  GITMonth3->SetValue(c.StateTaxMonth[2]);
  Month1->SetText(QString::number(c.EmpCountMonth[0]));
  Month2->SetText(QString::number(c.EmpCountMonth[1]));
  Month3->SetText(QString::number(c.EmpCountMonth[2]));
  // Every show starts from the state plan, and this must come before CalcWorksheet, which takes
  // the disability rates from the plan letter.
  DIPlanEmployer->SetText("S");
  DIPlanWorker->SetText("S");
  FLIPlan->SetText("S");
  // The company's rate and the worker's are both percentages: 2.8 + 0.425 = 3.225 percent, shown
  // as 0.032250. CalcWorksheet only reads this box, so it has to be set before the call below.
  UIRate->SetValue((c.UnempTaxRate[nj - 1] + WorkerUIRatePercent) / 100);
  CalcWorksheet();
  ChkMaskSSN->SetChecked(W2MaskSSN);
}

// The mask choice is shared through W2MaskSSN, which FormShow loads into the check box.
void TFrmNJUDI::FormClose() { W2MaskSSN = ChkMaskSSN->Checked(); }

// Recomputes the worksheet from top to bottom out of the boxes' present values. Some lines read a
// box that is set further down, so one run can still use the previous value; leaving a box
// therefore runs it twice. A new computed line belongs after the boxes it reads.
void TFrmNJUDI::CalcWorksheet() {
  double gross = 0;
  int withWages = 0;
  for (TDollarEdit* wages : WagesPaid) {
    if (!wages) continue;
    gross += wages->Value();
    // Counts a row only if its wages are not zero to the cent: 0.004 does not count. The WR-30
    // print uses the same test, and its page count and stopping point rely on both agreeing.
    if (RoundToPlaces(wages->Value(), 2) != 0) ++withWages;
  }
  WR30EmployeeCount = withWages;
  GrossWages->SetValue(gross);

  const double totalGIT = GITMonth1->Value() + GITMonth2->Value() + GITMonth3->Value();
  TotalGIT->SetValue(totalGIT);
  // Either the balance due or the overpayment is above zero, never both. Months of 400, 300 and
  // 300 against 1,200 paid give an overpayment of 200 and a balance of 0.
  if (totalGIT >= GITPaid->Value()) {
    GITBalDue->SetValue(totalGIT - GITPaid->Value());
    GITOverPaid->SetValue(0);
    // Clearing the boxes here is no choice by the user, so CheckBoxChange has to stay out of it.
    Detached = true;
    Refund->SetChecked(false);
    Credit->SetChecked(false);
    Detached = false;
  } else {
    GITOverPaid->SetValue(GITPaid->Value() - totalGIT);
    GITBalDue->SetValue(0);
  }
  // Refund and Credit can be changed only while there is an overpayment to dispose of.
  const bool noOverpayment = GITOverPaid->Value() == 0;
  Refund->SetReadOnly(noOverpayment);
  Credit->SetReadOnly(noOverpayment);
  GITPayment->SetValue(GITBalDue->Value());

  ExcessEmployerWages->SetValue(gross - TaxableWagesUIWF->Value());
  ExcessWorkerWages->SetValue(gross - TaxableWagesDIWorker->Value());
  const int nj = NJ();
  // IndexOfText counts from 1, so case 1 is "S", 2 is "P" and 3 is "N". Any other text takes the
  // default and leaves rates and taxable wages as they were.
  switch (IndexOfText(DIPlanEmployer->Text(), {"S", "P", "N"})) {
  case 1:
    DIEmployerRate->SetValue(CompanyRec.DisbTaxRate[nj - 1] / 100);
    DIWorkerRate->SetValue(WorkerDIRate);
    TaxableWagesDIEmployer->SetValue(DIEmployerWagesTotal);
    TaxableWagesDIWorker->SetValue(DIWorkerWagesTotal);
    break;
  case 2:
  case 3:
    DIEmployerRate->SetValue(0);
    DIWorkerRate->SetValue(0);
    ExcessWorkerWages->SetValue(0);
    TaxableWagesDIEmployer->SetValue(0);
    TaxableWagesDIWorker->SetValue(0);
    // BalanceDue is computed further down, so this takes the figure of the run before.
    Payment->SetValue(BalanceDue->Value());
    break;
  default:
    break;
  }
  // Each contribution is exact to the cent, half a cent up, as the checks' own are: the
  // lines summed from them then add up as shown and printed.
  const auto contribution = [](const TDollarEdit* wages, const TDollarEdit* rate) {
    // Wages of 1,234.50 at 0.0028 give 3.4566, which becomes 3.46.
    return RoundProductToPlaces(wages->Value(), rate->Value(), 2);
  };
  UITax->SetValue(contribution(TaxableWagesUIWF, UIRate));
  DIEmployerTax->SetValue(contribution(TaxableWagesDIEmployer, DIEmployerRate));
  DIWorkerTax->SetValue(contribution(TaxableWagesDIWorker, DIWorkerRate));
  FLIRate->SetValue(FLIRateValue);
  // Family leave insurance is figured under every plan, so its wages come from the kept total and
  // not from the worker box, which plans "P" and "N" set to zero.
  TaxableWagesFLI->SetValue(DIWorkerWagesTotal);
  // Under plans "P" and "N" the excess was just set to zero and is filled here from the family
  // leave wages instead.
  if (ExcessWorkerWages->Value() == 0) ExcessWorkerWages->SetValue(gross - TaxableWagesFLI->Value());
  FLITax->SetValue(contribution(TaxableWagesFLI, FLIRate));
  const double contributions = UITax->Value() + DIEmployerTax->Value() + DIWorkerTax->Value() + FLITax->Value();
  // Payments above the contributions give a balance of zero, not a negative one: 500 paid against
  // 420 shows 0.
  BalanceDue->SetValue(Payments->Value() < contributions ? contributions - Payments->Value() : 0);
  // The count of workers under a private plan has no meaning under the state plan, so it is
  // emptied.
  if (IndexOfText(DIPlanEmployer->Text(), {"S"}) == 1) PrivatePlanDI->SetText(QString());
  DIPlanWorker->SetText(DIPlanEmployer->Text());
  BalanceDue1->SetValue(GITBalDue->Value());
  BalanceDue2->SetValue(BalanceDue->Value());
  AmountToPay1->SetValue(GITPayment->Value());
  AmountToPay2->SetValue(Payment->Value());
  GrandTotal1->SetValue(GITBalDue->Value() + BalanceDue->Value());
  GrandTotal2->SetValue(GITPayment->Value() + Payment->Value());
  // Printing needs state wages in the quarter and a posted payroll; this is tested again at each
  // calculation.
  BtnPrint->SetEnabled(GITWages->Value() != 0 && CompanyRec.PayrollPosted);
}

// Makes Refund and Credit exclude each other while still allowing both to be off. The new state is
// read before both are cleared and then put back: checking Credit clears Refund, and unchecking
// Credit leaves neither. Detached stops the changes made here from calling this method again.
void TFrmNJUDI::CheckBoxChange(TCheckBoxEdit& changed) {
  if (Detached) return;
  const bool state = changed.Checked();
  Detached = true;
  Refund->SetChecked(false);
  Credit->SetChecked(false);
  changed.SetChecked(state);
  Detached = false;
}

void TFrmNJUDI::BaseWeeksChange(TFilterEdit& box) {
  // The box takes two digits, so anything from 15 to 99 can be typed and is brought back to 14
  // after the message.
  if (Detached || TextToInteger(box.Text()) <= 14) return;
  ShowAppMessage("Base Weeks cannot exceed 14", Application->Title, MB_ICONSTOP);
  Detached = true;
  box.SetText("14");
  Detached = false;
}

// ---- Scrolling ----------------------------------------------------------------------------

void TFrmNJUDI::ScrollArea(TScrollBox& area, int position) {
  TControlScrollBar bar(area, TScrollBarKind::sbVertical);
  // Callers may pass a position beyond either end, such as Range() for the bottom or a negative
  // one after a step up. The inner max keeps the upper limit from falling below 0, which
  // std::clamp does not allow.
  bar.SetPosition(std::clamp(position, 0, std::max(0, bar.Range() - 1)));
}

// False until a box in one of the areas has been entered, since ScrollBox is null before that. The
// limit is compared with the number of employee records.
bool TFrmNJUDI::ActiveAreaScrolls() const {
  return ScrollBox == ScrollBox1 || (ScrollBox == ScrollBox2 && CachedRecords > RowsShownAtOnce);
}

void TFrmNJUDI::WheelTurned(bool down, bool& handled) {
  // Set before the test, so the wheel is used up here even when nothing scrolls.
  handled = true;
  if (!ActiveAreaScrolls()) return;
  TControlScrollBar bar(*ScrollBox, TScrollBarKind::sbVertical);
  ScrollArea(*ScrollBox, bar.Position() + (down ? bar.Increment : -bar.Increment));
}

void TFrmNJUDI::FormKeyDown(int& key, TShiftState shift) {
  const bool plainOrCtrl = shift == 0 || shift == ssCtrl;
  const bool lineOrPage = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
  const bool ends = key == VK_HOME || key == VK_END;
  // Other keys reach the focused box, also in a list too short to scroll.
  if (!ScrollBox || !((lineOrPage && plainOrCtrl) || (ends && shift == ssCtrl))) return;
  // Clearing key keeps the press from the focused box, so the code is saved first for the switch
  // below.
  const int pressed = key;
  key = 0;
  if (!ActiveAreaScrolls()) return;
  TControlScrollBar bar(*ScrollBox, TScrollBarKind::sbVertical);
  const int page = 256;
  auto focus = [](TWinControl* box) {
    if (box && box->CanFocus()) box->SetFocus();
  };
  const bool list = ScrollBox == ScrollBox2;
  switch (pressed) {
  case VK_UP:
    ScrollArea(*ScrollBox, bar.Position() - bar.Increment);
    break;
  case VK_DOWN:
    ScrollArea(*ScrollBox, bar.Position() + bar.Increment);
    break;
  case VK_PRIOR:
    ScrollArea(*ScrollBox, bar.Position() - page);
    break;
  case VK_NEXT:
    ScrollArea(*ScrollBox, bar.Position() + page);
    break;
  // Ctrl+Home goes to the top and focuses the first box there. In the wage list that is the first
  // slot that is not null, and with no rows the focus stays where it is.
  case VK_HOME: {
    ScrollArea(*ScrollBox, 0);
    TWinControl* first = GITPaid;
    if (list) {
      auto it = std::find_if(WagesPaid.begin(), WagesPaid.end(), [](TDollarEdit* box) { return box != nullptr; });
      first = it == WagesPaid.end() ? nullptr : *it;
    }
    focus(first);
    break;
  }
  // Only the End key is left here, as the test at the top lets no other key through. The list is
  // searched from its back for the last employee with a row.
  default: {
    ScrollArea(*ScrollBox, bar.Range());
    TWinControl* last = PrivatePlanFLI;
    if (list) {
      auto it = std::find_if(BaseWeeks.rbegin(), BaseWeeks.rend(), [](TFilterEdit* box) { return box != nullptr; });
      last = it == BaseWeeks.rend() ? nullptr : *it;
    }
    focus(last);
    break;
  }
  }
}

// ---- Validation and printing ----------------------------------------------------------------

void TFrmNJUDI::ValidateWorksheet() {
  // Scrolls to the part of the page that holds the box, focuses it and throws, so no later check
  // runs and BtnPrintClick never reaches the report.
  auto fail = [this](bool top, TWinControl* box, const QString& message) {
    ScrollArea(*ScrollBox1, top ? 0 : TControlScrollBar(*ScrollBox1, TScrollBarKind::sbVertical).Range());
    if (box->CanFocus()) box->SetFocus();
    throw EFieldException(message);
  };
  // An overpayment up to 0.99 passes without a choice; from 1.00 on one of the two boxes must be
  // checked.
  if (RoundToPlaces(GITOverPaid->Value(), 2) > 0.99 && !Refund->Checked() && !Credit->Checked())
    fail(true, Refund, "When there is an overpayment on line 5, You must check the Refund or Credit box.");
  if (IsBlankText(DIPlanEmployer->Text()))
    fail(false, DIPlanEmployer, "The Disability Plan Type line 12 must not be blank.");
  // The remaining checks concern the worker count of a private plan, which only "P" requires.
  if (IndexOfText(DIPlanEmployer->Text(), {"P"}) != 1) return;
  const int d = TextToInteger(PrivatePlanDI->Text());
  if (d == 0)
    fail(false, PrivatePlanDI,
         "When the Disability Plan Type line 12 is coded as \"P\". Line 22 must be completed.");
  const int m1 = TextToInteger(Month1->Text());
  const int m2 = TextToInteger(Month2->Text());
  const int m3 = TextToInteger(Month3->Text());
  // The count is held against the last month filled in, provided the months before it are filled
  // too. With 10, 12 and 0 workers, a count of 13 fails against Month2. Other patterns, such as an
  // empty first month, set no limit.
  if (m1 != 0 && m2 == 0 && m3 == 0 && d > m1) fail(false, PrivatePlanDI, "Line 22 cannot be greater than line 7 Month1");
  else if (m1 != 0 && m2 != 0 && m3 == 0 && d > m2)
    fail(false, PrivatePlanDI, "Line 22 cannot be greater than line 7 Month2");
  else if (m1 != 0 && m2 != 0 && m3 != 0 && d > m3)
    fail(false, PrivatePlanDI, "Line 22 cannot be greater than line 7 Month3");
}

void TFrmNJUDI::BtnPrintClick() {
  // The checks read computed boxes such as GITOverPaid, so these are brought up to date first.
  CalcWorksheet();
  ValidateWorksheet();
  RptNJUDI->Execute();
}

int TFrmNJUDI::WR30PageCount() const {
  // A list without wages still gets one page. Otherwise the division rounds up: 40 employees take
  // one page and 41 take two.
  if (WR30EmployeeCount <= RowsPerWR30Page) return 1;
  return (WR30EmployeeCount + RowsPerWR30Page - 1) / RowsPerWR30Page;
}

// Runs as the print event of RptNJUDI and draws the NJ-927 followed by the WR-30. Each form is
// skipped if the project does not have its report. Values reach a page only as parameters, set
// before Execute and cleared after it so that none carries over to the next page.
void TFrmNJUDI::RptNJUDIPrint(TBaseReport& report) {
  TTaxFormProject& project = TaxFormProject();
  const CompanyData& c = CompanyRec;
  project.Open();
  if (project.SelectReport(QStringLiteral("FormNJ927"))) {
    const bool statePlan = IndexOfText(DIPlanEmployer->Text(), {"S"}) == 1;
    const bool stateFLI = IndexOfText(FLIPlan->Text(), {"S"}) == 1;
    // The names on the left are those the report's page looks up, so they have to match it and not
    // the fields here; DIPlan, for one, is filled from DIPlanEmployer.
    const std::pair<const char*, QString> params[] = {
        {"StateID", LblStateID->Caption()},
        {"QtrYear", LblQtrYear->Caption()},
        {"CompName", c.Name.Get().toUpper()},
        {"QuarterEnding", LblQuarterEnding->Caption()},
        {"ReportDue", LblReportDue->Caption()},
        {"GITMonth1", GITMonth1->Text()},
        {"GITMonth2", GITMonth2->Text()},
        {"GITMonth3", GITMonth3->Text()},
        {"GITWages", Money(GITWages->Value())},
        {"TotalGIT", Money(TotalGIT->Value())},
        {"GITPaid", Money(GITPaid->Value())},
        {"GITBalDue", Money(GITBalDue->Value())},
        {"Refund", Refund->Checked() ? QStringLiteral("X") : QString()},
        {"Credit", Credit->Checked() ? QStringLiteral("X") : QString()},
        {"GITOverPaid", Money(GITOverPaid->Value())},
        {"GITPayment", Money(GITPayment->Value())},
        {"Month1", Month1->Text()},
        {"Month2", Month2->Text()},
        {"Month3", Month3->Text()},
        {"GrossWages", Money(GrossWages->Value())},
        {"MaxTaxableEmployerWages", MaxTaxableEmployerWages},
        {"ExcessEmployerWages", Money(ExcessEmployerWages->Value())},
        {"MaxTaxableWorkerWages", MaxTaxableWorkerWages},
        {"ExcessWorkerWages", Money(ExcessWorkerWages->Value())},
        {"TaxableWagesUIWF", Money(TaxableWagesUIWF->Value())},
        {"DIPlan", DIPlanEmployer->Text()},
        {"TaxableWagesDIEmployer", Money(TaxableWagesDIEmployer->Value())},
        {"TaxableWagesDIWorker", Money(TaxableWagesDIWorker->Value())},
        {"FLIPlan", FLIPlan->Text()},
        {"TaxableWagesFLI", Money(TaxableWagesFLI->Value())},
        {"UIRate", Rate(UIRate->Value())},
        {"UITax", Money(UITax->Value())},
        {"DIEmployerRate", Rate(DIEmployerRate->Value())},
        {"DIEmployerTax", Money(DIEmployerTax->Value())},
        {"DIWorkerRate", Rate(DIWorkerRate->Value())},
        {"DIWorkerTax", Money(DIWorkerTax->Value())},
        {"FLIRate", Rate(FLIRate->Value())},
        {"FLITax", Money(FLITax->Value())},
        {"Payments", Money(Payments->Value())},
        {"BalanceDue", Money(BalanceDue->Value())},
        {"Payment", Money(Payment->Value())},
        {"PrivatePlanDI", statePlan ? QStringLiteral("N/A") : PrivatePlanDI->Text()},
        {"PrivatePlanFLI", stateFLI ? QStringLiteral("N/A") : PrivatePlanFLI->Text()},
        {"BalanceDue1", Money(GITBalDue->Value())},
        {"BalanceDue2", Money(BalanceDue2->Value())},
        {"GrandTotal1", Money(GrandTotal1->Value())},
        {"AmountToPay1", Money(AmountToPay1->Value())},
        {"AmountToPay2", Money(AmountToPay2->Value())},
        {"GrandTotal2", Money(GrandTotal2->Value())},
    };
    for (const auto& [name, value] : params) project.SetParam(QString::fromLatin1(name), value);
    project.Execute();
    project.ClearParams();
  }
  if (project.SelectReport(QStringLiteral("FormWR30"))) {
    const int pages = WR30PageCount();
    int page = 0;
    int row = 0;
    int placed = 0;
    // Begins a WR-30 page and sets its heading again, because ClearParams has removed the heading
    // along with the rows. Row numbers restart at 1 on each page, while placed runs on over the
    // whole list.
    auto startPage = [&] {
      report.NewPage();
      row = 0;
      ++page;
      project.SetParam(QStringLiteral("PageCount"), QStringLiteral("Page %1 of %2").arg(page).arg(pages));
      project.SetParam(QStringLiteral("EFIN"), LblStateID->Caption());
      project.SetParam(QStringLiteral("QtrYear"), LblQtrYear->Caption());
      project.SetParam(QStringLiteral("CompName"), c.Name.Get().toUpper());
      project.SetParam(QStringLiteral("TotalWages"), FormatFloat(QStringLiteral("$,0.00"), GrossWages->Value()));
      project.SetParam(QStringLiteral("TotalEmps"), QString::number(WR30EmployeeCount));
    };
    startPage();
    const bool masked = ChkMaskSSN->Checked();
    for (std::size_t j = 0; j < WagesPaid.size() && placed < WR30EmployeeCount; ++j) {
      if (!WagesPaid[j] || RoundToPlaces(WagesPaid[j]->Value(), 2) == 0) continue;
      ++row;
      ++placed;
      const QString ssn = SSN[j]->Text();
      // Only the printed number is masked; the box on screen keeps the full one.
      project.SetParam(QStringLiteral("SSN%1").arg(row), masked ? MaskSSN(ssn) : ssn);
      project.SetParam(QStringLiteral("Name%1").arg(row), EmpName[j]->Text());
      project.SetParam(QStringLiteral("WagesPaid%1").arg(row), Money(WagesPaid[j]->Value()));
      project.SetParam(QStringLiteral("BaseWeeks%1").arg(row), BaseWeeks[j]->Text());
      // Leaves before the test for a full page, so that exactly 40 employees do not start an empty
      // second page. The last page, full or not, is printed after the loop.
      if (placed == WR30EmployeeCount) break;
      if (row == RowsPerWR30Page) {
        project.Execute();
        project.ClearParams();
        startPage();
      }
    }
    project.Execute();
    project.ClearParams();
  }
  project.Close();
}

// ---- The W-2 transfer -----------------------------------------------------------------------

void TFrmNJUDI::PopMenuItemClick() {
  // Plans "P" and "N" both count as private here, so no state disability amount goes to the W-2
  // under either.
  const bool privatePlan = IndexOfText(DIPlanEmployer->Text(), {"P", "N"}) > 0;
  const int nj = NJ();
  const int ytd = 3;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  ForEachEmployee([&] {
    EmployeeData& e = EmployeeRec;
    // Returning ends the work for this employee only; the record is not posted and the walk goes
    // on.
    if (e.StateRecNum != nj) return;
    // In cents, so that the TDI and FLI lines of box 14 add up to the disability tax withheld.
    const double fli = RoundProductToPlaces(e.DisbEarnings[ytd], FLIRateValue, 2);
    e.FW2Box14Desc1 = QStringLiteral("UI/WF/SWF");
    e.FW2Box14Amt1 = e.UnempTax[ytd];
    if (!privatePlan) {
      e.FW2Box14Desc2 = QStringLiteral("TDI");
      // The withheld disability tax covers both lines, so TDI is what remains after FLI. Earnings
      // of 50,000 give FLI 140.00, and with 375.00 withheld TDI is 235.00.
      e.FW2Box14Amt2 = e.DisbTax[ytd] - fli;
      e.FW2Box14Desc3 = QStringLiteral("FLI");
      e.FW2Box14Amt3 = fli;
    } else {
      e.FW2Box14Desc2 = QStringLiteral("FLI");
      e.FW2Box14Amt2 = fli;
      // Empties the third line, which an earlier transfer under the state plan may have filled
      // with FLI; it would then appear twice.
      e.FW2Box14Desc3 = QString();
      e.FW2Box14Amt3 = 0;
    }
    employees.PostRec();
  });
}

} // namespace qx
