#include "core/PayGlobals.h"

#include "platform/sys/Registry.h"

namespace qx {

std::unique_ptr<TRegistry> AppRegistry;
QString ProgramFolder;
QString DataFolder;
QString BackupFolder;
QString QuarterlyFolder;
QString SettingsRoot;
QString FederalFileName;
QString StateFileName;
QString CityFileName;
QString ReportFileName;
QString TemplateFileName;

QString FederalPaymentAddress;
QString StatePaymentAddress;
int ScalingPct = 100;
bool RecIndexTabbed = true;
bool FilingCopy = true;
bool BackupDone = false;

} // namespace qx
