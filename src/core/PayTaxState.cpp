#include "core/PayTaxState.h"

#include "common/ToolBox.h"
#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace qx {
namespace {

const StateTaxData NoStateTable{};
const CityTaxData NoCityTable{};

constexpr int CityRecordNone = 1; // the city file's "NONE": no city tax

// New Jersey's annual maxima of the employee unemployment and disability taxes, which
// replace base x rate.
constexpr double NewJerseyMaxUnempTax = 153.85;
constexpr double NewJerseyMaxDisbTax = 1036.5;

// Caps on the annual federal withholding that Missouri and Oregon let be deducted.
struct FederalTaxCap {
  char StateCode[3];
  double Cap;
};
constexpr FederalTaxCap FederalTaxCaps[] = {{"MO", 5000}, {"OR", 3500}};

// Connecticut's withholding credit: the tax is multiplied by the factor of the first row
// whose bound the annual wages do not exceed.
struct ConnecticutCredit {
  double Factor;
  int SingleUpTo;
  int MarriedUpTo;
};
constexpr ConnecticutCredit ConnecticutCredits[] = {
    {0.00, 12000, 19000}, {0.25, 15000, 24000}, {0.30, 15500, 24500}, {0.35, 16000, 25000},
    {0.40, 16500, 25500}, {0.45, 17000, 26000}, {0.50, 17500, 26500}, {0.55, 18000, 27000},
    {0.60, 18500, 27500}, {0.65, 20000, 34000}, {0.70, 20500, 34500}, {0.75, 21000, 35000},
    {0.80, 21500, 35500}, {0.85, 25000, 44000}, {0.86, 25500, 44500}, {0.87, 26000, 45000},
    {0.88, 26500, 45500}, {0.89, 27000, 46000}, {0.90, 48000, 74000}, {0.91, 48500, 74500},
    {0.92, 49000, 75000}, {0.93, 49500, 75500}, {0.94, 50000, 76000}, {0.95, 50500, 76500},
    {0.96, 51000, 77000}, {0.97, 51500, 77500}, {0.98, 52000, 78000}, {0.99, 52500, 78500},
};

// Connecticut's personal exemption, which replaces the standard deduction: the full amount
// up to a wage level, then 1000 less for every 1000 (or part) above it.
struct ConnecticutExemptionRule {
  int Full;
  int PhaseOutFrom;
};
constexpr ConnecticutExemptionRule SingleExemption{12000, 24000};
constexpr ConnecticutExemptionRule MarriedExemption{19000, 38000};

int ConnecticutExemption(int wages, bool married) {
  const ConnecticutExemptionRule rule = married ? MarriedExemption : SingleExemption;
  if (wages < 0) return 0;
  if (wages <= rule.PhaseOutFrom) return rule.Full;
  const int thousandsStarted = (wages - rule.PhaseOutFrom + 999) / 1000;
  return std::max(rule.Full - 1000 * thousandsStarted, 0);
}

double ConnecticutCreditFactor(int wages, bool married) {
  if (wages < 0) return 1;
  for (const ConnecticutCredit& row : ConnecticutCredits)
    if (wages <= (married ? row.MarriedUpTo : row.SingleUpTo)) return row.Factor;
  return 1;
}

// The table's two-letter code is code, letter case aside. Compares the stored bytes: this
// runs several times per check.
bool IsState(const StateTaxData& table, const char (&code)[3]) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  return table.StateCode.Len == 2 && upper(table.StateCode.Data[0]) == code[0] &&
         upper(table.StateCode.Data[1]) == code[1];
}

// One filing status's columns of a state (12 rows) or city (10 rows) table, and its
// allowance, deduction and credit fields.
struct LocalTable {
  const double* Over;
  const double* ButNotOver;
  const double* TaxAmount;
  const double* TaxRate;
  int Rows;
  double StdDeductPct;
  double MinStdDeduct;
  double MaxStdDeduct;
  double TaxCredit;
  double TaxCreditPer;
};

