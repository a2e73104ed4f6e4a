/*
 * Prints the Social Security Administration's pre-printed Forms W-2 and W-3 as texts at fixed
 * positions, shifted by offsets the user sets. W2Lines and W3Lines turn the current records into
 * lists of texts with positions, and DrawLines prints such a list. The offsets live in SSAOffsets:
 * FormShow loads them from the settings key into the boxes, RptSSABeforePrint takes them from the
 * boxes at each print, the print events read them, and FormClose stores them. For the W-3, the
 * marks are checked and the totals computed before the report executes.
 */
#include "forms/PaySSAForms.h"

#include "common/DollarEdit.h"
#include "common/EnterAsTab.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/FormW3.h"
#include "platform/sys/Formats.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/PrinterSetup.h"
#include "report/engine/composer/Rprinter.h"

#include <algorithm>
#include <vector>

namespace qx {

TFrmSSAForms* FrmSSAForms = nullptr;
// Shared by the window and the print events, which are given no window. Entry i belongs to
// OffsetNames[i], to box i of OffsetEdits and to the tag i + 1.
std::array<double, 4> SSAOffsets{};
// The tag, 1 to 4, of the offset box entered last; 0 until one has been entered.
int LastOffsetTag = 0;

namespace {

const char* const OffsetNames[4] = {"W2VO", "W2HO", "W3VO", "W3HO"};

QString SSAInfoKey() { return SettingsRoot + "SSAInfo"; }

// Closes the settings key however the reading or writing ends.
class OpenedKey {
public:
  explicit OpenedKey(TRegistry& registry) : Registry(registry) {}
  ~OpenedKey() { Registry.CloseKey(); }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

private:
  TRegistry& Registry;
};

// The offsets of the open key; a value the key lacks reads as 0.
std::array<double, 4> ReadOffsets(const TRegistry& registry) {
  std::array<double, 4> offsets{};
  for (std::size_t i = 0; i < offsets.size(); ++i)
    if (registry.ValueExists(OffsetNames[i])) offsets[i] = registry.ReadFloat(OffsetNames[i]);
  return offsets;
}

// ---- Drawing -------------------------------------------------------------------------------

// One text of a form line: printed from x (or ending at x when right-aligned); an empty
// text prints nothing.
struct FormText {
  double X;
  QString Text;
  bool RightAligned = false;
  bool Offset = true; // false: x is used without the form's offset
};

// The texts that share a baseline and a font size.
struct FormLine {
  double Y;
  double Size;
  std::vector<FormText> Texts;
};

QString Amount(double value) { return FormatFloat(QStringLiteral("0.00"), value); }
// An amount only when it is not exactly 0, in the format given.
QString NonZero(double value, const QString& format = QStringLiteral("0.00")) {
  // The test is for exactly 0, so an amount of 0.004 still prints, as 0.00.
  return value != 0 ? FormatFloat(format, value) : QString();
}
QString Mark(bool set) { return set ? QStringLiteral("X") : QString(); }
// Both arguments are worked out before the call, so the text must be computable even when the
// condition is false, as StateIDOf is for a state number of 0.
QString When(bool condition, const QString& text) { return condition ? text : QString(); }

// The street line in capitals, with the suite after it when there is one.
QString StreetLine(const QString& address, const QString& suite) {
  QString street = address.toUpper();
  if (!IsBlankText(suite)) street += " STE " + suite;
  return street;
}

// The company's state employer ID of a state number (1 based); empty outside the table.
QString StateIDOf(int state) {
  // State numbers start at 1 and the table at 0: state 1 reads entry 0, while 0 or StateCount + 1
  // gives an empty text, which DrawLines skips.
  return state >= 1 && state <= StateCount ? CompanyRec.StateID[state - 1].Get() : QString();
}

// Sets the font once for each line, so texts of different sizes at one height need separate lines.
// The font of the last line stays set on return, and the void mark of RptSSAW2Print is printed in
// it.
void DrawLines(TBaseReport& report, const std::vector<FormLine>& lines, double xOffset, double yOffset) {
  for (const FormLine& line : lines) {
    report.SetFont(QStringLiteral("Courier New"), line.Size);
    for (const FormText& t : line.Texts) {
      if (t.Text.isEmpty()) continue;
      const double x = t.X + (t.Offset ? xOffset : 0);
      const double y = line.Y + yOffset;
      if (t.RightAligned) {
        report.GotoXY(x, y);
        report.PrintRight(t.Text, x);
      } else {
        report.PrintXY(x, y, t.Text);
      }
    }
  }
}

// The lines of the current employee's W-2 (EmployeeRec with its state and city selected),
// y relative to the form's top.
std::vector<FormLine> W2Lines() {
  const EmployeeData& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  const int ytd = 3;
  // Tips have a box of their own, so they come out of the wages here: earnings of 30,000.00 with
  // 2,000.00 of tips print 28,000.00. When the result is 0, both the wages and the tax beside them
  // stay blank.
  const double box3 = e.FICAEarnings[ytd] - e.Tips[ytd];
  const double box5 = e.MedEarnings[ytd];
  // The code depends on the amount: without one, neither prints.
  const auto box12 = [](const QString& code, double amount) {
    return std::vector<FormText>{{6.55, When(amount != 0, code)}, {6.9, NonZero(amount)}};
  };
  // The description prints even when its amount is 0. The amount is right-aligned, ending at 6.2,
  // and the lines below print both in size 8.
  const auto box14 = [](const QString& description, double amount) {
    return std::vector<FormText>{{4.85, description.toUpper()}, {6.2, NonZero(amount), true}};
  };
  // Heights 2.33, 2.66, 3.0 and 3.33 appear twice, because the box 12 texts come as a complete
  // list of their own and, beside box 14, need a larger size. The federal earnings print even when
  // they are 0, and the city name prints only with a city tax.
  return {
      {0.33, 12, {{2.3, e.SocSecNum.Get()}}},
      {0.67, 12, {{0.6, c.FederalID.Get()}, {4.85, Amount(e.FedEarnings[ytd])}, {6.55, NonZero(e.FederalTax[ytd])}}},
      {1.0, 12,
       {{0.6, c.Name.Get().toUpper()},
        {4.85, When(box3 != 0, Amount(box3))},
        {6.55, When(box3 != 0, Amount(e.FICATax[ytd] + e.TPSPFICATax[ytd]))}}},
      {1.17, 12, {{0.6, c.TradeName.Get().toUpper()}}},
      {1.33, 12,
       {{0.6, StreetLine(c.Address.Get(), c.SuiteNum.Get())},
        {4.85, When(box5 != 0, Amount(box5))},
        {6.55, When(box5 != 0, Amount(e.MedicareTax[ytd] + e.TPSPMedicareTax[ytd]))}}},
      {1.5, 12, {{0.6, CompanyCityLine.toUpper()}}},
      {1.67, 12, {{4.85, NonZero(e.Tips[ytd])}, {6.55, NonZero(e.AllocatedTip[ytd])}}},
      {2.0, 12, {{0.6, e.FW2CtrlNum.Get()}, {6.55, NonZero(e.DepCareBen[ytd])}}},
      {2.33, 12,
       {{0.6, e.FirstName.Get().toUpper()},
        {2.5, e.LastName.Get().toUpper()},
        {3.35, e.Suffix.Get().toUpper()},
        {4.85, NonZero(e.NonQualPlan[ytd])}}},
      {2.33, 12, box12(e.FW2Box12Code1.Get(), e.FW2Box12Amt1)},
      {2.66, 12,
       {{0.6, e.Address.Get().toUpper()},
        {4.85, Mark(e.FW2Box13Chk1)},
        {5.35, Mark(e.FW2Box13Chk2)},
        {5.85, Mark(e.FW2Box13Chk3)}}},
      {2.66, 12, box12(e.FW2Box12Code2.Get(), e.FW2Box12Amt2)},
      {2.83, 12, {{0.6, e.EmpCityStateZip.Get().toUpper()}}},
      {3.0, 8, box14(e.FW2Box14Desc1.Get(), e.FW2Box14Amt1)},
      {3.0, 12, box12(e.FW2Box12Code3.Get(), e.FW2Box12Amt3)},
      {3.17, 8, box14(e.FW2Box14Desc2.Get(), e.FW2Box14Amt2)},
      {3.33, 8, box14(e.FW2Box14Desc3.Get(), e.FW2Box14Amt3)},
      {3.33, 12, box12(e.FW2Box12Code4.Get(), e.FW2Box12Amt4)},
      {3.83, 10,
       {{0.6, e.StateName.Get()},
        {1.25, StateIDOf(e.StateRecNum)},
        {2.8, NonZero(e.StateEarning[ytd])},
        {4.0, NonZero(e.StateTax[ytd])},
        {5.1, NonZero(e.CityEarnings[ytd])},
        {6.3, NonZero(e.CityTax[ytd])},
        {7.35, When(e.CityTax[ytd] != 0, e.CityName.Get().toUpper())}}},
      {4.17, 10,
       {{0.6, e.FW2Box15Text.Get()},
        {1.25, e.FW2StateID2.Get()},
        {2.8, NonZero(e.FW2Box16Amt)},
        {4.0, NonZero(e.FW2Box17Amt)},
        {5.1, NonZero(e.FW2Box18Amt)},
        {6.3, NonZero(e.FW2Box19Amt)},
        {7.35, e.FW2Box20Text.Get().toUpper()}}},
  };
}

// The lines of the company's W-3 (CompanyRec after the totals were computed).
std::vector<FormLine> W3Lines() {
  const CompanyData& c = CompanyRec;
  const auto& mark = c.FW3ChkMark; // entry n of the form is mark[n - 1]
  const auto& a = c.FW3Amount;     // box n is a[n - 1]
  const QString thousands = QStringLiteral(",0.00");
  // The name sets the size of the employer's lines, so long names shrink them together.
  const double nameSize = FitFontSize(c.Name.Get(), 3.0);
  // Box 13 has a narrower space, 2.05 against 3.0, and a size of its own, so a long text there
  // does not shrink the employer's lines.
  const double box13Size = FitFontSize(c.FW3Box13.Get(), 2.05);
  // With a single state its code and employer ID print; otherwise an X takes the place of the code
  // and the ID stays blank.
  const bool oneState = W3SingleState;
  const QString stateCode = c.CurrentState >= 1 && c.CurrentState <= StateCount
                                ? QString::fromLatin1(StateCodes[c.CurrentState - 1])
                                : QString();
  // The 13 marks are spread over two heights: entries 1 to 4, 8 and 9 above, 5 to 7 and 10 to 13
  // below. Taxes follow their wages: box 4 prints with box 3 and box 6 with box 5, so a tax of 0
  // shows as 0.00 beside wages. Phone, fax and the other employer number print only when they are
  // valid.
  return {
      {0.85, 12, {{1.6, c.FW3CtrlNum.Get()}}},
      {1.15, 12,
       {{1.73, Mark(mark[0])},
        {2.23, Mark(mark[1])},
        {2.73, Mark(mark[2])},
        {3.23, Mark(mark[3])},
        {5.13, Mark(mark[7])},
        {5.83, Mark(mark[8])}}},
      {1.51, 12,
       {{1.73, Mark(mark[4])},
        {2.23, Mark(mark[5])},
        {2.73, Mark(mark[6])},
        {5.13, Mark(mark[9])},
        {5.83, Mark(mark[10])},
        {6.63, Mark(mark[11])},
        {7.53, Mark(mark[12])}}},
      {1.85, 12,
       {{0.6, QString::number(EmployeeFileRecordCount())},
        {2.35, c.FW3EstNumber.Get()},
        {4.0, Amount(a[0])},
        {6.15, NonZero(a[1])}}},
      {2.19, 12,
       {{0.6, c.FederalID.Get()}, {4.0, When(a[2] != 0, Amount(a[2]))}, {6.15, When(a[2] != 0, Amount(a[3]))}}},
      {2.52, nameSize, {{0.6, c.Name.Get().toUpper()}}},
      {2.52, 12, {{4.0, When(a[4] != 0, Amount(a[4]))}, {6.15, When(a[4] != 0, Amount(a[5]))}}},
      {2.83, nameSize, {{0.6, c.TradeName.Get().toUpper()}}},
      {2.83, 12, {{4.0, NonZero(a[6])}, {6.15, NonZero(a[7])}}},
      {2.97, nameSize, {{0.6, StreetLine(c.Address.Get(), c.SuiteNum.Get())}}},
      {3.19, nameSize, {{0.6, CompanyCityLine.toUpper()}, {6.15, NonZero(a[9])}}},
      {3.52, nameSize, {{4.0, NonZero(a[10])}, {6.15, NonZero(a[11])}}},
      {3.85, nameSize, {{0.6, When(IsValidEIN(c.FW3OtherID.Get()), c.FW3OtherID.Get())}}},
      {3.85, box13Size, {{3.74, c.FW3Box13.Get().toUpper()}}},
      {4.19, 12,
       {{0.6, oneState ? stateCode : QStringLiteral("X"), false, false},
        {1.3, When(oneState, StateIDOf(c.CurrentState))},
        {4.0, NonZero(c.FW3Box14, thousands)}}},
      {4.52, 12,
       {{0.6, NonZero(c.FW3Box16, thousands)},
        {2.2, NonZero(c.FW3Box17, thousands)},
        {3.8, NonZero(c.FW3Box18, thousands)},
        {6.0, NonZero(c.FW3Box19, thousands)}}},
      {4.85, 12,
       {{0.6, c.FW3Contact.Get().toUpper()}, {4.0, When(IsValidPhone(c.PhoneNumber.Get()), c.PhoneNumber.Get())}}},
      {5.19, 12,
       {{0.6, When(IsValidPhone(c.FaxNumber.Get()), c.FaxNumber.Get())}, {4.0, c.EmailAddress.Get()}}},
  };
}

// ---- The window ----------------------------------------------------------------------------

const QStringList MemoLines = {
    "Due to strict guidelines set forth by the Social Security Administration (SSA) for ",
    "the filing of Copy A Form W-2, it is necessary to use the red pre-printed form ",
    "when completing such Copy A. The other copies (B, C, D, 1, & 2) have less",
    "stringent guidelines, and are generated by the program. Requirements may vary",
    "based on special state or local guidelines.",
    "",
    "If the data does not line up properly, the vertical and/or horizontal print positions",
    "will need to be adjusted. If you are using a dot matrix printer, this should be done",
    "by adjusting the form's position in the printer. If you are using a laser printer, then",
    "you can use this setup form to adjust the vertical and/or horizontal print positions",
    "on the red pre-printed (SSA) Forms W-2, and W-3. ",
    "",
    "Negative numbers will move the print head up and to the left, positive numbers ",
    "will move the print head down and to the right. Each unit entered will move the",
    "text by 1/10,000 of an inch.",
    "",
    "NOTE:",
    "You are not required to use the red pre-printed form. You may use the program",
    "generated Black and White SSA copy instead.",
};

TLabel* BoldLabel(TForm* form, const QString& caption, TPlace at) {
  TLabel* label = AddLabel(form, form, caption, at);
  TFont font = label->Font();
  font.Bold = true;
  label->SetFont(font);
  return label;
}

TReportPrinter* AddReportPrinter(TForm* form, const QString& name, const QString& title) {
  auto* report = new TReportPrinter(form);
  report->SetName(name);
  report->Title = title;
  report->SetStatusFormat(QStringLiteral("Printing page %p"));
  report->SetUnitsFactor(1.0);
  report->SetOrientation(poPortrait);
  report->SetScaleX(100);
  report->SetScaleY(100);
  return report;
}

} // namespace

TFrmSSAForms::TFrmSSAForms(TComponent* owner) : TForm(owner) {
  SetName("FrmSSAForms");
  FrmSSAForms = this;
  SetCaption("Social Security Administration Forms ");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  HelpContext = 36;
  SetClientSize(409, 415);

  SSAMemo = new TMemo(this);
  SSAMemo->SetName("SSAMemo");
  SSAMemo->SetParent(this);
  SSAMemo->SetBounds(0, 0, 409, 257);
  SSAMemo->SetAlign(TAlign::alTop);
  SSAMemo->SetReadOnly(true);
  SSAMemo->SetWordWrap(false);
  SSAMemo->SetColor(Qt::white);
  SSAMemo->TabStop = false;
  SSAMemo->SetLines(MemoLines);
  SSAMemo->OnClick = [this](TComponent*) { SSAMemoClick(); };

  BoldLabel(this, "Setup:", {8, 276});
  AddLabel(this, this, "Vertical offset", {90, 296});
  AddLabel(this, this, "Horizontal offset", {176, 296});
  AddLabel(this, this, "Form W-2", {16, 317});
  AddLabel(this, this, "Form W-3", {16, 345});
  // The order must match OffsetNames, since the loop pairs them by index: first the W-2 row, then
  // the W-3 row. Box i goes to column i % 2 and row i / 2, so i = 3 lands at 176, 341.
  TDollarEdit** edits[] = {&W2VO, &W2HO, &W3VO, &W3HO};
  for (int i = 0; i < 4; ++i) {
    TDollarEdit* edit = AddMoney(this, this, OffsetNames[i], 1, 6, {90 + (i % 2) * 86, 313 + (i / 2) * 28, 80, 21});
    edit->SetCurrency(false);
    edit->MinusKey = true;
    edit->MaxValue = 1.0;
    edit->Tag = i + 1;
    edit->OnEnter = [this](TComponent* sender) { DollarEditEnter(sender); };
    *edits[i] = edit;
  }

  BoldLabel(this, "Print:", {280, 276});
  BtnFormW2 = AddSpeedButton(this, this, "BtnFormW2", "Form W-&2", {280, 311, 113, 25});
  BtnFormW2->OnClick = [this](TComponent*) { BtnFormW2Click(); };
  BtnFormW3 = AddSpeedButton(this, this, "BtnFormW3", "Form W-&3", {280, 341, 113, 25});
  BtnFormW3->OnClick = [this](TComponent*) { BtnFormW3Click(); };
  BtnClose = AddSpeedButton(this, this, "BtnClose", "&Close", {167, 382, 75, 25});
  BtnClose->OnClick = [this](TComponent*) { Close(); };
  BtnHelp = AddSpeedButton(this, this, "BtnHelp", "?", {375, 382, 26, 25});
  BtnHelp->SetHint("Form Help");
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };

