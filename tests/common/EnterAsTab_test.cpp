// Enter as Tab: Enter moves to the next field, Esc closes the form when asked to.

#include "common/EnterAsTab.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Presses Enter and Esc in a form of three edits and checks where the focus goes and whether the
// form closes. The constructor attaches the key handler before showing the form, then focuses the
// first edit, where each test starts. The destructor closes the form after a test's checks, so
// that close never counts in them.
class EnterAsTabForm : public testing::Test {
protected:
  EnterAsTabForm() {
    Form.SetClientSize(200, 120);
    for (int i = 0; i < 3; ++i) {
      Edits[i] = new TEdit(&Form);
      Edits[i]->SetParent(&Form);
      Edits[i]->SetBounds(10, 10 + 30 * i, 100, 21);
    }
    Keys = new TEnterAsTab(&Form);
    Keys->SetParentForm(&Form);
    Form.OnClose = [this](TForm*, TCloseAction&) { ++Closes; };
    Form.Show();
    TestDriver::Focus(*Edits[0]);
  }
  ~EnterAsTabForm() override { Form.Close(); }

  TestDriver Driver;
  TForm Form{Application};
  TEdit* Edits[3];
  TEnterAsTab* Keys;
  int Closes = 0;
};

TEST_F(EnterAsTabForm, EnterMovesToTheNextFieldAndWrapsRound) {
  // Attaching the component turned this on; with it the form sees a key before the focused edit
  // does.
  EXPECT_TRUE(Form.KeyPreview);
  TestDriver::PressKey(*Edits[0], VK_RETURN);
  EXPECT_TRUE(Edits[1]->Focused());
  TestDriver::PressKey(*Edits[1], VK_RETURN);
  // This Enter comes from the last edit, so the focus has to wrap.
  TestDriver::PressKey(*Edits[2], VK_RETURN);
  EXPECT_TRUE(Edits[0]->Focused());
  Keys->EnterAsTabKey = false;
  TestDriver::PressKey(*Edits[0], VK_RETURN);
  EXPECT_TRUE(Edits[0]->Focused());
}

TEST_F(EnterAsTabForm, EscClosesTheFormOnlyWhenAsked) {
  TestDriver::PressKey(*Edits[0], VK_ESCAPE);
  EXPECT_EQ(Closes, 0);
  Keys->EscapeAsClose = true;
  TestDriver::PressKey(*Edits[0], VK_ESCAPE);
  EXPECT_EQ(Closes, 1);
  EXPECT_FALSE(Form.Widget()->isVisible());
}

} // namespace
} // namespace qx
