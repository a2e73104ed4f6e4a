// The money edit: typing under its digit limits, the displayed patterns, the required and
// limit checks, and the pop-up calculator worked through its keys.

#include "common/DollarEdit.h"

#include "fixtures/ControlForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);

QColor TextColor(const TDollarEdit& edit) { return edit.Widget()->palette().color(QPalette::Text); }

struct TypingCase {
  int Dollars, Cents;
  bool Minus;
  const char* Typed;
  const char* WhileTyping;
  const char* AfterLeaving;
};

TEST(DollarEdit, TypingKeepsToTheDigitLimitsAndLeavingFormats) {
  const TypingCase cases[] = {
      {9, 2, true, "12.345", "12.34", "12.34"},
      {9, 2, true, "1234567890", "123456789", "123,456,789.00"},
      {9, 2, true, "123456789.5", "123456789.5", "123,456,789.50"},
      {9, 2, true, "-5-", "-5", "-5.00"},
      {9, 2, true, "5-", "5", "5.00"},
      {9, 2, false, "-5", "5", "5.00"},
      {9, 2, true, "1.2.3x", "1.23", "1.23"},
      {9, 0, true, "12.5", "12.", "12"},
      {4, 6, true, "12.3456789", "12.345678", "12.345678"},
      {9, 2, true, "", "0.00", "0.00"},
      {9, 2, true, "-", "-", "0.00"},
      {9, 2, true, "-.5", "-.5", "-0.50"},
      // The sign counts as a dollar digit; a field without it takes all four.
      {4, 6, true, "-1000", "-100", "-100.000000"},
      {4, 6, false, "-1000", "1000", "1,000.000000"},
  };
  for (const TypingCase& c : cases) {
    ControlForm<TDollarEdit> f;
    f.Field->SetDollarDigits(c.Dollars);
    f.Field->SetCentDigits(c.Cents);
    f.Field->MinusKey = c.Minus;
    f.Enter();
    f.Type(c.Typed);
    EXPECT_EQ(f.Field->Text(), c.WhileTyping) << c.Typed;
    f.Leave();
    EXPECT_EQ(f.Field->Text(), c.AfterLeaving) << c.Typed;
    // A minus refused by a field without negatives says why; nothing else shows a box.
    const bool refused = !c.Minus && QString(c.Typed).contains(u'-');
    ASSERT_EQ(f.Driver.Boxes.size(), refused ? 1u : 0u) << c.Typed;
    if (refused) {
      EXPECT_EQ(f.Driver.Boxes[0].Text, "This field does not accept negative amounts!");
      EXPECT_EQ(f.Driver.Boxes[0].Flags, MB_ICONSTOP);
    }
  }
}

TEST(DollarEdit, EnteringShowsThePlainNumberAndTheFirstKeyReplacesIt) {
  ControlForm<TDollarEdit> f;
  f.Field->SetValue(1234.56);
  f.Leave();
  EXPECT_EQ(f.Field->Text(), "1,234.56");
  f.Enter();
  EXPECT_EQ(f.Field->Text(), "1234.56");
  f.Type("7");
  EXPECT_EQ(f.Field->Text(), "7");
  f.Type("5");
  EXPECT_EQ(f.Field->Text(), "75");
  EXPECT_EQ(f.Field->Value(), 75);
}

// Once the entering key has replaced the field, a selection made with the keyboard (Home,
// then Shift+End) is typed over, and without one the key goes in at the caret (Home): the
// limits look at the text the key leaves, not at the text before it.
TEST(DollarEdit, TypingReplacesTheSelectionOrGoesInAtTheCaret) {
  const struct {
    int Dollars, Cents;
    const char* Before;
    bool SelectAll;
    const char* Typed;
    const char* After;
  } cases[] = {
      {4, 6, "80.000000", true, "40", "40"}, {9, 2, "12.34", true, "5", "5"},   {4, 2, "1234", true, "9", "9"},
      {9, 2, "-5", true, "-7", "-7"},        {9, 2, "1.25", false, "3", "31.25"},
      {2, 2, "1.25", false, "34", "31.25"}, // the dollar digits still count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    ControlForm<TDollarEdit> f;
    f.Field->SetDollarDigits(c.Dollars);
    f.Field->SetCentDigits(c.Cents);
    f.Enter();
    f.Type(c.Before);
    ASSERT_EQ(f.Field->Text(), c.Before);
    TestDriver::PressKey(*f.Field, VK_HOME);
    if (c.SelectAll) TestDriver::PressKey(*f.Field, VK_END, ssShift);
    f.Type(c.Typed);
    EXPECT_EQ(f.Field->Text(), c.After);
    EXPECT_TRUE(f.Driver.Boxes.empty());
  }
}

