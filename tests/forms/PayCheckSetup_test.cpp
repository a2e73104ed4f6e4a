// The check printing setup: the position limits, Process and its refusal, and the test check
// over the position grid.

#include "forms/PayCheckSetup.h"

#include "forms/CheckDraw.h"

#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include "CheckFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qx {
namespace {

using test::ExpectAt;
using test::ReportCapture;

// Works the check position form the way a user does, by typing, setting values and pressing its
// buttons, and checks what it accepts, shows and stores. Positions come in pairs, the distance
// across the page at even indexes of Positions and the distance down it at odd ones. Process
// writes a complete set to the company file and enables the test check, while an incomplete set is
// refused with a message box. The last test puts positions straight into the global CompanyRec and
// captures the printed test check, so it does not depend on the dialog's buttons.
class PayCheckSetupTest : public test::CheckTest {
protected:
  PayCheckSetupTest() { Open(CompanyData{}, {test::PaidEmployee(1, 10)}); }

  // Shows the form; the handler works it while it is open.
  void Show(const std::function<void(TFrmCheckSetup&)>& work) {
    Driver.OnModal("TFrmCheckSetup", [&](TForm& form) { work(static_cast<TFrmCheckSetup&>(form)); });
    TFrmCheckSetup(Application).ShowModal();
  }
};

// Types text into an empty edit and leaves it.
void Type(TDollarEdit& edit, const QString& text) {
  TestDriver::Focus(edit);
  // Starting from an empty text makes the result depend on the typed keys alone; some edits are
  // used by two cases in a row.
  edit.SetText(QString());
  TestDriver::TypeText(edit, text);
}

// The limits are a quarter inch short of a letter page: 8.5 - 0.25 = 8.25 across and 11 - 0.25 =
// 10.75 down. The limit itself is accepted, so 8.25 passes and 8.26 does not. The stub's edit
// follows the same limit across as the others.
TEST_F(PayCheckSetupTest, PositionsStopAtTheLetterPage) {
  Show([&](TFrmCheckSetup& form) {
    const struct {
      TDollarEdit* Edit;
      const char* Typed;
      double Kept;
      const char* Refusal;
    } cases[] = {
        {form.Positions[0], "8.3", 8, "This field does not accept amounts greater than 8.25"},
        {form.Positions[0], "8.25", 8.25, nullptr},
        {form.Positions[1], "10.8", 10, "This field does not accept amounts greater than 10.75"},
        {form.Positions[1], "10.75", 10.75, nullptr},
        {form.vpCheckStub, "8.26", 8, "This field does not accept amounts greater than 8.25"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Typed);
      // The boxes pile up in the driver, so they are cleared to count those of this case alone.
      Driver.Boxes.clear();
      Type(*c.Edit, c.Typed);
      if (c.Refusal) {
        ASSERT_EQ(Driver.Boxes.size(), 1u);
        EXPECT_EQ(Driver.Boxes[0].Text, c.Refusal);
      } else {
        EXPECT_TRUE(Driver.Boxes.empty());
        EXPECT_DOUBLE_EQ(TextToAmount(c.Edit->Text()), c.Kept);
      }
    }
  });
}

// The "vertical" column holds the distance across the page and the "horizontal" one the
// distance down it: each column's heading and edits say so in their hints.
TEST_F(PayCheckSetupTest, EachColumnsHintSaysWhichEdgeItIsMeasuredFrom) {
  const QString across = "Inches from the left edge of the paper", down = "Inches from the top edge of the paper";
  Show([&](TFrmCheckSetup& form) {
    std::vector<std::pair<const TControl*, QString>> hinted{{form.vpCheckStub, across}, {form.hpCheckStub, down}};
    for (std::size_t i = 0; i < form.Positions.size(); ++i) hinted.emplace_back(form.Positions[i], i % 2 ? down : across);
    // The headings are not reached through members of the form, so they are looked up by caption
    // among its controls.
    for (int i = 0; i < form.ControlCount(); ++i) {
      const TControl* c = form.ControlAt(i);
      if (c->Caption() == "Vertical") hinted.emplace_back(c, across);
      if (c->Caption() == "Horizontal") hinted.emplace_back(c, down);
    }
    // Two stub edits, twelve position edits and one heading for each column make 16. The count
    // fails if a heading is not found, which the loop below would not notice.
    EXPECT_EQ(hinted.size(), 16u);
    for (const auto& [control, hint] : hinted) {
      // A control without a name is identified by its caption in a failure message.
      SCOPED_TRACE(control->Name().isEmpty() ? control->Caption().toStdString() : control->Name().toStdString());
      EXPECT_EQ(control->Hint(), hint);
      // The hint has to reach the Qt widget too, both as its tooltip and as its status tip.
      EXPECT_EQ(control->Widget()->toolTip(), hint);
      EXPECT_EQ(control->Widget()->statusTip(), hint);
    }
  });
}

TEST_F(PayCheckSetupTest, ProcessSavesOnlyWhatIsComplete) {
  Show([&](TFrmCheckSetup& form) {
    EXPECT_FALSE(form.BtnTest->Enabled());
    const double values[] = {1, 1.5, 0, 0, 0, 0, 6, 0.5, 6.5, 1, 0.5, 1.25};
    // The values are pairs of across and down. The second and third pairs stay 0, and the later
    // Process succeeds all the same, so those positions are optional.
    for (std::size_t i = 0; i < std::size(values); ++i) form.Positions[i]->SetValue(values[i]);
    form.PrintStub->SetChecked(true);
    // With the stub switched on, both of its distances are required. Only the one across is given
    // here, so Process must refuse.
    form.vpCheckStub->SetValue(0.5);
    TestDriver::Click(*form.BtnProcess);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text,
              TildeToLineBreak("Unable to process. One or more of the~required data entry fields is incomplete."));
    EXPECT_EQ(Driver.Boxes[0].Caption, AppTitle);
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    EXPECT_FALSE(form.BtnTest->Enabled());
    EXPECT_EQ(form.BtnCancel->Caption(), "&Cancel");
    // The refusal comes before anything is stored: the record still has 0 although the edit holds
    // 1.
    EXPECT_EQ(CompanyRec.vpFullName, 0);

    form.hpCheckStub->SetValue(4);
    TestDriver::Click(*form.BtnProcess);
    // Still the one box from the refusal, so this Process raised none.
    EXPECT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_TRUE(form.BtnTest->Enabled());
    EXPECT_EQ(form.BtnCancel->Caption(), "&Done");
    // A failing Process names the button Cancel again and keeps what was saved.
    form.Positions[0]->SetValue(0);
    TestDriver::Click(*form.BtnProcess);
    EXPECT_EQ(form.BtnCancel->Caption(), "&Cancel");
    EXPECT_FALSE(form.BtnTest->Enabled());
    form.BtnHelp->Click();
  });
  EXPECT_EQ(Driver.HelpContexts, std::vector<int>{29});
  // Saved in the company file.
  CompanyRec = CompanyData{};
  // Read into a cleared record, so the values can come only from the file. A full name position of
  // 1 shows that the later Process with 0 did not overwrite the saved one.
  FrmDataModule->RSCompany->GetRec();
  EXPECT_EQ(CompanyRec.vpFullName, 1);
  EXPECT_EQ(CompanyRec.hpCheckStub, 4);
  EXPECT_TRUE(CompanyRec.PrintStub);
}

