/*
 * Moves sections of the global record buffers to form controls and back through field lists that
 * serve both directions. A section's routine pairs control names with buffer fields, and the
 * TFieldMover it uses carries the direction. The public functions at the end fix that direction
 * and, where a section has derived fields, run the composing step after the move, since it reads
 * the buffer and not the form. The right record must therefore be in its buffer before a call, and
 * a saved form is only in memory until the caller posts the buffer.
 */
#include "core/RecordForms.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"

#include <QString>

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace qx {

bool ManualModified = false;

namespace {

// Builds the name of a numbered control: "S_Over" and 3 give "S_Over3".
QString Numbered(const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); }

// ---- Company ---------------------------------------------------------------------------

// The company's state as an index into its per-state arrays; a damaged or zero-filled
// record (CurrentState outside 1..54) is taken as state 1, so no array is read or written
// out of bounds.
int CurrentStateIndex() {
  // The correction is written into CompanyRec itself, so even filling a form can change the
  // buffer, and a later post stores state 1. Valid values map 1 to index 0 and 54 to index 53.
  if (CompanyRec.CurrentState < 1 || CompanyRec.CurrentState > StateCount) CompanyRec.CurrentState = 1;
  return CompanyRec.CurrentState - 1;
}

void MoveCompanyIdentity(TFieldMover& m) {
  CompanyData& c = CompanyRec;
  m.Text("Name", c.Name);
  m.Text("TradeName", c.TradeName);
  m.Text("Address", c.Address);
  m.Text("SuiteNum", c.SuiteNum);
  m.Text("City", c.City);
  // This is the state of the company's address. It does not select the tax entries; CurrentState
  // does that in MoveCompanyState.
  m.StateBox("State", c.State);
  m.Text("ZipCode", c.ZipCode);
  m.Text("PhoneNumber", c.PhoneNumber);
  m.Text("FaxNumber", c.FaxNumber);
  m.Text("FederalID", c.FederalID);
  m.Text("EmailAddress", c.EmailAddress);
  m.Text("FourCharID", c.FourCharID);
  m.Text("AccountID", c.AccountID);
  m.Check("ForeignAdr", c.ForeignAdr);
  m.Text("ForeignCountry", c.ForeignCountry);
  m.Text("ForeignProvCo", c.ForeignProvCo);
  m.Text("ForeignZipCode", c.ForeignZipCode);
  m.Check("DepositStat", c.DepositStat);
  m.Check("DirDeposit", c.DirDeposit);
  m.Check("IncludeTips", c.IncludeTips);
  m.Check("Designee", c.Designee);
  m.Text("DesigneeName", c.DesigneeName);
  m.Text("DesigneePhone", c.DesigneePhone);
  m.Text("DesigneePIN", c.DesigneePIN);
  m.Text("SignerName", c.SignerName);
  m.Text("SignerTitle", c.SignerTitle);
  m.Check("PrintDate", c.PrintDate);
  m.Check("SignForm", c.SignForm);
  // The two payment addresses are globals outside CompanyRec, so a full save changes them as well
  // as the record buffer.
  m.Text("URL_EFTPS", FederalPaymentAddress);
  m.Text("URL_State", StatePaymentAddress);
}

void MoveCompanyState(TFieldMover& m) {
  CompanyData& c = CompanyRec;
  const int s = CurrentStateIndex();
  // The state code is shown but not read back on saving. The index comes from CompanyRec in both
  // directions, so CurrentState must not change between loading and saving, or the values typed
  // for one state would be stored under another.
  if (!m.Saving) FormControl<TEdit>(m.Form, "CurrentState").SetText(QString::fromLatin1(StateCodes[s]));
  m.Text("StateID", c.StateID[s]);
  m.Text("StateID2", c.StateID2[s]);
  m.Money("UnempTaxRate", c.UnempTaxRate[s]);
  m.Money("DisbTaxRate", c.DisbTaxRate[s]);
  m.Money("UnempMaxWage", c.UnempMaxWage[s]);
  m.Money("DisbMaxWage", c.DisbMaxWage[s]);
}

// The state entries move in both cases; full only adds the identity fields ahead of them. One
// mover serves both lists, so they run in the same direction.
void MoveCompany(TForm& form, bool full, TTransfer direction) {
  TFieldMover m(form, direction);
  if (full) MoveCompanyIdentity(m);
  MoveCompanyState(m);
}

// ---- State and city tables ---------------------------------------------------------------

// The bracket table and the fields both tax tables share.
template <class Table, int Rows> void MoveTaxTable(TFieldMover& m, Table& t) {
  // Pairs the stem of a control name with a pointer to the array member it edits, which lets one
  // loop serve both table types. Rows is part of the pointer's type, so a row count that differs
  // from the array's length does not compile.
  struct Column {
    const char* Name;
    double (Table::*Values)[Rows];
  };
  const Column columns[] = {
      {"S_Over", &Table::S_Over},           {"S_ButNotOver", &Table::S_ButNotOver},
      {"S_TaxAmount", &Table::S_TaxAmount}, {"S_TaxRate", &Table::S_TaxRate},
      {"M_Over", &Table::M_Over},           {"M_ButNotOver", &Table::M_ButNotOver},
      {"M_TaxAmount", &Table::M_TaxAmount}, {"M_TaxRate", &Table::M_TaxRate},
  };
  // Controls are numbered from 1 and arrays from 0: row 1 of S_Over is the control S_Over1 and the
  // element S_Over[0]. With 12 rows and 8 columns the state form needs 96 such edits, and with 10
  // rows the city form needs 80.
  for (int row = 1; row <= Rows; ++row)
    for (const Column& c : columns) m.Money(Numbered(c.Name, row), (t.*c.Values)[row - 1]);
  m.Money("WithValue", t.WithValue);
  m.Money("TaxCredit1", t.TaxCredit1);
  m.Money("TaxCredit2", t.TaxCredit2);
  m.Money("TaxCreditPer1", t.TaxCreditPer1);
  m.Money("TaxCreditPer2", t.TaxCreditPer2);
  m.Money("MinStdDeduct1", t.MinStdDeduct1);
  m.Money("MinStdDeduct2", t.MinStdDeduct2);
  m.Money("MaxStdDeduct1", t.MaxStdDeduct1);
  m.Money("MaxStdDeduct2", t.MaxStdDeduct2);
  m.Check("Allow401k", t.Allow401k);
  m.Check("Allow403b", t.Allow403b);
  m.Check("Allow408k6", t.Allow408k6);
  m.Check("Allow457b", t.Allow457b);
  m.Check("AllowIRASimp", t.AllowIRASimp);
  m.Check("AllowCafPlan", t.AllowCafPlan);
}

void MoveState(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  StateTaxData& s = StateRec;
  MoveTaxTable<StateTaxData, 12>(m, s);
  m.Money("UnempTaxRate", s.UnempTaxRate);
  m.Money("UnempMaxWage", s.UnempMaxWage);
  m.Money("BaseWages", s.BaseWages);
  m.Money("DisbTaxRate", s.DisbTaxRate);
  m.Money("DisbMaxWage", s.DisbMaxWage);
  m.Check("MinusFedTax", s.MinusFedTax);
  m.Check("WholeDollar", s.WholeDollar);
  // The standard deduction percentages stay out of MoveTaxTable because the two tables move them
  // differently: as money values here and as integers in MoveCity.
  m.Money("StdDeductPct1", s.StdDeductPct1);
  m.Money("StdDeductPct2", s.StdDeductPct2);
}

void MoveCity(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CityTaxData& c = CityRec;
  m.Text("CityName", c.CityName);
  MoveTaxTable<CityTaxData, 10>(m, c);
  m.Integer("StdDeductPct1", c.StdDeductPct1);
  m.Integer("StdDeductPct2", c.StdDeductPct2);
}

// ---- Employee ----------------------------------------------------------------------------

// The fields of the new-employee dialog, which the employee form has as well.
void MoveEmployeeMasterData(TFieldMover& m) {
  EmployeeData& e = EmployeeRec;
  m.Text("FirstName", e.FirstName);
  m.Text("LastName", e.LastName);
  m.Text("Suffix", e.Suffix);
  m.Text("Address", e.Address);
  m.Text("City", e.City);
  m.StateBox("State", e.State);
  m.Text("ZipCode", e.ZipCode);
  m.Integer("EmployeeNum", e.EmployeeNum);
  m.RecordChoice("StateName", e.StateRecNum, &e.StateName);
  m.RecordChoice("CityName", e.CityRecNum, &e.CityName);
  m.Text("PhoneNumber", e.PhoneNumber);
  // A zero code is shown as an empty text, not as a string holding a NUL character. FixedChoice
  // hands back a text in both directions, but it is stored only on saving, reduced to one
  // character code, so loading leaves the field as it was.
  const QString gender = m.FixedChoice("Gender", e.Gender == 0 ? QString() : QString(QChar(e.Gender)));
  if (m.Saving) e.Gender = FirstCharOrBlank(gender).unicode();
  m.Text("SocSecNum", e.SocSecNum);
  m.Text("Department", e.Department);
  m.Text("Position", e.Position);
  m.Check("UnionEmp", e.UnionEmp);
  m.Check("DirDeposit", e.DirDeposit);
  m.Text("BankAcctNum", e.BankAcctNum);
  m.Text("BankRouting", e.BankRouting);
  m.Text("EmployeeID", e.EmployeeID);
  // As with the gender, the returned text is stored only when saving, so filling the form cannot
  // alter the record.
  const QString accountType = m.FixedChoice("AccountType", e.AccountType.Get());
  if (m.Saving) e.AccountType.Set(accountType);
  m.Text("DateOfBirth", e.DateOfBirth);
  m.Text("DateHired", e.DateHired);
  m.Text("DateNextRev", e.DateNextRev);
  m.Money("CurrSalary", e.CurrSalary);
  m.Money("InitSalary", e.InitSalary);
  m.Text("Comment1", e.Comment1);
  m.Text("Comment2", e.Comment2);
  m.EnumChoice("Frequency", e.Frequency);
  m.Check("Single", e.Single);
  m.Check("Married", e.Married);
  m.Check("HOH", e.HOH);
  m.Check("Salaried", e.Salaried);
  m.Money("RegularRate", e.RegularRate);
  m.Money("OverTimeRate", e.OverTimeRate);
  m.Text("OtherRateDesc", e.OtherRateDesc);
  m.Money("OtherRate", e.OtherRate);
  m.Money("StdRegTime", e.StdRegTime);
  m.Money("StdOverTime", e.StdOverTime);
  m.Money("VactAccrued", e.VactAccrued);
  m.Money("SickAccrued", e.SickAccrued);
  m.Integer("FedWithAllow", e.FedWithAllow);
  m.Integer("StWithAllow", e.StWithAllow);
  m.Integer("CityWithAllow", e.CityWithAllow);
  m.Money("FedAddTax", e.FedAddTax);
  m.Money("StAddTax", e.StAddTax);
  m.Money("CityAddTax", e.CityAddTax);
  m.Money("StStdDeduct", e.StStdDeduct);
  m.Money("CityStdDeduct", e.CityStdDeduct);
  m.Check("FedWithExempt", e.FedWithExempt);
  m.Check("StWithExempt", e.StWithExempt);
  m.Check("FedExempt", e.FedExempt);
  m.Check("FICAExempt", e.FICAExempt);
  m.Check("MedExempt", e.MedExempt);
  m.Check("FUTAExempt", e.FUTAExempt);
  m.Check("StateExempt", e.StateExempt);
  m.Check("UnempExempt", e.UnempExempt);
  m.Check("DisbExempt", e.DisbExempt);
}

// The groups whose to-date columns the employee form does not show.
bool OnEmployeeForm(const EmployeeData& e, int g) {
  // Groups are told apart by address, not by name. This works because AmountGroup returns a
  // reference into the record, so e must be the same object on both sides of the comparison.
  const AmountItem* item = &e.AmountGroup(g);
  return item != &e.TPSPFICATax && item != &e.AddMedEarnings && item != &e.AddMedicareTax &&
         item != &e.TPSPMedicareTax;
}

// The month-, quarter- and year-to-date columns, one money edit each.
void MoveToDateColumns(TFieldMover& m) {
  EmployeeData& e = EmployeeRec;
  for (int g = 0; g < NumAmountGroups; ++g) {
    if (!OnEmployeeForm(e, g)) continue;
    const QString name = QString::fromLatin1(AmountGroupName(g));
    AmountItem& item = e.AmountGroup(g);
    // Columns 1, 2 and 3 of a group are month, quarter and year to date. Column 0 is the current
    // amount, which MoveManualEntry edits and this routine leaves alone.
    m.Money(name + "_iMtd", item[1]);
    // The quarter edit of UICompWages has an extra d in its control name, before the suffix.
    // Without this case the lookup would ask for a control by another name, and a missing control
    // raises EMissingControl.
    m.Money(name + (&item == &e.UICompWages ? "d_iQtd" : "_iQtd"), item[2]);
    m.Money(name + "_iYtd", item[3]);
  }
}

void MoveEmployee(TForm& form, TTransfer direction) {
  // Declared first, so it is destroyed last, after all moves are done. It covers saving as well as
  // loading: a name changed through this routine does not leave RecIndexDirty set, so the index is
  // not marked for a rebuild here.
  TKeepFlag keep(RecIndexDirty);
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  MoveEmployeeMasterData(m);
  m.Text("DatePromoted", e.DatePromoted);
  m.Text("DateOfRaise", e.DateOfRaise);
  m.Text("DateReviewed", e.DateReviewed);
  m.Text("DateSuspend", e.DateSuspend);
  m.Text("DateSuspEnds", e.DateSuspEnds);
  m.Text("DateResigned", e.DateResigned);
  m.Money("PrevSalary", e.PrevSalary);
  m.Money("AmtOfRaise", e.AmtOfRaise);
  m.Money("EstRaise", e.EstRaise);
  m.Money("ActualRaise", e.ActualRaise);
  m.Check("Deceased", e.Deceased);
  MoveToDateColumns(m);
}

void ComposeEmployeeNameAndAddress() {
  EmployeeData& e = EmployeeRec;
  // The name parts are trimmed before they are joined, so padding in a field does not widen the
  // gaps: "Ann ", "Lee" and "Jr" give "Ann Lee Jr". All parts are read from EmployeeRec, so they
  // must have been stored first.
  e.EmpFullName.Set(e.FirstName.Get().trimmed() + " " + e.LastName.Get().trimmed() + " " + e.Suffix.Get().trimmed());
  e.EmpCityStateZip.Set(e.City.Get().trimmed() + " " + e.State.Get() + " " + e.ZipCode.Get());
}

// Age for Form 1095-C, counted from the year 2020 as the forms of the year expect.
void ComposeEmployeeAge() {
  EmployeeData& e = EmployeeRec;
  // The year stays 0 unless the birth date is valid, and that 0 is what makes a blank or malformed
  // date store an age of 0. Month and day are split off but not used: any date in 1980 gives 40.
  int month = 0, day = 0, year = 0;
  if (IsValidDateText(e.DateOfBirth)) SplitDateText(e.DateOfBirth, month, day, year);
  e.EmployeeAge = year != 0 ? 2020 - year : 0;
}

// The W-2 control number: up to four letters of the last name and the last four digits of
// the SSN; a last name shorter than two letters leaves it as it was.
void ComposeW2ControlNumber() {
  EmployeeData& e = EmployeeRec;
  // The name is trimmed before its length is tested, so blanks do not count as letters. "Smith"
  // with a number ending in 6789 gives "Smit-6789", and "Li" gives "Li-6789".
  const QString last = e.LastName.Get().trimmed();
  if (last.size() < 2) return;
  e.FW2CtrlNum.Set(last.left(4) + "-" + RightChars(e.SocSecNum, 4));
}

// ---- Other employee sections -------------------------------------------------------------

void MoveFormW4(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  m.Text("FirstName", e.FirstName);
  m.Text("LastName", e.LastName);
  m.Text("SocSecNum", e.SocSecNum);
  m.Text("Address", e.Address);
  m.Text("City", e.City);
  m.StateBox("State", e.State);
  m.Text("ZipCode", e.ZipCode);
  m.Check("Single", e.Single);
  m.Check("Married", e.Married);
  m.Check("HOH", e.HOH);
  m.Money("FedAddTax", e.FedAddTax);
}

void MoveRecurring(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  // This section spans two buffers: amounts and percentages belong to the employee, while the
  // captions of the user-defined items belong to the company. Saving changes both, so a caller
  // that wants to keep the captions must post the company record too.
  CompanyData& c = CompanyRec;
  m.Money("RDepCareBen", e.RDepCareBen);
  m.Money("RFringeBen", e.RFringeBen);
  m.Money("RGTLIAmount", e.RGTLIAmount);
  m.Money("RHealthIns", e.RHealthIns);
  m.Money("Plan401kPct", e.Plan401kPct);
  m.Money("Plan403bPct", e.Plan403bPct);
  m.Money("Plan408k6Pct", e.Plan408k6Pct);
  m.Money("Plan457bPct", e.Plan457bPct);
  m.Money("IRASimplePct", e.IRASimplePct);
  m.Money("RNonQualPlan", e.RNonQualPlan);
  // The user-defined items are separate members, not arrays, so these pointer tables make them
  // reachable by number. Position decides the match: entry 0 goes with the control numbered 1, and
  // all six tables must keep the same order and length.
  double* const pay[] = {&e.RUserPay1, &e.RUserPay2, &e.RUserPay3, &e.RUserPay4, &e.RUserPay5};
  double* const deduct[] = {&e.RUserDeduct1, &e.RUserDeduct2, &e.RUserDeduct3, &e.RUserDeduct4, &e.RUserDeduct5};
  double* const lib[] = {&e.RUserLib1, &e.RUserLib2, &e.RUserLib3, &e.RUserLib4, &e.RUserLib5};
  ShortString<20>* const earningsCaption[] = {&c.UserEarnings1, &c.UserEarnings2, &c.UserEarnings3,
                                              &c.UserEarnings4, &c.UserEarnings5};
  ShortString<20>* const deductCaption[] = {&c.UserDeduct1, &c.UserDeduct2, &c.UserDeduct3, &c.UserDeduct4,
                                            &c.UserDeduct5};
  ShortString<20>* const libCaption[] = {&c.UserLib1, &c.UserLib2, &c.UserLib3, &c.UserLib4, &c.UserLib5};
  // For n = 2 this moves RUserPay2, RUserDeduct2 and RUserLib2 of the employee together with the
  // captions UserEarnings2, UserDeduct2 and UserLib2 of the company.
  for (int n = 1; n <= 5; ++n) {
    const std::size_t i = std::size_t(n - 1);
    m.Money(Numbered("RUserPay", n), *pay[i]);
    m.Money(Numbered("RUserDeduct", n), *deduct[i]);
    m.Money(Numbered("RUserLib", n), *lib[i]);
    m.Text(Numbered("UserEarnings", n), *earningsCaption[i]);
    m.Text(Numbered("UserDeduct", n), *deductCaption[i]);
    m.Text(Numbered("UserLib", n), *libCaption[i]);
  }
  m.Check("GTLIAutoCalc", e.GTLIAutoCalc);
  m.Text("DateOfBirth", e.DateOfBirth);
  m.Money("GTLIFaceAmt", e.GTLIFaceAmt);
  m.Money("GTLIEmpPmt", e.GTLIEmpPmt);
}

void MovePayPeriod(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  // The pay period and the first check number are kept in the company record, so no employee has
  // to be loaded for this section.
  CompanyData& c = CompanyRec;
  m.Text("PayDateFrom", c.PayDateFrom);
  m.Text("PayDateTo", c.PayDateTo);
  m.Text("PayDate", c.PayDate);
  m.Integer("StartChkNum", c.StartChkNum);
  m.RadioChoice({"pfAll", "pfWeekly", "pfBiWeekly", "pfSemiMonthly", "pfMonthly"}, 0, c.PayFrequencyFilter);
}

// ---- Manual entry ------------------------------------------------------------------------

constexpr const char* ManualHours[] = {"RegularTime", "OverTime", "OtherTime", "HolidayTime", "VacationTime",
                                       "SickTime"};
// Runs parallel to ManualHours: entry i is the field edited by the control named at i. The
// assertion below compares only the lengths, so a new entry has to go to the same place in both
// tables. Pointers to members name a field without tying it to one record.
double EmployeeData::* const ManualHourFields[] = {&EmployeeData::RegularTime, &EmployeeData::OverTime,
                                                   &EmployeeData::OtherTime,   &EmployeeData::HolidayTime,
                                                   &EmployeeData::VacationTime, &EmployeeData::SickTime};
static_assert(std::size(ManualHours) == std::size(ManualHourFields));

// The groups whose current column the manual-entry form edits.
constexpr const char* ManualGroups[] = {
    "Wages",        "OverTimePay", "HolidayPay",   "VacationPay",  "SickPay",      "OtherTimePay", "Bonus",
    "Tips",         "DepCareBen",  "FringeBen",    "UserPay1",     "UserPay2",     "UserPay3",     "UserPay4",
    "UserPay5",     "TPSPGross",   "TPSPTaxable",  "GrossWages",   "FICATax",      "FederalTax",   "MedicareTax",
    "StateTax",     "CityTax",     "UnempTax",     "DisbTax",      "HealthIns",    "Plan401k",     "Plan403b",
    "Plan408k6",    "Plan457b",    "IRASimple",    "NonQualPlan",  "UserDeduct1",  "UserDeduct2",  "UserDeduct3",
    "UserDeduct4",  "UserDeduct5", "TotalDeduct",  "NetPay",       "FICALib",      "MedicareLib",  "FUTALib",
    "UnempLib",     "DisbLib",     "UserLib1",     "UserLib2",     "UserLib3",     "UserLib4",     "UserLib5",
    "TotalLib",     "AllocatedTip", "GTLIAmount",  "FedEarnings",  "FICAEarnings", "MedEarnings",  "FUTAEarnings",
    "StateEarning", "CityEarnings", "UnempEarning", "DisbEarnings", "UICompWages", "DICompWages"};

// Finds a group by exact, case-sensitive name. An entry of ManualGroups serves both as control
// name and as group name, so a misspelled one ends in this exception the first time the form is
// moved, not in a silently skipped amount.
AmountItem& GroupNamed(EmployeeData& e, const char* name) {
  for (int g = 0; g < NumAmountGroups; ++g)
    if (std::strcmp(AmountGroupName(g), name) == 0) return e.AmountGroup(g);
  throw std::logic_error(std::string("no amount group ") + name);
}

void MoveManualEntry(TForm& form, TTransfer direction) {
  TKeepFlag keep(ManualModified);
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  // The check number bypasses the mover because its edit shows a label along with the number.
  TEdit& check = FormControl<TEdit>(form, "CheckNumber");
  if (m.Saving) {
    // Nine digits always fit the 32-bit field; more would overflow it.
    const QString digits = FilterChars(check.Text(), DigitChars).left(MaxCheckNumberDigits);
    // The digits are picked out of the whole text, so the label added on loading does no harm:
    // "Check #: 1042" gives 1042. A text without digits stores 0.
    e.CheckNumber = digits.isEmpty() ? 0 : digits.toInt();
  } else {
    check.SetText(QString::asprintf("Check #: %d", int(e.CheckNumber)));
    // The label carries the employee's own description of the other rate. It is set on loading
    // only; this form does not edit the description.
    FormControl<TControl>(form, "LblOtherTime").SetCaption(e.OtherRateDesc);
  }
  for (std::size_t i = 0; i < std::size(ManualHours); ++i) m.Money(ManualHours[i], e.*ManualHourFields[i]);
  // Element 0 is the current column, so the to-date columns are not touched by manual entry.
  for (const char* group : ManualGroups) m.Money(group, GroupNamed(e, group)[0]);
}

// An hour field the employee cannot be paid for is read-only, and so is its clock button.
void LockHourField(TForm& form, const char* name, bool locked) {
  FormControl<TDollarEdit>(form, name).SetReadOnly(locked);
  // The button is found by its field's name with a prefix: "OverTime" gives "BtnOverTime". An hour
  // field passed here must have a button named that way.
  FormControl<TControl>(form, QString("Btn") + name).SetEnabled(!locked);
}

void LimitManualHours(TForm& form) {
  const EmployeeData& e = EmployeeRec;
  auto& vacation = FormControl<TDollarEdit>(form, "VacationTime");
  auto& sick = FormControl<TDollarEdit>(form, "SickTime");
  // Element 3 is the year-to-date column, so the limit is what remains of the accrual: 80 accrued
  // and 56 paid leave at most 24.
  vacation.MaxValue = e.VactAccrued - e.VacationPaid[3];
  sick.MaxValue = e.SickAccrued - e.SickTimePaid[3];
  LockHourField(form, "OverTime", e.OverTimeRate == 0);
  LockHourField(form, "OtherTime", e.OtherRate == 0);
  // Reads the maximum set above, so the limits must be assigned before the locks. A zero accrual
  // is tested on its own because a negative paid figure would otherwise leave a positive remainder
  // and keep the field open.
  LockHourField(form, "VacationTime", e.VactAccrued == 0 || vacation.MaxValue <= 0);
  LockHourField(form, "SickTime", e.SickAccrued == 0 || sick.MaxValue <= 0);
}

// ---- Paid preparer -----------------------------------------------------------------------

void MovePreparer(TForm& form, TTransfer direction) {
  // Fields move one to one with PreparerRec, and nothing is derived from them on saving.
  TFieldMover m(form, direction);
  PreparerData& p = PreparerRec;
  m.Text("PrepName", p.PrepName);
  m.Text("FirmName", p.FirmName);
  m.Text("Address", p.Address);
  m.Text("City", p.City);
  m.StateBox("State", p.State);
  m.Text("ZipCode", p.ZipCode);
  m.Text("PhoneNum", p.PhoneNum);
  m.Check("SelfEmp", p.SelfEmp);
  m.Text("EIN", p.EIN);
  m.Text("PTIN", p.PTIN);
  m.Check("PrintDate", p.PrintDate);
  m.Check("SignForm", p.SignForm);
}

} // namespace

