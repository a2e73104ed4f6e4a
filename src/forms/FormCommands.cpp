/*
 * Gives the layers above their way into the forms layer: the report project, a set of windows
 * reached by name, and one menu command. RegisterFormWindows only fills registries, so a window is
 * found by the string given here, and the call has to come before the first such lookup.
 */
#include "forms/FormCommands.h"

#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "forms/EmpLabels.h"
#include "forms/Form1094C.h"
#include "forms/Form1095C.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormW2.h"
#include "forms/FormW3.h"
#include "forms/PayCheckGen.h"
#include "forms/PayChecks.h"
#include "forms/PayNJUDI.h"
#include "forms/PayNJUIDIRateAdjt.h"
#include "forms/PayNJW3.h"
#include "forms/PaySSAForms.h"
#include "forms/ScheduleB.h"
#include "forms/TaxFormProject.h"

namespace qx {

void RegisterFormWindows() {
  // The project goes in as a callable, so FrmDataModule is dereferenced when that callable runs
  // and not while registering.
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([]() -> TRvProject& { return *FrmDataModule->DuzoProject; }));
  RegisterWindow<TFrm1094C>("TFrm1094C");
  RegisterWindow<TFrm1095C>("TFrm1095C");
  RegisterWindow<TFrm940>("TFrm940");
  RegisterWindow<TFrm941>("TFrm941");
  RegisterWindow<TFrm944>("TFrm944");
  RegisterWindow<TFrmScheduleB>("TFrmScheduleB");
  RegisterWindow<TFrmCheck>(QStringLiteral("TFrmCheck"));
  RegisterWindow<TFrmPayCheckGen>(QStringLiteral("TFrmPayCheckGen"));
  RegisterCommand(QStringLiteral("MnuEmployeeLabelsClick"),
                  [](TComponent* sender) { EmpLabelsOf(sender).MnuEmployeeLabelsClick(); });
  RegisterWindow<TFrmW2>("TFrmW2");
  RegisterWindow<TFrmW3>("TFrmW3");
  RegisterWindow<TFrmSSAForms>("TFrmSSAForms");
  RegisterWindow<TFrmNJUDI>("TFrmNJUDI");
  RegisterWindow<TFrmNJW3>("TFrmNJW3");
  RegisterWindow<TFrmNJUIDIRA>("TFrmNJUIDIRA");
}

} // namespace qx
