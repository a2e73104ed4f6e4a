/*
 * Takes the print positions of a paycheck's items in inches, stores them through the company
 * record and prints sheets to check them against the stock. Showing the form fills the edits from
 * the record; Process checks them, copies them back and posts the record. The test sheet draws
 * from CompanyRec and not from the edits, so a changed position shows up there after the next
 * Process. Both print buttons point the report project at their component first, because the
 * drawing procedures have the project draw the grid page.
 */
#include "forms/PayCheckSetup.h"

#include "common/DollarEdit.h"
#include "common/EnterAsTab.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/CheckDraw.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"
#include "reports/ReportForms.h"

namespace qx {

namespace {

// The x edits take at most 8.25 inches, the y edits 10.75: a letter page less its margins.
constexpr double MaxX = 8.25;
constexpr double MaxY = 10.75;
constexpr int EditX = 236;
constexpr int EditY = 304;

const char* const RowCaptions[] = {
    "Check payable to (required)", "Employee's name (optional)", "Employee's full address (optional)",
    "Check date (required)",       "Check amount (required)",    "Written check amount (required)",
};
const char* const PositionNames[] = {"vpFullName",  "hpFullName",  "vpAddress1", "hpAddress1",
                                     "vpAddress2",  "hpAddress2",  "vpCheckDate", "hpCheckDate",
                                     "vpAmount",    "hpAmount",    "vpAmountText", "hpAmountText"};

// The captions keep their names, but the "vertical" column holds the distance across the
// page and the "horizontal" one the distance down it: the hints say so.
constexpr const char* AcrossHint = "Inches from the left edge of the paper";
constexpr const char* DownHint = "Inches from the top edge of the paper";

TDollarEdit* PositionEdit(TForm* form, const QString& name, int left, int top) {
  TDollarEdit* edit = AddMoney(form, form, name, 2, 6, {left, top, 60});
  edit->MinusKey = false;
  // The name's prefix decides the limit and the hint: "vpAmount" may go up to 8.25, "hpAmount" up
  // to 10.75. A name with another prefix is treated as a distance down the page.
  const bool across = name.startsWith("vp");
  edit->MaxValue = across ? MaxX : MaxY;
  edit->SetHint(across ? AcrossHint : DownHint);
  edit->SetAlignment(TAlignment::taRightJustify);
  return edit;
}

double Amount(const TDollarEdit* edit) { return TextToAmount(edit->Text()); }

} // namespace

TFrmCheckSetup::TFrmCheckSetup(TComponent* owner) : TForm(owner) {
  SetName("FrmCheckSetup");
  SetCaption("Check Printing Setup");
  HelpContext = 29;
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(380, 318);

  for (TLabel* heading : {AddLabel(this, this, "Vertical", {EditX + 8, 8}), AddLabel(this, this, "Position", {EditX + 8, 22})})
    heading->SetHint(AcrossHint);
  for (TLabel* heading : {AddLabel(this, this, "Horizontal", {EditY + 4, 8}), AddLabel(this, this, "Position", {EditY + 8, 22})})
    heading->SetHint(DownHint);
  // Row n fills entries 2n (across) and 2n + 1 (down), so row 4, the check amount, becomes entries
  // 8 and 9. IsValidData picks the required fields by these indexes; reordering the rows means
  // changing it too.
  for (int row = 0; row < 6; ++row) {
    const int top = 42 + row * 27;
    AddLabel(this, this, RowCaptions[row], {12, top + 3});
    Positions[row * 2] = PositionEdit(this, PositionNames[row * 2], EditX, top);
    Positions[row * 2 + 1] = PositionEdit(this, PositionNames[row * 2 + 1], EditY, top);
  }
  PrintStub = AddCheck(this, this, "PrintStub", "Check here to print payroll check", {12, 206, 216, 17});
  AddLabel(this, this, "stub and enter the print positions.", {30, 224});
  vpCheckStub = PositionEdit(this, "vpCheckStub", EditX, 206);
  hpCheckStub = PositionEdit(this, "hpCheckStub", EditY, 206);

  BtnProcess = AddButton(this, this, "BtnProcess", "&Process", {12, 250, 84});
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {102, 250, 84});
  BtnTest = AddButton(this, this, "BtnTest", "&Test", {192, 250, 84});
  BtnTest->TabStop = false;
  BtnGrid = AddButton(this, this, "BtnGrid", "&Grid", {282, 250, 84});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {8, 286, 364});
  BtnHelp->SetHint("Form Help");
  // The twelve positions take orders 0 to 11, then the stub box, its two edits and Test follow as
  // 12 to 15.
  int order = 0;
  for (TWinControl* control : Positions) control->TabOrder = order++;
  for (TWinControl* control : std::initializer_list<TWinControl*>{PrintStub, vpCheckStub, hpCheckStub, BtnTest})
    control->TabOrder = order++;

  EnterAsTab1 = new TEnterAsTab(this);
  EnterAsTab1->EscapeAsClose = true;
  EnterAsTab1->SetParentForm(this);

  const std::pair<TRvSystem**, const char*> components[] = {{&RptCheckTest, "RptCheckTest"},
                                                             {&RptPrinterGrid, "RptPrinterGrid"}};
  // The table holds the addresses of the member pointers, so the loop can create both components
  // and store them. The form's name before the component's makes up the name its settings are
  // asked for by.
  for (const auto& [component, name] : components) {
    *component = new TRvSystem(this);
    (*component)->SetName(name);
    ConfigureReportComponent(**component, QStringLiteral("TFrmCheckSetup.") + name);
  }
  RptCheckTest->OnPrint = [this](TComponent* sender) {
    if (auto* report = dynamic_cast<TBaseReport*>(sender)) RptCheckTestPrint(*report);
  };
  RptPrinterGrid->OnPrint = [this](TComponent* sender) {
    if (auto* report = dynamic_cast<TBaseReport*>(sender)) RptPrinterGridPrint(*report);
  };

  OnShow = [this](TForm*) { FormShow(); };
  BtnProcess->OnClick = [this](TComponent*) { BtnProcessClick(); };
  BtnCancel->OnClick = [this](TComponent*) { Close(); };
  BtnTest->OnClick = [this](TComponent*) { BtnTestClick(); };
  BtnGrid->OnClick = [this](TComponent*) { BtnGridClick(); };
  BtnHelp->OnClick = [this](TComponent*) { Application->HelpContext(HelpContext); };
}

