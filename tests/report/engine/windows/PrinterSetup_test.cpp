// The printer setup: the dialog's stored values, its refusals, what choosing another
// printer clears, and applying the stored setup to a report's composer.

#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/PrinterSetup.h"
#include "report/engine/windows/RpSettings.h"

#include "common/FilterEdit.h"
#include "fixtures/FakePrintSystem.h"
#include "platform/sys/Registry.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Drives the printer setup dialog against two fake printers and checks what it stores, refuses and
// reloads. The fixture deletes the Printer key, resets the global record and hooks the report
// settings to its own registry object, so dialog and test look at the same key. A test either
// writes a setup with Store or acts as the user through ShowDialog, whose handler runs while the
// dialog is modal. The last test leaves the dialog out and applies the stored values to a report.
const QString Root = QStringLiteral("Software\\Quillex\\2021\\");

class PrinterSetupTest : public testing::Test {
protected:
  PrinterSetupTest() {
    // The tests count on starting with no stored setup: the first expects an empty dialog, and the
    // refusals expect no key at all.
    Registry.DeleteKey(Root + "Printer");
    SetReportSettingsHook([this] { return TReportSettings{&Registry, Root}; });
    // The record is global and outlives a test, and a stored value it cannot hold leaves the old
    // one in place, so leftovers would show through.
    PrinterSetupRec = PrinterSetupData{};
  }
  // The hook captures this, so it must be gone before the fixture is.
  ~PrinterSetupTest() override { SetReportSettingsHook(nullptr); }

