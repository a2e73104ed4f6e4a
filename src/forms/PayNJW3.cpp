/*
 * Builds a picture of the New Jersey reconciliation form with its figures in editable boxes, fills
 * it from the company and employee records, and prints what the boxes then hold. The constructor
 * lays out the page in ScrollBox and the controls below it; FormShow refills the figures at each
 * opening, so earlier corrections are not kept. BtnPrintClick checks that the three figures agree
 * and executes RptNJW3, whose OnPrint event hands the texts of the controls to the report project.
 * Between these steps the figures are held in the controls alone.
 */
#include "forms/PayNJW3.h"

#include "common/DollarEdit.h"
#include "common/EnterAsTab.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "forms/TaxFormBoxes.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Exception.h"
#include "platform/sys/Formats.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/ReportForms.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

TFrmNJW3* FrmNJW3 = nullptr;

namespace {

TLabel* AddFontLabel(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at, int size, bool bold,
                     bool italic = false) {
  TLabel* label = AddLabel(owner, parent, caption, at);
  TFont font = label->Font();
  font.Name = QStringLiteral("Arial");
  font.Size = size;
  font.Bold = bold;
  font.Italic = italic;
  label->SetFont(font);
  return label;
}

// A caption centred in left..right.
TLabel* AddCentred(TComponent* owner, TWinControl* parent, const QString& caption, int left, int right, int top,
                   int size, bool bold, bool italic = false) {
  // The label is first made in its font, so that its height fits the text. Automatic sizing is
  // then turned off, since it would shrink the label to its caption and leave nothing to centre
  // in; left 5 and right 84 give a width of 79.
  TLabel* label = AddFontLabel(owner, parent, caption, {left, top}, size, bold, italic);
  label->SetAutoSize(false);
  label->SetAlignment(TAlignment::taCenter);
  label->SetBounds(left, top, right - left, label->Height());
  return label;
}

// A word-wrapped caption width pixels wide.
TLabel* AddWrapped(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at, int size, bool bold) {
  TLabel* label = AddFontLabel(owner, parent, caption, {at.Left, at.Top}, size, bold);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetBounds(at.Left, at.Top, at.Width, at.Height);
  return label;
}

TShape* AddRule(TComponent* owner, TWinControl* parent, TPlace at) {
  TShape* rule = AddFrame(owner, parent, at);
  return rule;
}

// An underlined name line with its caption under it.
TLabel* AddNameLine(TComponent* owner, TWinControl* parent, const char* name, const QString& caption, TPlace at) {
  // The line is 16 high and its caption begins 19 below its top: NAME at 133 puts the caption at
  // 152, and the next line starts at 169.
  auto* line = AddFramedLabel(owner, parent, name, {at.Left, at.Top, at.Width, 16});
  line->ShowAccelChar = false; // names print as typed, "&" included
  AddFontLabel(owner, parent, caption, {at.Left, at.Top + 19}, 7, false);
  return line;
}

// Boxes 2 and 3 are made here. Tab passes them by, so a user reaches them by clicking, and the
// minus key is turned off; the checks in BtnPrintClick have no message for a negative amount as
// such.
TDollarEdit* AddFigure(TComponent* owner, TWinControl* parent, const char* name, TPlace at) {
  TDollarEdit* box = AddAmountBox(owner, parent, name, at);
  box->TabStop = false;
  box->MinusKey = false;
  return box;
}

} // namespace

