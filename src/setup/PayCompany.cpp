/*
 * Builds the company form in code and carries entries between its controls and CompanyRec. Showing
 * the form fills the controls from the record, and a state button stores the shown entries,
 * changes CompanyRec.CurrentState and fills the controls again. That state number counts from 1
 * and is shared by the button states, the popup item and the transfers, so entries have to be
 * stored before it changes. Closing outside browse mode validates first, then stores and posts the
 * company, and last goes through the employees, so a refused entry stops the chain before anything
 * is written.
 */
#include "setup/PayCompany.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StdCtrls.h"

#include <QColor>
#include <QScopeGuard>

#include <memory>
#include <type_traits>

namespace qx {

// A const at namespace scope is private to its source file by default. The extern declaration in
// the header is what makes this one visible to other files.
const char* const NewJerseyFilingAddress = "https://www.njportal.com/DOR/BusinessFilings";

namespace {

constexpr int HelpTopic = 7;
// State numbers count from 1, while the selection in the state list counts from 0, which is why
// conversions in this form add 1.
constexpr int FirstState = 1, LastState = StateCount;
const char* const PhoneMask = "000-000-0000;1; ";
const char* const EINMask = "00-0000000;1; ";
const char* const NJ = "NJ";

// Layout at 100 %, in pixels: two columns of a caption and its field, rows 26 apart.
constexpr int RowPitch = 26, EditHeight = 21, Margin = 8;
// Indexed by column, 0 or 1. The widest left field is 200, so it ends at 130 + 200 = 330, clear of
// the second caption at 340. On the right 462 + 200 = 662 stays inside the margin that ends at
// 672.
constexpr int CaptionLeft[2] = {Margin, 340};
constexpr int FieldLeft[2] = {130, 462};
constexpr int FormWidth = 680;

// Rows count from 0: row 0 starts at 8 and row 17, the state selector, at 8 + 17 * 26 = 450.
int RowTop(int row) { return Margin + row * RowPitch; }

// Turns the position of the code in the state list into the 1-based numbering of
// CompanyRec.CurrentState, so the two can be compared directly.
int NJStateNumber() { return StateCodeIndex(NJ) + 1; }

// Returns the control it was given with its own type, so a caller can create, place and store a
// field in one expression. The name is set here because the form keeps its fields as named
// components.
template <class Control> Control* Place(TForm* form, Control* control, const QString& name, int column, int row,
                                        int width) {
  control->SetName(name);
  control->SetParent(form);
  control->SetBounds(FieldLeft[column], RowTop(row), width, EditHeight);
  return control;
}

void AddCaption(TForm* form, const QString& caption, int column, int row) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  // The 3 extra pixels lower the caption towards the middle of the 21-pixel field beside it.
  label->SetBounds(CaptionLeft[column], RowTop(row) + 3, 0, 0);
  label->SetCaption(caption);
}

// A captioned field of the given kind at column and row; maxLength 0 leaves it unlimited.
template <class Control> Control* AddField(TForm* form, const QString& name, const QString& caption, int column,
                                           int row, int width, int maxLength = 0) {
  AddCaption(form, caption, column, row);
  auto* control = Place(form, new Control(form), name, column, row, width);
  // Decided at compile time, so the template can also be used for a control that is not a TEdit
  // and may have no length limit to set.
  if constexpr (std::is_base_of_v<TEdit, Control>)
    if (maxLength > 0) control->SetMaxLength(maxLength);
  return control;
}

// The filter limits which characters may be typed, not their order or number. Whether the finished
// text is a proper Zip code or PIN is still decided in ValidateFields.
TFilterEdit* AddFiltered(TForm* form, const QString& name, const QString& caption, int column, int row, int width,
                         int maxLength, const QString& validChars) {
  auto* edit = AddField<TFilterEdit>(form, name, caption, column, row, width, maxLength);
  edit->SetValidChars(validChars);
  return edit;
}

TMaskEdit* AddMasked(TForm* form, const QString& name, const QString& caption, int column, int row, int width,
                     const char* mask) {
  auto* edit = AddField<TMaskEdit>(form, name, caption, column, row, width);
  edit->SetEditMask(QString::fromLatin1(mask));
  return edit;
}

// The digit counts bound the value: 2 and 6, used for the rates, allow up to 99.999999, and 9 and
// 2, used for the wage bases, up to 999,999,999.99.
TDollarEdit* AddMoney(TForm* form, const QString& name, const QString& caption, int column, int row, int dollars,
                      int cents) {
  auto* edit = AddField<TDollarEdit>(form, name, caption, column, row, 110);
  edit->SetDollarDigits(dollars);
  edit->SetCentDigits(cents);
  return edit;
}

TCheckBox* AddCheck(TForm* form, const QString& name, const QString& caption, int column, int row, int width) {
  auto* box = new TCheckBox(form);
  box->SetName(name);
  box->SetParent(form);
  // A check box carries its own text, so it starts at the caption column instead of the field
  // column.
  box->SetBounds(CaptionLeft[column], RowTop(row), width, EditHeight);
  box->SetCaption(caption);
  return box;
}

TSpeedButton* AddStateButton(TForm* form, const QString& name, int tag, const QString& hint, const QString& glyph,
                             int left, int row) {
  auto* button = new TSpeedButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetBounds(left, RowTop(row), 22, 22);
  button->SetGlyph(glyph);
  button->SetFlat(false);
  // The tag is how ButtonClick tells the five buttons apart, so it must agree with the cases
  // there.
  button->Tag = tag;
  button->SetHint(hint);
  return button;
}

TButton* AddButton(TForm* form, const QString& name, const QString& caption, int left, int row) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetBounds(left, RowTop(row), 90, 25);
  button->SetCaption(caption);
  return button;
}

