/*
 * Edits, checks, saves and prints one health coverage form per employee, working on the shared
 * employee record set. The constructor creates the boxes, and FormShow loads the current record
 * into them and works out which monthly boxes can be used. Printing the forms, or moving on
 * outside browse mode, sends the boxes through CheckAndSave; PrintReports then reads the employee
 * records and not the screen. Filling in an all-year box empties and locks its monthly ones,
 * through handlers that stand aside while Filling is set. FormShow has to run before navigation,
 * because it sizes the vector that decides when Print All opens.
 */
#include "forms/Form1095C.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "reports/ReportForms.h"

namespace qx {

// Points at the form built last; the destructor resets it.
TFrm1095C* Frm1095C = nullptr;

namespace {

// The 2021 code lists.
const QStringList ValidLine14Codes = {"1A", "1B", "1C", "1D", "1E", "1F", "1G", "1H", "1J",
                                      "1K", "1L", "1M", "1N", "1O", "1P", "1Q", "1R", "1S"};
// ClearUnusedLine15 zeroes the share of a row whose code is not found here, and PrintReports uses
// the same list to tell a share of 0.00 from an empty one, so a change to the list affects both.
const QStringList Line15Codes = {"1B", "1C", "1D", "1E", "1J", "1K", "1L", "1M", "1N", "1O", "1P", "1Q"};
const QStringList ValidLine16Codes = {"2A", "2B", "2C", "2D", "2E", "2F", "2G", "2H"};
const QStringList Line17Codes = {"1L", "1M", "1N", "1O", "1P", "1Q"};

bool Listed(const QString& code, const QStringList& list) { return IndexOfText(TrimText(code), list) > 0; }
// A code box counts as filled with two characters.
bool ShortCode(const QString& code) { return TrimText(code).length() < 2; }

const char* const MonthNames[13] = {"All 12 Months", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul",           "Aug", "Sep", "Oct", "Nov", "Dec"};

// Part III rows 4 to 13 lie below the page's first screen.
constexpr int LowerRowsTop = 503;
constexpr int PartIITop = 150;
// The explanatory text of Part II ends at 150 + 144 + 44 = 338, so this heading just clears it.
// Moving PartIITop or adding a line there means moving this as well.
constexpr int PartIIITop = 345;
constexpr int RowStep = 24;
// Thirteen columns have to fit in PageWidth: the last starts at 110 + 12 * 68 = 926 and its box,
// 64 wide, ends at 990 of 1006.
constexpr int ColumnLeft = 110;
constexpr int ColumnStep = 68;
constexpr int MonthLeft = 470;
constexpr int MonthStep = 26;
constexpr int PageWidth = 1006;
// The page and the scroll bar beside it, narrow enough for a screen 1024 pixels wide.
constexpr int WindowWidth = PageWidth + 14;

// A code box: two characters of validChars, in capitals, centred.
TFilterEdit* AddCodeBox(TComponent* owner, TWinControl* parent, const QString& name, const QString& validChars,
                        int maxLength, TPlace at) {
  TFilterEdit* box = AddTextBox(owner, parent, name, validChars, maxLength, at);
  box->SetCharCase(TEditCharCase::ecUpperCase);
  box->SetAlignment(TAlignment::taCenter);
  return box;
}

} // namespace

TFrm1095C::TFrm1095C(TComponent* owner)
    : TTaxForm(owner, QStringLiteral("Form 1095-C"), QStringLiteral("TFrm1095C.Rpt1095C"), 0) {
  SetName("Frm1095C");
  SetCaption("Form 1095-C");
  Frm1095C = this;
  ScrollBox->SetBounds(0, 0, WindowWidth, 700);
  BuildHeader();
  BuildPartII();
  BuildPartIII();
  BuildButtons();
  Rpt1095CInst = new TRvSystem(this);
  Rpt1095CInst->SetName("Rpt1095CInst");
  ConfigureReportComponent(*Rpt1095CInst, QStringLiteral("TFrm1095C.Rpt1095CInst"));
  // The instructions need no employee data, so no parameters are set. The project is closed again
  // whether or not the report was found.
  Rpt1095CInst->OnPrint = [](TComponent*) {
    TTaxFormProject& project = TaxFormProject();
    project.Open();
    if (project.SelectReport(QStringLiteral("Form1095CInst"))) project.Execute();
    project.Close();
  };
  FinishCreate(WindowWidth, 756);
}

TFrm1095C::~TFrm1095C() {
  // The test matters when a second form has been built meanwhile: destroying the older one must
  // not wipe the pointer to the newer.
  if (Frm1095C == this) Frm1095C = nullptr;
}

void TFrm1095C::BuildHeader() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part I      Employee", {0, 0, 420, 18});
  AddBlackCaption(this, p, " Applicable Large Employer Member (Employer)", {424, 0, PageWidth - 424, 18});
  struct Line {
    const char* Caption;
    const char* Name;
    TPlace At;
  };
  const Line shown[] = {
      {"1  Name of employee", "EmpFullName", {0, 38, 300}},
      {"3  Street address (including apartment no.)", "EmpAddress", {0, 78, 410}},
      {"4  City or town", "EmpCity", {0, 118, 200}},
      {"5  State", "EmpState", {210, 118, 60}},
      {"6  Country and ZIP code", "EmpZipCode", {280, 118, 130}},
      {"7  Name of employer", "CompName", {430, 38, 300}},
      {"8  EIN", "CompFederalID", {740, 38, 110}},
      {"9  Street address (including room or suite no.)", "CompAddress", {430, 78, 300}},
      {"10  Telephone number", "CompPhoneNumber", {740, 78, 110}},
      {"11  City or town", "CompCity", {430, 118, 200}},
      {"12  State", "CompState", {640, 118, 90}},
      {"13  ZIP code", "CompZipCocde", {740, 118, 110}},
  };
  for (const Line& l : shown) {
    // The caption sits 15 pixels above its box, so At describes the box and not the caption.
    AddLabel(this, p, l.Caption, {l.At.Left, l.At.Top - 15});
    AddShownBox(this, p, l.Name, l.At);
  }
  AddLabel(this, p, "2  SSN", {310, 23});
  auto* ssn = AddMaskBox(this, p, "EmpSocSecNum", QStringLiteral("000\\-00\\-0000;1; "), {310, 38, 100});
  SetComputed(*ssn);
  // VOID can only be looked at here, so it is disabled and, unlike CORRECTED, not passed to
  // WatchBox. The printed mark comes from F1095CVoid in the employee's record.
  auto* isVoid = AddCheckBox(this, p, "F1095CVoid", {880, 24});
  isVoid->SetEnabled(false);
  isVoid->SetReadOnly(true);
  AddLabel(this, p, "VOID", {902, 27});
  auto* corrected = AddCheckBox(this, p, "F1095CCorrect", {880, 48});
  WatchBox(*corrected);
  AddLabel(this, p, "CORRECTED", {902, 51});
  AddLabel(this, p, "Age on January 1", {880, 73});
  EmployeeAge = AddShownBox(this, p, "EmployeeAge", {880, 88, 50});
  EmployeeAge->SetAlignment(TAlignment::taCenter);
  AddLabel(this, p, "Plan Start Month", {880, 110});
  F1095CPSM = AddTextBox(this, p, "F1095CPSM", QStringLiteral("[0..9]"), 2, {880, 125, 50});
  F1095CPSM->SetAlignment(TAlignment::taCenter);
  WatchBox(*F1095CPSM);
}

void TFrm1095C::BuildPartII() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part II     Employee Offer and Coverage", {0, PartIITop, PageWidth, 18});
  for (int r = 0; r <= 12; ++r)
    AddLabel(this, p, MonthNames[r], {ColumnLeft + r * ColumnStep + 2, PartIITop + 24});
  const char* const lines[4] = {"14  Offer of Coverage", "15  Employee Share", "16  Safe Harbor Code",
                                "17  ZIP Code"};
  // Makes a grid of four lines by thirteen rows. Each name ends in its row number, as in
  // F1095CBox14_0 to F1095CBox14_12, and the BoxArray calls after the loop find the boxes by those
  // names.
  for (int line = 0; line < 4; ++line) {
    const int top = PartIITop + 42 + line * RowStep;
    AddLabel(this, p, lines[line], {0, top + 3});
    for (int r = 0; r <= 12; ++r) {
      const TPlace at{ColumnLeft + r * ColumnStep, top, ColumnStep - 4};
      TWinControl* box = nullptr;
      switch (line) {
      case 0:
        box = AddCodeBox(this, p, QStringLiteral("F1095CBox14_%1").arg(r), "[1,A..H,J..S,a..h,j..s]", 2, at);
        break;
      case 1: {
        TDollarEdit* amount = AddAmountBox(this, p, QStringLiteral("F1095CBox15_%1").arg(r), at);
        amount->SetDollarDigits(4);
        box = amount;
        break;
      }
      case 2:
        box = AddCodeBox(this, p, QStringLiteral("F1095CBox16_%1").arg(r), "[2,A..H,a..h]", 2, at);
        break;
      default:
        box = AddCodeBox(this, p, QStringLiteral("F1095CBox17_%1").arg(r), "[0..9]", 5, at);
        break;
      }
      WatchBox(*box);
    }
  }
  F1095CBox14 = BoxArray<TFilterEdit>("F1095CBox14_%1", 0, 12);
  F1095CBox15 = BoxArray<TDollarEdit>("F1095CBox15_%1", 0, 12);
  F1095CBox16 = BoxArray<TFilterEdit>("F1095CBox16_%1", 0, 12);
  F1095CBox17 = BoxArray<TFilterEdit>("F1095CBox17_%1", 0, 12);
  // The monthly rows close when the second character of the all-year code is typed and open again
  // when one is deleted. What they held is gone by then, since closing them empties them. The
  // Filling test keeps text set by the program from setting this off.
  F1095CBox14[0]->OnChange = [this](TComponent*) {
    if (!Filling) SetMonthRowsEnabled(TrimText(F1095CBox14[0]->Text()).length() != 2);
  };
  auto* text = AddLabel(
      this, p,
      "See pages 11 through 13 of the IRS Instructions for the correct codes to enter on lines 14 and 16, and to "
      "determine if you are required to complete line 17. If you enter code 1B, 1C, 1D,  1E, 1J, 1K, 1L, 1M, 1N, "
      "1O, 1P, or 1Q on line 14, then line 15 requires an entry, otherwise leave line 15 blank. If you enter code "
      "1L, 1M, 1N, 1O, 1P, or 1Q on line 14, then you must complete line 17, otherwise leave line 17 blank.",
      {0, PartIITop + 144, PageWidth, 44});
  text->SetAutoSize(false);
  text->SetWordWrap(true);
  text->SetBounds(0, PartIITop + 144, PageWidth, 44);
}

