// The state unemployment and disability wage report: who belongs, the totals every page
// repeats, and the list in name order, 34 rows a page.

#include "reports/DialogReportCase.h"

#include "common/TabListBox.h"
#include "core/StateList.h"

namespace qx {
namespace {

// Builds small staffs, opens them in the report test base, picks New Jersey in the modal state
// list and checks the captured texts by page and position. Member makes the records; Open and
// OpenStates come before RunForNewJersey, which answers the list and returns the capture. State
// numbers start at 1 while StateCodes and the list's items start at 0, hence NewJersey - 1.
constexpr int NewJersey = 33;  // state number of "NJ"

// Fills only index 2 of each amount, the column the quarterly report reads. UnempLib is 1% of
// gross and UnempTax 0.1%, so a gross of 100 gives 1.00 and 0.10, which stay distinct in the
// totals.
EmployeeData Member(const QString& last, const QString& first, double gross) {
  EmployeeData e{};
  e.LastName = last;
  e.FirstName = first;
  e.StateRecNum = NewJersey;
  e.SocSecNum = "212-00-0001";
  e.GrossWages[2] = gross;
  e.UnempEarning[2] = gross;
  e.UnempLib[2] = gross / 100;
  e.UnempTax[2] = gross / 1000;
  e.WeeksWorked = 13;
  return e;
}

class StateWageReportTest : public test::DialogReportCase {
protected:
  test::ReportCapture RunForNewJersey() {
    Driver.OnModal("TFrmStateList", [](TForm& form) {
      auto& picker = static_cast<TFrmStateList&>(form);
      picker.StateListBox->SetItemIndex(NewJersey - 1);
      TestDriver::Click(*picker.BtnOk);
    });
    return Run(8, "03/31/2021");
  }
};

TEST_F(StateWageReportTest, ThirtyFiveMembersTakeTwoPagesThatBothCarryTheTotals) {
  ASSERT_EQ(QString(StateCodes[NewJersey - 1]), "NJ");
  std::vector<EmployeeData> staff;
  // Filed in reverse name order: the list follows the names.
  for (int n = 35; n >= 1; --n) staff.push_back(Member(QStringLiteral("Name%1").arg(n, 2, 10, QChar('0')), "Al", 100));
  EmployeeData livesHere = Member("Resident", "Rae", 5000);
  livesHere.State = "NJ";
  // The report goes by StateRecNum and not by State, so this employee stays out of both list and
  // totals.
  livesHere.StateRecNum = 36;  // works in New York
  EmployeeData unpaid = Member("Unpaid", "Una", 0);
  unpaid.NetPay[2] = 10;
  staff.insert(staff.begin() + 5, livesHere);
  staff.push_back(unpaid);
  Open(staff);
  OpenStates();
  const test::ReportCapture c = RunForNewJersey();
  ASSERT_EQ(c.PageCount(), 2);
  const test::Places both{{1, 0.75}, {2, 0.75}};
  EXPECT_EQ(Where(c, "Acme Tools Acme Outlet"), both);
  EXPECT_EQ(Where(c, "NJ State Unemployment and Disability Tax Report"), (test::Places{{1, 0.9166}, {2, 0.9166}}));
  EXPECT_EQ(Where(c, "For the quarter ended March 31, 2021"), (test::Places{{1, 1.0834}, {2, 1.0834}}));
  EXPECT_EQ(Where(c, "Wage Report"), (test::Places{{1, 4.47}, {2, 4.47}}));
  EXPECT_EQ(Where(c, "Social Security No."), (test::Places{{1, 4.65}, {2, 4.65}}));
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Where(c, QStringLiteral("Page %1 of 2").arg(page)), (test::Places{{page, 1.25}}));
    // 35 members at 100 make 3,500.00; their 1.00 and 0.10 each make 35.00 and 3.50, together
    // 38.50. The resident's 5,000 would show here at once.
    EXPECT_EQ(At(c, page, 6.5, 2.0), "3,500.00");
    EXPECT_EQ(At(c, page, 6.5, 2.45), "35");
    EXPECT_EQ(At(c, page, 6.5, 2.75), "35.00");
    EXPECT_EQ(At(c, page, 6.5, 3.05), "38.50");
    EXPECT_EQ(At(c, page, 6.5, 3.85), "38.50");
    EXPECT_EQ(At(c, page, 2.25, 4.65), "Employee Name");
    EXPECT_EQ(c.EntriesOnPage(page, "MoveTo").size(), 6);
  }
  EXPECT_NEAR(c.Only("Name01  Al").Baseline, 4.8166, 1e-5);
  // Row n stands at 4.65 + n * 0.1666, so row 34 ends page 1 and Name35 starts again at 4.8166 on
  // page 2.
  EXPECT_NEAR(c.Only("Name34  Al").Baseline, 4.65 + 34 * 0.1666, 1e-5);
  EXPECT_EQ(c.Only("Name34  Al").Page, 1);
  EXPECT_EQ(Where(c, "Name35  Al"), (test::Places{{2, 4.8166}}));
  EXPECT_EQ(At(c, 2, 1.25, 4.8166), "212-00-0001");
  EXPECT_EQ(At(c, 2, 6.5, 4.8166), "100.00");
  EXPECT_EQ(At(c, 2, 7.75, 4.8166), "13");
  EXPECT_TRUE(c.Find("Resident  Rae").empty());
  EXPECT_TRUE(c.Find("Unpaid  Una").empty());
}

TEST_F(StateWageReportTest, WagesIncludeTheTipsGrossPayLeavesOut) {
  EmployeeData tipped = Member("Server", "Sam", 1000);
  tipped.Suffix = "Jr";
  tipped.Tips[2] = 200;
  // The record is the same in both passes. With the flag off, gross is taken to lack the tips and
  // 200 is added; with it on, they count as already inside the 1,000.
  for (const bool included : {false, true}) {
    SCOPED_TRACE(included);
    Company.IncludeTips = included;
    Open({tipped});
    OpenStates();
    const test::ReportCapture c = RunForNewJersey();
    const QString wages = included ? "1,000.00" : "1,200.00";
    EXPECT_EQ(At(c, 1, 6.5, 2.0), wages);
    EXPECT_EQ(At(c, 1, 6.5, 4.8166), wages);
    EXPECT_EQ(c.Only("Server Jr Sam").Page, 1);
  }
}

} // namespace
} // namespace qx
