/*
 * Serves thirteen report kinds with one dialog that asks for a date and runs the matching report.
 * ReportKind picks a row of a table; showing the dialog takes the report name and window titles
 * from that row, and Ok runs the component it points to. The drawing procedures are bound once, in
 * the constructor, and read the report name from the dialog's label when they run, so the form has
 * to be shown before a report is executed. ReportKind and ReportAsOfDate are globals: the kind
 * must be set before the window opens, and the date outlives the dialog.
 */
#include "reports/PayReports.h"

#include "reports/DepartmentalReport.h"
#include "reports/EmployeeRoster.h"
#include "reports/PayJournal.h"
#include "reports/ReportForms.h"
#include "reports/StateWageReport.h"
#include "reports/ToDateReport.h"

#include "common/DateEdit.h"
#include "common/EnterAsTab.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/RpSystem.h"

#include <array>

namespace qx {
namespace {

constexpr int HelpContextReports = 16;
// The dialog's border: its controls stand this far inside the window.
constexpr int BorderWidth = 8;

// What the dialog shows and runs for one report kind: the report name, the component, and
// the start of the three window titles it gives that component (empty: the component keeps
// its own).
struct KindRow {
  const char* Name;
  // A pointer to member, because the table exists before any dialog does. Several kinds can share
  // one component: 1, 3, 5 and 7 all run RptToDateJ and differ in ReportKind, name and titles.
  TRvSystem* TFrmReports::*Component;
  const char* Titles;
};

using F = TFrmReports;
// Indexed by ReportKind, so the order of the rows is the numbering of the kinds. Inserting or
// moving a row would also shift StateReportKind and the two kinds tested in IsCurrentPeriodKind.
const std::array<KindRow, 13> Kinds{{
    {"Employee Roster Report", &F::RptEmpRoster, ""},
    {"Employee Payroll Journal", &F::RptToDateJ, "Employee Payroll Journal"},
    {"Month-to-Date Detailed Payroll Report", &F::RptToDate, "Month-to-Date Detailed Report"},
    {"Month-to-Date Payroll Journal", &F::RptToDateJ, "Month-to-Date Payroll Journal"},
    {"Quarter-to-Date Detailed Payroll Report", &F::RptToDate, "Quarter-to-Date Detailed Report"},
    {"Quarter-to-Date Payroll Journal", &F::RptToDateJ, "Quarter-to-Date Payroll Journal"},
    {"Year-to-Date Detailed Payroll Report", &F::RptToDate, "Year-to-Date Detailed Report"},
    {"Year-to-Date Payroll Journal", &F::RptToDateJ, "Year-to-Date Payroll Journal"},
    {"State Unemployment and Disability Tax Report", &F::RptState, ""},
    {"Current Payroll Report by Department", &F::RptDepartmental, "Current Report by Department"},
    {"Month-to-Date Payroll Report by Department", &F::RptDepartmental, "Month-to-Date Report by Department"},
    {"Quarter-to-Date Payroll Report by Department", &F::RptDepartmental, "Quarter-to-Date Report by Department"},
    {"Year-to-Date Payroll Report by Department", &F::RptDepartmental, "Year-to-Date Report by Department"},
}};

// Must equal the index of the state report's row in Kinds.
constexpr std::uint8_t StateReportKind = 8;

// The row of the current ReportKind; null above 12.
const KindRow* CurrentKind() { return ReportKind < Kinds.size() ? &Kinds[ReportKind] : nullptr; }

// The kinds of the current pay period, which always offer its pay date.
bool IsCurrentPeriodKind() { return ReportKind == 1 || ReportKind == 9; }

// Returns the control, so that it can be created, placed and stored in one expression. A left of
// 72 becomes 80 in the window.
template <class Control> Control* Place(TForm* form, Control* control, int left, int top, int width, int height) {
  control->SetParent(form);
  control->SetBounds(BorderWidth + left, BorderWidth + top, width, height);
  return control;
}

TButton* AddButton(TForm* form, const char* name, const char* caption, int left) {
  auto* button = Place(form, new TButton(form), left, 77, 75, 25);
  button->SetName(QString::fromLatin1(name));
  button->SetCaption(QString::fromLatin1(caption));
  return button;
}

} // namespace

TFrmReports::TFrmReports(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmReports"));
  SetCaption(QStringLiteral("Payroll Report Date"));
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  HelpContext = HelpContextReports;
  KeyPreview = true;
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 8;
  SetFont(font);
  // The border is added on both sides: 323 by 120 pixels in all.
  SetClientSize(307 + 2 * BorderWidth, 104 + 2 * BorderWidth);

  ReportName = Place(this, new TLabel(this), 0, 12, 63, 13);
  ReportName->SetName(QStringLiteral("ReportName"));
  ReportName->SetCaption(QStringLiteral("Report Name"));
  Label2 = Place(this, new TLabel(this), 0, 43, 202, 13);
  Label2->SetName(QStringLiteral("Label2"));
  Label2->SetCaption(QStringLiteral("Enter the date to be printed on the report"));
  ReportDate = Place(this, new TDateEdit(this), 220, 35, 85, 21);
  ReportDate->SetName(QStringLiteral("ReportDate"));
  ReportDate->TabOrder = 0;
  BtnOk = AddButton(this, "BtnOk", "&Ok", 72);
  BtnOk->SetDefault(true);
  BtnOk->TabOrder = 1;
  BtnCancel = AddButton(this, "BtnCancel", "&Cancel", 160);
  BtnCancel->TabOrder = 2;
  BtnHelp = Place(this, new TSpeedButton(this), 279, 76, 26, 26);
  BtnHelp->SetName(QStringLiteral("BtnHelp"));
  BtnHelp->SetCaption(QStringLiteral("?"));
  BtnHelp->SetHint(QStringLiteral("Form Help"));
  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = true;
  EnterAsTab->SetParentForm(this);

  struct Component {
    TRvSystem* TFrmReports::*Member;
    const char* Name;
    void (*Draw)(TBaseReport&, const QString&);
  };
  const Component components[] = {
      {&F::RptEmpRoster, "TFrmReports.RptEmpRoster", RptEmpRosterPrint},
      {&F::RptToDate, "TFrmReports.RptToDate", RptToDatePrint},
      {&F::RptState, "TFrmReports.RptState", RptStatePrint},
      {&F::RptDepartmental, "TFrmReports.RptDepartmental", RptDepartmentalPrint},
      {&F::RptToDateJ, "TFrmReports.RptToDateJ", RptToDateJPrint},
  };
  for (const Component& c : components) {
    // The field is filled first, because the next two calls reach the component through it.
    this->*c.Member = new TRvSystem(this);
    ConfigureReportComponent(*(this->*c.Member), QString::fromLatin1(c.Name));
    Bind(*(this->*c.Member), c.Draw);
  }

  OnShow = [this](TForm*) { FormShow(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
}

void TFrmReports::Bind(TRvSystem& component, void (*draw)(TBaseReport&, const QString&)) {
  // The caption is read at print time rather than when binding, so one handler serves the kinds
  // that share a component: RptToDateJ is handed "Quarter-to-Date Payroll Journal" for kind 5. The
  // cast is unchecked and relies on the sender being the page composer.
  component.OnPrint = [this, draw](TComponent* sender) {
    draw(*static_cast<TBaseReport*>(sender), ReportName->Caption());
  };
}

void TFrmReports::FormShow() {
  if (const KindRow* kind = CurrentKind()) {
    ReportName->SetCaption(QString::fromLatin1(kind->Name));
    // A shared component still carries the titles of the kind shown before, so they are set again
    // at each showing. Kind 4 previews under "Quarter-to-Date Detailed Report Preview".
    if (*kind->Titles) {
      const QString titles = QString::fromLatin1(kind->Titles);
      TRvSystem& component = *(this->*kind->Component);
      component.TitleSetup = titles + " Setup";
      component.TitleStatus = titles + " Status";
      component.TitlePreview = titles + " Preview";
    }
  }
  if (IsBlankText(ReportAsOfDate)) {
    const QDate today = Today();
    ReportAsOfDate = JoinDateText(today.month(), today.day(), today.year());
  }
  // Comes after the blank test, so that the pay date wins for kinds 1 and 9. It goes into the
  // global, so the next opening for another kind starts from this pay date, even when this dialog
  // is cancelled.
  if (IsCurrentPeriodKind()) ReportAsOfDate = CompanyRec.PayDate;
  ReportDate->SetText(ReportAsOfDate);
}

void TFrmReports::BtnOkClick() {
  // On a bad date the dialog stays open and ReportAsOfDate keeps its earlier value.
  if (!IsValidDateText(ReportDate->Text())) {
    ShowAppMessage(QStringLiteral("The report date is invalid"), AppTitle, MB_ICONSTOP);
    return;
  }
  // Stored before the run, so the date is kept even if the run fails or no state is chosen.
  ReportAsOfDate = ReportDate->Text();
  // A report runs at most once per opening: the dialog closes whatever the run did.
  try {
    // The state kind is tested first, because its row in Kinds would otherwise run the component
    // without asking for a state. A kind above 12 runs nothing and the dialog just closes.
    if (ReportKind == StateReportKind) RunStateReport();
    else if (const KindRow* kind = CurrentKind()) (this->*kind->Component)->Execute();
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

void TFrmReports::RunStateReport() {
  int selection = -1;
  {
    // The block destroys the picker before the report starts; only the selection is carried out of
    // it.
    TFrmStateList picker(Application);
    picker.AssignLabels(QStringLiteral("Select state to which"), QStringLiteral("this report applies"));
    picker.ShowModal();
    selection = picker.Selection;
  }
  // A negative selection means that no state was chosen: RSState is not moved, and BtnOkClick
  // still closes the dialog.
  if (selection < 0) return;
  TRecordSet& states = *FrmDataModule->RSState;
  // Selections count from 0 and records from 1, so selection 4 reads record 5. The record is
  // loaded before Execute, which takes no state as an argument.
  states.SetCurrentRecord(selection + 1);
  states.GetRec();
  RptState->Execute();
}

void TFrmReports::BtnCancelClick() { Close(); }

void TFrmReports::BtnHelpClick() { Application->HelpContext(HelpContextReports); }

void RegisterPayReports() {
  RegisterWindow<TFrmReports>(QStringLiteral("TFrmReports"));
  // The Journal and Departmental entries set ReportKind themselves and open the dialog.
  const auto openDialog = [](TComponent*) { RunWindow(QStringLiteral("TFrmReports")); };
  // Both commands run the same handler, which finds the dialog by the name registered above; the
  // two texts must stay identical.
  RegisterCommand(QStringLiteral("PrintToDateJReportClick"), openDialog);
  RegisterCommand(QStringLiteral("PrintDeptReportClick"), openDialog);
}

} // namespace qx
