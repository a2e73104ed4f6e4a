// The output options window, driven through the test driver: destinations and the file
// extensions they add, the format chosen in the file dialog, copies, collation and duplex
// by the run's setup flags, the print-setup dialog's bin, no printers, and the page range.

#include "SnapshotFixture.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/engine/windows/RpSystem.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestDriver.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Shows the output options window modally and checks what it leaves in the run, in the printer
// renderer or in the global printer device. Run registers a test's steps, builds a new window on
// the shared System and returns the modal result, so what one Run stores is what the next starts
// from. Setting FilePrinter first switches the window to choosing a print range for that renderer.
// Expectations inside the steps see the open window, those after Run see what was stored.
class RpFormSetupTest : public testing::Test {
protected:
  // Shows the window modally; the steps act on it as a user does.
  TModalResult Run(const std::function<void(TRPSetupForm&)>& steps) {
    // The steps are captured by reference, which holds because ShowModal runs them before Run
    // returns.
    Driver.OnModal("TRPSetupForm", [&](TForm& form) { steps(static_cast<TRPSetupForm&>(form)); });
    TRPSetupForm form(nullptr);
    form.ReportSystem = &System;
    form.FilePrinter = FilePrinter;
    form.PreviewSetup = FilePrinter != nullptr;
    return form.ShowModal();
  }
  // File is clicked first, because the name edit and its button stay disabled until that
  // destination is chosen.
  static void TypeName(TRPSetupForm& f, const QString& name) {
    TestDriver::Click(*f.FileRB);
    f.editFileName->SetText(name);
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRvSystem System{nullptr};
  // Null except in the print range test, which points it at a renderer of its own.
  TRvRenderPrinter* FilePrinter = nullptr;
};

TEST_F(RpFormSetupTest, TheWindowCarriesItsCaptions) {
  // Neither shown nor given a run, so the captions and states are those the window is built with.
  TRPSetupForm f(nullptr);
  EXPECT_EQ(f.Caption(), "Output Options");
  EXPECT_EQ(f.ClientWidth(), 295);
  EXPECT_EQ(f.ClientHeight(), 242);
  const std::pair<TControl*, const char*> captions[] = {
      {f.bbtnOK, "   OK   "},         {f.CancelBB, "Cancel"},
      {f.SetupBB, "&Setup"},          {f.GroupBox1, "Selected Printer"},
      {f.PrinterLabel, "(none)"},     {f.GroupBox2, "Options"},
      {f.CopiesLabel, "&Copies"},     {f.CollateCK, "C&ollate"},
      {f.DuplexCK, "&Duplex"},        {f.DestGB, "Report Destination"},
      {f.PrinterRB, "&Printer"},      {f.PreviewRB, "Pre&view"},
      {f.FileRB, "&File"},            {f.Label1, "Format:"},
      {f.RangeGB, "Print Range"},     {f.AllRB, "All"},
      {f.SelectionRB, "Selection"},   {f.PagesRB, "Pages"},
      {f.FromLabel, "From"},          {f.ToLabel, "to"},
      {f.SelectionLabel, "Selection"},
  };
  for (const auto& [control, caption] : captions) EXPECT_EQ(control->Caption(), caption);
  EXPECT_TRUE(f.AllRB->Checked());
  EXPECT_EQ(f.dlogSave->DefaultExt, "ndr");
  // Before it is shown no page is active, the From/To pair is hidden and the file name,
  // its button and the selection are disabled.
  EXPECT_EQ(f.PageControl1->ActivePage(), nullptr);
  for (TControl* c : std::initializer_list<TControl*>{f.FromLabel, f.FromED, f.ToLabel, f.ToED})
    EXPECT_FALSE(c->Visible());
  for (TControl* c : std::initializer_list<TControl*>{f.SelectionLabel, f.SelectionED, f.editFileName, f.FileNameSB})
    EXPECT_FALSE(c->Enabled());
}

TEST_F(RpFormSetupTest, AFileWithoutExtensionGetsTheFormatsOne) {
  // The two renderers only need to exist to be offered. They follow the two built-in formats in
  // the order they were made: 0 is the snapshot, 1 native output, 2 PDF and 3 HTML.
  test::RecordingRender pdf;
  pdf.SetDisplayName("Adobe Acrobat (PDF)");
  pdf.FileExtension = "*.pdf";
  test::RecordingRender html;
  html.SetDisplayName("Web Page (HTML)");
  html.FileExtension = "*.html;*.htm";
  // Blanks around a name are cut before the extension is added, so "  report  " is stored as
  // report.ndr. Only format 1 turns native output on, and only a renderer's format sets a render
  // object.
  const struct {
    QString Typed;
    int Format;
    QString Stored;
    bool Native;
    TRPRender* Render;
  } cases[] = {
      {"report", 0, "report.ndr", false, nullptr},
      {"  report  ", 0, "report.ndr", false, nullptr},
      {"report.txt", 0, "report.txt", false, nullptr},
      // A dot anywhere, in a folder's name too, keeps the name as typed.
      {"/tmp/my.reports/payroll", 0, "/tmp/my.reports/payroll", false, nullptr},
      {"/tmp/reports/payroll", 0, "/tmp/reports/payroll.ndr", false, nullptr},
      {"listing", 1, "listing.prn", true, nullptr},
      {"summary", 2, "summary.pdf", false, &pdf},
      // Of several patterns the first gives the extension.
      {"page", 3, "page.html", false, &html},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so a null afterwards shows that the window cleared it.
    System.SetRenderObject(&pdf);
    EXPECT_EQ(Run([&](TRPSetupForm& f) {
                TypeName(f, c.Typed);
                f.cboxFormat->SetItemIndex(c.Format);
                TestDriver::Click(*f.bbtnOK);
              }),
              mrOk);
    EXPECT_EQ(System.ReportDest, rdFile);
    EXPECT_EQ(System.OutputFileName, c.Stored) << c.Typed.toStdString();
    EXPECT_EQ(System.DoNativeOutput, c.Native);
    EXPECT_EQ(System.RenderObject(), c.Render);
  }
  Run([](TRPSetupForm& f) {
    EXPECT_EQ(f.cboxFormat->Items(), QStringList({"Duzo Snapshot File (NDR)", "Native Printer Output (PRN)",
                                                  "Adobe Acrobat (PDF)", "Web Page (HTML)"}));
    EXPECT_EQ(f.dlogSave->Filter, "Duzo Snapshot File (NDR)|*.NDR|Native Printer Output (PRN)|*.PRN|"
                                  "Adobe Acrobat (PDF)|*.pdf|Web Page (HTML)|*.html;*.htm");
    TestDriver::Click(*f.PrinterRB);
    TestDriver::Click(*f.bbtnOK);
  });
  EXPECT_EQ(System.ReportDest, rdPrinter);
  // The last case left page.html in the run, and choosing the printer empties it.
  EXPECT_EQ(System.OutputFileName, "");
}

TEST_F(RpFormSetupTest, AFileDestinationNeedsANameBeforeOk) {
  System.DefaultDest = rdFile;
  // A name already in the run is not taken over: the edit starts empty and OK stays disabled.
  System.OutputFileName = "ignored";
  Run([](TRPSetupForm& f) {
    EXPECT_TRUE(f.FileRB->Checked());
    EXPECT_TRUE(f.editFileName->Enabled());
    EXPECT_FALSE(f.bbtnOK->Enabled());
    // A name of blanks alone counts as none.
    TestDriver::TypeText(*f.editFileName, "   ");
    EXPECT_FALSE(f.bbtnOK->Enabled());
    TestDriver::TypeText(*f.editFileName, "x");
    EXPECT_TRUE(f.bbtnOK->Enabled());
    TestDriver::Click(*f.PreviewRB);
    EXPECT_TRUE(f.bbtnOK->Enabled());
    EXPECT_FALSE(f.editFileName->Enabled());
    // Copies are for printing, so the preview switches them off.
    EXPECT_FALSE(f.CopiesED->Enabled());
  });
}

TEST_F(RpFormSetupTest, TheFileDialogsFilterLineChoosesTheFormat) {
  Driver.ChooseFile("/tmp/out.prn");
  Run([](TRPSetupForm& f) {
    TypeName(f, "");
    TestDriver::Click(*f.FileNameSB);
    EXPECT_EQ(f.editFileName->Text(), "/tmp/out.prn");
    // The chosen .prn path moves the format list to item 1, the native output.
    EXPECT_EQ(f.cboxFormat->ItemIndex(), 1);
    // Changing the format by hand must not ask for the file again, so the count of dialogs stays
    // at one.
    f.cboxFormat->SetItemIndex(0);
  });
  EXPECT_EQ(Driver.FileDialogTitles.size(), 1u);
}

// The file to print to is asked for in the folder of the client whose data the report shows.
TEST_F(RpFormSetupTest, TheFileDialogProposesTheClientsFolder) {
  SetReportDataFileHook([] { return QStringLiteral("/clerks/jane/ACME.P21"); });
  const auto unhook = qScopeGuard([] { SetReportDataFileHook({}); });
  Run([](TRPSetupForm& f) {
    // The empty name is of no interest here; the call selects File so that the file button can be
    // clicked.
    TypeName(f, "");
    TestDriver::Click(*f.FileNameSB);
  });
  EXPECT_EQ(Driver.FileDialogFolders, std::vector<QString>{"/clerks/jane"});
}

TEST_F(RpFormSetupTest, OptionsFollowTheSetupFlags) {
  // Without this flag the copies can be seen but not changed.
  System.SystemSetups.Exclude(ssAllowCopies);
  System.SystemPrinter.Copies = 2;
  Run([](TRPSetupForm& f) {
    EXPECT_EQ(f.PrinterLabel->Caption(), "HP LaserJet");
    EXPECT_TRUE(f.PreviewRB->Checked());
    EXPECT_EQ(f.CopiesED->Text(), "2");
    // Each click on a destination sets the controls' states again, so going to the preview and
    // back must not enable the copies.
    for (TRadioButton* rb : {f.PrinterRB, f.PreviewRB, f.PrinterRB}) {
      TestDriver::Click(*rb);
      EXPECT_FALSE(f.CopiesED->Enabled());
    }
    EXPECT_TRUE(f.CollateCK->Enabled());
    // SetText gets past the disabled edit. OK must still not take the 5, so the run keeps its 2
    // copies, while the collation, which has its own flag, is stored.
    f.CopiesED->SetText("5");
    TestDriver::Click(*f.CollateCK);
    TestDriver::Click(*f.bbtnOK);
  });
  EXPECT_EQ(System.SystemPrinter.Copies, 2);
  EXPECT_TRUE(System.SystemPrinter.Collate);

  System.SystemSetups.Include(ssAllowCopies);
  Run([](TRPSetupForm& f) {
    TestDriver::Click(*f.PrinterRB);
    f.CopiesED->SetText("");
    // The edit takes digits only, so the x is dropped and 3 copies are stored.
    TestDriver::TypeText(*f.CopiesED, "3x");
    EXPECT_EQ(f.CopiesED->Text(), "3");
    TestDriver::Click(*f.bbtnOK);
  });
  EXPECT_EQ(System.SystemPrinter.Copies, 3);
}

TEST_F(RpFormSetupTest, DuplexKeepsAModeAlreadyChosen) {
  // One check box stands for three modes. Left checked, it keeps horizontal as it was; newly
  // checked, it means vertical; cleared, it means simplex.
  const struct {
    TDuplex Before;
    bool Checked;
    TDuplex After;
  } cases[] = {
      {dupHorizontal, true, dupHorizontal},
      {dupSimplex, true, dupVertical},
      {dupVertical, false, dupSimplex},
  };
  for (const auto& c : cases) {
    System.SystemPrinter.Duplex = c.Before;
    Run([&](TRPSetupForm& f) {
      TestDriver::Click(*f.PrinterRB);
      EXPECT_EQ(f.DuplexCK->Checked(), c.Before != dupSimplex);
      // A click toggles the box, so it is clicked only when its state has to change.
      if (f.DuplexCK->Checked() != c.Checked) TestDriver::Click(*f.DuplexCK);
      TestDriver::Click(*f.bbtnOK);
    });
    EXPECT_EQ(System.SystemPrinter.Duplex, c.After) << int(c.Before);
  }
}

TEST_F(RpFormSetupTest, ABinChosenInThePrintSetupFeedsEveryPage) {
  // Only a source changed in a confirmed dialog counts as a choice of bin. Confirming without a
  // change, or cancelling, leaves the report's own bins in force.
  const struct {
    bool Confirm;
    int NewSource;  // 0 leaves the source as it was
    bool Ignore;
  } cases[] = {{true, 4, true}, {true, 0, false}, {false, 0, false}};
  for (const auto& c : cases) {
    // Starts from the opposite of what is expected, so the check passes only if the print setup
    // sets the flag.
    GlobalPrinterDevice().SetIgnoreNDRBin(!c.Ignore);
    Spooler->Dialog = [&](TPrintDialogRequest& request) {
      if (c.NewSource != 0) request.DevMode.DefaultSource = std::int16_t(c.NewSource);
      return c.Confirm;
    };
    // The steps never click OK in the options window: the print setup acts on the global device at
    // once.
    Run([](TRPSetupForm& f) { TestDriver::Click(*f.SetupBB); });
    EXPECT_EQ(GlobalPrinterDevice().IgnoreNDRBin(), c.Ignore) << c.Confirm << c.NewSource;
    if (c.Ignore) {
      EXPECT_EQ(GlobalPrinterDevice().SetupBin(), c.NewSource);
    }
  }
}

TEST(RpFormSetupNoPrinter, OnlyThePreviewCanBeChosen) {
  // Made without the fixture, which would bring its two printers along.
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  TestDriver driver;
  TRvSystem system(nullptr);
  // The run asks for the printer, but with none installed the window has to start on the preview
  // and store that.
  system.DefaultDest = rdPrinter;
  driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& f = static_cast<TRPSetupForm&>(form);
    EXPECT_EQ(f.PrinterLabel->Caption(), "No printers installed!");
    EXPECT_FALSE(f.PrinterRB->Enabled());
    EXPECT_FALSE(f.FileRB->Enabled());
    EXPECT_TRUE(f.PreviewRB->Checked());
    for (TControl* c : std::initializer_list<TControl*>{f.CollateCK, f.CopiesED, f.CopiesLabel, f.DuplexCK, f.SetupBB})
      EXPECT_FALSE(c->Enabled());
    TestDriver::Click(*f.bbtnOK);
  });
  TRPSetupForm form(nullptr);
  form.ReportSystem = &system;
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(system.ReportDest, rdPreview);
}