// The married columns for a married employee; everyone else, head of household included,
// uses the single ones. StateTaxData and CityTaxData name their fields alike.
template <class Table> LocalTable ColumnsFor(const Table& t, bool married) {
  constexpr int Rows = int(std::extent_v<decltype(Table::S_Over)>);
  if (married)
    return {t.M_Over, t.M_ButNotOver, t.M_TaxAmount, t.M_TaxRate, Rows, double(t.StdDeductPct2),
            t.MinStdDeduct2, t.MaxStdDeduct2, t.TaxCredit2, t.TaxCreditPer2};
  return {t.S_Over, t.S_ButNotOver, t.S_TaxAmount, t.S_TaxRate, Rows, double(t.StdDeductPct1),
          t.MinStdDeduct1, t.MaxStdDeduct1, t.TaxCredit1, t.TaxCreditPer1};
}

// A percentage of the annual wages, at least the minimum, else at most the maximum (so a
// maximum of 0 turns a percentage deduction off).
double StandardDeduction(const LocalTable& t, double annual) {
  const double deduction = t.StdDeductPct > 0 ? annual * t.StdDeductPct / 100 : 0;
  if (t.MinStdDeduct > deduction) return t.MinStdDeduct;
  return deduction > t.MaxStdDeduct ? t.MaxStdDeduct : deduction;
}

// Annual tax from the first row with Over < taxable <= ButNotOver; under a cent, or in no
// row, nothing.
double BracketTax(const LocalTable& t, double taxable) {
  if (taxable < 0.01) return 0;
  for (int i = 0; i < t.Rows; ++i)
    if (t.Over[i] < taxable && taxable <= t.ButNotOver[i])
      return (taxable - t.Over[i]) * t.TaxRate[i] / 100 + t.TaxAmount[i];
  return 0;
}

TRecordSet* OpenSet(TRecordSet* TFrmDataModule::*set) {
  if (!FrmDataModule) return nullptr;
  TRecordSet* records = FrmDataModule->*set;
  return records->Active() ? records : nullptr;
}

bool OutsideFile(const TRecordSet* records, int n) { return records && (n < 1 || n > records->LastRecord()); }

// Reads record n of the table into its buffer, and through the set's after-read handler
// into `held` (StateRec or CityRec), unless `held` already is record n as the file has it:
// the chain asks for the same record a dozen times per employee, and employees share them.
template <class Record> void SelectRecord(TRecordSet* records, int n, const Record& held) {
  if (!records || OutsideFile(records, n)) return;
  const TRecordSet& set = *records;
  if (set.HoldsRecord(n) && set.RecSize() == int(sizeof held) &&
      std::memcmp(&held, set.RecordBuffer(), sizeof held) == 0)
    return;
  records->SetCurrentRecord(n);
  records->GetRec();
}

// The employee state tax: the part of the wages under the state's base at its rate, and
// once the base is reached the year's tax made exactly the annual maximum.
struct EmployeeStateTax {
  ByteBool EmployeeData::*Exempt;
  AmountItem EmployeeData::*Wages;
  AmountItem EmployeeData::*Tax;
  double StateTaxData::*Rate;
  double StateTaxData::*MaxWage;
  double NewJerseyMaximum;
};

void CalcEmployeeStateTax(const EmployeeStateTax& kind) {
  EmployeeData& e = EmployeeRec;
  const StateTaxData& table = EmployeeStateTable();
  double& wages = (e.*kind.Wages)[colCurrent];
  double& tax = (e.*kind.Tax)[colCurrent];
  // Without a state table in the file nothing is owed: neither New Jersey's fixed maxima nor
  // a true-up to a zero maximum may apply.
  if (e.*kind.Exempt || &table == &NoStateTable) wages = 0;
  if (wages == 0) {
    tax = 0;
    return;
  }
  const double base = table.*kind.MaxWage;
  const double rate = table.*kind.Rate; // percent
  const bool reachesBase = ReachesBase(wages + (e.*kind.Wages)[colYearToDate], base);
  wages = TaxableUnderWageBase(wages, (e.*kind.Wages)[colYearToDate], base);
  tax = RoundProductToPlaces(wages, rate, 2, RateUnit::Percent);
  static const int NewJerseyStateNumber = StateCodeIndex(QStringLiteral("NJ")) + 1;
  // New Jersey's fixed maxima stand for its published figures; a record without a rate or a
  // wage base for the tax owes none of it, as in every other state.
  const bool newJersey = e.StateRecNum == NewJerseyStateNumber && rate > 0 && base > 0;
  const double maximum = newJersey ? kind.NewJerseyMaximum : RoundProductToPlaces(base, rate, 2, RateUnit::Percent);
  if (reachesBase) TrueUpToMaximum(tax, (e.*kind.Tax)[colYearToDate], maximum);
}

