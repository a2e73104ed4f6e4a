// The date edit: its fixed ten-character text, the date keys, the invalid-date message and
// the pop-up calendar.

#include "common/DateEdit.h"

#include "common/ToolBox.h"
#include "fixtures/ControlForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <QDate>
#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

// Types keys into a date edit, or works its pop-up calendar, and compares the text left in the
// field. The cases in a table each get a new form, so no date or message carries over. Expected
// dates that depend on the clock are built as text in the field's order of month, day and year.
// The calendar tests share WithCalendar, which registers its handler first, because the modal form
// runs inside the key press that opens it.
QString DateText(const QDate& d) { return JoinDateText(d.month(), d.day(), d.year()); }

// H, R and K go forward to the end of the month, year or week; M, Y and W go back to its start. A
// date already on that boundary moves on to the next one: H takes 06/15/2021 to 06/30/2021, but
// 12/31/2021 to 01/31/2022. Weeks run from Sunday to Saturday, so W takes Wednesday 12/08/2021 to
// 12/05/2021. Letter case makes no difference.
TEST(DateEdit, DateKeysMoveFromAValidDate) {
  const struct {
    const char* From;
    const char* Keys;
    const char* To;
  } cases[] = {
      {"01/31/2021", "H", "02/28/2021"}, {"02/28/2024", "H", "02/29/2024"}, {"06/15/2021", "h", "06/30/2021"},
      {"12/31/2021", "H", "01/31/2022"}, {"12/31/2021", "R", "12/31/2022"}, {"06/15/2021", "R", "12/31/2021"},
      {"01/01/2021", "M", "12/01/2020"}, {"06/15/2021", "M", "06/01/2021"}, {"01/01/2021", "Y", "01/01/2020"},
      {"06/15/2021", "y", "01/01/2021"}, {"12/05/2021", "W", "11/28/2021"}, {"12/08/2021", "W", "12/05/2021"},
      {"12/05/2021", "K", "12/11/2021"}, {"12/11/2021", "k", "12/18/2021"}, {"12/31/2021", "+", "01/01/2022"},
      {"03/01/2024", "-", "02/29/2024"}, {"01/31/2021", "HH", "03/31/2021"},
      {"12/3 /2021", "+-HMWKYR", "12/3 /2021"}, // a partly typed date
  };
  for (const auto& c : cases) {
    ControlForm<TDateEdit> f;
    f.Field->SetText(c.From);
    f.Type(c.Keys);
    EXPECT_EQ(f.Field->Text(), c.To) << c.From << " " << c.Keys;
  }
}

TEST(DateEdit, DateKeysInAnEmptyFieldStartFromToday) {
  const QDate today = QDate::currentDate();
  // M on the first of a month steps back a whole month, so the expected date depends on the day
  // the test runs: 03/01 gives 02/01, while 03/15 gives 03/01.
  const QDate monthStart = today.day() == 1 ? today.addMonths(-1) : QDate(today.year(), today.month(), 1);
  const QDate yearEnd(today.year(), 12, 31);
  const struct {
    const char* Key;
    QDate To;
  } cases[] = {
      {"+", today.addDays(1)},
      {"-", today.addDays(-1)},
      {"T", today},
      {"M", monthStart},
      {"R", today == yearEnd ? yearEnd.addYears(1) : yearEnd},
  };
  for (const auto& c : cases) {
    ControlForm<TDateEdit> f;
    // An empty field still holds its two slashes: 2 + 1 + 2 + 1 + 4 characters make ten.
    EXPECT_EQ(f.Field->Text(), "  /  /    ");
    f.Type(c.Key);
    EXPECT_EQ(f.Field->Text(), DateText(c.To)) << c.Key;
  }
}

TEST(DateEdit, DigitsFillTheMaskAndOtherKeysDoNot) {
  ControlForm<TDateEdit> f;
  // The x takes up no place, and the digits pass over the slashes, so eight digits fill the ten
  // characters.
  f.Type("0704x2021");
  EXPECT_EQ(f.Field->Text(), "07/04/2021");
  f.Field->SetText("  /  /    ");
  f.Leave();
  f.Enter(); // entering selects the whole text, so typing starts at the front
  f.Type("12");
  EXPECT_EQ(f.Field->Text(), "12/  /    ");
}

TEST(DateEdit, AnImpossibleDateIsReportedAtOnceAndKeepsTheFocusOnceNotInALoop) {
  ControlForm<TDateEdit> f;
  // The simulated box takes the focus away, so showing it makes the field lose the focus again. A
  // field that checked its date on that loss too would report it repeatedly.
  f.Driver.BoxesStealFocus = true;
  // Seven digits leave the last place of the year blank, and the check waits for the eighth.
  f.Type("0230202");
  EXPECT_TRUE(f.Driver.Boxes.empty());
  f.Type("1");
  ASSERT_EQ(f.Driver.Boxes.size(), 1u);
  EXPECT_EQ(f.Driver.Boxes[0].Text, "02/30/2021 is not a valid date.");
  EXPECT_EQ(f.Driver.Boxes[0].Caption, "Quillex 2021");
  EXPECT_EQ(f.Driver.Boxes[0].Flags, MB_ICONSTOP);
  EXPECT_TRUE(f.Field->Focused());

  // Leaving checks the date again, independently of the check made while typing. The box count is
  // cumulative, so exactly one more is expected.
  f.Leave();
  ASSERT_EQ(f.Driver.Boxes.size(), 2u);
  EXPECT_EQ(f.Driver.Boxes[1].Text, "02/30/2021 is not a valid date.");
  EXPECT_TRUE(f.Field->Focused());
  EXPECT_EQ(f.Field->Text(), "02/30/2021"); // reported, never corrected
}