TFrmNJW3::TFrmNJW3(TComponent* owner) : TForm(owner) {
  SetName("FrmNJW3");
  SetCaption("Form NJ-W-3  State of New Jersey - Annual Reconciliation of Tax Withheld Worksheet");
  FrmNJW3 = this;
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  ScrollBox = new TScrollBox(this);
  ScrollBox->SetName("ScrollBox");
  ScrollBox->SetParent(this);
  ScrollBox->SetColor(Qt::white);
  ScrollBox->SetBounds(0, 0, 750, 305);
  ScrollBox->TabStop = false;
  // The frame drawn around the box with the focus. It stays hidden until ShowActiveFieldBox first
  // places it.
  Rect = new TShape(this);
  Rect->SetName("Rect");
  Rect->SetParent(ScrollBox);
  Rect->SetVisible(false);
  BuildPage();
  BuildBelowPage();
  RptNJW3 = new TRvSystem(this);
  RptNJW3->SetName("RptNJW3");
  ConfigureReportComponent(*RptNJW3, QStringLiteral("TFrmNJW3.RptNJW3"));
  RptNJW3->OnPrint = [this](TComponent* sender) { RptNJW3Print(*static_cast<TBaseReport*>(sender)); };
  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = true;
  EnterAsTab->SetParentForm(this);
  OnShow = [this](TForm*) {
    // The handler is set when the window shows and holds a pointer to this form, so the destructor
    // has to remove it; otherwise a later change of focus would call into a deleted window.
    Screen.SetOnActiveControlChange(this, [this](TWinControl* control) { ShowActiveFieldBox(control); });
    FormShow();
  };
  // These two come last because they work on the controls placed so far; the coordinates above are
  // for a window of 750 by 428 before scaling.
  ScrollBox->FitContents();
  ScaleForm(*this, 750, 428, ScalingPct);
}

TFrmNJW3::~TFrmNJW3() {
  Screen.RemoveOnActiveControlChange(this);
  if (FrmNJW3 == this) FrmNJW3 = nullptr;
}

void TFrmNJW3::BuildPage() {
  TWinControl* p = ScrollBox;
  // The vertical rules end where the horizontal one begins, and the left column starts at 2 so
  // the frames drawn 2 pixels around its lines (and the focus frame) stay inside the page.
  AddRule(this, p, {0, 69, 745, 2});
  AddRule(this, p, {90, 0, 2, 69});
  AddRule(this, p, {660, 0, 2, 69});
  AddCentred(this, p, "FOR", 5, 84, 5, 7, false);
  AddCentred(this, p, "TAXABLE", 5, 84, 18, 7, false);
  AddCentred(this, p, "YEAR", 5, 84, 33, 7, false);
  LblTaxableYear = AddCentred(this, p, "", 5, 84, 52, 10, true);
  AddCentred(this, p, "FILE NO LATER", 665, 743, 5, 7, false, true);
  AddCentred(this, p, "THAN", 665, 743, 18, 7, false, true);
  AddCentred(this, p, "FEBRUARY 28", 665, 743, 33, 7, false, true);
  LblFilingYear = AddCentred(this, p, "", 665, 743, 52, 10, true);
  AddCentred(this, p, "NJ DIVISION OF TAXATION \u2014 GROSS INCOME TAX", 108, 644, 5, 10, true);
  AddCentred(this, p, "ANNUAL RECONCILIATION OF TAX WITHHELD WORKSHEET", 108, 644, 21, 10, true);
  AddWrapped(this, p,
             "From Salaries and Wages, Pension and Annuity Income, Gambling Winnings and Payments to Unregistered "
             "Unincorporated Contractors",
             {176, 38, 389, 28}, 8, true)
      ->SetAlignment(TAlignment::taCenter);

  // Filled from the company record and locked, unlike the three figures, so the identification
  // number cannot be corrected in this window.
  StateID = AddTextBox(this, p, "StateID", QStringLiteral("[0..9,-,/]"), 0, {2, 77, 299});
  StateID->SetAlignment(TAlignment::taCenter);
  StateID->SetReadOnly(true);
  StateID->TabStop = false;
  AddCentred(this, p, "Identification Number", 2, 301, 99, 7, false);
  CompName = AddNameLine(this, p, "CompName", "NAME", {2, 133, 299});
  CompTradeName = AddNameLine(this, p, "CompTradeName", "TRADE NAME (IF APPLICABLE)", {2, 169, 299});
  CompAddress = AddNameLine(this, p, "CompAddress", "ADDRESS", {2, 205, 299});
  CompCity = AddNameLine(this, p, "CompCity", "CITY", {2, 241, 152});
  CompState = AddNameLine(this, p, "CompState", "STATE", {170, 241, 40});
  CompZipCode = AddNameLine(this, p, "CompZipCode", "ZIP CODE", {230, 241, 71});
  AddFontLabel(this, p, "NJ-W-3", {2, 283}, 10, true);

  AddFontLabel(this, p, "1", {325, 96}, 10, true);
  AddWrapped(this, p, "INDICATE NUMBER OF EMPLOYEES", {343, 98, 220, 14}, 7, false);
  TotalEmployees = AddTextBox(this, p, "TotalEmployees", QStringLiteral("[0..9]"), 9, {580, 94, 165});
  TotalEmployees->SetAlignment(TAlignment::taCenter);
  TotalEmployees->TabStop = false;
  AddFontLabel(this, p, "2", {325, 131}, 10, true);
  AddWrapped(this, p,
             "TOTAL GROSS WAGES, PENSION AND ANNUITY INCOME, GAMBLING WINNINGS AND UNREGISTERED UNINCORPORATED "
             "CONTRACTORS PAYMENTS",
             {343, 128, 215, 44}, 7, false);
  AddFontLabel(this, p, "$", {566, 137}, 12, true);
  TotalIncome = AddFigure(this, p, "TotalIncome", {580, 137, 165});
  AddFontLabel(this, p, "3", {325, 171}, 10, true);
  AddWrapped(this, p, "TOTAL AMOUNT WITHHELD", {343, 174, 215, 14}, 7, false);
  AddFontLabel(this, p, "$", {566, 171}, 12, true);
  AmountWithheld = AddFigure(this, p, "AmountWithheld", {580, 171, 165});
  AddWrapped(this, p, "NOTE: Per New Jersey state mandate this form must now be filed electronically.",
             {580, 218, 165, 42}, 8, true);
  AddFontLabel(this, p, "(Keep for your records \u2014 Do Not File)", {343, 282}, 8, false);
}