// Focuses the field and refuses the entries with message.
[[noreturn]] void Refuse(TWinControl& field, const QString& message) {
  // The focus has to move first, since nothing after the throw runs.
  field.SetFocus();
  // A tilde in a message marks a line break, as in the four character I.D. message.
  throw EFieldException(TildeToLineBreak(message));
}

bool Blank(const TEdit& edit) { return IsBlankText(edit.Text()); }

// The shown state has a rate or wage base but no I.D.
bool ShownStateLacksID(const TFrmCompany& f) {
  // With a blank I.D. a single amount above 0 is enough: a rate of 2.5 alone gives true. With all
  // four at 0 the result is false, so a state the company does not use can be passed through with
  // no I.D.
  return Blank(*f.StateID) && (f.UnempTaxRate->Value() > 0 || f.DisbTaxRate->Value() > 0 ||
                               f.UnempMaxWage->Value() > 0 || f.DisbMaxWage->Value() > 0);
}

// The gross and net pay of EmployeeRec in all four columns; the deductions stay as stored.
void RecalcGrossAndNet() {
  EmployeeData& e = EmployeeRec;
  // GrossPayOf numbers the columns from 1 to 4, while the arrays are indexed from 0 to 3.
  for (int column = 1; column <= 4; ++column) {
    const auto c = std::size_t(column - 1);
    e.GrossWages[c] = GrossPayOf(e, column);
    // Uses the gross just stored above, so the order matters: with a gross of 1000 and stored
    // deductions of 230 the net becomes 770.
    e.NetPay[c] = e.GrossWages[c] - e.TotalDeduct[c];
  }
}

} // namespace

// FormCreate has to run before the form is shown, because the control pointers have no value until
// then and each handler attached here relies on them.
TFrmCompany::TFrmCompany(TComponent* owner) : TForm(owner) {
  SetName("FrmCompany");
  SetCaption("Company/Employer Data");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  // Lets the form see keys before the focused field does, which the Alt shortcuts for the states
  // need.
  KeyPreview = true;
  FormCreate();
  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction& action) { FormClose(action); };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
}

