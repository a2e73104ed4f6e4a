/*
 * Copies sections of the global CompanyRec and EmployeeRec to named controls of a form and back.
 * Each two-way section has one Move routine, run by a TFieldMover for both directions, so the
 * control names and fields are paired in a single place; the public functions only choose the
 * direction. Values that are merely displayed are guarded by the mover's Saving flag and leave the
 * record alone on the way back. The routines act on whichever company and employee are in the
 * globals at the time, so the right records must be loaded before a call.
 */
#include "core/TaxFormRecords.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "platform/ui/StdCtrls.h"

#include <cstring>
#include <initializer_list>

namespace qx {

bool NoPrintPrepInfoFlag = false;
std::uint8_t W2FormType = 0;
bool W2MaskSSN = false;
bool W3SingleState = false;
// Zero lies below the first slot, so the prior-period view shows empty captions until a caller
// sets a slot.
std::int32_t PPPSlot = 0;

namespace {

// The number is appended without padding: "F940Amount" and 7 give "F940Amount7". Control names on
// the forms must follow the same pattern.
QString Numbered(const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); }
// Builds the names of grid cells: "TaxLibMonth", 2, "_", 15 give "TaxLibMonth2_15".
QString Numbered(const char* name, int n, const char* separator, int m) {
  return Numbered(name, n) + QString::fromLatin1(separator) + QString::number(m);
}

// Shows a value the form only displays: the caption of a label, the text of an edit.
void Show(TForm& form, const QString& name, const QString& text) {
  // Looked up as the common base TControl, because the same name may belong to a label on one form
  // and an edit on another; the cast below then decides which property takes the text.
  auto& control = FormControl<TControl>(form, name);
  if (auto* edit = dynamic_cast<TEdit*>(&control)) edit->SetText(text);
  else control.SetCaption(text);
}

// A money edit the form fills but whose value is never stored.
void LoadedMoney(TFieldMover& m, const QString& name, double value) {
  // Only loading reaches Money, and it works on the by-value parameter, so the caller's record
  // field cannot change in either direction.
  if (!m.Saving) m.Money(name, value);
}

// The global is a plain bool, so it travels through a local ByteBool, the type of the stored check
// box fields. The copy back after Check is what carries the user's tick into the global on saving.
void MoveNoPrintPrepInfo(TFieldMover& m) {
  ByteBool flag{};
  flag = NoPrintPrepInfoFlag;
  m.Check("NoPrintPrepInfo", flag);
  NoPrintPrepInfoFlag = flag;
}

// The company's StateID entry of state number state, empty for a number outside 1..54.
QString StateIDOf(int state) {
  // State numbers count from 1 and the array from 0: state 54 reads StateID[53]. The range test
  // comes first, so a state number of 0 never becomes index -1.
  return state >= 1 && state <= StateCount ? CompanyRec.StateID[state - 1].Get() : QString();
}

// ---- Checks ------------------------------------------------------------------------------

void MoveCheckSetup(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  // Pairs each control name with a pointer to the member it edits. Applying that pointer to c
  // gives the record's own field, so the one loop below serves loading and saving. A new position
  // needs only a new row here.
  const struct {
    const char* Name;
    double CompanyData::*Field;
  } positions[] = {
      {"vpFullName", &CompanyData::vpFullName},     {"hpFullName", &CompanyData::hpFullName},
      {"vpAddress1", &CompanyData::vpAddress1},     {"hpAddress1", &CompanyData::hpAddress1},
      {"vpAddress2", &CompanyData::vpAddress2},     {"hpAddress2", &CompanyData::hpAddress2},
      {"vpCheckDate", &CompanyData::vpCheckDate},   {"hpCheckDate", &CompanyData::hpCheckDate},
      {"vpAmount", &CompanyData::vpAmount},         {"hpAmount", &CompanyData::hpAmount},
      {"vpAmountText", &CompanyData::vpAmountText}, {"hpAmountText", &CompanyData::hpAmountText},
      {"vpCheckStub", &CompanyData::vpCheckStub},   {"hpCheckStub", &CompanyData::hpCheckStub},
  };
  for (const auto& p : positions) m.Money(p.Name, c.*p.Field);
  // The same field is moved by MoveCheckGen, so the two forms share one setting and the one saved
  // last decides it.
  m.Check("PrintStub", c.PrintStub);
}

void MoveCheckGen(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  m.Check("GenerateChk", c.GenerateChk);
  // A position or number place the buttons do not offer shows the first button.
  if (!m.Saving && c.CheckPos > 2) {
    // A stored 7, for example, is shown as the first button through this local, and the record
    // keeps its 7 while the form is merely open.
    std::uint8_t top = 0;
    m.RadioChoice({"cp_Top", "cp_Middle", "cp_Bottom"}, 0, top);
  } else {
    // Saving comes here whatever the old value was, so the record's own field is handed over for
    // the choice made on the form.
    m.RadioChoice({"cp_Top", "cp_Middle", "cp_Bottom"}, 0, c.CheckPos);
  }
  // A 2 stays 2 and everything else, 0 included, becomes 1. The local keeps loading from altering
  // the record.
  std::uint8_t numberPlace = c.ChkNumPos == 2 ? 2 : 1;
  m.RadioChoice({"ChkNumPos1", "ChkNumPos2"}, 1, numberPlace);
  // The place was moved through a local, so it has to be copied back by hand; without this line a
  // changed choice would be lost.
  if (m.Saving) c.ChkNumPos = numberPlace;
  m.Text("BankName", c.BankName);
  m.Text("BankAddress1", c.BankAddress1);
  m.Text("BankAddress2", c.BankAddress2);
  m.Text("BankFraction", c.BankFraction);
  m.Text("BankRtn", c.BankRtn);
  m.Text("AccountNum", c.AccountNum);
  m.Integer("StartChkNum", c.StartChkNum);
  m.Check("PrintStub", c.PrintStub);
}

// ---- Forms 940, 941, 944 and Schedule B --------------------------------------------------

void MoveForm940(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  // The pairs hold pointers into CompanyRec, so copying a pair in the loop still leaves Check
  // working on the record's own field.
  for (auto [name, field] : {std::pair{"F940Type1", &c.F940Type1}, std::pair{"F940Type2", &c.F940Type2},
                             std::pair{"F940Type3", &c.F940Type3}, std::pair{"F940Type4", &c.F940Type4},
                             std::pair{"F940SchAChk1", &c.F940SchAChk1}, std::pair{"F940SchAChk2", &c.F940SchAChk2},
                             std::pair{"F940NoWages", &c.F940NoWages}, std::pair{"F940OverPay1", &c.F940OverPay1},
                             std::pair{"F940OverPay2", &c.F940OverPay2}})
    m.Check(name, *field);
  // The exempt payments and lines 1..6 come from the employees: shown, never stored.
  const ByteBool exempt[] = {c.F940Exempt1, c.F940Exempt2, c.F940Exempt3, c.F940Exempt4, c.F940Exempt5};
  for (int n = 1; n <= 5; ++n) {
    // The array is a const copy of the record's flags, and Check gets a further local copy, so
    // nothing it does can reach the record.
    ByteBool shown = exempt[n - 1];
    if (!m.Saving) m.Check(Numbered("F940Exempt", n), shown);
  }
  // Control numbers start at 1 and the array at 0. F940Amount6 shows index 5 and is only loaded;
  // F940Amount7 is index 6 and the first of the amounts that is also saved.
  for (int n = 1; n <= 18; ++n) {
    if (n <= 6) LoadedMoney(m, Numbered("F940Amount", n), c.F940Amount[n - 1]);
    else m.Money(Numbered("F940Amount", n), c.F940Amount[n - 1]);
  }
  // Each of the 53 rows has a check box and a wages edit that go both ways, and an amount that is
  // only loaded. The total after the loop is only loaded too, so saving this form does not refresh
  // those results in the record.
  for (int n = 1; n <= 53; ++n) {
    m.Check(Numbered("F940States", n), c.F940States[n - 1]);
    m.Money(Numbered("F940CRWages", n), c.F940CRWages[n - 1]);
    LoadedMoney(m, Numbered("F940CRAmount", n), c.F940CRAmount[n - 1]);
  }
  LoadedMoney(m, "F940TCRAmount", c.F940TCRAmount);
  m.StateBox("F940StateCode", c.F940StateCode);
  MoveNoPrintPrepInfo(m);
}

void MoveForm941(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  // The employee count is shown from a local copy and is not read back on saving.
  if (!m.Saving) {
    std::int32_t employees = c.F941NumEmps;
    m.Integer("F941NumEmps", employees);
  }
  // The month totals belong to the Schedule B grid; here they are shown only.
  const double* const months[] = {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3};
  // Index 31 is the 32nd entry of a month, the cell that MoveScheduleB moves as TaxLibMonth1_32,
  // TaxLibMonth2_32 and TaxLibMonth3_32. Changes to these totals are therefore stored through that
  // form, not this one.
  for (int month = 1; month <= 3; ++month) LoadedMoney(m, Numbered("TaxLibMonth", month), months[month - 1][31]);
  LoadedMoney(m, "TaxLibQtr", c.TaxLibQtr);
  for (int n = 1; n <= 40; ++n) m.Money(Numbered("F941Amount", n), c.F941Amount[n - 1]);
  // From 41 on, both the control names and the array change: F941Amount40 is F941Amount[39], while
  // F941_Amount41 is F941_Amount[0].
  for (int n = 41; n <= 48; ++n) m.Money(Numbered("F941_Amount", n), c.F941_Amount[n - 41]);
  // The nine marks are separate members of the record, so their addresses are gathered in number
  // order to let the loop reach them by index.
  ByteBool* const marks[] = {&c.F941ChkMark1, &c.F941ChkMark2, &c.F941ChkMark3, &c.F941ChkMark4, &c.F941ChkMark5,
                             &c.F941ChkMark6, &c.F941ChkMark7, &c.F941ChkMark8, &c.F941ChkMark9};
  for (int n = 1; n <= 9; ++n) m.Check(Numbered("F941ChkMark", n), *marks[n - 1]);
  m.Text("F941EndDate", c.F941EndDate);
  m.Integer("F941COBRANum", c.F941COBRANum);
  MoveNoPrintPrepInfo(m);
}

void MoveForm944(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  // The line numbers have gaps, such as 13, 15, 17 and 20, and each amount is a member of its own.
  // The number is therefore kept beside the field's address and used to build the control name.
  const std::pair<int, double*> lines[] = {
      {13, &c.F944Amount13}, {15, &c.F944Amount15}, {17, &c.F944Amount17}, {20, &c.F944Amount20},
      {22, &c.F944Amount22}, {24, &c.F944Amount24}, {25, &c.F944Amount25}, {26, &c.F944Amount26},
      {27, &c.F944Amount27}, {29, &c.F944Amount29}, {30, &c.F944Amount30}, {31, &c.F944Amount31},
      {32, &c.F944Amount32}, {34, &c.F944Amount34}, {36, &c.F944Amount36}, {37, &c.F944Amount37},
      {38, &c.F944Amount38}};
  for (const auto& [line, field] : lines) m.Money(Numbered("F944Amount", line), *field);
  // These amounts are numbered without gaps and sit in an array that starts at 39: F944_Amount39
  // is index 0 and F944_Amount47 is index 8.
  for (int n = 39; n <= 47; ++n) m.Money(Numbered("F944_Amount", n), c.F944_Amount[n - 39]);
  m.Check("F944ChkMark2", c.F944ChkMark2);
  m.Check("F944ChkMark3", c.F944ChkMark3);
  m.Check("F944ChkMark6", c.F944ChkMark6);
  m.Text("F944EndDate", c.F944EndDate);
  m.Integer("F944COBRANum", c.F944COBRANum);
}

void MoveScheduleB(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  // Each month has 32 cells, days 1 to 31 and then the total at index 31. All of them, and the
  // quarter's figure, are moved as they stand; no sum is formed here, so the totals must already
  // be right in the edits when the form is saved.
  double* const months[] = {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3};
  for (int month = 1; month <= 3; ++month)
    for (int day = 1; day <= 32; ++day) m.Money(Numbered("TaxLibMonth", month, "_", day), months[month - 1][day - 1]);
  m.Money("TaxLibQtr", c.TaxLibQtr);
}

// ---- Forms W-2 and W-3 -----------------------------------------------------------------

void MoveFormW2(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  if (!m.Saving) {
    // Index 3 of the amount arrays holds the year-to-date figures.
    const int ytd = 3;
    // Tips have an edit of their own, so they are taken out of the social security wages:
    // FICAEarnings of 50000 with Tips of 4000 shows 46000 and 4000. The two tax lines go the other
    // way and add the TPSP part to the ordinary tax.
    const std::pair<const char*, double> amounts[] = {
        {"FedEarnings", e.FedEarnings[ytd]},
        {"FederalTax", e.FederalTax[ytd]},
        {"SSWages", e.FICAEarnings[ytd] - e.Tips[ytd]},
        {"FICATax", e.FICATax[ytd] + e.TPSPFICATax[ytd]},
        {"MedEarnings", e.MedEarnings[ytd]},
        {"MedicareTax", e.MedicareTax[ytd] + e.TPSPMedicareTax[ytd]},
        {"Tips", e.Tips[ytd]},
        {"AllocatedTip", e.AllocatedTip[ytd]},
        {"DepCareBen", e.DepCareBen[ytd]},
        {"NonQualPlan", e.NonQualPlan[ytd]},
        {"StateEarning", e.StateEarning[ytd]},
        {"StateTax", e.StateTax[ytd]},
        {"CityEarnings", e.CityEarnings[ytd]},
        {"CityTax", e.CityTax[ytd]},
    };
    for (const auto& [name, value] : amounts) LoadedMoney(m, name, value);
    Show(form, "SocSecNum", e.SocSecNum.Get());
    Show(form, "EmpFirstName", e.FirstName.Get());
    Show(form, "EmpLastName", e.LastName.Get());
    Show(form, "EmpSuffix", e.Suffix.Get());
    Show(form, "EmpAddress", e.Address.Get());
    Show(form, "EmpCityStateZip", e.EmpCityStateZip.Get());
    Show(form, "StateName", e.StateName.Get());
    Show(form, "StateID", StateIDOf(e.StateRecNum));
    Show(form, "CityName", e.CityName.Get());
  }
  // From here on the fields are entered on the form itself and move in both directions.
  m.Text("FW2CtrlNum", e.FW2CtrlNum);
  // The members are numbered but separate, so pointer arrays stand in for an indexed field. Their
  // order must match the control numbers. The pointer type also fixes the text length: a code
  // field declared with another size would not compile here.
  ShortString<2>* const codes[] = {&e.FW2Box12Code1, &e.FW2Box12Code2, &e.FW2Box12Code3, &e.FW2Box12Code4};
  double* const box12[] = {&e.FW2Box12Amt1, &e.FW2Box12Amt2, &e.FW2Box12Amt3, &e.FW2Box12Amt4};
  for (int n = 1; n <= 4; ++n) {
    m.Text(Numbered("FW2Box12Code", n), *codes[n - 1]);
    m.Money(Numbered("FW2Box12Amt", n), *box12[n - 1]);
  }
  m.Check("FW2Box13Chk1", e.FW2Box13Chk1);
  m.Check("FW2Box13Chk2", e.FW2Box13Chk2);
  m.Check("FW2Box13Chk3", e.FW2Box13Chk3);
  ShortString<10>* const descriptions[] = {&e.FW2Box14Desc1, &e.FW2Box14Desc2, &e.FW2Box14Desc3};
  double* const box14[] = {&e.FW2Box14Amt1, &e.FW2Box14Amt2, &e.FW2Box14Amt3};
  // Boxes are handled in pairs, description and amount with the same number, so both arrays must
  // stay in the same order.
  for (int n = 1; n <= 3; ++n) {
    m.Text(Numbered("FW2Box14Desc", n), *descriptions[n - 1]);
    m.Money(Numbered("FW2Box14Amt", n), *box14[n - 1]);
  }
  m.StateBox("FW2Box15Text", e.FW2Box15Text);
  m.Text("FW2StateID2", e.FW2StateID2);
  m.Money("FW2Box16Amt", e.FW2Box16Amt);
  m.Money("FW2Box17Amt", e.FW2Box17Amt);
  m.Money("FW2Box18Amt", e.FW2Box18Amt);
  m.Money("FW2Box19Amt", e.FW2Box19Amt);
  m.Text("FW2Box20Text", e.FW2Box20Text);
}

void MoveFormW3(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  if (!m.Saving) {
    Show(form, "TotalFormsW2", QString::number(EmployeeFileRecordCount()));
    Show(form, "FederalID", c.FederalID.Get());
    // The range test also protects the StateCodes index below. With W3SingleState set and
    // CurrentState 1, the form shows StateCodes[0] and that state's ID; in any other case it shows
    // "X" and an empty ID.
    const bool oneState = W3SingleState && c.CurrentState >= 1 && c.CurrentState <= StateCount;
    Show(form, "StateName", oneState ? QString::fromLatin1(StateCodes[c.CurrentState - 1]) : QStringLiteral("X"));
    Show(form, "StateID", oneState ? StateIDOf(c.CurrentState) : QString());
    // An empty contact is filled with the signer's name in a local only, so showing the form
    // leaves the record unchanged. Once the form is saved, whatever the edit holds, the proposed
    // name included, becomes the stored contact.
    QString contact = IsBlankText(c.FW3Contact.Get()) ? c.SignerName.Get() : c.FW3Contact.Get();
    m.Text("FW3Contact", contact);
    Show(form, "PhoneNumber", c.PhoneNumber.Get());
    Show(form, "EmailAddress", c.EmailAddress.Get());
    Show(form, "FaxNumber", c.FaxNumber.Get());
    // Number 9 is skipped without shifting the others: FW3Amount10 still shows index 9. No control
    // is looked up for the skipped number, so the form need not have one.
    for (int n = 1; n <= 12; ++n)
      if (n != 9) LoadedMoney(m, Numbered("FW3Amount", n), c.FW3Amount[n - 1]);
    LoadedMoney(m, "FW3Box16", c.FW3Box16);
    LoadedMoney(m, "FW3Box17", c.FW3Box17);
  } else {
    m.Text("FW3Contact", c.FW3Contact);
  }
  m.Text("FW3CtrlNum", c.FW3CtrlNum);
  for (int n = 1; n <= 13; ++n) m.Check(Numbered("FW3ChkMark", n), c.FW3ChkMark[n - 1]);
  m.Text("FW3EstNumber", c.FW3EstNumber);
  m.Text("FW3OtherID", c.FW3OtherID);
  m.Text("FW3Box13", c.FW3Box13);
  // Boxes 14, 18 and 19 are entered by the user and saved, unlike boxes 16 and 17 above, which are
  // only loaded.
  m.Money("FW3Box14", c.FW3Box14);
  m.Money("FW3Box18", c.FW3Box18);
  m.Money("FW3Box19", c.FW3Box19);
}

// ---- Forms 1094-C and 1095-C -------------------------------------------------------------

QString CompanyStreetAddress(const CompanyData& c) {
  // A suite of blanks counts as none. Otherwise the address "12 Main St" with suite "4" becomes
  // "12 Main St  suite 4", with two blanks before the word.
  if (IsBlankText(c.SuiteNum.Get())) return c.Address.Get();
  return c.Address.Get() + "  suite " + c.SuiteNum.Get();
}

void MoveForm1094C(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  CompanyData& c = CompanyRec;
  if (!m.Saving) {
    Show(form, "CompName", c.Name.Get());
    Show(form, "CompFederalID", c.FederalID.Get());
    Show(form, "CompAddress", CompanyStreetAddress(c));
    Show(form, "CompCity", c.City.Get());
    // ForeignAdr switches the state and the postal code together; both lines must test it, or the
    // form would mix a foreign province with a domestic code.
    Show(form, "CompState", c.ForeignAdr ? c.ForeignProvCo.Get() : c.State.Get());
    Show(form, "CompZipCocde", c.ForeignAdr ? c.ForeignZipCode.Get() : c.ZipCode.Get());
    Show(form, "CompPhoneNumber", c.PhoneNumber.Get());
  }
  // This is the same record field as the contact on Form W-3, so saving either form changes both.
  // The signer's name is not offered here when it is blank.
  m.Text("CompFW3Contact", c.FW3Contact);
  m.Check("F1094CCorrect", c.F1094CCorrect);
  m.Text("F1094CBox9", c.F1094CBox9);
  m.Text("F1094CBox10", c.F1094CBox10);
  m.Text("F1094CBox11", c.F1094CBox11);
  m.Text("F1094CBox12", c.F1094CBox12);
  m.Text("F1094CBox13", c.F1094CBox13);
  m.Text("F1094CBox14", c.F1094CBox14);
  m.Text("F1094CBox15", c.F1094CBox15);
  m.Text("F1094CBox16", c.F1094CBox16);
  m.Check("F1094CBox17", c.F1094CBox17);
  // Line 18 counts the employee records whenever the form is filled; what was shown is stored.
  if (!m.Saving) c.F1094CBox18 = EmployeeFileRecordCount();
  // Loading has by now put the fresh count into CompanyRec itself, so merely filling the form
  // changes the record. Saving takes the number from the edit.
  m.Integer("F1094CBox18", c.F1094CBox18);
  m.Check("F1094CBox19", c.F1094CBox19);
  m.Integer("F1094CBox20", c.F1094CBox20);
  m.Check("F1094CBox21Y", c.F1094CBox21Y);
  m.Check("F1094CBox21N", c.F1094CBox21N);
  for (int n = 1; n <= 4; ++n) m.Check(Numbered("F1094CBox22_", n), c.F1094CBox22_[n - 1]);
  // The thirteen rows are numbered from 0 in the control names as well, so r is used as the index
  // without subtracting 1.
  for (int r = 0; r <= 12; ++r) {
    m.Check(Numbered("F1094CBoxaY", r), c.F1094CBoxaY[r]);
    m.Check(Numbered("F1094CBoxaN", r), c.F1094CBoxaN[r]);
    m.Check(Numbered("F1094CBoxd", r), c.F1094CBoxd[r]);
    m.Integer(Numbered("F1094CBoxb", r), c.F1094CBoxb[r]);
    m.Integer(Numbered("F1094CBoxc", r), c.F1094CBoxc[r]);
    // The transition-relief indicator is one character, a blank when none.
    QString indicator = c.F1094CBoxe[r] ? QString(QChar(c.F1094CBoxe[r])) : QString();
    m.Text(Numbered("F1094CBoxe", r), indicator);
    // The field holds one character code, so only the first character of a longer entry is kept:
    // "AB" stores the code of A. An empty or blank entry stores a blank, and the test also keeps
    // at(0) from being called on an empty text.
    if (m.Saving) c.F1094CBoxe[r] = IsBlankText(indicator) ? u' ' : indicator.at(0).unicode();
  }
  for (int n = 1; n <= 30; ++n) {
    m.Text(Numbered("F1094CPIVName", n), c.F1094CPIVName[n - 1]);
    m.Text(Numbered("F1094CPIVEIN", n), c.F1094CPIVEIN[n - 1]);
  }
}

void MoveForm1095C(TForm& form, TTransfer direction) {
  TFieldMover m(form, direction);
  EmployeeData& e = EmployeeRec;
  if (!m.Saving) {
    Show(form, "EmpFullName", e.EmpFullName.Get());
    Show(form, "EmpSocSecNum", e.SocSecNum.Get());
    Show(form, "EmpAddress", e.Address.Get());
    Show(form, "EmpCity", e.City.Get());
    Show(form, "EmpState", e.State.Get());
    Show(form, "EmpZipCode", e.ZipCode.Get());
  }
  // These fields follow the display-only block and move in both directions, the age included.
  m.Integer("EmployeeAge", e.EmployeeAge);
  m.Check("F1095CVoid", e.F1095CVoid);
  m.Check("F1095CCorrect", e.F1095CCorrect);
  m.Check("F1095CCovInd", e.F1095CCovInd);
  m.Text("F1095CPSM", e.F1095CPSM);
  for (int r = 0; r <= 12; ++r) {
    m.Text(Numbered("F1095CBox14_", r), e.F1095CBox14_[r]);
    m.Money(Numbered("F1095CBox15_", r), e.F1095CBox15_[r]);
    m.Text(Numbered("F1095CBox16_", r), e.F1095CBox16_[r]);
    m.Text(Numbered("F1095CBox17_", r), e.F1095CBox17_[r]);
  }
  for (int i = 1; i <= 13; ++i) {
    const std::size_t k = std::size_t(i - 1);
    // Only loading takes this branch. On saving, individual 1 goes through the other one like the
    // rest, so the values shown are stored in F1095CBoxa[0], F1095CBoxb[0] and F1095CBoxc[0], and
    // the employee's own name, number and birth date stay untouched.
    if (i == 1 && !m.Saving) {
      // The first covered individual is always the employee.
      m.Text(Numbered("F1095CBoxa", i), e.EmpFullName);
      m.Text(Numbered("F1095CBoxb", i), e.SocSecNum);
      m.Text(Numbered("F1095CBoxc", i), e.DateOfBirth);
    } else {
      m.Text(Numbered("F1095CBoxa", i), e.F1095CBoxa[k]);
      m.Text(Numbered("F1095CBoxb", i), e.F1095CBoxb[k]);
      m.Text(Numbered("F1095CBoxc", i), e.F1095CBoxc[k]);
    }
    // The check boxes come from the covered-individual arrays for the first row too. For
    // individual 2, month 12 is control F1095CBoxe2_12 and element [1][11].
    m.Check(Numbered("F1095CBoxd", i), e.F1095CBoxd[k]);
    for (int month = 1; month <= 12; ++month)
      m.Check(Numbered("F1095CBoxe", i, "_", month), e.F1095CBoxe[k][month - 1]);
  }
}

// ---- Prior pay period --------------------------------------------------------------------

// The history items without a caption on the prior-period view.
bool HasPriorPeriodCaption(const char* group) {
  // The names are compared by content, since equal texts may lie at different addresses. A group
  // not listed here is expected to have a caption, so a new history item needs either a caption on
  // the form or an entry in this list.
  for (const char* hidden : {"TPSPFICATax", "AddMedEarnings", "AddMedicareTax", "TPSPMedicareTax", "PensionPlans"})
    if (std::strcmp(group, hidden) == 0) return false;
  return true;
}

// The caption of a history item: "PPP" and its name, the plans' spelled "PPPPLan...".
QString PriorPeriodCaptionName(const char* group) {
  // Adding 4 to the pointer skips "Plan", so "Plan401k" becomes "PPPPLan401k". The capital L has
  // to stay, because the result is used to find the control by name.
  for (const char* plan : {"Plan401k", "Plan403b", "Plan408k6"})
    if (std::strcmp(group, plan) == 0) return QStringLiteral("PPPPLan") + QString::fromLatin1(group + 4);
  return QStringLiteral("PPP") + QString::fromLatin1(group);
}

} // namespace

