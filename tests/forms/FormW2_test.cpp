// Form W-2: the employee, employer-D and SSA laser copies handed to the report project,
// the box 12 and box 14 checks, the review rule of Print All, the two dialogs and the
// second state ID's length.

#include "forms/FormW2.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/TabListBox.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "core/TaxFormRecords.h"
#include "forms/IRSBox12Codes.h"
#include "forms/PayFormType.h"
#include "forms/TaxFormFixture.h"
#include "platform/sys/Exception.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpSystem.h"

#include <QBuffer>
#include <QRegularExpression>

namespace qx {
namespace {

// Feeds made-up companies and employees to the W-2 print procedures and the W-2 window, then
// compares what they send, show or store with fixed expectations. The print tests set global
// options, run a procedure through Pages and read the parameters back from the recording project's
// log. The window tests work inside the handler given to Show, while the window is open. Copy type
// and mask are globals that outlive a test, so TearDown puts them back.
const int Ytd = 3;

// Social security earnings of 48,000 include the 2,000 of tips, so box 3 must come out as 46,000
// and box 7 as 2,000. The taxes fit the same base: 6.2 % of 48,000 is 2,976 and 1.45 % is 696. A
// city record is set without city earnings or tax, and box 20a is expected blank.
EmployeeData Ann() {
  EmployeeData e{};
  e.FirstName = QStringLiteral("Ann");
  e.LastName = QStringLiteral("O'Neil");
  e.SocSecNum = QStringLiteral("123-45-6788");
  e.FedEarnings[Ytd] = 45000;
  e.FederalTax[Ytd] = 4200;
  e.FICAEarnings[Ytd] = 48000;
  e.Tips[Ytd] = 2000;
  e.FICATax[Ytd] = 2976;
  e.MedEarnings[Ytd] = 48000;
  e.MedicareTax[Ytd] = 696;
  e.FW2Box12Code1 = QStringLiteral("D");
  e.FW2Box12Amt1 = 3000;
  e.FW2Box13Chk2 = true;
  e.StateName = QStringLiteral("OH");
  e.StateRecNum = 36;
  e.CityRecNum = 1;
  return e;
}

// Only federal wages are filled in, so the other amounts stay zero. Everyone shares one social
// security number; the tests tell employees apart by name or wages.
EmployeeData Named(const QString& first, const QString& last, double wages) {
  EmployeeData e{};
  e.FirstName = first;
  e.LastName = last;
  e.SocSecNum = QStringLiteral("234-56-4321");
  e.FedEarnings[Ytd] = wages;
  return e;
}

class FormW2Test : public test::TaxFormTest {
protected:
  void TearDown() override {
    W2FormType = 0;
    W2MaskSSN = false;
    TaxFormTest::TearDown();
  }
  TModalResult Show(const std::function<void(TFrmW2&)>& handler) { return TaxFormTest::Show<TFrmW2>("TFrmW2", handler); }
  // Runs a print procedure into a snapshot; the pages it made.
  static int Pages(const std::function<void(TBaseReport&)>& print) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TRvNDRWriter writer(nullptr);
    writer.StreamMode = smUser;
    writer.Stream = &buffer;
    int pages = 0;
    // Execute calls the procedure under test through OnPrint. The count includes the first page:
    // two employees at one a page give 2.
    writer.OnPrint = [&](TComponent*) { print(writer); };
    writer.OnNewPage = [&](TComponent*) { ++pages; };
    writer.Execute();
    return pages;
  }
  // The log entries between the n-th "Clear" and the next "Execute".
  QStringList AfterClear(int n) const {
    QStringList entries;
    int clears = 0;
    for (const QString& entry : Project.Log) {
      // The count goes up before anything is collected, so the Clear itself is left out; n = 1
      // gives the entries of the second page. Fewer than n Clears give an empty list.
      if (entry == "Clear") ++clears;
      else if (clears == n && entry == "Execute") break;
      else if (clears == n) entries << entry;
    }
    return entries;
  }
};

TEST_F(FormW2Test, EmployeeCopySetsEveryBoxAndClearsThePreviousEmployees) {
  Open(test::SmallCompany(), {Ann(), Named("Bob", "Brown", 0)});
  W2StartRec = 1;
  W2EndRec = 2;
  EXPECT_EQ(Pages(TFrmW2::RptW2Print), 2);
  auto ann = Project.ParamMap("FormW2", 0);
  const std::map<QString, QString> expected = {
      {"Boxa", "123-45-6788"}, {"Box1", "45,000.00"}, {"Box2", "4,200.00"}, {"Box3", "46,000.00"},
      {"Box4", "2,976.00"},    {"Box5", "48,000.00"}, {"Box6", "696.00"},   {"Box7", "2,000.00"},
      {"Box8", ""},            {"Box12a1", "D"},      {"Box12a2", "3,000.00"}, {"Box12b1", ""},
      {"Box13b", "X"},         {"Box13a", ""},        {"Boxe2", "O'NEIL"},  {"Boxc1", "ACME & SONS"},
      {"Boxc2", "ACME"},       {"Boxc3", "12 ELM ST STE 4B"}, {"Boxb", "12-3456789"}, {"Box20a", ""}};
  for (const auto& [name, value] : expected) EXPECT_EQ(ann[name], value) << name.toStdString();
  auto bob = Project.ParamMap("FormW2", 1);
  EXPECT_EQ(bob["Box1"], "0.00"); // box 1 always
  // Bob has none of these figures; a value here would be one of Ann's left over from the page
  // before.
  for (const char* name : {"Box2", "Box3", "Box12a1", "Box12a2", "Box13b", "Box7"}) EXPECT_EQ(bob[name], "") << name;
  EXPECT_EQ(Project.Log.last(), "Close");

  // The first run leaves the log so that ParamMap finds the masked one. The mask hides five digits
  // and keeps the last four.
  Project.Log.clear();
  W2MaskSSN = true;
  W2EndRec = 1;
  Pages(TFrmW2::RptW2Print);
  EXPECT_EQ(Project.ParamMap("FormW2")["Boxa"], "***-**-6788");
}

// Wages run from 100 to 104, so each value names its employee: the fourth place on page 1 holds E3
// with 103.00, the first place on page 2 holds E4 with 104.00. The same procedure prints Copy D
// for type 1 and the state copy for type 2.
TEST_F(FormW2Test, CopyDPutsFourEmployeesAPageAndTheStateCopyNeverMasks) {
  std::vector<EmployeeData> five;
  for (int i = 0; i < 5; ++i) five.push_back(Named("E" + QString::number(i), "Last", 100 + i));
  Open(test::SmallCompany(), five);
  W2StartRec = 1;
  W2EndRec = 5;
  W2FormType = 1;
  W2MaskSSN = true;
  EXPECT_EQ(Pages(TFrmW2::RptW2D1Print), 2);
  EXPECT_EQ(Project.Executed(), QStringList({"FormW2_CopyD1", "FormW2_CopyD1"})) << Project.Log.join("\n").toStdString();
  auto first = Project.ParamMap("FormW2_CopyD1", 0);
  EXPECT_EQ(first["FormType"], "Copy D For Employer");
  EXPECT_EQ(first["Boxa4"], "***-**-4321");
  EXPECT_EQ(first["Box1_4"], "103.00");
  EXPECT_EQ(first["Boxc1_4"], "ACME & SONS");
  const QStringList second = AfterClear(1);
  EXPECT_TRUE(second.contains("Set FormType=Copy D For Employer"));
  for (const char* set : {"Set Boxa1=***-**-4321", "Set Box1_1=104.00", "Set Boxc1_1=ACME & SONS", "Set Box12a2_1="})
    EXPECT_TRUE(second.contains(set)) << set;
  // One employee is left for the last page, so places 2 to 4 must get no parameters. The first
  // half of the pattern catches names such as Box1_2, the second names such as Boxa2; Box12a2_1
  // passes because its place number is 1.
  for (const QString& entry : second) EXPECT_FALSE(entry.contains(QRegularExpression("_[234]=|[a-z][234]="))) << entry.toStdString();

  Project.Log.clear();
  W2FormType = 2;
  Pages(TFrmW2::RptW2D1Print);
  auto state = Project.ParamMap("FormW2_CopyD1", 0);
  EXPECT_EQ(state["Boxa1"], "234-56-4321");
  EXPECT_EQ(state["FormType"], "Copy 1 For State, City, or Local Tax Department");
}

// Stored as Zeta, Adams, Moss, the employees print by last name: Adams and Moss share page 1, Zeta
// goes first on page 2, and the unused second place there is marked void.
TEST_F(FormW2Test, LaserCopyAGoesByNameTwoAPageWithTheVoidMark) {
  Open(test::SmallCompany(), {Named("Cy", "Zeta", 3), Named("Al", "Adams", 1), Named("Bo", "Moss", 2)});
  EXPECT_EQ(Pages(TFrmW2::RptSSAW2Print), 2);
  auto page1 = Project.ParamMap("FormW2_SSA", 0);
  EXPECT_EQ(page1["Boxe2_1"], "ADAMS");
  EXPECT_EQ(page1["Boxe2_2"], "MOSS");
  EXPECT_EQ(page1["Boxc1_1"], "ACME & SONS");
  EXPECT_EQ(page1["Boxc2_1"], "ACME");
  EXPECT_EQ(page1["Boxc3_1"], "12 ELM ST STE 4B");
  EXPECT_EQ(page1.count("Void2"), 0u);
  const QStringList page2 = AfterClear(1);
  EXPECT_TRUE(page2.contains("Set Boxe2_1=ZETA"));
  EXPECT_TRUE(page2.contains("Set Void2=X"));

  // An even count fills both pages, so no place is left to void.
  Open(test::SmallCompany(), {Named("A", "A", 1), Named("B", "B", 1), Named("C", "C", 1), Named("D", "D", 1)});
  Project.Log.clear();
  Pages(TFrmW2::RptSSAW2Print);
  EXPECT_FALSE(Project.Log.join('\n').contains("Void2"));
}

TEST_F(FormW2Test, BoxTwelveAndFourteenChecks) {
  Open(test::SmallCompany(), {Named("A", "A", 1)});
  struct Case {
    const char* Code;
    double Amount;
    const char* Description;
    double Box14;
    QString Message;
  };
  // An amount needs a code or description only when it is above zero: 5 without a code fails and
  // -5 passes, as do 7 and -7 in box 14. A code or description with amount 0 fails too. Lower-case
  // hh is accepted.
  const Case cases[] = {
      {"AB", 5, "", 0, "Box 12a code is invalid."},
      {"hh", 5, "", 0, ""},
      {"HH", 0, "", 0, "Box 12a amount is missing."},
      {"", -5, "", 0, ""},
      {"", 5, "", 0, "Box 12a code is missing."},
      {"", 0, "", 7, "Box 14 description 1 is missing."},
      {"", 0, "UNION", 0, "Box 14 amount 1 is missing."},
      {"", 0, "", -7, ""},
  };
  Show([&](TFrmW2& f) {
    for (const Case& c : cases) {
      FormControl<TFilterEdit>(f, "FW2Box12Code1").SetText(c.Code);
      FormControl<TDollarEdit>(f, "FW2Box12Amt1").SetValue(c.Amount);
      FormControl<TFilterEdit>(f, "FW2Box14Desc1").SetText(c.Description);
      FormControl<TDollarEdit>(f, "FW2Box14Amt1").SetValue(c.Box14);
      QString message;
      try {
        f.ValidateW2Boxes();
      } catch (const EFieldException& e) {
        message = e.message();
      }
      EXPECT_EQ(message, c.Message) << c.Code;
    }
    FormControl<TFilterEdit>(f, "FW2Box12Code1").SetText("");
    f.Close();
  });
}

// Three employees need three views: opening shows the first, Alt+N the second and the navigator's
// last button the third.
TEST_F(FormW2Test, PrintAllWaitsUntilEveryEmployeeWasShown) {
  Open(test::SmallCompany(), {Named("A", "A", 1), Named("B", "B", 1), Named("C", "C", 1)});
  Show([&](TFrmW2& f) {
    EXPECT_EQ(f.Caption(), "Form W-2 Wage and Tax Statement 2021");
    EXPECT_TRUE(f.BtnPrintOne->Enabled());
    EXPECT_FALSE(f.BtnPrintAll->Enabled());
    int key = 'N';
    f.OnKeyDown(&f, key, ssAlt);
    EXPECT_FALSE(f.BtnPrintAll->Enabled());
    TestDriver::Click(*f.RSNavigator->NavBtnLast);
    EXPECT_TRUE(f.BtnPrintAll->Enabled());
    f.Close();
  });
  // With a single employee nothing is left to look at, so it is the unposted payroll that keeps
  // both buttons disabled.
  CompanyData unposted = test::SmallCompany();
  unposted.PayrollPosted = false;
  Open(unposted, {Named("A", "A", 1)});
  Show([&](TFrmW2& f) {
    EXPECT_FALSE(f.BtnPrintOne->Enabled());
    EXPECT_FALSE(f.BtnPrintAll->Enabled());
    f.Close();
  });
}

// Sixteen characters are typed and the first eleven stay, the hyphen being the eleventh. Code AB,
// which ValidateW2Boxes refuses, does not keep the window from closing and is stored as it stands.
TEST_F(FormW2Test, SecondStateIdKeepsElevenCharactersAndCloseSavesUnchecked) {
  Open(test::SmallCompany(), {Named("A", "A", 1)});
  Show([&](TFrmW2& f) {
    auto& id = FormControl<TFilterEdit>(f, "FW2StateID2");
    id.SetFocus();
    TestDriver::TypeText(id, "1234567890-12345");
    EXPECT_EQ(id.Text(), "1234567890-");
    FormControl<TFilterEdit>(f, "FW2Box12Code1").SetText("AB");
    f.Close();
  });
  // GetRec loads the stored record into EmployeeRec, so the checks see what was saved.
  FrmDataModule->RSEmployee->GetRec();
  EXPECT_EQ(EmployeeRec.FW2StateID2.Get(), "1234567890-");
  EXPECT_EQ(EmployeeRec.FW2Box12Code1.Get(), "AB");
}

// Type 2 opens on the state button. The choices reach the globals even though the dialog is
// cancelled: picking RbSSA gives type 3 and clearing the box turns the mask off.
TEST_F(FormW2Test, FormTypeDialogKeepsTheKindAndChecksTheMaskAtEveryShow) {
  W2FormType = 2;
  Driver.OnModal("TFrmFormType", [](TForm& form) {
    auto& f = static_cast<TFrmFormType&>(form);
    EXPECT_TRUE(f.RbState->Checked());
    EXPECT_TRUE(f.ChkMaskSSN->Checked());
    f.ChkMaskSSN->SetChecked(false);
    f.RbSSA->SetChecked(true);
    TestDriver::Click(*f.BtnCancel);
  });
  TFrmFormType dialog(Application);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(W2FormType, 3);
  EXPECT_FALSE(W2MaskSSN);
}

TEST_F(FormW2Test, CodeListPutsTheChosenCodeIntoTheBox) {
  Open(test::SmallCompany(), {Named("A", "A", 1)});
  Show([&](TFrmW2& f) {
    auto& code = FormControl<TFilterEdit>(f, "FW2Box12Code2");
    Driver.OnModal("TFrmIRSBox12Codes", [](TForm& form) {
      auto& list = static_cast<TFrmIRSBox12Codes&>(form);
      list.IRSCodesListBox->SetItemIndex(22);
      TestDriver::Click(*list.BtnOk);
    });
    f.FW2Box12CodeDblClick(code);
    EXPECT_EQ(code.Text(), "AA");
    // This handler answers the second opening; Cancel must leave the code chosen in the first one
    // in place.
    Driver.OnModal("TFrmIRSBox12Codes", [](TForm& form) { TestDriver::Click(*static_cast<TFrmIRSBox12Codes&>(form).BtnCancel); });
    f.FW2Box12CodeDblClick(code);
    EXPECT_EQ(code.Text(), "AA");
    code.SetText("");
    f.Close();
  });
}

} // namespace
} // namespace qx