void TFrm1095C::BuildPartIII() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part III    Covered Individuals", {0, PartIIITop, PageWidth, 18});
  AddLabel(this, p,
           "If Employer provided self-insured coverage, check the box and enter the information for each individual "
           "enrolled in coverage, including the employee.",
           {0, PartIIITop + 25});
  F1095CCovInd = AddCheckBox(this, p, "F1095CCovInd", {760, PartIIITop + 22});
  WatchBox(*F1095CCovInd);
  const int head = PartIIITop + 48;
  AddLabel(this, p, "(a) Name of covered individual(s)", {24, head});
  AddLabel(this, p, "(b) SSN", {250, head});
  AddLabel(this, p, "(c) DOB", {340, head});
  AddLabel(this, p, "(d) All 12", {420, head});
  AddLabel(this, p, "(e) Months of coverage", {MonthLeft, head});
  for (int month = 1; month <= 12; ++month)
    AddLabel(this, p, QString(MonthNames[month]), {MonthLeft + (month - 1) * MonthStep, head + 14});
  for (int i = 1; i <= 13; ++i) {
    // Rows are placed relative to row 4, which stands at LowerRowsTop: row 1 is at 503 - 3 * 24 =
    // 431 and row 13 at 503 + 9 * 24 = 719. ValidateFields scrolls by the same constant.
    const int top = LowerRowsTop + (i - 4) * RowStep;
    AddLabel(this, p, QString::number(i + 17), {0, top + 3});
    auto* name = AddTextBox(this, p, QStringLiteral("F1095CBoxa%1").arg(i), QStringLiteral("[]"), 40, {24, top, 220});
    name->SetCharCase(TEditCharCase::ecUpperCase);
    auto* ssn = AddMaskBox(this, p, QStringLiteral("F1095CBoxb%1").arg(i), QStringLiteral("999\\-99\\-9999;1; "),
                           {250, top, 84});
    auto* dob = AddDateBox(this, p, QStringLiteral("F1095CBoxc%1").arg(i), {340, top, 74});
    auto* all = AddCheckBox(this, p, QStringLiteral("F1095CBoxd%1").arg(i), {430, top});
    all->Tag = i;
    for (TWinControl* box : {static_cast<TWinControl*>(name), static_cast<TWinControl*>(ssn),
                             static_cast<TWinControl*>(dob), static_cast<TWinControl*>(all)})
      WatchBox(*box);
    // Row 1 belongs to the employee, whose name, SSN and date of birth come from the employee's
    // own data. Only its coverage boxes are left to fill in here.
    if (i == 1) {
      SetComputed(*name);
      SetComputed(*ssn);
      SetComputed(*dob);
    }
    all->OnChange = [this, i](TComponent*) {
      if (!Filling) F1095CBoxdChange(i);
    };
    for (int month = 1; month <= 12; ++month) {
      auto* box = AddCheckBox(this, p, QStringLiteral("F1095CBoxe%1_%2").arg(i).arg(month),
                              {MonthLeft + (month - 1) * MonthStep, top});
      WatchBox(*box);
      // F1095CBoxe finds a box by its position alone, so the boxes must be added row by row and
      // January to December within a row.
      Months.push_back(box);
      box->OnChange = [this, i](TComponent*) {
        if (!Filling) F1095CBoxeChange(i);
      };
    }
  }
  F1095CBoxa = BoxArray<TFilterEdit>("F1095CBoxa%1", 1, 13);
  F1095CBoxb = BoxArray<TMaskEdit>("F1095CBoxb%1", 1, 13);
  F1095CBoxc = BoxArray<TDateEdit>("F1095CBoxc%1", 1, 13);
  F1095CBoxd = BoxArray<TCheckBoxEdit>("F1095CBoxd%1", 1, 13);
}

