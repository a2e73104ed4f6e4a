/*
 * Shows one employee's W-2 for completion and prints the statements of one or all employees. The
 * constructor builds the page; LoadBoxes fills it on show and after each navigator move, and
 * SaveBoxes writes it back before a move, a print and on close. A print click goes through Run to
 * a report component, whose OnPrint calls a static print procedure. These share PrintSlots, which
 * reads each employee again from the record set and passes the values on as named parameters. Form
 * and print loop use the same record set, so the loop restores its position.
 */
#include "forms/FormW2.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecIndex.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/IRSBox12Codes.h"
#include "forms/PayFormType.h"
#include "forms/TaxFormBoxes.h"
#include "forms/TaxFormProject.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"
#include "reports/ReportForms.h"

#include <algorithm>
#include <memory>

namespace qx {

// Set by the constructor and cleared by the destructor of the form it points to; null while no W-2
// form exists.
TFrmW2* FrmW2 = nullptr;
// Both ends are inclusive, 1-based record numbers. The print buttons set them before Run, because
// the OnPrint callbacks receive only the report and have no other way to learn the range.
int W2StartRec = 0;
int W2EndRec = 0;

namespace {

// ---- The print procedures' parameters ---------------------------------------------------

// The name of parameter base in a slot of a page of several forms (0: the one form of the
// page): a base ending in a digit takes "_" before the slot number.
QString SlotName(const QString& base, int slot) {
  // The underscore keeps names apart: box 1 in slot 1 is "Box1_1", while "Box11" is box 11 of a
  // one-form page. A base ending in a letter needs none, so "Boxb" in slot 2 is "Boxb2". The base
  // must not be empty, since its last character is read.
  if (slot == 0) return base;
  return base + (base.back().isDigit() ? QStringLiteral("_") : QString()) + QString::number(slot);
}

// ",0.00" of the unrounded value when it is not 0 to the cent, else empty.
QString W2Amount(double value) {
  // The test uses the rounded value, so 0.004 leaves the box empty instead of printing 0.00.
  // Negative amounts are not 0 and do print.
  return RoundToPlaces(value, 2) != 0 ? FormatFloat(QStringLiteral(",0.00"), value) : QString();
}

// Gives one line such as "12 MAIN ST STE 4"; with a blank suite number the " STE " part is left
// out too.
QString CompanyStreet() {
  const CompanyData& c = CompanyRec;
  QString street = c.Address.Get().toUpper();
  if (!IsBlankText(c.SuiteNum.Get())) street += " STE " + c.SuiteNum.Get();
  return street;
}

// Sets every parameter of one slot, a value or empty.
class SlotParams {
public:
  // Keeps a reference to the project, so the project must outlive this object; PrintSlots makes a
  // new one for each employee.
  SlotParams(TTaxFormProject& project, int slot) : Project(project), Slot(slot) {}
  void Set(const QString& base, const QString& value) { Project.SetParam(SlotName(base, Slot), value); }

private:
  TTaxFormProject& Project;
  int Slot;
};

// The employer's box c: the copies move the address up when the trade name is blank; the
// laser copy A leaves the first line empty instead.
void EmployerParams(SlotParams& p, bool laserCopyA) {
  // Every branch sets all four address lines, the unused one to empty, so a line from the form
  // printed before cannot stay behind in this slot.
  const CompanyData& c = CompanyRec;
  const QString name = c.Name.Get().toUpper();
  const QString trade = c.TradeName.Get().toUpper();
  const QString city = CompanyCityLine.toUpper();
  p.Set("Boxb", c.FederalID.Get());
  if (laserCopyA) {
    const bool blank = IsBlankText(c.TradeName.Get());
    p.Set("Boxc1", blank ? QString() : name);
    p.Set("Boxc2", blank ? name : trade);
    p.Set("Boxc3", CompanyStreet());
    p.Set("Boxc4", city);
  } else if (IsBlankText(c.TradeName.Get())) {
    p.Set("Boxc1", name);
    p.Set("Boxc2", CompanyStreet());
    p.Set("Boxc3", city);
    p.Set("Boxc4", QString());
  } else {
    p.Set("Boxc1", name);
    p.Set("Boxc2", trade);
    p.Set("Boxc3", CompanyStreet());
    p.Set("Boxc4", city);
  }
}

// The parameters of the current employee (EmployeeRec, its state and city selected).
void EmployeeParams(SlotParams& p, bool mask) {
  const EmployeeData& e = EmployeeRec;
  // Index 3 of the period arrays holds the year-to-date figures, the only ones a W-2 reports.
  const int ytd = 3;
  p.Set("Boxa", mask ? MaskSSN(e.SocSecNum.Get()) : e.SocSecNum.Get());
  p.Set("Boxd", e.FW2CtrlNum.Get());
  p.Set("Boxe1", e.FirstName.Get().toUpper());
  p.Set("Boxe2", e.LastName.Get().toUpper());
  p.Set("Boxe3", e.Suffix.Get().toUpper());
  p.Set("Boxf1", e.Address.Get().toUpper());
  p.Set("Boxf2", e.EmpCityStateZip.Get().toUpper());
  // Box 1 is formatted directly and prints 0.00 when there are no wages; the other amounts go
  // through W2Amount and stay empty at zero.
  p.Set("Box1", FormatFloat(QStringLiteral(",0.00"), e.FedEarnings[ytd]));
  p.Set("Box2", W2Amount(e.FederalTax[ytd]));
  // Tips are reported on their own in box 7, so they come off here: FICA earnings of 1,000.00 with
  // tips of 200.00 give 800.00 in box 3 and 200.00 in box 7.
  p.Set("Box3", W2Amount(e.FICAEarnings[ytd] - e.Tips[ytd]));
  p.Set("Box4", W2Amount(e.FICATax[ytd] + e.TPSPFICATax[ytd]));
  p.Set("Box5", W2Amount(e.MedEarnings[ytd]));
  p.Set("Box6", W2Amount(e.MedicareTax[ytd] + e.TPSPMedicareTax[ytd]));
  p.Set("Box7", W2Amount(e.Tips[ytd]));
  p.Set("Box8", W2Amount(e.AllocatedTip[ytd]));
  p.Set("Box10", W2Amount(e.DepCareBen[ytd]));
  p.Set("Box11", W2Amount(e.NonQualPlan[ytd]));
  const QString codes[] = {e.FW2Box12Code1.Get(), e.FW2Box12Code2.Get(), e.FW2Box12Code3.Get(), e.FW2Box12Code4.Get()};
  const double box12[] = {e.FW2Box12Amt1, e.FW2Box12Amt2, e.FW2Box12Amt3, e.FW2Box12Amt4};
  for (int i = 0; i < 4; ++i) {
    // The letter runs from a to d, then "1" names the code and "2" the amount. The second entry is
    // thus "Box12b1" and "Box12b2", and in slot 3 of a page "Box12b1_3" and "Box12b2_3".
    const QString base = QStringLiteral("Box12") + QChar(u'a' + i);
    const QString amount = W2Amount(box12[i]);
    // A code is printed only beside an amount. When the amount rounds to zero both parameters are
    // set to empty, so neither half appears alone.
    p.Set(base + "1", amount.isEmpty() ? QString() : codes[i]);
    p.Set(base + "2", amount);
  }
  p.Set("Box13a", e.FW2Box13Chk1 ? QStringLiteral("X") : QString());
  p.Set("Box13b", e.FW2Box13Chk2 ? QStringLiteral("X") : QString());
  p.Set("Box13c", e.FW2Box13Chk3 ? QStringLiteral("X") : QString());
  const QString descriptions[] = {e.FW2Box14Desc1.Get(), e.FW2Box14Desc2.Get(), e.FW2Box14Desc3.Get()};
  const double box14[] = {e.FW2Box14Amt1, e.FW2Box14Amt2, e.FW2Box14Amt3};
  for (int i = 0; i < 3; ++i) {
    const QString base = QStringLiteral("Box14") + QChar(u'a' + i);
    const QString amount = W2Amount(box14[i]);
    p.Set(base + "1", amount.isEmpty() ? QString() : descriptions[i].toUpper());
    p.Set(base + "2", amount);
  }
  p.Set("Box15a1", e.StateName.Get());
  // StateRecNum counts from 1 and the StateID array from 0, so state 1 reads element 0. A number
  // outside 1 to StateCount selects no state, and the range test keeps it from reading beyond the
  // array.
  p.Set("Box15a2", e.StateRecNum >= 1 && e.StateRecNum <= StateCount ? CompanyRec.StateID[e.StateRecNum - 1].Get()
                                                                       : QString());
  p.Set("Box15b1", e.FW2Box15Text.Get());
  p.Set("Box15b2", e.FW2StateID2.Get());
  p.Set("Box16a", W2Amount(e.StateEarning[ytd]));
  p.Set("Box16b", W2Amount(e.FW2Box16Amt));
  p.Set("Box17a", W2Amount(e.StateTax[ytd]));
  p.Set("Box17b", W2Amount(e.FW2Box17Amt));
  p.Set("Box18a", W2Amount(e.CityEarnings[ytd]));
  p.Set("Box18b", W2Amount(e.FW2Box18Amt));
  p.Set("Box19a", W2Amount(e.CityTax[ytd]));
  p.Set("Box19b", W2Amount(e.FW2Box19Amt));
  // City record 1 prints no locality name, whatever name the employee record carries.
  p.Set("Box20a", e.CityRecNum == 1 ? QString() : e.CityName.Get());
  p.Set("Box20b", e.FW2Box20Text.Get().toUpper());
}

// The order matters: the state and city are selected from the employee record, so GetRec has to
// bring in the new employee first. Otherwise the state and city of the previous employee would be
// used.
void ReadEmployee(int record) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.SetCurrentRecord(record);
  employees.GetRec();
  SelectEmployeeStateRec();
  SelectEmployeeCityRec();
}

// Walks records (1-based record numbers) onto pages of perPage forms of report: the
// employer and employee parameters of each slot, after every full page and after the
// last employee Execute, a new page with cleared parameters between pages. extra sets the
// page's own parameters of a copy kind with each employee (k counts them from 0).
void PrintSlots(TBaseReport& report, const QString& reportName, const std::vector<int>& records, int perPage,
                bool laserCopyA, bool mask, const std::function<void(TTaxFormProject&, std::size_t)>& extra) {
  TTaxFormProject& project = TaxFormProject();
  project.Open();
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // When the report cannot be selected nothing is printed and the record position is untouched,
  // but the project is still closed below.
  if (project.SelectReport(reportName)) {
    // The loop moves the record set the form is showing. PushRec and PopRec bracket it so that the
    // user's employee is current again after the run.
    employees.PushRec();
    for (std::size_t k = 0; k < records.size(); ++k) {
      // With four forms a page, k = 0 to 3 give slots 1 to 4 and k = 4 starts again at slot 1.
      // With one form a page the slot is 0, which SlotName turns into the plain parameter names.
      const int slot = perPage == 1 ? 0 : int(k % std::size_t(perPage)) + 1;
      ReadEmployee(records[k]);
      SlotParams p(project, slot);
      EmployerParams(p, laserCopyA);
      EmployeeParams(p, mask);
      // Called for each employee and before Execute, so page parameters set here are present on
      // every page, also after ClearParams has emptied them.
      extra(project, k);
      const bool last = k + 1 == records.size();
      // Six employees at four a page execute twice: after k = 3, when slot 4 is filled, and after
      // k = 5, the last one. On a one-form page each employee executes.
      if (slot == perPage || slot == 0 || last) project.Execute();
      if (!last && (slot == perPage || slot == 0)) {
        report.NewPage();
        // Without this, a last page that is only partly filled would repeat employees from the
        // page before: with six employees, slots 3 and 4 of page two would still hold the third
        // and fourth. A one-form page needs no clearing, as each employee overwrites every
        // parameter.
        if (slot != 0) project.ClearParams();
      }
    }
    employees.PopRec();
    // Leaves no slot values in the shared project for the next run, whose last page may fill fewer
    // slots.
    if (perPage > 1) project.ClearParams();
  }
  project.Close();
}

std::vector<int> RecordRange(int first, int last) {
  std::vector<int> records;
  // Both ends are included, so 5 to 5 gives one record; a first beyond the last gives an empty
  // list, and PrintSlots then executes nothing.
  for (int n = first; n <= last; ++n) records.push_back(n);
  return records;
}

// ---- The page -----------------------------------------------------------------------------

// A value shown in its box: a longer one ends at the box's width rather than running over
// the boxes beside it.
TLabel* Shown(TFrmW2* form, TWinControl* page, const char* name, TPlace at) {
  auto* label = AddLabel(form, page, QString(), at);
  label->SetName(name);
  label->SetAutoSize(false);
  label->SetBounds(at.Left, at.Top, at.Width, at.Height);
  return label;
}

// With shown set, the box is marked as computed by SetComputed; without it, it remains an ordinary
// entry box.
TDollarEdit* Money(TFrmW2* form, TWinControl* page, const char* name, int dollars, TPlace at, bool shown) {
  TDollarEdit* edit = AddMoney(form, page, name, dollars, 2, at);
  if (shown) SetComputed(*edit);
  return edit;
}

} // namespace

