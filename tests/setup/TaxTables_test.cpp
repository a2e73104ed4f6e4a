// The state and city table forms: the checks that guard a table before it is posted, the
// tax-amount calculation, and moving through the tables.

#include "setup/PayCity.h"
#include "setup/PayState.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/TabListBox.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace qx {
namespace {

// The data module with the shared tables open on fresh files in the program folder: 54
// empty states and the city "NONE".
class TaxTablesTest : public testing::Test {
protected:
  // Points the global FrmDataModule at this test's own module, and sets both file names before the
  // record sets are opened on them. Each form created later works on these open sets.
  void SetUp() override {
    test::ResetProgramState();
    Application->Title = "Quillex 2021";
    StateFileName = test::TestProgramFolder() + "/QUILLEX.ST";
    CityFileName = test::TestProgramFolder() + "/QUILLEX.CIT";
    Module = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = Module.get();
    Module->RSState->FileName = StateFileName;
    Module->RSCity->FileName = CityFileName;
    Module->RSState->OpenRecSet();
    Module->RSCity->OpenRecSet();
    // StateCodeIndex counts from 0 and record numbers from 1, hence the added one.
    CompanyRec.CurrentState = StateCodeIndex("CA") + 1;
  }
  // The sets are closed while the module still exists, and the global is cleared so that it does
  // not point at a destroyed module. One test has closed the sets already, so closing twice has to
  // be harmless.
  void TearDown() override {
    Module->RSState->CloseRecSet();
    Module->RSCity->CloseRecSet();
    Module.reset();
    FrmDataModule = nullptr;
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  // Reads record n, counted from 1, into a copy of its own. The tests compare it with what the
  // form shows or with the shared StateRec, to tell posted values from those merely entered, and
  // rely on it leaving the current record alone.
  StateTaxData StoredState(int n) const {
    StateTaxData s;
    Module->RSState->PeekRec(n, &s, sizeof s);
    return s;
  }
  CityTaxData StoredCity(int n) const {
    CityTaxData c;
    Module->RSCity->PeekRec(n, &c, sizeof c);
    return c;
  }

  TestDriver Driver;
  std::unique_ptr<TFrmDataModule> Module;
};

// One bracket of a tax table, in the order of the form's columns.
struct Row {
  double Over, ButNotOver, Amount, Rate;
};
// Fills the S_ columns only; tests set the M_ columns directly. The edits count from 1 and the
// record's arrays from 0, so row n is stored at index n - 1.
void SetRow(TTaxTableForm& f, int n, Row r) {
  f.S_Over[n]->SetValue(r.Over);
  f.S_ButNotOver[n]->SetValue(r.ButNotOver);
  f.S_TaxAmount[n]->SetValue(r.Amount);
  f.S_TaxRate[n]->SetValue(r.Rate);
}

TEST_F(TaxTablesTest, StateChecksRowsAndUnemploymentBeforeEveryMoveAndOnClose) {
  // The unemployment check works one way only: a rate needs a wage base, but a base without a rate
  // is accepted.
  const struct {
    const char* Case;
    std::function<void(TFrmState&)> Fill;
    bool Valid;
  } cases[] = {
      {"empty tables", [](TFrmState&) {}, true},
      {"row 1 but-not-over without rate", [](TFrmState& f) { SetRow(f, 1, {0, 10000, 0, 0}); }, false},
      {"row 1 rate without but-not-over", [](TFrmState& f) { SetRow(f, 1, {0, 0, 0, 2}); }, false},
      {"row 1 amount without wages over", [](TFrmState& f) { SetRow(f, 1, {0, 10000, 5, 2}); }, false},
      {"row 2 with only an amount", [](TFrmState& f) { f.S_TaxAmount[2]->SetValue(200); }, false},
      {"married row 12 with only a rate", [](TFrmState& f) { f.M_TaxRate[12]->SetValue(3); }, false},
      {"two full rows",
       [](TFrmState& f) {
         // The second amount matches the first row: 10000 at 2 percent is 200. OpenTopRow marks a
         // last row without an upper limit.
         SetRow(f, 1, {0, 10000, 0, 2});
         SetRow(f, 2, {10000, OpenTopRow, 200, 4});
       },
       true},
      {"unemployment rate without base", [](TFrmState& f) { f.UnempTaxRate->SetValue(1.2); }, false},
      {"unemployment base without rate", [](TFrmState& f) { f.UnempMaxWage->SetValue(9000); }, true},
      {"disability rate without base", [](TFrmState& f) { f.DisbTaxRate->SetValue(1); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TFrmState form(Application);
    form.Show();
    // Filling comes after Show, which loads the record and would replace the values.
    c.Fill(form);
    const int shown = Module->RSState->CurrentRecord();
    // Read before the move, because after Next the same edits show another state.
    const double notOver = form.S_ButNotOver[1]->Value(), base = form.UnempMaxWage->Value();
    const StateTaxData before = StoredState(shown);
    if (c.Valid) {
      form.RSNavigator->NavBtnNext->Click();
      EXPECT_EQ(Module->RSState->CurrentRecord(), shown + 1);
      EXPECT_EQ(StoredState(shown).S_ButNotOver[0], notOver); // posted
      EXPECT_EQ(StoredState(shown).UnempMaxWage, base);
      // Going back makes the company's state the starting one again, so the next case's form opens
      // on the same record. What this case posted stays there for the cases that follow.
      form.RSNavigator->NavBtnPrior->Click();
    } else {
      form.RSNavigator->NavBtnNext->Click();
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_TRUE(Driver.Boxes[0].Text.startsWith(
          "You are not required to complete the tax tables.  However,  if  you  are  going  to\rcomplete"))
          << Driver.Boxes[0].Text.toStdString();
      EXPECT_EQ(Module->RSState->CurrentRecord(), shown);
      const StateTaxData after = StoredState(shown);
      // Both copies were read whole from the file, so comparing all their bytes is meaningful,
      // padding included.
      EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0); // nothing posted
      // Closing is refused with the message, and the form stays.
      form.Close();
      ASSERT_EQ(Driver.Boxes.size(), 2u);
      EXPECT_TRUE(form.Widget()->isVisible());
      Driver.Boxes.clear();
      form.S_TaxAmount[1]->SetValue(0);
      // Closing is refused as long as an entry is invalid, so the form is emptied, which also
      // leaves zeros in the record for the next case.
      for (int n = 1; n <= TFrmState::Rows; ++n)
        for (TBracketEdits* column : {&form.S_Over, &form.S_ButNotOver, &form.S_TaxAmount, &form.S_TaxRate,
                                      &form.M_Over, &form.M_ButNotOver, &form.M_TaxAmount, &form.M_TaxRate})
          (*column)[n]->SetValue(0);
      form.UnempTaxRate->SetValue(0);
      form.DisbTaxRate->SetValue(0);
    }
    // Both branches arrive here with valid entries, so closing must raise no message.
    form.Close();
    EXPECT_TRUE(Driver.Boxes.empty());
  }
}

TEST_F(TaxTablesTest, StateOpensOnTheCompanysStateAndBrowsingChangesIt) {
  TFrmState form(Application);
  form.Show();
  EXPECT_EQ(form.Caption(), "State Tax Rates Tables for California (CA)");
  EXPECT_EQ(form.LblStateName->Caption(), "CA");
  form.UnempMaxWage->SetValue(7000);
  // The handler has to be in place before the List button is clicked, since the click shows the
  // dialog modally and returns only when it has been closed.
  Driver.OnModal("TFrmStateList", [](TForm& f) {
    auto& list = static_cast<TFrmStateList&>(f);
    EXPECT_EQ(list.Label1->Caption(), "Select a state record");
    list.StateListBox->SetItemIndex(StateCodeIndex("NJ"));
    list.BtnOk->Click();
  });
  form.RSNavigator->NavBtnList->Click();
  // New Jersey's index plus one. Choosing a record changes the company's own state, and so does
  // Next below, which takes it to 34.
  EXPECT_EQ(CompanyRec.CurrentState, 33);
  EXPECT_EQ(form.Caption(), "State Tax Rates Tables for New Jersey (NJ)");
  EXPECT_EQ(StoredState(StateCodeIndex("CA") + 1).UnempMaxWage, 7000); // posted before the move
  form.RSNavigator->NavBtnNext->Click();
  EXPECT_EQ(CompanyRec.CurrentState, 34);
  form.Close();
}

// A table that could not be opened with the client is said to be so as its window opens, and
// nothing the window shows may be changed, where a change would be lost unsaid.
TEST_F(TaxTablesTest, ATableThatIsNotOpenIsSaidSoAndNothingShownMayBeChanged) {
  // Closing the sets stands for tables that failed to open; the module and its file names remain.
  Module->RSState->CloseRecSet();
  Module->RSCity->CloseRecSet();
  // Runs for either form. A failed ASSERT leaves only the lambda, and clearing the boxes lets the
  // second form start its count from none.
  const auto expectShownUnchangeable = [&](TTaxTableForm& form, const QString& told) {
    form.Show();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(told));
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    EXPECT_FALSE(form.S_Over[1]->Enabled());
    form.Close();
    Driver.Boxes.clear();
  };
  // Both forms give the same text naming both files, whichever table they show. The tilde stands
  // for a line break and is converted before comparing.
  const QString notOpen = "The state and city tax tables " + QFileInfo(StateFileName).absoluteFilePath() + " and " +
                          QFileInfo(CityFileName).absoluteFilePath() +
                          " could not be opened with the client, and no state or city tax is computed without "
                          "them.~Open the client again once they can be opened: the message shown as the client "
                          "opened says why they could not.";
  TFrmState state(Application);
  expectShownUnchangeable(state, notOpen);
  TFrmCity city(Application);
  expectShownUnchangeable(city, notOpen);
}

TEST_F(TaxTablesTest, CalculateAccumulatesEachRowsAmountFromTheRowBefore) {
  TFrmState form(Application);
  form.Show();
  // Row 2 is to get the tax on all of row 1: (10000 - 0) * 2 / 100 + 0 = 200.
  SetRow(form, 1, {0, 10000, 0, 2});
  SetRow(form, 2, {10000, OpenTopRow, 0, 4});
  // The amount 10 in row 1 is carried along. Row 2 gets 500 * 1.234567 / 100 + 10 = 16.172835, and
  // row 3 gets 2000 * 3 / 100 + 16.172835 = 76.172835.
  form.M_TaxAmount[1]->SetValue(10); // row 1 keeps its amount
  form.M_Over[1]->SetValue(500);
  form.M_ButNotOver[1]->SetValue(1000);
  form.M_TaxRate[1]->SetValue(1.234567);
  form.M_Over[2]->SetValue(1000);
  form.M_ButNotOver[2]->SetValue(3000);
  form.M_TaxRate[2]->SetValue(3);
  form.M_Over[3]->SetValue(3000);
  form.M_ButNotOver[3]->SetValue(OpenTopRow);
  form.M_TaxRate[3]->SetValue(5);
  form.PopCalculateTaxAmount->Click();
  // The calculation goes into the shared StateRec at once, before anything is posted, and the
  // edits show it as well; the file has it after Close.
  EXPECT_EQ(StateRec.S_TaxAmount[0], 0);
  EXPECT_EQ(StateRec.S_TaxAmount[1], 200);
  EXPECT_EQ(StateRec.S_TaxAmount[2], 0); // after the open top row nothing changes
  EXPECT_EQ(StateRec.M_TaxAmount[0], 10);
  // Doubles are compared exactly, so the expression keeps the order of operations that yields the
  // same last bit.
  EXPECT_EQ(StateRec.M_TaxAmount[1], 500 * 1.234567 / 100 + 10); // unrounded
  EXPECT_EQ(StateRec.M_TaxAmount[2], 2000 * 3.0 / 100 + StateRec.M_TaxAmount[1]);
  EXPECT_EQ(StateRec.M_TaxAmount[3], 0);
  EXPECT_EQ(form.S_TaxAmount[2]->Value(), 200);
  form.Close();
  EXPECT_FALSE(form.Widget()->isVisible());
  EXPECT_EQ(StoredState(StateCodeIndex("CA") + 1).M_TaxAmount[2], StateRec.M_TaxAmount[2]);
}

TEST_F(TaxTablesTest, CityNoneIsLockedAndANamelessNewCityCannotBeLeft) {
  TFrmCity form(Application);
  form.Show();
  EXPECT_EQ(form.CityName->Text(), "NONE");
  EXPECT_FALSE(form.CityName->Enabled());
  EXPECT_FALSE(form.S_TaxRate[10]->Enabled());
  EXPECT_FALSE(form.PlanBoxes[0]->Enabled());
  EXPECT_FALSE(form.StdDeductPct1->Enabled());
  // Kept to show later that leaving the locked record, which posts it, changes none of its bytes.
  const CityTaxData none = StoredCity(1);

  form.RSNavigator->NavBtnNew->Click();
  EXPECT_EQ(Module->RSCity->LastRecord(), 2);
  EXPECT_TRUE(form.CityName->Enabled());
  EXPECT_TRUE(form.S_TaxRate[10]->Enabled());
  EXPECT_TRUE(form.CityName->Focused());
  const CityTaxData stillNone = StoredCity(1); // navigating away posted it unchanged
  EXPECT_EQ(std::memcmp(&none, &stillNone, sizeof none), 0);

  // The new city has no name yet, so both this move and the Close after it are refused, each with
  // its own box; the second is the one examined.
  form.RSNavigator->NavBtnFirst->Click();
  EXPECT_EQ(Module->RSCity->CurrentRecord(), 2);
  form.Close();
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_TRUE(Driver.Boxes[1].Text.endsWith("C. The city name field is required."));
  EXPECT_TRUE(form.Widget()->isVisible());

  form.CityName->SetText("AKRON");
  form.StdDeductPct1->SetText("15");
  // With a name filled in, the same move succeeds and posts the record.
  form.RSNavigator->NavBtnFirst->Click();
  EXPECT_EQ(StoredCity(2).CityName.Get(), "AKRON");
  EXPECT_EQ(StoredCity(2).StdDeductPct1, 15);
  form.Close();
  EXPECT_FALSE(form.Widget()->isVisible());
}

TEST_F(TaxTablesTest, CityCreditsExcludeEachOtherWithinAColumn) {
  // The fields are set between NewRec and PostRec, directly in the shared CityRec. The new record
  // stays current, so the form opens on AKRON and not on the locked "NONE".
  Module->RSCity->NewRec();
  CityRec.CityName = QStringLiteral("AKRON");
  CityRec.TaxCreditPer2 = 12;
  Module->RSCity->PostRec();
  TFrmCity form(Application);
  form.Show();
  // The 12 stored in TaxCreditPer2 locks its counterpart TaxCredit2 as soon as the form opens.
  // Column 1 has neither value, so it is still free.
  EXPECT_TRUE(form.TaxCredit2->ReadOnly());
  EXPECT_FALSE(form.TaxCreditPer2->ReadOnly());
  EXPECT_FALSE(form.TaxCredit1->ReadOnly());
  TestDriver::Focus(*form.TaxCredit1);
  TestDriver::TypeText(*form.TaxCredit1, "25");
  // Moving on to the other field after typing 25 is when the lock is checked: the percentage is
  // closed, the amount stays editable, and column 2 is unaffected.
  TestDriver::Focus(*form.TaxCreditPer1);
  EXPECT_TRUE(form.TaxCreditPer1->ReadOnly());
  EXPECT_FALSE(form.TaxCredit1->ReadOnly());
  EXPECT_TRUE(form.TaxCredit2->ReadOnly());
  form.Close();
}

} // namespace
} // namespace qx
