// The record navigator bar over a client's employee file: which buttons it offers where,
// its layout, its Alt shortcuts and the veto before an action; and the state pick list.

#include "core/RSNavigator.h"

#include "common/TabListBox.h"
#include "core/PayDataModule.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ControlForm.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace qx {
namespace {

// Enabled state of first, next, prior, last, list, new, delete, as "1" and "0".
std::string Enabled(const TRSNavigator& nav) {
  std::string state;
  // The button numbers run from 0 in the order named above, so each position in the text is one
  // button: "0000010" is New alone, and "0101100" is Next, Last and List.
  for (int b = 0; b < TRSNavigator::ButtonCount; ++b)
    state += nav.Button(TNavigationButtons(b))->Enabled() ? '1' : '0';
  return state;
}

// The bar sits on a real form and works on the employee set of a client file written for the test.
// OpenEmployees writes, opens and binds in that order; the tests then click buttons or move the
// set directly, and compare the bar's state with the set's position and the global EmployeeRec.
class NavigatorTest : public testing::Test {
public:
  void SetUp() override { test::ResetProgramState(); }

  // Opens a client of count employees, numbered 1..count, and binds the bar to it.
  void OpenEmployees(int count) {
    std::vector<EmployeeData> staff(std::size_t(count), EmployeeData{});
    for (int n = 0; n < count; ++n) staff[std::size_t(n)].EmployeeNum = n + 1;
    test::WriteClient(EmployeeFile, CompanyData{}, staff);
    // emplace destroys a client that is still open before it opens the new one. Binding comes
    // after it, because Employees() reads through Client.
    Client.emplace(EmployeeFile);
    Nav->SetRecordSet(&Employees());
  }
  // Client must hold a value; between CloseEmployees and the next opening this would read through
  // an empty optional.
  TRecordSet& Employees() { return *Client->Module.RSEmployee; }
  // Unbinds the bar before the client's sets go, as the forms do.
  void CloseEmployees() {
    Nav->SetRecordSet(nullptr);
    Client.reset();
  }