// Creates the controls row by row with the form as their owner, so the pointers kept in the class
// are not deleted by hand. Rows 0 to 16 hold the company data, row 17 the state selector and rows
// 18 to 20 the entries of the shown state. Row 21 stays empty as a gap above the buttons.
void TFrmCompany::FormCreate() {
  const QString upper = "[A..Z,a..z,&]";
  Name = AddField<TEdit>(this, "Name", "Company Name:", 0, 0, 200, 40);
  TradeName = AddField<TEdit>(this, "TradeName", "Trade Name:", 1, 0, 200, 40);
  Address = AddField<TEdit>(this, "Address", "Address:", 0, 1, 200, 25);
  SuiteNum = AddField<TEdit>(this, "SuiteNum", "Suite/Room:", 1, 1, 60, 6);
  City = AddField<TEdit>(this, "City", "City:", 0, 2, 160, 20);
  State = AddField<TStateEdit>(this, "State", "State:", 1, 2, 60);
  PhoneNumber = AddMasked(this, "PhoneNumber", "Telephone:", 0, 3, 100, PhoneMask);
  ZipCode = AddFiltered(this, "ZipCode", "Zip Code:", 1, 3, 90, 10, "[0..9,-]");
  FaxNumber = AddMasked(this, "FaxNumber", "Fax:", 0, 4, 100, PhoneMask);
  FederalID = AddMasked(this, "FederalID", "Federal I.D.:", 1, 4, 90, EINMask);
  EmailAddress = AddField<TEdit>(this, "EmailAddress", "E-mail:", 0, 5, 200, 40);
  FourCharID = AddFiltered(this, "FourCharID", "Four Char. I.D.:", 1, 5, 50, 4, upper);
  // The filter lets small letters through as well, and this turns them into capitals, so the user
  // need not hold Shift.
  FourCharID->SetCharCase(TEditCharCase::ecUpperCase);
  ForeignAdr = AddCheck(this, "ForeignAdr", "Foreign address", 0, 6, 120);
  ForeignCountry = AddField<TEdit>(this, "ForeignCountry", "Country:", 1, 6, 160, 20);
  DirDeposit = AddCheck(this, "DirDeposit", "Direct deposit", 0, 7, 110);
  ForeignProvCo = AddField<TEdit>(this, "ForeignProvCo", "Province/County:", 1, 7, 130, 15);
  AccountID = AddField<TEdit>(this, "AccountID", "Account I.D.:", 0, 8, 40, 3);
  ForeignZipCode = AddField<TEdit>(this, "ForeignZipCode", "Postal Code:", 1, 8, 90, 10);
  Designee = AddCheck(this, "Designee", "Third-party designee", 0, 9, 150);
  DesigneeName = AddField<TEdit>(this, "DesigneeName", "Designee Name:", 1, 9, 160, 20);
  DesigneePIN = AddFiltered(this, "DesigneePIN", "Designee PIN:", 0, 10, 60, 5, "[0..9]");
  DesigneePhone = AddMasked(this, "DesigneePhone", "Designee Phone:", 1, 10, 100, PhoneMask);
  SignerName = AddField<TEdit>(this, "SignerName", "Signer Name:", 0, 11, 200, 30);
  SignerTitle = AddField<TEdit>(this, "SignerTitle", "Signer Title:", 1, 11, 160, 20);
  PrintDate = AddCheck(this, "PrintDate", "Print the date beside the signature", 0, 12, 320);
  SignForm = AddCheck(this, "SignForm", "Print the signer's name on the forms", 1, 12, 320);
  // The two web addresses span both columns: 680 - 130 - 8 = 542 pixels.
  URL_EFTPS = AddField<TEdit>(this, "URL_EFTPS", "Federal Payments:", 0, 13, FormWidth - FieldLeft[0] - Margin);
  URL_State = AddField<TEdit>(this, "URL_State", "State Payments:", 0, 14, FormWidth - FieldLeft[0] - Margin);
  DepositStat = AddCheck(this, "DepositStat",
                         "Check here if the Company/Employer is a Semiweekly Schedule Tax Depositor of federal "
                         "payroll taxes.",
                         0, 15, FormWidth - 2 * Margin);
  IncludeTips = AddCheck(this, "IncludeTips", "Check here to include employee tips in gross pay.", 0, 16,
                         FormWidth - 2 * Margin);

  CurrentState = AddField<TEdit>(this, "CurrentState", "State:", 0, 17, 40);
  // Shows which state the rows below belong to. It changes through the state buttons, so it takes
  // no typing and Tab passes over it.
  CurrentState->SetReadOnly(true);
  CurrentState->TabStop = false;
  // Advances by the button width of 22, which sets the five buttons edge to edge at 462, 484, 506,
  // 528 and 550.
  int left = FieldLeft[1];
  BtnFirst = AddStateButton(this, "BtnFirst", 1, "First State (Alt+F)", ":/images/nav_first.png", left, 17);
  BtnNext = AddStateButton(this, "BtnNext", 2, "Next State (Alt+N)", ":/images/nav_next.png", left += 22, 17);
  BtnPrior = AddStateButton(this, "BtnPrior", 3, "Prior State (Alt+P)", ":/images/nav_prior.png", left += 22, 17);
  BtnLast = AddStateButton(this, "BtnLast", 4, "Last State (Alt+L)", ":/images/nav_last.png", left += 22, 17);
  BtnList = AddStateButton(this, "BtnList", 5, "List States (Alt+I)", ":/images/nav_list.png", left += 22, 17);
  for (TSpeedButton* button : {BtnFirst, BtnNext, BtnPrior, BtnLast, BtnList})
    button->OnClick = [this](TComponent* sender) { ButtonClick(sender); };
  const QString idChars = "[0..9,-,/]";
  StateID = AddFiltered(this, "StateID", "State I.D.:", 0, 18, 140, 16, idChars);
  StateID2 = AddFiltered(this, "StateID2", "Unemployment I.D.:", 1, 18, 140, 16, idChars);
  UnempTaxRate = AddMoney(this, "UnempTaxRate", "Unemployment Rate %:", 0, 19, 2, 6);
  UnempMaxWage = AddMoney(this, "UnempMaxWage", "Unemployment Base:", 1, 19, 9, 2);
  DisbTaxRate = AddMoney(this, "DisbTaxRate", "Disability Rate %:", 0, 20, 2, 6);
  DisbMaxWage = AddMoney(this, "DisbMaxWage", "Disability Base:", 1, 20, 9, 2);

  // Leaves room for two buttons of 90 with a margin of 8 after each: Help starts at 680 - 196 =
  // 484 and Close at 582.
  BtnHelp = AddButton(this, "BtnHelp", "&Help", FormWidth - 2 * (90 + Margin), 22);
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  BtnClose = AddButton(this, "BtnClose", "&Close", FormWidth - 90 - Margin, 22);
  // Makes Esc work as Close, so leaving by keyboard passes through the same checks in FormClose.
  BtnClose->Cancel = true;
  BtnClose->OnClick = [this](TComponent*) { BtnCloseClick(); };

  ForeignAdr->OnClick = [this](TComponent*) { ForeignAdrClick(); };
  DirDeposit->OnClick = [this](TComponent*) { DirDepositClick(); };
  Designee->OnClick = [this](TComponent*) { DesigneeClick(); };

  PopupMenu = new TPopupMenu(this);
  RuntheNJUIDIRateChangeUtility = PopupMenu->Add(new TMenuItem(this));
  RuntheNJUIDIRateChangeUtility->SetName("RuntheNJUIDIRateChangeUtility");
  RuntheNJUIDIRateChangeUtility->SetCaption("Run the NJ UI/DI Rate Change Utility Report");
  RuntheNJUIDIRateChangeUtility->OnClick = [this](TComponent* sender) { RuntheNJUIDIRateChangeUtilityClick(sender); };
  PopupMenu->AttachTo(*this);

  // Comes last so that the controls are all in place when the form is scaled. The unscaled height
  // is 8 + 23 * 26 + 8 = 614.
  ScaleForm(*this, FormWidth, RowTop(23) + Margin, ScalingPct);
}