  RptSSAW2 = AddReportPrinter(this, "RptSSAW2", "SSA W-2 Report");
  RptSSAW2->OnPrint = [](TComponent* sender) { RptSSAW2Print(*static_cast<TBaseReport*>(sender)); };
  RptSSAW3 = AddReportPrinter(this, "RptSSAW3", "SSA W-3 Report");
  RptSSAW3->OnPrint = [](TComponent* sender) { RptSSAW3Print(*static_cast<TBaseReport*>(sender)); };
  for (TReportPrinter* report : {RptSSAW2, RptSSAW3})
    report->OnBeforePrint = [this](TComponent* sender) { RptSSABeforePrint(sender); };

  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = true;
  EnterAsTab->SetParentForm(this);

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
}

TFrmSSAForms::~TFrmSSAForms() {
  if (FrmSSAForms == this) FrmSSAForms = nullptr;
}

void TFrmSSAForms::FormShow() {
  TRegistry& registry = *AppRegistry;
  // Opened without creating it. Where there is no key yet, SSAOffsets keeps what it held, which is
  // zeros at first.
  if (registry.OpenKey(SSAInfoKey(), false)) {
    OpenedKey opened(registry);
    SSAOffsets = ReadOffsets(registry);
  }
  const auto edits = OffsetEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->SetValue(SSAOffsets[i]);
  // Without an open client there is nothing to print.
  const bool posted = FileIsOpen && CompanyRec.PayrollPosted;
  BtnFormW2->SetEnabled(posted);
  BtnFormW3->SetEnabled(posted);
}

