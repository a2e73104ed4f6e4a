// Focus moves between a form's controls: enter and exit events, checks that take the
// focus back while their message box comes and goes, and the tab order.

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Puts three edits on a shown form and has their enter and exit handlers append to one shared
// list, Events, which tests of focus moves compare with the exact sequence they expect. Each test
// starts with the focus in Edit0 and an empty list. A test that assigns its own handler replaces
// the logging one for that edit and event, while the others go on logging.
class FocusForm : public testing::Test {
protected:
  FocusForm() {
    Form.SetClientSize(200, 120);
    for (int i = 0; i < 3; ++i) {
      Edits[i] = new TEdit(&Form);
      Edits[i]->SetName(QString("Edit%1").arg(i));
      Edits[i]->SetParent(&Form);
      // Tops are 10, 40 and 70, so the last edit ends at 91, inside the client height of 120.
      Edits[i]->SetBounds(10, 10 + 30 * i, 100, 21);
      Edits[i]->OnEnter = [this](TComponent* c) { Events.push_back("enter " + c->Name()); };
      Edits[i]->OnExit = [this](TComponent* c) { Events.push_back("exit " + c->Name()); };
    }
    Form.Show();
    TestDriver::Focus(*Edits[0]);
    // Drops what showing the form and focusing Edit0 logged.
    Events.clear();
  }
  // Members are destroyed in reverse order, Events before Form, so closing here lets a late exit
  // event still find its list.
  ~FocusForm() override { Form.Close(); }

  TestDriver Driver;
  TForm Form{Application};
  // Owned by Form, which was passed as their owner; never deleted here.
  TEdit* Edits[3];
  std::vector<QString> Events;
};

TEST_F(FocusForm, MovingTheFocusExitsTheOldControlThenEntersTheNew) {
  TestDriver::Focus(*Edits[2]);
  EXPECT_EQ(Events, (std::vector<QString>{"exit Edit0", "enter Edit2"}));
  EXPECT_EQ(Form.ActiveControl(), Edits[2]);
}

TEST_F(FocusForm, ACheckThatTakesTheFocusBackShowsItsBoxOnceWhileTheBoxTakesTheFocus) {
  Driver.BoxesStealFocus = true;
  // Edit0's enter handler still logs, so a second check or a re-entry would also show up in
  // Events.
  Edits[0]->OnExit = [this](TComponent*) {
    Events.push_back("check");
    MessageBox("This field is required!", "Quillex", MB_ICONWARNING);
    Edits[0]->SetFocus();
  };
  TestDriver::Focus(*Edits[1]);
  QApplication::processEvents();
  EXPECT_EQ(Events, std::vector<QString>{"check"}); // Edit1 was never entered
  EXPECT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Edits[0]->Focused());
  EXPECT_EQ(Form.ActiveControl(), Edits[0]);
}

TEST_F(FocusForm, ABoxShownInsideAControlFiresNoExit) {
  Driver.BoxesStealFocus = true;
  Edits[0]->OnChange = [](TComponent*) { MessageBox("02/30/2021 is not a valid date.", "Quillex", MB_ICONSTOP); };
  TestDriver::TypeText(*Edits[0], "x");
  QApplication::processEvents();
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Edits[0]->Focused());
}

TEST_F(FocusForm, TabFollowsTabOrderAndWrapsRound) {
  // The order becomes Edit1, Edit2, Edit0, so Tab from Edit0 has to wrap.
  Edits[0]->TabOrder = 2;
  Edits[1]->TabOrder = 0;
  Edits[2]->TabOrder = 1;
  TestDriver::PressKey(*Edits[0], VK_TAB);
  EXPECT_TRUE(Edits[1]->Focused());
  TestDriver::PressKey(*Edits[1], VK_TAB, ssShift);
  EXPECT_TRUE(Edits[0]->Focused());
  // Edit2 is next after Edit1 but disabled, so Tab must pass over it to Edit0.
  Edits[2]->SetEnabled(false);
  TestDriver::PressKey(*Edits[1], VK_TAB);
  EXPECT_TRUE(Edits[0]->Focused());
}

TEST_F(FocusForm, ControlCharactersOfCtrlChordsReachTheKeyPressHandler) {
  std::vector<int> typed;
  Edits[0]->OnKeyPress = [&](TComponent*, QChar& c) {
    typed.push_back(c.unicode());
    c = QChar();
  };
  Edits[0]->SetText("abc");
  // Without a selection a cut would change nothing, and the unchanged text would prove nothing.
  Edits[0]->SelectAll();
  TestDriver::PressKey(*Edits[0], 'X', ssCtrl); // cut, refused by the handler
  TestDriver::PressKey(*Edits[0], VK_RETURN);
  // Ctrl+X arrives as 'X' (88) less 64, which is 24; Return arrives as 13.
  EXPECT_EQ(typed, (std::vector<int>{24, 13}));
  EXPECT_EQ(Edits[0]->Text(), "abc");
}

TEST_F(FocusForm, AnEditReportsClicksAndDoubleClicks) {
  std::vector<QString> clicks;
  Edits[1]->OnClick = [&](TComponent*) { clicks.push_back("click"); };
  Edits[1]->OnDblClick = [&](TComponent*) { clicks.push_back("double"); };
  TestDriver::DoubleClick(*Edits[1]);
  EXPECT_EQ(clicks, (std::vector<QString>{"click", "double", "click"}));
}

TEST_F(FocusForm, TheLengthLimitStopsTypingButNotTheProgramsText) {
  Edits[0]->SetMaxLength(3);
  Edits[0]->SetText("");
  TestDriver::TypeText(*Edits[0], "12345");
  EXPECT_EQ(Edits[0]->Text(), "123");
  // Fourteen characters against a limit of 3, kept whole.
  Edits[0]->SetText("999,999,999.99");
  EXPECT_EQ(Edits[0]->Text(), "999,999,999.99");
}

} // namespace
} // namespace qx