void TFrmCompany::FormShow() {
  // A one-time request to point out the payment addresses. The flag is cleared here so that the
  // next showing is an ordinary one.
  if (EPaySetupMode) {
    URL_EFTPS->SetColor(Qt::yellow);
    URL_State->SetColor(Qt::yellow);
    URL_EFTPS->SetFocus();
    EPaySetupMode = false;
  }
  // Done before the record goes to the form, so that the address field can show the default. An
  // address that is already set is kept, and a company whose current state is not New Jersey gets
  // none.
  if (IsBlankText(StatePaymentAddress) && CompanyRec.CurrentState == NJStateNumber())
    StatePaymentAddress = NewJerseyFilingAddress;
  CompanyRecordToForm(*this, true);
  SetupButtons();
  // The three click handlers are called directly to bring the dependent fields into line with the
  // boxes just loaded, whether or not the user ever clicks them.
  ForeignAdrClick();
  DirDepositClick();
  DesigneeClick();
  // The later of these two focus calls wins: when setup is incomplete and the wage base is 0 as
  // well, the cursor ends up in the wage base.
  if (!IsCompanySetupComplete()) TradeName->SetFocus();
  if (UnempMaxWage->Value() == 0) UnempMaxWage->SetFocus();
}

// Has to be called after each change of CompanyRec.CurrentState. In state 1 First and Prior are
// off, in the last state Next and Last are off, and in between all four are on. The list button is
// left alone, as picking from the list makes sense anywhere.
void TFrmCompany::SetupButtons() {
  const int state = CompanyRec.CurrentState;
  BtnFirst->SetEnabled(state != FirstState);
  BtnPrior->SetEnabled(state != FirstState);
  BtnNext->SetEnabled(state != LastState);
  BtnLast->SetEnabled(state != LastState);
  RuntheNJUIDIRateChangeUtility->SetVisible(state == NJStateNumber());
  // The report dialog belongs to the tax forms; the item is off until they register it.
  RuntheNJUIDIRateChangeUtility->SetEnabled(IsCommandRegistered("TFrmNJUIDIRA"));
}