  // Declared before EmployeeFile, whose initializer uses it, since members are initialized in the
  // order they are declared.
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  TestDriver Driver;
  TForm Form{Application};
  // Made in a lambda because the parent can be set only once the bar exists. The bar is handed the
  // form at construction, and nothing here deletes it.
  TRSNavigator* Nav = [this] {
    auto* nav = new TRSNavigator(&Form);
    nav->SetParent(&Form);
    return nav;
  }();
  // Declared last, so it is destroyed first: the client closes while the bar and form still exist
  // and before the folder is deleted. A test may therefore end with the bar still bound.
  std::optional<test::OpenClient> Client;
};

TEST_F(NavigatorTest, OffersOnlyTheActionsThatMakeSenseWhereTheSetStands) {
  EXPECT_EQ(Enabled(*Nav), "0000000"); // unbound: nothing
  OpenEmployees(1);
  EXPECT_EQ(Enabled(*Nav), "0000010"); // one record: only New
  CloseEmployees();
  OpenEmployees(3);
  EXPECT_EQ(Enabled(*Nav), "0101111"); // first record: no First, no Prior
  // The set is moved behind the bar's back here, so InitNavigator must be called to bring the
  // buttons up to date. Clicks on the bar need no such call.
  Employees().LastRec();
  Nav->InitNavigator();
  EXPECT_EQ(Enabled(*Nav), "1010111"); // last record: no Next, no Last
  Employees().SetCurrentRecord(2);
  Nav->InitNavigator();
  EXPECT_EQ(Enabled(*Nav), "1111111");
  // Equal to the number of records, so there is no room for another; Delete stays on.
  Employees().MaxRec = 3;
  Nav->InitNavigator();
  EXPECT_EQ(Enabled(*Nav), "1111101"); // full set: no New
  // With this off the bar enables none of its buttons, though a set is still bound and its
  // position has not changed.
  Nav->SetAutoPerform(false);
  EXPECT_EQ(Enabled(*Nav), "0000000");
}

TEST_F(NavigatorTest, ABrowseOnlySetOffersNeitherNewNorDelete) {
  std::vector<EmployeeData> staff(3, EmployeeData{});
  test::WriteClient(EmployeeFile, CompanyData{}, staff);
  // The hold must be in place before the client is opened, for that is what makes the set
  // browse-only. If it failed, the set would open normally and the test would prove nothing, hence
  // the assertion.
  test::OtherProcessHold other(EmployeeFile);
  ASSERT_TRUE(other.Holding);
  Client.emplace(EmployeeFile);
  ASSERT_TRUE(Employees().BrowseOnly());
  Nav->SetRecordSet(&Employees());
  EXPECT_EQ(Enabled(*Nav), "0101100");
  CloseEmployees();
}

TEST_F(NavigatorTest, ForgetsASetDestroyedWhileBound) {
  OpenEmployees(1);
  // Skips the unbinding that CloseEmployees does, so the bar must learn of the set's end by
  // itself. A pointer kept past this line would dangle.
  Client.reset();
  EXPECT_EQ(Nav->RecordSet(), nullptr);
  EXPECT_EQ(Enabled(*Nav), "0000000");
  OpenEmployees(3); // a set made at the freed address is bound afresh
  EXPECT_EQ(Enabled(*Nav), "0101111");
}

TEST_F(NavigatorTest, ButtonsMoveTheSetAndTheBarFollows) {
  OpenEmployees(3);
  std::vector<TButtonAction> after;
  // Action() is read inside the handler, so the list records which action the bar reports at that
  // moment, in click order.
  Nav->OnAfterAction = [&](TComponent*) { after.push_back(Nav->Action()); };
  Nav->NavBtnNext->Click();
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  Nav->NavBtnLast->Click();
  EXPECT_EQ(EmployeeRec.EmployeeNum, 3);
  // Next is off on reaching the last record without a call to InitNavigator: the click itself
  // refreshed the bar.
  EXPECT_FALSE(Nav->NavBtnNext->Enabled());
  Nav->NavBtnFirst->Click();
  EXPECT_EQ(EmployeeRec.EmployeeNum, 1);
  EXPECT_EQ(after, (std::vector<TButtonAction>{baNext, baLast, baFirst}));

  int listed = 0;
  // List moves nothing by itself; it calls this handler and leaves the current record at 1.
  Nav->OnBtnListClick = [&](TComponent*) { ++listed; };
  Nav->NavBtnList->Click();
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(Employees().CurrentRecord(), 1);

  // New adds a fourth record at the end and makes it current, so Next and Last go off as on any
  // last record.
  Nav->NavBtnNew->Click();
  EXPECT_EQ(Employees().RecordCount(), 4);
  EXPECT_EQ(Employees().CurrentRecord(), 4);
  EXPECT_EQ(Enabled(*Nav), "1010111");
}

TEST_F(NavigatorTest, CancelOnDeleteAsksNothingDeletesNothingAndSkipsTheAfterAction) {
  OpenEmployees(3);
  bool afterRan = false;
  // The handler vetoes deletion alone, so the same handler lets the later Next click through.
  Nav->OnBeforeAction = [&](TComponent*) {
    if (Nav->Action() == baDelete) Nav->Cancel();
  };
  Nav->OnAfterAction = [&](TComponent*) { afterRan = true; };
  Nav->NavBtnDelete->Click();
  // No box means the veto is looked at before the user is asked to confirm.
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_FALSE(afterRan);
  EXPECT_EQ(Employees().RecordCount(), 3);
  Nav->NavBtnNext->Click(); // the veto does not carry over
  EXPECT_TRUE(afterRan);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
}

TEST_F(NavigatorTest, AFailureBeforeTheActionStopsItBeforeTheAfterAction) {
  OpenEmployees(3);
  bool afterRan = false;
  Nav->OnBeforeAction = [](TComponent*) { throw std::runtime_error("refused"); };
  Nav->OnAfterAction = [&](TComponent*) { afterRan = true; };
  // OnClick is called directly so that the handler's exception comes straight to EXPECT_THROW. The
  // set must still stand on record 1, as the failure came before the move.
  EXPECT_THROW(Nav->NavBtnNext->OnClick(Nav->NavBtnNext), std::runtime_error);
  EXPECT_FALSE(afterRan);
  EXPECT_EQ(Employees().CurrentRecord(), 1);
}

TEST_F(NavigatorTest, ButtonsSitSideBySideTwentyTwoPixelsEach) {
  // Seven buttons of 22 pixels make 154; the five set below make 110.
  EXPECT_EQ(Nav->Width(), 154);
  EXPECT_EQ(Nav->Height(), 22);
  Nav->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  EXPECT_EQ(Nav->Width(), 110);
  int left = 0;
  // The buttons follow one another without gaps, at 0, 22, 44, 66 and 88.
  for (TNavigationButtons b : {nbFirst, nbNext, nbPrior, nbLast, nbList}) {
    EXPECT_TRUE(Nav->Button(b)->Visible());
    EXPECT_EQ(Nav->Button(b)->Left(), left);
    EXPECT_EQ(Nav->Button(b)->Width(), 22);
    left += 22;
  }
  EXPECT_FALSE(Nav->NavBtnNew->Visible());
  EXPECT_FALSE(Nav->NavBtnDelete->Visible());
  // Hidden buttons take up no room: New moves up to 22, right after Last, and the two make 44.
  Nav->SetVisibleButtons({nbLast, nbNew});
  EXPECT_EQ(Nav->Width(), 44);
  EXPECT_EQ(Nav->NavBtnNew->Left(), 22);
  // The width asked for is not kept, since it follows from the visible buttons: 300 goes back to
  // 44. The height is kept and passed on to the buttons.
  Nav->SetBounds(0, 0, 300, 30); // resizing arranges again
  EXPECT_EQ(Nav->Width(), 44);
  EXPECT_EQ(Nav->NavBtnLast->Height(), 30);
}

TEST_F(NavigatorTest, HintsDefaultToRecordWordingAndCanBeSet) {
  EXPECT_EQ(Nav->NavBtnFirst->Hint(), "First Record");
  EXPECT_EQ(Nav->NavBtnList->Hint(), "List Records");
  EXPECT_EQ(Nav->NavBtnDelete->Hint(), "Delete Record");
  // The text replaces the default whole and reads back the same from the button and from BtnHint.
  Nav->SetBtnHint(nbNew, "New City (Alt+E)");
  EXPECT_EQ(Nav->NavBtnNew->Hint(), "New City (Alt+E)");
  EXPECT_EQ(Nav->BtnHint(nbNew), "New City (Alt+E)");
}

TEST_F(NavigatorTest, AltLettersActOnlyOnVisibleEnabledButtonsAndOnlyWithAltAlone) {
  OpenEmployees(3);
  Nav->KeyDownHandler('N', ssAlt);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  // Ctrl held along with Alt, or no Alt at all, must leave the employee at 2; L with Alt alone
  // then moves to the last one, 3.
  Nav->KeyDownHandler('L', ssAlt | ssCtrl);
  Nav->KeyDownHandler('L', 0);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  Nav->KeyDownHandler('L', ssAlt);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 3);
  Nav->KeyDownHandler('N', ssAlt); // Next is off on the last record: no wrap-around
  EXPECT_EQ(EmployeeRec.EmployeeNum, 3);

