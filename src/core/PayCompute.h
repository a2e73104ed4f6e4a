#pragma once
// The paycheck calculation of the current employee: the driver, the front of the chain
// (recurring entries, gross and taxable wages, the user-defined fields) and the check
// totals. Every routine works on the global buffers (EmployeeRec, CompanyRec, FederalRec,
// StateRec, CityRec): it writes the current-period column of the employee's amounts and
// reads the year-to-date column. The tax steps live in PayTaxFederal and PayTaxState, the
// retirement deferrals and group-term life cost in PayBenefits.

#include "core/PayRecords.h"

#include <cstddef>

namespace qx {

// Columns of an AmountItem.
enum AmountColumn { colCurrent = 0, colMonthToDate = 1, colQuarterToDate = 2, colYearToDate = 3 };

// Pay periods a year for EmployeeData::Frequency: 52, 26, 24, 12. A frequency outside
// 1..4, which the employee form never stores, counts as weekly so that no step annualises
// by zero or divides by it.
int PeriodsPerYear(int frequency);

// Makes a year's tax exactly a positive annual maximum once the wages have reached their base,
// in whole cents: up, to absorb the cents that rounding each period left behind, or down where
// the periods' rounded tax already adds up to more, so that the period's tax is negative and
// what was withheld too much goes back. A maximum of 0 (a tax without a rate or a base) leaves
// the tax as computed and gives nothing back.
void TrueUpToMaximum(double& tax, double taxToDate, double maximum);

// A withholding of the check: the tax computed for the period plus the additional amount the
// employee asked for, never below 0. No form takes a negative additional amount, but a
// record may hold one (an older version took it, or another program wrote it).
double WithholdingWithAdditional(double tax, double additional);

// The largest amount a money field holds.
inline constexpr double MaxMoneyAmount = 999999999999.99;

// The bytes of an employee record from the first amount the calculation reads to the end of
// the last, so that a walk can check every employee by reading this span alone.
struct RecordSpan {
  std::size_t Offset;
  std::size_t Size;
};
RecordSpan CalculatedAmountsSpan();

// The first bytes of an employee record: everything the calculation and the automatic run
// read or change lies in them. The 1095-C data and the posted history come after them.
inline constexpr std::size_t PayRecordHead = offsetof(EmployeeData, F1095CVoid);

// Every amount of e the calculation reads (rates, hours and percentages among them) is a
// finite number no further from 0 than MaxMoneyAmount. Only such an employee is calculated:
// a damaged client file may hold anything there.
bool HasCalculableAmounts(const EmployeeData& e);

// Computes the current employee's check: recurring entries, then
// RunTaxChainWithUserFields. The caller posts the record.
void CalculatePayroll();

// The tax chain, then five passes of the user-defined fields, each rerunning the chain. A
// pass that changes no amount ends them: the passes after it would give the same again.
void RunTaxChainWithUserFields();

// The tax chain, from gross pay to the check totals, in its fixed order: federal
// withholding before state withholding (a state may deduct it), the state selection before
// the state unemployment and disability steps, the totals last.
void RunTaxChain();

// Copies the employee's standing amounts into the current period (automatic runs only).
void ApplyRecurringEntries();

// Pay items from rates and hours, gross pay and the ten taxable-wage bases.
void CalcGrossAndTaxableWages();

// Recomputes the fifteen user-defined fields from their actions, then reruns the chain.
void ApplyUserFieldActions();

// Total deductions (the six retirement plans among them), net pay and employer liabilities.
void CalcCheckTotals();

} // namespace qx
