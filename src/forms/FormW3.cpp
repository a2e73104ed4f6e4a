/*
 * Lays out the W-3 page from tables of coordinates, totals the employee file into CompanyRec and
 * turns the result into report parameters. CompanyRec is the state that the steps share: showing
 * the form runs CalcFields, which writes the totals there, and then LoadBoxes, which brings the
 * record to the boxes. On the way to the printer SaveBoxes takes the boxes back to the record, and
 * Reports reads its values from there, except box c, which it takes from the window. CalcFields
 * also leaves W3SingleState, which decides how Reports fills box 15, so the totals must have run
 * before a report is made.
 */
#include "forms/FormW3.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrmW3* FrmW3 = nullptr;

namespace {

// The code of the company's state, empty when its state number is outside the table.
QString CompanyStateCode() {
  // CurrentState counts from 1 and StateCodes from 0, so state 1 reads entry 0. The range test
  // must come before the lookup; a state number of 0 gives the empty string, which Reports turns
  // into an "X" in box 15.
  const int state = CompanyRec.CurrentState;
  return state >= 1 && state <= StateCount ? QString::fromLatin1(StateCodes[state - 1]) : QString();
}

// The rows of the page below box b, 33 pixels each: boxes c, 1 and 2 start the first.
constexpr int RowTop = 108;
constexpr int RowHeight = 33;
// Row(0) is 108 and Row(10) is 438, so the last framed row ends at 471, above the title line that
// BuildPage puts at Row(11) + 3.
constexpr int Row(int n) { return RowTop + RowHeight * n; }

// The two columns: c to h on the left, the amounts on the right, each right one in two.
constexpr int LeftColumn = 5;
constexpr int LeftWidth = 332;
// Comes to 337, which makes the middle cells 218 pixels wide and the right ones 215. Cells share
// their borders, so a change of one column moves its neighbours.
constexpr int MiddleColumn = LeftColumn + LeftWidth;
constexpr int RightColumn = 555;
constexpr int PageRight = 770;

// A mark of box b: its number, caption, centre and row (0 or 1).
struct MarkSpec {
  int Number;
  const char* Caption;
  int Centre;
  int Line;
};
// Number becomes part of the control's name and must stay within 1 to 12, with 1 to 7 for the
// payer and 8 to 12 for the employer, because the change handlers and ValidateFields rely on these
// ranges. Mark 13 is built apart, as its caption runs over four lines.
const MarkSpec Marks[] = {
    {1, "941", 125, 0},        {2, "Military", 195, 0},         {3, "943", 265, 0},
    {4, "944", 335, 0},        {5, "CT-1", 125, 1},             {6, "Hsld. Emp.", 195, 1},
    {7, "Medicare govt. emp.", 265, 1}, {8, "None apply", 490, 0}, {9, "501c non-govt.", 570, 0},
    {10, "State/local non 501c", 490, 1}, {11, "State/local 501c", 570, 1}, {12, "Federal govt.", 650, 1},
};
// Indexed by MarkSpec::Line. Between the two rows of marks 91 - 54 - 16 = 21 pixels remain, and
// the captions of the lower row have to fit there.
constexpr int MarkTop[] = {54, 91};
constexpr int MarkSize = 16;
constexpr int MarkCaptionWidth = 68;

// The amount boxes of the right column: number, caption, left, row.
struct AmountSpec {
  int Number;
  const char* Caption;
  int Left;
  int RowNumber;
};
// Number 9 is left out because that cell carries no amount. Box 12a goes by the plain number 12,
// both in the control's name and in the record's array.
const AmountSpec Amounts[] = {
    {1, "1  Wages, tips, other compensation", MiddleColumn, 0},
    {2, "2  Federal income tax withheld", RightColumn, 0},
    {3, "3  Social security wages", MiddleColumn, 1},
    {4, "4  Social security tax withheld", RightColumn, 1},
    {5, "5  Medicare wages and tips", MiddleColumn, 2},
    {6, "6  Medicare tax withheld", RightColumn, 2},
    {7, "7  Social security tips", MiddleColumn, 3},
    {8, "8  Allocated tips", RightColumn, 3},
    {10, "10  Dependent care benefits", RightColumn, 4},
    {11, "11  Nonqualified plans", MiddleColumn, 5},
    {12, "12a  Deferred compensation", RightColumn, 5},
};

// Takes the left edge of one of the three columns. A left edge other than the first two is
// measured to the page's right edge, so 555 gives 770 - 555 = 215.
int ColumnWidth(int left) {
  if (left == LeftColumn) return LeftWidth;
  return left == MiddleColumn ? RightColumn - MiddleColumn : PageRight - left;
}

// The place of an entry box at the foot of the cell at left in row: width pixels wide,
// right-aligned in the cell when right is set.
TPlace FootOf(int left, int row, int width, bool right) {
  // Box 1 as an example: left 337, cell width 218 and box width 130 give 337 + 218 - 130 - 6 =
  // 419. Its top is 108 + 33 - 19 = 122, and with a height of 17 it ends 2 pixels above the cell's
  // lower border.
  const int boxLeft = right ? left + ColumnWidth(left) - width - 6 : left + 14;
  return {boxLeft, Row(row) + RowHeight - 19, width, 17};
}

} // namespace

