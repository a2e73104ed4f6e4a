#include "forms/FormCommands.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "forms/EmpLabels.h"
#include "forms/PayCheckGen.h"
#include "forms/PayChecks.h"
#include "forms/TaxFormProject.h"

namespace qx {

void RegisterFormWindows() {
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([]() -> TRvProject& { return *FrmDataModule->DuzoProject; }));
  RegisterWindow<TFrmCheck>(QStringLiteral("TFrmCheck"));
  RegisterWindow<TFrmPayCheckGen>(QStringLiteral("TFrmPayCheckGen"));
  RegisterCommand(QStringLiteral("MnuEmployeeLabelsClick"),
                  [](TComponent* sender) { EmpLabelsOf(sender).MnuEmployeeLabelsClick(); });
}

} // namespace qx
