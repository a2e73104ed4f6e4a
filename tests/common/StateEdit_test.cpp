// The state box: letter keys step through the codes of a letter, nothing else is typed, and
// Delete and Backspace clear the choice only when allowed.

#include "common/StateEdit.h"

#include "fixtures/ControlForm.h"
#include "platform/ui/Keys.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

// The codes chosen after each key of keys, starting with no choice.
QStringList ChosenAfterEachKey(const QString& keys) {
  ControlForm<TStateEdit> f;
  QStringList chosen;
  for (const QChar key : keys) {
    f.Type(key);
    chosen << (f.Field->ItemIndex() < 0 ? QString("-") : f.Field->Text());
  }
  return chosen;
}

TEST(StateEdit, LettersStepThroughTheirCodesAndWrapRound) {
  const struct {
    const char* Keys;
    const char* Chosen;
  } cases[] = {
      {"MMMMMMMMM", "MA MD ME MI MN MO MS MT MA"},
      {"aaaaa", "AK AL AR AZ AK"},
      {"NNNNNNNNN", "NC ND NE NH NJ NM NV NY NC"},
      {"WwWwW", "WA WI WV WY WA"},
      {"FFA", "FL FL AK"},
      {"B", "-"},
      {"MB1 x", "MA MA MA MA MA"}, // letters without codes and other keys change nothing
      {"AMA", "AK MA AK"},         // from another letter's code: the first of the letter
  };
  for (const auto& c : cases) EXPECT_EQ(ChosenAfterEachKey(c.Keys).join(' '), c.Chosen) << c.Keys;
}

TEST(StateEdit, HoldsTheFiftyFourCodesInTableOrder) {
  ControlForm<TStateEdit> f;
  ASSERT_EQ(f.Field->ItemCount(), 54);
  EXPECT_EQ(f.Field->Item(0), "AK");
  EXPECT_EQ(f.Field->Item(53), "WY");
  EXPECT_EQ(f.Field->ItemIndex(), -1);
}

TEST(StateEdit, DeleteAndBackspaceClearOnlyWhenAllowed) {
  for (const bool allowed : {true, false}) {
    ControlForm<TStateEdit> f;
    f.Field->OkToDel = allowed;
    for (const int key : {VK_DELETE, VK_BACK}) {
      f.Type("T");
      TestDriver::PressKey(*f.Field, key);
      EXPECT_EQ(f.Field->ItemIndex() < 0, allowed) << allowed << " " << key;
    }
  }
}

TEST(StateEdit, AChoiceByKeyFiresOnChange) {
  ControlForm<TStateEdit> f;
  QStringList seen;
  f.Field->OnChange = [&](TComponent*) { seen << f.Field->Text(); };
  f.Type("TTx");
  EXPECT_EQ(seen, (QStringList{"TN", "TX"}));
}

} // namespace
} // namespace qx