TEST_F(RpFormSetupTest, ThePrintRangeGoesToThePrinterRenderer) {
  TRvRenderPrinter printer(nullptr);
  // The renderer's page count supplies the proposals: 7 for the end of the range and "1-7" for the
  // selection.
  printer.SetPages(7);
  FilePrinter = &printer;
  Run([](TRPSetupForm& f) {
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    EXPECT_TRUE(f.AllRB->Checked());
    EXPECT_EQ(f.ToED->Text(), "7");
    EXPECT_EQ(f.SelectionED->Text(), "1-7");
    // Pages and Selection share the space, so choosing one shows its edits and hides the other's.
    TestDriver::Click(*f.PagesRB);
    EXPECT_TRUE(f.FromED->Visible());
    EXPECT_FALSE(f.SelectionED->Visible());
    f.FromED->SetText("2");
    f.ToED->SetText("3");
    TestDriver::Click(*f.bbtnOK);
  });
  EXPECT_EQ(printer.FirstPage, 2);
  EXPECT_EQ(printer.LastPage, 3);
  EXPECT_EQ(printer.Selection, "");

  Run([](TRPSetupForm& f) {
    TestDriver::Click(*f.SelectionRB);
    EXPECT_TRUE(f.SelectionED->Enabled());
    f.SelectionED->SetText("");
    // Digits, hyphen, comma and blank are taken, and the x is dropped.
    TestDriver::TypeText(*f.SelectionED, "1-3, 5x");
    TestDriver::Click(*f.bbtnOK);
  });
  EXPECT_EQ(printer.Selection, "1-3, 5");
  // With a selection the range opens to 1 to 9999, so the 2 to 3 of the run before no longer
  // limits it and the selection alone decides.
  EXPECT_EQ(printer.FirstPage, 1);
  EXPECT_EQ(printer.LastPage, 9999);

  // An empty page number is refused, and the window stays open.
  EXPECT_EQ(Run([](TRPSetupForm& f) {
              TestDriver::Click(*f.PagesRB);
              f.FromED->SetText("");
              TestDriver::Click(*f.bbtnOK);
              // Checked while the window is open: the refused OK sets no result. The mrCancel
              // comes only afterwards, when the steps end without closing the window.
              EXPECT_EQ(f.ModalResult(), mrNone);
            }),
            mrCancel);
  // The driver has kept its boxes since the test began, so one box also means that the two earlier
  // windows showed none.
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "'' is not a valid integer value");
}

} // namespace
} // namespace qx