void TFrmCheckSetup::FormShow() {
  CheckSetupRecordToForm(*this);
  // Comes after the record is loaded, since the check reads the edits. A company whose positions
  // are already complete can print a test at once.
  BtnTest->SetEnabled(IsValidData());
}

bool TFrmCheckSetup::IsValidData() const {
  // Entries 2 to 5, the employee's name and address, are left out because they are optional. A
  // position of 0 counts as not entered, so a required item cannot sit exactly at the paper's
  // edge.
  for (int i : {0, 1, 6, 7, 8, 9, 10, 11})
    if (Amount(Positions[i]) == 0) return false;
  return !PrintStub->Checked() || (Amount(vpCheckStub) != 0 && Amount(hpCheckStub) != 0);
}

void TFrmCheckSetup::BtnProcessClick() {
  if (!IsValidData()) {
    ShowAppMessage(TildeToLineBreak("Unable to process. One or more of the~required data entry fields is incomplete."),
                   AppTitle, MB_ICONSTOP);
    BtnTest->SetEnabled(false);
    BtnCancel->SetCaption("&Cancel");
    return;
  }
  // Reached with complete entries alone, so a refused form leaves the record as it was. The copy
  // has to precede PostRec, and Test is enabled after both because it prints what the record
  // holds.
  CheckSetupFormToRecord(*this);
  FrmDataModule->RSCompany->PostRec();
  BtnTest->SetEnabled(true);
  BtnTest->SetFocus();
  BtnCancel->SetCaption("&Done");
}

void TFrmCheckSetup::BtnTestClick() {
  TaxFormProject().SetEngine(RptCheckTest);
  RptCheckTest->Execute();
}

void TFrmCheckSetup::BtnGridClick() {
  ShowAppMessage(TildeToLineBreak("This procedure will print a grid on your blank check complete with~vertical and "
                                  "horizontal print positions.  This will make it easier to~complete the Check "
                                  "Printing setup form."),
                 AppTitle, MB_ICONINFORMATION);
  TaxFormProject().SetEngine(RptPrinterGrid);
  RptPrinterGrid->Execute();
}

void TFrmCheckSetup::RptPrinterGridPrint(TBaseReport&) {
  // Lives until the procedure returns, which covers the drawing of the page. The report argument
  // goes unused because the project draws on the engine set in BtnGridClick.
  const OpenReportProject project;
  ExecuteProjectPage(QStringLiteral("PrinterGrid"));
}

void TFrmCheckSetup::RptCheckTestPrint(TBaseReport& report) {
  const CompanyData& c = CompanyRec;
  const OpenReportProject project;
  // Drawn first, so that the sample data lies over the grid and its positions can be read off.
  ExecuteProjectPage(QStringLiteral("PrinterGrid"));
  report.SetFont(QStringLiteral("Arial"), 10);
  report.SetBold(true);
  report.PrintXY(c.vpFullName, c.hpFullName, SamplePayee);
  if (c.vpAddress1 > 0 && c.hpAddress1 > 0) report.PrintXY(c.vpAddress1, c.hpAddress1, SamplePayee);
  if (c.vpAddress2 > 0 && c.hpAddress2 > 0) {
    report.PrintXY(c.vpAddress2, c.hpAddress2, QStringLiteral("100 JONES ST"));
    // The second address line is a sixth of an inch lower: with hpAddress2 at 2.00 it prints at
    // 2.1667. PrintCheckFace uses the same step on real checks.
    report.PrintXY(c.vpAddress2, c.hpAddress2 + 0.1667, QStringLiteral("CITY, STATE, ZIP"));
  }
  report.PrintXY(c.vpCheckDate, c.hpCheckDate, QStringLiteral("01/01/2016"));
  report.PrintXY(c.vpAmount, c.hpAmount, QStringLiteral("***1,234.56***"));
  report.PrintXY(c.vpAmountText, c.hpAmountText, QStringLiteral("***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/00***"));
  if (c.PrintStub) {
    // The stub is placed by its distance down the page; its across position takes no part in the
    // drawing. At 4.00 the frame below runs from 4.4225 to 7.2375, between 0.5 and 8.0 across.
    const double s = c.hpCheckStub;
    PrintStubHeader(report, s,
                    {"Company Name", "99/99/9999 to 99/99/9999", "Employee Name", "99/99/9999", "XXX-XX-9999", "1234",
                     "999", "Status/Deps."});
    report.SetPen(clBlack, TPenStyle::psSolid, -5, TPenMode::pmCopy);
    // A clear brush leaves the rectangle an outline; a filled one would cover the grid beneath it.
    report.SetBrush(clBlack, TBrushStyle::bsClear, nullptr);
    report.Rectangle(0.5, s + 0.4225, 8.0, s + 0.4225 + 2.815);
  }
}

} // namespace qx
