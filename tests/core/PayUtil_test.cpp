// Routines over the open client: the employee walk and its counts, whether an employee may
// be paid, the company and check setups, the browse-mode refusal, derived totals, the two
// calculation helpers, state names and the file password.

#include "core/PayUtil.h"

#include "common/PWDlg.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qx {
namespace {

// Test cases print as their names.
template <class Case>
  requires requires(const Case& c) { c.Name; }
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case structs. The constraint keeps it away from types that have no Name member, which keep
// their default printing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}
// Passed as the last argument of the INSTANTIATE macros below. GoogleTest puts the result into the
// test name, so each Name must be unique within its suite and hold only letters, digits or
// underscores.
const auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

// Value-initialisation leaves the other fields at zero or blank, so a test sees only the amounts
// it sets itself.
EmployeeData Employee(int number) {
  EmployeeData e{};
  e.EmployeeNum = number;
  return e;
}

// A client of five employees in a temporary folder, employee 3 current.
class ClientTest : public testing::Test {
public:
  // The global state is reset first, then the file is written, and only then is it opened. Tests
  // that change a global record buffer therefore don't affect one another.
  void SetUp() override {
    test::ResetProgramState();
    std::vector<EmployeeData> staff;
    // Employee n is stored as record n, which lets the tests compare CurrentRecord() and
    // EmployeeNum with the same number.
    for (int n = 1; n <= 5; ++n) staff.push_back(Employee(n));
    // Array index 0 is column 1 and index 3 is column 4. Together the five records give four
    // processed employees (1, 2, 3 and 5) and two with a rate (1 and 4). Changing an amount here
    // means working out the expected counts again.
    staff[0].GrossWages[0] = 100; // processed, gross in column 1, with a rate
    staff[0].RegularRate = 10;
    staff[1].NetPay[0] = 80; // processed by net pay alone; gross year-to-date
    staff[1].GrossWages[3] = 500;
    staff[2].TPSPGross[0] = 60; // processed by third-party sick pay; gross month- and quarter-to-date
    staff[2].GrossWages[1] = 50;
    staff[2].GrossWages[2] = 50;
    staff[3].RegularRate = 12.5; // a rate only
    staff[4].GrossWages[0] = -0.01; // a negative gross counts too
    test::WriteClient(EmployeeFile, CompanyData{}, staff);
    Client.emplace(EmployeeFile);
    // Starting in the middle of the file matters: a walk that simply stopped at the first or last
    // record would not end up at 3 by accident.
    Employees().SetCurrentRecord(3);
    Employees().GetRec();
  }
  // Reaches through the optional, so it may be called only while Client holds a value, not between
  // reset() and emplace().
  TRecordSet& Employees() { return *Client->Module.RSEmployee; }

  // The order of these members matters. EmployeeFile is built from Dir, and since members are
  // destroyed in reverse order, Client is gone before the folder that holds its files is removed.
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
};

TEST_F(ClientTest, OneWalkCountsEverythingAndReturnsToTheCurrentEmployee) {
  EmployeeRec.RegularRate = 99; // not posted: the walk reads the stored record back
  const EmployeeCounts counts = CountEmployees();
  EXPECT_EQ(counts.Processed, 4);
  EXPECT_EQ(counts.WithPayRate, 2);
  // Column 1 counts employees 1 and 5, the latter through its -0.01. Columns 2 and 3 count
  // employee 3, and column 4 counts employee 2.
  EXPECT_EQ(counts.WithGross, (std::array<int, 4>{2, 1, 1, 1}));
  EXPECT_EQ(NumEmployees, 5);
  EXPECT_EQ(Employees().CurrentRecord(), 3);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 3);
  // Employee 3 was stored without a rate, so 0 proves that the 99 in the buffer was replaced by a
  // fresh read and not kept or written to the file.
  EXPECT_EQ(EmployeeRec.RegularRate, 0);

  // The single counts must agree with the combined walk above. CountEmployeesWithGross takes the
  // column numbered from 1, so 4 here corresponds to WithGross[3].
  EXPECT_EQ(CountProcessedEmployees(), 4);
  EXPECT_EQ(CountEmployeesWithPayRate(), 2);
  EXPECT_EQ(CountEmployeesWithGross(1), 2);
  EXPECT_EQ(CountEmployeesWithGross(4), 1);
  EXPECT_EQ(EmployeeCount(), 5);
  EXPECT_EQ(EmployeeFileRecordCount(), 5);
}

