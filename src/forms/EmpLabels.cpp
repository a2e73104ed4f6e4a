/*
 * Prints the labels through callbacks: the report run calls the label shell, and the shell calls
 * back for each label and asks whether another follows. The text comes from EmployeeRec, so moving
 * RSEmployee between labels is what changes the output. The record position is pushed before the
 * first label and popped after the run.
 */
#include "forms/EmpLabels.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "platform/ui/Application.h"
#include "report/components/RpBars.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"
#include "report/engine/windows/RpSystem.h"
#include "report/project/RpLabel.h"
#include "reports/ReportForms.h"

namespace qx {

TEmpLabels::TEmpLabels(TComponent* owner) : TComponent(owner) {
  SetName("EmpLabels");
  RptEmpLabels = new TRvSystem(this);
  RptEmpLabels->SetName("RptEmpLabels");
  // Its before-print handler applies the stored printer without its orientation and keeps
  // the labels portrait.
  ConfigureReportComponent(*RptEmpLabels, QStringLiteral("TFrmMain.RptEmpLabels"));
  RptEmpLabels->OnPrint = [this](TComponent* sender) {
    // A sender that is not a TBaseReport prints nothing.
    if (auto* report = dynamic_cast<TBaseReport*>(sender)) RptEmpLabelsPrint(*report);
  };
  RptEmpLabels->OnAfterPrint = [this](TComponent*) { RptEmpLabelsAfterPrint(); };

  EmpLabelsShell = new TLabelShell(this);
  EmpLabelsShell->SetName("EmpLabelsShell");
  EmpLabelsShell->SetLabelBrand(lbAV5160);
  EmpLabelsShell->Border = 0.13;
  EmpLabelsShell->DrawExtents = true;
  EmpLabelsShell->DrawPreviewOnly = true;
  EmpLabelsShell->PrintByRow = true;
  EmpLabelsShell->OnReportBefore = [this](TBaseReport* report, TLabelShell*) { EmpLabelsShellReportBefore(*report); };
  EmpLabelsShell->OnLabelPrint = [this](TBaseReport* report, TLabelShell*, bool&) {
    EmpLabelsShellLabelPrint(*report);
  };
  EmpLabelsShell->OnLabelAfter = [this](TBaseReport*, TLabelShell*, bool& valid) { EmpLabelsShellLabelAfter(valid); };
}

// Defined here, where TRPBarsPostNet is a complete type, as the unique_ptr member needs for its
// deletion.
TEmpLabels::~TEmpLabels() = default;

void TEmpLabels::MnuEmployeeLabelsClick() { RptEmpLabels->Execute(); }

void TEmpLabels::RptEmpLabelsPrint(TBaseReport& report) {
  // Bound to this run's report and made before the shell executes, because the label callback uses
  // it.
  LabelBarCode = std::make_unique<TRPBarsPostNet>(&report);
  LabelBarCode->SetBarHeight(0.13);
  LabelBarCode->SetBarWidth(0.02);
  LabelBarCode->SetPrintReadable(false);
  LabelBarCode->SetUseChecksum(true);
  // Within the label: the shell moves the report's origin to each label.
  LabelBarCode->SetLeft(0.13);
  EmpLabelsShell->Execute(&report);
}

void TEmpLabels::RptEmpLabelsAfterPrint() {
  // Undoes the PushRec of EmpLabelsShellReportBefore, so the two must stay paired.
  FrmDataModule->RSEmployee->PopRec();
  LabelBarCode.reset();
}

void TEmpLabels::EmpLabelsShellReportBefore(TBaseReport& report) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  employees.PushRec();
  employees.FirstRec();
  report.SetFont(QStringLiteral("Arial"), 9);
}

void TEmpLabels::EmpLabelsShellLabelPrint(TBaseReport& report) {
  const EmployeeData& e = EmployeeRec;
  const bool barCode = IsValidZipPlus4(e.ZipCode);
  // A label with a bar code starts 0.13 higher, which is the height of the bars added below its
  // text.
  report.SetYPos(barCode ? 0.25 : 0.38);
  // Each line is cut to the label's width less its inner margin: the shell's section.
  const double room = report.SectionRight() - report.SectionLeft();
  for (const QString& line : {e.EmpFullName.Get(), e.Address.Get(), e.EmpCityStateZip.Get()})
    report.Println(FitWords(report, line, room));
  if (!barCode) return;
  LabelBarCode->SetText(e.ZipCode);
  // With bars 0.13 high, their tops lie at the position the last text line leaves.
  LabelBarCode->SetBarBottom(report.YPos() + 0.13);
  LabelBarCode->Print();
}

void TEmpLabels::EmpLabelsShellLabelAfter(bool& valid) {
  TRecordSet& employees = *FrmDataModule->RSEmployee;
  // Tested before moving on. With three records the answer after the second is true and after the
  // third false; testing after NextRec would stop at the second and lose the last label.
  valid = employees.CurrentRecord() != employees.LastRecord();
  employees.NextRec();
}

TEmpLabels& EmpLabelsOf(TComponent* owner) {
  // Finds the component by the name its constructor sets, so the two names must agree.
  if (auto* labels = dynamic_cast<TEmpLabels*>(owner ? owner->FindComponent(QStringLiteral("EmpLabels")) : nullptr))
    return *labels;
  return *new TEmpLabels(owner ? owner : Application);
}

} // namespace qx
