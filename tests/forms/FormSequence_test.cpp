// Forms printed one after another in one process through the shipped TAXFORMS.ZUV: the
// second prints exactly what it prints alone, whatever the first left behind.

#include "ShippedForms.h"

#include "common/ToolBox.h"
#include "forms/Form1094C.h"
#include "forms/Form1095C.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/FormW2.h"
#include "forms/FormW3.h"
#include "forms/PayChecks.h"
#include "forms/PayFormType.h"
#include "forms/PayNJUDI.h"
#include "forms/PayNJW3.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

#include "fixtures/ReportCapture.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qx {
namespace {

const int NJ = StateCodeIndex("NJ") + 1;
constexpr int Qtd = 2, Ytd = 3;

// A New Jersey company that prints its checks on blank stock.
CompanyData Company() {
  CompanyData c = test::SmallCompany();
  c.State = QStringLiteral("NJ");
  c.CurrentState = NJ;
  c.StateID[NJ - 1] = QStringLiteral("123-456-789/000");
  c.StateID2[NJ - 1] = QStringLiteral("123456789000");
  c.UnempTaxRate[NJ - 1] = 3.4;
  c.DisbTaxRate[NJ - 1] = 0.5;
  c.SignerName = QStringLiteral("Ann Boss");
  c.SignerTitle = QStringLiteral("Owner");
  c.PhoneNumber = QStringLiteral("609-555-0100");
  c.FW3Contact = QStringLiteral("Jane Roe");
  c.FW3ChkMark[0] = true; // 941 payer
  c.FW3ChkMark[7] = true; // none of the kinds of employer below
  c.F940StateCode = QStringLiteral("NJ");
  c.PayDateFrom = QStringLiteral("06/01/2021");
  c.PayDateTo = QStringLiteral("06/07/2021");
  c.PayDate = QStringLiteral("06/08/2021");
  c.GenerateChk = true;
  c.BankName = QStringLiteral("First Bank");
  c.BankRtn = QStringLiteral("021000021");
  c.AccountNum = QStringLiteral("12345678");
  c.StartChkNum = 1001;
  return c;
}

// A New Jersey employee paid in the quarter and in the pay period, with a W-2 control
// number, a 1095-C offer and a city line of her own.
EmployeeData Employee(const QString& first, const QString& last, const QString& ssn, const QString& control,
                      const QString& cityLine) {
  EmployeeData e{};
  e.FirstName = first;
  e.LastName = last;
  e.EmpFullName = first + " " + last;
  e.SocSecNum = ssn;
  e.Address = QStringLiteral("7 Oak Ave");
  e.EmpCityStateZip = cityLine;
  e.StateName = QStringLiteral("NJ");
  e.StateRecNum = NJ;
  e.FW2CtrlNum = control;
  e.WeeksWorked = 13;
  // A quarter of a fourth of the year's pay: the 941's tax stays under the deposit limit.
  for (const auto& [period, share] : {std::pair{Qtd, 0.25}, std::pair{Ytd, 1.0}}) {
    const double wages = 12000 * share;
    e.FedEarnings[period] = e.Wages[period] = e.GrossWages[period] = e.StateEarning[period] = wages;
    e.FICAEarnings[period] = e.MedEarnings[period] = e.FUTAEarnings[period] = wages;
    e.FederalTax[period] = 0.1 * wages;
    e.FICATax[period] = 0.062 * wages;
    e.MedicareTax[period] = 0.0145 * wages;
    e.StateTax[period] = 0.025 * wages;
    e.FUTALib[period] = 0.0035 * wages;
  }
  e.NetPay[0] = e.GrossWages[0] = 1234.56;
  e.Frequency = 1;
  e.EmployeeAge = 40;
  e.F1095CPSM = QStringLiteral("01");
  e.F1095CBox14_[0] = QStringLiteral("1E");
  e.F1095CBox15_[0] = 120;
  return e;
}

// A form's snapshot, and its drawing calls to show where two differ.
struct Print {
  QByteArray Snapshot;
  QStringList Calls;
};

// The first drawing call where two prints part.
std::string FirstDifference(const Print& a, const Print& b) {
  for (qsizetype i = 0; i < std::max(a.Calls.size(), b.Calls.size()); ++i)
    if (a.Calls.value(i) != b.Calls.value(i))
      return "call " + std::to_string(i) + ": \"" + a.Calls.value(i).toStdString() + "\" against \"" +
             b.Calls.value(i).toStdString() + "\"";
  return "the same calls";
}

class FormSequence : public test::TaxFormTest {
protected:
  void SetUp() override {
    TaxFormTest::SetUp();
    Open(Company(), {Employee("Ann", "Lee", "123-45-6788", "Leea-1234", "Trenton NJ 08601"),
                     Employee("Dee", "Brown", "234-56-3456", "Brow-3456", "Columbus OH 43206")});
    Driver.OnModal("TFrmFormType", [](TForm& form) {
      auto& dialog = static_cast<TFrmFormType&>(form);
      dialog.RbEmployee->SetChecked(true);
      dialog.ChkMaskSSN->SetChecked(true);
      TestDriver::Click(*dialog.BtnOk);
    });
  }
  void TearDown() override {
    SetTaxFormProject(nullptr);
    Shipped.reset();
    TaxFormTest::TearDown();
  }