  // Writes past the dialog's own checks, so a test can store a printer that is not installed or an
  // orientation of 7. A failed ASSERT here leaves only Store, and the calling test goes on.
  void Store(const QString& name, const QString& paper, const QString& bin, int orientation, bool collate,
             int duplex, int copies) {
    ASSERT_TRUE(Registry.OpenKey(Root + "Printer", true));
    Registry.WriteString("Name", name);
    Registry.WriteString("Paper", paper);
    Registry.WriteString("Bin", bin);
    Registry.WriteInteger("Orientation", orientation);
    Registry.WriteBool("Collate", collate);
    Registry.WriteInteger("Duplex", duplex);
    Registry.WriteInteger("Copies", copies);
    Registry.CloseKey();
  }
  // Shows the dialog with the handler filling it in; answers the modal result.
  TModalResult ShowDialog(std::function<void(TFrmPrinterSetup&)> fill) {
    // The handler has to be registered before ShowModal, which returns only once the dialog has
    // ended.
    Driver.OnModal("TFrmPrinterSetup", [fill](TForm& form) { fill(static_cast<TFrmPrinterSetup&>(form)); });
    TFrmPrinterSetup dialog(nullptr);
    return dialog.ShowModal();
  }
  // Calls OnChange itself after setting the index, so the dialog reacts as it does to a user, for
  // example by filling the paper list for the chosen printer.
  static void Choose(TComboBox& box, const QString& item) {
    box.SetItemIndex(box.IndexOfItem(item));
    if (box.OnChange) box.OnChange(&box);
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRegistry Registry;
};

TEST_F(PrinterSetupTest, OkStoresTheSevenValues) {
  const TModalResult result = ShowDialog([](TFrmPrinterSetup& f) {
    EXPECT_EQ(f.PrinterName->Items(), (QStringList{"HP LaserJet", "Office Copier"}));
    EXPECT_EQ(f.PrinterName->ItemIndex(), -1);
    EXPECT_EQ(f.PaperName->ItemCount(), 0);
    EXPECT_EQ(f.Copies->Text(), "1");
    EXPECT_TRUE(f.Portrait->Checked());
    EXPECT_TRUE(f.Simplex->Checked());
    Choose(*f.PrinterName, "Office Copier");
    EXPECT_EQ(f.PaperName->Items(), (QStringList{"Letter", "Legal", "A4"}));
    Choose(*f.PaperName, "Legal");
    Choose(*f.BinName, "Lower Tray");
    f.Landscape->SetChecked(true);
    f.Collate->SetChecked(true);
    f.Horizontal->SetChecked(true);
    f.Copies->SetText("5");
    TestDriver::Click(*f.BtnOk);
  });
  EXPECT_EQ(result, mrOk);
  ASSERT_TRUE(Registry.OpenKey(Root + "Printer", false));
  EXPECT_EQ(Registry.ReadString("Name"), "Office Copier");
  EXPECT_EQ(Registry.ReadString("Paper"), "Legal");
  EXPECT_EQ(Registry.ReadString("Bin"), "Lower Tray");
  // Orientation and duplex are stored as numbers: Landscape is 1 and, below, Horizontal is 2.
  EXPECT_EQ(Registry.ReadInteger("Orientation"), 1);
  EXPECT_TRUE(Registry.ReadBool("Collate"));
  EXPECT_EQ(Registry.ReadInteger("Duplex"), 2);
  EXPECT_EQ(Registry.ReadInteger("Copies"), 5);
  Registry.CloseKey();

  // Shown again, the dialog starts from what was stored.
  ShowDialog([](TFrmPrinterSetup& f) {
    EXPECT_EQ(f.PrinterName->Text(), "Office Copier");
    EXPECT_EQ(f.PaperName->Text(), "Legal");
    EXPECT_EQ(f.BinName->Text(), "Lower Tray");
    EXPECT_TRUE(f.Landscape->Checked());
    EXPECT_TRUE(f.Horizontal->Checked());
    EXPECT_EQ(f.Copies->Text(), "5");
  });
}

TEST_F(PrinterSetupTest, EachRefusalKeepsTheDialogOpenAndSavesNothing) {
  struct Case {
    const char* Message;
    bool Printer;
    bool Paper;
    bool Bin;
    const char* Copies;
  };
  // The printer is checked first: with nothing chosen, only its message appears. Copies of "00"
  // and an empty edit both count as 0.
  const Case cases[] = {
      {"Printer has not been selected", false, false, false, "1"},
      {"Paper size has not been selected", true, false, true, "1"},
      {"Paper source has not been selected", true, true, false, "1"},
      {"Copies must not be 0", true, true, true, "00"},
      {"Copies must not be 0", true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // The driver lives through all the cases, so without this the second one would find two boxes.
    Driver.Boxes.clear();
    const TModalResult result = ShowDialog([&](TFrmPrinterSetup& f) {
      if (c.Printer) Choose(*f.PrinterName, "HP LaserJet");
      if (c.Paper) Choose(*f.PaperName, "A4");
      if (c.Bin) Choose(*f.BinName, "Manual Feed");
      f.Copies->SetText(c.Copies);
      TestDriver::Click(*f.BtnOk);
      EXPECT_FALSE(f.ModalResult() == mrOk);
    });
    EXPECT_NE(result, mrOk);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, c.Message);
    EXPECT_FALSE(Registry.KeyExists(Root + "Printer"));
  }
}

TEST_F(PrinterSetupTest, AnotherPrinterAsksForPaperAndSourceAgain) {
  Store("HP LaserJet", "A4", "Manual Feed", 0, false, 0, 2);
  ShowDialog([this](TFrmPrinterSetup& f) {
    EXPECT_EQ(f.PaperName->Text(), "A4");
    Choose(*f.PrinterName, "Office Copier");
    // Office Copier offers A4 too, yet the choice is cleared. With both lists unset, the paper is
    // the first to be asked for.
    EXPECT_EQ(f.PaperName->ItemIndex(), -1);
    EXPECT_EQ(f.BinName->ItemIndex(), -1);
    TestDriver::Click(*f.BtnOk);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Paper size has not been selected");
  });
}

TEST_F(PrinterSetupTest, APrinterThatIsGoneShowsNoSelection) {
  Store("Old Dot Matrix", "Letter", "Tractor", 0, false, 0, 1);
  ShowDialog([](TFrmPrinterSetup& f) {
    EXPECT_EQ(f.PrinterName->ItemIndex(), -1);
    EXPECT_EQ(f.PaperName->ItemCount(), 0);
    EXPECT_EQ(f.BinName->ItemCount(), 0);
  });
}

TEST_F(PrinterSetupTest, SetPrinterSetupAppliesTheStoredSetup) {
  TRvNDRWriter report(nullptr);
  report.SetCopies(3);
  report.SetOrientation(poPortrait);

  // No key: the report keeps its own settings.
  TFrmPrinterSetup::SetPrinterSetup(&report, true);
  EXPECT_EQ(report.Copies(), 3);
  EXPECT_EQ(report.Orientation(), poPortrait);

  Store("Office Copier", "Legal", "Lower Tray", 1, true, 1, 4);
  // The second argument decides about the orientation alone: with false the stored 1 leaves the
  // report in portrait, while copies, collation, duplex and printer are taken.
  TFrmPrinterSetup::SetPrinterSetup(&report, false);
  EXPECT_EQ(report.Copies(), 4);
  EXPECT_TRUE(report.Collate());
  EXPECT_EQ(report.Duplex(), dupVertical);
  EXPECT_EQ(report.Orientation(), poPortrait);
  EXPECT_EQ(report.DeviceName(), "Office Copier");
  TFrmPrinterSetup::SetPrinterSetup(&report, true);
  EXPECT_EQ(report.Orientation(), poLandScape);

  // An orientation the record cannot hold leaves the one read before.
  Store("Office Copier", "Legal", "Lower Tray", 7, true, 9, 4);
  // The record still holds 1 and 1 from the setup applied above, so the stored 7 and 9 are both
  // passed over.
  TFrmPrinterSetup::LoadFromRegistry();
  EXPECT_EQ(PrinterSetupRec.Orientation, 1);
  EXPECT_EQ(PrinterSetupRec.Duplex, 1);

  // Any component is accepted at compile time; the cast to a report is checked at run time.
  TComponent notAReport(nullptr);
  EXPECT_THROW(TFrmPrinterSetup::SetPrinterSetup(&notAReport, true), EInvalidCast);
}

} // namespace
} // namespace qx
