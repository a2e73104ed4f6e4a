// Reading the posted history and choosing a range of posted periods.

#include "HistoryClient.h"

#include "platform/ui/ComboBox.h"

namespace qx {
namespace {

using test::HistoryReportTest;

// Checks the slot readers against values known from the history client, then the pay date lists
// filled from the same slots. Slots count from 1 while the arrays count from 0, so the writes
// below at index 4 fill slot 5, one past the four in use. The readers work on the current
// CompanyRec and EmployeeRec, so Open must come first.
TEST_F(HistoryReportTest, SlotsReadOnlyWithinTheSlotsInUse) {
  Open();
  const int gross = HistoryItem(&EmployeeData::GrossWages);
  EXPECT_EQ(gross, 16);
  EXPECT_EQ(SlotValue(gross, 1), 1234.56);
  EXPECT_EQ(SlotValue(HistoryItem(&EmployeeData::HoursPaid), 1), 80);
  EXPECT_EQ(SlotCheckNumber(4), 1004);
  EXPECT_EQ(SlotDateFrom(1), "01/04/2021");
  EXPECT_EQ(SlotDateTo(4), "01/31/2021");
  EXPECT_EQ(SlotPayDate(3), "01/22/2021");
  // Outside 1..PPPCount nothing is read, also where the arrays would hold a value.
  EmployeeRec.PPPAmount[gross][4] = 99;
  EmployeeRec.PPPCheckNumber[4] = 99;
  CompanyRec.PPPPayDate[4] = "02/05/2021";
  for (int s : {0, 5, -1, 66}) {
    EXPECT_EQ(SlotValue(gross, s), 0) << s;
    EXPECT_EQ(SlotCheckNumber(s), 0) << s;
    EXPECT_EQ(SlotPayDate(s), "") << s;
  }
  // A count beyond what the history holds reads no further than the history.
  CompanyRec.PPPCount = 1000;
  EXPECT_EQ(SlotCount(), MaxPriorPeriods);
  EXPECT_EQ(SlotValue(gross, 66), 0);
  // A slot out of range reads as zero, but an item index one past the last throws, as does a field
  // the history does not hold.
  EXPECT_THROW(SlotValue(NumHistoryItems, 1), std::out_of_range);
  EXPECT_THROW(HistoryItem(&EmployeeData::UICompWages), std::invalid_argument);
}

TEST_F(HistoryReportTest, PayDateListsAndTheirRange) {
  Open();
  TComboBox from(nullptr), to(nullptr);
  for (TComboBox* list : {&from, &to}) {
    list->SetStyle(TComboBoxStyle::csDropDownList);
    FillPayDateList(*list);
  }
  EXPECT_EQ(from.Items(), (QStringList{"01/08/2021 (1)", "01/15/2021 (2)", "01/22/2021 (3)", "01/22/2021 (4)"}));
  struct Case {
    int From, To;
    bool Refused;
  };
  // The range is judged by date, not slot: 4 to 3 passes because both were paid 01/22/2021, while
  // 3 to 1 sets 01/22 before 01/08 and is refused.
  for (const Case k : {Case{3, 1, true}, Case{4, 3, false}, Case{1, 4, false}, Case{2, 2, false}}) {
    from.SetItemIndex(k.From - 1);
    to.SetItemIndex(k.To - 1);
    if (!k.Refused) {
      EXPECT_NO_THROW(CheckPayDateRange(from, to)) << k.From << " " << k.To;
      EXPECT_EQ(ChosenSlot(from), k.From);
      continue;
    }
    try {
      CheckPayDateRange(from, to);
      ADD_FAILURE() << "accepted " << k.From << " " << k.To;
    } catch (const EFieldException& e) {
      EXPECT_STREQ(e.what(), "The pay date from cannot be\rgreater than the pay date to.");
    }
  }
}

} // namespace
} // namespace qx