// The employer's state tax at the company's rate and base for its own state; no true-up.
struct EmployerStateTax {
  ByteBool EmployeeData::*Exempt;
  AmountItem EmployeeData::*Wages;
  AmountItem EmployeeData::*Tax;
  double (CompanyData::*Rate)[StateCount];
  double (CompanyData::*MaxWage)[StateCount];
};

void CalcEmployerStateTax(const EmployerStateTax& kind) {
  EmployeeData& e = EmployeeRec;
  const CompanyData& c = CompanyRec;
  double& wages = (e.*kind.Wages)[colCurrent];
  double& tax = (e.*kind.Tax)[colCurrent];
  if (e.*kind.Exempt) wages = 0;
  if (wages == 0) {
    tax = 0;
    return;
  }
  // A company whose state was never chosen has no employer rate.
  const bool stateKnown = c.CurrentState >= 1 && c.CurrentState <= StateCount;
  const double rate = stateKnown ? (c.*kind.Rate)[c.CurrentState - 1] : 0;
  const double base = stateKnown ? (c.*kind.MaxWage)[c.CurrentState - 1] : 0;
  wages = TaxableUnderWageBase(wages, (e.*kind.Wages)[colYearToDate], base);
  tax = RoundProductToPlaces(wages, rate, 2, RateUnit::Percent);
}

} // namespace

QString TaxTablesNotOpenText() {
  QStringList kinds, paths;
  const TFrmDataModule& module = *FrmDataModule;
  for (const auto& [table, kind] : {std::pair{module.RSState, "state"}, std::pair{module.RSCity, "city"}}) {
    if (table->Active()) continue;
    kinds << kind;
    paths << QFileInfo(table->FileName).absoluteFilePath();
  }
  if (paths.isEmpty()) return {};
  const bool both = paths.size() > 1;
  return "The " + kinds.join(" and ") + (both ? " tax tables " : " tax table ") + paths.join(" and ") +
         " could not be opened with the client, and no " + kinds.join(" or ") + " tax is computed without " +
         (both ? "them" : "it") + TildeToLineBreak(".~Open the client again once ") + (both ? "they" : "it") +
         " can be opened: the message shown as the client opened says why " + (both ? "they" : "it") +
         " could not.";
}

bool TaxTablesOpenOrSay(const QString& unable) {
  const QString missing = TaxTablesNotOpenText();
  if (!missing.isEmpty()) ShowAppMessage(TildeToLineBreak(unable + "~") + missing, AppTitle, MB_ICONSTOP);
  return missing.isEmpty();
}

void SelectEmployeeStateRec() { SelectRecord(OpenSet(&TFrmDataModule::RSState), EmployeeRec.StateRecNum, StateRec); }

void SelectEmployeeCityRec() { SelectRecord(OpenSet(&TFrmDataModule::RSCity), EmployeeRec.CityRecNum, CityRec); }

const StateTaxData& EmployeeStateTable() {
  return OutsideFile(OpenSet(&TFrmDataModule::RSState), EmployeeRec.StateRecNum) ? NoStateTable : StateRec;
}

const CityTaxData& EmployeeCityTable() {
  return OutsideFile(OpenSet(&TFrmDataModule::RSCity), EmployeeRec.CityRecNum) ? NoCityTable : CityRec;
}

