// The record-to-form and form-to-record routines on bare forms that hold only the named
// controls the routines ask for: each pair gives its section back byte for byte, leaves
// the rest of the record alone, and composes the derived fields on saving.

#include "core/RecordForms.h"

#include "common/DollarEdit.h"
#include "common/StateEdit.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/BareForm.h"
#include "fixtures/ControlForm.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace qx {
namespace {

using test::BareForm;

// Copies the raw object, padding included, so a comparison also covers fields that a test does not
// name. This needs a trivially copyable record.
template <class R> std::vector<unsigned char> BytesOf(const R& r) {
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// Offsets of the bytes that differ, for a readable failure.
template <class R> std::vector<std::size_t> Differences(const R& a, const R& b) {
  // Both copies have the size of R, so one index serves both. An empty result means equal records;
  // otherwise each offset can be matched with a field of the struct.
  const auto x = BytesOf(a), y = BytesOf(b);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) at.push_back(i);
  return at;
}

// Every byte outside the section is this pattern, so a routine that writes beyond its
// section shows.
template <class R> R Patterned() {
  // memset fills the padding as well as the fields, which a member-by-member initialization need
  // not do. Two patterned records therefore start out equal in every byte.
  R r;
  std::memset(&r, 0x5A, sizeof r);
  return r;
}

// Seeds 1 and 2 give texts that differ in the last character alone, so they have the same length:
// "Trenton" becomes "Trenton1" or "Trenton2".
QString Seeded(const char* text, int seed) { return QString::fromLatin1(text) + QString::number(seed); }

// Loads a, then saves over b: the record must be a again, byte for byte. Both a and b
// differ in every field of the section.
template <class R>
void ExpectRoundTrip(R& global, const R& a, const R& b, void (*load)(TForm&), void (*save)(TForm&)) {
  // The same form serves both steps, since its controls carry the values of a across the
  // overwriting of the global. A field that the save forgets keeps b's value, and one that the
  // load forgets reaches the save without a's value; both show up as differing offsets. The record
  // is passed by reference because the routines work on the program's global and take only the
  // form.
  BareForm form;
  global = a;
  form.Run(load);
  global = b;
  form.Run(save);
  EXPECT_EQ(Differences(global, a), std::vector<std::size_t>{});
}

// The form routines exchange data with global records, so each case assigns the global before it
// loads or saves. Both flags start lowered, and a raised one afterwards can only come from
// something the case did.
class RecordFormsTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    RecIndexDirty = false;
    ManualModified = false;
  }
  TestDriver Driver;
};

// ---- Tax tables ----

template <class Table, int Rows> void FillTaxTable(Table& t, int seed) {
  // Pointers to members let one function fill the state table with 12 rows and the city table with
  // 10, as both use the same column names.
  double (Table::*columns[])[Rows] = {&Table::S_Over,      &Table::S_ButNotOver, &Table::S_TaxAmount,
                                      &Table::S_TaxRate,   &Table::M_Over,       &Table::M_ButNotOver,
                                      &Table::M_TaxAmount, &Table::M_TaxRate};
  // Every amount in a table is different, so swapped rows or columns show. Seed 1 counts up from
  // 10000.25 and seed 2 from 20000.25; the state table takes 105 values, so the two ranges do not
  // meet. The quarter is exact in binary and survives the way through text with two decimals.
  double next = seed * 10000 + 0.25;
  for (auto column : columns)
    for (double& v : t.*column) v = next++;
  for (double* v : {&t.WithValue, &t.TaxCredit1, &t.TaxCredit2, &t.TaxCreditPer1, &t.TaxCreditPer2,
                    &t.MinStdDeduct1, &t.MinStdDeduct2, &t.MaxStdDeduct1, &t.MaxStdDeduct2})
    *v = next++;
  for (ByteBool* b : {&t.Allow401k, &t.Allow403b, &t.Allow408k6, &t.Allow457b, &t.AllowIRASimp, &t.AllowCafPlan})
    *b = seed == 1;
}

StateTaxData StateSeeded(int seed) {
  StateTaxData s = Patterned<StateTaxData>();
  FillTaxTable<StateTaxData, 12>(s, seed);
  // Seed 1 runs from 100.5 to 106.5, well below the bracket amounts, so a rate that lands in a
  // table column, or the reverse, is noticed.
  double next = seed * 100 + 0.5;
  for (double* v : {&s.UnempTaxRate, &s.UnempMaxWage, &s.BaseWages, &s.DisbTaxRate, &s.DisbMaxWage,
                    &s.StdDeductPct1, &s.StdDeductPct2})
    *v = next++;
  s.MinusFedTax = seed == 1;
  s.WholeDollar = seed == 1;
  return s;
}

CityTaxData CitySeeded(int seed) {
  CityTaxData c = Patterned<CityTaxData>();
  FillTaxTable<CityTaxData, 10>(c, seed);
  c.CityName = Seeded("CTY", seed);
  // City percentages are whole numbers, unlike the state's. Seed 1 gives 3 and -1, so the minus
  // sign has to survive the edit control too.
  c.StdDeductPct1 = seed * 3;
  c.StdDeductPct2 = -seed;
  return c;
}

TEST_F(RecordFormsTest, TaxTablesRoundTripEveryBracketAndSetting) {
  ExpectRoundTrip(StateRec, StateSeeded(1), StateSeeded(2), StateRecordToForm, StateFormToRecord);
  ExpectRoundTrip(CityRec, CitySeeded(1), CitySeeded(2), CityRecordToForm, CityFormToRecord);
}

