/*
 * Lets the user enter an employee's payroll amounts by hand, recompute them and move on to the
 * next employee. Amounts go from the employee record to the edits through ManualEntryRecordToForm
 * and back through ManualEntryFormToRecord, so the handlers copy the form to the record before
 * they recompute or post, and the record to the form afterwards. ManualModified remembers that an
 * amount the calculation depends on was changed; leaving the employee or the window then asks
 * whether to re-process. MnuManualEntryClick opens the window only once it has found somebody
 * payable, which FormShow builds on.
 */
#include "core/PayManual.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/FormLayout.h"
#include "core/PayAutomatic.h"
#include "core/PayClock.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"

#include <QColor>

namespace qx {
namespace {

constexpr int LineHeight = 22;
constexpr int ColumnWidth = 232;
constexpr int CaptionWidth = 128;
constexpr int AmountWidth = 88;
// The clock buttons carry the tags 101 to 106, clear of the line tags, which run from 1 to 62.
constexpr int FirstClockTag = 101;

const QColor Cream(255, 251, 240);
// Holds no digit, so CheckNumberDblClick can get the bare number back by filtering out everything
// else.
const QString CheckPrefix = QStringLiteral("Check #: ");
const QString CheckHint = QStringLiteral("Double click to change");

const QString ReprocessQuestion = TildeToLineBreak(QStringLiteral(
    "You  have  modified  a field which requires that the~payroll be re-processed. Do you wish to re-process~this "
    "employee's payroll now?"));

// The commands and windows the buttons run, by their registered names.
const QString EmployeesCommand = QStringLiteral("EditCurrentEmployee");
const QString RecurringWindow = QStringLiteral("TFrmRecurring");
const QString PriorPeriodsWindow = QStringLiteral("TFrmPPPOther");
const QString YTDReportCommand = QStringLiteral("TFrmManual.BtnYTDClick");
const QString NewEmployeeWindow = QStringLiteral("TFrmNewEmployee");

// The kind decides what addEdit wires up. Only Changes sets ManualModified, so typing over a
// withheld tax does not by itself bring up the re-process question.
enum class FieldKind : std::uint8_t {
  Amount,   // editable
  Computed, // read-only, no tab stop
  Total,    // read-only
  Changes,  // editable; a change asks for a recalculation
};

// One line of an amount section: its caption and its money edit.
struct Line {
  // Empty where the company words the caption itself; SetUserFieldCaptions fills it in at each
  // showing.
  const char* Caption;
  // Becomes the name of the edit, by which FormControl finds it later.
  const char* Field;
  FieldKind Kind;
  const char* LabelName = nullptr; // a label the code reaches by name
};

// The six time lines: hours (or days), the clock button and the pay the hours earn.
struct TimeLine {
  const char* Caption;
  const char* Time;
  const char* Pay;
  const char* Hint;
};
// The index of an entry is also its clock button's tag less FirstClockTag, and the last entry is
// the one whose label gets the name LblOtherTime. Reordering the table moves both.
constexpr TimeLine TimeLines[] = {
    {"Regular Hours/Days", "RegularTime", "Wages", "Enter regular time in hours and minutes"},
    {"Over Time Hours/Days", "OverTime", "OverTimePay", "Enter over time in hours and minutes"},
    {"Holiday Hours/Days", "HolidayTime", "HolidayPay", "Enter holiday time in hours and minutes"},
    {"Vacation Hours/Days", "VacationTime", "VacationPay", "Enter vacation time in hours and minutes"},
    {"Sick Hours/Days", "SickTime", "SickPay", "Enter sick time in hours and minutes"},
    {"", "OtherTime", "OtherTimePay", "Enter other time in hours and minutes"},
};

constexpr FieldKind A = FieldKind::Amount;
constexpr FieldKind C = FieldKind::Changes;
constexpr FieldKind T = FieldKind::Total;

// The order of a table sets the rows from top to bottom and, through the running tag, the label
// that belongs to each edit.
constexpr Line EarningsLines[] = {
    {"Bonus", "Bonus", C},
    {"Tips", "Tips", C},
    {"Dependent Care Benefits", "DepCareBen", C},
    {"Fringe Benefits", "FringeBen", C},
    {"", "UserPay1", C, "LblUserPay1"},
    {"", "UserPay2", C, "LblUserPay2"},
    {"", "UserPay3", C, "LblUserPay3"},
    {"", "UserPay4", C, "LblUserPay4"},
    {"", "UserPay5", C, "LblUserPay5"},
    {"Gross Wages", "GrossWages", T},
};
// The plans from 401(k) to SIMPLE IRA are marked C, the taxes A: a changed contribution leads to
// the re-process question, a tax typed over does not. This is the longest table, and the
// constructor places the buttons by its length.
constexpr Line DeductionLines[] = {
    {"Social Security", "FICATax", A},
    {"Federal Income Tax", "FederalTax", A},
    {"Medicare", "MedicareTax", A},
    {"State Income Tax", "StateTax", A},
    {"City Income Tax", "CityTax", A},
    {"State Unemployment", "UnempTax", A},
    {"State Disability", "DisbTax", A},
    {"Health Insurance", "HealthIns", A},
    {"401(k) Plan", "Plan401k", C},
    {"403(b) Plan", "Plan403b", C},
    {"408(k)(6) Plan", "Plan408k6", C},
    {"457(b) Plan", "Plan457b", C},
    {"SIMPLE IRA Plan", "IRASimple", C},
    {"Nonqualified Plan", "NonQualPlan", A},
    {"", "UserDeduct1", A, "LblUserDeduct1"},
    {"", "UserDeduct2", A, "LblUserDeduct2"},
    {"", "UserDeduct3", A, "LblUserDeduct3"},
    {"", "UserDeduct4", A, "LblUserDeduct4"},
    {"", "UserDeduct5", A, "LblUserDeduct5"},
    {"Total Deductions", "TotalDeduct", T},
    {"Net Pay", "NetPay", T},
};
constexpr Line LiabilityLines[] = {
    {"Social Security", "FICALib", A},
    {"Medicare", "MedicareLib", A},
    {"FUTA", "FUTALib", A},
    {"State Unemployment", "UnempLib", A},
    {"State Disability", "DisbLib", A},
    {"", "UserLib1", A, "LblUserLib1"},
    {"", "UserLib2", A, "LblUserLib2"},
    {"", "UserLib3", A, "LblUserLib3"},
    {"", "UserLib4", A, "LblUserLib4"},
    {"", "UserLib5", A, "LblUserLib5"},
    {"Total Liabilities", "TotalLib", T},
};
// The last entry, DICompWages, is where Ctrl+End goes; FormKeyDown names it outright and has to
// follow if another field becomes the last.
constexpr Line OtherLines[] = {
    {"Allocated Tips", "AllocatedTip", A},
    {"Group-Term Life", "GTLIAmount", A},
    {"Federal Wages", "FedEarnings", A},
    {"Social Security Wages", "FICAEarnings", A},
    {"Medicare Wages", "MedEarnings", A},
    {"FUTA Wages", "FUTAEarnings", A},
    {"State Wages", "StateEarning", A},
    {"City Wages", "CityEarnings", A},
    {"Unemployment Wages", "UnempEarning", A},
    {"Disability Wages", "DisbEarnings", A},
    {"Third-Party Sick Pay", "TPSPGross", C},
    {"Taxable Sick Pay", "TPSPTaxable", C},
    {"UI Compensation Wages", "UICompWages", A},
    {"DI Compensation Wages", "DICompWages", A},
};

// The company's captions of the user-defined fields, in the order UserPay1 .. UserLib5.
ShortString<20> CompanyData::* const UserCaptions[] = {
    &CompanyData::UserEarnings1, &CompanyData::UserEarnings2, &CompanyData::UserEarnings3, &CompanyData::UserEarnings4,
    &CompanyData::UserEarnings5, &CompanyData::UserDeduct1,   &CompanyData::UserDeduct2,   &CompanyData::UserDeduct3,
    &CompanyData::UserDeduct4,   &CompanyData::UserDeduct5,   &CompanyData::UserLib1,      &CompanyData::UserLib2,
    &CompanyData::UserLib3,      &CompanyData::UserLib4,      &CompanyData::UserLib5};
// Runs parallel to UserCaptions: entry k names the edit that gets caption k, and with "Lbl" before
// it the label. Both need the same length and order, or a company's caption would stand beside
// another amount.
constexpr const char* UserFieldNames[] = {"UserPay1",    "UserPay2",    "UserPay3",    "UserPay4", "UserPay5",
                                          "UserDeduct1", "UserDeduct2", "UserDeduct3", "UserDeduct4",
                                          "UserDeduct5", "UserLib1",    "UserLib2",    "UserLib3", "UserLib4",
                                          "UserLib5"};

TRecordSet& Employees() { return *FrmDataModule->RSEmployee; }

// Takes no employee: it judges the one the record set stands on, so callers move there first.
bool IsPayable() { return CheckEmployeeSelectable(false) == srSelectable; }

// The resting look of the check number, used at the start and again after each edit. The read-only
// state doubles as the sign that nobody is editing the number, which CheckNumberDblClick and
// CheckNumberExit both test.
void ShowCheckNumberFixed(TFilterEdit& edit) {
  TFont font = edit.Font();
  font.Color = Qt::blue;
  edit.SetFont(font);
  edit.SetColor(Cream);
  edit.SetHint(CheckHint);
  edit.SetReadOnly(true);
}

} // namespace

// Builds the window in unscaled units, scales it as a whole and wires the form's and the buttons'
// handlers last.
TFrmManual::TFrmManual(TComponent* owner) : TForm(owner) {
  SetName("FrmManual");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  HelpContext = 21;
  // The form must see keys before the focused edit does, or FormKeyDown would miss them while an
  // amount has the focus.
  KeyPreview = true;

  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetBounds(8, 8, RSNavigator->Width(), RSNavigator->Height());
  PayDateFromTo = AddLabel(this, this, "", {180, 12});
  PayDateFromTo->SetName("PayDateFromTo");
  PayDate = AddLabel(this, this, "", {440, 12});
  PayDate->SetName("PayDate");
  CheckNumber = AddFilterEdit(this, this, "CheckNumber", "[0..9]", MaxCheckNumberDigits, {600, 8, 120});
  ShowCheckNumberFixed(*CheckNumber);

  // Shared by the helpers below: addCaption advances it and addEdit only reads it, so a caption
  // has to be added before its edits. RegularTime and Wages both get 1 and thus share a label;
  // Bonus, the first line after the six time lines, gets 7.
  int tag = 0;
  const TNotifyEvent changed = [](TComponent*) { ManualModified = true; };
  const auto addCaption = [&](TWinControl* parent, const QString& caption, int top, const char* name) {
    TLabel* label = AddLabel(this, parent, caption, {8, top + 3, CaptionWidth, 0});
    if (name) label->SetName(name);
    LineLabels[++tag] = label;
  };
  const auto addEdit = [&](TWinControl* parent, const QString& name, int dollars, int cents, FieldKind kind,
                           TPlace at) {
    TDollarEdit* edit = AddMoney(this, parent, name, dollars, cents, at);
    edit->Tag = tag;
    edit->OnEnter = [this](TComponent* sender) { FieldEnter(sender); };
    edit->OnExit = [this](TComponent* sender) { FieldExit(sender); };
    if (kind == FieldKind::Changes) edit->OnChange = changed;
    if (kind == FieldKind::Computed || kind == FieldKind::Total) edit->SetReadOnly(true);
    if (kind == FieldKind::Computed) edit->TabStop = false;
    return edit;
  };
  // Places a box by column and fills it row by row. Column 1 starts at 8 + 238 = 246; ten lines
  // make a box 20 + 220 + 6 = 246 high. The rows count from the top of the box, not of the form.
  const auto addSection = [&](const QString& caption, int column, int top, const Line* lines, int count) {
    TGroupBox* box = AddGroup(this, this, caption, {8 + column * (ColumnWidth + 6), top, ColumnWidth,
                                                    20 + count * LineHeight + 6});
    for (int i = 0; i < count; ++i) {
      const int y = 18 + i * LineHeight;
      addCaption(box, lines[i].Caption, y, lines[i].LabelName);
      addEdit(box, lines[i].Field, 9, 2, lines[i].Kind, {CaptionWidth + 10, y, AmountWidth});
    }
    return box;
  };

  constexpr int sectionsTop = 40;
  const int timeCount = int(std::size(TimeLines));
  // Spans columns 0 and 1, so the sections of columns 2 and 3 can start at the same height beside
  // it.
  TGroupBox* time = AddGroup(this, this, "Hours and Earnings", {8, sectionsTop, ColumnWidth + ColumnWidth + 6,
                                                                20 + timeCount * LineHeight + 6});
  for (int i = 0; i < timeCount; ++i) {
    const TimeLine& line = TimeLines[i];
    const int y = 18 + i * LineHeight;
    addCaption(time, line.Caption, y, i == timeCount - 1 ? "LblOtherTime" : nullptr);
    addEdit(time, line.Time, 4, 6, FieldKind::Changes, {CaptionWidth + 10, y, AmountWidth + 20});
    TButton* clock = AddButton(this, time, QString("Btn") + line.Time, "h:m", {CaptionWidth + 124, y, 36, 21});
    // BtnPayClockClick takes the line back out of this tag; all six buttons share that handler.
    clock->Tag = FirstClockTag + i;
    clock->TabStop = false;
    clock->SetHint(line.Hint);
    clock->OnClick = [this](TComponent* sender) { BtnPayClockClick(sender); };
    addEdit(time, line.Pay, 9, 2, FieldKind::Computed, {CaptionWidth + 170, y, AmountWidth});
  }
  // With six lines this is 40 + 20 + 132 + 12 = 204, six below the end of the time box at 198.
  const int lowerTop = sectionsTop + 20 + timeCount * LineHeight + 12;
  addSection("Other Earnings", 0, lowerTop, EarningsLines, int(std::size(EarningsLines)));
  addSection("Taxes and Deductions", 1, lowerTop, DeductionLines, int(std::size(DeductionLines)));
  addSection("Employer Liabilities", 2, sectionsTop, LiabilityLines, int(std::size(LiabilityLines)));
  addSection("Other Amounts and Taxable Wages", 3, sectionsTop, OtherLines, int(std::size(OtherLines)));
  // Can be looked up only now that addSection has made the edit. Kept as a member because the
  // gross on the form is read before each recomputation and before a delete.
  GrossWages = &FormControl<TDollarEdit>(*this, "GrossWages");
  GrossWages->SetCurrency(true);

  // Measured from the deductions, whose box reaches lowest: 204 + 20 + 21 * 22 + 14 = 700, while
  // the box ends at 692. A longer table elsewhere could run into the buttons.
  const int buttonsTop = lowerTop + 20 + int(std::size(DeductionLines)) * LineHeight + 14;
  // Each row pairs a member with its name and caption, so the loop below both creates the button
  // and sets the pointer the handlers further down are attached to.
  const struct {
    TButton* TFrmManual::*Member;
    const char* Name;
    const char* Caption;
  } buttons[] = {{&TFrmManual::BtnCalculate, "BtnCalculate", "&Calculate"},
                 {&TFrmManual::BtnProcess, "BtnProcess", "P&rocess"},
                 {&TFrmManual::BtnYTD, "BtnYTD", "&YTD"},
                 {&TFrmManual::BtnRecurring, "BtnRecurring", "Rec&urring"},
                 {&TFrmManual::BtnEmployees, "BtnEmployees", "E&mployees"},
                 {&TFrmManual::BtnPriorPeriods, "BtnPriorPeriods", "Pri&or Periods"},
                 {&TFrmManual::BtnClose, "BtnClose", "Clo&se"},
                 {&TFrmManual::BtnHelp, "BtnHelp", "&Help"}};
  int left = 8;
  for (const auto& b : buttons) {
    this->*b.Member = AddButton(this, this, b.Name, b.Caption, {left, buttonsTop});
    left += 96;
  }
  const int width = 8 + 4 * (ColumnWidth + 6);
  const int height = buttonsTop + 25 + 8;

  // The frame around the active amount; it stays hidden until HighlightActiveEdit first has an
  // edit to put it around.
  Rect = new TShape(this);
  Rect->SetName("Rect");
  Rect->SetVisible(false);
  ScaleForm(*this, width, height, ScalingPct);
  // One clock window serves all six time lines.
  Clock = new TFrmClock(this);

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  CheckNumber->OnDblClick = [this](TComponent*) { CheckNumberDblClick(); };
  CheckNumber->OnExit = [this](TComponent*) { CheckNumberExit(); };
  BtnCalculate->OnClick = [this](TComponent*) { BtnCalculateClick(); };
  BtnProcess->OnClick = [this](TComponent*) { BtnProcessClick(); };
  BtnYTD->OnClick = [this](TComponent*) { BtnYTDClick(); };
  BtnRecurring->OnClick = [this](TComponent*) { BtnRecurringClick(); };
  BtnEmployees->OnClick = [this](TComponent*) { BtnEmployeesClick(); };
  BtnPriorPeriods->OnClick = [this](TComponent*) { BtnPriorPeriodsClick(); };
  BtnClose->OnClick = [this](TComponent*) { Close(); };
  BtnHelp->OnClick = [this](TComponent*) { Application->HelpContext(HelpContext); };
  RSNavigator->OnBeforeAction = [this](TComponent*) { RSNavigatorBeforeAction(); };
}

// The handler installed in FormShow holds this form's address, and Screen outlives the form; left
// in place, the next change of focus would call into a destroyed object.
TFrmManual::~TFrmManual() { Screen.RemoveOnActiveControlChange(this); }

void TFrmManual::FormShow() {
  // Installed as the form shows: showing it modally has set aside the handler of the form
  // beneath, and puts that back when this one closes.
  Screen.SetOnActiveControlChange(this, [this](TWinControl* control) { HighlightActiveEdit(control); });
  const CompanyData& company = CompanyRec;
  PayDateFromTo->SetCaption("Pay Period: " + company.PayDateFrom.Get() + " to " + company.PayDateTo.Get());
  PayDate->SetCaption("Pay Date: " + company.PayDate.Get());
  SetUserFieldCaptions();
  ManualModified = false; // nothing is changed yet on this showing
  // Reads the employee afresh, so the check for payability and the form both work on what the file
  // holds.
  Employees().GetRec();
  if (!IsPayable()) StepToPayable(true);
  // Has to come before ShowEmployee, which initialises the navigator for the record set given
  // here.
  RSNavigator->SetRecordSet(&Employees());
  // The template client gets the moving and list buttons only, without New and Delete.
  if (IsTemplateClientOpen()) RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  // A button whose command is not registered is greyed out, so it cannot ask for a command that
  // does not exist.
  BtnEmployees->SetEnabled(IsCommandRegistered(EmployeesCommand));
  BtnRecurring->SetEnabled(IsCommandRegistered(RecurringWindow));
  ShowEmployee();
}

void TFrmManual::ShowEmployee() {
  ManualEntryRecordToForm(*this);
  // Without gross pay this year there is nothing for the year-to-date report or the prior periods
  // to show.
  const bool paidThisYear = EmployeeRec.GrossWages[colYearToDate] != 0;
  BtnYTD->SetEnabled(paidThisYear && IsCommandRegistered(YTDReportCommand));
  BtnPriorPeriods->SetEnabled(paidThisYear && IsCommandRegistered(PriorPeriodsWindow));
  ShowEmployeeCaption();
  RSNavigator->InitNavigator();
}

// Apart from ShowEmployee because the Employees window may change the name of the employee while
// the form stays on the same record.
void TFrmManual::ShowEmployeeCaption() { SetCaption("Employee Manual Entry - " + EmployeeRec.EmpFullName.Get()); }

void TFrmManual::SetUserFieldCaptions() {
  // An edit whose company caption is blank becomes read-only, so no amount can be typed into a
  // field without a name. A caption added later opens it again at the next call.
  for (std::size_t k = 0; k < std::size(UserFieldNames); ++k) {
    const QString caption = CompanyRec.*UserCaptions[k];
    FormControl<TLabel>(*this, QString("Lbl") + UserFieldNames[k]).SetCaption(caption);
    FormControl<TDollarEdit>(*this, UserFieldNames[k]).SetReadOnly(IsBlankText(caption));
  }
}

void TFrmManual::HighlightActiveEdit(TWinControl* control) {
  // Also covers a null control. When the focus goes to a button or the check number, the frame
  // stays at the amount last used.
  if (!dynamic_cast<TDollarEdit*>(control)) return;
  // An edit's position counts from its group box, so the frame must move into the same box before
  // it takes its bounds. An edit at 138 with a width of 88 gets a frame at 136 with a width of 92.
  Rect->SetParent(control->Parent());
  Rect->SetBounds(control->Left() - 2, control->Top() - 2, control->Width() + 4, control->Height() + 4);
  Rect->SetVisible(true);
}

void TFrmManual::FieldEnter(TComponent* sender) {
  // Hours and pay of a time line carry the same tag, so entering either one makes the same caption
  // bold. The cast holds because only addEdit attaches this handler and FieldExit.
  TLabel* label = LineLabels.at(static_cast<TControl*>(sender)->Tag);
  TFont font = label->Font();
  font.Bold = true;
  label->SetFont(font);
}

void TFrmManual::FieldExit(TComponent* sender) {
  TLabel* label = LineLabels.at(static_cast<TControl*>(sender)->Tag);
  TFont font = label->Font();
  font.Bold = false;
  label->SetFont(font);
}

void TFrmManual::FormKeyDown(int& key, TShiftState shift) {
  // Compares the whole shift state: Ctrl+Shift+End does not match and goes on to the navigator.
  if (shift == ssCtrl && (key == VK_HOME || key == VK_END)) {
    FormControl<TDollarEdit>(*this, key == VK_HOME ? "RegularTime" : "DICompWages").SetFocus();
    // Marks the key as used, so the edit that now has the focus does not act on it too.
    key = 0;
    return;
  }
  RSNavigator->KeyDownHandler(key, shift);
}

// ---- Recomputing ----------------------------------------------------------------------------

void TFrmManual::RecalculateEmployee() {
  // The run below takes in whatever was changed so far, so there is nothing left to ask about.
  ManualModified = false;
  RunTaxChainWithUserFields();
}

// Answering No loses no entry: both callers copy the form to the record right afterwards, only the
// taxes are not worked out again. The flag is cleared either way, so the same change is not asked
// about twice.
void TFrmManual::ConfirmReprocess() {
  if (ManualModified && ShowAppMessage(ReprocessQuestion, AppTitle, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
    ManualEntryFormToRecord(*this);
    RecalculateEmployee();
    ManualEntryRecordToForm(*this);
  }
  ManualModified = false;
}

// Adds up the current column alone, without calling the tax chain. The function takes a column one
// higher than the index used in GrossWages[colCurrent].
void TFrmManual::RefreshEntryTotals() { RecalcEmployeeTotals(colCurrent + 1, colCurrent + 1); }

// The common course of Process and Calculate, which differ only in the step passed in: the first
// runs the tax chain, the second just the totals.
void TFrmManual::Recompute(void (TFrmManual::*recompute)()) {
  const double grossBefore = GrossWages->Value();
  // Ends an edit of the check number first, so that the form is in its resting state when it is
  // copied.
  CheckNumberExit();
  ManualEntryFormToRecord(*this);
  (this->*recompute)();
  ManualEntryRecordToForm(*this);
  // Going from 0 to 500.00 adds a check in the middle of the file order, so the later numbers may
  // have to shift. Going from 500.00 to 600.00 changes nobody's turn, and nothing is asked.
  if (grossBefore == 0 && EmployeeRec.GrossWages[colCurrent] > 0) RenumberChecks();
}

void TFrmManual::BtnProcessClick() {
  CheckNotBrowseMode(); // before anything is asked: nothing it does could be recorded
  Recompute(&TFrmManual::RecalculateEmployee);
}

void TFrmManual::BtnCalculateClick() { Recompute(&TFrmManual::RefreshEntryTotals); }

void TFrmManual::RemoveFromPayroll() {
  if (ShowAppMessage(TildeToLineBreak("Confirm request.~Delete current employee from payroll process?"), AppTitle,
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // Empties only the current column, and only in memory; the employee stays on file, and the
  // change is posted when the user moves on or closes the window.
  ClearEmployeeColumn(EmployeeRec, colCurrent + 1);
}

void TFrmManual::RenumberChecks() {
  CompanyData& company = CompanyRec;
  // A starting number of 0 means there is no sequence to renumber.
  if (company.StartChkNum == 0) return;
  CheckNotBrowseMode();
  if (ShowAppMessage("Would you like to re-adjust the check numbers?", AppTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  TRecordSet& employees = Employees();
  // The walk below reads the employees one after another, which would overwrite entries of this
  // one not yet posted.
  employees.PostRec();
  // One below the start, because the walk counts up before it assigns. With a start of 1001 and
  // gross pay of 800, 0 and 650, the first gets 1001, the second is passed over and the third gets
  // 1002, which stays as the last number used. FormClose posts the company record that holds it.
  company.LastChkNum = company.StartChkNum - 1;
  // Numbering follows positive gross pay in file order, whoever the period covers.
  ForEachEmployee([&] {
    if (EmployeeRec.GrossWages[colCurrent] <= 0) return;
    EmployeeRec.CheckNumber = ++company.LastChkNum;
    employees.PostRec();
  });
  ManualEntryRecordToForm(*this);
}

// ---- Check number -----------------------------------------------------------------------------

void TFrmManual::CheckNumberDblClick() {
  // A second double click during an edit must not reset what has been typed.
  if (!CheckNumber->ReadOnly()) return;
  // "Check #: 1042" becomes "1042"; a text without digits becomes "0" in the next line.
  const QString digits = FilterChars(CheckNumber->Text(), DigitChars).left(MaxCheckNumberDigits);
  CheckNumber->SetText(digits.isEmpty() ? QStringLiteral("0") : digits);
  CheckNumber->SetColor(Qt::white);
  TFont font = CheckNumber->Font();
  font.Color = QColor();
  CheckNumber->SetFont(font);
  CheckNumber->SelectAll();
  CheckNumber->SetHint(QString());
  CheckNumber->SetReadOnly(false);
}

void TFrmManual::CheckNumberExit() {
  // Called directly by other handlers as well as on leaving the edit. Without this test a repeated
  // call would put the prefix in front twice.
  if (CheckNumber->ReadOnly()) return;
  CheckNumber->SetText(CheckPrefix + CheckNumber->Text());
  ShowCheckNumberFixed(*CheckNumber);
}

// ---- Moving between employees -----------------------------------------------------------------

void TFrmManual::ReturnUnlessPayable(int record) {
  // For moves that aim at one given record: if that employee cannot be paid, the form goes back to
  // the record it came from.
  if (CheckEmployeeSelectable(true) == srSelectable) return;
  Employees().SetCurrentRecord(record);
  Employees().GetRec();
}

// Relies on the record set going round at its ends. In a file of five, stepping forward from 4
// with 5 and 1 not payable tries 5, then 1, and stops at 2.
void TFrmManual::StepToPayable(bool forward) {
  TRecordSet& employees = Employees();
  // A full round ends where it began, so nobody payable left means no move.
  for (int step = 0; step < employees.LastRecord(); ++step) {
    if (forward) employees.NextRec();
    else employees.PriorRec();
    if (IsPayable()) return;
  }
}

void TFrmManual::RSNavigatorBeforeAction() {
  RSNavigator->Cancel(); // the form moves the record itself
  TRecordSet& employees = Employees();
  // Taken before anything moves, as the way back when the target is not payable or no employee is
  // added.
  const int remembered = employees.CurrentRecord();
  const TButtonAction action = RSNavigator->Action();
  CheckNumberExit();
  // Without gross pay the employee is not in this payroll, so there is nothing to take out.
  if (action == baDelete && GrossWages->Value() == 0) return;
  // Everything is settled and posted before the move, since reading the next employee replaces the
  // record in memory. The totals come after the form is copied, so that they include the last
  // entry.
  if (!InBrowseMode(employees)) { // else the employee is only shown
    ConfirmReprocess();
    ManualEntryFormToRecord(*this);
    RefreshEntryTotals();
    employees.PostRec();
  }
  switch (action) {
  case baFirst:
    employees.FirstRec();
    ReturnUnlessPayable(remembered);
    break;
  case baNext:
  case baPrior:
    // Needs no way back: when nobody else is payable, the round ends at the same employee.
    StepToPayable(action == baNext);
    break;
  case baLast:
    employees.LastRec();
    ReturnUnlessPayable(remembered);
    break;
  case baList:
    ShowRecordList();
    ReturnUnlessPayable(remembered);
    break;
  case baNew: {
    // The window reports no result here; a higher last record tells that an employee was added,
    // and that one is then shown.
    const int before = employees.LastRecord();
    RunWindow(NewEmployeeWindow);
    if (employees.LastRecord() > before) {
      employees.LastRec();
    } else {
      employees.SetCurrentRecord(remembered);
      employees.GetRec();
    }
    break;
  }
  case baDelete:
    RemoveFromPayroll();
    break;
  }
  ShowEmployee();
  // The gross was not 0 on entry, so 0 here means the delete was confirmed; after a No it is still
  // there and the numbers stay.
  if (action == baDelete && EmployeeRec.GrossWages[colCurrent] == 0) RenumberChecks();
}

// ---- The windows it opens ------------------------------------------------------------------

void TFrmManual::BtnPayClockClick(TComponent* sender) {
  const int line = static_cast<TControl*>(sender)->Tag - FirstClockTag;
  auto& field = FormControl<TDollarEdit>(*this, TimeLines[std::size_t(line)].Time);
  field.SetFocus();
  // Any other way out of the clock leaves the hours as they were.
  if (Clock->ShowModal() == mrOk) field.SetValue(Clock->DecimalHours());
  Clock->Hide();
}

void TFrmManual::BtnEmployeesClick() {
  ManualEntryFormToRecord(*this);
  PostUnlessBrowseMode(Employees());
  RunCommand(EmployeesCommand, this);
  // The window just closed may have changed what the taxes depend on, so they are worked out again
  // before the form is refilled.
  RecalculateEmployee();
  SetUserFieldCaptions();
  ManualEntryRecordToForm(*this);
  ShowEmployeeCaption();
}

void TFrmManual::BtnRecurringClick() {
  // The recurring form reads the employee from the file and may move to others: the entries
  // are posted first, and the form comes back to this employee afterwards.
  TRecordSet& employees = Employees();
  const int current = employees.CurrentRecord();
  ManualEntryFormToRecord(*this);
  PostUnlessBrowseMode(employees);
  RunWindow(RecurringWindow);
  employees.SetCurrentRecord(current);
  employees.GetRec();
  RecalculateEmployee();
  SetUserFieldCaptions();
  ManualEntryRecordToForm(*this);
}

void TFrmManual::BtnPriorPeriodsClick() {
  // Up only for the length of the call, to tell the window where it was opened from; this needs
  // RunWindow to return after the window has closed.
  PriorPeriodsFromManualEntry = true;
  RunWindow(PriorPeriodsWindow);
  PriorPeriodsFromManualEntry = false;
}

void TFrmManual::BtnYTDClick() { RunCommand(YTDReportCommand, this); }

void TFrmManual::FormClose() {
  if (InBrowseMode(Employees())) return; // the payroll is only shown
  CheckNumberExit();
  ConfirmReprocess();
  ManualEntryFormToRecord(*this);
  RefreshEntryTotals();
  Employees().PostRec();
  // Counts after the employee was posted, so that this one's entries are included. With one
  // processed employee the flag is false, with none it is true.
  CompanyRec.PayrollPosted = CountProcessedEmployees() == 0;
  FrmDataModule->RSCompany->PostRec();
}

void MnuManualEntryClick() {
  // The tables come first: without them no employee could be computed, whoever is payable.
  if (!TaxTablesOpenOrSay("Unable to display manual entry form")) return;
  int payable = 0;
  ForEachEmployee([&payable] {
    if (IsPayable()) ++payable;
  });
  if (payable == 0) {
    ShowAppMessage(TildeToLineBreak("Unable to display manual entry form~There are no valid employees for processing"),
                   AppTitle, MB_ICONSTOP);
    return;
  }
  TFrmManual form(Application);
  form.ShowModal();
}

} // namespace qx