  // The forms print through a newly opened project of the shipped file, as after a start.
  void StartProject() {
    Shipped = std::make_unique<TRvProject>(nullptr);
    Shipped->SetProjectFile(taxforms::test::ShippedProject);
    SetTaxFormProject(std::make_unique<TRvTaxFormProject>([this]() -> TRvProject& { return *Shipped; }));
  }

public:
  // Shows the window, presses what prints it and gives what its preview showed.
  template <class Form>
  Print Printed(const QString& className, const std::function<void(FormSequence&, Form&)>& press) {
    Print printed;
    Show<Form>(className, [&](Form& form) {
      const test::ReportCapture run(Driver, [&] { press(*this, form); });
      printed = {run.Snapshot, run.Log};
    });
    return printed;
  }
  // A tax form's Print, the file copy chosen.
  template <class Form> Print PrintedCopy(const QString& className) {
    return Printed<Form>(className, [](FormSequence& t, Form& form) {
      t.AnswerCopyDialog(false);
      TestDriver::Click(*form.BtnPrint);
    });
  }

  std::unique_ptr<TRvProject> Shipped;
};

struct FormRun {
  const char* Name;
  Print (*Run)(FormSequence&);
};

const FormRun W2 = {"W-2 Print All", [](FormSequence& t) {
                      return t.Printed<TFrmW2>("TFrmW2", [](FormSequence&, TFrmW2& f) {
                        f.FW2Checked.assign(f.FW2Checked.size(), true);
                        f.UpdatePrintAll();
                        TestDriver::Click(*f.BtnPrintAll);
                      });
                    }};
const FormRun W3 = {"W-3", [](FormSequence& t) { return t.PrintedCopy<TFrmW3>("TFrmW3"); }};
const FormRun F1095C = {"1095-C Print All", [](FormSequence& t) {
                          return t.Printed<TFrm1095C>("TFrm1095C", [](FormSequence&, TFrm1095C& f) {
                            f.F1095CChecked.assign(f.F1095CChecked.size(), true);
                            f.UpdatePrintAll();
                            TestDriver::Click(*f.BtnPrintAll);
                          });
                        }};
const FormRun F1094C = {"1094-C", [](FormSequence& t) { return t.PrintedCopy<TFrm1094C>("TFrm1094C"); }};
const FormRun F941 = {"941", [](FormSequence& t) { return t.PrintedCopy<TFrm941>("TFrm941"); }};
const FormRun F940 = {"940", [](FormSequence& t) { return t.PrintedCopy<TFrm940>("TFrm940"); }};
const FormRun NJ927 = {"NJ-927", [](FormSequence& t) {
                         return t.Printed<TFrmNJUDI>("TFrmNJUDI", [](FormSequence&, TFrmNJUDI& f) {
                           TestDriver::Click(*f.BtnPrint);
                         });
                       }};
const FormRun NJW3 = {"NJ-W-3", [](FormSequence& t) {
                        return t.Printed<TFrmNJW3>("TFrmNJW3", [](FormSequence&, TFrmNJW3& f) {
                          TestDriver::Click(*f.BtnPrint);
                        });
                      }};
const FormRun Checks = {"checks on blank stock", [](FormSequence& t) {
                          return t.Printed<TFrmCheck>("TFrmCheck", [](FormSequence&, TFrmCheck& f) {
                            TestDriver::Click(*f.BtnPrintAll);
                          });
                        }};

TEST_F(FormSequence, TheSecondFormPrintsAsItDoesAlone) {
  const struct {
    FormRun First, Second;
  } pairs[] = {{W2, W3}, {F1095C, F1094C}, {F941, F940}, {NJ927, NJW3}, {Checks, W2}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair.First.Name) + " then " + pair.Second.Name);
    Driver.Boxes.clear();
    StartProject();
    const Print alone = pair.Second.Run(*this);
    StartProject();
    const Print first = pair.First.Run(*this);
    const Print second = pair.Second.Run(*this);
    EXPECT_FALSE(first.Snapshot.isEmpty());
    EXPECT_FALSE(alone.Snapshot.isEmpty());
    EXPECT_TRUE(second.Snapshot == alone.Snapshot) << FirstDifference(second, alone);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
  }
}

} // namespace
} // namespace qx
