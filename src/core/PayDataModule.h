#pragma once
// The data module: owner of the four record sets of the program (the client's company and
// employee files, the shared state and city tables) and of the report project component,
// and the state of the open client.

#include "platform/ui/Component.h"

#include <QString>

namespace qx {

class TRecordSet;
class TRvProject;

class TFrmDataModule : public TComponent {
public:
  explicit TFrmDataModule(TComponent* owner);

  TRvProject* DuzoProject;
  TRecordSet* RSCompany;
  TRecordSet* RSEmployee;
  TRecordSet* RSState;
  TRecordSet* RSCity;
};

extern TFrmDataModule* FrmDataModule;

extern QString ClientFileName;  // the open client's employee file (".P21")
extern QString CompanyFileName; // the same with ".C21"
extern bool FileIsOpen;
extern bool QuietReopen; // the program reopens the client itself: no password prompt
extern int NumEmployees;
extern int NumEmployeeRecords;
extern QString CompanyCityLine;

} // namespace qx
