// The new-employee dialog and the Form W-4 dialog it opens: the dialog's checks, what OK
// appends (and takes back when the post fails), the full file, Cancel, and the W-4's
// Step 3 checks and entries.

#include "setup/PayNewEmployee.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ControlForm.h"
#include "fixtures/NewEmployeeEntries.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/FormW4.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace qx {
namespace {

// Works the new-employee dialog against a real client file and looks at what reaches that file.
// SetUp writes two employees, made by Stored, opens the client, and shows a dialog filled with
// valid entries, so a test changes just what it is about. The tests then go through the checks
// directly with Validation, through the W-4 dialog with ProcessW4, or through the OK button with
// Ok. Results are read from the message boxes the driver collects, from the globals W4Processed
// and NewEmployeeCreated, and from the employee record set.
EmployeeData Stored(int n, const QString& ssn) {
  EmployeeData e{};
  e.EmployeeNum = n;
  e.SocSecNum.Set(ssn);
  return e;
}

class PayNewEmployeeTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    Application->Title = AppTitle;
    // The file must exist before the client opens it, and the client must be open before the
    // dialog is built, since the dialog checks against its records and appends to them.
    test::WriteClient(EmployeeFile, CompanyData{}, {Stored(1, "111-22-3333"), Stored(2, "222-33-4444")});
    Client.emplace(EmployeeFile);
    ClientFileName = EmployeeFile;
    Dialog.emplace(Application);
    Dialog->Show();
    test::FillValidNewEmployee(*Dialog);
  }
  void TearDown() override {
    // The dialog goes before the client whose record set it works on.
    Dialog.reset();
    Client.reset();
  }

  TRecordSet& Employees() { return *Client->Module.RSEmployee; }
  template <class T> T& Field(const char* name) { return Dialog->Field<T>(name); }
  void SetText(const char* name, const QString& text) { Field<TEdit>(name).SetText(text); }
  // Turns the outcome of the checks into text: the message of the first check that throws, or an
  // empty string when they pass. Exceptions of other types go through to the test.
  QString Validation() {
    try {
      Dialog->ValidateNewEmployee();
    } catch (const EFieldException& e) {
      return e.message();
    }
    return {};
  }
  void Ok() { RunHandler([this] { Dialog->BtnOkClick(); }); }
  // A W-4 dialog worked by fill and then processed.
  void ProcessW4(const std::function<void(TForm&)>& fill) {
    // The handler is registered before the click, because the click opens a modal dialog and comes
    // back after that dialog has ended.
    Driver.OnModal("TFrmW4", [fill](TForm& w4) {
      fill(w4);
      FormControl<TButton>(w4, "BtnProcess").Click();
    });
    RunHandler([this] { Dialog->BtnFormW4Click(); });
  }
  EmployeeData Record(int n) {
    EmployeeData e;
    Employees().PeekRec(n, &e, sizeof e);
    return e;
  }

  TestDriver Driver;
  QTemporaryDir Dir;
  // Built from Dir, which therefore has to be declared above it.
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
  std::optional<TFrmNewEmployee> Dialog;
};

TEST_F(PayNewEmployeeTest, ZipCodesAndTheOtherChecks) {
  struct Case {
    const char* Zip;
    const char* Message;
  };
  for (const Case& c : {Case{"", "Employee's Zip Code is missing"}, Case{"123", "Employee's Zip Code is invalid"},
                        Case{"12345-67", "Employee's Zip+4 is invalid"}, Case{"12345", ""},
                        Case{"12345-6789", ""}}) {
    SCOPED_TRACE(c.Zip);
    SetText("ZipCode", c.Zip);
    EXPECT_EQ(Validation(), c.Message);
  }
  // This is the number of employee 2 in the file, so the new employee would be a duplicate.
  SetText("SocSecNum", "222-33-4444");
  EXPECT_EQ(Validation(),
            TildeToLineBreak("There already exists an employee with the same~social security number in the database."));
  // No stored employee has this number. The duplicate check passes again, and the refusal below
  // can come from the pay frequency alone.
  SetText("SocSecNum", "333-44-5555");
  CompanyRec.PayFrequencyFilter = 1; // a weekly pay period is being prepared
  EXPECT_EQ(Validation(), TildeToLineBreak("This employee's payroll frequency is not consistent with~the current "
                                           "payroll frequency that is being processed."));
  // With the filter at 0 the same entries pass, so it was the filter that refused them.
  CompanyRec.PayFrequencyFilter = 0;
  EXPECT_EQ(Validation(), "");
}