TEST_F(ClientTest, AWalkThatFailsStillReturnsToTheCurrentEmployee) {
  std::vector<int> seen;
  // The exception leaves the callback in the middle of the walk. ForEachEmployee has to restore
  // the position while it unwinds and still let the same exception type reach the caller.
  EXPECT_THROW(ForEachEmployee([&] {
                 seen.push_back(EmployeeRec.EmployeeNum);
                 if (EmployeeRec.EmployeeNum == 4) throw ERecordSetException("read failed");
               }),
               ERecordSetException);
  // Shows that the walk goes in record order from the first record and that employee 5 is not
  // visited after the failure.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Employees().CurrentRecord(), 3);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 3);
}

TEST_F(ClientTest, WithoutAnOpenClientNothingIsCounted) {
  // Only the employee record set is closed; the Client object stays alive, so Employees() can
  // still be used. The buffer is filled after the close, so a callback run even once without a
  // file would show up as a processed employee.
  Employees().CloseRecSet();
  EmployeeRec.GrossWages[0] = 100; // a stale buffer is not counted
  const EmployeeCounts counts = CountEmployees();
  EXPECT_EQ(counts.Processed, 0);
  EXPECT_EQ(counts.WithGross, (std::array<int, 4>{}));
  EXPECT_EQ(EmployeeFileRecordCount(), 0);
}

TEST_F(ClientTest, PayCycleCommandsAreRefusedOnlyOnABrowseOnlyClient) {
  EXPECT_NO_THROW(CheckNotBrowseMode());
  // The fixture's own client must let go of the file before otherCopy can take it. Reopening while
  // otherCopy still denies writing is what makes the new client browse-only.
  Client.reset();
  SharedFile otherCopy; // holds the file as another running copy of the program does
  ASSERT_TRUE(otherCopy.Open(EmployeeFile, FileAccess::ReadWrite, FileSharing::DenyWrite));
  Client.emplace(EmployeeFile);
  // Makes sure the setup worked before the refusal is tested; otherwise a missing exception could
  // not be told from a client that was opened normally.
  ASSERT_TRUE(Employees().BrowseOnly());
  // A try block is used instead of EXPECT_THROW because the message text is checked too.
  // ADD_FAILURE covers the path on which nothing is thrown.
  try {
    CheckNotBrowseMode();
    ADD_FAILURE() << "not refused";
  } catch (const ERecordSetException& e) {
    EXPECT_EQ(e.message(), "Function is not executable in browse mode.");
  }
}

// ---- May the employee be paid -------------------------------------------------------------

struct SelectableCase {
  const char* Name;
  // Changes a company and an employee that are payable as they stand, so each case spells out just
  // the fields its rule depends on.
  std::function<void(CompanyData&, EmployeeData&)> Setup;
  SelectableResult Result;
  QString Reason; // the message's second line
};

class EmployeeSelectable : public testing::TestWithParam<SelectableCase> {};

// Each case is checked twice: with false the result comes back silently, with true the same result
// also puts up one message box, unless the employee can be paid.
TEST_P(EmployeeSelectable, FirstRuleThatHoldsDecidesAndIsShown) {
  const SelectableCase& c = GetParam();
  test::ResetProgramState();
  // The pay period against which the dates in the cases are measured: fourteen days, from 03/01 to
  // 03/14.
  CompanyRec.PayDateFrom = "03/01/2021";
  CompanyRec.PayDateTo = "03/14/2021";
  // The trailing blanks are deliberate: the expected message has a single space after the name, so
  // the name must be trimmed before it is shown.
  EmployeeRec.EmpFullName = "Jane Q Public   ";
  EmployeeRec.Frequency = 1;
  c.Setup(CompanyRec, EmployeeRec);
  TestDriver driver;
  EXPECT_EQ(CheckEmployeeSelectable(false), c.Result);
  // The box list is still empty after the silent call, so the single box expected further down can
  // come only from the second call.
  EXPECT_TRUE(driver.Boxes.empty());
  EXPECT_EQ(CheckEmployeeSelectable(true), c.Result);
  if (c.Result == srSelectable) {
    EXPECT_TRUE(driver.Boxes.empty());
    return;
  }
  // An ASSERT, because the lines after it index Boxes[0] and must not run on an empty list.
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_EQ(driver.Boxes[0].Text, "Jane Q Public cannot be selected.\r" + c.Reason);
  EXPECT_EQ(driver.Boxes[0].Caption, "Quillex 2021");
  EXPECT_EQ(driver.Boxes[0].Flags, MB_ICONSTOP);
}

// Dates are MM/DD/YYYY text, as in the records; an empty second date stands for a suspension
// without an end.
void Suspend(EmployeeData& e, const char* from, const char* to) {
  e.DateSuspend = from;
  e.DateSuspEnds = to;
}