TEST_F(RecordFormsTest, NumberedControlsHoldTheirRowsAndTheTextsTheirKinds) {
  BareForm form;
  StateRec = StateSeeded(1);
  form.Run(StateRecordToForm);
  // Control names count rows from 1 and the arrays from 0: S_Over1 is row 0 and M_TaxRate12 is row
  // 11.
  EXPECT_EQ(form.Control<TDollarEdit>("S_Over1").Value(), StateRec.S_Over[0]);
  EXPECT_EQ(form.Control<TDollarEdit>("M_TaxRate12").Value(), StateRec.M_TaxRate[11]);
  // This is 120 controls: eight columns of 12 rows, nine single amounts, six plan boxes, five wage
  // and rate fields, two percentages and two flags. The exact count also catches a routine that
  // asks for a control too many.
  EXPECT_EQ(form.Names.size(), 12u * 8 + 9 + 6 + 5 + 2 + 2);

  BareForm city;
  CityRec = CitySeeded(1);
  city.Run(CityRecordToForm);
  EXPECT_EQ(city.Control<TEdit>("StdDeductPct1").Text(), "3");
  EXPECT_EQ(city.Control<TEdit>("StdDeductPct2").Text(), "-1");
  EXPECT_EQ(city.Control<TDollarEdit>("S_ButNotOver10").Value(), CityRec.S_ButNotOver[9]);
  city.Control<TEdit>("StdDeductPct1").SetText(" 1x2 "); // only digits and "-" count
  // An empty text saves as 0, whereas " 1x2 " saves as 12, its two digits joined once the other
  // characters are dropped.
  city.Control<TEdit>("StdDeductPct2").SetText("");
  city.Control<TEdit>("CityName").SetText("PHILADELPHIA");
  CityFormToRecord(city.Form);
  EXPECT_EQ(CityRec.StdDeductPct1, 12);
  EXPECT_EQ(CityRec.StdDeductPct2, 0);
  EXPECT_EQ(CityRec.CityName.Get(), "PHILAD"); // cut to the field's six characters
}

TEST_F(RecordFormsTest, AMissingOrWrongKindOfControlIsNamed) {
  // A plain form is used instead of a BareForm, so the first control that the routine looks up,
  // S_Over1, is not there. The form gets a name because the message quotes it.
  TForm form(Application);
  form.SetName("FrmState");
  try {
    StateRecordToForm(form);
    ADD_FAILURE() << "no control: expected a failure";
  } catch (const EMissingControl& e) {
    EXPECT_EQ(e.message(), "FrmState has no TDollarEdit named S_Over1.");
  }
  // The name is right but the class is not, and that must fail just like a missing control. The
  // form owns the edit and deletes it, so the test does not.
  auto* wrong = new TEdit(&form);
  wrong->SetName("S_Over1");
  wrong->SetParent(&form);
  EXPECT_THROW(StateRecordToForm(form), EMissingControl);
}

// ---- Company ----

constexpr int NJ = 33;

// Without full, only the fields that belong to the current state are seeded and the others keep
// the pattern. A state-only save that touches the company's name or address would then show as a
// difference.
CompanyData CompanySeeded(int seed, bool full) {
  CompanyData c = Patterned<CompanyData>();
  c.CurrentState = NJ;
  // CurrentState counts from 1 and the per-state arrays from 0, so New Jersey, number 33, uses row
  // 32.
  const std::size_t s = NJ - 1;
  c.StateID[s] = Seeded("22-333/", seed);
  c.StateID2[s] = Seeded("44-", seed);
  c.UnempTaxRate[s] = seed + 0.25;
  c.DisbTaxRate[s] = seed + 0.5;
  c.UnempMaxWage[s] = seed * 1000 + 100;
  c.DisbMaxWage[s] = seed * 1000 + 200;
  if (!full) return c;
  c.Name = Seeded("Acme ", seed);
  c.TradeName = Seeded("Trade ", seed);
  c.Address = Seeded("1 Main St ", seed);
  c.SuiteNum = Seeded("S", seed);
  c.City = Seeded("City", seed);
  // State codes come from a fixed list, so they are picked for each seed instead of getting a
  // digit appended.
  c.State = seed == 1 ? "NJ" : "PA";
  c.ZipCode = Seeded("0854", seed);
  c.PhoneNumber = Seeded("555-111-000", seed);
  c.FaxNumber = Seeded("555-222-000", seed);
  c.FederalID = Seeded("12-345678", seed);
  c.EmailAddress = Seeded("a@b.c", seed);
  // With the digit the text fills four characters, and the ampersand has to come through the edit
  // control as an ordinary character.
  c.FourCharID = Seeded("AB&", seed);
  c.AccountID = Seeded("A", seed);
  for (ByteBool* b : {&c.ForeignAdr, &c.DepositStat, &c.DirDeposit, &c.IncludeTips, &c.Designee, &c.PrintDate,
                      &c.SignForm})
    *b = seed == 1;
  c.ForeignCountry = Seeded("Canada", seed);
  c.ForeignProvCo = Seeded("ON", seed);
  c.ForeignZipCode = Seeded("K1A0B", seed);
  c.DesigneeName = Seeded("Dee ", seed);
  c.DesigneePhone = Seeded("555-333-000", seed);
  c.DesigneePIN = Seeded("1234", seed);
  c.SignerName = Seeded("Sam ", seed);
  c.SignerTitle = Seeded("Owner ", seed);
  return c;
}

