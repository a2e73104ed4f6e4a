// The command table: commands and windows by name, and the modal result a window run gives back.

#include "core/CommandRegistry.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(CommandRegistry, WindowsRunByNameAndGiveBackTheirModalResult) {
  ClearCommands();
  int shown = 0;
  RegisterWindowRunner("TFrmDialog", [&shown] {
    ++shown;
    return mrOk;
  });
  EXPECT_EQ(RunWindow("TFrmDialog"), mrOk);
  EXPECT_TRUE(RunCommand("TFrmDialog", nullptr)); // the same window as a command
  EXPECT_EQ(shown, 2);

  EXPECT_EQ(RunWindow("TFrmNobody"), mrNone);

  // A plain command registered under the name replaces the window.
  RegisterCommand("TFrmDialog", [](TComponent*) {});
  EXPECT_EQ(RunWindow("TFrmDialog"), mrNone);
  EXPECT_TRUE(IsCommandRegistered("TFrmDialog"));
  EXPECT_EQ(shown, 2);
  ClearCommands();
}

} // namespace
} // namespace qx
