// The filtered edit: which keys a ValidChars text admits, letter case, the case chords and
// the required-field check.

#include "common/FilterEdit.h"

#include "fixtures/ControlForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

// Sets a filter or a letter case on an edit, sends it keys and compares the text that remains. A
// FilterCase holds one such run: the filter text, the keys typed and the characters that should
// survive. Further tests cover filter texts without brackets, beeps for refused keys, the chords
// that rewrite the whole text, and the check made on leaving the field.
struct FilterCase {
  const char* ValidChars;
  const char* Typed;
  const char* Kept;
};

TEST(FilterEdit, ValidCharsAdmitTheirKeysOnly) {
  // Commas separate the items, two points make a range, and quotes let a comma or point stand for
  // itself. A blank before an item is skipped, but a blank alone between commas is an item, which
  // is why "New York" keeps its space. In the third range case I, O, U and X fall between the
  // listed items and are dropped.
  const FilterCase cases[] = {
      {"[]", "aZ9 -,./'", "aZ9 -,./'"},
      {"[0..9]", "a1b2 3", "123"},
      {"[0..9,-]", "12-34 x", "12-34"},
      {"[0..9, -]", "1 -2", "1-2"}, // the blank before "-" is no item
      {"[0..9,+,-]", "+12-a", "+12-"},
      {"[A..Z,a..z, ]", "New York1", "New York"},
      {"[A..H, J..N, P..T,V,W,Y,Z]", "AHIJOPUVXYZ", "AHJPVYZ"},
      {"[A..Z,a..z,0..9,!,@,#,$,%,&,(,),-,_,{,}, ,',']", "My Co, Inc.", "My Co, Inc"},
      {"['.',0..9]", "1.5/", "1.5"},
      {"[.]", "-./a", "-."}, // a lone point is the range from code 0 to "."
  };
  for (const FilterCase& c : cases) {
    ControlForm<TFilterEdit> f;
    f.Field->SetValidChars(c.ValidChars);
    f.Type(c.Typed);
    EXPECT_EQ(f.Field->Text(), c.Kept) << c.ValidChars;
  }
}

TEST(FilterEdit, TextWithoutBracketsIsMarkedInvalidAndFiltersNothing) {
  ControlForm<TFilterEdit> f;
  f.Field->SetValidChars("0..9");
  // The rejected text is kept behind a prefix, and with no earlier filter all keys pass.
  EXPECT_EQ(f.Field->ValidChars(), "Invalid format 0..9");
  f.Type("ab1");
  EXPECT_EQ(f.Field->Text(), "ab1");
  // A previous set stays in force.
  f.Field->SetText("");
  f.Field->SetValidChars("[0..9]");
  f.Field->SetValidChars("");
  EXPECT_EQ(f.Field->ValidChars(), "Invalid format ");
  f.Type("ab1");
  EXPECT_EQ(f.Field->Text(), "1");
}

TEST(FilterEdit, EmptyBracketsAdmitEverythingAgainAfterAFilter) {
  ControlForm<TFilterEdit> f;
  f.Field->SetValidChars("[0..9]");
  // Empty brackets are a valid filter text, so they replace the digit filter, unlike text without
  // brackets.
  f.Field->SetValidChars("[]");
  f.Type("a1");
  EXPECT_EQ(f.Field->Text(), "a1");
}

TEST(FilterEdit, RefusedKeysBeepOnlyWhenAsked) {
  ControlForm<TFilterEdit> f;
  f.Field->SetValidChars("[0..9]");
  f.Type("a");
  EXPECT_EQ(f.Driver.Beeps, 0);
  f.Field->BeepOnInvalid = true;
  f.Type("ab1");
  // The a and b beep and the 1 is accepted; the a refused earlier was silent and adds nothing.
  EXPECT_EQ(f.Driver.Beeps, 2);
  // Control characters are keys too: a filtered field refuses the paste chord.
  TestDriver::PressKey(*f.Field, 'V', ssCtrl);
  EXPECT_EQ(f.Driver.Beeps, 3);
}

TEST(FilterEdit, LetterCaseAppliesBeforeTheFilter) {
  ControlForm<TFilterEdit> f;
  f.Field->SetCharCase(TEditCharCase::ecUpperCase);
  f.Field->SetValidChars("[A,B]");
  // Each letter is made a capital first, so a and b pass as A and B. Filtering first would refuse
  // all three.
  f.Type("abc");
  EXPECT_EQ(f.Field->Text(), "AB");
}

TEST(FilterEdit, CtrlLCapitalizesWordsAndCtrlUMakesCapitals) {
  // For Ctrl+L only blanks separate words: the letters after the apostrophe and hyphen in
  // "O'neil-smith" stay small. It also strips the outer blanks, which turns "  x  " into "X".
  const struct {
    const char* Text;
    int Key;
    const char* Result;
  } cases[] = {
      {"NEW YORK CITY", 'L', "New York City"},
      {"main street", 'L', "Main Street"},
      {"  x  ", 'L', "X"},
      {"o'neil-smith jr.", 'L', "O'neil-smith Jr."},
      {"main street 5b", 'U', "MAIN STREET 5B"},
      {"straße", 'U', "STRAßE"}, // only a to z change
  };
  for (const auto& c : cases) {
    ControlForm<TFilterEdit> f;
    f.Field->SetText(c.Text);
    TestDriver::PressKey(*f.Field, c.Key, ssCtrl);
    EXPECT_EQ(f.Field->Text(), c.Result) << c.Text;
  }
}

TEST(FilterEdit, CaseChordsNeedCtrlAloneAndLeaveReadOnlyFieldsAlone) {
  ControlForm<TFilterEdit> f;
  f.Field->SetText("MAIN STREET");
  // The added Shift makes this a different chord, so the text must stay.
  TestDriver::PressKey(*f.Field, 'L', ssCtrl | ssShift);
  EXPECT_EQ(f.Field->Text(), "MAIN STREET");
  f.Field->SetReadOnly(true);
  TestDriver::PressKey(*f.Field, 'L', ssCtrl);
  EXPECT_EQ(f.Field->Text(), "MAIN STREET");
}

TEST(FilterEdit, RequiredFieldLeftBlankWarnsAndKeepsTheFocus) {
  ControlForm<TFilterEdit> f;
  f.Driver.BoxesStealFocus = true;
  f.Field->RequiredField = true;
  int exits = 0;
  f.Field->OnExit = [&](TComponent*) { ++exits; };
  // Blanks alone count as an empty field.
  f.Field->SetText("   ");
  f.Leave();
  ASSERT_EQ(f.Driver.Boxes.size(), 1u);
  EXPECT_EQ(f.Driver.Boxes[0].Text, "This field is required!");
  EXPECT_EQ(f.Driver.Boxes[0].Caption, "Quillex 2021");
  EXPECT_EQ(f.Driver.Boxes[0].Flags, MB_ICONWARNING);
  EXPECT_TRUE(f.Field->Focused());
  // The focus goes to the box and comes back, yet OnExit may be raised just once.
  EXPECT_EQ(exits, 1);

  f.Type("Ann");
  f.Leave();
  EXPECT_EQ(f.Driver.Boxes.size(), 1u);
  EXPECT_TRUE(f.Next->Focused());
}

} // namespace
} // namespace qx
