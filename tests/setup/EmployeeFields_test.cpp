// What the employee form, the new-employee dialog and the W-4 share: rates, standard times and
// additional withholding that never hold a negative amount, whether it is typed or came in
// otherwise.

#include "setup/EmployeeFields.h"

#include "common/DollarEdit.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ControlForm.h"
#include "fixtures/NewEmployeeEntries.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/FormW4.h"
#include "setup/PayEmployee.h"
#include "setup/PayNewEmployee.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx {
namespace {

class EmployeeFieldsTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    Application->Title = AppTitle;
  }
  void TearDown() override { Client.reset(); }

  // Opens a client whose only employee is employee.
  void Open(const EmployeeData& employee) {
    Client.reset();
    QFile::remove(EmployeeFile);
    test::WriteClient(EmployeeFile, CompanyData{}, {employee});
    Client.emplace(EmployeeFile);
    ClientFileName = EmployeeFile;
  }
  TRecordSet& Employees() { return *Client->Module.RSEmployee; }
  EmployeeData Record(int n) {
    EmployeeData e;
    Employees().PeekRec(n, &e, sizeof e);
    return e;
  }
  // Types text into the field name as a clerk does, then leaves it.
  static void TypeInto(TEmployeeFieldsForm& form, const char* name, const QString& text) {
    auto& field = form.Field<TDollarEdit>(name);
    TestDriver::Focus(field);
    TestDriver::TypeText(field, text);
    TestDriver::Focus(form.Field<TEdit>("City"));
  }
  // The texts of the boxes shown, in order, between " | ".
  std::string BoxTexts() const {
    QStringList texts;
    for (const ShownBox& box : Driver.Boxes) texts << box.Text;
    return texts.join(" | ").toStdString();
  }

  TestDriver Driver;
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
};

// On every form that carries the field: a negative amount already in it (a record stored
// with one, a pasted text) is refused when the employee is saved or the W-4 processed, and a
// typed minus is refused at once, so "-1000" keeps all four digits and stores 1000.
TEST_F(EmployeeFieldsTest, RatesTimesAndAdditionalTaxesHoldNoNegativeAmount) {
  const std::string refused = "This field does not accept negative amounts!";
  const struct {
    const char* Field;
    double EmployeeData::*Member;
    std::string SaveMessage;
    bool OnW4 = false;
  } cases[] = {
      {"RegularRate", &EmployeeData::RegularRate, "Employee's hourly or daily rate is missing"},
      {"OverTimeRate", &EmployeeData::OverTimeRate, refused},
      {"OtherRate", &EmployeeData::OtherRate, refused},
      {"StdRegTime", &EmployeeData::StdRegTime, refused},
      {"StdOverTime", &EmployeeData::StdOverTime, refused},
      {"FedAddTax", &EmployeeData::FedAddTax, refused, true},
      {"StAddTax", &EmployeeData::StAddTax, refused},
      {"CityAddTax", &EmployeeData::CityAddTax, refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    // An other rate with its description, so that the other rate may change alone.
    EmployeeData stored = test::ValidEmployee(1, "111-22-3333");
    stored.OtherRateDesc.Set("Piece work");
    stored.OtherRate = 1;
    stored.*c.Member = -25;
    Open(stored);
    {
      TFrmEmployee form(Application);
      form.Show();
      form.Close();
      EXPECT_EQ(Record(1).*c.Member, -25); // the refused save posted nothing
      TypeInto(form, c.Field, "-1000");
      form.Close();
      EXPECT_EQ(BoxTexts(), c.SaveMessage + " | " + refused);
      EXPECT_EQ(Record(1).*c.Member, 1000);
    }
    Driver.Boxes.clear();
    {
      TFrmNewEmployee dialog(Application);
      dialog.Show();
      test::FillValidNewEmployee(dialog);
      dialog.Field<TEdit>("OtherRateDesc").SetText("Piece work");
      dialog.Field<TDollarEdit>("OtherRate").SetValue(1);
      dialog.Field<TDollarEdit>(c.Field).SetValue(-25);
      RunHandler([&dialog] { dialog.BtnOkClick(); });
      EXPECT_EQ(Employees().LastRecord(), 1); // nothing appended
      TypeInto(dialog, c.Field, "-1000");
      RunHandler([&dialog] { dialog.BtnOkClick(); });
      EXPECT_EQ(BoxTexts(), c.SaveMessage + " | " + refused);
      ASSERT_EQ(Employees().LastRecord(), 2);
      EXPECT_EQ(Record(2).*c.Member, 1000);
    }
    Driver.Boxes.clear();
    if (!c.OnW4) continue;
    // The W-4 opened on the stored record: Process refuses the stored negative and keeps
    // the dialog open; typed again without the minus, it goes back to the employee.
    Open(stored);
    {
      TFrmEmployee form(Application);
      form.Show();
      Driver.OnModal("TFrmW4", [&](TForm& w4) {
        auto& process = FormControl<TButton>(w4, "BtnProcess");
        process.Click();
        EXPECT_FALSE(W4Processed);
        auto& field = FormControl<TDollarEdit>(w4, c.Field);
        TestDriver::Focus(field);
        TestDriver::TypeText(field, "-1000");
        process.Click();
      });
      RunHandler([&form] { form.BtnFormW4Click(); });
      EXPECT_TRUE(W4Processed);
      form.Close();
      EXPECT_EQ(BoxTexts(), refused + " | " + refused);
      EXPECT_EQ(Record(1).*c.Member, 1000);
    }
    Driver.Boxes.clear();
  }
}

} // namespace
} // namespace qx