// Each pair below runs one Move routine in its two directions, so a field added to that routine is
// both loaded and saved without any change here.
void CheckSetupRecordToForm(TForm& form) { MoveCheckSetup(form, TTransfer::RecordToForm); }
void CheckSetupFormToRecord(TForm& form) { MoveCheckSetup(form, TTransfer::FormToRecord); }
void CheckGenRecordToForm(TForm& form) { MoveCheckGen(form, TTransfer::RecordToForm); }
void CheckGenFormToRecord(TForm& form) { MoveCheckGen(form, TTransfer::FormToRecord); }
void Form940RecordToForm(TForm& form) { MoveForm940(form, TTransfer::RecordToForm); }
void Form940FormToRecord(TForm& form) { MoveForm940(form, TTransfer::FormToRecord); }
void Form941RecordToForm(TForm& form) { MoveForm941(form, TTransfer::RecordToForm); }
void Form941FormToRecord(TForm& form) { MoveForm941(form, TTransfer::FormToRecord); }
void Form944RecordToForm(TForm& form) { MoveForm944(form, TTransfer::RecordToForm); }
void Form944FormToRecord(TForm& form) { MoveForm944(form, TTransfer::FormToRecord); }
void ScheduleBRecordToForm(TForm& form) { MoveScheduleB(form, TTransfer::RecordToForm); }
void ScheduleBFormToRecord(TForm& form) { MoveScheduleB(form, TTransfer::FormToRecord); }
void FormW2RecordToForm(TForm& form) { MoveFormW2(form, TTransfer::RecordToForm); }
void FormW2FormToRecord(TForm& form) { MoveFormW2(form, TTransfer::FormToRecord); }
void FormW3RecordToForm(TForm& form) { MoveFormW3(form, TTransfer::RecordToForm); }
void FormW3FormToRecord(TForm& form) { MoveFormW3(form, TTransfer::FormToRecord); }
void Form1094CRecordToForm(TForm& form) { MoveForm1094C(form, TTransfer::RecordToForm); }
void Form1094CFormToRecord(TForm& form) { MoveForm1094C(form, TTransfer::FormToRecord); }
void Form1095CRecordToForm(TForm& form) { MoveForm1095C(form, TTransfer::RecordToForm); }
void Form1095CFormToRecord(TForm& form) { MoveForm1095C(form, TTransfer::FormToRecord); }