void CompanyRecordToForm(TForm& form, bool Full) { MoveCompany(form, Full, TTransfer::RecordToForm); }

void CompanyFormToRecord(TForm& form, bool Full) {
  MoveCompany(form, Full, TTransfer::FormToRecord);
  // Without Full the address fields were not moved, so the lines composed from them are left as
  // they are.
  if (!Full) return;
  CompanyData& c = CompanyRec;
  if (c.ForeignAdr) {
    // For a foreign address the city is kept out of CityStateZip and put in front only in
    // CompanyCityLine. Ottawa, Canada, Ontario and K1A 0B1 give "Canada Ontario K1A 0B1" and
    // "Ottawa Canada Ontario K1A 0B1". The second line reads CityStateZip back, so it must be set
    // first.
    c.CityStateZip.Set(c.ForeignCountry.Get() + " " + c.ForeignProvCo.Get() + " " + c.ForeignZipCode.Get());
    CompanyCityLine = c.City.Get() + " " + c.CityStateZip.Get();
  } else {
    // A domestic address has one form for both: Austin, TX and 78701 give "Austin TX 78701" in the
    // record and in CompanyCityLine.
    c.CityStateZip.Set(c.City.Get() + " " + c.State.Get() + " " + c.ZipCode.Get());
    CompanyCityLine = c.CityStateZip;
  }
}

