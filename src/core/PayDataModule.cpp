#include "core/PayDataModule.h"

#include "core/RecordSet.h"
#include "report/project/RvProject.h"

namespace qx {

TFrmDataModule* FrmDataModule = nullptr;

QString ClientFileName;
QString CompanyFileName;
bool FileIsOpen = false;
bool QuietReopen = false;
int NumEmployees = 0;
int NumEmployeeRecords = 0;
QString CompanyCityLine;

TFrmDataModule::TFrmDataModule(TComponent* owner)
    : TComponent(owner), DuzoProject(new TRvProject(this)), RSCompany(new TRecordSet(this)),
      RSEmployee(new TRecordSet(this)), RSState(new TRecordSet(this)), RSCity(new TRecordSet(this)) {
  SetName("FrmDataModule");
  DuzoProject->SetName("DuzoProject");
  RSCompany->SetName("RSCompany");
  RSEmployee->SetName("RSEmployee");
  RSState->SetName("RSState");
  RSCity->SetName("RSCity");
}

} // namespace qx
