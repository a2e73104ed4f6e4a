/*
 * Checks the two devices a report can draw on: one that only measures, at 600 dpi, and one that
 * prints through the installed print system. The printer tests put a fake print system in place
 * first and then ask for the device, which takes its printers, defaults and limits from the fake.
 * Calls on the device then show up either in its own settings or in the fake's log of spooler
 * calls. Each fake lasts only as long as its scope, so printer choices and settings do not pass
 * from one test to the next.
 */
#include "report/engine/composer/RpPrinterDevice.h"

#include "fixtures/FakePrintSystem.h"

#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::FakePrintSystem;
using test::ScopedPrintSystem;

TEST(RenderDevice, MeasuresAt600DpiAndIgnoresDocuments) {
  TRPRenderDevice device;
  EXPECT_EQ(device.XDPI(), 600);
  // This device reports that it is printing at all times, so drawing code needs no BeginDoc, and
  // EndDoc does not end that state.
  EXPECT_TRUE(device.Printing());
  device.BeginDoc();
  device.NewPage();
  device.EndDoc();
  EXPECT_TRUE(device.Printing());
  // A4 from the paper table, and a size in tenths of a millimetre.
  device.SetOrientation(poPortrait);
  EXPECT_TRUE(device.SetPaperSize(9, 0, 0));
  // Pixels are inches times 600, rounded to the nearest: 210 / 25.4 * 600 = 4960.6 gives 4961. The
  // custom width of 2159 tenths is 8.5 inches, so 5100.
  EXPECT_EQ(device.PageWidth(), 4961);
  EXPECT_EQ(device.PageHeight(), 7016);
  EXPECT_TRUE(device.SetPaperSize(0, 2159, 2794));
  EXPECT_EQ(device.PageWidth(), 5100);
  EXPECT_EQ(device.PageHeight(), 6600);
  device.Canvas().Font.SetName("Courier New");
  device.Canvas().Font.SetHeight(-100);
  EXPECT_EQ(device.TextWidth("abcde"), 300);
  EXPECT_EQ(device.TextWidth(""), 0);
}

TEST(PrinterDevice, WithoutPrintersFallsBack) {
  ScopedPrintSystem spooler(std::make_unique<FakePrintSystem>());
  TRpPrinterDevice* device = PrinterDeviceOrNil();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->InvalidPrinter());
  EXPECT_EQ(device->XDPI(), 100);
  EXPECT_EQ(device->PageWidth(), 0);
  EXPECT_EQ(device->MaxCopies(), 1);
  EXPECT_EQ(device->Copies(), 1);
  EXPECT_EQ(device->Orientation(), poPortrait);
  EXPECT_EQ(device->DevMode(), nullptr);
  EXPECT_FALSE(device->SupportDuplex());
  // Empty text measures 1 here, while the render device gives 0.
  EXPECT_EQ(device->TextWidth(""), 1);
}

TEST(PrinterDevice, SelectsTheDefaultPrinterOrElseTheLastOne) {
  {
    // The inner block removes the first print system before the second one is installed.
    ScopedPrintSystem spooler(test::TwoPrinters());
    EXPECT_EQ(GlobalPrinterDevice().Device(), "HP LaserJet");
    EXPECT_EQ(GlobalPrinterDevice().XDPI(), 300);
    EXPECT_FALSE(GlobalPrinterDevice().InvalidPrinter());
  }
  auto system = test::TwoPrinters();
  // No printer has this name, so the choice falls to the last in the list, index 1 counting from
  // 0.
  system->DefaultName = "Gone Printer";
  ScopedPrintSystem spooler(std::move(system));
  EXPECT_EQ(GlobalPrinterDevice().Device(), "Office Copier");
  EXPECT_EQ(GlobalPrinterDevice().DeviceIndex(), 1);
}