TEST_F(RecordFormsTest, CompanyRoundTripsTheCurrentStateAloneOrTheWholeForm) {
  // The unary plus turns each lambda into a plain function pointer. Without it the two arms of the
  // conditional would have unrelated types, and ExpectRoundTrip could not take the result. The
  // flag has to be fixed inside the lambda, as a capture would rule out the conversion.
  auto load = [](bool full) { return full ? +[](TForm& f) { CompanyRecordToForm(f, true); }
                                          : +[](TForm& f) { CompanyRecordToForm(f, false); }; };
  auto save = [](bool full) { return full ? +[](TForm& f) { CompanyFormToRecord(f, true); }
                                          : +[](TForm& f) { CompanyFormToRecord(f, false); }; };
  ExpectRoundTrip(CompanyRec, CompanySeeded(1, false), CompanySeeded(2, false), load(false), save(false));

  // The whole form also composes the address line of a foreign address (seed 1).
  CompanyData a = CompanySeeded(1, true);
  // The foreign line is made of country, province and postal code, without the city. It is set in
  // the expected record because the save composes it from the controls.
  a.CityStateZip = "Canada1 ON1 K1A0B1";
  // The two payment addresses are globals outside CompanyRec, which ExpectRoundTrip does not
  // handle, so its steps are written out here. They are cleared before the save, so that their
  // return proves that the form held them.
  FederalPaymentAddress = "https://fed.example/1";
  StatePaymentAddress = "https://state.example/1";
  BareForm form;
  CompanyRec = a;
  form.Run(load(true));
  CompanyRec = CompanySeeded(2, true);
  FederalPaymentAddress.clear();
  StatePaymentAddress.clear();
  form.Run(save(true));
  EXPECT_EQ(Differences(CompanyRec, a), std::vector<std::size_t>{});
  EXPECT_EQ(FederalPaymentAddress, "https://fed.example/1");
  EXPECT_EQ(StatePaymentAddress, "https://state.example/1");
  EXPECT_EQ(form.Control<TEdit>("CurrentState").Text(), "NJ");
}

TEST_F(RecordFormsTest, SavingTheWholeCompanyComposesTheCityLines) {
  BareForm form;
  CompanyRec = CompanyData{};
  // A zeroed record has state 0, which is outside the table, so a valid state is set first.
  CompanyRec.CurrentState = 1;
  form.Run([](TForm& f) { CompanyRecordToForm(f, true); });
  form.Control<TEdit>("City").SetText("Ottawa");
  form.Control<TEdit>("ForeignCountry").SetText("Canada");
  form.Control<TEdit>("ForeignProvCo").SetText("ON");
  form.Control<TEdit>("ForeignZipCode").SetText("K1A0B1");
  form.Control<TCheckBox>("ForeignAdr").SetChecked(true);
  CompanyFormToRecord(form.Form, true);
  // The two results differ for a foreign address: the record's line leaves the city out, while
  // CompanyCityLine puts it in front. For a domestic address both are city, state and ZIP code.
  EXPECT_EQ(CompanyRec.CityStateZip.Get(), "Canada ON K1A0B1");
  EXPECT_EQ(CompanyCityLine, "Ottawa Canada ON K1A0B1");

  form.Control<TCheckBox>("ForeignAdr").SetChecked(false);
  form.Control<TEdit>("City").SetText("Princeton");
  // The list is in the order of the state table and counts from 0, so New Jersey is at 32.
  form.Control<TStateEdit>("State").SetItemIndex(NJ - 1);
  form.Control<TEdit>("ZipCode").SetText("08540");
  CompanyFormToRecord(form.Form, true);
  EXPECT_EQ(CompanyRec.CityStateZip.Get(), "Princeton NJ 08540");
  EXPECT_EQ(CompanyCityLine, "Princeton NJ 08540");

  // A marker text that no composition would produce shows whether the state-only save leaves the
  // line alone.
  CompanyRec.CityStateZip = "unchanged";
  CompanyFormToRecord(form.Form, false); // the state part composes nothing
  EXPECT_EQ(CompanyRec.CityStateZip.Get(), "unchanged");
}

TEST_F(RecordFormsTest, ACurrentStateOutsideTheTableIsTakenAsStateOne) {
  // Two values lie below the table and two above it. Used as they are, they would index outside
  // the per-state arrays, since the row is the number minus 1.
  for (const int stored : {0, -3, 55, 100000}) {
    SCOPED_TRACE(stored);
    BareForm form;
    CompanyRec = CompanyData{};
    CompanyRec.StateID[0] = "11-111";
    CompanyRec.CurrentState = stored;
    form.Run([](TForm& f) { CompanyRecordToForm(f, false); });
    EXPECT_EQ(form.Control<TEdit>("CurrentState").Text(), "AK");
    EXPECT_EQ(form.Control<TEdit>("StateID").Text(), "11-111");
    EXPECT_EQ(CompanyRec.CurrentState, 1);
    // The load has already corrected the global to 1, so the bad number is put back to show that
    // the save checks it as well. The rate must then land in row 0.
    CompanyRec.CurrentState = stored;
    form.Control<TDollarEdit>("UnempTaxRate").SetValue(2.5);
    CompanyFormToRecord(form.Form, false);
    EXPECT_EQ(CompanyRec.UnempTaxRate[0], 2.5);
  }
}

// ---- Employee ----