// A suspension blocks payment only if it covers the whole period, so 03/05 to 03/31 leaves the
// first four days payable and 01/01 to 03/13 leaves 03/14. Without an end date it does not block.
// A resignation blocks only when dated before the first day: 02/28 is refused, 03/01 is not.
INSTANTIATE_TEST_SUITE_P(
    Rules, EmployeeSelectable,
    testing::Values(
        SelectableCase{"Payable", [](CompanyData&, EmployeeData&) {}, srSelectable, ""},
        SelectableCase{"SuspendedAllYear",
                       [](CompanyData&, EmployeeData& e) { Suspend(e, "01/01/2021", "12/31/2021"); }, srSuspended,
                       "This employee is suspended from 01/01/2021 to 12/31/2021"},
        SelectableCase{"SuspendedForExactlyThePeriod",
                       [](CompanyData&, EmployeeData& e) { Suspend(e, "03/01/2021", "03/14/2021"); }, srSuspended,
                       "This employee is suspended from 03/01/2021 to 03/14/2021"},
        SelectableCase{"SuspendedForPartOfThePeriod",
                       [](CompanyData&, EmployeeData& e) { Suspend(e, "03/05/2021", "03/31/2021"); }, srSelectable, ""},
        SelectableCase{"SuspensionEndingTheDayBeforeTheLast",
                       [](CompanyData&, EmployeeData& e) { Suspend(e, "01/01/2021", "03/13/2021"); }, srSelectable, ""},
        SelectableCase{"SuspensionWithoutEnd", [](CompanyData&, EmployeeData& e) { Suspend(e, "01/01/2021", ""); },
                       srSelectable, ""},
        SelectableCase{"ResignedOnTheFirstDay", [](CompanyData&, EmployeeData& e) { e.DateResigned = "03/01/2021"; },
                       srSelectable, ""},
        SelectableCase{"ResignedTheDayBefore", [](CompanyData&, EmployeeData& e) { e.DateResigned = "02/28/2021"; },
                       srResigned, "This employee has been terminated or resigned on 02/28/2021"},
        SelectableCase{"Deceased", [](CompanyData&, EmployeeData& e) { e.Deceased = true; }, srDeceased,
                       "This employee is deceased."},
        SelectableCase{"DeceasedAndSuspended",
                       [](CompanyData&, EmployeeData& e) {
                         // Both rules hold here and the suspension is the one reported, so it must
                         // be tested before the death.
                         e.Deceased = true;
                         Suspend(e, "01/01/2021", "12/31/2021");
                       },
                       srSuspended, "This employee is suspended from 01/01/2021 to 12/31/2021"},
        SelectableCase{"ResignedAndDeceased",
                       [](CompanyData&, EmployeeData& e) {
                         // The resignation wins over the death in the same way; swapping those two
                         // tests would change the message the user sees.
                         e.Deceased = true;
                         e.DateResigned = "01/15/2021";
                       },
                       srResigned, "This employee has been terminated or resigned on 01/15/2021"},
        SelectableCase{"AllFrequenciesProcessed",
                       [](CompanyData& c, EmployeeData& e) {
                         // A filter of 0 lets every frequency through, so an employee with
                         // frequency 4 passes although 4 differs from 0.
                         c.PayFrequencyFilter = 0;
                         e.Frequency = 4;
                       },
                       srSelectable, ""},
        SelectableCase{"SameFrequency",
                       [](CompanyData& c, EmployeeData& e) {
                         // A filter other than 0 must equal the employee's frequency. The
                         // OtherFrequency case keeps the default frequency of 1 against the same
                         // filter of 2 and is refused.
                         c.PayFrequencyFilter = 2;
                         e.Frequency = 2;
                       },
                       srSelectable, ""},
        SelectableCase{"OtherFrequency", [](CompanyData& c, EmployeeData&) { c.PayFrequencyFilter = 2; },
                       srWrongFrequency,
                       "This employee's payroll frequency is not consistent with\rthe current payroll frequency that "
                       "is being processed."}),
    CaseName);

// ---- Company and check setup --------------------------------------------------------------

struct SetupCase {
  // Shared by the company suite and the check suite. Change is applied to a setup that is already
  // complete, so a false result can be traced to that one change.
  const char* Name;
  std::function<void(CompanyData&)> Change;
  bool Complete;
};

constexpr int NewJersey = 32; // index of "NJ" in StateCodes

void CompleteCompany(CompanyData& c) {
  // ValidCompany is given 33, one more than the index of 32 with which StateID and the rate arrays
  // are addressed below.
  c = test::ValidCompany(NewJersey + 1);
  // Filled in beforehand so that the designee cases need only switch Designee on and spoil one
  // field.
  c.DesigneeName = "Pat Doe"; // used only with Designee set
  c.DesigneePhone = "609-555-9876";
  c.DesigneePIN = "12345";
}

class CompanySetup : public testing::TestWithParam<SetupCase> {};

