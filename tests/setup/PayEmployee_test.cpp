// The employee form on a small client: its checks in order, what a save posts (and what a
// failed check does not), the duplicate-SSN check, the locks while a pay period is set up,
// Calculate, the field behaviours, the focus frame, the keys, the wheel, the allowance
// up-downs and the W-4 dialog it opens.

#include "setup/PayEmployee.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ControlForm.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UpDown.h"
#include "setup/FormW4.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

namespace qx {
namespace {

using test::ValidEmployee;

// Gives an empty array when the file can't be opened, the same result as for an empty file, so a
// before-and-after comparison has meaning only while the file exists.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test calls Open or OpenTwo first, then changes controls through Field or SetText and runs a
// handler. The members are public because the lambdas in the RuleCase table work on the fixture
// from outside the class.
class PayEmployeeTest : public testing::Test {
public:
  void SetUp() override {
    // Globals such as EmployeeRec, RecIndexDirty and W4Processed outlive a test, so each test
    // starts by resetting the program state.
    test::ResetProgramState();
    Application->Title = AppTitle;
  }
  void TearDown() override {
    // The form goes before the client because it works on the record sets that the client's module
    // holds.
    Form.reset();
    Client.reset();
  }

  // Writes a new client file, opens it, points the file-name globals at it and shows the form
  // last, so the form finds all of these in place.
  void Open(std::vector<EmployeeData> staff, const CompanyData& company = CompanyData{}) {
    // Clears a file left by an earlier Open in the same test; when there is none, remove just
    // returns false.
    QFile::remove(EmployeeFile);
    test::WriteClient(EmployeeFile, company, staff);
    Client.emplace(EmployeeFile);
    ClientFileName = EmployeeFile;
    TemplateFileName = Dir.filePath("TEMPLATE.P21");
    Reshow();
  }
  // A new form on the current employee.
  void Reshow() {
    Form.reset();
    Form.emplace(Application);
    Form->Show();
  }
  // The two SSNs differ, so the duplicate check has nothing to find until a test types one.
  void OpenTwo() { Open({ValidEmployee(1, "111-22-3333"), ValidEmployee(2, "222-33-4444")}); }

  TRecordSet& Employees() { return *Client->Module.RSEmployee; }
  // Looks the control up on the current form. Reshow destroys that form, so a reference obtained
  // before it must not be used afterwards.
  template <class T> T& Field(const char* name) { return Form->Field<T>(name); }
  void SetText(const char* name, const QString& text) { Field<TEdit>(name).SetText(text); }
  QString FocusedName() {
    TWinControl* c = Form->ActiveControl();
    return c ? c->Name() : QString();
  }
  // Clicks the navigator button as the window event loop would.
  void Click(TSpeedButton* button) { RunHandler([button] { button->Click(); }); }
  // The message of the failed check, or empty when all pass.
  QString Validation() {
    // Catches just EFieldException; an exception of another type leaves the method and fails the
    // test.
    try {
      Form->ValidateEmployee();
    } catch (const EFieldException& e) {
      return e.message();
    }
    return {};
  }

