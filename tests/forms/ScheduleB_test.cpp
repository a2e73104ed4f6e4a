// Schedule B: totals after every box, its two checks and its print settings.

#include "forms/ScheduleB.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "core/PayRecords.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/RecordSet.h"
#include "forms/TaxFormFixture.h"
#include "report/engine/windows/RpSystem.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"

#include <QFontMetrics>
#include <QLabel>

namespace qx {
namespace {

// Narrows the fixture's Show to the one form under test, so the cases pass just a handler that
// drives it.
class ScheduleBTest : public test::TaxFormTest {
protected:
  TModalResult Show(const std::function<void(TFrmScheduleB&)>& handler) {
    return TaxFormTest::Show<TFrmScheduleB>("TFrmScheduleB", handler);
  }
};

// Two index schemes meet here. A box is indexed by its day, with the month total at 32, while the
// record's array starts at zero, with the total at 31. The 100 typed into box [1][31] is therefore
// day 31 of the second month, and TaxLibMonth2[31] is that month's total, not a day.
TEST_F(ScheduleBTest, LeavingADayUpdatesTheMonthAndQuarterTotals) {
  CompanyData c = test::SmallCompany();
  // Day 1 and the month total agree at 50, as does the quarter, so the 100 added below must give
  // 150.
  c.TaxLibMonth1[0] = c.TaxLibMonth1[31] = 50;
  c.TaxLibQtr = 50;
  Open(c, {EmployeeData{}});
  Show([&](TFrmScheduleB& f) {
    EXPECT_TRUE(f.F941CurQtr[1]->Checked());
    EXPECT_EQ(f.LblCalendarYear->Caption(), "Calendar Year: 2021");
    // The ampersand is doubled because a caption takes a single one as the mark of a shortcut key.
    // The report parameter checked further down carries it single.
    EXPECT_EQ(f.CompanyName->Caption(), "Acme && Sons");
    TestDriver::Focus(*f.TaxLibMonth[1][31]);
    TestDriver::TypeText(*f.TaxLibMonth[1][31], "100");
    // Moving the focus away is what makes the form take over the typed amount; the totals are read
    // only after it.
    TestDriver::Focus(*f.TaxLibMonth[2][1]);
    EXPECT_DOUBLE_EQ(f.TaxLibMonth[1][32]->Value(), 100);
    EXPECT_DOUBLE_EQ(f.TaxLibQtr->Value(), 150);
    EXPECT_DOUBLE_EQ(CompanyRec.TaxLibMonth2[31], 100);
    EXPECT_DOUBLE_EQ(CompanyRec.TaxLibQtr, 150);
    // Zero days are not sent; the grid and the totals are.
    c.TaxLibMonth3[2] = -5;
    // Written straight to the record, past the boxes, so no total is recalculated. Index 2 is day
    // 3, hence the parameter TaxLibMonth3_3.
    CompanyRec.TaxLibMonth3[2] = -5;
    auto reports = f.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const TReportParams& p = reports[0].Params;
    EXPECT_EQ(p.Value("TaxLibMonth2_31"), "100.00");
    EXPECT_EQ(p.Value("TaxLibMonth3_3"), "-5.00");
    EXPECT_EQ(p.Value("TaxLibMonth1_2"), "");
    // The year is sent a digit at a time: the third digit of 2021 is 2.
    EXPECT_EQ(p.Value("CalYear3"), "2");
    EXPECT_EQ(p.Value("F941CurQtr2"), "X");
    EXPECT_EQ(p.Value("CompName"), "ACME & SONS");
  });
  // Posted at close.
  CompanyRec.TaxLibQtr = 0;
  // The total in memory was just zeroed, so a 150 after this read can only come from the stored
  // record.
  Client->Module.RSCompany->GetRec();
  EXPECT_DOUBLE_EQ(CompanyRec.TaxLibQtr, 150);
}

// Three prints through one open form: with no quarter set, with a total that agrees to the cent,
// and with one that is a cent off.
TEST_F(ScheduleBTest, PrintsOnlyAQuarterWhoseTotalMatchesLineTwelve) {
  CompanyData c = test::SmallCompany();
  c.CurrentQuarter = 0;
  c.TaxLibMonth1[0] = c.TaxLibMonth1[31] = c.TaxLibQtr = 100;
  // Off by 0.004 from the total of 100, less than a cent, so the second print must go through. The
  // later 100.01 must be refused.
  c.F941Amount[18] = 100.004;
  Open(c, {EmployeeData{}});
  Show([&](TFrmScheduleB& f) {
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Messages(), QStringList({"Unable to print Schedule B.~None of the \"Report for this Quarter\" boxes have "
                                       "been checked."}));
    CompanyRec.CurrentQuarter = 2;
    // Messages pile up in the driver, so the earlier refusal is dropped before the next print is
    // judged.
    Driver.Boxes.clear();
    AnswerCopyDialog(true, false);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(f.Rpt->SystemOptions.Mask(), 44u);
    EXPECT_EQ(f.Rpt->SystemSetups.Mask(), 511u);
    CompanyRec.F941Amount[18] = 100.01;
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Messages(), QStringList({"Unable to print Schedule B.~Total liability for the quarter does~not equal "
                                       "line 12 on Form 941."}));
  });
}

