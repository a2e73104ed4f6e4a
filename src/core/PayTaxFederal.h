#pragma once
// Federal withholding and the federal payroll taxes of the current employee, from the
// federal table FederalRec and the taxable wages CalcGrossAndTaxableWages has set.

namespace qx {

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