// ---- The page -------------------------------------------------------------------------------

TFrmW3::TFrmW3(TComponent* owner)
    : TTaxForm(owner, QStringLiteral("Form W-3"), QStringLiteral("TFrmW3.RptW3"), 35) {
  SetName("FrmW3");
  SetCaption("Form W-3");
  FrmW3 = this;
  TFont font = Font();
  font.Name = QStringLiteral("Arial");
  font.Size = 8;
  SetFont(font);
  ScrollBox->SetBounds(0, 0, 780, 493);
  BuildPage();
  // The arrays can be filled only after BuildPage has created the controls that bear these names.
  FW3ChkMark = BoxArray<TCheckBoxEdit>("FW3ChkMark%1", 1, 13);
  FW3Amount = BoxArray<TDollarEdit>("FW3Amount%1", 1, 12);
  for (int n = 1; n <= 13; ++n) {
    TCheckBoxEdit* mark = FW3ChkMark[n];
    // Each handler captures its own mark, so that CheckOne knows which one changed. Mark 13
    // belongs to neither group and gets no handler.
    if (n <= 7) mark->OnChange = [this, mark](TComponent*) { FW3ChkMark1to7Change(*mark); };
    else if (n <= 12) mark->OnChange = [this, mark](TComponent*) { FW3ChkMark8to12Change(*mark); };
  }
  FW3Box13->OnKeyPress = [this](TComponent*, QChar& key) { FW3Box13KeyPress(key); };
  BtnPrint = AddFormButton("BtnPrint", "&Print", "Print the form", 300, 503, 85, 25);
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 395, 503, 85, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Form Help", 745, 503, 25, 25);
  FinishCreate(780, 538, false);
  // The page keeps still: no scrolling keys and no wheel.
  OnKeyDown = nullptr;
  // Cleared after FinishCreate, so that no wheel handler set up to this point stays in force.
  OnMouseWheelDown = nullptr;
  OnMouseWheelUp = nullptr;
  ScrollBox->OnMouseWheelDown = nullptr;
  ScrollBox->OnMouseWheelUp = nullptr;
}

TFrmW3::~TFrmW3() {
  // The pointer is cleared only when it still refers to this window; a later TFrmW3 may have put
  // itself there, and its pointer must survive.
  if (FrmW3 == this) FrmW3 = nullptr;
}