TEST_F(PayNewEmployeeTest, OkAppendsTheEmployeeWithTheW4ItsDialogProcessed) {
  ProcessW4([](TForm& w4) {
    FormControl<TCheckBoxEdit>(w4, "FW4Process").SetChecked(true);
    FormControl<TEdit>(w4, "FW4Box3a").SetText("4000");
    FormControl<TEdit>(w4, "FW4Box3b").SetText("1000");
    FormControl<TEdit>(w4, "LastName").SetText("Leigh"); // Step 1 goes back into the dialog
  });
  EXPECT_TRUE(W4Processed);
  EXPECT_EQ(Field<TEdit>("LastName").Text(), "Leigh");
  Ok();
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_TRUE(NewEmployeeCreated);
  EXPECT_FALSE(Dialog->Widget()->isVisible());
  // Record(3) below reads the appended record, so the test stops here if there is none.
  ASSERT_EQ(Employees().LastRecord(), 3);
  const EmployeeData e = Record(3);
  EXPECT_EQ(e.EmpFullName.Get(), "Ann Leigh ");
  EXPECT_TRUE(e.FW4Process);
  // The record keeps the sum of the two Step 3 amounts: 4000 + 1000 = 5000.
  EXPECT_EQ(e.FW4Box3, 5000);
}

TEST_F(PayNewEmployeeTest, CancelAfterAProcessedW4StoresNothing) {
  ProcessW4([](TForm& w4) { FormControl<TEdit>(w4, "FW4Box3a").SetText("2000"); });
  // The answer is set beforehand because the confirmation box comes up inside the Cancel call.
  Driver.Answer(IDOK);
  Dialog->BtnCancelClick();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak("This will discard all entries and a new employee~will not be "
                                                    "created, are you sure?"));
  EXPECT_EQ(Driver.Boxes[0].Flags, 305u);
  EXPECT_FALSE(NewEmployeeCreated);
  EXPECT_EQ(Employees().LastRecord(), 2);
}

TEST_F(PayNewEmployeeTest, AFullFileRefusesTheEmployeeAndTheDialogCloses) {
  // Two employees are stored, so a limit of 2 makes the file full without writing more records.
  Employees().MaxRec = 2;
  Ok();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak(Employees().NewErrText));
  EXPECT_FALSE(NewEmployeeCreated);
  EXPECT_FALSE(Dialog->Widget()->isVisible());
  EXPECT_EQ(Employees().LastRecord(), 2);
}

TEST_F(PayNewEmployeeTest, AFailedPostTakesTheAppendedRecordOffAgain) {
  // The lambda runs at once and its QFile closes on return, so the file is no longer held open
  // here when OK writes to it.
  const QByteArray before = [&] {
    QFile f(EmployeeFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Throwing just before the post stands for a failed write. The new record has been appended by
  // then and has to be taken off again.
  Employees().OnBeforePost = [](TComponent*) { throw ERecordSetException("Unable to write to the file"); };
  Ok();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Unable to write to the file");
  EXPECT_FALSE(NewEmployeeCreated);
  EXPECT_EQ(Employees().LastRecord(), 2);
  // The record set is back on the first employee, not on the place of the removed record.
  EXPECT_EQ(Employees().CurrentRecord(), 1);
  QFile f(EmployeeFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Comparing all bytes also catches a changed count or a leftover piece that LastRecord would not
  // show.
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(PayNewEmployeeTest, W4Step3AmountsMustBeMultiplesOnlyWhenProcessed) {
  struct Case {
    bool Process;
    const char* Box3a;
    const char* Box3b;
    const char* Message;
  };
  // 2500 is no multiple of 2000 and is refused, yet passes with the box unticked. 4000 is two
  // times 2000, so the third case gets as far as 700, which is no multiple of 500; 1500 is three
  // times 500 and passes.
  for (const Case& c : {Case{true, "2500", "0", "This Field must be a multiple of 2000"},
                        Case{false, "2500", "0", ""}, Case{true, "4000", "700", "This Field must be a multiple of 500"},
                        Case{true, "4000", "1500", ""}}) {
    SCOPED_TRACE(c.Box3a + std::string(" ") + c.Box3b);
    Driver.Boxes.clear();
    // An accepted case leaves this global true, and the refused case after it would then fail for
    // the wrong reason.
    W4Processed = false;
    ProcessW4([&c](TForm& w4) {
      FormControl<TCheckBoxEdit>(w4, "FW4Process").SetChecked(c.Process);
      FormControl<TEdit>(w4, "FW4Box3a").SetText(c.Box3a);
      FormControl<TEdit>(w4, "FW4Box3b").SetText(c.Box3b);
    });
    if (*c.Message) {
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Text, c.Message);
      EXPECT_FALSE(W4Processed);
    } else {
      EXPECT_TRUE(Driver.Boxes.empty());
      EXPECT_TRUE(W4Processed);
    }
  }
}

} // namespace
} // namespace qx