// The offsets last loaded or printed with are stored whenever the key holds others, zeros
// and negative values included, so that any calibration the user printed with returns.
void TFrmSSAForms::FormClose() {
  TRegistry& registry = *AppRegistry;
  // Zeros stand for a missing key, so closing with offsets of 0 and no key writes nothing.
  std::array<double, 4> stored{};
  if (registry.OpenKey(SSAInfoKey(), false)) {
    OpenedKey opened(registry);
    stored = ReadOffsets(registry);
  }
  // Numbers typed but not printed with are not in SSAOffsets and so are not stored. When the four
  // offsets in use equal the stored ones the method ends here; after a print with one of them
  // changed, all four are written.
  if (stored == SSAOffsets) return;
  // This time the key is created if it does not exist.
  registry.OpenKey(SSAInfoKey(), true);
  OpenedKey opened(registry);
  for (std::size_t i = 0; i < SSAOffsets.size(); ++i) registry.WriteFloat(OffsetNames[i], SSAOffsets[i]);
}

void TFrmSSAForms::DollarEditEnter(TComponent* sender) { LastOffsetTag = static_cast<TControl*>(sender)->Tag; }

void TFrmSSAForms::SSAMemoClick() {
  // Clicking the memo puts the focus back in the offset box used last; a tag of 0 leaves the focus
  // alone.
  if (LastOffsetTag >= 1 && LastOffsetTag <= 4) OffsetEdits()[std::size_t(LastOffsetTag - 1)]->SetFocus();
}