void TFrmNJW3::BuildBelowPage() {
  auto* group = AddGroup(this, this, "W-2 Filing Method:", {0, 315, 749, 42});
  // The one choice in its group, checked from the start. Its state is not read: RptNJW3Print marks
  // electronic filing on each print.
  FilingMethodEFile = new TRadioButton(this);
  FilingMethodEFile->SetName("FilingMethodEFile");
  FilingMethodEFile->SetParent(group);
  FilingMethodEFile->SetCaption("EFile (Electronic Filing)");
  FilingMethodEFile->SetBounds(8, 18, 240, 17);
  FilingMethodEFile->SetChecked(true);
  ChkForms1099 = AddCheck(this, this, "ChkForms1099",
                          "Copy of Gross Income Tax Withheld From Unregistered Unincorporated Contractors (Schedule "
                          "NJ-W-3-UNC and related Misc 1099 forms attached).",
                          {0, 372, 749, 17});
  BtnPrint = AddButton(this, this, "BtnPrint", "&Print", {295, 404, 75, 22});
  BtnClose = AddButton(this, this, "BtnClose", "&Close", {379, 404, 75, 22});
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  BtnClose->OnClick = [this](TComponent*) { Close(); };
}

void TFrmNJW3::ShowActiveFieldBox(TWinControl* control) {
  // Focus on a button, on nothing or outside the page leaves the frame around the last box. For a
  // box at 580, 94 and 165 wide the frame begins at 578, 92 and is 169 wide.
  if (!control || control->Parent() != ScrollBox) return;
  if (!dynamic_cast<TDollarEdit*>(control) && !dynamic_cast<TFilterEdit*>(control)) return;
  Rect->SetBounds(control->Left() - 2, control->Top() - 2, control->Width() + 4, control->Height() + 4);
  Rect->SetVisible(true);
}

