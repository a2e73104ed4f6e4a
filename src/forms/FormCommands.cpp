#include "forms/FormCommands.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "forms/EmpLabels.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormW2.h"
#include "forms/PayCheckGen.h"
#include "forms/PayChecks.h"
#include "forms/ScheduleB.h"
#include "forms/TaxFormProject.h"

namespace qx {

void RegisterFormWindows() {
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([]() -> TRvProject& { return *FrmDataModule->DuzoProject; }));
  RegisterWindow<TFrm940>("TFrm940");
  RegisterWindow<TFrm941>("TFrm941");
  RegisterWindow<TFrm944>("TFrm944");
  RegisterWindow<TFrmScheduleB>("TFrmScheduleB");
  RegisterWindow<TFrmCheck>(QStringLiteral("TFrmCheck"));
  RegisterWindow<TFrmPayCheckGen>(QStringLiteral("TFrmPayCheckGen"));
  RegisterCommand(QStringLiteral("MnuEmployeeLabelsClick"),
                  [](TComponent* sender) { EmpLabelsOf(sender).MnuEmployeeLabelsClick(); });
  RegisterWindow<TFrmW2>("TFrmW2");
}

} // namespace qx