TEST_P(CompanySetup, IsCompleteWithoutAnyFault) {
  test::ResetProgramState();
  CompleteCompany(CompanyRec);
  GetParam().Change(CompanyRec);
  EXPECT_EQ(IsCompanySetupComplete(), GetParam().Complete);
}

// The formats matter, not just the presence of a value: a four-digit zip code, and a phone number
// or employer ID without its dashes, make the setup incomplete. A name made up only of blanks
// counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, CompanySetup,
    testing::Values(
        SetupCase{"Complete", [](CompanyData&) {}, true},
        SetupCase{"NameBlank", [](CompanyData& c) { c.Name = "   "; }, false},
        SetupCase{"AddressBlank", [](CompanyData& c) { c.Address = ""; }, false},
        SetupCase{"CityBlank", [](CompanyData& c) { c.City = ""; }, false},
        SetupCase{"StateBlank", [](CompanyData& c) { c.State = ""; }, false},
        SetupCase{"ZipInvalid", [](CompanyData& c) { c.ZipCode = "0860"; }, false},
        SetupCase{"PhoneInvalid", [](CompanyData& c) { c.PhoneNumber = "6095551234"; }, false},
        SetupCase{"EmployerIDInvalid", [](CompanyData& c) { c.FederalID = "223456789"; }, false},
        SetupCase{"FourCharIDBlank", [](CompanyData& c) { c.FourCharID = ""; }, false},
        SetupCase{"DirectDepositWithoutAccount", [](CompanyData& c) { c.DirDeposit = true; }, false},
        SetupCase{"DirectDepositWithAccount",
                  [](CompanyData& c) {
                    // An account is required only with direct deposit: the flag alone makes the
                    // setup incomplete, and adding an AccountID completes it again.
                    c.DirDeposit = true;
                    c.AccountID = "001";
                  },
                  true},
        SetupCase{"DesigneeComplete", [](CompanyData& c) { c.Designee = true; }, true},
        SetupCase{"DesigneeWithoutName",
                  [](CompanyData& c) {
                    c.Designee = true;
                    c.DesigneeName = "";
                  },
                  false},
        SetupCase{"DesigneePhoneInvalid",
                  [](CompanyData& c) {
                    c.Designee = true;
                    c.DesigneePhone = "555-9876";
                  },
                  false},
        SetupCase{"DesigneePINShort",
                  [](CompanyData& c) {
                    // Four digits are refused, while the five from CompleteCompany are accepted in
                    // the DesigneeComplete case.
                    c.Designee = true;
                    c.DesigneePIN = "1234";
                  },
                  false},
        SetupCase{"NoDesigneeIgnoresItsFields",
                  [](CompanyData& c) {
                    // With Designee off, the same blank name and PIN that would otherwise count
                    // against the company are ignored.
                    c.DesigneeName = "";
                    c.DesigneePIN = "";
                  },
                  true},
        SetupCase{"UnemploymentRateWithoutStateID", [](CompanyData& c) { c.StateID[NewJersey] = ""; }, false},
        SetupCase{"DisabilityRateWithoutStateID",
                  [](CompanyData& c) {
                    // The unemployment rate has to be cleared, because on its own it already
                    // demands a state ID, as the case before this one shows. That leaves the
                    // disability rate of 0.5 as the only reason for the refusal.
                    c.UnempTaxRate[NewJersey] = 0;
                    c.DisbTaxRate[NewJersey] = 0.5;
                    c.StateID[NewJersey] = "";
                  },
                  false},
        SetupCase{"NoStateRatesNoStateID",
                  [](CompanyData& c) {
                    // With no rate left for the company's state, the missing state ID no longer
                    // matters.
                    c.UnempTaxRate[NewJersey] = 0;
                    c.StateID[NewJersey] = "";
                  },
                  true},
        SetupCase{"AnotherStatesRateIsNotTheCompanys",
                  [](CompanyData& c) {
                    c.UnempTaxRate[NewJersey] = 0;
                    c.StateID[NewJersey] = "";
                    // Puts a rate on the neighbouring entry, index 33. Only the entry of the
                    // company's own state may be looked at, so the setup stays complete.
                    c.UnempTaxRate[NewJersey + 1] = 2.0;
                  },
                  true}),
    CaseName);

class CheckPrintSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(CheckPrintSetup, NeedsTheBodyPositionsAndTheStubWhenPrinted) {
  test::ResetProgramState();
  CompanyData& c = CompanyRec;
  // Sets both positions of four items to a nonzero value, since 0 means unset. The address lines
  // and the stub are left alone, so the first case shows that they are not required.
  for (double* position : {&c.vpFullName, &c.hpFullName, &c.vpCheckDate, &c.hpCheckDate, &c.vpAmount, &c.hpAmount,
                           &c.vpAmountText, &c.hpAmountText})
    *position = 1.25;
  GetParam().Change(c);
  EXPECT_EQ(IsCheckPrintSetupComplete(), GetParam().Complete);
}

