#pragma once
// Retirement-plan deferrals and the taxable cost of group-term life insurance, for the
// current employee; both run inside CalcGrossAndTaxableWages.

namespace qx {

// Each plan with a percentage above 0 defers that percentage of FedEarnings, limited to
// what keeps the plan's year within its 2021 limit (with the age-50 catch-up for 401(k),
// 403(b) and 457(b)). Amounts are not rounded; a plan at 0 % keeps its amount.
void CalcPlanDeferrals();

// With GTLIAutoCalc set: the cost of coverage above 50000 by the IRS uniform premium
// rates for the employee's age in 2021, less what the employee pays, per pay period.
void CalcGTLICost();

} // namespace qx