  // With three records Delete would be enabled, so it is its being hidden that must stop the
  // shortcut.
  Nav->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});
  Nav->KeyDownHandler('D', ssAlt);
  Nav->KeyDownHandler('D', ssAlt | ssCtrl);
  EXPECT_TRUE(Driver.Boxes.empty()); // no delete confirmation
  EXPECT_EQ(Employees().RecordCount(), 3);

  Nav->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList, nbNew, nbDelete});
  // Answering No lets the test see that the question was asked while the three records stay.
  Driver.Answer(IDNO);
  Nav->KeyDownHandler('D', ssAlt);
  ASSERT_EQ(Driver.Boxes.size(), 1u); // now it asks
  EXPECT_EQ(Employees().RecordCount(), 3);
}

// ---- State pick list ----

class StateListTest : public testing::Test {
public:
  // Shows the list modally, lets pick act on it and returns Selection.
  int Pick(const std::function<void(TFrmStateList&)>& pick) {
    // The handler given to OnModal runs while ShowModal is active and does what a user would do.
    // The list must therefore be closed by pick or by the driver before ShowModal returns and
    // Selection can be read.
    TFrmStateList form(Application);
    form.AssignLabels("Select a state record", "");
    Driver.OnModal("TFrmStateList", [&](TForm& f) {
      auto& list = static_cast<TFrmStateList&>(f);
      EXPECT_EQ(list.Selection, -1);
      pick(list);
    });
    // A leftover value that showing the form must reset: the handler above expects -1, not 7,
    // before anything is picked.
    form.Selection = 7;
    form.ShowModal();
    return form.Selection;
  }
  TestDriver Driver;
};