TEST(DateEdit, LeavingAPartlyTypedDateIsRefusedAndAnEmptyOneAccepted) {
  ControlForm<TDateEdit> f;
  f.Field->SetText("12/3 /2021"); // ten characters: reported at once
  f.Leave();
  ASSERT_EQ(f.Driver.Boxes.size(), 2u);
  EXPECT_EQ(f.Driver.Boxes[1].Text, "12/3 /2021 is not a valid date.");
  EXPECT_TRUE(f.Field->Focused());

  f.Field->SetText("  /  /    ");
  f.Leave();
  // Still two boxes: the blank date passes without a message, and the focus moves on.
  EXPECT_EQ(f.Driver.Boxes.size(), 2u);
  EXPECT_TRUE(f.Next->Focused());
}

TEST(DateEdit, AReadOnlyFieldKeepsItsDate) {
  ControlForm<TDateEdit> f;
  f.Field->SetText("06/15/2021");
  f.Field->SetReadOnly(true);
  // T and + would change the date and C would open the calendar, so all three keys are tried at
  // once.
  f.Type("T+C");
  EXPECT_EQ(f.Field->Text(), "06/15/2021");
  EXPECT_TRUE(f.Driver.UnexpectedForms.empty());
}

// Opens the calendar on a date, lets handle work it, and returns the field's text.
QString WithCalendar(const QString& date, const std::function<void(TFrmCalendar&)>& handle) {
  ControlForm<TDateEdit> f;
  f.Field->SetText(date);
  f.Driver.OnModal("TFrmCalendar", [&](TForm& form) {
    // The field is yellow just while the calendar is open. The check has to sit in the handler,
    // since Type returns after the calendar has closed.
    EXPECT_EQ(f.Field->Color(), QColor(255, 255, 0));
    handle(static_cast<TFrmCalendar&>(form));
  });
  f.Type("c");
  EXPECT_NE(f.Field->Color(), QColor(255, 255, 0));
  return f.Field->Text();
}

TEST(FrmCalendar, ShowsTheFieldsDateAndPastesTheChosenOne) {
  EXPECT_EQ(WithCalendar("02/29/2024",
                         [](TFrmCalendar& c) {
                           EXPECT_EQ(c.GetMonthYear(), "February, 2024");
                           EXPECT_EQ(c.GetDate(), "02/29/2024");
                           c.BtnNext->Click();
                           EXPECT_EQ(c.GetMonthYear(), "March, 2024");
                           c.BtnPasteDate->Click();
                         }),
            "03/29/2024");
  EXPECT_EQ(WithCalendar("01/31/2021",
                         [](TFrmCalendar& c) {
                           c.BtnNext->Click();
                           // February has no 31st, so the day drops to 28 and stays there: two
                           // months back gives 12/28/2020, not 12/31/2020.
                           EXPECT_EQ(c.GetDate(), "02/28/2021");
                           c.BtnPrior->Click();
                           c.BtnPrior->Click();
                           EXPECT_EQ(c.GetDate(), "12/28/2020");
                           TestDriver::DoubleClick(*c.Calendar);
                         }),
            "12/28/2020");
}

TEST(FrmCalendar, PageKeysStepMonthsAndYearsAndCancelPastesNothing) {
  EXPECT_EQ(WithCalendar("05/20/2021",
                         [](TFrmCalendar& c) {
                           TestDriver::PressKey(*c.Calendar, VK_NEXT);
                           EXPECT_EQ(c.GetDate(), "06/20/2021");
                           // Alt turns the page keys into year steps that land on January 1 and
                           // drop the month and day: 06/20/2021 goes to 01/01/2020. Without Alt
                           // the day is kept.
                           TestDriver::PressKey(*c.Calendar, VK_PRIOR, ssAlt);
                           EXPECT_EQ(c.GetDate(), "01/01/2020");
                           EXPECT_EQ(c.GetMonthYear(), "January, 2020");
                           TestDriver::PressKey(*c.Calendar, VK_NEXT, ssAlt);
                           EXPECT_EQ(c.GetDate(), "01/01/2021");
                           TestDriver::PressKey(*c.Calendar, VK_RETURN); // the default button
                         }),
            "01/01/2021");
  EXPECT_EQ(WithCalendar("05/20/2021",
                         [](TFrmCalendar& c) {
                           TestDriver::PressKey(*c.Calendar, VK_PRIOR);
                           // The calendar has already moved to another month here, so the
                           // unchanged field shows that Esc discards the move.
                           TestDriver::PressKey(*c.Calendar, VK_ESCAPE);
                         }),
            "05/20/2021");
  // A field without a valid date opens on today.
  EXPECT_EQ(WithCalendar("  /  /    ", [](TFrmCalendar& c) { c.BtnPasteDate->Click(); }), DateText(QDate::currentDate()));
}

} // namespace
} // namespace qx