void TFrmSSAForms::RptSSABeforePrint(TComponent* sender) {
  TFrmPrinterSetup::SetPrinterSetup(sender, true);
  // Taken from the boxes just before printing, so the print uses what they show. All four are
  // taken, so printing a W-2 also keeps a changed W-3 offset for FormClose.
  const auto edits = OffsetEdits();
  for (std::size_t i = 0; i < edits.size(); ++i) SSAOffsets[i] = edits[i]->Value();
}

void TFrmSSAForms::BtnHelpClick() { Application->HelpContext(HelpContext); }

bool TFrmSSAForms::ConfirmPrint(TReportPrinter& report, const QString& reminder) {
  // The printer dialog comes first, then the reminder to load paper; cancelling either gives
  // false, and the callers then execute nothing.
  if (!report.ShowPrintDialog()) return false;
  return ShowAppMessage(reminder, Application->Title, MB_OKCANCEL) == IDOK;
}

void TFrmSSAForms::BtnFormW2Click() {
  const int n = EmployeeFileRecordCount();
  // Two forms share a sheet and an odd one takes a sheet alone: 5 employees need 2 + 1 = 3 sheets.
  // Counts of 0 and 1 both get the singular text.
  const int sheets = n / 2 + n % 2;
  const QString reminder = TildeToLineBreak(
      sheets < 2 ? QStringLiteral("Make sure your printer is loaded with~1 sheet of Form W-2 SSA copy.")
                 : QStringLiteral("Make sure your printer is loaded with~%1 sheets of Form W-2 SSA copy.").arg(sheets));
  if (ConfirmPrint(*RptSSAW2, reminder)) RptSSAW2->Execute();
}