// Creates the cells and controls from top to bottom and stores the pointers of the boxes that
// other methods use. The names matter as much as the pointers: the constructor collects marks and
// amounts by name, and FormShow finds its labels the same way.
void TFrmW3::BuildPage() {
  TWinControl* page = ScrollBox;
  auto shown = [this, page](const char* name, TPlace at) {
    TLabel* label = AddLabel(this, page, QString(), {at.Left, at.Top, at.Width, 13});
    // The label starts with an empty caption. Automatic sizing goes off before the bounds are set,
    // so that the label keeps the width reserved for its later text.
    label->SetAutoSize(false);
    label->SetBounds(at.Left, at.Top, at.Width, 13);
    label->SetName(name);
    return label;
  };
  auto text = [this, page](const char* name, const char* validChars, int maxLength, TPlace at) {
    TFilterEdit* box = AddFilterEdit(this, page, name, validChars, maxLength, at);
    WatchBox(*box);
    return box;
  };
  auto cell = [this, page](const char* caption, TPlace at) { return AddCell(this, page, caption, at); };

  // Box a and the heading.
  AddCell(this, page, "", {LeftColumn, 3, 120, 30});
  TLabel* number = AddBoldLabel(this, page, "33333", {40, 10});
  TFont large = number->Font();
  large.Size = 12;
  number->SetFont(large);
  cell("a  Control Number", {125, 3, 240, 30});
  FW3CtrlNum = text("FW3CtrlNum", "[A..Z,0..9,-]", 10, {139, 15, 110, 17});
  FW3CtrlNum->SetCharCase(TEditCharCase::ecUpperCase);
  cell("", {365, 3, PageRight - 365, 30});
  AddLabel(this, page, "For Official Use Only OMB No. 1545-0008", {375, 12});

  // Box b: the kind of payer, the kind of employer and third-party sick pay.
  cell("", {LeftColumn, 33, PageRight - LeftColumn, 75});
  AddBoldLabel(this, page, "b", {10, 38});
  AddSmallCaption(this, page, "Kind of Payer (Check one)", {22, 40, 60, 0});
  AddFrame(this, page, {375, 34, 1, 73});
  AddSmallCaption(this, page, "Kind of Employer (Check one)", {382, 40, 60, 0});
  AddFrame(this, page, {695, 34, 1, 73});
  for (const MarkSpec& m : Marks) {
    const int top = MarkTop[m.Line];
    // The caption is created at top 0 because its height is known only once the text has been laid
    // out. It then moves up so that its lower edge is 1 pixel above the mark. For mark 1, centred
    // at 125, the caption starts at 91 and the mark at 117.
    TLabel* caption = AddSmallCaption(this, page, m.Caption, {m.Centre - MarkCaptionWidth / 2, 0, MarkCaptionWidth, 0});
    caption->SetAlignment(TAlignment::taCenter);
    caption->SetTop(top - caption->Height() - 1);
    AddCheckBox(this, page, QStringLiteral("FW3ChkMark%1").arg(m.Number),
                {m.Centre - MarkSize / 2, top, MarkSize, MarkSize});
  }
  int below = 37;
  for (const char* line : {"Third-party", "sick pay", "Check if", "applicable)"}) {
    const TLabel* caption = AddSmallCaption(this, page, line, {702, below, 60, 0});
    // Each line starts where the one before it ends, so the block follows the real height of the
    // captions.
    below = caption->Top() + caption->Height();
  }
  AddCheckBox(this, page, "FW3ChkMark13", {724, MarkTop[1], MarkSize, MarkSize});
  // Looks the marks up by name because FW3ChkMark is still empty here; the constructor fills it
  // after BuildPage returns.
  for (int n = 1; n <= 13; ++n) WatchBox(FormControl<TCheckBoxEdit>(*this, QStringLiteral("FW3ChkMark%1").arg(n)));

  // The left column, c to h, and the right column's amounts beside it.
  cell("c  Total number of Forms W-2", {LeftColumn, Row(0), 180, RowHeight});
  TotalFormsW2 = text("TotalFormsW2", "[0..9]", 4, FootOf(LeftColumn, 0, 60, false));
  cell("d  Establishment number", {185, Row(0), MiddleColumn - 185, RowHeight});
  FW3EstNumber = text("FW3EstNumber", "[0..9]", 4, {199, Row(0) + RowHeight - 19, 60, 17});
  for (const AmountSpec& a : Amounts) {
    cell(a.Caption, {a.Left, Row(a.RowNumber), ColumnWidth(a.Left), RowHeight});
    TDollarEdit* box =
        AddAmountBox(this, page, QStringLiteral("FW3Amount%1").arg(a.Number), FootOf(a.Left, a.RowNumber, 130, true));
    // These amounts come from CalcFields and are marked as computed, unlike box 14 and the two
    // local boxes below, which stay open for entry.
    SetComputed(*box);
    WatchBox(*box);
  }
  cell("e  Employer identification number", {LeftColumn, Row(1), LeftWidth, RowHeight});
  shown("FederalID", {19, Row(1) + 17, 200});
  cell("f  Employer's name", {LeftColumn, Row(2), LeftWidth, 2 * RowHeight});
  shown("CompName", {19, Row(2) + 20, 300});
  shown("CompTradeName", {19, Row(2) + 38, 300});
  cell("g Employer's address and ZIP code", {LeftColumn, Row(4), LeftWidth, 2 * RowHeight});
  shown("CompAddress", {19, Row(4) + 20, 300});
  shown("CompCityStateZip", {19, Row(4) + 38, 300});
  cell("  9   ", {MiddleColumn, Row(4), RightColumn - MiddleColumn, RowHeight});
  cell("h  Other EIN used this year", {LeftColumn, Row(6), LeftWidth, RowHeight});
  // The mask takes two digits, a dash and seven digits. Its second part, 1, keeps the dash in the
  // text, and its third part shows a space for a digit not yet typed.
  FW3OtherID = AddMaskBox(this, page, "FW3OtherID", "99-9999999;1; ", FootOf(LeftColumn, 6, 100, false));
  FW3OtherID->SetBounds(FW3OtherID->Left(), FW3OtherID->Top(), 100, 17);
  WatchBox(*FW3OtherID);
  cell("13  For third-party sick pay use only", {MiddleColumn, Row(6), RightColumn - MiddleColumn, RowHeight});
  FW3Box13 = text("FW3Box13", "[]", 30, {MiddleColumn + 7, Row(6) + RowHeight - 19, 204, 17});
  cell("  12b ", {RightColumn, Row(6), PageRight - RightColumn, RowHeight});

  cell("15  State", {LeftColumn, Row(7), 85, RowHeight});
  shown("StateName", {19, Row(7) + 17, 60});
  cell("Employer state ID number", {90, Row(7), MiddleColumn - 90, RowHeight});
  shown("StateID", {104, Row(7) + 17, 200});
  cell("14  Income tax withheld by payer of third-party sick pay",
       {MiddleColumn, Row(7), RightColumn - MiddleColumn, RowHeight});
  FW3Box14 = AddAmountBox(this, page, "FW3Box14", FootOf(MiddleColumn, 7, 130, true));
  WatchBox(*FW3Box14);
  cell("", {RightColumn, Row(7), PageRight - RightColumn, RowHeight});

  // Boxes 16 to 19: the state's from the employees, the locality's open to correction.
  const struct {
    const char* Caption;
    const char* Name;
    int Left, Width;
    bool Entry;
  } lower[] = {{"16  State wages, tips, etc.", "FW3Box16", LeftColumn, 180, false},
               {"17  State income tax", "FW3Box17", 185, MiddleColumn - 185, false},
               {"18  Local wages, tips, etc.", "FW3Box18", MiddleColumn, RightColumn - MiddleColumn, true},
               {"19  Local income tax", "FW3Box19", RightColumn, PageRight - RightColumn, true}};
  for (const auto& l : lower) {
    cell(l.Caption, {l.Left, Row(8), l.Width, RowHeight});
    // The 136 is the box's 130 pixels and a 6 pixel margin, the same right alignment as in FootOf.
    // Box 16 thus starts at 5 + 180 - 136 = 49.
    TDollarEdit* box = AddAmountBox(this, page, l.Name, {l.Left + l.Width - 136, Row(8) + RowHeight - 19, 130, 17});
    if (!l.Entry) SetComputed(*box);
    WatchBox(*box);
  }

  cell("Employer's contact person", {LeftColumn, Row(9), LeftWidth, RowHeight});
  FW3Contact = text("FW3Contact", "[]", 30, FootOf(LeftColumn, 9, 240, false));
  cell("Employer's telephone number", {MiddleColumn, Row(9), PageRight - MiddleColumn, RowHeight});
  shown("PhoneNumber", {MiddleColumn + 14, Row(9) + 17, 200});
  cell("Employer's fax number", {LeftColumn, Row(10), LeftWidth, RowHeight});
  shown("FaxNumber", {19, Row(10) + 17, 200});
  cell("Employer's email address", {MiddleColumn, Row(10), PageRight - MiddleColumn, RowHeight});
  shown("EmailAddress", {MiddleColumn + 14, Row(10) + 17, 400});
  AddBoldLabel(this, page, "Form W-3 Transmittal of Wage and Tax Statements 2021", {LeftColumn, Row(11) + 3});
}