  TestDriver Driver;
  QTemporaryDir Dir;
  // Initialized from Dir, so it must stay declared after it.
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  // Declared before Form, so even implicit destruction, which runs in reverse order, removes the
  // form first.
  std::optional<test::OpenClient> Client;
  std::optional<TFrmEmployee> Form;
};

// One row of the check table: a single change to an otherwise valid employee and the outcome
// expected from it.
struct RuleCase {
  const char* Title;
  std::function<void(PayEmployeeTest&)> Change;
  const char* Message; // "" passes
  // Name of the control that must have the focus after the failure; an empty string skips that
  // comparison.
  const char* Focus;
};

TEST_F(PayEmployeeTest, ChecksRunInOrderWithTheirMessagesAndFocus) {
  const RuleCase cases[] = {
      {"valid", [](PayEmployeeTest&) {}, "", ""},
      {"no first name", [](PayEmployeeTest& t) { t.SetText("FirstName", " "); }, "Employee's first name is missing",
       "FirstName"},
      {"bad zip", [](PayEmployeeTest& t) { t.SetText("ZipCode", "0710"); }, "Employee's Zip Code is invalid",
       "ZipCode"},
      {"SSN 666", [](PayEmployeeTest& t) { t.SetText("SocSecNum", "666-12-3456"); },
       "Employee's social security number is invalid", "SocSecNum"},
      {"month 13", [](PayEmployeeTest& t) { t.SetText("DateOfBirth", "13/01/1980"); },
       "Employee's date of birth is invalid", "DateOfBirth"},
      {"empty date passes", [](PayEmployeeTest& t) { t.SetText("DatePromoted", "  /  /    "); }, "", ""},
      {"end without start", [](PayEmployeeTest& t) { t.SetText("DateSuspEnds", "02/01/2021"); },
       "Date suspension ends has a valid entry\rhowever, date suspended is invalid", "DateSuspend"},
      {"start without end", [](PayEmployeeTest& t) { t.SetText("DateSuspend", "02/01/2021"); },
       "Date suspended has a valid entry, however\rdate suspension ends is invalid", "DateSuspEnds"},
      {"start after end",
       [](PayEmployeeTest& t) {
         // The start is one day after the end, the smallest step that breaks the rule; the next
         // row shows that equal dates are still in order.
         t.SetText("DateSuspend", "02/02/2021");
         t.SetText("DateSuspEnds", "02/01/2021");
       },
       "Date suspended is after the date suspension ends.", "DateSuspend"},
      {"start equal to end passes",
       [](PayEmployeeTest& t) {
         t.SetText("DateSuspend", "02/01/2021");
         t.SetText("DateSuspEnds", "02/01/2021");
       },
       "", ""},
      {"no filing status", [](PayEmployeeTest& t) { t.Field<TCheckBox>("Single").SetChecked(false); },
       "You must check one of the Marital Status boxes", "Single"},
      {"rate 0 when salaried",
       [](PayEmployeeTest& t) {
         // Salaried is checked to show that a salaried employee needs a rate too: 0 is refused.
         t.Field<TCheckBox>("Salaried").SetChecked(true);
         t.Field<TDollarEdit>("RegularRate").SetValue(0);
       },
       "Employee's hourly or daily rate is missing", "RegularRate"},
      {"rate without description", [](PayEmployeeTest& t) { t.Field<TDollarEdit>("OtherRate").SetValue(3); },
       "Employee's other rate description is missing", "OtherRateDesc"},
      {"description without rate", [](PayEmployeeTest& t) { t.SetText("OtherRateDesc", "Piece work"); },
       "Employee's other rate amount is missing", "OtherRate"},
  };
  OpenTwo();
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // Returning to the first record and building a new form drops the edits of the row before, so
    // a row's outcome comes from its own change.
    Employees().FirstRec();
    Reshow();
    c.Change(*this);
    // The table writes an expected line break as '\r'; it is swapped here for the break that
    // TildeToLineBreak produces for a tilde, so the rows don't depend on its exact characters.
    EXPECT_EQ(Validation(), QString(c.Message).replace('\r', TildeToLineBreak("~")));
    if (*c.Focus) {
      EXPECT_EQ(FocusedName(), c.Focus);
    }
  }
}

TEST_F(PayEmployeeTest, ADuplicateSSNIsRefusedOnlyWhenChangedAndW4EntriesSurviveTheSave) {
  EmployeeData first = ValidEmployee(1, "111-22-3333");
  // Employee 3 repeats the SSN of employee 1, a duplicate that is already stored when the form
  // opens.
  Open({first, ValidEmployee(2, "222-33-4444"), ValidEmployee(3, "111-22-3333")});
  // Unchanged: the stored duplicate of employee 3 is not looked for.
  EXPECT_EQ(Validation(), "");
  // This number belongs to employee 2, and it differs from the stored one, so now the search takes
  // place.
  SetText("SocSecNum", "222-33-4444");
  EXPECT_EQ(Validation(),
            TildeToLineBreak("There already exists an employee with the same~social security number in the database."));
  // The search for a duplicate must leave the record set on the employee being edited.
  EXPECT_EQ(Employees().CurrentRecord(), 1);

  // The W-4 dialog changes the SSN and processes Step 3; the save keeps both.
  Driver.OnModal("TFrmW4", [](TForm& w4) {
    FormControl<TCheckBoxEdit>(w4, "FW4Process").SetChecked(true);
    FormControl<TEdit>(w4, "FW4Box3a").SetText("4000");
    FormControl<TEdit>(w4, "FW4Box3b").SetText("1000");
    // Also replaces the duplicate number typed above; with that still in the field, the save below
    // would be refused.
    FormControl<TEdit>(w4, "SocSecNum").SetText("333-44-5555");
    FormControl<TButton>(w4, "BtnProcess").Click();
  });
  Form->BtnFormW4Click();
  EXPECT_TRUE(W4Processed);
  // Moving on saves employee 1 first; no box and current record 2 together show that the checks
  // passed.
  Click(Form->RSNavigator->NavBtnNext);
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_EQ(Employees().CurrentRecord(), 2);
  EmployeeData stored;
  Employees().PeekRec(1, &stored, sizeof stored);
  EXPECT_EQ(stored.SocSecNum.Get(), "333-44-5555");
  EXPECT_TRUE(stored.FW4Process);
  // Box 3 is the sum of its two parts: 4000 + 1000 = 5000.
  EXPECT_EQ(stored.FW4Box3, 5000);
}

TEST_F(PayEmployeeTest, AFailedCheckPostsNothingAndKeepsTheEmployee) {
  OpenTwo();
  // Taken before the edit, so the comparison at the end covers the whole file and not just the
  // employee's record.
  const QByteArray before = FileBytes(EmployeeFile);
  SetText("FirstName", "");
  Click(Form->RSNavigator->NavBtnNext);
  // An ASSERT, since the next line reads Boxes[0] and would be out of range on an empty list.
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Employee's first name is missing");
  EXPECT_EQ(Employees().CurrentRecord(), 1);
  EXPECT_EQ(FileBytes(EmployeeFile), before);
}

TEST_F(PayEmployeeTest, APayDateLocksNewDeleteAndTheEmploymentFields) {
  CompanyData company{};
  // The pay date is the one field set in the otherwise blank company, so the locks below come from
  // it.
  company.PayDate.Set("01/15/2021");
  Open({ValidEmployee(1, "111-22-3333"), ValidEmployee(2, "222-33-4444")}, company);
  CompanyRec = company;
  // Compared as a whole set: an extra visible button fails the test just as a missing one does.
  const TNavBtns browse{nbFirst, nbNext, nbPrior, nbLast, nbList};
  EXPECT_EQ(Form->RSNavigator->VisibleButtons(), browse);
  for (const char* name : {"DateSuspend", "DateSuspEnds", "DateResigned", "Deceased", "Frequency"})
    EXPECT_FALSE(Field<TWinControl>(name).Enabled()) << name;
  // The expected caption ends in a blank, which counts in the comparison.
  EXPECT_EQ(Form->Caption(), "Employee File Maintenance - Jane Doe1 ");
}

TEST_F(PayEmployeeTest, CalculateRecomputesTheBufferAndPostsNothing) {
  OpenTwo();
  const QByteArray before = FileBytes(EmployeeFile);
  // Index -1 means no choice; Calculate must turn it into a blank in the record buffer.
  Field<TComboBox>("Gender").SetItemIndex(-1);
  Field<TDollarEdit>("Wages_iYtd").SetValue(1000);
  Field<TDollarEdit>("FederalTax_iYtd").SetValue(100);
  Form->BtnCalculateClick();
  EXPECT_EQ(EmployeeRec.Gender, u' ');
  EXPECT_EQ(Field<TDollarEdit>("GrossWages_iYtd").Value(), 1000);
  // Net is gross less the tax: 1000 - 100 = 900.
  EXPECT_EQ(Field<TDollarEdit>("NetPay_iYtd").Value(), 900);
  EXPECT_EQ(FileBytes(EmployeeFile), before);
}

TEST_F(PayEmployeeTest, FieldBehaviours) {
  OpenTwo();
  // Overtime rate 0 becomes 1.5 times the regular rate.
  Field<TDollarEdit>("OverTimeRate").SetValue(0);
  // Called directly, as no focus change takes place here. The expected 18.75 is 1.5 times 12.50,
  // so it depends on the regular rate that ValidEmployee supplies.
  Form->RegularRateExit();
  EXPECT_EQ(Field<TDollarEdit>("OverTimeRate").Value(), 18.75);
  // The focus frame lies 2 pixels outside the control, in its parent.
  auto& city = Field<TEdit>("City");
  // Fixed bounds give the frame exact numbers: 100 - 2 = 98, 50 - 2 = 48, 121 + 4 = 125 and 21 + 4
  // = 25.
  city.SetBounds(100, 50, 121, 21);
  Form->ActiveControlChanged(&city);
  EXPECT_EQ(Form->Rect->Parent(), city.Parent());
  EXPECT_EQ(std::make_tuple(Form->Rect->Left(), Form->Rect->Top(), Form->Rect->Width(), Form->Rect->Height()),
            std::make_tuple(98, 48, 125, 25));
  EXPECT_TRUE(Form->Rect->Visible());
  // One filing status, which may be cleared.
  auto& married = Field<TCheckBox>("Married");
  married.SetChecked(true);
  EXPECT_FALSE(Field<TCheckBox>("Single").Checked());
  // Clearing the box must not bring Single back; having no status at all is left for
  // ValidateEmployee to refuse.
  married.SetChecked(false);
  EXPECT_FALSE(Field<TCheckBox>("Single").Checked() || married.Checked() || Field<TCheckBox>("HOH").Checked());
  // Loading does not mark the name index; typing a name does.
  RecIndexDirty = false;
  Click(Form->RSNavigator->NavBtnNext);
  EXPECT_FALSE(RecIndexDirty);
  SetText("LastName", "Roe");
  EXPECT_TRUE(RecIndexDirty);
  // A user item without a caption has its edits off.
  EXPECT_FALSE(Field<TDollarEdit>("UserPay1_iMtd").Enabled());
}

// The standard hours are weekly whatever the frequency: their hints (tool tip and status
// text) say so where the clerk types them.
TEST_F(PayEmployeeTest, TheStandardHoursSayTheyArePerWeek) {
  OpenTwo();
  for (const char* name : {"StdRegTime", "StdOverTime"}) {
    SCOPED_TRACE(name);
    const TControl& hours = Field<TDollarEdit>(name);
    EXPECT_TRUE(hours.Hint().contains("per week, not per pay period")) << hours.Hint().toStdString();
    // The hint must also reach the Qt widget, whose tool tip and status tip are what the clerk
    // sees.
    EXPECT_EQ(hours.Widget()->toolTip(), hours.Hint());
    EXPECT_EQ(hours.Widget()->statusTip(), hours.Hint());
  }
}

TEST_F(PayEmployeeTest, KeysScrollWithinTheBoxAndJumpToTheEnds) {
  OpenTwo();
  // FormKeyDown takes the key by reference and sets it to 0 once it has handled it. The copy gives
  // it a variable to change, and the returned value tells whether the key was used.
  auto press = [this](int key, TShiftState shift) {
    int k = key;
    Form->FormKeyDown(k, shift);
    return k;
  };
  EXPECT_EQ(press(VK_NEXT, 0), 0);
  EXPECT_EQ(Form->ScrollPosition(), TFrmEmployee::PageStep);
  // One page down followed by two presses of PageUp, the first with Ctrl, must end at 0 and not
  // above the top.
  press(VK_PRIOR, ssCtrl);
  press(VK_PRIOR, 0);
  EXPECT_EQ(Form->ScrollPosition(), 0);
  press(VK_DOWN, 0);
  EXPECT_EQ(Form->ScrollPosition(), TEmployeeFieldsForm::ScrollIncrement);
  EXPECT_EQ(press(VK_HOME, 0), VK_HOME); // Home alone does nothing
  // Ctrl+End moves the focus as well as the box, to the field named below; Ctrl+Home takes both
  // back to the start.
  EXPECT_EQ(press(VK_END, ssCtrl), 0);
  EXPECT_EQ(FocusedName(), "DICompWages_iYtd");
  EXPECT_EQ(press(VK_HOME, ssCtrl), 0);
  EXPECT_EQ(Form->ScrollPosition(), 0);
  EXPECT_EQ(FocusedName(), "LastName");
  // Other keys go to the navigator: Alt+N moves on.
  press('N', ssAlt);
  EXPECT_EQ(Employees().CurrentRecord(), 2);
}

TEST_F(PayEmployeeTest, TheFocusFrameFollowsTheFocusMovedByCodeAndByTab) {
  OpenTwo();
  // The parent is part of the result because the bounds are relative to it: equal numbers in
  // another parent would be another place.
  auto frame = [this] {
    const TShape& r = *Form->Rect;
    return std::make_tuple(r.Parent(), r.Left(), r.Top(), r.Width(), r.Height());
  };
  // The frame expected around a control: 2 pixels out on each side, so 4 more in width and height.
  auto around = [](const TWinControl& c) {
    return std::make_tuple(c.Parent(), c.Left() - 2, c.Top() - 2, c.Width() + 4, c.Height() + 4);
  };
  auto& city = Field<TEdit>("City");
  TestDriver::Focus(city);
  EXPECT_EQ(frame(), around(city));
  EXPECT_TRUE(Form->Rect->Visible());
  TestDriver::PressKey(city, VK_TAB);
  TWinControl* next = Form->ActiveControl();
  // Stops before a null pointer is used, and makes sure Tab really moved; otherwise the frame
  // around City would pass again.
  ASSERT_TRUE(next && next != &city);
  EXPECT_EQ(frame(), around(*next));
  // A button is no data-entry control: the frame stays.
  TestDriver::Focus(*Form->BtnCalculate);
  EXPECT_EQ(frame(), around(*next));
}

TEST_F(PayEmployeeTest, AFormOpenedOverTheEmployeeFormDetachesTheFrameUntilItCloses) {
  OpenTwo();
  auto& city = Field<TEdit>("City");
  TestDriver::Focus(city);
  // Set inside the handler and checked afterwards, so the test can't pass when the dialog never
  // opened and its expectations never ran.
  bool shown = false;
  Driver.OnModal("TFrmW4", [&](TForm& w4) {
    shown = true;
    // Gives the focus to an edit, the kind of control the frame would follow on the employee form.
    TestDriver::Focus(FormControl<TEdit>(w4, "FW4Box3a"));
    EXPECT_EQ(Form->Rect->Parent(), city.Parent()); // the W-4's edits leave it alone
    EXPECT_EQ(Form->Rect->Top(), city.Top() - 2);
  });
  Form->BtnFormW4Click();
  EXPECT_TRUE(shown);
  auto& zip = Field<TEdit>("ZipCode");
  // With the dialog closed, a focus change on the employee form must move the frame again.
  TestDriver::Focus(zip);
  EXPECT_EQ(std::make_pair(Form->Rect->Left(), Form->Rect->Top()), std::make_pair(zip.Left() - 2, zip.Top() - 2));
}

TEST_F(PayEmployeeTest, TheAllowanceUpDownsStepWithinZeroTo99) {
  OpenTwo();
  for (const char* name : {"FedWithAllow", "StWithAllow", "CityWithAllow"}) {
    SCOPED_TRACE(name);
    auto& edit = Field<TEdit>(name);
    // The up-down is named after its edit, as in FedWithAllowUpDown. The joined name is a QString,
    // so the lookup goes to the form rather than through the fixture's Field.
    auto& upDown = Form->Field<TUpDown>(QString(name) + "UpDown");
    EXPECT_EQ(upDown.Associate(), &edit);
    const QList<QToolButton*> buttons = upDown.Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2); // up, then down
    // Stepping down from 0 must leave 0; the two steps up then give 2, which shows that the
    // refused step wasn't counted.
    edit.SetText("0");
    buttons[1]->click();
    EXPECT_EQ(edit.Text(), "0");
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(edit.Text(), "2");
    // Steps start from the text in the edit: 98 goes to 99, and the second click stays there.
    edit.SetText("98");
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(edit.Text(), "99");
  }
}