void TFrmNJW3::FormShow() {
  const CompanyData& c = CompanyRec;
  TaxFormProject().SetEngine(RptNJW3);
  // Without a posted payroll the window opens but cannot print.
  BtnPrint->SetEnabled(c.PayrollPosted);
  // Both years are fixed texts, written again in RptNJW3Print; the two places must change together
  // or the window and the print will differ.
  LblTaxableYear->SetCaption("2021");
  LblFilingYear->SetCaption("2022");
  // StateRecNum counts states from 1, as nj does, so the company's ID table, which starts at 0, is
  // read at nj - 1.
  const int nj = StateCodeIndex(QStringLiteral("NJ")) + 1;
  StateID->SetText(c.StateID[nj - 1].Get());
  CompName->SetCaption(c.Name.Get().toUpper());
  CompTradeName->SetCaption(c.TradeName.Get().toUpper());
  CompAddress->SetCaption(
      (IsBlankText(c.SuiteNum.Get()) ? c.Address.Get() : c.Address.Get() + " STE " + c.SuiteNum.Get()).toUpper());
  CompCity->SetCaption(c.City.Get().toUpper());
  CompState->SetCaption(c.State.Get());
  CompZipCode->SetCaption(c.ZipCode.Get());
  int count = 0;
  double income = 0;
  double withheld = 0;
  const int ytd = 3;
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    // Employees with no state earnings this year, or whose state record is another state's, are
    // passed over. One test serves all three figures, so boxes 2 and 3 belong to the people
    // counted in box 1.
    if (e.StateEarning[ytd] == 0 || e.StateRecNum != nj) return;
    ++count;
    income += e.StateEarning[ytd];
    withheld += e.StateTax[ytd];
  });
  TotalEmployees->SetText(QString::number(count));
  TotalIncome->SetValue(income);
  AmountWithheld->SetValue(withheld);
}

void TFrmNJW3::BtnPrintClick() {
  const int employees = TextToInteger(TotalEmployees->Text());
  const double wages = RoundToPlaces(TotalIncome->Value(), 2);
  const double tax = RoundToPlaces(AmountWithheld->Value(), 2);
  // Throwing leaves the method before Execute, so nothing prints until the user has corrected the
  // boxes.
  auto fail = [](const char* message) { throw EFieldException(QString::fromLatin1(message)); };
  if (employees == 0 && wages > 0) fail("Box 1 cannot be zero when Box 2 is greater than zero");
  if (employees > 0 && wages == 0) fail("Box 2 cannot be zero when Box 1 is greater than zero");
  // Catches a tax that the two checks above let through: 0 employees, 0.00 wages and 125.00
  // withheld end here. The amounts were rounded to cents, so 0.004 counts as zero.
  if (tax > 0 && (employees == 0 || wages == 0)) fail("Box 1 and Box 2 cannot be zero when Box 3 is greater than zero");
  RptNJW3->Execute();
}

// The project was tied to RptNJW3 in FormShow, so the report passed in is not used.
void TFrmNJW3::RptNJW3Print(TBaseReport&) {
  TTaxFormProject& project = TaxFormProject();
  project.Open();
  if (project.SelectReport(QStringLiteral("FormNJW3"))) {
    const std::pair<const char*, QString> params[] = {
        {"TaxableYear", QStringLiteral("2021")},
        {"FilingYear", QStringLiteral("2022")},
        {"StateID", StateID->Text()},
        {"CompName", CompName->Caption()},
        {"TradeName", CompTradeName->Caption()},
        {"Address", CompAddress->Caption()},
        {"City", CompCity->Caption()},
        {"State", CompState->Caption()},
        {"ZipCode", CompZipCode->Caption()},
        {"TotalEmployees", TotalEmployees->Text()},
        {"TotalIncome", FormatFloat(QStringLiteral(",0.00"), TotalIncome->Value())},
        {"AmountWithheld", FormatFloat(QStringLiteral(",0.00"), AmountWithheld->Value())},
        {"EFile", QStringLiteral("X")},
    };
    for (const auto& [name, value] : params) project.SetParam(QString::fromLatin1(name), value);
    // Forms1099 is set only when the box is checked and is otherwise absent; clearing the
    // parameters after Execute keeps an X from one print out of the next.
    if (ChkForms1099->Checked()) project.SetParam(QStringLiteral("Forms1099"), QStringLiteral("X"));
    project.Execute();
    project.ClearParams();
  }
  project.Close();
}

} // namespace qx