TEST_F(PayCheckSetupTest, TheTestCheckStandsOverTheGridAtTheSavedPositions) {
  // A reference, so these assignments change the global record itself, before the form is built.
  // In each pair the vp value is the distance across and the hp value the distance down.
  CompanyData& c = CompanyRec;
  c.vpFullName = 1, c.hpFullName = 1.5;
  c.vpCheckDate = 6, c.hpCheckDate = 0.5;
  c.vpAmount = 6.5, c.hpAmount = 1;
  c.vpAmountText = 0.5, c.hpAmountText = 1.25;
  c.PrintStub = true;
  c.vpCheckStub = 0.5, c.hpCheckStub = 4;
  TFrmCheckSetup form(Application);
  Project->SetEngine(form.RptCheckTest);
  const ReportCapture capture(*form.RptCheckTest, Driver);
  EXPECT_EQ(Project->Calls.join('|'), "SetEngine RptCheckTest|Open|Select PrinterGrid|Execute PrinterGrid|Close");
  // The grid page must be drawn first for the check to stand on top of it.
  EXPECT_EQ(capture.Texts.front().Text, "[PrinterGrid]");
  ExpectAt(capture, QString(SamplePayee), "left", 1, 1.5);
  // The optional name and address are not printed without their positions.
  EXPECT_EQ(capture.Find(QString(SamplePayee)).size(), 1u);
  EXPECT_TRUE(capture.Find("100 JONES ST").empty());
  ExpectAt(capture, "***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/00***", "left", 0.5, 1.25);
  ExpectAt(capture, "***1,234.56***", "left", 6.5, 1);
  // The stub's rows are measured from its saved position: 4 + 0.36 = 4.36 for this line. The frame
  // checked below starts a little lower, at 4 + 0.4225 = 4.4225.
  ExpectAt(capture, "Marital Status:", "right", 6.65, 4.36);
  ExpectAt(capture, "Status/Deps.", "left", 6.7, 4.36);
  // Joining all the entries also proves that this frame is the only rectangle on the page.
  EXPECT_EQ(capture.EntriesOnPage(1, "Rectangle ").join('|').toStdString(), "Rectangle 0.5 4.4225 8 7.2375");
}

} // namespace
} // namespace qx