// Goes by the control's class: the four kinds of entry box count as framed, and a control of
// another kind, such as a button, does not.
bool TFrmW3::IsFramed(TWinControl& control) const {
  return dynamic_cast<TDollarEdit*>(&control) || dynamic_cast<TCheckBoxEdit*>(&control) ||
         dynamic_cast<TFilterEdit*>(&control) || dynamic_cast<TMaskEdit*>(&control);
}

TWinControl* TFrmW3::FirstBox() const { return FW3CtrlNum; }
TWinControl* TFrmW3::LastBox() const { return FW3Contact; }

// ---- Showing, saving, the marks and box 13 ----------------------------------------------------

void TFrmW3::FormShow() {
  const CompanyData& c = CompanyRec;
  BindProject();
  SetCaption("Form W-3 Transmittal of Wage and Tax Statements 2021");
  QString street = c.Address.Get();
  // A blank suite number adds nothing; with suite 4, "12 Main St" becomes "12 Main St Ste 4".
  // Reports builds the same line in capitals.
  if (!IsBlankText(c.SuiteNum.Get())) street += " Ste " + c.SuiteNum.Get();
  auto show = [this](const char* name, const QString& text) {
    // A label takes a single ampersand as the mark of a shortcut letter, so a name such as "A & B"
    // needs it doubled to appear as written.
    FormControl<TLabel>(*this, name).SetCaption(DoubleAmpersands(text));
  };
  show("CompName", c.Name.Get());
  show("CompTradeName", c.TradeName.Get());
  show("CompAddress", street);
  show("CompCityStateZip", CompanyCityLine);
  BtnPrint->SetEnabled(bool(c.PayrollPosted));
  // CalcFields has to run before LoadBoxes; in the other order the boxes would show the totals of
  // an earlier run.
  CalcFields();
  LoadBoxes();
}