TEST(PrinterDevice, SelectPrinterMatchesExactlyOrInPart) {
  auto system = test::TwoPrinters();
  // The list now reads HP LaserJet, Accounting HP 4000, hp. A search in part stops at the first
  // hit, even though a later name matches exactly. The list has to be complete before the move
  // below hands it over.
  system->PrinterList[1].Name = "Accounting HP 4000";
  test::FakePrinter hp = system->PrinterList[0];
  hp.Name = "hp";
  system->PrinterList.push_back(hp);
  ScopedPrintSystem spooler(std::move(system));
  TRpPrinterDevice& device = GlobalPrinterDevice();
  ASSERT_TRUE(device.SelectPrinter("hp", false));
  EXPECT_EQ(device.Device(), "HP LaserJet");  // the first whose name holds hp in any case
  ASSERT_TRUE(device.SelectPrinter("hp", true));
  EXPECT_EQ(device.Device(), "hp");
  // An exact search heeds case, and a failed one leaves the current printer selected.
  EXPECT_FALSE(device.SelectPrinter("HP", true));
  EXPECT_EQ(device.Device(), "hp");
}

TEST(PrinterDevice, CopiesUpToTheDriverMaximumAreAccepted) {
  ScopedPrintSystem spooler(test::TwoPrinters());
  TRpPrinterDevice& device = GlobalPrinterDevice();
  ASSERT_EQ(device.MaxCopies(), 99);
  const struct {
    int Requested;
    // The cases run in turn on one device, so each starts from the count left by the one before.
    // Once 99 is set, requests for 100, 0 and -3 all read back as 99.
    int Expected;
  } cases[] = {{98, 98}, {99, 99}, {100, 99}, {0, 99}, {-3, 99}};
  for (const auto& c : cases) {
    device.SetCopies(c.Requested);
    EXPECT_EQ(device.Copies(), c.Expected) << c.Requested;
  }
}

TEST(PrinterDevice, DeviceModeChangesAreNoted) {
  ScopedPrintSystem spooler(test::TwoPrinters());
  TRpPrinterDevice& device = GlobalPrinterDevice();
  ASSERT_EQ(device.Orientation(), poPortrait);
  EXPECT_FALSE(device.DevModeChanged());
  // Setting the orientation it already has leaves the flag down, unlike SetBin below, which raises
  // it even for an equal value.
  device.SetOrientation(poPortrait);
  EXPECT_FALSE(device.DevModeChanged());
  device.SetBin(7);  // unchanged, noted all the same
  EXPECT_TRUE(device.DevModeChanged());
  // With false a part of the bin's name is enough and bin 2 is chosen; with true the same word
  // finds nothing.
  EXPECT_TRUE(device.SelectBin("lower", false));
  EXPECT_EQ(device.Bin(), 2);
  EXPECT_FALSE(device.SelectBin("lower", true));
  EXPECT_TRUE(device.SupportBin(4));
  EXPECT_FALSE(device.SupportBin(3));
}

TEST(PrinterDevice, CustomPaperOutsideTheDriverExtentsIsRefused) {
  auto system = test::TwoPrinters();
  // The limits are in tenths of a millimetre. A sheet of 2159 by 2794 exceeds both, while 1900 by
  // 2400 lies within them.
  system->PrinterList[0].MaxExtent = QSize(2000, 2500);
  ScopedPrintSystem spooler(std::move(system));
  TRpPrinterDevice& device = GlobalPrinterDevice();
  // A copy is needed, since DevMode points at the live settings and comparing them with themselves
  // would prove nothing.
  const TDevMode before = *device.DevMode();
  EXPECT_FALSE(device.SetPaperSize(0, 2159, 2794));
  EXPECT_EQ(*device.DevMode(), before);
  EXPECT_TRUE(device.SetPaperSize(0, 1900, 2400));
  EXPECT_EQ(device.DevMode()->PaperSize, DMPAPER_USER);
  EXPECT_TRUE(device.SetPaperSize(5, 0, 0));
  EXPECT_EQ(device.DevMode()->PaperSize, 5);
  EXPECT_FALSE(device.SetPaperSize(8, 0, 0));  // A3 is not among the printer's papers
}