TEST_F(ScheduleBTest, KeysAndWheelMoveThePageWithinItsRange) {
  Open(test::SmallCompany(), {EmployeeData{}});
  Show([&](TFrmScheduleB& f) {
    TWinControl& box = *f.TaxLibMonth[0][5];
    TestDriver::Focus(box);
    TestDriver::PressKey(box, VK_PRIOR);
    EXPECT_EQ(f.ScrollPosition(), 0);
    TestDriver::PressKey(box, VK_NEXT);
    // The end of the range depends on the form's layout, so it is measured here and not written as
    // a number.
    const int bottom = f.ScrollPosition();
    EXPECT_GT(bottom, 0);
    TestDriver::PressKey(box, VK_NEXT);
    EXPECT_EQ(f.ScrollPosition(), bottom);
    TestDriver::PressKey(box, VK_UP);
    EXPECT_EQ(f.ScrollPosition(), bottom - f.ScrollIncrement());
    TestDriver::PressKey(box, VK_UP, ssShift); // not a scrolling key
    EXPECT_EQ(f.ScrollPosition(), bottom - f.ScrollIncrement());
    // The position is one increment above the bottom, so this turn of the wheel ends exactly
    // there.
    TestDriver::Wheel(*f.ScrollBox, true);
    EXPECT_EQ(f.ScrollPosition(), bottom);
    TestDriver::PressKey(box, VK_HOME, ssCtrl);
    EXPECT_EQ(f.ScrollPosition(), 0);
    EXPECT_EQ(f.ActiveControl(), f.TaxLibMonth[0][1]);
    // Sent to the first day's box, because Ctrl+Home has just moved the focus to it.
    TestDriver::PressKey(*f.TaxLibMonth[0][1], VK_END, ssCtrl);
    EXPECT_EQ(f.ActiveControl(), f.TaxLibMonth[2][31]);
    EXPECT_EQ(f.ScrollPosition(), bottom);
    // A button takes no frame: it stays on the last box.
    TestDriver::Focus(*f.BtnCalculate);
    // The frame sits two pixels above its box, so this holds only if it is still around the last
    // day.
    EXPECT_EQ(f.Rect->Top(), f.TaxLibMonth[2][31]->Top() - 2);
  });
}

// Each day's number stands right in front of its box and clear of the box before it, so that
// it reads as the day of its own box.
TEST_F(ScheduleBTest, EachDayNumberStandsInFrontOfItsOwnBox) {
  Open(test::SmallCompany(), {EmployeeData{}});
  Show([&](TFrmScheduleB& f) {
    // The labels left of a box on its row, nearest first.
    const auto numberOf = [&f](const TControl& box) -> const TLabel* {
      const TLabel* nearest = nullptr;
      for (int i = 0; i < f.ScrollBox->ControlCount(); ++i) {
        const auto* label = dynamic_cast<const TLabel*>(f.ScrollBox->ControlAt(i));
        // Passes over labels that reach past the box's left edge or share no height with its row.
        if (!label || label->Left() + label->Width() > box.Left() || label->Top() >= box.Top() + box.Height() ||
            label->Top() + label->Height() <= box.Top())
          continue;
        if (!nearest || label->Left() > nearest->Left()) nearest = label;
      }
      // Null when no label qualifies, which the caller asserts against before it reads the
      // caption.
      return nearest;
    };
    for (int m = 0; m < 3; ++m)
      for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(testing::Message() << "month " << m + 1 << ", day " << day);
        const TDollarEdit& box = *f.TaxLibMonth[std::size_t(m)][day];
        const TLabel* number = numberOf(box);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->Caption(), QString::number(day));
        const auto* shown = static_cast<const QLabel*>(number->Widget());
        // The digits are measured, not the label, since a label can be wider than its text and
        // would hide a gap or an overlap.
        const int width = QFontMetrics(shown->font()).horizontalAdvance(shown->text());
        const QRect room = shown->contentsRect().translated(number->Left(), 0);
        // QRect::right() is the last pixel inside, hence the + 1. With room from 10 to 29 and text
        // 12 wide, right-aligned text starts at 18 and ends at 30.
        const int textLeft = shown->alignment() & Qt::AlignRight ? room.right() + 1 - width : room.left();
        EXPECT_LE(box.Left() - (textLeft + width), 6) << "the number stands apart from its box";
        // The box before on the same row is eight days back, as day 1 is for day 9. Days 1 to 8
        // have none.
        if (day > 8) {
          const TDollarEdit& before = *f.TaxLibMonth[std::size_t(m)][day - 8];
          EXPECT_GE(textLeft - (before.Left() + before.Width()), 4) << "the number touches the box before it";
        }
      }
  });
}

} // namespace
} // namespace qx
