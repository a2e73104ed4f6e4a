// The record routines of the tax-form, check and prior-period forms on bare forms holding
// only the named controls they ask for: what each saves, what it only shows, and the
// values it composes for display.

#include "core/TaxFormRecords.h"

#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/BareForm.h"
#include "fixtures/ControlForm.h"
#include "fixtures/ProgramState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace qx {
namespace {

using test::BareForm;
using Routine = void (*)(TForm&);

template <class R> R Empty() {
  R r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// Gives every entry control of form a value other than an empty record's: an amount, a
// digit, a check, a state.
void FillControls(BareForm& form) {
  int i = 0;
  for (const QString& name : form.Names) {
    ++i;
    TComponent* c = form.Form.FindComponent(name);
    if (auto* money = dynamic_cast<TDollarEdit*>(c)) money->SetValue(i + 0.25);
    else if (auto* state = dynamic_cast<TStateEdit*>(c)) state->SetItemIndex(i % StateCount);
    else if (auto* edit = dynamic_cast<TEdit*>(c)) edit->SetText(QString::number(i % 9 + 1));
    else if (auto* box = dynamic_cast<TCheckBox*>(c)) box->SetChecked(true);
  }
}

// The value an entry control shows, as text; empty for display-only controls.
QString Shown(BareForm& form, const QString& name) {
  TComponent* c = form.Form.FindComponent(name);
  if (auto* money = dynamic_cast<TDollarEdit*>(c)) return QString::number(money->Value());
  if (auto* state = dynamic_cast<TStateEdit*>(c)) return QString::number(state->ItemIndex());
  if (auto* edit = dynamic_cast<TEdit*>(c)) return edit->Text();
  if (auto* box = dynamic_cast<TCheckBox*>(c)) return box->Checked() ? "X" : "";
  return {};
}

// Fills a form through load, saves it with save into an empty record and loads that again:
// returns the controls that did not get their values back, which are those the routine
// only shows or composes.
QString NotSaved(Routine load, Routine save) {
  BareForm typed;
  typed.Run(load);
  FillControls(typed);
  save(typed.Form);
  BareForm again;
  again.Run(load);
  std::set<QString> lost;
  for (const QString& name : typed.Names)
    if (Shown(typed, name) != Shown(again, name)) lost.insert(name);
  return QStringList(lost.begin(), lost.end()).join(' ');
}

class TaxFormRecordsTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    CompanyRec = Empty<CompanyData>();
    EmployeeRec = Empty<EmployeeData>();
  }
};

std::set<QString> NamesOf(const char* stem, int first, int last) {
  std::set<QString> names;
  for (int n = first; n <= last; ++n) names.insert(stem + QString::number(n));
  return names;
}
std::set<QString> operator+(std::set<QString> a, const std::set<QString>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(TaxFormRecordsTest, EachFormSavesItsEntriesAndNotWhatItOnlyShows) {
  const struct {
    const char* Form;
    Routine Load, Save;
    std::set<QString> ShownOnly;
  } forms[] = {
      {"check setup", CheckSetupRecordToForm, CheckSetupFormToRecord, {}},
      {"940", Form940RecordToForm, Form940FormToRecord,
       NamesOf("F940Exempt", 1, 5) + NamesOf("F940Amount", 1, 6) + NamesOf("F940CRAmount", 1, 53) +
           std::set<QString>{"F940TCRAmount"}},
      {"941", Form941RecordToForm, Form941FormToRecord,
       NamesOf("TaxLibMonth", 1, 3) + std::set<QString>{"F941NumEmps", "TaxLibQtr"}},
      {"944", Form944RecordToForm, Form944FormToRecord, {}},
      {"Schedule B", ScheduleBRecordToForm, ScheduleBFormToRecord, {}},
      {"W-2", FormW2RecordToForm, FormW2FormToRecord,
       {"FedEarnings", "FederalTax", "SSWages", "FICATax", "MedEarnings", "MedicareTax", "Tips", "AllocatedTip",
        "DepCareBen", "NonQualPlan", "StateEarning", "StateTax", "CityEarnings", "CityTax"}},
      {"W-3", FormW3RecordToForm, FormW3FormToRecord,
       NamesOf("FW3Amount", 1, 8) + NamesOf("FW3Amount", 10, 12) + std::set<QString>{"FW3Box16", "FW3Box17"}},
      {"1094-C", Form1094CRecordToForm, Form1094CFormToRecord, {"F1094CBox18"}},
      {"1095-C", Form1095CRecordToForm, Form1095CFormToRecord, {"F1095CBoxa1", "F1095CBoxb1", "F1095CBoxc1"}},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.Form);
    CompanyRec = Empty<CompanyData>();
    EmployeeRec = Empty<EmployeeData>();
    EXPECT_EQ(NotSaved(f.Load, f.Save), QStringList(f.ShownOnly.begin(), f.ShownOnly.end()).join(' '));
  }
}

