#include "forms/FormCommands.h"

#include "core/PayDataModule.h"
#include "forms/TaxFormProject.h"

namespace qx {

void RegisterFormWindows() {
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([]() -> TRvProject& { return *FrmDataModule->DuzoProject; }));
}

} // namespace qx