// ---- The form -------------------------------------------------------------------------------

TFrmW2::TFrmW2(TComponent* owner) : TTaxForm(owner, QStringLiteral("Form W-2"), QStringLiteral("TFrmW2.RptW2"), 34) {
  SetName("FrmW2");
  SetCaption("Form W-2");
  FrmW2 = this;
  // The narrow font has to be set before BuildPage, which copies the form's face to the boxes it
  // creates.
  TFont font = Font();
  font.Name = QStringLiteral("Helvetica Narrow");
  font.Size = 8;
  SetFont(font);
  ScrollBox->SetBounds(0, 0, 484, 589);
  BuildPage();
  // The callbacks capture nothing and call static procedures, so what they print is decided by the
  // globals and the record set, not by the state of the boxes.
  Rpt->OnPrint = [](TComponent* sender) { RptW2Print(*static_cast<TBaseReport*>(sender)); };
  RptW2D1 = new TRvSystem(this);
  RptW2D1->SetName("RptW2D1");
  ConfigureReportComponent(*RptW2D1, "TFrmW2.RptW2D1");
  RptW2D1->OnPrint = [](TComponent* sender) { RptW2D1Print(*static_cast<TBaseReport*>(sender)); };
  RptSSAW2 = new TRvSystem(this);
  RptSSAW2->SetName("RptSSAW2");
  ConfigureReportComponent(*RptSSAW2, "TFrmW2.RptSSAW2");
  RptSSAW2->OnPrint = [](TComponent* sender) { RptSSAW2Print(*static_cast<TBaseReport*>(sender)); };

  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetBounds(8, 598, 110, 22);
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  const char* const hints[] = {"First Employee (Alt+F)", "Next Employee (Alt+N)", "Prior Employee (Alt+P)",
                               "Last Employee (Alt+L)", "List Employees (Alt+I)"};
  // Hints are matched to buttons by enum value, so this list must keep the order of the first five
  // TNavigationButtons.
  for (int b = 0; b < 5; ++b) RSNavigator->SetBtnHint(TNavigationButtons(b), hints[b]);
  RSNavigator->OnBeforeAction = [this](TComponent*) { NavigatorBeforeAction(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { NavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [](TComponent*) { ShowRecordList(); };
  auto speedButton = [this](const char* name, const char* caption, const char* hint, int left) {
    auto* button = new TSpeedButton(this);
    button->SetName(name);
    button->SetParent(this);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetBounds(left, 596, 80, 25);
    return button;
  };
  BtnPrintOne = speedButton("BtnPrintOne", "Print &One", "Print the current Form W-2", 160);
  BtnPrintOne->OnClick = [this](TComponent*) { BtnPrintOneClick(); };
  BtnPrintAll = speedButton("BtnPrintAll", "Print &All", "Print All Forms W-2", 246);
  BtnPrintAll->OnClick = [this](TComponent*) { BtnPrintAllClick(); };
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 332, 596, 80, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Form Help", 450, 596, 26, 26);
  FinishCreate(484, 628, false); // the W-2 window keeps its size whatever the scaling setting
  OnClose = [this](TForm*, TCloseAction&) { SaveBoxes(); };
  // Cleared after FinishCreate, so that any wheel handlers put in place up to then do not stay on
  // the form or its scroll box.
  OnMouseWheelDown = nullptr;
  OnMouseWheelUp = nullptr;
  ScrollBox->OnMouseWheelDown = nullptr;
  ScrollBox->OnMouseWheelUp = nullptr;
}

TFrmW2::~TFrmW2() {
  // A form created later takes over the pointer; the test keeps the destruction of an older one
  // from clearing it.
  if (FrmW2 == this) FrmW2 = nullptr;
}

void TFrmW2::BuildPage() {
  TWinControl* page = ScrollBox;
  AddBoldLabel(this, page, "22222", {4, 6});
  AddLabel(this, page, "Void", {60, 6});
  // AddCell returns the height at which the space below its caption begins. Taking the larger of
  // that and the design position lets a caption that wraps push its value down instead of covering
  // it.
  const int a = AddCell(this, page, "a  Employee's social     security number", {100, 0, 142, 30});
  Shown(this, page, "SocSecNum", {104, std::max(16, a), 130, 13});
  AddLabel(this, page, "For Official Use Only", {250, 2});
  AddLabel(this, page, "OMB No. 1545-0008", {250, 16});
  AddCell(this, page, "b  Employer identification      number", {0, 30, 242, 70});
  Shown(this, page, "FederalID", {6, 78, 200, 13});
  AddCell(this, page, "c  Employer's name, address and ZIP code", {0, 100, 242, 90});
  for (auto [name, top] : {std::pair{"CompName", 122}, {"CompTradeName", 138}, {"CompAddress", 154},
                           {"CompCityStateZip", 170}})
    Shown(this, page, name, {6, top, 230, 13});
  const int d = AddCell(this, page, "d  Control number", {0, 190, 242, 30});
  TFilterEdit* ctrl = AddFilterEdit(this, page, "FW2CtrlNum", "[A..Z,0..9,-]", 10, {6, std::max(203, d), 110, 16});
  ctrl->SetCharCase(TEditCharCase::ecUpperCase);
  AddCell(this, page, "", {0, 220, 242, 50});
  const TLabel* first = AddSmallCaption(this, page, "e  Employee's first name and initial", {3, 223, 104, 0});
  AddSmallCaption(this, page, "Last name", {110, 223, 100, 0});
  AddSmallCaption(this, page, "Suff.", {212, 223, 28, 0});
  const int e = std::max(240, first->Top() + first->Height());
  Shown(this, page, "EmpFirstName", {6, e, 100, 13});
  Shown(this, page, "EmpLastName", {110, e, 100, 13});
  Shown(this, page, "EmpSuffix", {212, e, 28, 13});
  AddCell(this, page, "f  Employee's address and ZIP code", {0, 270, 242, 66});
  Shown(this, page, "EmpAddress", {6, 290, 230, 13});
  Shown(this, page, "EmpCityStateZip", {6, 306, 230, 13});

  // The right column: two boxes a row from box 1 to box 12a.
  struct Right {
    const char* Caption;
    const char* Name; // null: a blank box
  };
  const Right rows[5][2] = {{{"1  Wages, tips, other compensation", "FedEarnings"}, {"2  Federal income tax withheld", "FederalTax"}},
                            {{"3  Social security wages", "SSWages"}, {"4  Social security tax withheld", "FICATax"}},
                            {{"5  Medicare wages and tips", "MedEarnings"}, {"6  Medicare tax withheld", "MedicareTax"}},
                            {{"7  Social security tips", "Tips"}, {"8  Allocated tips", "AllocatedTip"}},
                            {{"9", nullptr}, {"10  Dependent care benefits", "DepCareBen"}}};
  // Box 1's caption takes two lines: its row is the deeper one.
  const int rowTop[] = {30, 66, 96, 126, 156, 186};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) {
      // Each row's height is the distance to the next top, which is why there are six tops for
      // five rows: row 0 is 66 - 30 = 36 high, the others 30.
      const TPlace at{242 + 121 * c, rowTop[r], 121, rowTop[r + 1] - rowTop[r]};
      const int below = AddCell(this, page, rows[r][c].Caption, at);
      // The edit sits 17 above the bottom of its cell, for box 1 at 30 + 36 - 17 = 49, or lower if
      // the caption reaches further. Box 9 has no name and gets no edit.
      if (rows[r][c].Name) Money(this, page, rows[r][c].Name, 9, {at.Left + 20, std::max(at.Top + at.Height - 17, below), 96, 16}, true);
    }
  const int eleven = AddCell(this, page, "11  Nonqualified plans", {242, 186, 121, 30});
  Money(this, page, "NonQualPlan", 9, {262, std::max(199, eleven), 96, 16}, true);
  const char* const box12Captions[] = {"12a See instructions for box 12", "12b", "12c", "12d"};
  for (int i = 0; i < 4; ++i) {
    const int top = std::max(199 + 30 * i, AddCell(this, page, box12Captions[i], {363, 186 + 30 * i, 121, 30}));
    TFilterEdit* code = AddFilterEdit(this, page, QStringLiteral("FW2Box12Code%1").arg(i + 1),
                                      "[A..H, J..N, P..T,V,W,Y,Z]", 2, {367, top, 24, 16});
    // Tag 100 marks the four code boxes; BoxEntered and BoxLeft test it to show and hide the hint
    // about the code list.
    code->Tag = 100;
    code->SetAlignment(TAlignment::taCenter);
    code->SetCharCase(TEditCharCase::ecUpperCase);
    code->SetHint("Double click for a list of designated IRS codes");
    code->OnDblClick = [this, code](TComponent*) { FW2Box12CodeDblClick(*code); };
    AddMoney(this, page, QStringLiteral("FW2Box12Amt%1").arg(i + 1), 6, 2, {395, top, 84, 16});
  }
  // Box 13: three marks, each under its caption.
  AddCell(this, page, "", {242, 216, 121, 44});
  AddSmallCaption(this, page, "13", {244, 219, 8, 0});
  const char* const marks[] = {"Statutory employee", "Retirement plan", "Third-party sick pay"};
  int markTop = 0;
  // All three captions are placed first to find the deepest one, so that the marks in the next
  // loop stand on one line whichever caption wraps most.
  for (int i = 0; i < 3; ++i) {
    const TLabel* caption = AddSmallCaption(this, page, marks[i], {252 + 37 * i, 219, 36, 0});
    markTop = std::max(markTop, caption->Top() + caption->Height());
  }
  for (int i = 0; i < 3; ++i) {
    TCheckBoxEdit* mark = AddCheckBox(this, page, QStringLiteral("FW2Box13Chk%1").arg(i + 1), {262 + 37 * i, markTop, 16, 16});
    TFont bold = Font();
    bold.Bold = true;
    mark->SetFont(bold);
  }
  // Box 14: three rows spread over what the caption leaves of the box.
  const TPlace box14{242, 260, 121, 76};
  const int other = AddCell(this, page, "14  Other", box14);
  // The step divides the room left for the third row's top, with rows 16 high and 2 kept free at
  // the bottom. If the caption ends at 275, the step is (318 - 276) / 2 = 21, the rows start at
  // 276, 297 and 318, and the last ends at 334 inside the box's 336. A shorter caption never
  // spreads them more than 24 apart.
  const int step = std::min(24, (box14.Top + box14.Height - 2 - 16 - (other + 1)) / 2);
  for (int i = 0; i < 3; ++i) {
    AddFilterEdit(this, page, QStringLiteral("FW2Box14Desc%1").arg(i + 1), "[]", 10, {246, other + 1 + step * i, 56, 16});
    AddMoney(this, page, QStringLiteral("FW2Box14Amt%1").arg(i + 1), 6, 2, {304, other + 1 + step * i, 56, 16});
  }
  AddCell(this, page, "", {363, 306, 121, 30});

  // Boxes 15 to 20: a caption row and two lines.
  const char* const lower[][3] = {{"16  State wages, tips, etc.", "StateEarning", "FW2Box16Amt"},
                                  {"17  State income tax", "StateTax", "FW2Box17Amt"},
                                  {"18  Local wages, tips, etc.", "CityEarnings", "FW2Box18Amt"},
                                  {"19  Local income tax", "CityTax", "FW2Box19Amt"}};
  // The first line of amounts sits below the deepest caption of the row.
  int line1 = 362;
  // Box 15 is wide enough for the second state's list to show its code beside the button.
  line1 = std::max(line1, AddCell(this, page, "15  State", {0, 340, 46, 80}));
  line1 = std::max(line1, AddCell(this, page, "Employer's state ID no.", {46, 340, 94, 80}));
  // Every caption of the row has to be created before the first value is placed, because line1 is
  // final only when the last of them has been measured.
  for (int i = 0; i < 4; ++i) line1 = std::max(line1, AddCell(this, page, lower[i][0], {140 + 72 * i, 340, 72, 80}));
  line1 = std::max(line1, AddCell(this, page, "20  Locality name", {428, 340, 56, 80}));
  Shown(this, page, "StateName", {4, line1, 26, 13});
  Shown(this, page, "StateID", {50, line1, 88, 13});
  auto* state2 = new TStateEdit(this);
  state2->SetName("FW2Box15Text");
  state2->SetParent(page);
  state2->SetBounds(2, 388, 42, 20);
  // The record keeps 11 characters of the second state's ID: no more can be typed.
  AddFilterEdit(this, page, "FW2StateID2", "[0..9, -]", 11, {50, 390, 86, 16});
  for (int i = 0; i < 4; ++i) {
    const int left = 140 + 72 * i;
    // The first line shows the payroll's own figure and is computed; the second, for another state
    // or locality, is for the user to fill in.
    Money(this, page, lower[i][1], 9, {left + 2, line1, 68, 16}, true);
    Money(this, page, lower[i][2], 8, {left + 2, 390, 68, 16}, false);
  }
  Shown(this, page, "CityName", {432, line1, 50, 13});
  AddFilterEdit(this, page, "FW2Box20Text", "[]", 6, {430, 390, 52, 16});
  AddBoldLabel(this, page, "Form W-2 Wage and Tax Statement 2021", {4, 430});
  AddLabel(this, page, "Department of the Treasury\u2014Internal Revenue Service", {4, 448});
  AddLabel(this, page, "Copy A\u2014For Social Security Administration", {4, 464});

  // The boxes and shown texts take the window's narrow face, as its captions do, so that the
  // longest entries (box 14's "UI/WF/SWF") show whole.
  for (int i = 0; i < page->ControlCount(); ++i) {
    TControl& c = *page->ControlAt(i);
    // Only controls still in the default face are changed; a control that was given another face
    // keeps it.
    if (c.Font().Name != TFont().Name) continue; // a face of its own
    TFont face = c.Font();
    face.Name = Font().Name;
    c.SetFont(face);
  }
  // Runs after all boxes exist, since a box added later would not be watched. The components of
  // the form are searched, not the controls of the page, and IsFramed picks out the entry boxes.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* box = dynamic_cast<TWinControl*>(Component(i)); box && IsFramed(*box)) WatchBox(*box);
  LblBox12Hint = AddLabel(this, page, " Double click for a list of designated IRS codes ", {250, 0});
  LblBox12Hint->SetName("LblBox12Hint");
  LblBox12Hint->SetColor(QColor(255, 255, 0));
  LblBox12Hint->SetVisible(false);
}

bool TFrmW2::IsFramed(TWinControl& control) const {
  return dynamic_cast<TDollarEdit*>(&control) || dynamic_cast<TCheckBoxEdit*>(&control) ||
         dynamic_cast<TFilterEdit*>(&control) || dynamic_cast<TStateEdit*>(&control);
}

TWinControl* TFrmW2::FirstBox() const { return &FormControl<TFilterEdit>(*this, "FW2CtrlNum"); }
TWinControl* TFrmW2::LastBox() const { return &FormControl<TFilterEdit>(*this, "FW2Box20Text"); }

void TFrmW2::LoadBoxes() {
  FormW2RecordToForm(*this);
  const CompanyData& c = CompanyRec;
  FormControl<TLabel>(*this, "FederalID").SetCaption(c.FederalID.Get());
  // A single ampersand in a caption would be taken as a shortcut mark and vanish from the display,
  // so "Smith & Sons" is set with two.
  FormControl<TLabel>(*this, "CompName").SetCaption(DoubleAmpersands(c.Name.Get()));
  FormControl<TLabel>(*this, "CompTradeName").SetCaption(DoubleAmpersands(c.TradeName.Get()));
  QString street = c.Address.Get();
  if (!IsBlankText(c.SuiteNum.Get())) street += " Ste " + c.SuiteNum.Get();
  auto& address = FormControl<TLabel>(*this, "CompAddress");
  auto& city = FormControl<TLabel>(*this, "CompCityStateZip");
  address.SetCaption(DoubleAmpersands(street));
  city.SetCaption(DoubleAmpersands(CompanyCityLine));
  const bool noTrade = IsBlankText(c.TradeName.Get());
  // Without a trade name the address and city move up one line of 16, closing the gap. Both
  // branches set the position, as the labels are reused at each load.
  address.SetTop(noTrade ? 138 : 154);
  city.SetTop(noTrade ? 154 : 170);
}

void TFrmW2::SaveBoxes() {
  // The boxes are copied to the record in either mode; only the posting to the file depends on the
  // record set not being in browse mode.
  FormW2FormToRecord(*this);
  PostUnlessBrowseMode(*FrmDataModule->RSEmployee);
}

void TFrmW2::FormShow() {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.GetRec();
  LoadBoxes();
  RSNavigator->SetRecordSet(&employees);
  SetCaption("Form W-2 Wage and Tax Statement 2021");
  BtnPrintOne->SetEnabled(bool(CompanyRec.PayrollPosted));
  // One flag for each employee record, all cleared at each show, so every W-2 has to be looked at
  // again before Print All is offered.
  FW2Checked.assign(std::size_t(std::max(0, EmployeeFileRecordCount())), false);
  const int current = employees.CurrentRecord();
  // The employee on screen counts as shown at once. Record n has flag n - 1, and a current record
  // outside the file sets none.
  if (current >= 1 && current <= int(FW2Checked.size())) FW2Checked[std::size_t(current - 1)] = true;
  UpdatePrintAll();
}

void TFrmW2::UpdatePrintAll() {
  const auto shown = std::count(FW2Checked.begin(), FW2Checked.end(), true);
  // Compares flags, not visits: going back to an employee does not count twice. With three
  // employees, two of them shown, the button stays off; it also needs a posted payroll.
  BtnPrintAll->SetEnabled(CompanyRec.PayrollPosted && std::size_t(shown) == FW2Checked.size());
}

void TFrmW2::NavigatorBeforeAction() {
  if (InBrowseMode(*FrmDataModule->RSEmployee)) return; // the employee is only shown
  // The checks come first because a failure raises, and then SaveBoxes is not reached. The record
  // set still stands on the employee being left, so the boxes are saved to the right record.
  ValidateW2Boxes();
  SaveBoxes();
}

void TFrmW2::NavigatorAfterAction() {
  // The record set now stands on the new employee, whose values replace those on the page before
  // that W-2 is marked as shown.
  LoadBoxes();
  const int current = FrmDataModule->RSEmployee->CurrentRecord();
  if (current >= 1 && current <= int(FW2Checked.size())) FW2Checked[std::size_t(current - 1)] = true;
  UpdatePrintAll();
}

void TFrmW2::ValidateW2Boxes() {
  auto edit = [this](const QString& name) -> TFilterEdit& { return FormControl<TFilterEdit>(*this, name); };
  auto money = [this](const QString& name) -> TDollarEdit& { return FormControl<TDollarEdit>(*this, name); };
  auto isCode = [](const QString& code) {
    for (const char* known : Box12Codes)
      if (code.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  const QString letters = QStringLiteral("abcd");
  // Each rule runs over all boxes before the next rule begins, so an invalid code in box 12d is
  // reported ahead of a missing code in 12a. The loops rely on Fail raising; there is no other
  // exit at the first failure.
  for (int i = 1; i <= 4; ++i) {
    TFilterEdit& code = edit(QStringLiteral("FW2Box12Code%1").arg(i));
    // Blank codes pass here and are left to the next rule. The code is trimmed and compared
    // without regard to case, and letters[i - 1] turns box number 3 into "12c".
    if (!IsBlankText(code.Text()) && !isCode(code.Text().trimmed()))
      Fail(-1, &code, QStringLiteral("Box 12%1 code is invalid.").arg(letters[i - 1]));
  }
  for (int i = 1; i <= 4; ++i) {
    TFilterEdit& code = edit(QStringLiteral("FW2Box12Code%1").arg(i));
    if (IsBlankText(code.Text()) && money(QStringLiteral("FW2Box12Amt%1").arg(i)).Value() > 0)
      Fail(-1, &code, QStringLiteral("Box 12%1 code is missing.").arg(letters[i - 1]));
  }
  for (int i = 1; i <= 4; ++i) {
    TDollarEdit& amount = money(QStringLiteral("FW2Box12Amt%1").arg(i));
    // The reverse of the rule above: a code without an amount is refused, since printing would
    // drop it silently.
    if (!IsBlankText(edit(QStringLiteral("FW2Box12Code%1").arg(i)).Text()) && amount.Value() == 0)
      Fail(-1, &amount, QStringLiteral("Box 12%1 amount is missing.").arg(letters[i - 1]));
  }
  for (int i = 1; i <= 3; ++i) {
    TFilterEdit& description = edit(QStringLiteral("FW2Box14Desc%1").arg(i));
    if (IsBlankText(description.Text()) && money(QStringLiteral("FW2Box14Amt%1").arg(i)).Value() > 0)
      Fail(-1, &description, QStringLiteral("Box 14 description %1 is missing.").arg(i));
  }
  for (int i = 1; i <= 3; ++i) {
    TDollarEdit& amount = money(QStringLiteral("FW2Box14Amt%1").arg(i));
    if (!IsBlankText(edit(QStringLiteral("FW2Box14Desc%1").arg(i)).Text()) && amount.Value() == 0)
      Fail(-1, &amount, QStringLiteral("Box 14 amount %1 is missing.").arg(i));
  }
}

void TFrmW2::FW2Box12CodeDblClick(TFilterEdit& box) {
  auto list = std::make_unique<TFrmIRSBox12Codes>(Application);
  list->ShowModal();
  const int selected = list->Selected;
  // A selection outside the list leaves the code in the box as it was.
  if (selected >= 0 && selected < int(Box12Codes.size())) box.SetText(QString::fromLatin1(Box12Codes[std::size_t(selected)]));
}

void TFrmW2::BoxEntered(TWinControl& box) {
  if (box.Tag != 100) return;
  // The one hint label is shared by the four code boxes and moves to 19 above the one entered,
  // keeping its own size.
  LblBox12Hint->SetBounds(box.Left(), box.Top() - 19, LblBox12Hint->Width(), LblBox12Hint->Height());
  LblBox12Hint->SetVisible(true);
}

void TFrmW2::BoxLeft(TWinControl& box) {
  // Every box returns to the window colour, whatever it had before.
  box.SetColor(QColor(Qt::white));
  if (box.Tag == 100) LblBox12Hint->SetVisible(false);
}

void TFrmW2::FormKeyDown(int& key, TShiftState shift) {
  // The shift state must be Ctrl alone, so Ctrl+Shift+Home goes on to the navigator like any other
  // key. Setting key to 0 marks the keystroke as used, even when the box cannot take the focus.
  if ((key == VK_HOME || key == VK_END) && shift == ssCtrl) {
    TWinControl* box = key == VK_HOME ? FirstBox() : LastBox();
    if (box->CanFocus()) box->SetFocus();
    key = 0;
    return;
  }
  RSNavigator->KeyDownHandler(key, shift);
}

void TFrmW2::BtnHelpClick() { Application->HelpContext(HelpContext); }

void TFrmW2::Run(TRvSystem& component) {
  // The project must be tied to this component before Execute, because the print procedure that
  // runs inside it sends its output through the same project.
  TaxFormProject().SetEngine(&component);
  component.Execute();
}

void TFrmW2::BtnPrintOneClick() {
  ValidateW2Boxes();
  W2StartRec = W2EndRec = FrmDataModule->RSEmployee->CurrentRecord();
  // Saving has to come before Run: the print loop reads the employee from the record set again,
  // and edits still only in the boxes would be missing on paper.
  SaveBoxes();
  Run(*Rpt);
}

void TFrmW2::BtnPrintAllClick() {
  ValidateW2Boxes();
  {
    auto dialog = std::make_unique<TFrmFormType>(Application);
    // Cancelling leaves before the range is changed or the boxes are saved. The inner scope
    // destroys the dialog before any printing starts.
    if (dialog->ShowModal() != mrOk) return;
  }
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  W2StartRec = employees.FirstRecord();
  W2EndRec = employees.LastRecord();
  SaveBoxes();
  // One component prints both copy D and copy 1, so its window titles are set anew for each run.
  auto titles = [this](const QString& kind) {
    RptW2D1->TitlePreview = kind + " Form W-2 Preview";
    RptW2D1->TitleSetup = kind + " Form W-2 Setup";
    RptW2D1->TitleStatus = kind + " Form W-2 Status";
  };
  // Type 3 builds its own list of employees and does not use the range set above; the other types
  // print from W2StartRec to W2EndRec.
  switch (W2FormType) {
  case 1: titles("Employer"); Run(*RptW2D1); break;
  case 2: titles("State"); Run(*RptW2D1); break;
  case 3: Run(*RptSSAW2); break;
  default: Run(*Rpt); break;
  }
}

// ---- Print procedures -------------------------------------------------------------------

void TFrmW2::RptW2Print(TBaseReport& report) {
  PrintSlots(report, "FormW2", RecordRange(W2StartRec, W2EndRec), 1, false, W2MaskSSN,
             [](TTaxFormProject&, std::size_t) {});
}

void TFrmW2::RptW2D1Print(TBaseReport& report) {
  const bool employer = W2FormType == 1;
  const QString copy = employer ? QStringLiteral("Copy D For Employer")
                                : QStringLiteral("Copy 1 For State, City, or Local Tax Department");
  // Social security numbers are masked only on the employer's copy, and there only if W2MaskSSN is
  // set; copy 1 carries them in full. Capturing copy by reference works because PrintSlots calls
  // the function before it returns.
  PrintSlots(report, "FormW2_CopyD1", RecordRange(W2StartRec, W2EndRec), 4, false, employer && W2MaskSSN,
             [&copy](TTaxFormProject& p, std::size_t) { p.SetParam("FormType", copy); });
}

void TFrmW2::RptSSAW2Print(TBaseReport& report) {
  // The name order is read afresh from the file the run prints from.
  RecIndexDirty = true;
  BuildRecordIndex();
  std::vector<int> records;
  // The smaller of the two counts bounds the loop, so it cannot read past the end of the index.
  const int count = std::min<int>(EmployeeCount(), int(RecIndex.size()));
  // Index entries count from 0 and record numbers from 1, hence the added 1. The list follows the
  // index, which gives the pages their name order.
  for (int i = 0; i < count; ++i) records.push_back(RecIndex[std::size_t(i)].Index + 1);
  const bool odd = FrmDataModule->RSEmployee->RecordCount() % 2 == 1;
  PrintSlots(report, "FormW2_SSA", records, 2, true, false, [&](TTaxFormProject& p, std::size_t k) {
    // With five employees at two a page, the fifth stands alone on page three, and the unused
    // second form there is marked void. It is set only at the last employee, k = 4, after the
    // previous page's parameters were cleared; with four employees no form is left over.
    if (odd && k + 1 == records.size()) p.SetParam("Void2", "X");
  });
}

} // namespace qx
