#pragma once
// Federal withholding and the federal payroll taxes of the current employee, from the
// federal table FederalRec and the taxable wages CalcGrossAndTaxableWages has set.

#include "core/PayRecords.h"

namespace qx {

constexpr int FederalRows = 7;

// One filing status's bracket rows of the federal withholding table, annual amounts: wages
// over, but not over, the tax at the lower bound and the rate in percent on the excess.
struct FederalBrackets {
  double Over[FederalRows];
  double NotOver[FederalRows];
  double Amount[FederalRows];
  double Rate[FederalRows];
};

// The rows of the employee's filing status in FederalRec: married, else head of household,
// else single. With the multiple-jobs box (step 2(c)) of a 2020 or later Form W-4 checked,
// the IRS's checkbox schedule derived from them: each bound half the standard bound plus
// the standard reduction, rounded up to a whole dollar; each tax amount halved to the cent;
// the same rates. It applies to the annual wages with no reduction taken.
FederalBrackets FederalBracketsFor(const EmployeeData& e);

// Annualised percentage method: Form W-4 adjustments, the filing status's bracket rows,
// the step 3 credit, back to the period in whole dollars, plus the additional withholding.
void CalcFederalWithholding();

// Social security up to the wage base, trued up to the maximum tax when the base is
// reached; the employer's share equals it; the third-party sick pay part is taken out.
void CalcSocialSecurityTax();

// Medicare without a wage base, plus the additional Medicare tax above its threshold
// (employee only); the third-party sick pay part is taken out.
void CalcMedicareTax();
void CalcAdditionalMedicareTax();

// The employer's FUTA up to the wage base, trued up to the maximum tax.
void CalcFUTALiability();

} // namespace qx