// One missing position of a pair is enough to fail: the payee case clears only the vp field, the
// amount in words only the hp field.
INSTANTIATE_TEST_SUITE_P(Positions, CheckPrintSetup,
                         testing::Values(SetupCase{"BodyWithoutAddressLines", [](CompanyData&) {}, true},
                                         SetupCase{"PayeeUnset", [](CompanyData& c) { c.vpFullName = 0; }, false},
                                         SetupCase{"AmountInWordsUnset", [](CompanyData& c) { c.hpAmountText = 0; },
                                                   false},
                                         SetupCase{"StubWithoutPosition", [](CompanyData& c) { c.PrintStub = true; },
                                                   false},
                                         SetupCase{"StubWithPosition",
                                                   [](CompanyData& c) {
                                                     // The stub positions count only when PrintStub is
                                                     // set. The flag alone fails, and both positions
                                                     // together with it pass.
                                                     c.PrintStub = true;
                                                     c.vpCheckStub = c.hpCheckStub = 4;
                                                   },
                                                   true}),
                         CaseName);

// ---- Derived totals -----------------------------------------------------------------------

using Item = AmountItem EmployeeData::*;

// Each column c holds (c + 1) times these amounts; the excluded items are large enough that
// counting one of them would show in every sum.
const std::pair<Item, double> Amounts[] = {
    {&EmployeeData::Wages, 1000},        {&EmployeeData::VacationPay, 100},   {&EmployeeData::SickPay, 10},
    {&EmployeeData::OverTimePay, 1},     {&EmployeeData::HolidayPay, 2},      {&EmployeeData::OtherTimePay, 3},
    {&EmployeeData::Bonus, 4},           {&EmployeeData::Tips, 20},           {&EmployeeData::DepCareBen, 5},
    {&EmployeeData::FringeBen, 6},       {&EmployeeData::UserPay1, 30},       {&EmployeeData::UserPay2, 31},
    {&EmployeeData::UserPay3, 32},       {&EmployeeData::UserPay4, 33},       {&EmployeeData::UserPay5, 34},
    {&EmployeeData::GTLIAmount, 70000},  {&EmployeeData::Plan401k, 11},       {&EmployeeData::Plan403b, 12},
    {&EmployeeData::Plan408k6, 13},      {&EmployeeData::Plan457b, 14},       {&EmployeeData::IRASimple, 15},
    {&EmployeeData::NonQualPlan, 16},    {&EmployeeData::FICATax, 40},        {&EmployeeData::FederalTax, 50},
    {&EmployeeData::MedicareTax, 60},    {&EmployeeData::StateTax, 70},       {&EmployeeData::CityTax, 80},
    {&EmployeeData::UnempTax, 90},       {&EmployeeData::DisbTax, 91},        {&EmployeeData::HealthIns, 92},
    {&EmployeeData::UserDeduct1, 1},     {&EmployeeData::UserDeduct2, 2},     {&EmployeeData::UserDeduct3, 3},
    {&EmployeeData::UserDeduct4, 4},     {&EmployeeData::UserDeduct5, 5},     {&EmployeeData::TPSPFICATax, 90000},
    {&EmployeeData::AddMedicareTax, 90000}, {&EmployeeData::TPSPMedicareTax, 90000}, {&EmployeeData::FICALib, 7},
    {&EmployeeData::MedicareLib, 8},     {&EmployeeData::FUTALib, 9},         {&EmployeeData::UnempLib, 10},
    {&EmployeeData::DisbLib, 11},        {&EmployeeData::UserLib1, 100},      {&EmployeeData::UserLib2, 101},
    {&EmployeeData::UserLib3, 102},      {&EmployeeData::UserLib4, 103},      {&EmployeeData::UserLib5, 104}};

// Gross for column 1 is the pay items from Wages to UserPay5, which add up to 1311; GTLIAmount
// stays out. Without the 20 of tips it is 1291.
struct TotalsCase {
  const char* Name;
  int FirstColumn;
  bool IncludeTips;
  double Gross; // in column 1; the others are multiples
};

class EmployeeTotals : public testing::TestWithParam<TotalsCase> {};

