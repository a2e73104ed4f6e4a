#pragma once
// The employee mailing labels: one label for every employee record of the open client, in
// record order, on Avery 5160 sheets (three across, ten down): name, street and city line,
// and a POSTNET bar code under them when the ZIP code is a full ZIP+4. The main window
// keeps the report run and the label shell for the whole session; the Employee Labels
// command executes the run.

#include "platform/ui/Component.h"

#include <memory>

namespace qx {

class TBaseReport;
class TLabelShell;
class TRPBarsPostNet;
class TRvSystem;

class TEmpLabels : public TComponent {
public:
  explicit TEmpLabels(TComponent* owner);
  ~TEmpLabels() override;

  TRvSystem* RptEmpLabels;
  TLabelShell* EmpLabelsShell;

  void MnuEmployeeLabelsClick();

private:
  void RptEmpLabelsPrint(TBaseReport& report);
  void RptEmpLabelsAfterPrint();
  void EmpLabelsShellReportBefore(TBaseReport& report);
  void EmpLabelsShellLabelPrint(TBaseReport& report);
  void EmpLabelsShellLabelAfter(bool& valid);

  // The bar code of the run in progress.
  std::unique_ptr<TRPBarsPostNet> LabelBarCode;
};

// The labels component of the main window (owner), made on first use.
TEmpLabels& EmpLabelsOf(TComponent* owner);

} // namespace qx