void TFrmW3::LoadBoxes() { FormW3RecordToForm(*this); }

void TFrmW3::SaveBoxes() { FormW3FormToRecord(*this); }

void TFrmW3::BoxLeft(TWinControl& box) {
  // Back to the window colour, whatever the box had before.
  box.SetColor(QColor(Qt::white));
}

// Setting a mark can call this method again through the mark's OnChange. InGroupChange makes such
// nested calls return at once, otherwise the clearing of one mark would start a new round over the
// group.
void TFrmW3::CheckOne(int first, int last, TCheckBoxEdit& changed) {
  if (InGroupChange) return;
  InGroupChange = true;
  // Read before the loop, which clears the changed mark along with the others. If mark 3 is
  // checked while 1 is on, both are cleared and 3 is set again. If 3 is unchecked, the whole group
  // ends up clear, a state that ValidateFields refuses.
  const bool state = changed.Checked();
  for (int n = first; n <= last; ++n) FW3ChkMark[n]->SetChecked(false);
  changed.SetChecked(state);
  InGroupChange = false;
}

void TFrmW3::FW3ChkMark1to7Change(TCheckBoxEdit& changed) { CheckOne(1, 7, changed); }
void TFrmW3::FW3ChkMark8to12Change(TCheckBoxEdit& changed) { CheckOne(8, 12, changed); }

