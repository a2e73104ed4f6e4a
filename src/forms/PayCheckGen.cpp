/*
 * Sets up the bank and layout data for generated payroll checks and prints a sample check from it.
 * FormShow loads the company record into the controls, and the GenerateChk box switches the other
 * fields on or off. Process validates the controls, writes them to the record and posts it, and
 * only then can the test be printed, because the sample is drawn from CompanyRec and not from the
 * controls. A later change in a field therefore disables the test again until Process has run once
 * more.
 */
#include "forms/PayCheckGen.h"

#include "common/EnterAsTab.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/CheckDraw.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"
#include "reports/ReportForms.h"

#include <vector>

namespace qx {

namespace {

TEdit* AddEdit(TForm* form, const QString& name, int maxLength, TPlace at) {
  auto* edit = new TEdit(form);
  edit->SetName(name);
  edit->SetParent(form);
  edit->SetBounds(at.Left, at.Top, at.Width, 21);
  edit->SetMaxLength(maxLength);
  return edit;
}

// A labelled field: its caption above it.
template <class Edit> Edit* Labelled(TForm* form, Edit* edit, const QString& caption) {
  // The caption's place is taken from the finished edit, so the edit must have its bounds first. A
  // field at top 56 has its caption at 40.
  AddLabel(form, form, caption, {edit->Left(), edit->Top() - 16});
  return edit;
}

TFilterEdit* CentredFilter(TForm* form, const QString& name, const QString& chars, int maxLength, TPlace at,
                           bool micr = false) {
  TFilterEdit* edit = AddFilterEdit(form, form, name, chars, maxLength, at);
  edit->SetAlignment(TAlignment::taCenter);
  // The routing and account numbers are shown in the typeface used for the line at the foot of a
  // check.
  if (micr) {
    TFont font = edit->Font();
    font.Name = QStringLiteral("MICR");
    font.Size = 10;
    edit->SetFont(font);
  }
  return edit;
}

TRadioButton* AddRadio(TForm* form, TGroupBox* group, const QString& name, const QString& caption, int top) {
  auto* radio = new TRadioButton(form);
  radio->SetName(name);
  // The form owns the button, but the group box is its parent: top counts from the group's edge,
  // and a choice in one group leaves the other group's buttons alone.
  radio->SetParent(group);
  radio->SetBounds(12, top, 200, 17);
  radio->SetCaption(caption);
  return radio;
}

bool AnyChecked(std::initializer_list<const TRadioButton*> buttons) {
  for (const TRadioButton* button : buttons)
    if (button->Checked()) return true;
  return false;
}

} // namespace

TFrmPayCheckGen::TFrmPayCheckGen(TComponent* owner) : TForm(owner) {
  SetName("FrmPayCheckGen");
  SetCaption("Payroll Check Generator Setup");
  HelpContext = 46;
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(520, 372);

  GenerateChk = AddCheck(this, this, "GenerateChk", "Check here to activate this form.", {12, 10, 300, 17});
  BankName = Labelled(this, AddEdit(this, "BankName", 40, {12, 56, 240}), "Bank name");
  BankAddress1 = Labelled(this, AddEdit(this, "BankAddress1", 40, {268, 56, 240}), "Bank address");
  BankAddress2 =
      Labelled(this, AddEdit(this, "BankAddress2", 40, {12, 100, 240}), "Bank city, state and zip code");
  BankFraction = Labelled(this, CentredFilter(this, "BankFraction", "0123456789-/", 15, {268, 100, 240}),
                          "Bank fractional routing number");
  BankRtn = Labelled(this, CentredFilter(this, "BankRtn", "0123456789", 9, {12, 144, 240}, true),
                     "Bank routing transit number (RTN)");
  AccountNum = Labelled(this, CentredFilter(this, "AccountNum", "0123456789dD", 20, {268, 144, 240}, true),
                        "Bank account number (d = - (dash))");
  StartChkNum =
      Labelled(this, CentredFilter(this, "StartChkNum", "0123456789", 6, {12, 188, 240}), "Starting check number");
  PrintStub = AddCheck(this, this, "PrintStub", "Check here to print payroll check &stub", {268, 190, 240, 17});

  ChkNumPos = AddGroup(this, this, "Check number print position", {12, 222, 240, 76});
  ChkNumPos->SetName("ChkNumPos");
  ChkNumPos1 = AddRadio(this, ChkNumPos, "ChkNumPos1", "Before &Routing Transit number", 22);
  ChkNumPos2 = AddRadio(this, ChkNumPos, "ChkNumPos2", "After &Account Number", 46);
  CheckPos = AddGroup(this, this, "Check position on page", {268, 222, 240, 76});
  CheckPos->SetName("CheckPos");
  cp_Top = AddRadio(this, CheckPos, "cp_Top", "&Top", 18);
  cp_Middle = AddRadio(this, CheckPos, "cp_Middle", "&Middle", 36);
  cp_Bottom = AddRadio(this, CheckPos, "cp_Bottom", "&Bottom", 54);

  BtnProcess = AddSpeedButton(this, this, "BtnProcess", "&Process", {12, 310, 100});
  BtnCancel = AddSpeedButton(this, this, "BtnCancel", "&Cancel", {120, 310, 100});
  BtnTest = AddButton(this, this, "BtnTest", "T&est", {228, 310, 100});
  BtnHelp = AddSpeedButton(this, this, "BtnHelp", "&Help", {8, 342, 504});
  BtnHelp->SetHint("Form Help");
  // Numbers the controls 0 to 11 in the order of the page, with the test button last.
  int order = 0;
  for (TWinControl* control : std::initializer_list<TWinControl*>{
           GenerateChk, BankName, BankAddress1, BankAddress2, BankFraction, BankRtn, AccountNum, StartChkNum,
           PrintStub, ChkNumPos, CheckPos, BtnTest})
    control->TabOrder = order++;

  EnterAsTab1 = new TEnterAsTab(this);
  EnterAsTab1->EscapeAsClose = true;
  EnterAsTab1->SetParentForm(this);

  RptCheckTest = new TRvSystem(this);
  RptCheckTest->SetName("RptCheckTest");
  ConfigureReportComponent(*RptCheckTest, QStringLiteral("TFrmPayCheckGen.RptCheckTest"));
  RptCheckTest->OnPrint = [this](TComponent* sender) {
    // The sender has to be a report to draw on; with another kind of component nothing is printed.
    if (auto* report = dynamic_cast<TBaseReport*>(sender)) RptCheckTestPrint(*report);
  };

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  GenerateChk->OnClick = [this](TComponent*) { GenerateChkClick(); };
  // The casts give the list a single element type, TEdit*, without which the compiler could not
  // deduce it.
  for (TEdit* edit : {BankName, BankAddress1, BankAddress2, static_cast<TEdit*>(BankFraction),
                      static_cast<TEdit*>(BankRtn), static_cast<TEdit*>(AccountNum), static_cast<TEdit*>(StartChkNum)})
    edit->OnChange = [this](TComponent*) { DataChangeClick(); };
  for (TButtonControl* box : std::initializer_list<TButtonControl*>{PrintStub, ChkNumPos1, ChkNumPos2, cp_Top,
                                                                    cp_Middle, cp_Bottom})
    box->OnClick = [this](TComponent*) { DataChangeClick(); };
  BtnProcess->OnClick = [this](TComponent*) { BtnProcessClick(); };
  BtnCancel->OnClick = [this](TComponent*) { Close(); };
  BtnTest->OnClick = [this](TComponent*) { RptCheckTest->Execute(); };
  BtnHelp->OnClick = [this](TComponent*) { Application->HelpContext(HelpContext); };
}

void TFrmPayCheckGen::FormShow() {
  TaxFormProject().SetEngine(RptCheckTest);
  CheckGenRecordToForm(*this);
  // Must follow the loading of the record, since it reads the GenerateChk box that the record has
  // just set.
  SetupFields();
}

// Makes the fields and Process follow the GenerateChk box. The test button goes off in either
// case, as only a completed Process may enable it.
void TFrmPayCheckGen::SetupFields() {
  const bool active = GenerateChk->Checked();
  for (TControl* control : std::initializer_list<TControl*>{
           BankName, BankAddress1, BankAddress2, BankFraction, BankRtn, AccountNum, StartChkNum, PrintStub,
           ChkNumPos1, ChkNumPos2, cp_Top, cp_Middle, cp_Bottom, BtnProcess})
    control->SetEnabled(active);
  BtnTest->SetEnabled(false);
}

// Once a control differs from what was posted, a test print would show the old data. The caption
// goes back to Cancel because there is now something unsaved to abandon.
void TFrmPayCheckGen::DataChangeClick() {
  BtnTest->SetEnabled(false);
  BtnCancel->SetCaption("&Cancel");
}

void TFrmPayCheckGen::GenerateChkClick() {
  SetupFields();
  if (BtnCancel->Caption() == "&Done") BtnCancel->SetCaption("&Cancel");
}

void TFrmPayCheckGen::ValidateBankData() {
  const auto refuse = [](TWinControl* field, const char* message) {
    // The focus moves first, since the throw leaves the function. The two radio groups pass no
    // field and leave the focus where it is.
    if (field) field->SetFocus();
    throw EFieldException(QString::fromLatin1(message));
  };
  // All conditions are worked out when the table is built, and the loop below reports the first
  // that failed. The order of the rows is therefore the order in which the user meets the
  // messages.
  const struct {
    bool Failed;
    TWinControl* Field;
    const char* Message;
  } tests[] = {
      {IsBlankText(BankName->Text()), BankName, "The Bank's name is missing"},
      {IsBlankText(BankAddress1->Text()), BankAddress1, "The Bank's address is missing"},
      {IsBlankText(BankAddress2->Text()), BankAddress2, "The Bank's city, state and Zip Code are missing"},
      {IsBlankText(BankFraction->Text()), BankFraction, "The Bank's fraction number is missing"},
      {!IsValidRoutingNumber(BankRtn->Text()), BankRtn, "The Bank's Routing Transit Number is invalid"},
      {IsBlankText(AccountNum->Text()), AccountNum, "The Bank account number is missing"},
      {TextToInteger(StartChkNum->Text()) == 0, StartChkNum, "The starting check number is invalid"},
      {!AnyChecked({ChkNumPos1, ChkNumPos2}), nullptr, "The check number print position has not been checked"},
      {!AnyChecked({cp_Top, cp_Middle, cp_Bottom}), nullptr, "The check position on page has not been checked"},
  };
  for (const auto& t : tests)
    if (t.Failed) refuse(t.Field, t.Message);
}

void TFrmPayCheckGen::BtnProcessClick() {
  // Throws on the first bad field, so neither the record nor the buttons are touched unless all
  // the data passes.
  ValidateBankData();
  CheckGenFormToRecord(*this);
  FrmDataModule->RSCompany->PostRec();
  // Enabled before it gets the focus, because a disabled control cannot take it.
  BtnTest->SetEnabled(true);
  BtnTest->SetFocus();
  BtnCancel->SetCaption("&Done");
}

void TFrmPayCheckGen::FormClose() {
  // Process is disabled exactly when GenerateChk was off at the last SetupFields. So a user who
  // clears the box and closes the window has the generator switched off in the record without
  // pressing Process, provided the record is not in browse mode. With the box checked, closing
  // posts nothing.
  if (BtnProcess->Enabled() || InBrowseMode(*FrmDataModule->RSCompany)) return;
  CompanyRec.GenerateChk = false;
  FrmDataModule->RSCompany->PostRec();
}

void TFrmPayCheckGen::RptCheckTestPrint(TBaseReport& report) {
  using namespace GeneratorFace;
  const CheckSheetPlace place = CheckSheetPlaceOf(CompanyRec.CheckPos);
  // The top of the check on the sheet. The check's own positions are added to it, so one set of
  // offsets serves top, middle and bottom.
  const double b = place.Top;
  // The named object lives until the method returns and so covers the project page executed next.
  const OpenReportProject project;
  ExecuteProjectPage(QString::fromLatin1(place.Page));
  report.SetFont(QStringLiteral("Arial"), 10);
  report.SetYPos(b + DateY);
  report.PrintCenter(QStringLiteral("1234"), CheckNumberX);
  PrintCompanyBlock(report, b, 10);
  PrintBankBlock(report, b);
  // Uses the same sample number, 1234, as the check number printed above.
  PrintMicrLine(report, b + 3.33, QStringLiteral("1234"));
  // Set again so that the sample lines do not depend on the font the helpers leave behind.
  report.SetFont(QStringLiteral("Arial"), 10);
  report.PrintXY(AddressX, b + Address1Y, QString::fromLatin1(SamplePayee));
  report.PrintXY(AddressX, b + Address2Y, QStringLiteral("123 ANY ST"));
  report.PrintXY(AddressX, b + Address2Y + 0.1667, QStringLiteral("ANY CITY, ANY STATE 12345"));
  report.PrintXY(DateX, b + DateY, QStringLiteral("01/01/2016"));
  report.PrintXY(AmountX, b + AmountY, QStringLiteral("***1,234.56***"));
  report.PrintXY(WordsX, b + WordsY,
                 QStringLiteral("***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS***"));
  // Follows the posted record, as the check does. The stub has its own top from the sheet place
  // and is not measured from b.
  if (CompanyRec.PrintStub) {
    PrintStubHeader(report, place.StubTop,
                    {"Company Name", "99/99/9999 to 99/99/9999", "Employee Name", "99/99/9999", "XXX-XX-9999", "1234",
                     "999", "Staus/Deps."});
    PrintStubFrame(report, place.StubTop);
  }
  report.SetPen(clBlack, TPenStyle::psDash, 2, TPenMode::pmCopy);
  // The dashed lines divide the sheet into parts of 3.5 each and stay in the same places whichever
  // check position is chosen.
  for (double y : {3.5, 7.0, 10.5}) {
    report.MoveTo(0.25, y);
    report.LineTo(8.25, y);
  }
}

} // namespace qx