// The order of the checks decides which message the user sees first. The state entries are checked
// for the shown state alone, because ButtonClick has already refused to leave another state whose
// I.D. was missing.
void TFrmCompany::ValidateFields() {
  const bool domestic = !ForeignAdr->Checked();
  if (Blank(*Name)) Refuse(*Name, "Company name is missing");
  if (Blank(*Address)) Refuse(*Address, "Address is missing");
  if (Blank(*City)) Refuse(*City, "City name is missing");
  // A foreign address needs neither a state nor a Zip code. Its country, province and postal code
  // are required further down instead.
  if (State->ItemIndex() < 0 && domestic) Refuse(*State, "State name is missing");
  if (!IsValidZip(ZipCode->Text()) && domestic) Refuse(*ZipCode, "Zip code is invalid");
  if (!IsValidPhone(PhoneNumber->Text())) Refuse(*PhoneNumber, "Telephone number is invalid");
  if (!IsValidEIN(FederalID->Text())) Refuse(*FederalID, "Federal I.D. number is invalid");
  const QString email = EmailAddress->Text();
  if (!IsBlankText(email) && (!email.contains('@') || !email.contains('.')))
    Refuse(*EmailAddress, "E-mail address is invalid");
  if (Blank(*FourCharID)) Refuse(*FourCharID, "Four character I.D. is missing~Press F1 for help on this field");
  if (!domestic) {
    if (Blank(*ForeignCountry)) Refuse(*ForeignCountry, "Foreign country name is missing");
    if (Blank(*ForeignProvCo)) Refuse(*ForeignProvCo, "Foreign county/province name is missing");
    if (Blank(*ForeignZipCode)) Refuse(*ForeignZipCode, "Foreign postal code is missing");
  }
  if (DirDeposit->Checked() && Blank(*AccountID)) Refuse(*AccountID, "Company Account I.D. is missing");
  if (Designee->Checked()) {
    if (Blank(*DesigneeName)) Refuse(*DesigneeName, "Designee name is missing");
    if (!IsValidPhone(DesigneePhone->Text())) Refuse(*DesigneePhone, "Designee phone number is invalid");
    // The field takes digits only and no more than 5 of them, so refusing fewer than 5 amounts to
    // asking for exactly five.
    if (DesigneePIN->Text().length() < 5) Refuse(*DesigneePIN, "Designee PIN is invalid");
  }
  if (!Blank(*SignerName) && Blank(*SignerTitle)) Refuse(*SignerTitle, "Signer title is missing");
  // Together with the check before it, this means that printing the signer needs both a name and a
  // title.
  if (SignForm->Checked() && Blank(*SignerName)) Refuse(*SignerName, "Signer name is missing.");
  // The same condition as in ShownStateLacksID, but here the field gets the focus. The
  // unemployment I.D. is not required.
  if (Blank(*StateID)) {
    if (UnempTaxRate->Value() > 0 || DisbTaxRate->Value() > 0) Refuse(*StateID, "State I.D. number is missing");
    if (UnempMaxWage->Value() > 0 || DisbMaxWage->Value() > 0) Refuse(*StateID, "State I.D. number is missing");
  }
}