void CalcStateWithholding() {
  SelectEmployeeStateRec();
  EmployeeData& e = EmployeeRec;
  const StateTaxData& state = EmployeeStateTable();
  double& wages = e.StateEarning[colCurrent];
  double& tax = e.StateTax[colCurrent];
  if (e.StateExempt) wages = 0;
  if (e.StWithExempt || wages == 0) {
    tax = wages > 0 ? WithholdingWithAdditional(0, e.StAddTax) : 0;
    return;
  }
  const int periods = PeriodsPerYear(e.Frequency);
  const double annual = wages * periods - e.TPSPTaxable[colCurrent] * periods;
  double federal = e.FederalTax[colCurrent] * periods;
  const LocalTable table = ColumnsFor(state, e.Married);
  const bool connecticut = IsState(state, "CT");
  const int wholeWages = connecticut ? RoundToWholeNumber(annual) : 0; // Connecticut's tables only
  const double deduction = connecticut ? ConnecticutExemption(wholeWages, e.Married) : StandardDeduction(table, annual);
  double deductions = e.StWithAllow * state.WithValue + deduction + e.StStdDeduct;
  for (const FederalTaxCap& cap : FederalTaxCaps)
    if (IsState(state, cap.StateCode) && federal > cap.Cap) federal = cap.Cap;
  if (state.MinusFedTax) deductions += federal;
  double annualTax = BracketTax(table, annual - deductions);
  annualTax = annualTax - table.TaxCredit - e.StWithAllow * table.TaxCreditPer; // may go below 0
  if (connecticut) annualTax *= ConnecticutCreditFactor(wholeWages, e.Married);
  tax = WithholdingWithAdditional(RoundToPlaces(annualTax / periods, state.WholeDollar ? 0 : 1), e.StAddTax);
}

void CalcCityWithholding() {
  SelectEmployeeCityRec();
  EmployeeData& e = EmployeeRec;
  double& wages = e.CityEarnings[colCurrent];
  double& tax = e.CityTax[colCurrent];
  if (e.CityRecNum == CityRecordNone) {
    wages = 0;
    tax = 0;
    return;
  }
  const int periods = PeriodsPerYear(e.Frequency);
  const double annual = wages * periods - e.TPSPTaxable[colCurrent] * periods;
  const LocalTable table = ColumnsFor(EmployeeCityTable(), e.Married);
  const double deductions = e.CityWithAllow * EmployeeCityTable().WithValue + StandardDeduction(table, annual) +
                            e.CityStdDeduct;
  double annualTax = BracketTax(table, annual - deductions);
  annualTax = annualTax - table.TaxCredit - e.CityWithAllow * table.TaxCreditPer;
  tax = WithholdingWithAdditional(RoundToPlaces(annualTax / periods, 1), e.CityAddTax);
}

void CalcStateUnempTax() {
  CalcEmployeeStateTax({&EmployeeData::UnempExempt, &EmployeeData::UnempEarning, &EmployeeData::UnempTax,
                        &StateTaxData::UnempTaxRate, &StateTaxData::UnempMaxWage, NewJerseyMaxUnempTax});
}

void CalcStateDisbTax() {
  CalcEmployeeStateTax({&EmployeeData::DisbExempt, &EmployeeData::DisbEarnings, &EmployeeData::DisbTax,
                        &StateTaxData::DisbTaxRate, &StateTaxData::DisbMaxWage, NewJerseyMaxDisbTax});
}

void CalcStateUnempLiability() {
  CalcEmployerStateTax({&EmployeeData::UnempExempt, &EmployeeData::UICompWages, &EmployeeData::UnempLib,
                        &CompanyData::UnempTaxRate, &CompanyData::UnempMaxWage});
}

void CalcStateDisbLiability() {
  CalcEmployerStateTax({&EmployeeData::DisbExempt, &EmployeeData::DICompWages, &EmployeeData::DisbLib,
                        &CompanyData::DisbTaxRate, &CompanyData::DisbMaxWage});
}

} // namespace qx
