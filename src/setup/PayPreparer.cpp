#include "setup/PayPreparer.h"

#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "platform/sys/Registry.h"

namespace qx {
namespace {

// A missing flag value reads as false, like a missing text reads as empty.
bool ReadFlag(const TRegistry& reg, const QString& name) { return reg.ValueExists(name) && reg.ReadInteger(name) != 0; }

} // namespace

void TFrmPreparer::LoadFromRegistry() {
  TRegistry reg;
  if (!reg.OpenKey(SettingsRoot + "Preparer", false)) return;
  PreparerData& p = PreparerRec;
  p.PrepName = reg.ReadString("PrepName");
  p.FirmName = reg.ReadString("FirmName");
  p.Address = reg.ReadString("Address");
  p.City = reg.ReadString("City");
  p.State = reg.ReadString("State");
  p.ZipCode = reg.ReadString("ZipCode");
  p.PhoneNum = reg.ReadString("Phone");
  p.SelfEmp = ReadFlag(reg, "SelfEmployed");
  p.EIN = reg.ReadString("EIN");
  p.PTIN = reg.ReadString("PTIN");
  p.PrintDate = ReadFlag(reg, "PrintDate");
  p.SignForm = ReadFlag(reg, "SignForm");
  reg.CloseKey();
}

} // namespace qx