void TFrm1095C::BuildButtons() {
  ChkMaskSSN = AddCheck(this, this, "ChkMaskSSN", "Mas&k all SSNs and DOBs on Printed Form", {4, 720, 232, 17});
  ChkMaskSSN->TabStop = false;
  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  RSNavigator->SetBounds(240, 717, 110, 22);
  const char* const hints[] = {"First Employee (Alt+F)", "Next Employee (Alt+N)", "Prior Employee (Alt+P)",
                               "Last Employee (Alt+L)", "List Employees (Alt+I)"};
  // The hints are matched to the buttons by number, so their order has to follow the values of
  // TNavigationButtons.
  for (int b = 0; b < 5; ++b) RSNavigator->SetBtnHint(TNavigationButtons(b), hints[b]);
  RSNavigator->OnBeforeAction = [this](TComponent*) { RSNavigatorBeforeAction(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [](TComponent*) { ShowRecordList(); };
  BtnPrintOne = AddFormButton("BtnPrintOne", "Print &One", "Print the current Form 1095-C", 370, 714, 85, 25);
  BtnPrintAll = AddFormButton("BtnPrintAll", "Print &All", "Print All Forms 1095-C", 462, 714, 85, 25);
  BtnPrintInst =
      AddFormButton("BtnPrintInst", "P&rint Inst.", "Print Form 1095-C Recipient Instructions", 554, 714, 85, 25);
  BtnEmployees = AddFormButton("BtnEmployees", "E&mployees", "", 646, 714, 85, 25);
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 738, 714, 85, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Click here for IRS Instructions", WindowWidth - 30, 713, 26, 26);
  LblHint = AddLabel(this, this, "", {4, 740});
  BtnPrintOne->OnClick = [this](TComponent*) { BtnPrintOneClick(); };
  BtnPrintAll->OnClick = [this](TComponent*) { BtnPrintAllClick(); };
  BtnPrintInst->OnClick = [this](TComponent*) { BtnPrintInstClick(); };
  BtnEmployees->OnClick = [this](TComponent*) { BtnEmployeesClick(); };
}

TCheckBoxEdit* TFrm1095C::F1095CBoxe(int row, int month) const {
  // Row 2, March gives (2 - 1) * 12 + 3 - 1 = 14. There is no range check: row must be 1 to 13 and
  // month 1 to 12.
  return Months[std::size_t((row - 1) * 12 + month - 1)];
}

bool TFrm1095C::IsFramed(TWinControl& control) const {
  return dynamic_cast<TFilterEdit*>(&control) || dynamic_cast<TMaskEdit*>(&control) ||
         dynamic_cast<TCheckBoxEdit*>(&control) || dynamic_cast<TDollarEdit*>(&control);
}

TWinControl* TFrm1095C::FirstBox() const { return F1095CPSM; }
TWinControl* TFrm1095C::LastBox() const { return F1095CBoxa[13]; }

// ---- Showing and the rows -------------------------------------------------------------------

void TFrm1095C::FormShow() {
  ScrollTo(0);
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // The record is read before LoadBoxes, which fills the boxes from it. The row set-up further
  // down in turn depends on the loaded boxes.
  employees.GetRec();
  LoadBoxes();
  RSNavigator->SetRecordSet(&employees);
  SetCaption("Form 1095-C Employer-Provided Health Insurance Offer and Coverage 2021");
  InstructionPath = ProgramFolder + "Inst 1094-95-C.pdf";
  const CompanyData& c = CompanyRec;
  // Boxes are looked up by the names BuildHeader gave them, so the strings must agree letter for
  // letter, CompZipCocde included.
  auto show = [this](const char* name, const QString& text) { FormControl<TFilterEdit>(*this, name).SetText(text); };
  show("CompName", c.Name.Get());
  show("CompFederalID", c.FederalID.Get());
  show("CompAddress", IsBlankText(c.SuiteNum.Get()) ? c.Address.Get() : c.Address.Get() + " suite " + c.SuiteNum.Get());
  show("CompCity", c.City.Get());
  show("CompState", c.ForeignAdr ? c.ForeignProvCo.Get() : c.State.Get());
  show("CompZipCocde", c.ForeignAdr ? c.ForeignZipCode.Get() : c.ZipCode.Get());
  show("CompPhoneNumber", c.PhoneNumber.Get());
  // The change handlers do nothing while Filling is set, so after a load the enabled state of the
  // monthly boxes has to be worked out from the boxes' contents.
  SetupMonthRows();
  SetupCoveredMonths();
  // Starts a new count of shown employees each time the form is shown. It must come before
  // MarkShown, which ticks off the employee now on screen, and before UpdatePrintAll, which reads
  // the result.
  F1095CChecked.assign(std::size_t(EmployeeFileRecordCount()), false);
  MarkShown();
  ChkMaskSSN->SetChecked(true);
  BtnPrintOne->SetEnabled(true);
  BtnPrintAll->SetEnabled(true);
  // Has the last word on Print All, overriding the plain enabling just above.
  UpdatePrintAll();
  if (F1095CPSM->CanFocus()) F1095CPSM->SetFocus();
}

void TFrm1095C::SaveBoxes() { Form1095CFormToRecord(*this); }

void TFrm1095C::LoadBoxes() {
  FillBoxes([this] { Form1095CRecordToForm(*this); });
}

void TFrm1095C::PostRecord() {
  if (FrmDataModule) PostUnlessBrowseMode(*FrmDataModule->RSEmployee);
}

void TFrm1095C::MarkShown() {
  // Record numbers start at 1 and the vector at 0, so record 1 sets entry 0. A number outside the
  // size fixed in FormShow is ignored.
  const int n = FrmDataModule->RSEmployee->CurrentRecord();
  if (n >= 1 && n <= int(F1095CChecked.size())) F1095CChecked[std::size_t(n - 1)] = true;
}

void TFrm1095C::UpdatePrintAll() {
  // Starting from true means that an empty vector counts as fully shown; PayrollPosted is then the
  // only condition left.
  bool all = true;
  for (bool shown : F1095CChecked) all = all && shown;
  BtnPrintAll->SetEnabled(CompanyRec.PayrollPosted && all);
}

void TFrm1095C::SetMonthRowsEnabled(bool enabled) {
  FillBoxes([&] {
    // Row 0 is left out because it is the box that decides the state of the others. Values are
    // wiped on closing only, so opening the rows never brings old entries back.
    for (int r = 1; r <= 12; ++r) {
      if (!enabled) {
        F1095CBox14[r]->SetText(QString());
        F1095CBox15[r]->SetValue(0);
        F1095CBox16[r]->SetText(QString());
        F1095CBox17[r]->SetText(QString());
      }
      F1095CBox14[r]->SetEnabled(enabled);
      F1095CBox15[r]->SetEnabled(enabled);
      F1095CBox16[r]->SetEnabled(enabled);
      F1095CBox17[r]->SetEnabled(enabled);
    }
  });
}

// Any text in the all-year code closes the monthly rows, and so also empties the monthly values
// just loaded from the record.
void TFrm1095C::SetupMonthRows() { SetMonthRowsEnabled(IsBlankText(F1095CBox14[0]->Text())); }

void TFrm1095C::SetRowMonthsEnabled(int row, bool enabled) {
  FillBoxes([&] {
    for (int month = 1; month <= 12; ++month) {
      TCheckBoxEdit* box = F1095CBoxe(row, month);
      // A month left checked under a disabled box could not be unchecked by the user, so it is
      // cleared first.
      if (!enabled) box->SetChecked(false);
      box->SetEnabled(enabled);
    }
  });
}

void TFrm1095C::SetupCoveredMonths() {
  // Rows with the all-year box checked lose their single months; the others have all twelve
  // opened.
  for (int i = 1; i <= 13; ++i) SetRowMonthsEnabled(i, !F1095CBoxd[i]->Checked());
}

void TFrm1095C::F1095CBoxdChange(int row) { SetRowMonthsEnabled(row, !F1095CBoxd[row]->Checked()); }

// Twelve checked months are turned into the all-year box. With eleven checked the loop returns
// early and nothing changes; the twelfth clears and locks the months and checks F1095CBoxd
// instead.
void TFrm1095C::F1095CBoxeChange(int row) {
  for (int month = 1; month <= 12; ++month)
    if (!F1095CBoxe(row, month)->Checked()) return;
  SetRowMonthsEnabled(row, false);
  FillBoxes([&] { F1095CBoxd[row]->SetChecked(true); });
  // The month box just clicked is now disabled, so the focus moves to the box that replaced it.
  if (F1095CBoxd[row]->CanFocus()) F1095CBoxd[row]->SetFocus();
}

void TFrm1095C::BoxEntered(TWinControl& box) {
  if (&box == F1095CPSM) LblHint->SetCaption("  If no Plan was Offered, Enter \"00\" in this Field.");
}

void TFrm1095C::BoxLeft(TWinControl&) { LblHint->SetCaption(QString()); }

void TFrm1095C::ClearUnusedLine15() {
  // Disabled rows are skipped because closing them has already set them to zero. Row 0 is
  // included, as its share depends on its own code in the same way.
  for (int r = 0; r <= 12; ++r)
    if (!Listed(F1095CBox14[r]->Text(), Line15Codes) && F1095CBox15[r]->Enabled()) F1095CBox15[r]->SetValue(0);
}

void TFrm1095C::ClearUnusedLine17() {
  for (int r = 0; r <= 12; ++r)
    if (!Listed(F1095CBox14[r]->Text(), Line17Codes) && F1095CBox17[r]->Enabled()) F1095CBox17[r]->SetText(QString());
}

// ---- Validation -----------------------------------------------------------------------------

void TFrm1095C::ValidateFields() {
  // Any text shorter than two characters fails, which covers both an empty box and 0.
  if (TrimText(EmployeeAge->Text()).length() < 2)
    Fail(0, EmployeeAge,
         "Employee's age on January 1 must not be zero. Click \"Employees\" and enter the employee's date of birth in "
         "the \"Employee File Maintenance\" and then click on \"Calculate\" so that the employee's age can be "
         "calculated.");
  // The length is tested apart from the value so that 7 is refused and 07 accepted. The next test
  // then sets the upper limit, and 00 passes both.
  if (TrimText(F1095CPSM->Text()).length() < 2) Fail(0, F1095CPSM, "Plan Start Month must be a 2-digit number");
  if (TextToInteger(F1095CPSM->Text()) > 12)
    Fail(0, F1095CPSM, "Plan Start Month must be a 2-digit number between 00 and 12");
  // One filled row is enough, either the all-year one or any month; the months need not be
  // complete.
  bool anyCode = false;
  for (int r = 0; r <= 12; ++r) anyCode = anyCode || !ShortCode(F1095CBox14[r]->Text());
  if (!anyCode) Fail(0, F1095CBox14[0], "Required code is missing or invalid");
  for (int r = 0; r <= 12; ++r)
    if (F1095CBox14[r]->Enabled() && !IsBlankText(F1095CBox14[r]->Text()) &&
        !Listed(F1095CBox14[r]->Text(), ValidLine14Codes))
      Fail(0, F1095CBox14[r], "Line 14 code is invalid");
  // A zero share under a code that requires line 15 is a share of 0.00, printed as such.
  for (int r = 0; r <= 12; ++r)
    if (F1095CBox15[r]->Enabled() && F1095CBox15[r]->Value() > 0 && ShortCode(F1095CBox14[r]->Text()))
      Fail(0, F1095CBox14[r], "Required code is missing or invalid");
  for (int r = 0; r <= 12; ++r)
    if (F1095CBox16[r]->Enabled() && !IsBlankText(F1095CBox16[r]->Text()) &&
        !Listed(F1095CBox16[r]->Text(), ValidLine16Codes))
      Fail(0, F1095CBox16[r], "Line 16 code is invalid");
  // Invalid ZIP codes are emptied before the next loop tests them. Under a code that needs no ZIP
  // the entry just disappears, while under one such as 1L the emptied box is reported.
  for (int r = 0; r <= 12; ++r)
    if (F1095CBox17[r]->Enabled() && !IsValidZip(F1095CBox17[r]->Text())) F1095CBox17[r]->SetText(QString());
  for (int r = 0; r <= 12; ++r)
    if (Listed(F1095CBox14[r]->Text(), Line17Codes) && F1095CBox17[r]->Enabled() &&
        !IsValidZip(F1095CBox17[r]->Text()))
      Fail(0, F1095CBox17[r], "Zip Code is invalid");
  // Part III counts only with its box checked, so entries left in an unchecked part do not hold up
  // saving. PrintReports leaves them out as well.
  if (!F1095CCovInd->Checked()) return;
  // Rows 1 to 3 can be seen with the page at the top; from row 4 on the page is scrolled to where
  // row 4 stands.
  auto scrollOf = [](int i) { return i <= 3 ? 0 : LowerRowsTop; };
  // A named person needs one of the two, so a date of birth is accepted where the SSN is missing.
  for (int i = 1; i <= 13; ++i)
    if (!IsBlankText(F1095CBoxa[i]->Text()) && !IsValidSSN(F1095CBoxb[i]->Text()) &&
        !IsValidDateText(F1095CBoxc[i]->Text()))
      Fail(scrollOf(i), F1095CBoxb[i], "A valid SSN or DOB is required");
  // The opposite case: a row without a name may hold nothing else, be it a checked box, a valid
  // SSN or a valid date.
  for (int i = 1; i <= 13; ++i) {
    if (!IsBlankText(F1095CBoxa[i]->Text())) continue;
    bool anyMonth = false;
    for (int month = 1; month <= 12; ++month) anyMonth = anyMonth || F1095CBoxe(i, month)->Checked();
    if (F1095CBoxd[i]->Checked() || IsValidSSN(F1095CBoxb[i]->Text()) || IsValidDateText(F1095CBoxc[i]->Text()) ||
        anyMonth)
      Fail(scrollOf(i), F1095CBoxa[i], "Name of covered individual is missing");
  }
}

// ---- Navigation and printing ----------------------------------------------------------------

void TFrm1095C::CheckAndSave() {
  // Clearing comes before validation so that leftovers the user no longer needs are not reported,
  // and before SaveBoxes so that they do not reach the record.
  ClearUnusedLine15();
  ClearUnusedLine17();
  ValidateFields();
  SaveBoxes();
  PostRecord();
}

void TFrm1095C::RSNavigatorBeforeAction() {
  if (!InBrowseMode(*FrmDataModule->RSEmployee)) CheckAndSave(); // else the employee is only shown
}

void TFrm1095C::RSNavigatorAfterAction() {
  // The boxes come first because both set-up calls read them, and MarkShown precedes
  // UpdatePrintAll so that reaching the last unseen employee opens Print All at once.
  LoadBoxes();
  SetupMonthRows();
  SetupCoveredMonths();
  MarkShown();
  UpdatePrintAll();
}

void TFrm1095C::PrintRange(int first, int last) {
  // PrintReports takes its data from the records, so edits on screen must be saved first. It also
  // reads the two range fields, which therefore have to be set before the report runs.
  CheckAndSave();
  FirstInRange = first;
  LastInRange = last;
  BindProject();
  Rpt->Execute();
}

void TFrm1095C::BtnPrintOneClick() {
  const int current = FrmDataModule->RSEmployee->CurrentRecord();
  // The range includes both ends, so the same number twice prints one form.
  PrintRange(current, current);
}

void TFrm1095C::BtnPrintAllClick() { PrintRange(1, FrmDataModule->RSEmployee->LastRecord()); }

void TFrm1095C::BtnPrintInstClick() {
  TaxFormProject().SetEngine(Rpt1095CInst);
  Rpt1095CInst->Execute();
}

void TFrm1095C::BtnEmployeesClick() {
  // Saves without ValidateFields on purpose of order: a missing age fails validation, and its
  // message sends the user to this very button to enter the date of birth.
  SaveBoxes();
  PostRecord();
  RunWindow(QStringLiteral("TFrmEmployee"));
  // The employee window may have changed the record, so it is read again before the boxes are
  // filled.
  FrmDataModule->RSEmployee->GetRec();
  LoadBoxes();
  SetupMonthRows();
  SetupCoveredMonths();
}

void TFrm1095C::PrintReports(TBaseReport& report) {
  const CompanyData& c = CompanyRec;
  TTaxFormProject& project = TaxFormProject();
  project.Open();
  // Leaves before PushRec, so this early return has no saved position to restore.
  if (!project.SelectReport(QStringLiteral("Form1095C"))) {
    project.Close();
    return;
  }
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // The loop moves the current record; PopRec after it ends what is begun here, and the two must
  // stay paired.
  employees.PushRec();
  // Every parameter is set, empty or not, so that nothing of one employee reaches the next.
  auto set = [&project](const QString& name, const QString& value) { project.SetParam(name, value); };
  auto mark = [&set](const QString& name, bool checked) { set(name, checked ? QStringLiteral("X") : QString()); };
  set("Box7", c.Name.Get().toUpper());
  set("Box8", c.FederalID.Get());
  set("Box9", (IsBlankText(c.SuiteNum.Get()) ? c.Address.Get() : c.Address.Get() + " suite " + c.SuiteNum.Get()).toUpper());
  set("Box10", c.PhoneNumber.Get());
  set("Box11", c.City.Get().toUpper());
  set("Box12", (c.ForeignAdr ? c.ForeignProvCo.Get() : c.State.Get()).toUpper());
  set("Box13", c.ForeignAdr ? c.ForeignZipCode.Get() : c.ZipCode.Get());
  const bool masked = ChkMaskSSN->Checked();
  for (int n = FirstInRange; n <= LastInRange; ++n) {
    employees.SetCurrentRecord(n);
    // Fills EmployeeRec for record n. The reference e below names that shared record, so it must
    // not be used for one employee after another has been read.
    employees.GetRec();
    const EmployeeData& e = EmployeeRec;
    mark("Void", e.F1095CVoid);
    mark("Corrected", e.F1095CCorrect);
    set("Box1", e.EmpFullName.Get().toUpper());
    set("Box2", masked ? MaskSSN(e.SocSecNum.Get()) : e.SocSecNum.Get());
    set("Box3", e.Address.Get().toUpper());
    set("Box4", e.City.Get().toUpper());
    set("Box5", e.State.Get().toUpper());
    set("Box6", e.ZipCode.Get());
    set("EmployeeAge", QString::number(e.EmployeeAge));
    set("PSM", e.F1095CPSM.Get());
    for (int r = 0; r <= 12; ++r) {
      const QString code = e.F1095CBox14_[r].Get();
      const double share = e.F1095CBox15_[r];
      set(QStringLiteral("Box14_%1").arg(r), code);
      set(QStringLiteral("Box15_%1").arg(r),
          share > 0 ? AmountText(share) : share == 0 && Listed(code, Line15Codes) ? QStringLiteral("0.00") : QString());
      set(QStringLiteral("Box16_%1").arg(r), e.F1095CBox16_[r].Get());
      const QString zip = e.F1095CBox17_[r].Get();
      set(QStringLiteral("Box17_%1").arg(r), IsValidZip(zip) ? zip : QString());
    }
    const bool covered = e.F1095CCovInd;
    mark("CovInd", covered);
    for (int i = 1; i <= 13; ++i) {
      const std::size_t k = std::size_t(i - 1);
      // The first covered individual is the employee.
      const QString name = i == 1 ? e.EmpFullName.Get() : e.F1095CBoxa[k].Get();
      const QString ssn = i == 1 ? e.SocSecNum.Get() : e.F1095CBoxb[k].Get();
      const QString birth = i == 1 ? e.DateOfBirth.Get() : e.F1095CBoxc[k].Get();
      QString ssnText, birthText;
      // An invalid SSN or date prints as blank, masked or not.
      if (IsValidSSN(ssn)) ssnText = masked ? MaskSSN(ssn) : ssn;
      if (IsValidDateText(birth)) birthText = masked ? QStringLiteral("**/**/") + birth.right(4) : birth;
      set(QStringLiteral("Boxa%1").arg(i), covered ? name.toUpper() : QString());
      set(QStringLiteral("Boxb%1").arg(i), covered ? ssnText : QString());
      set(QStringLiteral("Boxc%1").arg(i), covered ? birthText : QString());
      mark(QStringLiteral("Boxd%1").arg(i), covered && e.F1095CBoxd[k]);
      for (int month = 1; month <= 12; ++month)
        mark(QStringLiteral("Boxe%1_%2").arg(i).arg(month), covered && e.F1095CBoxe[k][month - 1]);
    }
    project.Execute();
    // Breaks the page between forms only, so no blank page follows the last one.
    if (n < LastInRange) report.NewPage();
  }
  employees.PopRec();
  // The project is shared with other reports, so the last employee's values are removed before it
  // is closed.
  project.ClearParams();
  project.Close();
}

void TFrm1095C::BtnHelpClick() { OpenInstructions(InstructionPath, "The IRS Instructions cannot be found"); }

} // namespace qx
