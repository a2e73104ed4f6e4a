#include "forms/FormW3.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/TaxFormRecords.h"

namespace qx {

TFrmW3* FrmW3 = nullptr;

namespace {

// The code of the company's state, empty when its state number is outside the table.
QString CompanyStateCode() {
  const int state = CompanyRec.CurrentState;
  return state >= 1 && state <= StateCount ? QString::fromLatin1(StateCodes[state - 1]) : QString();
}

} // namespace

// ---- Totals ---------------------------------------------------------------------------------

void TFrmW3::CalcFields() {
  CompanyData& c = CompanyRec;
  const QString companyState = CompanyStateCode();
  const int ytd = 3;
  W3SingleState = true;
  for (double& amount : c.FW3Amount) amount = 0;
  c.FW3Box16 = c.FW3Box17 = c.FW3Box18 = c.FW3Box19 = 0;
  double sickPaySS = 0;
  double sickPayMedicare = 0;
  ForEachEmployee([&] {
    const EmployeeData& e = EmployeeRec;
    c.FW3Amount[0] += e.FedEarnings[ytd];
    c.FW3Amount[1] += e.FederalTax[ytd];
    c.FW3Amount[2] += e.FICAEarnings[ytd];
    c.FW3Amount[3] += e.FICATax[ytd];
    c.FW3Amount[4] += e.MedEarnings[ytd];
    c.FW3Amount[5] += e.MedicareTax[ytd];
    c.FW3Amount[6] += e.Tips[ytd];
    c.FW3Amount[7] += e.AllocatedTip[ytd];
    c.FW3Amount[9] += e.DepCareBen[ytd];
    c.FW3Amount[10] += e.NonQualPlan[ytd];
    c.FW3Amount[11] += e.PensionPlans[ytd] - e.NonQualPlan[ytd];
    sickPaySS += e.TPSPFICATax[ytd];
    sickPayMedicare += e.TPSPMedicareTax[ytd];
    const QString secondState = e.FW2Box15Text.Get();
    if (e.StateName.Get() != companyState || (!IsBlankText(secondState) && secondState != companyState))
      W3SingleState = false;
    c.FW3Box16 += e.StateEarning[ytd] + e.FW2Box16Amt;
    c.FW3Box17 += e.StateTax[ytd] + e.FW2Box17Amt;
    c.FW3Box18 += e.CityEarnings[ytd] + e.FW2Box18Amt;
    c.FW3Box19 += e.CityTax[ytd] + e.FW2Box19Amt;
  });
  // Box 3 is social security wages less tips; the sick-pay taxes the payer withheld count
  // in boxes 4 and 6.
  c.FW3Amount[2] -= c.FW3Amount[6];
  c.FW3Amount[3] += sickPaySS;
  c.FW3Amount[5] += sickPayMedicare;
  if (sickPaySS > 0) c.FW3ChkMark[12] = true;
}

} // namespace qx