TEST_F(PayEmployeeTest, OneWheelNotchScrollsTheBoxByTheIncrement) {
  OpenTwo();
  TestDriver::Wheel(*Form->ScrollBox1, true);
  EXPECT_EQ(Form->ScrollPosition(), TEmployeeFieldsForm::ScrollIncrement);
  TestDriver::Wheel(Field<TEdit>("City"), true); // over an edit in the box
  EXPECT_EQ(Form->ScrollPosition(), 2 * TEmployeeFieldsForm::ScrollIncrement);
  // Three notches up from two increments down: the third finds the box at its top and must leave
  // it at 0.
  for (int i = 0; i < 3; ++i) TestDriver::Wheel(*Form->ScrollBox1, false);
  EXPECT_EQ(Form->ScrollPosition(), 0);
}

TEST_F(PayEmployeeTest, ManualEntryOpensTheFormOnItsEmployeeWithTheNavigatorOff) {
  OpenTwo();
  // EditCurrentEmployee opens a form of its own, so the fixture's form is closed first.
  Form.reset();
  Employees().SetCurrentRecord(2);
  // Setting the number selects the record; GetRec then reads it before the form is opened on it.
  Employees().GetRec();
  bool shown = false;
  Driver.OnModal("TFrmEmployee", [&](TForm& form) {
    // A cast to a reference throws if the modal form is of another type, so no null check is
    // needed.
    auto& employee = dynamic_cast<TFrmEmployee&>(form);
    shown = true;
    EXPECT_FALSE(employee.RSNavigator->AutoPerform());
    EXPECT_EQ(employee.Field<TEdit>("LastName").Text(), "Doe2");
    employee.Field<TEdit>("City").SetText("Trenton");
    // Without AutoPerform the click must not move to employee 1, so the edit of City stays with
    // employee 2.
    employee.RSNavigator->NavBtnFirst->Click();
    EXPECT_EQ(Employees().CurrentRecord(), 2);
  });
  EditCurrentEmployee();
  EXPECT_TRUE(shown);
  EmployeeData stored;
  // Read back from the record set into a separate buffer, so the check sees what was stored and
  // not what the global buffer still holds.
  Employees().PeekRec(2, &stored, sizeof stored);
  EXPECT_EQ(stored.City.Get(), "Trenton"); // saved on close
}

} // namespace
} // namespace qx
