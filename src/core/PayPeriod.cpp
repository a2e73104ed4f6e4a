/*
 * Builds the pay-period dialog, checks its entries and moves them to and from CompanyRec. Showing
 * the form fills it from the record; Process validates, stores the entries, asks about unclosed
 * months or quarters and closes, and closing by either button posts the company record. The month
 * and quarter buttons run registered commands by name, and their enabled state also decides
 * whether Process asks its questions. The menu command puts an update check in front, which can
 * stop it before the form is built.
 */
#include "core/PayPeriod.h"

#include "common/DateEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/PayWebUpdate.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// Each tilde becomes a line break, so a double tilde leaves an empty line.
const QString NewMonthQuestion = TildeToLineBreak(QStringLiteral(
    "The  pay date  you have entered  starts a new month and~and there are employees with accumulated "
    "month-to-date~totals from a previous month.~~Do you want to process this payroll anyway?~~"));
const QString NewQuarterQuestion = TildeToLineBreak(QStringLiteral(
    "The  pay date  you have entered  starts a new quarter and~and there are employees with accumulated "
    "quarter-to-date~totals from a previous quarter.~~Do you want to process this payroll anyway?~~"));
// The values add up as 4 + 48 + 256. The second button, No, is the default, so a stray Enter does
// not accept the warning.
constexpr unsigned YesNoWarningNoDefault = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2; // 308

// Takes only the left and top of the place; the control keeps its own width and height.
TDateEdit* AddDate(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  auto* edit = new TDateEdit(owner);
  edit->SetName(name);
  edit->SetParent(parent);
  edit->SetBounds(at.Left, at.Top, edit->Width(), edit->Height());
  return edit;
}

TRadioButton* AddRadio(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                       TPlace at) {
  auto* radio = new TRadioButton(owner);
  radio->SetName(name);
  radio->SetParent(parent);
  radio->SetBounds(at.Left, at.Top, at.Width, 20);
  radio->SetCaption(caption);
  return radio;
}

// Focuses the field before throwing, so the user lands on the wrong entry. Since it never returns,
// the checks after a failed one in ValidateFields do not run.
[[noreturn]] void Refuse(TWinControl* field, const QString& message) {
  field->SetFocus();
  throw EFieldException(TildeToLineBreak(message));
}

QString TodayText() {
  const QDate today = Today();
  return JoinDateText(today.month(), today.day(), today.year());
}

} // namespace

