/*
 * Moves the paid preparer's details between three places: the settings store, the PreparerRec
 * buffer and the form's fields. The two static registry methods work on the buffer alone and need
 * no form. Showing the form fills the fields from the buffer; OK validates them, copies them back
 * to the buffer and then writes the buffer to the store. Any exception on that path leaves the
 * dialog open, because the modal result is set only after the save.
 */
#include "setup/PayPreparer.h"

#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordForms.h"
#include "platform/sys/Exception.h"
#include "platform/sys/Registry.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

namespace qx {
namespace {

// A missing flag value reads as false, like a missing text reads as empty.
bool ReadFlag(const TRegistry& reg, const QString& name) { return reg.ValueExists(name) && reg.ReadInteger(name) != 0; }

// Captions start at 8 and fields at 8 + 250 + 8 = 266; each row is 27 pixels below the one before.
constexpr int Margin = 8, CaptionWidth = 250, EditLeft = Margin + CaptionWidth + 8, RowPitch = 27;

// The owner also serves as the parent, so it must be a TWinControl; the cast does not check this.
// The height is fixed at 21, whatever the place says.
TMaskEdit* AddMaskEdit(TComponent* owner, const QString& name, const QString& mask, TPlace at) {
  auto* edit = new TMaskEdit(owner);
  edit->SetName(name);
  edit->SetParent(static_cast<TWinControl*>(owner));
  edit->SetBounds(at.Left, at.Top, at.Width, 21);
  edit->SetEditMask(mask);
  return edit;
}

// Raises the check's message with the field focused.
[[noreturn]] void Refuse(TWinControl& field, const QString& message) {
  field.SetFocus();
  throw EFieldException(message);
}

} // namespace

TFrmPreparer::TFrmPreparer(TComponent* owner) : TForm(owner) {
  SetName("FrmPreparer");
  SetCaption("Paid Preparer's Information");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  HelpContext = 52;

  // Row 0 starts at 8 and row 3 at 89. Captions sit 3 pixels lower to line up with the text in the
  // fields.
  const auto row = [](int n) { return Margin + n * RowPitch; };
  const auto caption = [&](int n, const QString& text) { AddLabel(this, this, text, {Margin, row(n) + 3}); };
  const QString anyText = "[]";
  caption(0, "Preparer's Name");
  PrepName = AddFilterEdit(this, this, "PrepName", anyText, 40, {EditLeft, row(0), 280});
  caption(1, "Firm's Name or your's if self employed");
  FirmName = AddFilterEdit(this, this, "FirmName", anyText, 40, {EditLeft, row(1), 280});
  caption(2, "Address");
  Address = AddFilterEdit(this, this, "Address", anyText, 30, {EditLeft, row(2), 220});
  caption(3, "City, State, Zip Code");
  City = AddFilterEdit(this, this, "City", anyText, 20, {EditLeft, row(3), 150});
  State = new TStateEdit(this);
  State->SetName("State");
  State->SetParent(this);
  State->SetBounds(EditLeft + 156, row(3), 50, 21);
  ZipCode = AddFilterEdit(this, this, "ZipCode", "[0..9,-]", 10, {EditLeft + 212, row(3), 80});
  caption(4, "Telephone Number");
  PhoneNum = AddMaskEdit(this, "PhoneNum", "!999-999-9999;1; ", {EditLeft, row(4), 100});
  caption(5, "Employer Identification Number");
  EIN = AddMaskEdit(this, "EIN", "!99-9999999;1; ", {EditLeft, row(5), 100});
  caption(6, "Preparer's PTIN");
  PTIN = AddFilterEdit(this, this, "PTIN", "[P,p,0..9]", 9, {EditLeft, row(6), 100});
  PTIN->SetCharCase(TEditCharCase::ecUpperCase);
  SelfEmp = AddCheck(this, this, "SelfEmp", "Check if self-employed", {Margin, row(7), 500, 20});
  PrintDate = AddCheck(this, this, "PrintDate", "Check to print current date on tax forms", {Margin, row(8), 500, 20});
  SignForm = AddCheck(this, this, "SignForm", "Check to print Preparer's Name  in signature area on tax forms",
                      {Margin, row(9), 500, 20});
  // The buttons follow the last check box: row 10 starts at 278, so they stand at 282. The width
  // is 266 + 290 = 556, and the client area comes to 564 by 315.
  const int buttonsTop = row(10) + 4;
  const int width = EditLeft + 290;
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {width - 290, buttonsTop});
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {width - 190, buttonsTop});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {width - 90, buttonsTop});
  BtnOk->SetDefault(true);
  SetClientSize(width + Margin, buttonsTop + 25 + Margin);

  OnShow = [this](TForm*) { FormShow(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
}

// The value names are a contract with SaveToRegistry, and two differ from their fields: PhoneNum
// is stored as "Phone" and SelfEmp as "SelfEmployed". A name changed in one method only would lose
// that value at the next load.
void TFrmPreparer::LoadFromRegistry() {
  TRegistry reg;
  // Opened without creating, so a user who never saved these details gets no empty key.
  if (!reg.OpenKey(SettingsRoot + "Preparer", false)) return;
  PreparerData& p = PreparerRec;
  p.PrepName = reg.ReadString("PrepName");
  p.FirmName = reg.ReadString("FirmName");
  p.Address = reg.ReadString("Address");
  p.City = reg.ReadString("City");
  p.State = reg.ReadString("State");
  p.ZipCode = reg.ReadString("ZipCode");
  p.PhoneNum = reg.ReadString("Phone");
  p.SelfEmp = ReadFlag(reg, "SelfEmployed");
  p.EIN = reg.ReadString("EIN");
  p.PTIN = reg.ReadString("PTIN");
  p.PrintDate = ReadFlag(reg, "PrintDate");
  p.SignForm = ReadFlag(reg, "SignForm");
  reg.CloseKey();
}

void TFrmPreparer::SaveToRegistry() {
  TRegistry reg;
  // Here the key is created when missing, so a failure means the store cannot be written; the
  // exception reports it instead of losing the details silently.
  if (!reg.OpenKey(SettingsRoot + "Preparer", true))
    throw EInOutError("The paid preparer's settings cannot be written.");
  const PreparerData& p = PreparerRec;
  reg.WriteString("PrepName", p.PrepName.Get());
  reg.WriteString("FirmName", p.FirmName.Get());
  reg.WriteString("Address", p.Address.Get());
  reg.WriteString("City", p.City.Get());
  reg.WriteString("State", p.State.Get());
  reg.WriteString("ZipCode", p.ZipCode.Get());
  reg.WriteString("Phone", p.PhoneNum.Get());
  reg.WriteInteger("SelfEmployed", p.SelfEmp ? 1 : 0);
  reg.WriteString("EIN", p.EIN.Get());
  reg.WriteString("PTIN", p.PTIN.Get());
  reg.WriteInteger("PrintDate", p.PrintDate ? 1 : 0);
  reg.WriteInteger("SignForm", p.SignForm ? 1 : 0);
  reg.CloseKey();
}

// Refuse does not return, so the checks after the first failure are not reached. The checks read
// the fields rather than PreparerRec and can therefore run before anything is copied.
void TFrmPreparer::ValidatePreparerInfo() {
  if (IsBlankText(PrepName->Text())) Refuse(*PrepName, "Preparer's name is missing.");
  if (IsBlankText(FirmName->Text())) Refuse(*FirmName, "Firm's name is missing.");
  if (IsBlankText(Address->Text())) Refuse(*Address, "Address is missing.");
  if (IsBlankText(City->Text())) Refuse(*City, "City name is missing.");
  if (IsBlankText(State->Text())) Refuse(*State, "State name is missing.");
  if (!IsValidZip(ZipCode->Text())) Refuse(*ZipCode, "Zip code is missing or invalid.");
  if (!IsValidPhone(PhoneNum->Text())) Refuse(*PhoneNum, "Telephone number is invalid.");
  if (!IsValidPTIN(PTIN->Text())) Refuse(*PTIN, "PTIN is invalid");
}

void TFrmPreparer::FormShow() { PreparerRecordToForm(*this); }

// The order matters: validation comes before the copy, so refused entries never reach PreparerRec,
// and the copy comes before the save, which reads only PreparerRec.
void TFrmPreparer::BtnOkClick() {
  ValidatePreparerInfo();
  PreparerFormToRecord(*this);
  SaveToRegistry();
  SetModalResult(mrOk);
  // A modal form is ended by its modal result; one shown modeless ignores that and has to be
  // closed explicitly.
  if (!IsModal()) Close();
}

// Nothing is undone here, because the edits live only in the fields until OK copies them to the
// buffer.
void TFrmPreparer::BtnCancelClick() {
  SetModalResult(mrCancel);
  if (!IsModal()) Close();
}

void TFrmPreparer::BtnHelpClick() { Application->HelpContext(HelpContext); }

} // namespace qx