void PriorPeriodRecordToForm(TForm& form) {
  const CompanyData& c = CompanyRec;
  const EmployeeData& e = EmployeeRec;
  const int s = PPPSlot;
  // The slot must lie within the company's count and also within the array size, so a stored count
  // that is too large cannot lead to reading past the arrays.
  const bool stored = s >= 1 && s <= c.PPPCount && s <= MaxPriorPeriods;
  // Slot 3 reads index 2. For slot 0 this is -1, which does no harm as each use of k stands behind
  // the stored test.
  const int k = s - 1;
  Show(form, "PPPDateFromTo", stored ? c.PPPDateFrom[k].Get() + " to " + c.PPPDateTo[k].Get() : QString());
  Show(form, "PPPPayDate", stored ? c.PPPPayDate[k].Get() : QString());
  Show(form, "PPPCheckNumber", stored ? QString::number(e.PPPCheckNumber[k]) : QString());
  // This description belongs to the employee and not to a period, so it is shown even when the
  // slot is empty.
  Show(form, "LblOtherWages", e.OtherRateDesc.Get());
  // Goes through the history items and finds each caption by its group name. The amounts are
  // indexed by item first and period second. When no period is stored the captions are still
  // written, with empty text, so figures of an earlier slot do not remain on the form.
  for (int item = 0; item < NumHistoryItems; ++item) {
    const char* group = AmountGroupName(item);
    if (HasPriorPeriodCaption(group))
      Show(form, PriorPeriodCaptionName(group), stored ? FormattedAmount(e.PPPAmount[item][k], 2, false) : QString());
  }
}

} // namespace qx
