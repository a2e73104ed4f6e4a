#include "forms/TaxFormProject.h"

#include "core/PayDataModule.h"
#include "report/project/RvProject.h"

namespace qx {

namespace {

class TDataModuleProject : public TTaxFormProject {
public:
  void SetEngine(TRpComponent* engine) override { Project().SetEngine(engine); }
  void Open() override { Project().Open(); }
  bool SelectReport(const QString& name) override { return Project().SelectReport(name, false); }
  void SetParam(const QString& name, const QString& value) override { Project().SetParam(name, value); }
  void ClearParams() override { Project().ClearParams(); }
  void Execute() override { Project().Execute(); }
  void Close() override { Project().Close(); }

private:
  static TRvProject& Project() { return *FrmDataModule->DuzoProject; }
};

TTaxFormProject* Override = nullptr;

} // namespace

TTaxFormProject& TaxFormProject() {
  static TDataModuleProject program;
  return Override ? *Override : program;
}

void SetTaxFormProject(TTaxFormProject* project) { Override = project; }

} // namespace qx
