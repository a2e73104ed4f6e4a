// State and city withholding, Connecticut's tables, the employee and employer state
// unemployment and disability taxes, and the employee's own tables read from the open
// state and city files.

#include "core/PayTaxState.h"

#include "core/PayCompute.h"
#include "core/PayDataModule.h"
#include "core/RecordSet.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace qx {
namespace {

constexpr int Cur = colCurrent;
constexpr int Ytd = colYearToDate;
// The upper bound of a table's last row, far above the annual wages used here, so the search for a
// row always ends.
constexpr double OpenTop = 999999999999;
constexpr double Tolerance = 1e-9; // a true-up is a cent only to within a few ulps

// Parameterised cases print as their names.
template <class Case>
  requires requires(const Case& c) { c.Name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

// A row taxes the wages above Over at TaxRate per cent and adds TaxAmount, the tax already due at
// Over. Rows join without a jump when TaxAmount matches the row before: 2 % of 10000 is the 200 of
// the next row.
struct Row {
  double Over, ButNotOver, TaxAmount, TaxRate;
};

template <std::size_t N> void SetRows(double (&over)[N], double (&butNotOver)[N], double (&amount)[N],
                                      double (&rate)[N], const std::vector<Row>& rows) {
  // Only the given rows are written and later entries keep what they held, so a shorter table set
  // over a longer one would leave old rows behind. There must be no more than N rows.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    over[i] = rows[i].Over;
    butNotOver[i] = rows[i].ButNotOver;
    amount[i] = rows[i].TaxAmount;
    rate[i] = rows[i].TaxRate;
  }
}

// Single: 2 % up to 10000, then 200 + 5 %. Married: 1 % up to 20000, then 200 + 3 %.
void TwoRowState(StateTaxData& s) {
  // The two filing columns give different tax on the same wages, so a mix-up shows: 7404 a year is
  // 148.08 for a single employee and 74.04 for a married one, 12.3 and 6.2 a month.
  SetRows(s.S_Over, s.S_ButNotOver, s.S_TaxAmount, s.S_TaxRate, {{0, 10000, 0, 2}, {10000, OpenTop, 200, 5}});
  SetRows(s.M_Over, s.M_ButNotOver, s.M_TaxAmount, s.M_TaxRate, {{0, 20000, 0, 1}, {20000, OpenTop, 200, 3}});
}

void FlatState(StateTaxData& s, double rate) {
  // With one open row the tax is a plain percentage, which leaves the deductions under test as the
  // only thing that can move the result.
  SetRows(s.S_Over, s.S_ButNotOver, s.S_TaxAmount, s.S_TaxRate, {{0, OpenTop, 0, rate}});
  SetRows(s.M_Over, s.M_ButNotOver, s.M_TaxAmount, s.M_TaxRate, {{0, OpenTop, 0, rate}});
}

// Setup changes the employee or the state table just before the calculation, so a case states only
// its difference from the plain monthly employee.
struct StateCase {
  const char* Name;
  double MonthlyWages;
  std::function<void(EmployeeData&, StateTaxData&)> Setup;
  double Expected;
};

// Monthly employees of the two-row state unless a case says otherwise; 617 a month is
// 7404 a year and 148.08 of tax, 12.34 a month.
const StateCase StateCases[] = {
    {"TenthsOfADollar", 617, [](EmployeeData&, StateTaxData&) {}, 12.3},
    {"WholeDollars", 617, [](EmployeeData&, StateTaxData& s) { s.WholeDollar = true; }, 12},
    {"MarriedColumns", 617, [](EmployeeData& e, StateTaxData&) { e.Married = true; }, 6.2},
    {"HeadOfHouseholdUsesTheSingleColumns", 617, [](EmployeeData& e, StateTaxData&) { e.HOH = true; }, 12.3},
    {"AllowancesAndTheirCredit", 617,
     [](EmployeeData& e, StateTaxData& s) {
       // Allowances act twice: 2 x 1000 comes off the wages, 5404 x 2 % = 108.08, and 2 x 10 comes
       // off the tax, which leaves 88.08 a year or 7.34 a month.
       e.StWithAllow = 2;
       s.WithValue = 1000;
       s.TaxCreditPer1 = 10;
     },
     7.3}, // (108.08 - 20) / 12
    {"ExtraDeduction", 617, [](EmployeeData& e, StateTaxData&) { e.StStdDeduct = 1200; }, 10.3},
    {"ThirdPartySickPayIsNotWithheldOn", 717, [](EmployeeData& e, StateTaxData&) { e.TPSPTaxable[Cur] = 100; }, 12.3},
    {"CreditsAboveTheTaxReduceTheAddition", 617,
     [](EmployeeData& e, StateTaxData& s) {
       // The tax is not stopped at zero before the addition goes in; the surplus credit lowers the
       // addition from 10 to 8.
       s.TaxCredit1 = 172.08;
       e.StAddTax = 10;
     },
     8}, // -24 a year, -2 a month
    {"NeverBelowZero", 617,
     [](EmployeeData& e, StateTaxData& s) {
       // The limit of zero applies to the final amount: 148.08 - 1000 is about -70.99 a month, and
       // the addition of 10 does not bring it above zero.
       s.TaxCredit1 = 1000;
       e.StAddTax = 10;
     },
     0},
    {"ExemptFromWithholding", 617,
     [](EmployeeData& e, StateTaxData&) {
       // As with the federal tax, this exemption skips the table but still collects the addition.
       e.StWithExempt = true;
       e.StAddTax = 4.5;
     },
     4.5},
    {"NoWagesNothing", 0, [](EmployeeData& e, StateTaxData&) { e.StAddTax = 4.5; }, 0},
    {"MissouriCapsTheFederalDeduction", 2000,
     [](EmployeeData& e, StateTaxData& s) {
       // The period's federal tax is annualised first, 500 x 12 = 6000, and then cut to 5000. On
       // 19000 the tax is 200 + 5 % x 9000 = 650, or 54.17 a month.
       s.StateCode = QStringLiteral("MO");
       s.MinusFedTax = true;
       e.FederalTax[Cur] = 500;
     },
     54.2}, // 24000 - 5000
    {"OregonCapsTheFederalDeduction", 2000,
     [](EmployeeData& e, StateTaxData& s) {
       // The limit here is 3500, so 20500 is taxed: 200 + 525 = 725 a year, 60.42 a month.
       s.StateCode = QStringLiteral("OR");
       s.MinusFedTax = true;
       e.FederalTax[Cur] = 500;
     },
     60.4}, // 24000 - 3500
    {"OtherStatesDeductAllTheFederalTax", 2000,
     [](EmployeeData& e, StateTaxData& s) {
       // A state without a limit of its own: the full 6000 comes off, and 18000 gives 600 a year.
       s.StateCode = QStringLiteral("KS");
       s.MinusFedTax = true;
       e.FederalTax[Cur] = 500;
     },
     50}, // 24000 - 6000
    {"WithoutTheFlagNoFederalDeduction", 2000,
     [](EmployeeData& e, StateTaxData& s) {
       // The state code alone does nothing. Without MinusFedTax the whole 24000 is taxed, 900 a
       // year.
       s.StateCode = QStringLiteral("MO");
       e.FederalTax[Cur] = 500;
     },
     75},
};

class StateWithholdingTest : public testing::TestWithParam<StateCase> {};

TEST_P(StateWithholdingTest, Withholds) {
  const StateCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = 4;
  TwoRowState(StateRec);
  // The standard table goes in first so that Setup can still change it; in the other order a
  // case's table changes could be overwritten.
  c.Setup(e, StateRec);
  e.StateEarning[Cur] = c.MonthlyWages;
  CalcStateWithholding();
  // Results are rounded to tenths, which binary doubles cannot hold exactly, so the comparison
  // allows a few ulps.
  EXPECT_DOUBLE_EQ(e.StateTax[Cur], c.Expected);
}

INSTANTIATE_TEST_SUITE_P(PayTaxStateTest, StateWithholdingTest, testing::ValuesIn(StateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PayTaxStateTest, ExemptFromStateWagesStoresNoWages) {
  EmployeeData& e = test::StartPayrollCase();
  TwoRowState(StateRec);
  // Being exempt from state wages clears the wages and drops the addition too, unlike StWithExempt
  // in the table above.
  e.StateExempt = true;
  e.StAddTax = 4.5;
  e.StateEarning[Cur] = 617;
  CalcStateWithholding();
  EXPECT_EQ(e.StateEarning[Cur], 0);
  EXPECT_EQ(e.StateTax[Cur], 0);
}

// A flat 10 % table with a standard deduction of 10 %, at least 500 and at most 2000.
TEST(PayTaxStateTest, StandardDeductionBetweenItsMinimumAndMaximum) {
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = 4;
  FlatState(StateRec, 10);
  StateRec.StdDeductPct1 = 10;
  StateRec.MinStdDeduct1 = 500;
  StateRec.MaxStdDeduct1 = 2000;
  const struct {
    double Monthly, Expected;
  } cases[] = {{250, 20.8}, {1250, 112.5}, {4000, 383.3}}; // deductions 500, 1500, 2000
  // 3000 a year x 10 % is 300, raised to 500: 2500 x 10 % / 12 = 20.83. 15000 keeps its 1500,
  // which gives 112.5. 48000 would deduct 4800 but stops at 2000: 4600 / 12 = 383.33.
  for (const auto& c : cases) {
    e.StateEarning[Cur] = c.Monthly;
    CalcStateWithholding();
    EXPECT_DOUBLE_EQ(e.StateTax[Cur], c.Expected) << c.Monthly;
  }
}

// Connecticut with a flat 12 % table, monthly: each month's tax is 1 % of the year's
// wages less the exemption, times the credit factor.
TEST(PayTaxStateTest, ConnecticutExemptionAndCreditFactor) {
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = 4;
  FlatState(StateRec, 12);
  StateRec.StateCode = QStringLiteral("CT");
  // If the percentage still counted, a single employee's 36000 would be halved and the month's tax
  // would be 162 instead of 324.
  StateRec.StdDeductPct1 = StateRec.StdDeductPct2 = 50; // replaced by the exemption
  StateRec.MaxStdDeduct1 = StateRec.MaxStdDeduct2 = 100000;
  const struct {
    bool Married;
    double Monthly, Expected;
  } cases[] = {
      {false, 1000, 0},        // 12000: exemption 12000, factor 0
      {false, 2000, 102},      // 24000: exemption 12000, factor 0.85
      {false, 2500, 216},      // 30000: exemption 6000, factor 0.90
      {false, 3000, 324},      // 36000: no exemption, factor 0.90
      {false, 5000, 600},      // 60000: no exemption, factor 1
      {true, 3000, 144.5},     // 36000: exemption 19000, factor 0.85
      {true, 3166, 161.4},     // 37992: exemption 19000
      {true, 3166.75, 170.0},  // 38001: exemption 18000
      {true, 3250, 178.5},     // 39000: exemption 18000
  };
  // A single employee with 24000 pays (24000 - 12000) x 1 % x 0.85 = 102. The married rows of 3166
  // and 3166.75 lie on either side of 38000 a year, where the exemption drops by a whole 1000 at
  // once: 18992 x 1 % x 0.85 = 161.43 against 20001 x 1 % x 0.85 = 170.01.
  for (const auto& c : cases) {
    e.Married = c.Married;
    e.StateEarning[Cur] = c.Monthly;
    CalcStateWithholding();
    EXPECT_DOUBLE_EQ(e.StateTax[Cur], c.Expected) << c.Married << " " << c.Monthly;
  }
}

TEST(PayTaxStateTest, CityWithholding) {
  EmployeeData& e = test::StartPayrollCase();
  e.Frequency = 4;
  // A reference, so later changes to city reach the global record that the calculation reads.
  CityTaxData& city = CityRec;
  SetRows(city.S_Over, city.S_ButNotOver, city.S_TaxAmount, city.S_TaxRate, {{0, OpenTop, 0, 1}});

  // With no city tax due the wages are cleared and the addition of 3 is not collected either.
  e.CityEarnings[Cur] = 617;
  e.CityAddTax = 3;
  CalcCityWithholding(); // record 1: no city tax
  EXPECT_EQ(e.CityEarnings[Cur], 0);
  EXPECT_EQ(e.CityTax[Cur], 0);

  e.CityRecNum = 2;
  // The call before has set the wages to 0, so they must be entered again.
  e.CityEarnings[Cur] = 617;
  e.CityAddTax = 0;
  CalcCityWithholding();
  EXPECT_DOUBLE_EQ(e.CityTax[Cur], 6.2); // 6.17 to tenths

  // 10 % of 7404 would be 740.40, so the limit of 500 decides: 6904 x 1 % / 12 = 5.75, in tenths
  // 5.8.
  city.StdDeductPct1 = 10; // whole per cent, at most 500
  city.MaxStdDeduct1 = 500;
  CalcCityWithholding();
  EXPECT_DOUBLE_EQ(e.CityTax[Cur], 5.8); // (7404 - 500) / 100 / 12

  // This differs from the state calculation, where an employee without wages owes nothing even
  // with an addition.
  e.CityEarnings[Cur] = 0; // no wages, still the additional amount
  e.CityAddTax = 3;
  CalcCityWithholding();
  EXPECT_EQ(e.CityTax[Cur], 3);
}

// One table serves two taxes with the same rules; Disability picks the fields and the function.
// TaxedWages and Tax are what the calculation must leave in the current column.
struct EmployeeStateTaxCase {
  const char* Name;
  int StateNumber;
  bool Disability;
  double Rate, Base, Wages, WagesToDate, TaxToDate;
  double TaxedWages, Tax;
};

constexpr int NewJersey = 33;

const EmployeeStateTaxCase EmployeeStateTaxCases[] = {
    {"UnderTheBase", 5, false, 1, 10000, 1000, 0, 0, 1000, 10.00},
    {"ReachingTheBaseTruesUpToBaseTimesRate", 5, false, 1, 10000, 1000, 9500, 94.99, 500, 5.01},
    {"ReachingTheBaseAboveTheMaximumTruesDown", 5, false, 1, 10000, 1000, 9500, 100.03, 500, -0.03},
    // A rate of 0 makes a maximum of 0: nothing to reach, and the tax to date stays.
    {"WithoutARateNothingIsGivenBack", 5, false, 0, 10000, 1000, 9500, 95.00, 500, 0},
    {"NewJerseyUnemploymentEndsAt15385", NewJersey, false, 0.425, 36200, 1000, 36000, 152.95, 200, 0.90},
    {"NewJerseyMaximumWhateverTheRate", NewJersey, false, 0.5, 36200, 1000, 36000, 152.95, 200, 0.90},
    {"NewJerseyDisabilityEndsAt10365", NewJersey, true, 0.75, 138200, 1000, 138000, 1034.99, 200, 1.51},
    {"DisabilityReachingTheBase", 5, true, 1.2, 5000, 1000, 4500, 54.00, 500, 6.00},
    {"AnExactHalfCentRoundsUp", 5, false, 3.4, 10000, 2512.50, 0, 0, 2512.50, 85.43}, // 85.425
};

class EmployeeStateTaxTest : public testing::TestWithParam<EmployeeStateTaxCase> {};

TEST_P(EmployeeStateTaxTest, TaxUpToTheWageBase) {
  const EmployeeStateTaxCase& c = GetParam();
  EmployeeData& e = test::StartPayrollCase();
  e.StateRecNum = c.StateNumber;
  // The references let one body fill either pair of amounts; both point into the record that the
  // calculation changes, so they also show the results afterwards.
  AmountItem& wages = c.Disability ? e.DisbEarnings : e.UnempEarning;
  AmountItem& tax = c.Disability ? e.DisbTax : e.UnempTax;
  (c.Disability ? StateRec.DisbTaxRate : StateRec.UnempTaxRate) = c.Rate;
  (c.Disability ? StateRec.DisbMaxWage : StateRec.UnempMaxWage) = c.Base;
  // Reaching the base replaces the rate by a difference: at 1 % of 10000 the year's maximum is
  // 100.00, so 94.99 to date leaves 5.01 and 100.03 leaves -0.03.
  wages[Cur] = c.Wages;
  wages[Ytd] = c.WagesToDate;
  tax[Ytd] = c.TaxToDate;
  c.Disability ? CalcStateDisbTax() : CalcStateUnempTax();
  EXPECT_EQ(wages[Cur], c.TaxedWages);
  EXPECT_NEAR(tax[Cur], c.Tax, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(PayTaxStateTest, EmployeeStateTaxTest, testing::ValuesIn(EmployeeStateTaxCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PayTaxStateTest, ExemptEmployeesPayNoStateUnemploymentEitherSide) {
  EmployeeData& e = test::StartPayrollCase();
  StateRec.UnempTaxRate = 1;
  StateRec.UnempMaxWage = 10000;
  // The employer's rates are held per state with the first state at index 0, so state 5 is index
  // 4. Rates and bases are set on both sides so that the zeros can come only from the exemption.
  CompanyRec.CurrentState = 5;
  CompanyRec.UnempTaxRate[4] = 2.7;
  CompanyRec.UnempMaxWage[4] = 9000;
  e.UnempExempt = true;
  e.UnempEarning[Cur] = e.UICompWages[Cur] = 1000;
  CalcStateUnempTax();
  CalcStateUnempLiability();
  EXPECT_EQ(e.UnempEarning[Cur], 0);
  EXPECT_EQ(e.UnempTax[Cur], 0);
  EXPECT_EQ(e.UICompWages[Cur], 0);
  EXPECT_EQ(e.UnempLib[Cur], 0);
}

TEST(PayTaxStateTest, EmployerTaxesUseTheCompanysStateForEveryEmployee) {
  EmployeeData& e = test::StartPayrollCase();
  e.StateRecNum = NewJersey;
  CompanyRec.CurrentState = 5;
  CompanyRec.UnempTaxRate[4] = 2.7;
  CompanyRec.UnempMaxWage[4] = 9000;
  CompanyRec.DisbTaxRate[4] = 1;
  CompanyRec.DisbMaxWage[4] = 5000;
  // A decoy in the employee's own state: if it were used, the liability would be 90.00 and not
  // 27.00.
  CompanyRec.UnempTaxRate[NewJersey - 1] = 9;
  e.UICompWages[Cur] = e.DICompWages[Cur] = 1000;
  // 4800 of the 5000 base are used, so 200 are left and the liability is 1 % of them. It is not
  // trued up to the year's maximum of 50.00, as the employee's tax would be.
  e.DICompWages[Ytd] = 4800;
  CalcStateUnempLiability();
  CalcStateDisbLiability();
  EXPECT_EQ(e.UnempLib[Cur], 27.00);
  EXPECT_EQ(e.DICompWages[Cur], 200);
  EXPECT_EQ(e.DisbLib[Cur], 2.00);

  // The base is used up, so the wages must go to 0 along with the tax.
  e.UICompWages[Cur] = 1000;
  e.UICompWages[Ytd] = 9000;
  CalcStateUnempLiability();
  EXPECT_EQ(e.UICompWages[Cur], 0);
  EXPECT_EQ(e.UnempLib[Cur], 0);

  // 1045 x 2.7 % is half a cent above 28.21, a value that a double may hold slightly too low; it
  // must still round up.
  e.UICompWages[Cur] = 1045;
  e.UICompWages[Ytd] = 0;
  CalcStateUnempLiability();
  EXPECT_EQ(e.UnempLib[Cur], 28.22); // 28.215 exactly
}

TEST(PayTaxStateTest, ACompanyWithoutAStateOwesNoEmployerStateTax) {
  EmployeeData& e = test::StartPayrollCase();
  // With state 0 the index CurrentState - 1 would lie before the arrays, so the calculation has to
  // stop before it looks up a rate.
  CompanyRec.CurrentState = 0;
  e.UICompWages[Cur] = 1000;
  CalcStateUnempLiability();
  EXPECT_EQ(e.UnempLib[Cur], 0);
}

// The data module with only the state and city sets open, on small files written here.
class EmployeeTablesTest : public testing::Test {
protected:
  // The global pointer gives the calculation access to the record sets, while Module keeps the
  // ownership. Both sets are opened last, when the buffers and the module exist.
  void SetUp() override {
    test::StartPayrollCase();
    Module = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = Module.get();
    // The two states differ in rate, base and 401(k) flag, so a result shows which of them was
    // used. Record numbers count from 1 in the order of the vector below.
    StateTaxData first{}, second{};
    first.StateCode = QStringLiteral("AK");
    first.UnempTaxRate = 1;
    first.UnempMaxWage = 50000;
    first.Allow401k = true;
    second.StateCode = QStringLiteral("AL");
    TwoRowState(second);
    second.UnempTaxRate = 0.6;
    second.UnempMaxWage = 20000;
    CityTaxData none{}, city{};
    none.CityName = QStringLiteral("NONE");
    city.CityName = QStringLiteral("GOTHAM");
    SetRows(city.S_Over, city.S_ButNotOver, city.S_TaxAmount, city.S_TaxRate, {{0, OpenTop, 0, 1}});
    Open(*Module->RSState, StateRec, "QUILLEX.ST", std::vector{first, second, StateTaxData{}});
    Open(*Module->RSCity, CityRec, "QUILLEX.CIT", std::vector{none, city});
  }
  // The sets are closed while the module still exists, and the global pointer is cleared before
  // the fixture destroys the module it points to.
  void TearDown() override {
    Module->RSState->CloseRecSet();
    Module->RSCity->CloseRecSet();
    FrmDataModule = nullptr;
  }

  template <class Record>
  static void Open(TRecordSet& set, Record& buffer, const QString& name, const std::vector<Record>& records) {
    const QString path = test::TestProgramFolder() + "/" + name;
    QFile file(path);
    // A failed ASSERT returns only from this function, which therefore has to be void; the caller
    // goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto size = qint64(records.size() * sizeof(Record));
    // The records are written as they lie in memory, since that is also the form of the file.
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(records.data()), size), size);
    // Closing flushes what QFile still buffers, so the record set finds the whole file when it
    // opens it.
    file.close();
    // The module's own handlers are detached so that opening, posting or closing these small files
    // does not start other work of the program. OnAfterRead is not in the list because it is
    // replaced below.
    for (TNotifyEvent TRecordSet::*event :
         {&TRecordSet::OnCreateFile, &TRecordSet::OnAfterClose, &TRecordSet::OnAfterDelete, &TRecordSet::OnAfterNewRec,
          &TRecordSet::OnAfterOpen, &TRecordSet::OnAfterPost, &TRecordSet::OnBeforeClose, &TRecordSet::OnBeforeDelete,
          &TRecordSet::OnBeforeNewRec, &TRecordSet::OnBeforeOpen, &TRecordSet::OnBeforePost})
      set.*event = nullptr;
    set.SetRecSize(int(sizeof(Record)));
    // A few records, as no table of the program's folder holds, for the calculation alone.
    set.SharedTable = false;
    // Each read copies the set's record into the global buffer that the calculations use. The
    // handler holds references, so both the set and the buffer must outlive it.
    set.OnAfterRead = [&set, &buffer](TComponent*) { std::memcpy(&buffer, set.RecordBuffer(), sizeof buffer); };
    set.FileName = path;
    set.OpenRecSet();
    ASSERT_TRUE(set.Active());
  }

  std::unique_ptr<TFrmDataModule> Module;
};

TEST_F(EmployeeTablesTest, TheChainWorksOnTheEmployeesOwnRecords) {
  EmployeeData& e = EmployeeRec;
  // Record 1 allows 401(k) deferrals and record 2 does not. Had the calculation used the flags
  // left in the buffer, the state wages would be 617 - 61.70 = 555.30.
  Module->RSState->SetCurrentRecord(1);
  Module->RSState->GetRec(); // another employee's state, whose flags differ
  e.Frequency = 4;
  e.StateRecNum = 2;
  e.CityRecNum = 2;
  e.RegularRate = 617;
  e.RegularTime = 1;
  e.Plan401kPct = 10;
  CalculatePayroll();
  EXPECT_EQ(StateRec.StateCode.Get(), "AL");
  EXPECT_EQ(CityRec.CityName.Get(), "GOTHAM");
  EXPECT_DOUBLE_EQ(e.StateEarning[Cur], 617); // the deferral is added back: AL does not allow it
  EXPECT_DOUBLE_EQ(e.StateTax[Cur], 12.3);
  EXPECT_DOUBLE_EQ(e.CityEarnings[Cur], 617);
  EXPECT_DOUBLE_EQ(e.CityTax[Cur], 6.2);
  EXPECT_DOUBLE_EQ(e.UnempTax[Cur], 3.70); // 0.6 % of 617
}

// Counts the reads of a set's records, passing each to the handler it had.
void CountReads(TRecordSet& set, int& reads) {
  // The initialiser copies the old handler before the new one replaces it, so the record still
  // reaches the global buffer. reads is held by reference and must outlive the reads being
  // counted.
  set.OnAfterRead = [handler = set.OnAfterRead, &reads](TComponent* sender) {
    ++reads;
    handler(sender);
  };
}

// Writes one record of a table file in place, as another running copy of the program does.
template <class Record> void WriteRecordInPlace(const QString& path, int n, const Record& record) {
  QFile file(path);
  // ReadWrite keeps the existing contents; WriteOnly alone would empty the file and lose the other
  // records.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Records count from 1 and have no header before them, so record 2 starts one record size into
  // the file.
  ASSERT_TRUE(file.seek(qint64(n - 1) * qint64(sizeof record)));
  ASSERT_EQ(file.write(reinterpret_cast<const char*>(&record), sizeof record), qint64(sizeof record));
}

// Employees in a row on the same tables read each record once; a record read anew is one
// the employee's number, the program's own buffer or the file has changed since.
TEST_F(EmployeeTablesTest, ATableRecordIsReadAgainOnlyWhenItMayHaveChanged) {
  int stateReads = 0, cityReads = 0;
  CountReads(*Module->RSState, stateReads);
  CountReads(*Module->RSCity, cityReads);
  EmployeeData& e = EmployeeRec;
  // The unemployment tax tells which record was used: 617 gives 3.70 at record 2's 0.6 % and 6.17
  // at record 1's 1 %. The inputs are set again on each call because the calculation works in the
  // same employee record.
  const auto pay = [&](int state) {
    e.Frequency = 4;
    e.StateRecNum = state;
    e.CityRecNum = 2;
    e.RegularRate = 617;
    e.RegularTime = 1;
    CalculatePayroll();
    return e.UnempTax[Cur];
  };
  EXPECT_EQ(pay(2), 3.70);
  EXPECT_EQ(pay(2), 3.70);
  EXPECT_EQ(stateReads, 1);
  EXPECT_EQ(cityReads, 1);

  // The buffer no longer matches what was read, so the record must be fetched again; the rate of 5
  // % would have given 30.85.
  StateRec.UnempTaxRate = 5; // changed in memory, never posted: the file's record counts
  EXPECT_EQ(pay(2), 3.70);
  EXPECT_EQ(stateReads, 2);

  EXPECT_EQ(pay(1), 6.17); // another state
  // Only one record is kept per table, so going to state 1 and back costs two reads, from 2 to 4.
  EXPECT_EQ(pay(2), 3.70);
  EXPECT_EQ(stateReads, 4);

  Module->RSState->SetCurrentRecord(1); // moved without a read: record 2 is no longer current
  EXPECT_EQ(pay(2), 3.70);
  EXPECT_EQ(stateReads, 5);

  StateRec.UnempTaxRate = 1; // the program's own change, posted
  // PostRec writes the set's own buffer, not StateRec, so the change has to be copied there first.
  // Record 2 is current after the last payroll run, so that is the one written.
  std::memcpy(Module->RSState->RecordBuffer(), &StateRec, sizeof StateRec);
  Module->RSState->PostRec();
  EXPECT_EQ(pay(2), 6.17);
  EXPECT_EQ(stateReads, 5); // what was written is what the buffer holds
  EXPECT_EQ(cityReads, 1);
}

// While another running copy holds the tables this one only browses them, and the holder
// may change them at any time: every employee reads its records afresh.
TEST_F(EmployeeTablesTest, ABrowsedTableSeesTheHoldersChangeAtTheNextEmployee) {
  const QString path = Module->RSState->FileName;
  // The set must let go of the file before the other process can take it; opened again afterwards,
  // it can only browse.
  Module->RSState->CloseRecSet();
  test::OtherProcessHold other(path);
  ASSERT_TRUE(other.Holding);
  Module->RSState->OpenRecSet();
  ASSERT_TRUE(Module->RSState->BrowseOnly());
  EmployeeData& e = EmployeeRec;
  e.Frequency = 4;
  e.StateRecNum = 2;
  e.RegularRate = 617;
  e.RegularTime = 1;
  CalculatePayroll();
  EXPECT_EQ(e.UnempTax[Cur], 3.70);

  // A copy is changed, so StateRec still equals what this program last read, and neither the
  // record number nor the buffer gives a reason to read again. Only the rule for browsed tables
  // brings in the new 1 %.
  StateTaxData changed = StateRec;
  changed.UnempTaxRate = 1;
  WriteRecordInPlace(path, 2, changed);
  CalculatePayroll();
  EXPECT_EQ(e.UnempTax[Cur], 6.17);
}

// Generated data for comparing the driver with its plain form: amounts drawn from a few
// wage ranges, in cents or with the odd fraction a rate or an hour count has.
class Generator {
public:
  double Amount(double from, double to, int places = 2) {
    // Rounding to the given places keeps the amounts plausible: with 3 places the values are
    // multiples of 0.001, as tax rates are.
    const double scale = std::pow(10.0, places);
    return std::round(std::uniform_real_distribution<double>(from, to)(Random) * scale) / scale;
  }
  double Wages() {
    // The range is picked first and the amount within it second, so small wages are as frequent as
    // large ones. A single draw up to 600000 would seldom fall below a base such as 7000.
    static constexpr double Tops[] = {1000, 20000, 150000, 600000};
    return Amount(0, Tops[Below(4)]);
  }
  // The result runs from 0 to n - 1, and n must be above 0.
  int Below(int n) { return int(Random() % std::uint64_t(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  template <std::size_t N>
  void Brackets(double (&over)[N], double (&butNotOver)[N], double (&amount)[N], double (&rate)[N]) {
    // from and tax carry the end of one row into the next, so the rows join without gaps or jumps:
    // 2 % on a first row up to 10000 makes 200 the next row's amount.
    double from = 0, tax = 0;
    const int rows = 1 + Below(int(N));
    for (int i = 0; i < rows; ++i) {
      // The last row is left open at the top. The tax added up after it is huge but is not used.
      const double to = i + 1 == rows ? OpenTop : from + Amount(1000, 40000, 0);
      over[i] = from;
      butNotOver[i] = to;
      amount[i] = tax;
      rate[i] = Amount(0, 9, 3);
      tax += (to - from) * rate[i] / 100;
      from = to;
    }
  }
  template <class Table> void Deductions(Table& t) {
    // State and city tables share these field names, so one template fills both. The deduction
    // percentages are left to the callers because a city's are whole numbers.
    t.WithValue = Chance(50) ? Amount(0, 4000, 0) : 0;
    t.TaxCredit1 = Chance(20) ? Amount(0, 300) : 0;
    t.TaxCredit2 = Chance(20) ? Amount(0, 300) : 0;
    t.TaxCreditPer1 = Chance(20) ? Amount(0, 40) : 0;
    t.TaxCreditPer2 = Chance(20) ? Amount(0, 40) : 0;
    t.MinStdDeduct1 = Chance(40) ? Amount(0, 3000, 0) : 0;
    t.MinStdDeduct2 = Chance(40) ? Amount(0, 6000, 0) : 0;
    t.MaxStdDeduct1 = Chance(70) ? Amount(0, 9000, 0) : 0;
    t.MaxStdDeduct2 = Chance(70) ? Amount(0, 12000, 0) : 0;
    for (ByteBool* allow : {&t.Allow401k, &t.Allow403b, &t.Allow408k6, &t.Allow457b, &t.AllowIRASimp, &t.AllowCafPlan})
      *allow = Chance(50);
    Brackets(t.S_Over, t.S_ButNotOver, t.S_TaxAmount, t.S_TaxRate);
    Brackets(t.M_Over, t.M_ButNotOver, t.M_TaxAmount, t.M_TaxRate);
  }
  StateTaxData State(int n) {
    StateTaxData t{};
    // Record numbers start at 1 and the array at 0.
    t.StateCode = StateCodes[std::size_t(n - 1)];
    t.StateNum = n;
    Deductions(t);
    t.StdDeductPct1 = Chance(40) ? Amount(0, 15, 1) : 0;
    t.StdDeductPct2 = Chance(40) ? Amount(0, 15, 1) : 0;
    t.UnempTaxRate = Chance(30) ? Amount(0, 2, 3) : 0;
    t.UnempMaxWage = Amount(7000, 150000, 0);
    t.DisbTaxRate = Chance(30) ? Amount(0, 2, 3) : 0;
    t.DisbMaxWage = Amount(7000, 150000, 0);
    t.MinusFedTax = Chance(20);
    t.WholeDollar = Chance(30);
    return t;
  }
  CityTaxData City(int n) {
    CityTaxData t{};
    // City record 1 is the one that means no city tax, so it carries that name here as well.
    t.CityName = n == 1 ? QStringLiteral("NONE") : QStringLiteral("CITY%1").arg(n);
    Deductions(t);
    t.StdDeductPct1 = Chance(30) ? Below(10) : 0;
    t.StdDeductPct2 = Chance(30) ? Below(10) : 0;
    return t;
  }
  void Company(CompanyData& c) {
    // The record is cleared first, so only the current state has rates; a lookup under the
    // employee's state instead would give no tax in most cases.
    c = CompanyData{};
    c.CurrentState = 1 + Below(StateCount);
    c.UnempTaxRate[c.CurrentState - 1] = Amount(0, 6, 3);
    c.UnempMaxWage[c.CurrentState - 1] = Amount(7000, 60000, 0);
    c.DisbTaxRate[c.CurrentState - 1] = Chance(30) ? Amount(0, 1, 3) : 0;
    c.DisbMaxWage[c.CurrentState - 1] = Amount(7000, 60000, 0);
    c.IncludeTips = Chance(50);
    for (auto* caption : {&c.UserEarnings1, &c.UserEarnings3, &c.UserDeduct1, &c.UserDeduct4, &c.UserLib2})
      if (Chance(70)) *caption = QStringLiteral("Item");
  }
  // An employee of any frequency and filing status, in any state and city of the files (or
  // none), with hours, deferrals, recurring amounts, to-date amounts near the wage bases and
  // now and then user fields with actions.
  void Employee(EmployeeData& e) {
    e = EmployeeData{};
    e.Frequency = std::uint8_t(Below(5)); // 0 counts as weekly
    e.Married = Chance(40);
    // At most one of the flags is drawn and Single takes the rest, so exactly one is set.
    e.HOH = !e.Married && Chance(30);
    e.Single = !e.Married && !e.HOH;
    e.FW4Process = Chance(60);
    e.FW4Box2c = Chance(20);
    e.FW4Box3 = Chance(30) ? 500 * Below(9) : 0;
    e.FW4Box4a = Chance(20) ? Amount(0, 20000, 0) : 0;
    e.FW4Box4b = Chance(20) ? Amount(0, 20000, 0) : 0;
    e.FedWithAllow = Below(6);
    e.FedAddTax = Chance(20) ? Amount(0, 50) : 0;
    e.StateRecNum = Chance(5) ? 60 : 1 + Below(StateCount);
    // This gives 1 to 5 where the file holds 4 records, so 5 exercises the path of a missing
    // record.
    e.CityRecNum = 1 + Below(Cities + 1); // sometimes beyond the file
    e.StWithAllow = Below(4);
    e.CityWithAllow = Below(3);
    e.StAddTax = Chance(20) ? Amount(0, 30) : 0;
    e.StStdDeduct = Chance(20) ? Amount(0, 2000, 0) : 0;
    e.CityStdDeduct = Chance(20) ? Amount(0, 2000, 0) : 0;
    e.StWithExempt = Chance(5);
    for (ByteBool* exempt : {&e.FedExempt, &e.FICAExempt, &e.MedExempt, &e.FUTAExempt, &e.StateExempt,
                             &e.UnempExempt, &e.DisbExempt, &e.FedWithExempt})
      *exempt = Chance(5);
    e.Salaried = Chance(30);
    // For a salaried employee the rate is the whole period's pay, which is why the time below is
    // 1. Hourly rates have up to four decimals, so products seldom fall on whole cents.
    e.RegularRate = e.Salaried ? Amount(300, 25000) : Amount(7.25, 120, Below(5));
    e.OverTimeRate = Chance(50) ? e.RegularRate * 1.5 : 0;
    e.OtherRate = Chance(20) ? Amount(5, 60, 3) : 0;
    e.RegularTime = e.Salaried ? 1 : Amount(0, 90, Below(3));
    e.OverTime = Chance(30) ? Amount(0, 20, 2) : 0;
    e.OtherTime = Chance(10) ? Amount(0, 10, 2) : 0;
    e.HolidayTime = Chance(10) ? 8 : 0;
    e.VacationTime = Chance(10) ? Amount(0, 40, 1) : 0;
    e.SickTime = Chance(10) ? Amount(0, 16, 1) : 0;
    double* const percents[] = {&e.Plan401kPct, &e.Plan403bPct, &e.Plan408k6Pct, &e.Plan457bPct, &e.IRASimplePct};
    // At most one deferral plan per employee gets a percentage.
    if (Chance(40)) *percents[Below(5)] = Amount(0, 15, 1);
    e.GTLIAutoCalc = Chance(15);
    e.GTLIFaceAmt = Amount(0, 300000, 0);
    e.DateOfBirth = QStringLiteral("06/15/%1").arg(1940 + Below(60));
    e.RDepCareBen = Chance(10) ? Amount(0, 200) : 0;
    e.RFringeBen = Chance(10) ? Amount(0, 200) : 0;
    e.RGTLIAmount = Chance(10) ? Amount(0, 20) : 0;
    e.RHealthIns = Chance(30) ? Amount(0, 300) : 0;
    e.RNonQualPlan = Chance(10) ? Amount(0, 300) : 0;
    for (double* recurring : {&e.RUserPay1, &e.RUserPay3, &e.RUserDeduct1, &e.RUserDeduct4, &e.RUserLib2})
      *recurring = Chance(40) ? Amount(0, 500) : 0;
    e.Tips[colCurrent] = Chance(10) ? Amount(0, 300) : 0;
    e.Bonus[colCurrent] = Chance(10) ? Amount(0, 2000) : 0;
    e.TPSPTaxable[colCurrent] = Chance(5) ? Amount(0, 300) : 0;
    for (AmountItem* toDate : {&e.FedEarnings, &e.FICAEarnings, &e.MedEarnings, &e.FUTAEarnings, &e.UnempEarning,
                               &e.DisbEarnings, &e.UICompWages, &e.DICompWages, &e.StateEarning, &e.GrossWages})
      (*toDate)[colYearToDate] = Wages();
    for (AmountItem* toDate : {&e.FICATax, &e.MedicareTax, &e.UnempTax, &e.DisbTax, &e.Plan401k, &e.GTLIAmount})
      (*toDate)[colYearToDate] = Amount(0, 9000);
    for (int k = 0; k < 15; ++k) {
      // 999999.99 is far above the amounts drawn here and so acts as no limit.
      e.UserMaxAmt[k] = Chance(30) ? Amount(0, 3000) : 999999.99;
      if (Chance(15)) {
        e.UserAction[k] = std::uint8_t(1 + Below(7));
        e.UserAmount[k] = Amount(0, 20, 2);
      }
      // The flag arrays are shorter than the fifteen user fields, so the index is checked before
      // they are touched.
      if (k < 10) e.UserTaxExemp[k] = Chance(10);
      if (k < 5) {
        e.UserCafePlan[k] = Chance(10);
        e.UserTaxDefr[k] = Chance(10);
      }
    }
  }

  static constexpr int Cities = 4;

private:
  // The fixed seed repeats the same sequence on each run, so an employee number in a failure
  // message can be found again. A draw added anywhere above shifts the data of those after it.
  std::mt19937_64 Random{2021};
};

// The driver ends its passes of the user fields once one changes nothing; over thousands of
// generated employees it gives, byte for byte, what all five passes give. Each pair of runs
// starts from the same table records, another employee's (so the first chain sees them).
TEST_F(EmployeeTablesTest, TheDriverGivesWhatAllFivePassesGive) {
  Generator generate;
  std::vector<StateTaxData> states;
  for (int n = 1; n <= StateCount; ++n) states.push_back(generate.State(n));
  std::vector<CityTaxData> cities;
  for (int n = 1; n <= Generator::Cities; ++n) cities.push_back(generate.City(n));
  // SetUp has already opened the small files; the sets must be closed before the same file names
  // are written with the generated tables.
  Module->RSState->CloseRecSet();
  Module->RSCity->CloseRecSet();
  Open(*Module->RSState, StateRec, "QUILLEX.ST", states);
  Open(*Module->RSCity, CityRec, "QUILLEX.CIT", cities);
  // The plain form to measure against: the same three steps, with the passes of the user fields
  // always run five times.
  const auto allFivePasses = [] {
    ApplyRecurringEntries();
    RunTaxChain();
    for (int pass = 0; pass < 5; ++pass) ApplyUserFieldActions();
  };
  // The record is over 43000 bytes long, so the two copies are kept off the stack.
  auto employee = std::make_unique<EmployeeData>(), expected = std::make_unique<EmployeeData>();
  int differing = 0, withActions = 0;
  // The loop gives up after five differing employees, which is enough to find a cause without
  // flooding the output.
  for (int i = 0; i < 3000 && differing < 5; ++i) {
    generate.Company(CompanyRec);
    generate.Employee(*employee);
    withActions += std::ranges::any_of(employee->UserAction, [](std::uint8_t a) { return a != 0; }) ? 1 : 0;
    const int state = 1 + generate.Below(StateCount), city = 1 + generate.Below(Generator::Cities);
    // Both runs must start alike. The first changes the employee record and may load other table
    // records, so tables and employee are put back before each of them.
    const auto run = [&](const std::function<void()>& calculate) {
      for (auto [set, n] : {std::pair{Module->RSState, state}, std::pair{Module->RSCity, city}}) {
        set->SetCurrentRecord(n);
        set->GetRec();
      }
      EmployeeRec = *employee;
      calculate();
    };
    run(allFivePasses);
    *expected = EmployeeRec;
    run(CalculatePayroll);
    // The bytes are compared, not the fields, so differences outside the amount groups count as
    // well, and so does a 0 against a -0.
    if (std::memcmp(&EmployeeRec, expected.get(), sizeof EmployeeRec) != 0) {
      ++differing;
      // This names the groups whose period amounts differ. A difference in another column or field
      // appears only in the count checked at the end.
      for (int g = 0; g < NumAmountGroups; ++g)
        EXPECT_EQ(EmployeeRec.AmountGroup(g)[Cur], expected->AmountGroup(g)[Cur])
            << "employee " << i << ", " << AmountGroupName(g);
    }
  }
  EXPECT_EQ(differing, 0);
  // With fifteen fields at 15 % each, about 91 % of the employees have an action, so the limit of
  // 300 fails only if the generator stops producing them.
  EXPECT_GT(withActions, 300); // the user fields' passes were exercised
}

TEST_F(EmployeeTablesTest, ARecordNumberOutsideTheFilesTaxesWithAZeroTableAndKeepsTheBuffers) {
  EmployeeData& e = EmployeeRec;
  Module->RSState->SetCurrentRecord(1);
  // Real records are loaded first so that the buffers hold known contents that an overwrite would
  // change.
  Module->RSState->GetRec();
  Module->RSCity->SetCurrentRecord(2);
  Module->RSCity->GetRec();
  const StateTaxData stateBefore = StateRec;
  const CityTaxData cityBefore = CityRec;
  e.Frequency = 4;
  e.StateRecNum = NewJersey; // the state file holds 3: no New Jersey maxima either
  // The amounts to date reveal a wrong maximum: a zero rate taken as a maximum of 0 would give
  // back 50, and New Jersey's 153.85 would add 103.85. The expected result is 0.
  e.UnempTax[Ytd] = 50;
  e.DisbTax[Ytd] = 50;
  e.CityRecNum = 0;
  e.RegularRate = 617;
  e.RegularTime = 1;
  // A zero table yields no tax, yet the additions are still collected, so they alone make up the
  // expected 1.5 and 2.5.
  e.StAddTax = 1.5;
  e.CityAddTax = 2.5;
  CalculatePayroll();
  EXPECT_EQ(std::memcmp(&StateRec, &stateBefore, sizeof StateRec), 0);
  EXPECT_EQ(std::memcmp(&CityRec, &cityBefore, sizeof CityRec), 0);
  EXPECT_EQ(e.StateTax[Cur], 1.5);
  EXPECT_EQ(e.CityTax[Cur], 2.5);
  EXPECT_EQ(e.UnempTax[Cur], 0);
  EXPECT_EQ(e.DisbTax[Cur], 0);
}

} // namespace
} // namespace qx