void TFrmW3::FW3Box13KeyPress(QChar& key) {
  // Other keys, and a T typed when the box already holds text, pass through unchanged.
  if (!IsBlankText(FW3Box13->Text()) || (key != u'T' && key != u't')) return;
  // Clearing the key swallows the typed letter, which would otherwise be added to the text set
  // below.
  key = QChar();
  FW3Box13->SetText(QStringLiteral("Third-Party Sick Pay Recap"));
}

void TFrmW3::BtnHelpClick() { Application->HelpContext(HelpContext); }

// ---- Validation and printing -------------------------------------------------------------------

void TFrmW3::ValidateFields() {
  auto anyChecked = [this](int first, int last) {
    for (int n = first; n <= last; ++n)
      if (FW3ChkMark[n]->Checked()) return true;
    return false;
  };
  // The two group checks pass no box to Fail, as no single mark is at fault; the later checks name
  // the box to correct.
  if (!anyChecked(1, 7)) Fail(-1, nullptr, "Unable to print Form W-3.~The Kind of Payer box has not been checked.");
  if (!anyChecked(8, 12))
    Fail(-1, nullptr, "Unable to print Form W-3.~The Kind of Employer box has not been checked.");
  // A count of "0" or "0000" is refused just like a blank box.
  if (IsBlankText(TotalFormsW2->Text()) || TextToInteger(TotalFormsW2->Text()) == 0)
    Fail(-1, TotalFormsW2, "Unable to print Form W-3.~Box c (Total number of Forms W-2), is invalid.");
  if (IsBlankText(FW3Contact->Text())) Fail(-1, FW3Contact, "Employer's contact person is missing.");
}

std::vector<TFormReport> TFrmW3::Reports() {
  const CompanyData& c = CompanyRec;
  TReportParams p;
  FileCopyParam(p);
  p.Text("Boxa", c.FW3CtrlNum.Get());
  // The record's arrays count from 0 and the form's boxes from 1, hence n - 1 here and for the
  // amounts below.
  for (int n = 1; n <= 13; ++n) p.Check(QStringLiteral("Boxb%1").arg(n), c.FW3ChkMark[n - 1]);
  p.Text("Boxc", TotalFormsW2->Text());
  p.Text("Boxd", c.FW3EstNumber.Get());
  p.Text("Boxe", c.FederalID.Get());
  p.Upper("Boxf1", c.Name.Get());
  p.Upper("Boxf2", c.TradeName.Get());
  QString street = c.Address.Get().toUpper();
  if (!IsBlankText(c.SuiteNum.Get())) street += " STE " + c.SuiteNum.Get();
  p.Text("Boxg1", street);
  p.Upper("Boxg2", CompanyCityLine);
  // An empty or incomplete number gives no Boxh parameter at all. The fax number below is handled
  // the same way.
  if (IsValidEIN(c.FW3OtherID.Get())) p.Text("Boxh", c.FW3OtherID.Get());
  // Skips 9, which has no amount, and 12, which the report knows as Box12a.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}) p.Amount(QStringLiteral("Box%1").arg(n), c.FW3Amount[n - 1]);
  p.Amount("Box12a", c.FW3Amount[11]);
  p.Upper("Box13", c.FW3Box13.Get());
  p.Amount("Box14", c.FW3Box14);
  const QString state = CompanyStateCode();
  // A state is printed only when CalcFields found no other state and the company's own state
  // number is in the table. A non-empty code also proves that CurrentState is at least 1, which
  // the StateID index below depends on.
  const bool single = W3SingleState && !state.isEmpty();
  p.Text("Box15", single ? state : QStringLiteral("X"));
  if (single) p.Text("EmployerStateID", c.StateID[c.CurrentState - 1].Get());
  p.Amount("Box16", c.FW3Box16);
  p.Amount("Box17", c.FW3Box17);
  p.Amount("Box18", c.FW3Box18);
  p.Amount("Box19", c.FW3Box19);
  p.Upper("ContactPerson", c.FW3Contact.Get());
  p.Text("TelephoneNum", c.PhoneNumber.Get());
  p.Text("EmailAddress", c.EmailAddress.Get());
  if (IsValidPhone(c.FaxNumber.Get())) p.Text("FaxNum", c.FaxNumber.Get());
  // The signature block needs both the company's setting and a filing copy; otherwise these three
  // parameters are left out.
  if (c.SignForm && FilingCopy) {
    p.Text("Signature", c.SignerName.Get());
    p.Upper("Title", c.SignerTitle.Get());
    p.Text("Date", TodayText());
  }
  return {{QStringLiteral("FormW3"), p}};
}