TEST(PrinterDevice, DocumentsFollowTheSpoolerProtocol) {
  ScopedPrintSystem spooler(test::TwoPrinters());
  TRpPrinterDevice& device = GlobalPrinterDevice();
  device.SetTitle("Checks");
  device.BeginDoc();
  // Copies are fixed once a document is open; the attempt raises and leaves no trace in the
  // spooler's log.
  EXPECT_THROW(device.SetCopies(2), EReportPrinter);
  device.NewPage();
  device.NewPageSelect(false);  // ends the page, starts none
  device.EndDoc();
  EXPECT_FALSE(device.Printing());
  // One NewPage yields two pages because the document already has its first. EndDoc adds no
  // further EndPage, as NewPageSelect(false) has ended the last page.
  const std::vector<QString> expected = {"StartDoc Checks", "StartPage", "EndPage", "StartPage",
                                         "EndPage", "EndDoc"};
  EXPECT_EQ(spooler->Log->Calls, expected);
  try {
    device.EndDoc();
    FAIL() << "EndDoc outside a document";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "Invalid method call.  Device is not printing.");
  }
}

// A page the spooler refused would otherwise go missing from a document printed as if it
// were whole: the device abandons the document and raises.
TEST(PrinterDevice, SpoolerRefusalsAbandonTheDocumentAndRaise) {
  // The refused call is itself logged, followed by AbortDoc. A refused StartDoc is the exception:
  // no document was opened, so there is none to abort.
  const struct {
    const char* Step;
    std::vector<QString> Calls;
  } cases[] = {
      {"StartDoc", {"StartDoc Checks"}},
      {"StartPage", {"StartDoc Checks", "StartPage", "AbortDoc"}},
      {"EndPage", {"StartDoc Checks", "StartPage", "EndPage", "AbortDoc"}},
      {"EndDoc",
       {"StartDoc Checks", "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc", "AbortDoc"}},
  };
  for (const auto& c : cases) {
    ScopedPrintSystem spooler(test::TwoPrinters());
    spooler->Refuse = {c.Step};
    TRpPrinterDevice& device = GlobalPrinterDevice();
    device.SetTitle("Checks");
    try {
      device.BeginDoc();
      device.NewPage();
      device.EndDoc();
      ADD_FAILURE() << c.Step << " refused, yet the document went through";
    } catch (const EReportPrinter& e) {
      EXPECT_TRUE(e.message().startsWith("The printer \"HP LaserJet\" refused to ")) << c.Step;
    }
    EXPECT_EQ(spooler->Log->Calls, c.Calls) << c.Step;
    EXPECT_FALSE(device.Printing()) << c.Step;
    // After a refusal the device is back to idle, not stuck in a half-open document.
    EXPECT_EQ(device.State(), dsNone) << c.Step;
  }
}

TEST(PrinterDevice, SimplePrintDialogWithAllPagesGivesPages1To9999) {
  ScopedPrintSystem spooler(test::TwoPrinters());
  spooler->Dialog = [](TPrintDialogRequest& request) {
    request.Range = TPrintRange::AllPages;
    return true;
  };
  // The starting values differ from the expected ones, so the test shows that the dialog
  // overwrites both.
  int first = 3;
  int last = 5;
  EXPECT_TRUE(GlobalPrinterDevice().SimplePrintDialog(first, last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 9999);
}

TEST(PrinterDevice, SetupDialogKeepsItsSettingsOnlyForTheNextSelection) {
  ScopedPrintSystem spooler(test::TwoPrinters());
  spooler->Dialog = [](TPrintDialogRequest& request) {
    // The dialog changes the orientation alone; the printer stays the same and takes the new
    // setting at once.
    request.DevMode.Orientation = DMORIENT_LANDSCAPE;
    return true;
  };
  TRpPrinterDevice& device = GlobalPrinterDevice();
  ASSERT_TRUE(device.PrinterSetupDialog());
  EXPECT_EQ(device.Device(), "HP LaserJet");
  EXPECT_EQ(device.Orientation(), poLandScape);
  ASSERT_TRUE(device.SelectPrinter("Office Copier", true));
  EXPECT_EQ(device.Orientation(), poPortrait);  // the copier's own defaults
  EXPECT_EQ(device.Bin(), 2);
}

} // namespace
} // namespace qx