TEST(DollarEdit, ValuesShowInTheirPatternNegativesInRed) {
  const struct {
    double Value;
    int Cents;
    bool Currency;
    const char* Shown;
  } cases[] = {
      {-5, 2, false, "-5.00"},
      {1E15, 2, false, "999,999,999,999.99"},
      {1234.5, 2, true, "$1,234.50"},
      {-1234.5, 2, true, "-$1,234.50"},
      {1234567, 0, true, "$1,234,567"},
      {1.2346, 3, true, "1.235"}, // only the 0 and 2 place patterns carry "$"
      {0.125, 2, false, "0.13"},
      {-0.001, 2, false, "0.00"},
      {123, 6, false, "123.000000"},
  };
  for (const auto& c : cases) {
    ControlForm<TDollarEdit> f;
    f.Leave();
    f.Field->SetCentDigits(c.Cents);
    f.Field->SetCurrency(c.Currency);
    f.Field->SetValue(c.Value);
    EXPECT_EQ(f.Field->Text(), c.Shown) << c.Value;
    EXPECT_EQ(TextColor(*f.Field) == Red, QString(c.Shown).startsWith(u'-')) << c.Value;
  }
  ControlForm<TDollarEdit> f;
  f.Field->SetValue(-5);
  f.Field->SetValue(5);
  EXPECT_EQ(TextColor(*f.Field), f.Field->FontColor);
  EXPECT_EQ(f.Field->Value(), 5);
}

TEST(DollarEdit, RequiredFieldLeftAtZeroWarnsAndKeepsTheFocus) {
  ControlForm<TDollarEdit> f;
  f.Driver.BoxesStealFocus = true;
  f.Field->RequiredField = true;
  f.Leave();
  ASSERT_EQ(f.Driver.Boxes.size(), 1u);
  EXPECT_EQ(f.Driver.Boxes[0].Text, "This field is required!");
  EXPECT_EQ(f.Driver.Boxes[0].Flags, MB_ICONWARNING);
  EXPECT_TRUE(f.Field->Focused());
  EXPECT_EQ(f.Field->Text(), "0.00");
}

TEST(DollarEdit, ValuesBeyondALimitAreRefusedAndEmptyTheField) {
  const struct {
    double Max, Min;
    const char* Typed;
    const char* Message;
  } cases[] = {
      {8.25, 0, "9", "This field does not accept amounts greater than 8.25"},
      {100, 0, "1001", "This field does not accept amounts greater than 100"},
      {0, 1, "0", "This field does not accept amounts less than 1"},
  };
  for (const auto& c : cases) {
    ControlForm<TDollarEdit> f;
    f.Field->MaxValue = c.Max;
    f.Field->MinValue = c.Min;
    f.Enter();
    f.Type(c.Typed);
    ASSERT_EQ(f.Driver.Boxes.size(), 1u) << c.Typed;
    EXPECT_EQ(f.Driver.Boxes[0].Text, c.Message);
    EXPECT_EQ(f.Driver.Boxes[0].Flags, MB_ICONSTOP);
    EXPECT_EQ(f.Field->Text(), "");
  }
}

TEST(DollarEdit, ASignAndPointWithoutDigitsReadAsZero) {
  ControlForm<TDollarEdit> f;
  f.Field->MaxValue = 100;
  f.Enter();
  f.Type("-.");
  EXPECT_EQ(f.Field->Text(), "-.");
  EXPECT_EQ(f.Field->Value(), 0);
  f.Leave();
  EXPECT_EQ(f.Field->Text(), "0.00");
  EXPECT_TRUE(f.Driver.Boxes.empty());
}

TEST(DollarEdit, ReadOnlyFieldTakesNoKeys) {
  ControlForm<TDollarEdit> f;
  f.Field->SetReadOnly(true);
  int events = 0;
  f.Field->OnKeyDown = [&](TComponent*, int&, TShiftState) { ++events; };
  f.Field->OnKeyPress = [&](TComponent*, QChar&) { ++events; };
  f.Field->OnKeyUp = [&](TComponent*, int&, TShiftState) { ++events; };
  f.Type("5C");
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(f.Driver.ShownForms.size() == 1); // only the test form: no calculator
}

// ---- Calculator ----

struct CalculatorRun {
  QString Display;
  std::vector<ShownBox> Boxes;
  QString FieldText;
};