// The employee's own fields for seed 1 or 2; the composed fields follow from seed 1's parts.
EmployeeData EmployeeSeeded(int seed, bool amounts = true) {
  // With amounts false the to-date columns keep the pattern, which suits a save that must not
  // write them.
  EmployeeData e = Patterned<EmployeeData>();
  const bool one = seed == 1;
  e.FirstName = Seeded("Ann", seed);
  e.LastName = Seeded("Lopez", seed);
  e.Suffix = Seeded("Jr", seed);
  e.Address = Seeded("2 Elm St ", seed);
  e.City = Seeded("Trenton", seed);
  e.State = one ? "NJ" : "PA";
  e.ZipCode = Seeded("0860", seed);
  e.EmployeeNum = 40 + seed;
  // Number and name have to agree, because the form holds them as one list choice: state 33 is NJ
  // and 5 is CA, city 2 is NYC and 3 is PHL. Both numbers count from 1.
  e.StateRecNum = one ? NJ : 5;
  e.StateName = one ? "NJ" : "CA";
  e.CityRecNum = one ? 2 : 3;
  e.CityName = one ? "NYC" : "PHL";
  e.PhoneNumber = Seeded("609-555-000", seed);
  e.Gender = one ? u'F' : u'M';
  e.SocSecNum = Seeded("123-45-567", seed);
  e.Department = Seeded("Sales", seed);
  e.Position = Seeded("Clerk", seed);
  e.BankAcctNum = Seeded("98765", seed);
  e.BankRouting = Seeded("02100002", seed);
  e.EmployeeID = Seeded("E", seed);
  e.AccountType = one ? "Checking" : "Savings";
  e.Frequency = std::uint8_t(one ? 2 : 4);
  int date = 0;
  // The seed gives the month and the year and the counter gives the day. Seed 1 is born on
  // 01/01/1981 and hired on 01/02/1981, so no two date fields are equal and a swap shows.
  for (auto* d : {&e.DateOfBirth, &e.DateHired, &e.DatePromoted, &e.DateOfRaise, &e.DateReviewed, &e.DateNextRev,
                  &e.DateSuspend, &e.DateSuspEnds, &e.DateResigned})
    *d = QString::asprintf("%02d/%02d/19%d", seed, ++date, 80 + seed);
  e.Comment1 = Seeded("Note A", seed);
  e.Comment2 = Seeded("Note B", seed);
  e.OtherRateDesc = Seeded("Standby", seed);
  double next = seed * 1000 + 0.25;
  for (double* v : {&e.CurrSalary, &e.InitSalary, &e.PrevSalary, &e.AmtOfRaise, &e.EstRaise, &e.ActualRaise,
                    &e.RegularRate, &e.OverTimeRate, &e.OtherRate, &e.StdRegTime, &e.StdOverTime, &e.VactAccrued,
                    &e.SickAccrued, &e.FedAddTax, &e.StAddTax, &e.CityAddTax, &e.StStdDeduct, &e.CityStdDeduct})
    *v = next++;
  // Seed 1 gives 1, 3 and 5 and seed 2 gives 2, 4 and 6, so the three allowances cannot be
  // mistaken for each other or for the other seed's.
  e.FedWithAllow = seed;
  e.StWithAllow = seed + 2;
  e.CityWithAllow = seed + 4;
  for (ByteBool* b : {&e.UnionEmp, &e.Deceased, &e.Salaried, &e.DirDeposit, &e.Single, &e.Married, &e.HOH,
                      &e.FedWithExempt, &e.StWithExempt, &e.FedExempt, &e.FICAExempt, &e.MedExempt, &e.FUTAExempt,
                      &e.StateExempt, &e.UnempExempt, &e.DisbExempt})
    *b = one;
  if (amounts)
    for (int g = 0; g < NumAmountGroups; ++g) {
      // These four groups have no to-date controls on the employee form. They keep the pattern in
      // both records, so a save that wrote them would be caught.
      const QString name = AmountGroupName(g);
      if (name == "TPSPFICATax" || name == "AddMedEarnings" || name == "AddMedicareTax" || name == "TPSPMedicareTax")
        continue;
      // Columns 1 to 3 hold the to-date amounts; column 0 is left patterned because it belongs to
      // manual entry. Group 4, column 2 of seed 1 gets 100000 + 40 + 2 + 0.5 = 100042.5. Ten per
      // group leaves room for the column number, so no amount occurs twice.
      for (std::size_t column = 1; column <= 3; ++column) e.AmountGroup(g)[column] = seed * 100000 + g * 10 + column + 0.5;
    }
  // What saving seed 1 composes.
  e.EmployeeAge = 2020 - 1981;
  e.EmpFullName = "Ann1 Lopez1 Jr1";
  e.EmpCityStateZip = "Trenton1 NJ 08601";
  e.FW2CtrlNum = "Lope-5671";
  return e;
}

TEST_F(RecordFormsTest, EmployeeRoundTripsItsFieldsAndToDateColumnsAndComposes) {
  ExpectRoundTrip(EmployeeRec, EmployeeSeeded(1), EmployeeSeeded(2), EmployeeRecordToForm, EmployeeFormToRecord);
  BareForm form;
  EmployeeRec = EmployeeSeeded(1);
  form.Run(EmployeeRecordToForm);
  // The control names are irregular and have to be matched literally. UICompWages has an extra d
  // before _iQtd, while DICompWages has none before _iYtd. The form holds only controls that were
  // asked for, so the regular name must find nothing.
  EXPECT_EQ(form.Control<TDollarEdit>("UICompWagesd_iQtd").Value(), EmployeeRec.UICompWages[2]);
  EXPECT_EQ(form.Control<TDollarEdit>("DICompWages_iYtd").Value(), EmployeeRec.DICompWages[3]);
  EXPECT_EQ(form.Form.FindComponent("UICompWages_iQtd"), nullptr);
  EXPECT_EQ(form.Form.FindComponent("TPSPFICATax_iMtd"), nullptr);
  EXPECT_EQ(form.Control<TEdit>("EmployeeNum").Text(), "41");
}

