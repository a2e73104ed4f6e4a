// The window-scaling dialog: the list shows the stored percentage and OK stores the choice.

#include "setup/PayScaling.h"

#include "core/PayGlobals.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <optional>

namespace qx {
namespace {

TEST(Scaling, ShowsTheStoredPercentageAndOkStoresTheChoice) {
  const struct {
    int Stored;
    QString Shown;            // the selected item, empty for none
    std::optional<int> Chose; // the item chosen before the button, none to leave it
    bool Ok;
    int Result;
  } cases[] = {
      {92, "92", 15, true, 85},           {92, "92", 15, false, 92}, // Cancel keeps it
      {100, "100", std::nullopt, true, 100}, {85, "85", 0, true, 100},
      {70, "", std::nullopt, true, 70}, // outside the list: nothing selected, kept by OK
      {101, "", std::nullopt, true, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    test::ResetProgramState();
    TestDriver driver;
    ScalingPct = c.Stored;
    driver.OnModal("TFrmScaling", [&](TForm& form) {
      auto& f = static_cast<TFrmScaling&>(form);
      ASSERT_EQ(f.CbxScalingPct->ItemCount(), 16);
      EXPECT_EQ(f.CbxScalingPct->Item(15), "85");
      const int shown = f.CbxScalingPct->ItemIndex();
      EXPECT_EQ(shown < 0 ? QString() : f.CbxScalingPct->Item(shown), c.Shown);
      if (c.Chose) f.CbxScalingPct->SetItemIndex(*c.Chose);
      (c.Ok ? f.BtnOk : f.BtnCancel)->Click();
    });
    TFrmScaling form(Application);
    EXPECT_EQ(form.ShowModal(), c.Ok ? mrOk : mrCancel);
    EXPECT_EQ(ScalingPct, c.Result);
    EXPECT_TRUE(driver.UnexpectedForms.empty());
  }
}

} // namespace
} // namespace qx