// Opens the calculator from a money edit with the given cent digits, types keys into it
// and, unless the keys put or close it, closes it.
CalculatorRun RunCalculator(const QString& keys, int cents = 2, bool minusKey = true, int dollars = 9) {
  ControlForm<TDollarEdit> f;
  f.Field->SetDollarDigits(dollars);
  f.Field->SetCentDigits(cents);
  f.Field->MinusKey = minusKey;
  f.Leave(); // entering again hands the cent digits to the calculator
  f.Enter();
  CalculatorRun run;
  f.Driver.OnModal("TCalculator", [&](TForm& form) {
    auto& calc = static_cast<TCalculator&>(form);
    EXPECT_EQ(f.Field->Color(), Yellow);
    TestDriver::TypeText(calc, keys);
    run.Display = calc.DisplayText();
  });
  f.Type("C");
  EXPECT_NE(f.Field->Color(), Yellow);
  run.Boxes = f.Driver.Boxes;
  run.FieldText = f.Field->Text();
  return run;
}

TEST(Calculator, KeysWorkTheOperatorsPercentAndMemory) {
  const struct {
    const char* Keys;
    int Cents;
    const char* Display;
  } cases[] = {
      {"200*15%", 2, "30"},  {"200+15%", 2, "230"},    {"200-15%", 2, "170"}, {"200/50%", 2, "400"},
      {"1.5+2.25=", 2, "3.75"}, {"1.5+2.25=", 0, "4"}, {"10/3=", 2, "3.33"},  {"2*3*4=", 2, "24"},
      {"5=", 2, "5"},        {"2+3==", 2, "5"},        {"5_", 2, "-5"},       {"5_\b", 2, "0"},
      {"123\b\b", 2, "1"},   {"1.5\b\b", 2, "1"},        {".5", 2, "0.5"},      {"1..5", 2, "1.5"},
      {"2.5r", 2, "3"},      {"12SC3MAL", 2, "15"}, {"12S3M", 2, "123"},     {"12Sc", 2, "0"},      {"7+3a", 2, "0"},
      // The memory shows as the platform prints it, to 15 significant digits.
      {".1SC.2ML", 2, "0.3"}, {"1.1SC2.2ML", 2, "3.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCalculator(c.Keys, c.Cents).Display, c.Display) << c.Keys;
}

TEST(Calculator, DivisionByZeroKeepsTheFirstNumber) {
  const CalculatorRun run = RunCalculator("7/0=");
  EXPECT_EQ(run.Display, "7");
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, "You cannot divide by zero");
  EXPECT_EQ(run.Boxes[0].Flags, MB_ICONSTOP);
}

TEST(Calculator, AResultTooLongForTheDisplayStartsOverWithAnEmptyMemory) {
  const CalculatorRun run = RunCalculator("5S99999999999999999*10=L+2=");
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, "The calculated result will not fit\rinto the calculator display!");
  // rcL was switched off with the memory; "+2=" then starts from the long display.
  EXPECT_EQ(run.Display, "2");
}

TEST(Calculator, PutFillsTheFieldWithinItsRules) {
  EXPECT_EQ(RunCalculator("12.5P").FieldText, "12.5");
  EXPECT_EQ(RunCalculator("12.5\x1b").FieldText, "0.00"); // Esc puts nothing
  EXPECT_EQ(RunCalculator(".1SC.2MLP").FieldText, "0.3");  // a recalled sum fits the field

  const CalculatorRun negative = RunCalculator("5_P", 2, false);
  EXPECT_EQ(negative.FieldText, "0.00");
  ASSERT_EQ(negative.Boxes.size(), 1u);
  EXPECT_EQ(negative.Boxes[0].Text, "This field does not accept negative amounts!");

  const CalculatorRun tooLong = RunCalculator("123456P", 2, true, 2);
  EXPECT_EQ(tooLong.FieldText, "0.00");
  ASSERT_EQ(tooLong.Boxes.size(), 1u);
  EXPECT_EQ(tooLong.Boxes[0].Text, "The calculator display will not\rfit into the data entry field!");
}

TEST(Calculator, GetTakesTheFieldsTextAndEnterIsEquals) {
  ControlForm<TDollarEdit> f;
  f.Field->SetValue(40);
  f.Enter();
  QString display;
  f.Driver.OnModal("TCalculator", [&](TForm& form) {
    auto& calc = static_cast<TCalculator&>(form);
    TestDriver::TypeText(calc, "g+2");
    TestDriver::PressKey(calc, VK_RETURN);
    display = calc.DisplayText();
  });
  TestDriver::DoubleClick(*f.Field);
  EXPECT_EQ(display, "42");
}

} // namespace
} // namespace qx