TEST_F(RecordFormsTest, TheNewEmployeeDialogStoresItsFieldsAndComposesNameAndAddressOnly) {
  // Here a is the expected result, not just the input: the fields that the dialog does not hold
  // are copied from b below, since saving must leave them as they were in the record. The to-date
  // amounts are left patterned in both.
  EmployeeData a = EmployeeSeeded(1, false);
  const EmployeeData b = EmployeeSeeded(2, false);
  // Not on the dialog, so kept from b; age and W-2 control number are not composed.
  a.DatePromoted = b.DatePromoted;
  a.DateOfRaise = b.DateOfRaise;
  a.DateReviewed = b.DateReviewed;
  a.DateSuspend = b.DateSuspend;
  a.DateSuspEnds = b.DateSuspEnds;
  a.DateResigned = b.DateResigned;
  a.PrevSalary = b.PrevSalary;
  a.AmtOfRaise = b.AmtOfRaise;
  a.EstRaise = b.EstRaise;
  a.ActualRaise = b.ActualRaise;
  a.Deceased = b.Deceased;
  a.EmployeeAge = b.EmployeeAge;
  a.FW2CtrlNum = b.FW2CtrlNum;
  // The dialog is filled by the user; the employee form's load fills it here.
  BareForm form;
  EmployeeRec = a;
  form.Run(EmployeeRecordToForm);
  EmployeeRec = b;
  form.Run(NewEmployeeFormToRecord);
  EXPECT_EQ(Differences(EmployeeRec, a), std::vector<std::size_t>{});
}

TEST_F(RecordFormsTest, SavingComposesAgeAndW2ControlNumber) {
  BareForm form;
  EmployeeRec = EmployeeData{};
  // Loading an empty record gives the form its controls, which the cases then fill as a user
  // would.
  form.Run(EmployeeRecordToForm);
  struct Case {
    const char* Last;
    const char* BirthDate;
    const char* ControlNumber;
    int Age;
  };
  // A last name shorter than four letters is used whole, as in "Li-5678", and a longer one is cut,
  // as in "Lope-5678". A single letter is not enough, so "L" leaves the old control number in
  // place. A blank date mask gives age 0, just as a birth in 2020 does.
  const Case cases[] = {
      {"Li", "05/17/1980", "Li-5678", 40},
      {"Lopez", "  /  /    ", "Lope-5678", 0},
      {" Kim ", "02/30/1980", "Kim-5678", 0}, // trimmed; an impossible date gives no age
      {"L", "12/31/2020", "keep", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Last);
    // Set again for each case, so that a number left alone can be told from one composed by the
    // case before.
    EmployeeRec.FW2CtrlNum = "keep";
    form.Control<TEdit>("LastName").SetText(c.Last);
    form.Control<TEdit>("SocSecNum").SetText("123-45-5678");
    form.Control<TEdit>("DateOfBirth").SetText(c.BirthDate);
    EmployeeFormToRecord(form.Form);
    EXPECT_EQ(EmployeeRec.FW2CtrlNum.Get(), c.ControlNumber);
    EXPECT_EQ(EmployeeRec.EmployeeAge, c.Age);
    // The date is stored as typed even when it is impossible; only the age reacts to it.
    EXPECT_EQ(EmployeeRec.DateOfBirth.Get(), c.BirthDate);
  }
}

TEST_F(RecordFormsTest, ListsLoadTheirChoiceOrNoneAndSavingWithoutAChoiceKeepsTheField) {
  BareForm form;
  EmployeeRec = EmployeeSeeded(1);
  // Every list gets a value that none of its lines stands for, so the load has to show no choice
  // instead of failing or picking a neighbour.
  EmployeeRec.State = "XX";       // not a state code
  EmployeeRec.StateRecNum = 99;   // damaged
  EmployeeRec.CityRecNum = 0;     // damaged
  EmployeeRec.Frequency = 9;      // damaged
  EmployeeRec.Gender = u' ';
  EmployeeRec.AccountType = "Other";
  form.Run(EmployeeRecordToForm);
  for (const char* list : {"State", "StateName", "CityName", "Frequency", "Gender", "AccountType"})
    EXPECT_EQ(form.Control<TComboBox>(list).ItemIndex(), -1) << list;
  EmployeeFormToRecord(form.Form);
  // Two kinds of list part ways here. State and AccountType save their text, which is empty
  // without a choice. The numbered lists and the gender save nothing then, so even a damaged 99 or
  // 9 stays, along with the name stored beside the number.
  EXPECT_EQ(EmployeeRec.State.Get(), "");
  EXPECT_EQ(EmployeeRec.StateRecNum, 99);
  EXPECT_EQ(EmployeeRec.StateName.Get(), "NJ");
  EXPECT_EQ(EmployeeRec.CityRecNum, 0);
  EXPECT_EQ(EmployeeRec.CityName.Get(), "NYC");
  EXPECT_EQ(EmployeeRec.Frequency, 9);
  EXPECT_EQ(EmployeeRec.Gender, u' ');
  EXPECT_EQ(EmployeeRec.AccountType.Get(), "");

  // Once a line is chosen, number and name are replaced together: index 2 becomes city 3, PHL, and
  // index 4 becomes state 5, CA.
  form.Control<TComboBox>("CityName").SetItemIndex(2);
  form.Control<TComboBox>("StateName").SetItemIndex(4);
  EmployeeFormToRecord(form.Form);
  EXPECT_EQ(EmployeeRec.CityRecNum, 3);
  EXPECT_EQ(EmployeeRec.CityName.Get(), "PHL");
  EXPECT_EQ(EmployeeRec.StateRecNum, 5);
  EXPECT_EQ(EmployeeRec.StateName.Get(), "CA");
}