TEST_F(StateListTest, ShowsTheFiftyFourCodesInADialogOfItsOwnSize) {
  TFrmStateList form(Application);
  form.AssignLabels("Select a state record", "for the company");
  EXPECT_EQ(form.Caption(), "State Code List");
  EXPECT_EQ(form.ClientWidth(), 201);
  EXPECT_EQ(form.ClientHeight(), 270);
  EXPECT_EQ(form.Label1->Caption(), "Select a state record");
  EXPECT_EQ(form.Label2->Caption(), "for the company");
  // Indexes run from 0, so the last of the 54 codes is item 53.
  ASSERT_EQ(form.StateListBox->ItemCount(), 54);
  EXPECT_EQ(form.StateListBox->Item(0), "AK");
  EXPECT_EQ(form.StateListBox->Item(53), "WY");
  EXPECT_EQ(form.BtnOk->Caption(), "&Ok");
  EXPECT_TRUE(form.BtnOk->Default());
  EXPECT_EQ(form.BtnCancel->Caption(), "&Cancel");
}

// An index comes back when a row is selected and then confirmed with Ok or a double-click.
// Confirming with no row selected gives -1, and so does leaving by Cancel or Escape even with row
// 5 selected.
TEST_F(StateListTest, GivesTheIndexPickedOrMinusOne) {
  EXPECT_EQ(Pick([](TFrmStateList& f) { f.BtnOk->Click(); }), -1);
  EXPECT_EQ(Pick([](TFrmStateList& f) {
              // The row is selected first because DblClick carries no position; it acts on the row
              // already selected.
              f.StateListBox->SetItemIndex(32);
              f.StateListBox->DblClick();
            }),
            32); // "NJ"
  EXPECT_EQ(Pick([](TFrmStateList& f) {
              f.StateListBox->SetItemIndex(5);
              f.BtnOk->Click();
            }),
            5);
  EXPECT_EQ(Pick([](TFrmStateList& f) {
              f.StateListBox->SetItemIndex(5);
              f.BtnCancel->Click();
            }),
            -1);
  EXPECT_EQ(Pick([](TFrmStateList& f) {
              f.StateListBox->SetItemIndex(5);
              // The key goes to the list box, which has to let Escape close the whole dialog;
              // IsModal is checked inside the handler, right after the key.
              TestDriver::PressKey(*f.StateListBox, VK_ESCAPE);
              EXPECT_FALSE(f.IsModal());
            }),
            -1);
  EXPECT_EQ(Pick([](TFrmStateList& f) { f.StateListBox->DblClick(); }), -1); // nothing selected: stays open
}

} // namespace
} // namespace qx