TFrmPayPeriod::TFrmPayPeriod(TComponent* owner) : TForm(owner) {
  SetName("FrmPayPeriod");
  SetCaption("Payroll Processing Setup");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  HelpContext = 18;
  KeyPreview = true;

  AddLabel(this, this, "Pay Period", {12, 16});
  PayDateFrom = AddDate(this, this, "PayDateFrom", {110, 12});
  AddLabel(this, this, "to", {194, 16});
  PayDateTo = AddDate(this, this, "PayDateTo", {214, 12});
  AddLabel(this, this, "Pay Date", {12, 44});
  PayDate = AddDate(this, this, "PayDate", {110, 40});
  AddLabel(this, this, "Starting Check #", {12, 72});
  StartChkNum = AddFilterEdit(this, this, "StartChkNum", "[0..9,+,-]", 6, {110, 68, 75});
  StartChkNum->SetAlignment(TAlignment::taRightJustify);

  TGroupBox* frequency = AddGroup(this, this, "Payroll Frequency to be Processed", {12, 100, 180, 140});
  // Pairs each member pointer with its name and caption, so one loop both creates the button and
  // sets the form's field.
  const struct {
    TRadioButton* TFrmPayPeriod::*Member;
    const char* Name;
    const char* Caption;
  } radios[] = {{&TFrmPayPeriod::pfAll, "pfAll", "All"},
                {&TFrmPayPeriod::pfWeekly, "pfWeekly", "Weekly"},
                {&TFrmPayPeriod::pfBiWeekly, "pfBiWeekly", "Biweekly"},
                {&TFrmPayPeriod::pfSemiMonthly, "pfSemiMonthly", "Semimonthly"},
                {&TFrmPayPeriod::pfMonthly, "pfMonthly", "Monthly"}};
  // Rows start at 20 and step by 23, so the fifth sits at 112 and ends at 132, inside the group's
  // height of 140.
  int top = 20;
  for (const auto& r : radios) {
    this->*r.Member = AddRadio(this, frequency, r.Name, r.Caption, {12, top, 150});
    top += 23;
  }

  TGroupBox* operations = AddGroup(this, this, "Operations", {204, 100, 120, 140});
  BtnProcess = AddButton(this, operations, "BtnProcess", "&Process", {15, 20});
  BtnCloseMonth = AddButton(this, operations, "BtnCloseMonth", "Close &Month", {15, 48});
  BtnCloseQuarter = AddButton(this, operations, "BtnCloseQuarter", "Close &Quarter", {15, 76});
  BtnCancel = AddButton(this, operations, "BtnCancel", "&Cancel", {15, 104});
  // Makes Esc act as a click on this button.
  BtnCancel->Cancel = true;
  BtnHelp = AddButton(this, this, "BtnHelp", "?", {300, 12, 24, 24});
  BtnHelp->SetHint("Form Help");
  SetClientSize(336, 252);

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
  StartChkNum->OnKeyPress = [this](TComponent*, QChar& key) { StartChkNumKeyPress(key); };
  BtnProcess->OnClick = [this](TComponent*) { BtnProcessClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnCloseMonth->OnClick = [this](TComponent*) { BtnCloseMonthClick(); };
  BtnCloseQuarter->OnClick = [this](TComponent*) { BtnCloseQuarterClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
}

// The entries are filled from CompanyRec on showing, not in the constructor.
void TFrmPayPeriod::FormShow() {
  PayPeriodRecordToForm(*this);
  EnableClosingButtons();
}

// Counts the employees once for both buttons. A button needs its command registered and at least
// one employee with gross pay in its column: index 1 for the month, 2 for the quarter.
void TFrmPayPeriod::EnableClosingButtons() {
  const EmployeeCounts counts = CountEmployees();
  BtnCloseMonth->SetEnabled(IsCommandRegistered("MnuCloseMonthClick") && counts.WithGross[1] > 0);
  // The template client's quarter is never closed.
  BtnCloseQuarter->SetEnabled(IsCommandRegistered("MnuCloseQuarterClick") && counts.WithGross[2] > 0 &&
                              !IsTemplateClientOpen());
}

// Runs after Process and Cancel alike, so whatever either left in CompanyRec is written here.
void TFrmPayPeriod::FormClose() { FrmDataModule->RSCompany->PostRec(); }

// Enter (13) moves to the next control and Ctrl+Enter (10) processes. The key is cleared so the
// focused control does not handle it too.
void TFrmPayPeriod::FormKeyPress(QChar& key) {
  if (key == QChar(13)) {
    key = QChar();
    SelectNext(ActiveControl(), true);
  } else if (key == QChar(10)) {
    key = QChar();
    BtnProcessClick();
  }
}

// Plus and minus step the number instead of being typed: 105 becomes 106 or 104. At 0, minus
// changes nothing, but the key is still swallowed.
void TFrmPayPeriod::StartChkNumKeyPress(QChar& key) {
  if (key != u'+' && key != u'-') return;
  const std::int32_t value = TextToInteger(StartChkNum->Text());
  if (key == u'+') StartChkNum->SetText(QString::number(value + 1));
  else if (value != 0) StartChkNum->SetText(QString::number(value - 1));
  key = QChar();
}

// The order matters: day differences are taken only from dates already found valid.
void TFrmPayPeriod::ValidateFields() {
  const QString from = PayDateFrom->Text();
  const QString to = PayDateTo->Text();
  const QString pay = PayDate->Text();
  if (!IsValidDateText(from)) Refuse(PayDateFrom, "The starting pay period date is invalid.");
  // A period starting and ending on the same day has a difference of 0 and is refused here; a
  // negative difference gets its own message below.
  if (!IsValidDateText(to) || DaysBetweenDates(from, to) == 0) Refuse(PayDateTo, "The ending pay period date is invalid.");
  if (DaysBetweenDates(from, to) < 0)
    Refuse(PayDateTo, "The ending pay period date cannot be~before the starting pay period date.");
  if (!IsValidDateText(pay)) Refuse(PayDate, "The pay date is invalid");
  // A pay date equal to the period's last day gives 0 and passes.
  if (DaysBetweenDates(to, pay) < 0) Refuse(PayDate, "The pay date cannot be before~the ending pay period date.");
  if (!DateInRange(pay, "01/01/2021", "12/31/2021")) Refuse(PayDate, "The pay date must be within calendar year 2021");
  // Zero is accepted as long as checks are not being generated.
  if (CompanyRec.GenerateChk && TextToInteger(StartChkNum->Text()) == 0)
    Refuse(StartChkNum, "The  starting check number cannot be  \"0\"~when generate checks has been selected.");
}

// Compares month numbers only; the year plays no part. A last posted month of 0 means there is
// nothing to compare with.
bool TFrmPayPeriod::IsNewPayMonth() const {
  int month = 0, day = 0, year = 0;
  SplitDateText(PayDate->Text(), month, day, year);
  return CompanyRec.LastPostedMonth != 0 && month != CompanyRec.LastPostedMonth;
}

// For quarter 2 the first month is 4, so months 4 to 6 belong to it and 7 is new. Quarter 0 never
// counts as new, while any other value outside 1 to 4 always does.
bool TFrmPayPeriod::IsNewPayQuarter() const {
  int month = 0, day = 0, year = 0;
  SplitDateText(PayDate->Text(), month, day, year);
  const std::int32_t quarter = CompanyRec.CurrentQuarter;
  if (quarter == 0) return false;
  if (quarter < 1 || quarter > 4) return true;
  const int first = (quarter - 1) * 3 + 1;
  return month < first || month > first + 2;
}

// A broken rule throws before CompanyRec is touched. The entries are stored before the questions,
// so answering No keeps the form open with the record already updated. A disabled closing button
// skips its question, as there are then no totals that could be closed from here.
void TFrmPayPeriod::BtnProcessClick() {
  ValidateFields();
  PayPeriodFormToRecord(*this);
  if (BtnCloseMonth->Enabled() && IsNewPayMonth() &&
      ShowAppMessage(NewMonthQuestion, AppTitle, YesNoWarningNoDefault) == IDNO)
    return;
  if (BtnCloseQuarter->Enabled() && IsNewPayQuarter() &&
      ShowAppMessage(NewQuarterQuestion, AppTitle, YesNoWarningNoDefault) == IDNO)
    return;
  Close();
}

// Stores the form with an empty pay date and without validation, so the other fields go into
// CompanyRec as they stand. Posting leaves the same empty pay date behind.
void TFrmPayPeriod::BtnCancelClick() {
  PayDate->SetText(EmptyDateText);
  PayPeriodFormToRecord(*this);
  Close();
}

// The command may change the month's totals, so both buttons are worked out again afterwards.
void TFrmPayPeriod::BtnCloseMonthClick() {
  RunCommand("MnuCloseMonthClick", this);
  EnableClosingButtons();
}

void TFrmPayPeriod::BtnCloseQuarterClick() {
  RunCommand("MnuCloseQuarterClick", this);
  EnableClosingButtons();
}

void TFrmPayPeriod::BtnHelpClick() { Application->HelpContext(HelpContext); }

// With 6 days since the last check, one is due under the interval of 5 but not under 15; exactly
// the interval counts as due.
bool RunUpdateCheckWhenDue() {
  const QString today = TodayText();
  const int interval = DateInRange(today, "11/25/2021", "12/16/2021") ? 5 : 15;
  TRegistry& reg = *AppRegistry;
  const QString key = SettingsRoot + "Update";
  bool due = false;
  // Opening without creating tells a first run apart; the key is then created, and due stays
  // false.
  if (!reg.OpenKey(key, false)) {
    reg.OpenKey(key, true);
    reg.WriteString("LastChecked", today);
  } else {
    const QString last = reg.ReadString("LastChecked");
    // A stored value that is no date would stop every pay run: it counts as a check due.
    due = !IsValidDateText(last) || DaysBetweenDates(last, today) >= interval;
    // Moved on first, so that a failed or declined check is not repeated next time.
    if (due) reg.WriteString("LastChecked", today);
  }
  // Closed before the update command runs, so it does not start with this key open. When no check
  // is due the command is not called; otherwise its answer decides whether the caller continues.
  reg.CloseKey();
  return !due || MnuWebUpdateClick();
}

// The form lives on the stack and is destroyed once the modal loop ends, so its results survive
// only through CompanyRec.
void MnuPayPeriodClick() {
  if (!RunUpdateCheckWhenDue()) return;
  CheckNotBrowseMode();
  TFrmPayPeriod form(Application);
  form.ShowModal();
}

} // namespace qx