TEST_F(TaxFormRecordsTest, CheckPositionsOutsideTheButtonsShowTheFirstAndSaveIt) {
  CompanyRec.CheckPos = 7;
  CompanyRec.ChkNumPos = 9;
  BareForm form;
  // Each group of buttons in a box of its own, as on the form.
  for (const auto& group : {QStringList{"cp_Top", "cp_Middle", "cp_Bottom"}, QStringList{"ChkNumPos1", "ChkNumPos2"}}) {
    auto* box = new TGroupBox(&form.Form);
    box->SetParent(&form.Form);
    for (const QString& name : group) {
      auto* radio = new TRadioButton(&form.Form);
      radio->SetName(name);
      radio->SetParent(box);
    }
  }
  form.Run(CheckGenRecordToForm);
  EXPECT_TRUE(form.Control<TRadioButton>("cp_Top").Checked());
  CheckGenFormToRecord(form.Form);
  EXPECT_EQ(CompanyRec.CheckPos, 0);
  EXPECT_EQ(CompanyRec.ChkNumPos, 1);
  CompanyRec.CheckPos = 2;
  CheckGenRecordToForm(form.Form);
  EXPECT_TRUE(form.Control<TRadioButton>("cp_Bottom").Checked());
  form.Control<TEdit>("StartChkNum").SetText("1001");
  CheckGenFormToRecord(form.Form);
  EXPECT_EQ(CompanyRec.CheckPos, 2);
  EXPECT_EQ(CompanyRec.StartChkNum, 1001);
}