TEST_P(EmployeeTotals, AreRecomputedFromTheFirstColumnOn) {
  const TotalsCase& t = GetParam();
  test::ResetProgramState();
  CompanyRec.IncludeTips = t.IncludeTips;
  EmployeeData& e = EmployeeRec;
  // Fills all four columns, including those before FirstColumn, so a column that should be left
  // alone has amounts from which a total could wrongly be computed.
  for (const auto& [item, amount] : Amounts)
    for (std::size_t c = 0; c < 4; ++c) (e.*item)[c] = amount * double(c + 1);
  const Item derived[] = {&EmployeeData::GrossWages, &EmployeeData::PensionPlans, &EmployeeData::TotalDeduct,
                          &EmployeeData::NetPay, &EmployeeData::TotalLib};
  // A marker that no recomputed total can equal, so an untouched column can be told from one that
  // was calculated.
  for (const Item item : derived) (e.*item).fill(-1);

  RecalcEmployeeTotals(t.FirstColumn);

  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE("column " + std::to_string(c + 1));
    // FirstColumn counts from 1 while c counts from 0. With FirstColumn 2, column 1 must keep its
    // markers and columns 2 to 4 are recomputed.
    if (int(c) + 1 < t.FirstColumn) {
      for (const Item item : derived) EXPECT_EQ((e.*item)[c], -1);
      continue;
    }
    const double k = double(c + 1);
    EXPECT_EQ(e.GrossWages[c], t.Gross * k);
    // The six plans, 11 to 16, add up to 81, and that sum is also part of the deductions. In
    // column 1 these are 481 of taxes, 92 of health insurance, 15 of user deductions and 81 of
    // plans, together 669. Net pay is then 1311 - 669 = 642 with tips and 622 without.
    EXPECT_EQ(e.PensionPlans[c], 81 * k);
    EXPECT_EQ(e.TotalDeduct[c], 669 * k);
    EXPECT_EQ(e.NetPay[c], (t.Gross - 669) * k);
    // The five fixed liabilities come to 45 and the five user liabilities to 510. Every amount is
    // a whole number, so the exact comparisons are not upset by rounding.
    EXPECT_EQ(e.TotalLib[c], 555 * k);
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, EmployeeTotals,
                         testing::Values(TotalsCase{"PostingWithTips", 1, true, 1311},
                                         TotalsCase{"ToDateWithoutTips", 2, false, 1291}),
                         CaseName);

// ---- Calculation helpers ------------------------------------------------------------------

TEST(TaxableUnderWageBase, IsTheCurrentAmountUpToTheBase) {
  // The taxable part is the current amount, not below 0, limited to the room left under the base.
  // With 9800 of 10000 used, 500 is cut to 200. The year to date is rounded to cents before the
  // room is taken, so 25999.996 already counts as 26000.00 and leaves nothing.
  struct {
    double Current, YearToDate, Base, Taxable;
  } const cases[] = {
      {500, 9800, 10000, 200}, // crosses the base
      {500, 10000, 10000, 0},  // base already reached
      {500, 12000, 10000, 0},  // beyond it
      {500, 9500, 10000, 500}, // reaches it exactly
      {500, 0, 10000, 500},    // far below
      {-100, 0, 10000, 0},     // a negative amount is never taxable
      // Fractions of a cent: the room left is whole cents, and the part kept brings the year to
      // the base in whole cents.
      {276.265, 26000, 26000, 0},            // already at the base
      {2231.675, 17391.34, 19500, 2108.66},  // 13127.50 at 17 %
      {865.035, 6292.10, 7000, 707.90},      // 920.25 less a 6 % deferral
      {1000, 6292.105, 7000, 707.90},        // 6292.10499999999956 in binary: 6292.10
      {0.004, 25999.995, 26000, 0.004},      // 25999.99: a cent of room, which 0.004 stays within
      {0.005, 25999.996, 26000, 0},          // 26000.00: the base already reached
      // Damaged amounts neither overflow nor pay more than the base.
      {1e111, 0, 10000, 10000},
      {std::numeric_limits<double>::infinity(), 0, 10000, 10000},
      {500, -1e111, 10000, 500},
      {-1e111, 1e111, -1e111, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 10000, 0},
      {500, std::numeric_limits<double>::quiet_NaN(), 10000, 500},
  };
  // Compared exactly, so a result must be the very double nearest to the expected cents. A NaN
  // result could not pass either, since NaN equals nothing: a NaN current amount must give 0, and
  // a NaN year to date must count as nothing earned so far.
  for (const auto& c : cases)
    EXPECT_EQ(TaxableUnderWageBase(c.Current, c.YearToDate, c.Base), c.Taxable)
        << c.Current << " with " << c.YearToDate << " of " << c.Base;
}