TEST_F(RecordFormsTest, LoadingTheEmployeeDoesNotMarkTheIndexButChangingAFieldDoes) {
  BareForm form;
  EmployeeRec = EmployeeSeeded(1);
  form.Run(EmployeeRecordToForm);
  // Stands in for a form handler that marks the name index as out of date. The next load changes
  // the text from Lopez1 to Lopez2, which is exactly the kind of change that would set it off.
  form.Control<TEdit>("LastName").OnChange = [](TComponent*) { RecIndexDirty = true; };
  EmployeeRec = EmployeeSeeded(2);
  EmployeeRecordToForm(form.Form);
  EXPECT_FALSE(RecIndexDirty);
  EmployeeFormToRecord(form.Form);
  EXPECT_FALSE(RecIndexDirty);
  form.Control<TEdit>("LastName").SetText("Smith");
  EXPECT_TRUE(RecIndexDirty);
  RecIndexDirty = true;
  // The load must leave the flag as it found it. Simply clearing it would lose an earlier change
  // of name, and the index would not be rebuilt.
  EmployeeRecordToForm(form.Form); // a dirty index stays dirty
  EXPECT_TRUE(RecIndexDirty);
}

// ---- W-4, recurring, pay period, preparer ----

TEST_F(RecordFormsTest, SmallerSectionsRoundTrip) {
  // Form W-4: only its Step 1 and extra withholding; nothing is composed.
  EmployeeData w4a = Patterned<EmployeeData>(), w4b = w4a;
  // The pairs hold pointers, so the loop fills the named records and not copies. All fields
  // outside the section stay patterned in both, including the composed name and address lines, so
  // composing them here would show.
  for (auto [e, seed] : {std::pair{&w4a, 1}, std::pair{&w4b, 2}}) {
    e->FirstName = Seeded("Bo", seed);
    e->LastName = Seeded("Park", seed);
    e->SocSecNum = Seeded("111-22-333", seed);
    e->Address = Seeded("3 Oak ", seed);
    e->City = Seeded("Camden", seed);
    e->State = seed == 1 ? "NJ" : "NY";
    e->ZipCode = Seeded("0810", seed);
    e->Single = seed == 1;
    e->Married = seed == 1;
    e->HOH = seed == 1;
    e->FedAddTax = seed + 0.75;
  }
  ExpectRoundTrip(EmployeeRec, w4a, w4b, FormW4RecordToForm, FormW4FormToRecord);

  // Recurring entries: employee amounts and the company's captions.
  EmployeeData ra = Patterned<EmployeeData>(), rb = ra;
  CompanyData ca = Patterned<CompanyData>(), cb = ca;
  for (auto [e, c, seed] : {std::tuple{&ra, &ca, 1}, std::tuple{&rb, &cb, 2}}) {
    double next = seed * 1000 + 0.5;
    for (double* v : {&e->RDepCareBen, &e->RFringeBen, &e->RGTLIAmount, &e->RHealthIns, &e->Plan401kPct,
                      &e->Plan403bPct, &e->Plan408k6Pct, &e->Plan457bPct, &e->IRASimplePct, &e->RNonQualPlan,
                      &e->RUserPay1, &e->RUserPay2, &e->RUserPay3, &e->RUserPay4, &e->RUserPay5, &e->RUserDeduct1,
                      &e->RUserDeduct2, &e->RUserDeduct3, &e->RUserDeduct4, &e->RUserDeduct5, &e->RUserLib1,
                      &e->RUserLib2, &e->RUserLib3, &e->RUserLib4, &e->RUserLib5, &e->GTLIFaceAmt, &e->GTLIEmpPmt})
      *v = next++;
    e->GTLIAutoCalc = seed == 1;
    e->DateOfBirth = seed == 1 ? "05/17/1980" : "  /  /    ";
    int n = 0;
    // Each caption carries its position and its seed, from "Item 1.1" to "Item 15.1" for seed 1,
    // so two captions exchanged on the form are noticed.
    for (auto* caption : {&c->UserEarnings1, &c->UserEarnings2, &c->UserEarnings3, &c->UserEarnings4,
                          &c->UserEarnings5, &c->UserDeduct1, &c->UserDeduct2, &c->UserDeduct3, &c->UserDeduct4,
                          &c->UserDeduct5, &c->UserLib1, &c->UserLib2, &c->UserLib3, &c->UserLib4, &c->UserLib5})
      *caption = QString("Item %1.%2").arg(++n).arg(seed);
  }
  BareForm recurring;
  // This section spans two globals, and ExpectRoundTrip replaces only one. Both are therefore
  // loaded together, overwritten together and compared one after the other.
  EmployeeRec = ra;
  CompanyRec = ca;
  recurring.Run(RecurringRecordToForm);
  EmployeeRec = rb;
  CompanyRec = cb;
  recurring.Run(RecurringFormToRecord);
  EXPECT_EQ(Differences(EmployeeRec, ra), std::vector<std::size_t>{});
  EXPECT_EQ(Differences(CompanyRec, ca), std::vector<std::size_t>{});

  // Pay period: dates, first check number and the frequency filter's radio buttons.
  CompanyData pa = Patterned<CompanyData>(), pb = pa;
  for (auto [c, seed] : {std::pair{&pa, 1}, std::pair{&pb, 2}}) {
    // The seed becomes the last digit of the day: the period runs from 03/01/2021 to 03/11/2021
    // for seed 1, and from 03/02/2021 to 03/12/2021 for seed 2.
    c->PayDateFrom = QString("03/0%1/2021").arg(seed);
    c->PayDateTo = QString("03/1%1/2021").arg(seed);
    c->PayDate = seed == 1 ? "03/20/2021" : "  /  /    ";
    c->StartChkNum = seed == 1 ? 1001 : 0;
    // Filter 3 has to come back over a stored 0, so the save must read the checked button and
    // cannot rely on what the record holds.
    c->PayFrequencyFilter = std::uint8_t(seed == 1 ? 3 : 0);
  }
  ExpectRoundTrip(CompanyRec, pa, pb, PayPeriodRecordToForm, PayPeriodFormToRecord);

  // Paid preparer.
  PreparerData ppa{}, ppb{};
  for (auto [p, seed] : {std::pair{&ppa, 1}, std::pair{&ppb, 2}}) {
    p->PrepName = Seeded("Pat ", seed);
    p->FirmName = Seeded("Firm ", seed);
    p->Address = Seeded("4 Pine ", seed);
    p->City = Seeded("Newark", seed);
    p->State = seed == 1 ? "NJ" : "DE";
    p->ZipCode = Seeded("0710", seed);
    p->PhoneNum = Seeded("973-555-000", seed);
    p->EIN = Seeded("98-765432", seed);
    p->PTIN = Seeded("P1234567", seed);
    p->SelfEmp = seed == 1;
    p->PrintDate = seed == 1;
    p->SignForm = seed == 1;
  }
  ExpectRoundTrip(PreparerRec, ppa, ppb, PreparerRecordToForm, PreparerFormToRecord);
}

