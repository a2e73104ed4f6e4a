// The check-box edit: the space bar and a click toggle the "X"; nothing else changes it.

#include "common/CheckBoxEdit.h"

#include "fixtures/ControlForm.h"
#include "platform/ui/Keys.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

// A fresh ControlForm holds the edit for each test, simulated keys and clicks drive it, and its
// mark, focus or event counts are compared afterwards.
TEST(CheckBoxEdit, SpaceAndClickToggleTheMark) {
  ControlForm<TCheckBoxEdit> f;
  int changes = 0;
  f.Field->OnChange = [&](TComponent*) { ++changes; };
  f.Type(" ");
  EXPECT_TRUE(f.Field->Checked());
  EXPECT_EQ(f.Field->Text(), "X");
  TestDriver::Click(*f.Field);
  EXPECT_FALSE(f.Field->Checked());
  EXPECT_EQ(f.Field->Text(), "");
  EXPECT_EQ(changes, 2);
}

TEST(CheckBoxEdit, OtherKeysNeitherTypeNorDelete) {
  ControlForm<TCheckBoxEdit> f;
  f.Field->SetChecked(true);
  // The string ends in a backspace, so letters and deletion are both tried against the mark set
  // above.
  f.Type("ax\b");
  for (const int key : {VK_DELETE, VK_LEFT, VK_HOME}) TestDriver::PressKey(*f.Field, key);
  TestDriver::PressKey(*f.Field, 'V', ssCtrl);
  TestDriver::PressKey(*f.Field, 'X', ssCtrl);
  EXPECT_EQ(f.Field->Text(), "X");
  // Tab must still get through: an edit that swallowed every key would trap the focus.
  TestDriver::PressKey(*f.Field, VK_TAB);
  EXPECT_TRUE(f.Next->Focused());
}

TEST(CheckBoxEdit, ReadOnlyBoxDoesNotToggleButReportsTheClick) {
  ControlForm<TCheckBoxEdit> f;
  f.Field->SetReadOnly(true);
  int clicks = 0;
  f.Field->OnClick = [&](TComponent*) { ++clicks; };
  TestDriver::Click(*f.Field);
  // The space must not raise OnClick, so the count stays at 1.
  f.Type(" ");
  EXPECT_FALSE(f.Field->Checked());
  EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace qx