// Read from the bytes, a stored date and a blank text are what the text rules make of the
// text the field holds, whatever its bytes and length byte.
TEST(StoredFields, ReadFromTheirBytesAsTheirTextReads) {
  // Takes the bytes and the length separately so that they can contradict each other: ten bytes
  // with a length of 9 cut off the last digit, and a length of 200 goes beyond the ten the field
  // can hold.
  const auto stored = [](std::string_view bytes, int length) {
    ShortString<10> field{};
    // The copy is limited to the field's ten bytes. Shorter input leaves zero bytes behind it,
    // because the field starts out value-initialised.
    std::memcpy(field.Data, bytes.data(), std::min<std::size_t>(bytes.size(), 10));
    field.Len = std::uint8_t(length);
    return field;
  };
  // The literal with \x9f is split in two because a hex escape takes in every hex digit that
  // follows, so the 0 after it would otherwise become part of the escape.
  const struct {
    std::string_view Bytes;
    int Length;
  } cases[] = {
      {"04/12/1970", 10}, {"02/29/2020", 10}, {"02/29/2021", 10}, {"13/01/2021", 10}, {"00/10/2021", 10},
      {"12/31/0000", 10}, {"4/12/1970 ", 10}, {"04/12/197", 9},   {"04/12/1970", 9},  {"04/12/1970", 200},
      {"04-12-1970", 10}, {"  /  /    ", 10}, {"", 0},            {"0a/12/1970", 10}, {"04/12/19\x9f" "0", 10},
      {"\t \x1f", 3},      {"\x80", 1},        {"\xa0", 1},         {"  A", 3},          {"   ", 200},
  };
  for (const auto& c : cases) {
    const ShortString<10> field = stored(c.Bytes, c.Length);
    int month = 0, day = 0, year = 0;
    SplitDateText(field.Get(), month, day, year);
    const QDate date = StoredDate(field);
    // No expected values are listed: the routines that read the bytes are held against those that
    // read the text. A change to the rules on one side must be made on the other as well.
    EXPECT_EQ(date.isValid(), IsValidDateText(field.Get())) << c.Bytes;
    // An invalid QDate reports 0 for year, month and day, so SplitDateText must yield three zeros
    // for text that is not a date, not the parts it managed to read.
    EXPECT_EQ(date.year(), year) << c.Bytes;
    EXPECT_EQ(date.month(), month) << c.Bytes;
    EXPECT_EQ(date.day(), day) << c.Bytes;
    EXPECT_EQ(field.IsBlank(), IsBlankText(field.Get())) << c.Bytes;
  }
}

TEST(FirstDeferralPlan, IsTheFirstPlanWithAYearToDateDeferral) {
  // Plan is the number expected back, 0 for none. The order is fixed by the plans and not by the
  // list: with plans 5 and 3 both set, 3 is the answer. An amount of 0.004 rounds to no cents and
  // is passed over, so plan 4 is found.
  struct {
    const char* Name;
    std::vector<std::pair<Item, double>> YearToDate;
    int Plan;
  } const cases[] = {
      {"None", {}, 0},
      {"OnlyANonQualifiedPlan", {{&EmployeeData::NonQualPlan, 500}}, 0},
      {"Plan403b", {{&EmployeeData::Plan403b, 10}}, 2},
      {"BelowHalfACentIsNone", {{&EmployeeData::Plan401k, 0.004}, {&EmployeeData::Plan457b, 10}}, 4},
      {"FirstOfSeveral", {{&EmployeeData::IRASimple, 1}, {&EmployeeData::Plan408k6, 1}}, 3},
      {"SimpleIRA", {{&EmployeeData::IRASimple, 0.01}}, 5},
  };
  for (const auto& c : cases) {
    test::ResetProgramState();
    EmployeeRec.Plan401k[0] = 100; // the current column never counts
    // Index 3 is the year-to-date column, the only one the search may look at.
    for (const auto& [item, amount] : c.YearToDate) (EmployeeRec.*item)[3] = amount;
    // Starts at a value that is never a result, so the test notices if the output is left unset
    // when no plan is found.
    int plan = -1;
    EXPECT_EQ(FirstDeferralPlan(plan), c.Plan != 0) << c.Name;
    EXPECT_EQ(plan, c.Plan) << c.Name;
  }
}

// ---- States -------------------------------------------------------------------------------

TEST(StateNameOf, NamesEveryStateCodeWithoutRegardToCase) {
  EXPECT_EQ(StateNameOf("nj"), "New Jersey");
  EXPECT_EQ(StateNameOf("DC"), "District of Columbia");
  EXPECT_EQ(StateNameOf("Vi"), "Virgin Islands");
  EXPECT_EQ(StateNameOf("WY"), "Wyoming");
  EXPECT_EQ(StateNameOf("XX"), "");
  EXPECT_EQ(StateNameOf(""), "");
  QStringList names;
  // Duplicates and empty names are removed before counting, so the total reaches StateCount only
  // if every code has a name of its own. A code missing from the name lookup would lower it.
  for (const char* code : StateCodes) names.append(StateNameOf(code));
  names.removeDuplicates();
  names.removeAll(QString());
  EXPECT_EQ(names.size(), StateCount);
}