TEST_F(RecordFormsTest, PayPeriodRadioButtonsStandForZeroToFourAndNoneCheckedKeepsTheFilter) {
  BareForm form;
  CompanyRec = CompanyData{};
  CompanyRec.PayFrequencyFilter = 4;
  form.Run(PayPeriodRecordToForm);
  EXPECT_TRUE(form.Control<TRadioButton>("pfMonthly").Checked());
  EXPECT_FALSE(form.Control<TRadioButton>("pfAll").Checked());
  // The earlier load left pfMonthly checked, so this load must also uncheck it. With no button
  // checked, the save has no value to store and the 7 stays.
  CompanyRec.PayFrequencyFilter = 7; // damaged: no button stands for it
  PayPeriodRecordToForm(form.Form);
  for (const char* button : {"pfAll", "pfWeekly", "pfBiWeekly", "pfSemiMonthly", "pfMonthly"})
    EXPECT_FALSE(form.Control<TRadioButton>(button).Checked()) << button;
  PayPeriodFormToRecord(form.Form);
  EXPECT_EQ(CompanyRec.PayFrequencyFilter, 7);
}

// ---- Manual entry ----

TEST_F(RecordFormsTest, ManualEntryRoundTripsHoursCheckNumberAndTheCurrentColumn) {
  EmployeeData a = Patterned<EmployeeData>(), b = a;
  // These are the amount groups with a control for the current entry. A group not listed keeps the
  // pattern in both records, and a write to it would show.
  const char* const groups[] = {
      "Wages",       "OverTimePay",  "HolidayPay",   "VacationPay",  "SickPay",     "OtherTimePay", "Bonus",
      "Tips",        "DepCareBen",   "FringeBen",    "UserPay1",     "UserPay2",    "UserPay3",     "UserPay4",
      "UserPay5",    "TPSPGross",    "TPSPTaxable",  "GrossWages",   "FICATax",     "FederalTax",   "MedicareTax",
      "StateTax",    "CityTax",      "UnempTax",     "DisbTax",      "HealthIns",   "Plan401k",     "Plan403b",
      "Plan408k6",   "Plan457b",     "IRASimple",    "NonQualPlan",  "UserDeduct1", "UserDeduct2",  "UserDeduct3",
      "UserDeduct4", "UserDeduct5",  "TotalDeduct",  "NetPay",       "FICALib",     "MedicareLib",  "FUTALib",
      "UnempLib",    "DisbLib",      "UserLib1",     "UserLib2",     "UserLib3",    "UserLib4",     "UserLib5",
      "TotalLib",    "AllocatedTip", "GTLIAmount",   "FedEarnings",  "FICAEarnings", "MedEarnings", "FUTAEarnings",
      "StateEarning", "CityEarnings", "UnempEarning", "DisbEarnings", "UICompWages", "DICompWages"};
  for (auto [e, seed] : {std::pair{&a, 1}, std::pair{&b, 2}}) {
    // Name and number are the same in both records, and the control number is already the one they
    // compose to. The comparison therefore holds whether or not the save writes it again.
    e->LastName = "Li";
    e->SocSecNum = "123-45-5678";
    e->FW2CtrlNum = "Li-5678";
    e->CheckNumber = seed == 1 ? 1234 : 0;
    double next = seed * 100 + 0.25;
    for (double* v : {&e->RegularTime, &e->OverTime, &e->OtherTime, &e->HolidayTime, &e->VacationTime, &e->SickTime})
      *v = next++;
    // Only column 0, the current entry, is seeded; the to-date columns keep the pattern because
    // manual entry must not change them. The group number is part of the amount, so group 5 gets
    // 1005.5 for seed 1 and 2005.5 for seed 2.
    for (int g = 0; g < NumAmountGroups; ++g)
      for (const char* name : groups)
        if (QString(AmountGroupName(g)) == name) e->AmountGroup(g)[0] = seed * 1000 + g + 0.5;
    // Hours the employee may be paid for, so no field is locked.
    e->OverTimeRate = 15;
    e->OtherRate = 12;
    e->VactAccrued = 80;
    e->SickAccrued = 40;
    // Index 3 is the year to date, and what was paid there comes off the accrued hours.
    e->VacationPaid = {0, 0, 0, 10};
    e->SickTimePaid = {0, 0, 0, 0};
  }
  ExpectRoundTrip(EmployeeRec, a, b, ManualEntryRecordToForm, ManualEntryFormToRecord);

  BareForm form;
  EmployeeRec = a;
  EmployeeRec.OtherRateDesc = "Standby";
  form.Run(ManualEntryRecordToForm);
  EXPECT_EQ(form.Control<TEdit>("CheckNumber").Text(), "Check #: 1234");
  EXPECT_EQ(form.Control<TControl>("LblOtherTime").Caption(), "Standby");
  // The limit is what is left for the year: 80 hours accrued less 10 paid give 70, and 40 less 0
  // give 40.
  EXPECT_EQ(form.Control<TDollarEdit>("VacationTime").MaxValue, 70);
  EXPECT_EQ(form.Control<TDollarEdit>("SickTime").MaxValue, 40);
  for (const char* hours : {"OverTime", "OtherTime", "VacationTime", "SickTime"}) {
    EXPECT_FALSE(form.Control<TDollarEdit>(hours).ReadOnly()) << hours;
    // Every hours field has a button named after it with Btn in front, and the two are locked or
    // released together.
    EXPECT_TRUE(form.Control<TControl>(QString("Btn") + hours).Enabled()) << hours;
  }
}