void StateRecordToForm(TForm& form) { MoveState(form, TTransfer::RecordToForm); }
void StateFormToRecord(TForm& form) { MoveState(form, TTransfer::FormToRecord); }
void CityRecordToForm(TForm& form) { MoveCity(form, TTransfer::RecordToForm); }
void CityFormToRecord(TForm& form) { MoveCity(form, TTransfer::FormToRecord); }

void EmployeeRecordToForm(TForm& form) { MoveEmployee(form, TTransfer::RecordToForm); }

void EmployeeFormToRecord(TForm& form) {
  // The move comes first because the three composing steps read the new birth date, name, address
  // and social security number from EmployeeRec. They do not use each other's results, so their
  // own order is free.
  MoveEmployee(form, TTransfer::FormToRecord);
  ComposeEmployeeAge();
  ComposeEmployeeNameAndAddress();
  ComposeW2ControlNumber();
}

void NewEmployeeFormToRecord(TForm& form) {
  // Unlike MoveEmployee, this path holds no TKeepFlag, so a RecIndexDirty set during the moves
  // stays set and the name index is rebuilt at its next use.
  TFieldMover m(form, TTransfer::FormToRecord);
  MoveEmployeeMasterData(m);
  ComposeEmployeeNameAndAddress();
}

void FormW4RecordToForm(TForm& form) { MoveFormW4(form, TTransfer::RecordToForm); }
void FormW4FormToRecord(TForm& form) { MoveFormW4(form, TTransfer::FormToRecord); }
void RecurringRecordToForm(TForm& form) { MoveRecurring(form, TTransfer::RecordToForm); }
void RecurringFormToRecord(TForm& form) { MoveRecurring(form, TTransfer::FormToRecord); }
void PayPeriodRecordToForm(TForm& form) { MovePayPeriod(form, TTransfer::RecordToForm); }
void PayPeriodFormToRecord(TForm& form) { MovePayPeriod(form, TTransfer::FormToRecord); }

void ManualEntryRecordToForm(TForm& form) {
  MoveManualEntry(form, TTransfer::RecordToForm);
  // The limits come from EmployeeRec, not from the hours on the form, so they have to be set again
  // whenever another employee is loaded; calling this function does both.
  LimitManualHours(form);
}

void ManualEntryFormToRecord(TForm& form) {
  MoveManualEntry(form, TTransfer::FormToRecord);
  // This form edits neither the name nor the social security number, so the control number is
  // composed from the values already in EmployeeRec.
  ComposeW2ControlNumber();
}

void PreparerRecordToForm(TForm& form) { MovePreparer(form, TTransfer::RecordToForm); }
void PreparerFormToRecord(TForm& form) { MovePreparer(form, TTransfer::FormToRecord); }

} // namespace qx
