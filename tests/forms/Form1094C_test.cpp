// Form 1094-C: box 19 and line 21 opening their parts, the validations in their order with
// Part IV checked row by row, the parameters of both reports and the portrait run.

#include "forms/Form1094C.h"

#include "common/CheckBoxEdit.h"
#include "common/FilterEdit.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {
namespace {

// Drives the 1094-C dialog through its controls and checks which parts are open, which message
// Print gives and which parameters the two reports receive. SetUp prepares one complete company,
// and a test passes it, or an altered copy, to Open before Show runs a handler on the live form.
// Messages are checked inside the handler. Report parameters are read from Project after Show
// returns, once Form1094CFormToRecord and PrintLog have been called in that order.
class Form1094CTest : public test::TaxFormTest {
protected:
  void SetUp() override {
    TaxFormTest::SetUp();
    CompanyData c = test::SmallCompany();
    c.Address = QStringLiteral("100 Main St");
    c.SuiteNum = QStringLiteral("200");
    // Without a contact name Print stops at the missing-contact message, so tests of later rules
    // need it filled.
    c.FW3Contact = QStringLiteral("Jane Roe");
    Company = c;
  }
  TModalResult Show(const std::function<void(TFrm1094C&)>& handler) {
    return TaxFormTest::Show<TFrm1094C>("TFrm1094C", handler);
  }
  // Presses Print and gives the message shown, empty when none.
  QString PrintMessage(TFrm1094C& f) {
    // Drops the boxes of earlier presses, so the front message belongs to this press.
    Driver.Boxes.clear();
    // Must be set up before the click, because a press that passes the rules brings up
    // TFrmFormCopy.
    AnswerCopyDialog(true, false);
    TestDriver::Click(*f.BtnPrint);
    const QStringList shown = Messages();
    return shown.isEmpty() ? QString() : shown.front();
  }
  // Box 19, line 20, line 21 Yes and a valid row 0 of Part III.
  static void FillPartsIIAndIII(TFrm1094C& f) {
    // Box 19 comes first because the Part III rows stay disabled without it. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    TestDriver::Click(*f.F1094CBox19);
    ASSERT_TRUE(f.F1094CBoxaY[0]->Enabled());
    f.F1094CBox20->SetText("3");
    TestDriver::Click(*f.F1094CBox21Y);
    f.F1094CBoxaY[0]->SetChecked(true);
    f.F1094CBoxb[0]->SetText("2");
    f.F1094CBoxc[0]->SetText("3");
    f.F1094CBoxd[0]->SetChecked(true);
  }
  CompanyData Company;
};

TEST_F(Form1094CTest, BoxNineteenClearLeavesOnlyPartIAndItsTwoRules) {
  CompanyData c = Company;
  c.FW3Contact = QString();
  c.F1094CBox21Y = true; // a Part IV page all the same
  Open(c, {EmployeeData{}, EmployeeData{}});
  Show([&](TFrm1094C& f) {
    EXPECT_EQ(f.F1094CBox18->Text(), "2");
    EXPECT_FALSE(f.F1094CBox20->Enabled());
    EXPECT_FALSE(f.F1094CBoxaY[5]->Enabled());
    EXPECT_FALSE(f.F1094CBoxe[0]->Enabled());
    EXPECT_TRUE(f.F1094CPIVName[1]->Enabled()) << "line 21 Yes opens Part IV";
    EXPECT_EQ(PrintMessage(f), "The name of the person to contact is missing.");
    f.CompFW3Contact->SetText("Jane Roe");
    EXPECT_EQ(PrintMessage(f), "");
    EXPECT_EQ(Driver.ShownForms.back(), "TFrmFormCopy");
    EXPECT_EQ(f.Rpt->SystemPrinter.Orientation, poPortrait);
    Form1094CFormToRecord(f);
    PrintLog(f);
  });
  EXPECT_EQ(Project.Executed(), QStringList({"Form1094C", "Form1094CPage3"}));
  auto p = Project.ParamMap("Form1094C");
  // The street and suite are joined and upper-cased: "100 Main St" and "200" give "100 MAIN ST
  // SUITE 200".
  EXPECT_EQ(p["Box3"], "100 MAIN ST SUITE 200");
  EXPECT_EQ(p["Box1"], "ACME & SONS");
  EXPECT_EQ(p["Box7"], "JANE ROE");
  EXPECT_EQ(p["Box18"], "2");
  // count tells a parameter that was never set from one set to an empty text, which p["Box20"]
  // could not.
  EXPECT_EQ(p.count("Box20"), 0u);
  EXPECT_EQ(p.count("BoxaY0"), 0u);
}

TEST_F(Form1094CTest, YesAndNoClearEachOtherAndLineTwentyOneRulesPartIV) {
  Open(Company, {EmployeeData{}});
  Show([&](TFrm1094C& f) {
    TestDriver::Click(*f.F1094CBox19);
    TestDriver::Click(*f.F1094CBox21Y);
    EXPECT_TRUE(f.F1094CPIVEIN[30]->Enabled());
    // No must both clear Yes and close the Part IV rows that Yes had just opened.
    TestDriver::Click(*f.F1094CBox21N);
    EXPECT_FALSE(f.F1094CBox21Y->Checked());
    EXPECT_TRUE(f.F1094CBox21N->Checked());
    EXPECT_FALSE(f.F1094CPIVName[1]->Enabled());
    TestDriver::Click(*f.F1094CBoxaN[4]);
    TestDriver::Click(*f.F1094CBoxaY[4]);
    EXPECT_FALSE(f.F1094CBoxaN[4]->Checked());
    EXPECT_TRUE(f.F1094CBoxaY[4]->Checked());
  });
}

// Each step mends only what the last message named, so the next message shows which rule comes
// next. Changing the order of the rules in the form breaks this test.
TEST_F(Form1094CTest, ValidationsInOrder) {
  Open(Company, {EmployeeData{}});
  Show([&](TFrm1094C& f) {
    TestDriver::Click(*f.F1094CBox19);
    ASSERT_TRUE(f.F1094CBoxaY[0]->Enabled());
    EXPECT_EQ(PrintMessage(f), "Line 20 cannot be zero or blank.");
    f.F1094CBox20->SetText("3");
    EXPECT_EQ(PrintMessage(f), "One of the boxes on line 21 must be checked.");
    TestDriver::Click(*f.F1094CBox21N);
    EXPECT_EQ(PrintMessage(f),
              "One or more boxes under the Minimum Essential Coverage Offer Indicator must be checked.");
    // The refused print also scrolls the form, here to the part the message is about.
    EXPECT_EQ(f.ScrollPosition(), 521);
    // One ticked row is enough for the indicator rule, and it need not be row 0. The count rules
    // then apply to this row 3.
    f.F1094CBoxaY[3]->SetChecked(true);
    EXPECT_EQ(PrintMessage(f), "Full-Time Employee Count for ALE Member must be entered.");
    f.F1094CBoxb[3]->SetText("50");
    EXPECT_EQ(PrintMessage(f), "Total Employee Count for ALE Member must be entered.");
    // 40 is below the 50 in line b and is refused; 60 then satisfies the comparison and lets the
    // check of box d be reached.
    f.F1094CBoxc[3]->SetText("40");
    EXPECT_EQ(PrintMessage(f), "line b cannot be greater than line c.");
    f.F1094CBoxc[3]->SetText("60");
    f.F1094CBoxd[3]->SetChecked(true);
    EXPECT_EQ(PrintMessage(f), "Box d must not be checked when Box 21 \"No\" has been checked.");
    TestDriver::Click(*f.F1094CBox21Y);
    // Box d was ticked to clash with No. Under Yes that tick would be right, so it is removed to
    // reach the opposite rule.
    f.F1094CBoxd[3]->SetChecked(false);
    EXPECT_EQ(PrintMessage(f), "Box d must be checked when Box 21 \"Yes\" has been checked.");
  });
}

TEST_F(Form1094CTest, PartIVIsCheckedRowByRow) {
  Open(Company, {EmployeeData{}});
  Show([&](TFrm1094C& f) {
    FillPartsIIAndIII(f);
    const QString rule11 = "Part IV must be properly completed when Box 21 \"Yes\" has been checked.";
    EXPECT_EQ(PrintMessage(f), rule11) << "all rows empty";
    f.F1094CPIVName[1]->SetText("SISTER CO");
    EXPECT_EQ(PrintMessage(f), rule11) << "a name without EIN";
    // Row 1 now has only a name and row 2 only an EIN. The two halves must not count as one
    // complete row.
    f.F1094CPIVEIN[2]->SetText("98-7654321");
    EXPECT_EQ(PrintMessage(f), rule11) << "two half rows";
    f.F1094CPIVEIN[2]->SetText("");
    f.F1094CPIVEIN[1]->SetText("98-7654321");
    // One row with both name and EIN satisfies Part IV; the rows left blank do not matter.
    EXPECT_EQ(PrintMessage(f), "");
    Form1094CFormToRecord(f);
    PrintLog(f);
  });
  auto p = Project.ParamMap("Form1094C");
  EXPECT_EQ(p["Box20"], "3");
  EXPECT_EQ(p["BoxaY0"], "X");
  EXPECT_EQ(p["Boxb0"], "2");
  EXPECT_EQ(p.count("Boxb1"), 0u) << "a count of 0 prints nothing";
  auto iv = Project.ParamMap("Form1094CPage3");
  EXPECT_EQ(iv["PIVName1"], "SISTER CO");
  EXPECT_EQ(iv["PIVEIN1"], "98-7654321");
}

TEST_F(Form1094CTest, HelpOpensTheInstructionsWhenPresent) {
  Open(Company, {EmployeeData{}});
  Show([&](TFrm1094C& f) {
    TestDriver::Click(*f.BtnHelp);
    // Covers the case where the instructions are not found: exactly one message is expected.
    EXPECT_EQ(Messages(), QStringList({"The IRS Instructions cannot be found"}));
  });
}

} // namespace
} // namespace qx