void TFrmCompany::ButtonClick(TComponent* sender) {
  // Tested before anything is stored or moved, so that a refusal leaves the form on the state that
  // needs the I.D.
  if (ShownStateLacksID(*this)) throw EFieldException("The state I.D. number is missing");
  // Must come before the switch: the entries belong to the state that CurrentState still names,
  // and after the change they would be stored under the wrong one.
  CompanyFormToRecord(*this, false);
  int& state = CompanyRec.CurrentState;
  // The cast is not checked at run time, so the sender must really be a control. A tag outside 1
  // to 5 leaves the state as it is.
  switch (static_cast<TControl*>(sender)->Tag) {
  case 1:
    state = FirstState;
    break;
  case 2:
    // The shortcut and the button are already off at the end of the range, and this test keeps the
    // number within 1 to StateCount for other callers too.
    if (state < LastState) ++state;
    break;
  case 3:
    if (state > FirstState) --state;
    break;
  case 4:
    state = LastState;
    break;
  case 5: {
    auto list = std::make_unique<TFrmStateList>(Application);
    list->AssignLabels("Select a state record", "");
    list->ShowModal();
    // The selection counts from 0, so picking the first entry gives state 1. A negative selection
    // means nothing was picked and the state stays.
    if (list->Selection >= 0) state = list->Selection + 1;
    break;
  }
  default:
    break;
  }
  CompanyRecordToForm(*this, false);
  SetupButtons();
  StateID->SetFocus();
}

void TFrmCompany::FormKeyDown(int& key, TShiftState shift) {
  // An exact comparison: Alt together with Shift or Ctrl is not taken as a shortcut.
  if (shift != ssAlt) return;
  // The key code of a letter key equals its capital letter, so plain characters serve as codes
  // here.
  const struct {
    int Key;
    TSpeedButton* Button;
  } keys[] = {{'F', BtnFirst}, {'N', BtnNext}, {'P', BtnPrior}, {'L', BtnLast}, {'I', BtnList}};
  // The Enabled test holds the keys to the same limits as the mouse, so Alt+P does nothing in the
  // first state.
  for (const auto& k : keys)
    if (key == k.Key && k.Button->Enabled()) k.Button->Click();
}

void TFrmCompany::FormClose(TCloseAction&) {
  TRecordSet& company = *FrmDataModule->RSCompany;
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  if (InBrowseMode(company)) {
    // The form closes as a view of the client, but the payment addresses are this user's
    // settings, not the client's: they are kept.
    FederalPaymentAddress = URL_EFTPS->Text();
    StatePaymentAddress = URL_State->Text();
    return;
  }
  // Throws at the first bad entry, before the record buffer or the stored company has been
  // touched.
  ValidateFields();
  CompanyFormToRecord(*this, true);
  // The company goes first, so that a setting that affects gross pay, such as including tips, is
  // already the new one when the employees are recomputed.
  company.PostRec();
  Screen.SetCursor(TCursor::crHourGlass);
  // Restores the cursor on any way out, an exception included. The guard needs a name: an unnamed
  // one would end, and reset the cursor, at once.
  const auto normalCursor = qScopeGuard([] { Screen.SetCursor(TCursor::crDefault); });
  // The callback gets no argument because it works on the shared EmployeeRec buffer. Each employee
  // is posted before the loop moves on and the buffer is filled again.
  ForEachEmployee([&] {
    RecalcGrossAndNet();
    employees.PostRec();
  });
}

void TFrmCompany::BtnCloseClick() { Close(); }

void TFrmCompany::BtnHelpClick() { Application->HelpContext(HelpTopic); }

// Switching the field off keeps its text. ValidateFields asks for the account I.D. under the same
// condition, so a field that is off is never demanded.
void TFrmCompany::DirDepositClick() { AccountID->SetEnabled(DirDeposit->Checked()); }

void TFrmCompany::DesigneeClick() {
  // The fields are of different classes, and a braced list needs a single element type, hence the
  // casts to their common base.
  for (TWinControl* field : {static_cast<TWinControl*>(DesigneeName), static_cast<TWinControl*>(DesigneePhone),
                             static_cast<TWinControl*>(DesigneePIN)})
    field->SetEnabled(Designee->Checked());
}

void TFrmCompany::ForeignAdrClick() {
  for (TEdit* field : {ForeignCountry, ForeignProvCo, ForeignZipCode}) field->SetEnabled(ForeignAdr->Checked());
}

void TFrmCompany::RuntheNJUIDIRateChangeUtilityClick(TComponent* sender) {
  if (!CompanyRec.PayrollPosted) {
    ShowAppMessage("You cannot run this report when there exists an unposted payroll", AppTitle, MB_ICONSTOP);
    return;
  }
  // The report works with what is on the screen, so the entries are put into CompanyRec first.
  // They are not posted here; that waits until the form closes.
  CompanyFormToRecord(*this, false);
  RunCommand("TFrmNJUIDIRA", sender);
}

} // namespace qx