// ---- Totals ---------------------------------------------------------------------------------

void TFrmW3::CalcFields() {
  CompanyData& c = CompanyRec;
  const QString companyState = CompanyStateCode();
  const int ytd = 3;
  W3SingleState = true;
  // FW3Amount[n - 1] belongs to box n. Entry 8, for box 9, gets no amount below and stays 0.
  for (double& amount : c.FW3Amount) amount = 0;
  c.FW3Box16 = c.FW3Box17 = c.FW3Box18 = c.FW3Box19 = 0;
  double sickPaySS = 0;
  double sickPayMedicare = 0;
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    c.FW3Amount[0] += e.FedEarnings[ytd];
    c.FW3Amount[1] += e.FederalTax[ytd];
    c.FW3Amount[2] += e.FICAEarnings[ytd];
    c.FW3Amount[3] += e.FICATax[ytd];
    c.FW3Amount[4] += e.MedEarnings[ytd];
    c.FW3Amount[5] += e.MedicareTax[ytd];
    c.FW3Amount[6] += e.Tips[ytd];
    c.FW3Amount[7] += e.AllocatedTip[ytd];
    c.FW3Amount[9] += e.DepCareBen[ytd];
    c.FW3Amount[10] += e.NonQualPlan[ytd];
    // Nonqualified plans are part of PensionPlans here and have their own box 11, so they are
    // taken out of box 12a: 5,000 with 1,200 nonqualified gives 3,800 in 12a and 1,200 in 11.
    c.FW3Amount[11] += e.PensionPlans[ytd] - e.NonQualPlan[ytd];
    sickPaySS += e.TPSPFICATax[ytd];
    sickPayMedicare += e.TPSPMedicareTax[ytd];
    const QString secondState = e.FW2Box15Text.Get();
    // One employee with a different state is enough, and nothing in the loop sets the flag back. A
    // blank second state is ignored; a second state equal to the company's does no harm either.
    if (e.StateName.Get() != companyState || (!IsBlankText(secondState) && secondState != companyState))
      W3SingleState = false;
    // The FW2 amounts belong to the second state and local line of the W-2, so both lines count in
    // the totals.
    c.FW3Box16 += e.StateEarning[ytd] + e.FW2Box16Amt;
    c.FW3Box17 += e.StateTax[ytd] + e.FW2Box17Amt;
    c.FW3Box18 += e.CityEarnings[ytd] + e.FW2Box18Amt;
    c.FW3Box19 += e.CityTax[ytd] + e.FW2Box19Amt;
  });
  // Box 3 is social security wages less tips; the sick-pay taxes the payer withheld count
  // in boxes 4 and 6.
  c.FW3Amount[2] -= c.FW3Amount[6];
  c.FW3Amount[3] += sickPaySS;
  c.FW3Amount[5] += sickPayMedicare;
  // Index 12 is mark 13. The mark is only ever set here; with no such tax it stays as the record
  // has it.
  if (sickPaySS > 0) c.FW3ChkMark[12] = true;
}

} // namespace qx