TEST_F(RecordFormsTest, ManualEntryLocksTheHoursAnEmployeeCannotBePaidFor) {
  struct Case {
    const char* Name;
    // Each case takes away one condition from an employee who could be paid for everything, so
    // exactly one field should lock. The limits are covered as well: 80 of 80 vacation hours leave
    // nothing, and 41 of 40 sick hours leave less than nothing.
    std::function<void(EmployeeData&)> Set;
    const char* Locked;
  };
  const Case cases[] = {
      {"no overtime rate", [](EmployeeData& e) { e.OverTimeRate = 0; }, "OverTime"},
      {"no other rate", [](EmployeeData& e) { e.OtherRate = 0; }, "OtherTime"},
      {"no vacation accrued", [](EmployeeData& e) { e.VactAccrued = 0; }, "VacationTime"},
      {"vacation used up", [](EmployeeData& e) { e.VacationPaid[3] = 80; }, "VacationTime"},
      {"no sick time accrued", [](EmployeeData& e) { e.SickAccrued = 0; }, "SickTime"},
      {"sick time overused", [](EmployeeData& e) { e.SickTimePaid[3] = 41; }, "SickTime"},
  };
  BareForm form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The record starts afresh for every case, but the form is kept. The load therefore also has
    // to release the field that the case before had locked.
    EmployeeRec = EmployeeData{};
    EmployeeRec.OverTimeRate = 15;
    EmployeeRec.OtherRate = 12;
    EmployeeRec.VactAccrued = 80;
    EmployeeRec.SickAccrued = 40;
    c.Set(EmployeeRec);
    form.Run(ManualEntryRecordToForm);
    for (const char* hours : {"OverTime", "OtherTime", "VacationTime", "SickTime"}) {
      const bool locked = QString(hours) == c.Locked;
      EXPECT_EQ(form.Control<TDollarEdit>(hours).ReadOnly(), locked) << hours;
      EXPECT_EQ(form.Control<TControl>(QString("Btn") + hours).Enabled(), !locked) << hours;
    }
  }
}

TEST_F(RecordFormsTest, ManualEntryKeepsTheModifiedFlagAndReadsTheCheckNumberFromItsDigits) {
  BareForm form;
  EmployeeRec = EmployeeData{};
  EmployeeRec.CheckNumber = 77;
  form.Run(ManualEntryRecordToForm);
  form.Control<TDollarEdit>("Bonus").OnChange = [](TComponent*) { ManualModified = true; };
  // The bonus must differ from the 0 already on the form, so that the load really changes the text
  // and has a reason to call the handler.
  EmployeeRec.Bonus[0] = 50;
  ManualEntryRecordToForm(form.Form);
  EXPECT_FALSE(ManualModified);
  form.Control<TEdit>("CheckNumber").SetText("Check #: 1050");
  ManualEntryFormToRecord(form.Form);
  EXPECT_EQ(EmployeeRec.CheckNumber, 1050);
  EXPECT_FALSE(ManualModified);
  // The digits are picked out from behind the caption, so "Check #: 1050" gives 1050. With no
  // digits left the number becomes 0, and the previous 1050 is not kept.
  form.Control<TEdit>("CheckNumber").SetText("Check #: ");
  ManualEntryFormToRecord(form.Form);
  EXPECT_EQ(EmployeeRec.CheckNumber, 0);
}

} // namespace
} // namespace qx