TEST_F(TaxFormRecordsTest, ComposedDisplays) {
  // Form W-2: social security wages leave the tips out; the third-party sick pay parts
  // join the taxes; a damaged state number gives no state ID.
  EmployeeData& e = EmployeeRec;
  e.FICAEarnings[3] = 30000;
  e.Tips[3] = 1200;
  e.FICATax[3] = 1785.6;
  e.TPSPFICATax[3] = 62;
  e.MedicareTax[3] = 417.6;
  e.TPSPMedicareTax[3] = 14.5;
  e.StateRecNum = 33;
  CompanyRec.StateID[32] = QStringLiteral("NJ-777");
  BareForm w2;
  w2.Run(FormW2RecordToForm);
  EXPECT_EQ(w2.Control<TDollarEdit>("SSWages").Value(), 28800);
  EXPECT_EQ(w2.Control<TDollarEdit>("FICATax").Value(), 1785.6 + 62);
  EXPECT_EQ(w2.Control<TDollarEdit>("MedicareTax").Value(), 417.6 + 14.5);
  EXPECT_EQ(w2.Control<TControl>("StateID").Caption(), "NJ-777");
  e.StateRecNum = 99;
  FormW2RecordToForm(w2.Form);
  EXPECT_EQ(w2.Control<TControl>("StateID").Caption(), "");

  // Form W-3: one state, or "X" and no ID.
  CompanyData& c = CompanyRec;
  c.CurrentState = 33;
  c.FW3Contact = QString();
  c.SignerName = QStringLiteral("Sam Signer");
  BareForm w3;
  W3SingleState = false;
  w3.Run(FormW3RecordToForm);
  EXPECT_EQ(w3.Control<TControl>("StateName").Caption(), "X");
  EXPECT_EQ(w3.Control<TControl>("StateID").Caption(), "");
  EXPECT_EQ(w3.Control<TEdit>("FW3Contact").Text(), "Sam Signer");
  W3SingleState = true;
  FormW3RecordToForm(w3.Form);
  EXPECT_EQ(w3.Control<TControl>("StateName").Caption(), "NJ");
  EXPECT_EQ(w3.Control<TControl>("StateID").Caption(), "NJ-777");

  // Form 1094-C: the suite after two blanks.
  c.Address = QStringLiteral("1 Main St");
  c.SuiteNum = QStringLiteral("200");
  c.ForeignAdr = false;
  BareForm f1094;
  f1094.Run(Form1094CRecordToForm);
  EXPECT_EQ(f1094.Control<TControl>("CompAddress").Caption(), "1 Main St  suite 200");
  c.SuiteNum = QStringLiteral(" ");
  Form1094CRecordToForm(f1094.Form);
  EXPECT_EQ(f1094.Control<TControl>("CompAddress").Caption(), "1 Main St");

  // Form 1095-C: individual 1 is the employee, whatever was stored; saving stores it.
  e.EmpFullName = QStringLiteral("Ann Avery");
  e.F1095CBoxa[0] = QStringLiteral("Somebody Else");
  BareForm f1095;
  f1095.Run(Form1095CRecordToForm);
  EXPECT_EQ(f1095.Control<TEdit>("F1095CBoxa1").Text(), "Ann Avery");
  Form1095CFormToRecord(f1095.Form);
  EXPECT_EQ(e.F1095CBoxa[0].Get(), "Ann Avery");
}

TEST_F(TaxFormRecordsTest, PriorPeriodShowsTheSlotOrNothing) {
  CompanyData& c = CompanyRec;
  EmployeeData& e = EmployeeRec;
  c.PPPCount = 1;
  c.PPPDateFrom[0] = QStringLiteral("01/01/2021");
  c.PPPDateTo[0] = QStringLiteral("01/15/2021");
  c.PPPPayDate[0] = QStringLiteral("01/20/2021");
  e.PPPCheckNumber[0] = 1001;
  e.OtherRateDesc = QStringLiteral("Piecework");
  for (auto& item : e.PPPAmount) item[0] = 0;
  e.PPPAmount[0][0] = 1234.5; // Wages
  PPPSlot = 1;
  BareForm form;
  form.Run(PriorPeriodRecordToForm);
  EXPECT_EQ(form.Control<TControl>("PPPDateFromTo").Caption(), "01/01/2021 to 01/15/2021");
  EXPECT_EQ(form.Control<TControl>("PPPPayDate").Caption(), "01/20/2021");
  EXPECT_EQ(form.Control<TControl>("PPPCheckNumber").Caption(), "1001");
  EXPECT_EQ(form.Control<TControl>("LblOtherWages").Caption(), "Piecework");
  EXPECT_EQ(form.Control<TControl>("PPPWages").Caption(), "1,234.50");
  EXPECT_EQ(form.Control<TControl>("PPPGrossWages").Caption(), "0.00");
  EXPECT_EQ(form.Names.size(), 4u + 68u);
  EXPECT_NE(form.Form.FindComponent("PPPPLan401k"), nullptr);
  EXPECT_EQ(form.Form.FindComponent("PPPPensionPlans"), nullptr);
  for (int slot : {0, 2, -3, 66}) {
    SCOPED_TRACE(slot);
    PPPSlot = slot;
    PriorPeriodRecordToForm(form.Form);
    EXPECT_EQ(form.Control<TControl>("PPPDateFromTo").Caption(), "");
    EXPECT_EQ(form.Control<TControl>("PPPWages").Caption(), "");
  }
  PPPSlot = 0;
}

} // namespace
} // namespace qx