void TFrmSSAForms::ValidateFields() {
  const auto anyOf = [](int first, int last) {
    for (int n = first; n <= last; ++n)
      if (CompanyRec.FW3ChkMark[n - 1]) return true;
    return false;
  };
  // A mark among entries 1 to 7 and another among 8 to 12 are required; entry 13 is printed by
  // W3Lines but not demanded. The exception ends BtnFormW3Click before the printer dialog.
  if (!anyOf(1, 7))
    throw EFieldException(TildeToLineBreak("Unable to print Form W-3.~The Kind of Payer box has not been checked."));
  if (!anyOf(8, 12))
    throw EFieldException(TildeToLineBreak("Unable to print Form W-3.~The Kind of Employer box has not been checked."));
}

void TFrmSSAForms::BtnFormW3Click() {
  ValidateFields();
  if (!ConfirmPrint(*RptSSAW3, TildeToLineBreak("Make sure your printer is loaded with~1 sheet of Form W-3 SSA copy")))
    return;
  // Computed after the user has confirmed and before Execute, because W3Lines reads the totals
  // from CompanyRec while printing.
  TFrmW3::CalcFields();
  RptSSAW3->Execute();
}

void TFrmSSAForms::RptSSAW2Print(TBaseReport& report) {
  const int forms = EmployeeFileRecordCount();
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // The walk below changes the file's current record and with it EmployeeRec, so the position is
  // pushed first and the walk runs inside ReturnAfterWalk.
  employees.PushRec();
  ReturnAfterWalk([&] {
    // The name order is read afresh from the file the run prints from.
    RecIndexDirty = true;
    BuildRecordIndex();
    const int count = std::min<int>(EmployeeCount(), int(RecIndex.size()));
    for (int i = 0; i < count; ++i) {
      const int k = i + 1;
      // The index entry counts records from 0 and SetCurrentRecord from 1.
      employees.SetCurrentRecord(RecIndex[std::size_t(i)].Index + 1);
      employees.GetRec();
      // GetRec has to come first: the state and city selected are those of the employee just read,
      // and W2Lines prints from them.
      SelectEmployeeStateRec();
      SelectEmployeeCityRec();
      // Odd forms go on the upper half of the sheet, even ones 5.5 lower, at 5.97 instead of 0.47.
      // With 4 employees a new page starts after form 2 but not after form 4, so no blank page
      // follows.
      const bool upper = k % 2 == 1;
      DrawLines(report, W2Lines(), SSAOffsets[0], SSAOffsets[1] + (upper ? 0.47 : 5.97));
      if (!upper && k < forms) report.NewPage();
    }
    // The lower form of the last sheet is marked void, where the form itself puts it.
    if (forms % 2 == 1) report.PrintXY(3.5, 6.25, QStringLiteral("X"));
  });
}

void TFrmSSAForms::RptSSAW3Print(TBaseReport& report) { DrawLines(report, W3Lines(), SSAOffsets[2], SSAOffsets[3]); }

} // namespace qx
