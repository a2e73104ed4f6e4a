// The paid preparer's form: its checks, and the settings it writes only on OK.

#include "setup/PayPreparer.h"

#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/ProgramState.h"
#include "platform/sys/Registry.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace qx {
namespace {

// Runs the preparer's form modally and follows its entries into the PreparerRec global and into
// the registry key under SettingsRoot. SetUp starts from an empty record. FillValid gives a set of
// entries that passes the checks, and the tests spoil or cancel it. KeyExists tells whether
// anything was stored at all, since the key appears with the first successful OK.
class PreparerTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    Application->Title = AppTitle;
    PreparerRec = PreparerData{};
  }
  void TearDown() override {
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  // Shows the form modally with handler acting on it; returns its modal result.
  int Run(std::function<void(TFrmPreparer&)> handler) {
    Driver.OnModal("TFrmPreparer", [handler](TForm& f) { handler(static_cast<TFrmPreparer&>(f)); });
    TFrmPreparer form(Application);
    return form.ShowModal();
  }
  // Sets the same nine fields on every call, so it also repairs a field that an earlier case
  // spoiled. EIN and the two print options are left as they are.
  static void FillValid(TFrmPreparer& f) {
    f.PrepName->SetText("Pat Doe");
    f.FirmName->SetText("Doe Tax Service");
    f.Address->SetText("1 Main St");
    f.City->SetText("Akron");
    f.State->SetText("OH");
    f.ZipCode->SetText("44301");
    f.PhoneNum->SetText("330-555-0100");
    f.PTIN->SetText("P12345678");
    f.SelfEmp->SetChecked(true);
  }
  static bool KeyExists() {
    TRegistry reg;
    return reg.KeyExists(SettingsRoot + "Preparer");
  }

  TestDriver Driver;
};

TEST_F(PreparerTest, OkChecksEachFieldInOrderThenWritesTheTwelveValues) {
  // Each case spoils one field of a valid form, so the message has to come from that field's
  // check. A name of blanks counts as missing, and a PTIN with seven digits after the P is refused
  // where eight pass.
  const struct {
    std::function<void(TFrmPreparer&)> Spoil;
    const char* Message;
  } cases[] = {
      {[](TFrmPreparer& f) { f.PrepName->SetText("  "); }, "Preparer's name is missing."},
      {[](TFrmPreparer& f) { f.FirmName->SetText(""); }, "Firm's name is missing."},
      {[](TFrmPreparer& f) { f.Address->SetText(""); }, "Address is missing."},
      {[](TFrmPreparer& f) { f.City->SetText(""); }, "City name is missing."},
      {[](TFrmPreparer& f) { f.State->SetText(""); }, "State name is missing."},
      {[](TFrmPreparer& f) { f.ZipCode->SetText("443"); }, "Zip code is missing or invalid."},
      {[](TFrmPreparer& f) { f.PhoneNum->SetText("330-555-01"); }, "Telephone number is invalid."},
      {[](TFrmPreparer& f) { f.PTIN->SetText("P1234567"); }, "PTIN is invalid"},
  };
  EXPECT_EQ(Run([&](TFrmPreparer& f) {
              EXPECT_EQ(f.PrepName->Text(), ""); // no key: an empty form
              for (const auto& c : cases) {
                FillValid(f);
                c.Spoil(f);
                Driver.Boxes.clear();
                f.BtnOk->Click();
                // A failed ASSERT leaves the handler before the final OK, so the modal result
                // below fails as well.
                ASSERT_EQ(Driver.Boxes.size(), 1u);
                EXPECT_EQ(Driver.Boxes[0].Text, c.Message);
                // Eight of the nine entries are valid at this point, yet nothing may be written
                // until all checks have passed.
                EXPECT_FALSE(KeyExists());
              }
              // The valid entries go in once more, because the last case left a short PTIN behind.
              FillValid(f);
              f.BtnOk->Click();
            }),
            mrOk);
  EXPECT_EQ(PreparerRec.PTIN.Get(), "P12345678");
  TRegistry reg;
  // With false the key is not created when it is absent, so a form that wrote nothing fails here.
  ASSERT_TRUE(reg.OpenKey(SettingsRoot + "Preparer", false));
  // Twelve values are expected although FillValid enters nine: fields left alone are written too,
  // such as the empty EIN. Two value names differ from the form's field names, Phone for PhoneNum
  // and SelfEmployed for SelfEmp.
  for (const char* name : {"PrepName", "FirmName", "Address", "City", "State", "ZipCode", "Phone", "SelfEmployed",
                           "EIN", "PTIN", "PrintDate", "SignForm"})
    EXPECT_TRUE(reg.ValueExists(name)) << name;
  EXPECT_EQ(reg.ReadString("FirmName"), "Doe Tax Service");
  EXPECT_EQ(reg.ReadString("Phone"), "330-555-0100");
  // Tick boxes are stored as integers, 1 for ticked and 0 for not.
  EXPECT_EQ(reg.ReadInteger("SelfEmployed"), 1);
  EXPECT_EQ(reg.ReadInteger("PrintDate"), 0);

  // Read back as the program does at start-up.
  PreparerRec = PreparerData{};
  TFrmPreparer::LoadFromRegistry();
  EXPECT_EQ(PreparerRec.City.Get(), "Akron");
  EXPECT_TRUE(PreparerRec.SelfEmp);
}

TEST_F(PreparerTest, CancelAndEscapeStoreNothing) {
  EXPECT_EQ(Run([](TFrmPreparer& f) {
              FillValid(f);
              TestDriver::PressKey(*f.PrepName, VK_ESCAPE);
              EXPECT_TRUE(f.IsModal()); // Esc does not close the form
              f.BtnCancel->Click();
            }),
            mrCancel);
  // Cancel must leave the record in memory as empty as the registry, even though the form held
  // valid entries.
  EXPECT_EQ(PreparerRec.PrepName.Get(), "");
  EXPECT_FALSE(KeyExists());
}

} // namespace
} // namespace qx
