/*
 * Completes the employee form with its to-date amounts and buttons, and keeps the controls in step
 * with the EmployeeRec buffer. Controls are looked up by name, so the names built from the tables
 * here must match those asked for later. Before a navigator action other than delete, and before
 * closing, the entries are validated, copied to the buffer, totalled and posted; after an action
 * the form is filled again. Calculate and Form W-4 go through the buffer without posting. ShownSSN
 * holds the number last loaded or saved and decides whether a duplicate search is needed.
 */
#include "setup/PayEmployee.h"

#include "common/DateEdit.h"
#include "common/DeluxeComboBox.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "setup/FormW4.h"

#include <memory>

namespace qx {
namespace {

// The text of a date field in which nothing was entered. ValidateEmployee accepts exactly this as
// no date, so the spaces count.
constexpr const char* EmptyDate = "  /  /    ";

// An amount row: the group whose to-date columns it edits, its caption (empty for a user
// item, whose caption is the label named Label) and its kind.
struct AmountRow {
  // The stem of the control names: Wages becomes Wages_iMtd, Wages_iQtd and Wages_iYtd.
  const char* Group;
  const char* Caption;
  // Such a row can be seen but not typed in, and Tab skips it.
  bool ReadOnly = false;
  // Gives the row 4 whole digits and 6 decimals instead of the 9 and 2 of money. The row of days
  // paid uses it too.
  bool Hours = false;
  // Stays null for a row with a fixed caption, whose label then needs no name.
  const char* Label = nullptr;
};

struct AmountSection {
  const char* Caption;
  // An initializer_list does not own its elements. Here they live as long as the constant table
  // they are written in; a section filled from a temporary list would be left pointing at nothing.
  std::initializer_list<AmountRow> Rows;
};

// The order here is the order on the screen. The last row also matters to FormKeyDown, which sends
// Ctrl+End to its year-to-date field, so a row added after it calls for a change there.
const AmountSection AmountSections[] = {
    {"Earnings Information",
     {{"Wages", "Regular Wages"}, {"OverTimePay", "Overtime Pay"}, {"HolidayPay", "Holiday Pay"},
      {"VacationPay", "Vacation Pay"}, {"SickPay", "Sick Pay"}, {"OtherTimePay", "Other Rate Pay"}, {"Bonus", "Bonus"},
      {"Tips", "Reported Tips"}, {"DepCareBen", "Dependent Care Benefits"}, {"FringeBen", "Fringe Benefits"},
      {"UserPay1", "", false, false, "UserEarnings1"}, {"UserPay2", "", false, false, "UserEarnings2"},
      {"UserPay3", "", false, false, "UserEarnings3"}, {"UserPay4", "", false, false, "UserEarnings4"},
      {"UserPay5", "", false, false, "UserEarnings5"}, {"GrossWages", "Gross Wages", true}}},
    {"Deductions Information",
     {{"FICATax", "Social Security Tax"}, {"FederalTax", "Federal Income Tax"}, {"MedicareTax", "Medicare Tax"},
      {"StateTax", "State Income Tax"}, {"CityTax", "City Income Tax"}, {"UnempTax", "State Unemployment Tax"},
      {"DisbTax", "State Disability Tax"}, {"HealthIns", "Health Insurance"}, {"PensionPlans", "Pension Plans", true},
      {"UserDeduct1", "", false, false, "UserDeduct1"}, {"UserDeduct2", "", false, false, "UserDeduct2"},
      {"UserDeduct3", "", false, false, "UserDeduct3"}, {"UserDeduct4", "", false, false, "UserDeduct4"},
      {"UserDeduct5", "", false, false, "UserDeduct5"}, {"TotalDeduct", "Total Deductions", true},
      {"NetPay", "Net Pay", true}}},
    {"Employer Liabilities",
     {{"FICALib", "Social Security"}, {"MedicareLib", "Medicare"}, {"FUTALib", "F.U.T.A."},
      {"UnempLib", "State Unemployment"}, {"DisbLib", "State Disability"}, {"UserLib1", "", false, false, "UserLib1"},
      {"UserLib2", "", false, false, "UserLib2"}, {"UserLib3", "", false, false, "UserLib3"},
      {"UserLib4", "", false, false, "UserLib4"}, {"UserLib5", "", false, false, "UserLib5"},
      {"TotalLib", "Total Liabilities", true}}},
    {"Other Information",
     {{"AllocatedTip", "Allocated Tips"},
      {"HoursPaid", "Hours Paid", false, true},
      {"DaysPaid", "Days Paid", false, true},
      {"OverTimePaid", "Overtime Hours Paid", false, true},
      {"HolidayPaid", "Holiday Hours Paid", false, true},
      {"VacationPaid", "Vacation Hours Paid", false, true},
      {"SickTimePaid", "Sick Hours Paid", false, true},
      {"OtherTimePaid", "Other Rate Hours Paid", false, true},
      {"GTLIAmount", "Group-Term Life Insurance"},
      {"Plan401k", "401(k) Plan"},
      {"Plan403b", "403(b) Plan"},
      {"Plan408k6", "408(k)(6) Plan"},
      {"Plan457b", "457(b) Plan"},
      {"IRASimple", "SIMPLE IRA"},
      {"NonQualPlan", "Non-Qualified Plan"},
      {"CafePlan", "Cafeteria Plan"},
      {"FedEarnings", "Federal Taxable Wages"},
      {"FICAEarnings", "Social Security Wages"},
      {"MedEarnings", "Medicare Wages"},
      {"FUTAEarnings", "F.U.T.A. Wages"},
      {"TPSPGross", "Third-Party Sick Pay"},
      {"TPSPTaxable", "Third-Party Sick Pay, Taxable"},
      {"StateEarning", "State Taxable Wages"},
      {"CityEarnings", "City Taxable Wages"},
      {"UnempEarning", "State Unemployment Wages"},
      {"DisbEarnings", "State Disability Wages"},
      {"UICompWages", "UI Compensable Wages"},
      {"DICompWages", "DI Compensable Wages"}}},
};

// The company's caption of each user item, by the label that shows it.
struct UserCaption {
  // The label and the group are kept apart because they differ for earnings: the label
  // UserEarnings1 stands over the fields of UserPay1.
  const char* Label;
  const char* Group;
  // A pointer to member, so one loop can read fifteen differently named captions from CompanyRec.
  ShortString<20> CompanyData::*Caption;
};
// Each label and group must also occur in AmountSections, since FormShow looks up the controls
// created from that table.
const UserCaption UserCaptions[] = {
    {"UserEarnings1", "UserPay1", &CompanyData::UserEarnings1},
    {"UserEarnings2", "UserPay2", &CompanyData::UserEarnings2},
    {"UserEarnings3", "UserPay3", &CompanyData::UserEarnings3},
    {"UserEarnings4", "UserPay4", &CompanyData::UserEarnings4},
    {"UserEarnings5", "UserPay5", &CompanyData::UserEarnings5},
    {"UserDeduct1", "UserDeduct1", &CompanyData::UserDeduct1},
    {"UserDeduct2", "UserDeduct2", &CompanyData::UserDeduct2},
    {"UserDeduct3", "UserDeduct3", &CompanyData::UserDeduct3},
    {"UserDeduct4", "UserDeduct4", &CompanyData::UserDeduct4},
    {"UserDeduct5", "UserDeduct5", &CompanyData::UserDeduct5},
    {"UserLib1", "UserLib1", &CompanyData::UserLib1},
    {"UserLib2", "UserLib2", &CompanyData::UserLib2},
    {"UserLib3", "UserLib3", &CompanyData::UserLib3},
    {"UserLib4", "UserLib4", &CompanyData::UserLib4},
    {"UserLib5", "UserLib5", &CompanyData::UserLib5},
};

// Columns are 1 month, 2 quarter and 3 year. One group departs from the pattern: UICompWages in
// column 2 gives UICompWagesd_iQtd, while its other two columns are regular. Both the building and
// the lookup of the fields go through here, which keeps them in agreement.
QString ColumnEditName(const QString& group, int column) {
  if (column == 2) return group + (group == QLatin1String("UICompWages") ? "d_iQtd" : "_iQtd");
  return group + (column == 1 ? "_iMtd" : "_iYtd");
}

// The date checks, in order, with their messages.
struct DateCheck {
  const char* Name;
  const char* Message;
};
// An earlier entry is reported first. These checks look at one date at a time; how the two
// suspension dates relate is tested after them.
const DateCheck DateChecks[] = {
    {"DateOfBirth", "Employee's date of birth is invalid"},
    {"DateHired", "Employee's date hired is invalid"},
    {"DatePromoted", "Employee's date of last promotion is invalid"},
    {"DateOfRaise", "Employee's date of last raise is invalid"},
    {"DateReviewed", "Employee's date of last review is invalid"},
    {"DateNextRev", "Employee's date of next review is invalid"},
    {"DateSuspend", "Employee's date suspended is invalid"},
    {"DateSuspEnds", "Employee's date supension ends is invalid"},
};

// A pay period is being set up, or the template client is open: employees are browsed
// and edited, not added, removed, suspended or moved to another frequency.
bool PayPeriodLocked() {
  return ClientFileName.compare(TemplateFileName, Qt::CaseInsensitive) == 0 || IsValidDateText(CompanyRec.PayDate);
}

TRecordSet& Employees() { return *FrmDataModule->RSEmployee; }

} // namespace

// The order of the calls counts. The base class creates the personal fields, the amounts are
// placed below them, and BuildButtons comes last because it ends by scaling the form. The name
// fields fetched afterwards come from the base class.
TFrmEmployee::TFrmEmployee(TComponent* owner) : TEmployeeFieldsForm(owner, TFieldSet::EmployeeForm) {
  SetName("FrmEmployee");
  SetCaption("Employee File Maintenance");
  HelpContext = 9;
  KeyPreview = true;
  Position = TPosition::poScreenCenter;
  BuildAmountSections();
  BuildButtons();
  for (const char* name : {"FirstName", "LastName", "Suffix"}) {
    auto& edit = Field<TEdit>(name);
    // A changed part of the name can alter the employee's place in the record index, so the index
    // is marked as out of date.
    edit.OnChange = [](TComponent*) { RecIndexDirty = true; };
    // The title follows when the field is left, not at each keystroke.
    edit.OnExit = [this](TComponent*) { UpdateFormCaption(); };
  }
  OnShow = [this](TForm*) { FormShow(); };
  // RunHandler's result becomes the answer to the close request, so an entry that SaveRecord
  // refuses keeps the form open.
  OnCloseQuery = [this](TForm*, bool& canClose) { canClose = RunHandler([this] { SaveRecord(true); }); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  ScrollBox1->OnMouseWheelDown = [this](TComponent*, TShiftState, bool& handled) {
    ScrollBox1MouseWheel(true, handled);
  };
  ScrollBox1->OnMouseWheelUp = [this](TComponent*, TShiftState, bool& handled) {
    ScrollBox1MouseWheel(false, handled);
  };
}

void TFrmEmployee::BuildAmountSections() {
  constexpr int RowPitch = 26, EditWidth = 120, FirstColumn = 190, ColumnPitch = 130;
  const char* const headings[] = {"Month-to-Date", "Quarter-to-Date", "Year-to-Date"};
  // Continues below what the base class has already placed and pushes ContentHeight down at the
  // end.
  int top = ContentHeight;
  auto addLabel = [this](const QString& caption, int left, int y, bool bold) {
    auto* label = new TLabel(this);
    label->SetParent(ScrollBox1);
    label->SetCaption(caption);
    label->SetBounds(left, y, 0, 0);
    if (bold) {
      // The font is a copy, so the change has no effect until it is set back on the label.
      TFont font = label->Font();
      font.Bold = true;
      label->SetFont(font);
    }
    return label;
  };
  for (const AmountSection& section : AmountSections) {
    addLabel(section.Caption, 8, top, true);
    // The headings stand at 190, 320 and 450, the same left edges as the fields under them. Fields
    // of 120 on a pitch of 130 leave a gap of 10.
    for (int c = 0; c < 3; ++c) addLabel(headings[c], FirstColumn + c * ColumnPitch, top, false);
    top += RowPitch;
    for (const AmountRow& row : section.Rows) {
      TLabel* caption = addLabel(row.Caption, 8, top + 3, false);
      // The caption of a user item is still empty here. The name lets FormShow find the label and
      // fill in the company's own text.
      if (row.Label) caption->SetName(row.Label);
      for (int column = 1; column <= 3; ++column) {
        auto* edit = new TDollarEdit(this);
        edit->SetName(ColumnEditName(row.Group, column));
        edit->SetParent(ScrollBox1);
        edit->SetBounds(FirstColumn + (column - 1) * ColumnPitch, top, EditWidth, 21);
        edit->SetDollarDigits(row.Hours ? 4 : 9);
        edit->SetCentDigits(row.Hours ? 6 : 2);
        if (row.ReadOnly) {
          edit->SetReadOnly(true);
          edit->TabStop = false;
        }
      }
      top += RowPitch;
    }
  }
  // Updated before FitContents so that the scroll range takes in the new rows. Ctrl+End scrolls to
  // this same height.
  ContentHeight = top + 8;
  ScrollBox1->FitContents();
}

// The navigator and buttons belong to the form and sit below the scroll box, so they stay in view
// while the fields scroll.
void TFrmEmployee::BuildButtons() {
  constexpr int Width = 760, BoxHeight = 560;
  ScrollBox1->SetBounds(0, 0, Width, BoxHeight);
  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetBounds(8, BoxHeight + 10, 154, 22);
  const char* const hints[] = {"First Employee (Alt+F)", "Next Employee (Alt+N)",   "Prior Employee (Alt+P)",
                               "Last Employee (Alt+L)",  "List Employees (Alt+I)", "New Employee (Alt+E)",
                               "Delete Employee (Alt+D)"};
  // The hints are matched to the navigator buttons by position, so the array needs one text per
  // button in the order of TNavigationButtons.
  for (int b = 0; b < TRSNavigator::ButtonCount; ++b)
    RSNavigator->SetBtnHint(TNavigationButtons(b), hints[b]);
  RSNavigator->OnBeforeAction = [this](TComponent*) { RSNavigatorBeforeAction(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [](TComponent*) { ShowRecordList(); };

  auto addButton = [this](const char* name, const char* caption, int left, std::function<void()> click) {
    auto* button = new TButton(this);
    button->SetName(name);
    button->SetParent(this);
    button->SetCaption(caption);
    button->SetBounds(left, BoxHeight + 8, 90, 25);
    // The action is captured by copy, because the parameter is gone by the time the button is
    // clicked.
    button->OnClick = [click](TComponent*) { click(); };
    return button;
  };
  BtnCalculate = addButton("BtnCalculate", "&Calculate", 360, [this] { BtnCalculateClick(); });
  BtnFormW4 = addButton("BtnFormW4", "Form W-&4", 456, [this] { BtnFormW4Click(); });
  // Close leads to the close query set in the constructor, so the record is saved or refused there
  // and not here.
  BtnClose = addButton("BtnClose", "Cl&ose", 552, [this] { Close(); });
  BtnHelp = addButton("BtnHelp", "&Help", 648, [this] { Application->HelpContext(HelpContext); });
  ScaleForm(*this, Width, BoxHeight + 42, ScalingPct);
}

// Puts the form in order for the current employee. The lists are loaded before the record so that
// its choices have entries to match, and the title and the direct deposit fields come last because
// they depend on what was loaded.
void TFrmEmployee::FormShow() {
  FollowFocus();
  LoadLists();
  for (const UserCaption& u : UserCaptions) {
    const QString caption = (CompanyRec.*u.Caption).Get();
    Field<TLabel>(u.Label).SetCaption(caption);
    // A blank caption means the company does not use the item, so its three amounts cannot be
    // entered.
    for (int column = 1; column <= 3; ++column)
      Field<TDollarEdit>(ColumnEditName(u.Group, column)).SetEnabled(!IsBlankText(caption));
  }
  // Brings the current record into EmployeeRec, which LoadRecord then copies to the controls.
  Employees().GetRec();
  LoadRecord();
  RSNavigator->SetRecordSet(&Employees());
  ScrollTo(0);
  if (PayPeriodLocked()) {
    // Leaves out the New and Delete buttons, so the navigator offers movement and the list alone.
    RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
    for (const char* name : {"DateSuspend", "DateSuspEnds", "DateResigned", "Deceased", "Frequency"})
      Field<TWinControl>(name).SetEnabled(false);
  }
  UpdateFormCaption();
  DirDepositClick();
}

void TFrmEmployee::LoadRecord() {
  EmployeeRecordToForm(*this);
  // Remembers the number as loaded. ValidateEmployee searches for duplicates when the entry
  // differs from it.
  ShownSSN = Field<TEdit>("SocSecNum").Text();
}

void TFrmEmployee::UpdateFormCaption() {
  SetCaption("Employee File Maintenance - " + Field<TEdit>("FirstName").Text().trimmed() + " " +
             Field<TEdit>("LastName").Text().trimmed() + " " + Field<TEdit>("Suffix").Text().trimmed());
}

// Stops at the first failed check, so the order sets which message appears. Later checks build on
// earlier ones: the suspension dates are compared only after each has been found blank or valid.
void TFrmEmployee::ValidateEmployee() {
  auto text = [this](const char* name) { return Field<TEdit>(name).Text(); };
  auto blank = [&](const char* name) { return IsBlankText(text(name)); };
  auto noChoice = [this](const char* name) { return Field<TComboBox>(name).ItemIndex() < 0; };
  auto money = [this](const char* name) { return Field<TDollarEdit>(name).Value(); };

  if (blank("FirstName")) Fail("FirstName", "Employee's first name is missing");
  if (blank("LastName")) Fail("LastName", "Employee's last name is missing");
  if (blank("Address")) Fail("Address", "Employee's street address is missing");
  if (blank("City")) Fail("City", "Employee's City name is missing");
  if (noChoice("State")) Fail("State", "Employee's state name is missing");
  if (!IsValidZip(text("ZipCode"))) Fail("ZipCode", "Employee's Zip Code is invalid");
  // A number of 0 counts as missing.
  if (TextToInteger(text("EmployeeNum")) == 0) Fail("EmployeeNum", "Employee number is missing");
  if (noChoice("StateName")) Fail("StateName", "Employee's Work State name is missing");
  if (!IsValidPhone(text("PhoneNumber"))) Fail("PhoneNumber", "Employee's telephone number is invalid");
  if (noChoice("Gender")) Fail("Gender", "Employee's gender is missing");
  const QString ssn = text("SocSecNum");
  if (!IsValidSSN(ssn)) Fail("SocSecNum", "Employee's social security number is invalid");
  // An unchanged number is not searched for. For a changed one the current record number is passed
  // along, so the employee's own record is not taken for a duplicate.
  if (ssn != ShownSSN && SSNBelongsToAnother(ssn, Employees().CurrentRecord()))
    Fail("SocSecNum", "There already exists an employee with the same~social security number in the database.",
         false);
  // Department and position may be typed freely, so the text is tested and not the list choice.
  // SaveRecord later adds a new text to the list.
  if (IsBlankText(Field<TComboBox>("Department").Text()))
    Fail("Department", "Employee's department name is missing");
  if (IsBlankText(Field<TComboBox>("Position").Text()))
    Fail("Position", "Employee's department position name is missing");
  if (Field<TCheckBox>("DirDeposit").Checked()) {
    if (blank("BankAcctNum")) Fail("BankAcctNum", "Bank account number is missing");
    if (!IsValidRoutingNumber(text("BankRouting"))) Fail("BankRouting", "Bank Routing Transit Number is invalid");
    if (blank("EmployeeID")) Fail("EmployeeID", "Employee identification string is missing");
    if (noChoice("AccountType")) Fail("AccountType", "Account type is missing");
  }
  for (const DateCheck& d : DateChecks) {
    const QString date = text(d.Name);
    // A field left empty passes, but one filled in part, such as a month with no day, does not.
    if (date != EmptyDate && !IsValidDateText(date)) Fail(d.Name, d.Message);
  }
  const QString suspended = text("DateSuspend"), suspensionEnds = text("DateSuspEnds");
  const bool startValid = IsValidDateText(suspended), endValid = IsValidDateText(suspensionEnds);
  // The two suspension dates go together: both or neither. If both are given, the end may fall on
  // the start day, a difference of 0, but not before it.
  if (endValid && !startValid)
    Fail("DateSuspend", "Date suspension ends has a valid entry~however, date suspended is invalid");
  if (startValid && !endValid)
    Fail("DateSuspEnds", "Date suspended has a valid entry, however~date suspension ends is invalid");
  if (startValid && endValid && DaysBetweenDates(suspended, suspensionEnds) < 0)
    Fail("DateSuspend", "Date suspended is after the date suspension ends.");
  if (noChoice("Frequency")) Fail("Frequency", "Employee's payroll frequency is missing");
  if (!Field<TCheckBox>("Single").Checked() && !Field<TCheckBox>("Married").Checked() &&
      !Field<TCheckBox>("HOH").Checked())
    Fail("Single", "You must check one of the Marital Status boxes", false);
  if (money("RegularRate") <= 0) Fail("RegularRate", "Employee's hourly or daily rate is missing");
  // The function yields the name of an offending field, or null if there is none, so the result
  // serves both as the test and as the field to report.
  if (const char* negative = NegativeAmountField(*this)) Fail(negative, NegativeAmountRefused);
  if (money("StdRegTime") == 0) Fail("StdRegTime", "Employee's standard regular hours/days is missing");
  // Description and rate belong together: a text with a rate of 0 is refused just as a rate
  // without a text is, and both may be left empty.
  if (blank("OtherRateDesc") && money("OtherRate") != 0)
    Fail("OtherRateDesc", "Employee's other rate description is missing");
  if (!blank("OtherRateDesc") && money("OtherRate") == 0) Fail("OtherRate", "Employee's other rate amount is missing");
}

// Saves the shown employee. The steps build on each other: checking comes before the buffer is
// changed, the totals are computed from the entries just copied in, and posting writes both. The
// closing flag affects only the two lists.
void TFrmEmployee::SaveRecord(bool closing) {
  if (InBrowseMode(Employees())) return; // shown, not saved: nothing is checked either
  ValidateEmployee();
  EmployeeFormToRecord(*this);
  RecalcEmployeeTotals(2);
  Employees().PostRec();
  // What was just stored is now the number to compare with, so saving again without a change needs
  // no new search.
  ShownSSN = Field<TEdit>("SocSecNum").Text();
  for (const char* name : {"Department", "Position"}) {
    auto& list = Field<TDeluxeComboBox>(name);
    // A department or position typed for the first time becomes a list entry for the next
    // employee. The lists are saved once, on closing, rather than at every move.
    list.AddOrMoveItem(list.Text());
    if (closing) list.SaveItems();
  }
}

void TFrmEmployee::RSNavigatorBeforeAction() {
  // An employee about to be deleted need not pass the checks. For the other actions the shown
  // record is saved before the navigator leaves it.
  if (RSNavigator->Action() != baDelete) SaveRecord(false);
}

void TFrmEmployee::RSNavigatorAfterAction() {
  if (RSNavigator->Action() == baNew) {
    ScrollTo(0);
    Field<TEdit>("FirstName").SetFocus();
  }
  // Needed after a new or deleted record as well as after a move, since the buffer then holds a
  // different employee.
  LoadRecord();
  UpdateFormCaption();
}

void TFrmEmployee::BtnCalculateClick() {
  // A blank gender goes into the buffer as " " (the transfer stores a blank for no choice).
  EmployeeFormToRecord(*this);
  RecalcEmployeeTotals(2);
  // The transfer is called directly and the old number put back, because this is not a save. If a
  // number just typed became ShownSSN, the later save would see no change and skip the duplicate
  // search.
  const QString ssn = ShownSSN;
  EmployeeRecordToForm(*this);
  ShownSSN = ssn;
}

void TFrmEmployee::BtnFormW4Click() {
  // Hands the present entries to the W-4 form through the buffer, even if they are incomplete;
  // nothing is checked or posted here.
  EmployeeFormToRecord(*this);
  const QString ssn = ShownSSN;
  {
    // Declared before the form that uses it and so destroyed after it. The braces end both before
    // the buffer is shown again.
    TEmployeeRecordW4 opener;
    TFrmW4 w4(Application, opener);
    w4.ShowModal();
  }
  EmployeeRecordToForm(*this);
  ShownSSN = ssn;
  if (W4Processed) Field<TEdit>("EmployeeNum").SetFocus();
}

// Scrolls the fields by keyboard and passes other keys to the navigator. A scrolling key with
// Shift or Alt is left as it is for the focused control and does not reach the navigator either.
void TFrmEmployee::FormKeyDown(int& key, TShiftState shift) {
  const bool plain = shift == 0, ctrl = shift == ssCtrl;
  // A key set to 0 goes no further, so the focused field does not act on it as well.
  auto consume = [&key] { key = 0; };
  switch (key) {
  case VK_PRIOR:
  case VK_NEXT:
    if (plain || ctrl) {
      ScrollTo(ScrollPosition() + (key == VK_NEXT ? PageStep : -PageStep));
      consume();
    }
    return;
  case VK_UP:
  case VK_DOWN:
    if (plain || ctrl) {
      ScrollTo(ScrollPosition() + (key == VK_DOWN ? ScrollIncrement : -ScrollIncrement));
      consume();
    }
    return;
  case VK_HOME:
    // Without Ctrl, Home and End stay with the field, where they move the cursor within the text.
    if (ctrl) {
      ScrollTo(0);
      Field<TEdit>("LastName").SetFocus();
      consume();
    }
    return;
  case VK_END:
    if (ctrl) {
      ScrollTo(ContentHeight);
      // The year-to-date field of the last row in AmountSections.
      Field<TEdit>("DICompWages_iYtd").SetFocus();
      consume();
    }
    return;
  default: RSNavigator->KeyDownHandler(key, shift);
  }
}

void TFrmEmployee::ScrollBox1MouseWheel(bool down, bool& handled) {
  ScrollTo(ScrollPosition() + (down ? ScrollIncrement : -ScrollIncrement));
  // Marks the wheel as dealt with, so the box does not scroll a second time on its own.
  handled = true;
}

// Works on whichever employee is current in the record set, so the caller has to position it
// beforehand. The call returns when the form is closed, and the form is then freed, also if an
// exception is thrown.
void EditCurrentEmployee() {
  auto form = std::make_unique<TFrmEmployee>(Application);
  form->RSNavigator->SetAutoPerform(false);
  form->ShowModal();
}

} // namespace qx