// ---- File password ------------------------------------------------------------------------

const QString PasswordChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

TEST(PasswordScramble, PairsEveryAllowedCharacterOneToOneAndDropsOthers) {
  const QString scrambled = ScramblePassword(PasswordChars);
  QString sorted = scrambled;
  // PasswordChars is already in ascending character order, so sorting the scrambled text must give
  // it back exactly. A lost or doubled character would show as a difference.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, PasswordChars); // a reordering of the same 62 characters
  EXPECT_EQ(UnscramblePassword(scrambled), PasswordChars);
  // Characters outside the 62 vanish before pairing, accented letters and the euro sign included,
  // and leave no gap or placeholder behind.
  EXPECT_EQ(ScramblePassword("a-b c!d\u00e9\u20ac"), ScramblePassword("abcd"));
  EXPECT_EQ(UnscramblePassword("x-y z"), UnscramblePassword("xyz"));
  // Stored passwords of existing clients depend on this exact pairing.
  EXPECT_EQ(ScramblePassword("Secret2021"), "wQalQXbcb0");
}

struct PromptCase {
  const char* Name;
  // The number of entries is also the number of dialogs expected, so a case fails both when the
  // prompt asks too often and when it gives up too early.
  std::vector<std::optional<QString>> Typed; // per dialog shown; none: cancelled
  int IncorrectBoxes;
  bool Opened;
};

class FilePasswordPrompt : public testing::TestWithParam<PromptCase> {};

TEST_P(FilePasswordPrompt, GivesThreeTriesAndStopsAtCancel) {
  const PromptCase& c = GetParam();
  test::ResetProgramState();
  QTemporaryDir dir;
  const QString employeeFile = dir.filePath("ACME.P21");
  CompanyData company{};
  // The record holds the scrambled form while the dialog receives plain text, so the prompt has to
  // bring the two together.
  company.FilePassword = ScramblePassword("Tiger2021");
  test::WriteClient(employeeFile, company, {Employee(1)});
  test::OpenClient client(employeeFile);

  TestDriver driver;
  std::size_t shown = 0;
  // Runs each time the password dialog is shown and answers it, which keeps the modal call from
  // waiting for a user. It must be registered before PromptFilePassword is called.
  driver.OnModal("TPasswordDlg", [&](TForm& f) {
    auto& dlg = static_cast<TPasswordDlg&>(f);
    // The dialog names the company file, although the client was opened through its employee file;
    // the two share the base name and differ in the extension.
    EXPECT_EQ(dlg.Caption(), "ACME.C21");
    // Checked before Typed is indexed, so an unexpected extra dialog is reported and does not read
    // past the end. ASSERT macros return without a value, so the handler must return void.
    ASSERT_LT(shown, c.Typed.size()) << "asked once too often";
    const std::optional<QString>& typed = c.Typed[shown++];
    if (!typed) return dlg.BtnCancel->Click();
    dlg.Password->SetText(*typed);
    dlg.BtnOk->Click();
  });
  PromptFilePassword();

  EXPECT_EQ(shown, c.Typed.size());
  ASSERT_EQ(driver.Boxes.size(), std::size_t(c.IncorrectBoxes));
  for (const ShownBox& box : driver.Boxes) {
    EXPECT_EQ(box.Text, "Incorrect Password");
    EXPECT_EQ(box.Flags, MB_ICONSTOP);
  }
  // The four checks must agree: after a refusal or a cancel the client counts as closed, both file
  // names are empty and the company record set is inactive.
  EXPECT_EQ(FileIsOpen, c.Opened);
  EXPECT_EQ(ClientFileName.isEmpty(), !c.Opened);
  EXPECT_EQ(client.Module.RSEmployee->FileName.isEmpty(), !c.Opened);
  EXPECT_EQ(client.Module.RSCompany->Active(), c.Opened);
}

// The match is exact in case and blanks. ScramblePassword drops spaces, so comparing scrambled
// forms would accept the entry with the trailing blank; the comparison has to use the plain text.
// Cancelling closes the client at once and adds no message box.
INSTANTIATE_TEST_SUITE_P(
    Tries, FilePasswordPrompt,
    testing::Values(PromptCase{"RightAtOnce", {"Tiger2021"}, 0, true},
                    PromptCase{"RightAtTheThirdTry", {"tiger2021", "Tiger2021 ", "Tiger2021"}, 2, true},
                    PromptCase{"WrongThreeTimes", {"a", "b", "c"}, 3, false},
                    PromptCase{"CancelledAtOnce", {std::nullopt}, 0, false},
                    PromptCase{"CancelledAfterAWrongTry", {"a", std::nullopt}, 1, false}),
    CaseName);

} // namespace
} // namespace qx
