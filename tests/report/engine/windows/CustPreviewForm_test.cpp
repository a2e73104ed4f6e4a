// The program's preview window on the offscreen screen: its opening state, the key and
// wheel table, printing copies, saving and opening snapshots, and the preview step that
// the report forms give their runs.

#include "SnapshotFixture.h"

#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/RpFormSetup.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/sys/FileOps.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Composes the snapshot in memory. The writer already stands on a page when the callback starts,
// so NewPage is called only from the second page on: Pages(3) makes two NewPage calls and prints
// "Page 1", "Page 2" and "Page 3", one text to a page.
QByteArray Pages(int count) {
  return test::ComposeSnapshot([count](TRvNDRWriter& w) {
    for (int p = 1; p <= count; ++p) {
      if (p > 1) w.NewPage();
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
    }
  });
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, not the
// test that called it. The file is closed, and so fully written, when f goes out of scope.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(data), data.size());
}

// A file that cannot be opened reads as empty, so a comparison with a snapshot fails instead of
// stopping the test.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds one preview window with the run, the stream and the bytes behind it. Members are destroyed
// in reverse order, so Form goes before Stream, Snapshot and Run, which it works on; keep Form
// declared after them.
class CustPreviewFormTest : public testing::Test {
protected:
  // Call it once per test. Stream keeps a pointer to Snapshot rather than a copy, and QBuffer
  // refuses setBuffer while it is open, so a second call would change the bytes under an open
  // stream.
  TFrmReportPreview& Open(int pages) {
    Snapshot = Pages(pages);
    Stream.setBuffer(&Snapshot);
    Stream.open(QIODevice::ReadOnly);
    Form = test::ShowPreview(Run, Stream);
    return *Form;
  }
  int Page() const { return Form->RvRenderPreview->CurrentPage(); }
  TControlScrollBar Vertical() const { return TControlScrollBar(*Form->ScrollBox1, TScrollBarKind::sbVertical); }
  // The greatest scroll position: with a range of 1000 and a visible length of 400 it is 600. It
  // is worked out at each call because the range can change with the page and the zoom.
  int Bottom() const { return Vertical().Range() - Vertical().ClientLength(); }
  void Key(int key, TShiftState shift = 0) { TestDriver::PressKey(*Form->ScrollBox1, key, shift); }
  // Counts finished documents over the spooler's entire log, so the number adds up across all the
  // printing in a test.
  int Documents() const {
    return int(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "EndDoc"));
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRvSystem Run{nullptr};
  QByteArray Snapshot;
  QBuffer Stream;
  std::unique_ptr<TFrmReportPreview> Form;
  QTemporaryDir Dir;
};

TEST_F(CustPreviewFormTest, AOnePageReportOpensAt85WithThePageButtonsOff) {
  TFrmReportPreview& f = Open(1);
  EXPECT_EQ(f.Caption(), "Report Preview");
  EXPECT_EQ(f.StatusBar->SimpleText(), " Page 1 of 1");
  EXPECT_EQ(f.RvRenderPreview->ZoomFactor(), 85);
  for (TSpeedButton* b : {f.BtnFirst, f.BtnPrior, f.BtnNext, f.BtnLast}) EXPECT_FALSE(b->Enabled());
  for (TSpeedButton* b : {f.BtnSave, f.BtnPrint, f.BtnExportPDF, f.BtnExportHTML, f.BtnZoomActual})
    EXPECT_TRUE(b->Enabled());
  EXPECT_EQ(f.BtnZoomActual->Caption(), "100%");
  EXPECT_EQ(f.BtnOpen->Hint(), "Open Another Report (Ctrl+O)");
  Key('A', ssCtrl);
  EXPECT_EQ(f.RvRenderPreview->ZoomFactor(), 100);
  QChar minus('-');
  // The handler takes the character by reference and clears it once used, which is why the test
  // passes a variable and checks that it is null afterwards. One minus takes the zoom from 100 to
  // 90.
  f.OnKeyPress(&f, minus);
  EXPECT_EQ(f.RvRenderPreview->ZoomFactor(), 90);
  EXPECT_TRUE(minus.isNull());
}

// Every tool button answers a click of the mouse at its centre, sent to the window the way
// the window system sends it: nothing lies over the buttons (the page status has its own
// place in the row), and each click does what the button says.
TEST_F(CustPreviewFormTest, EveryToolButtonAnswersTheMouse) {
  SetPreviewExports({[](QIODevice&, const QString&, const QString&) {}, [](QIODevice&, const QString&) {}});
  // The exporters are set through a free function and would outlive the fixture, so a local
  // destructor clears them however the test body is left.
  struct ResetExports {
    ~ResetExports() { SetPreviewExports({}); }
  } resetExports;
  int setups = 0;
  // The handler only counts the setup dialog and never presses OK, so the Print step shows that
  // the dialog opens without going on to print.
  Driver.OnModal("TRPSetupForm", [&](TForm&) { ++setups; });
  TFrmReportPreview& f = Open(3);
  QWidget* window = f.Widget()->window();
  // The steps run in order on one window, and each starts from the page the last one left: 1 to 2,
  // 3, 2 and back to 1, where the remaining buttons must leave it. A null Dialog means that no
  // file dialog may open.
  const struct {
    const char* Name;
    TSpeedButton* TFrmReportPreview::*Button;
    int Page;
    const char* Dialog;  // the title of the file dialog the click opens, if any
  } steps[] = {
      {">", &TFrmReportPreview::BtnNext, 2, nullptr},
      {">|", &TFrmReportPreview::BtnLast, 3, nullptr},
      {"<", &TFrmReportPreview::BtnPrior, 2, nullptr},
      {"|<", &TFrmReportPreview::BtnFirst, 1, nullptr},
      {"PDF", &TFrmReportPreview::BtnExportPDF, 1, "Save to PDF Document"},
      {"HTM", &TFrmReportPreview::BtnExportHTML, 1, "Save to HTML Document"},
      {"Save", &TFrmReportPreview::BtnSave, 1, "Save to Snapshot Document"},
      {"Open", &TFrmReportPreview::BtnOpen, 1, ""},
      {"Print", &TFrmReportPreview::BtnPrint, 1, nullptr},
      {"Zoom In", &TFrmReportPreview::BtnZoomIn, 1, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    QWidget* button = (f.*step.Button)->Widget();
    const QPoint centre = button->mapTo(window, button->rect().center());
    // childAt finds the topmost child at that point, so a label or panel lying over the button's
    // centre fails here, before the click is sent.
    EXPECT_EQ(window->childAt(centre), button);
    Driver.FileDialogTitles.clear();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Page(), step.Page);
    EXPECT_EQ(f.StatusBar->SimpleText(), QStringLiteral(" Page %1 of 3").arg(step.Page));
    if (step.Dialog) EXPECT_EQ(Driver.FileDialogTitles, std::vector<QString>{step.Dialog});
    else EXPECT_TRUE(Driver.FileDialogTitles.empty());
  }
  EXPECT_EQ(setups, 1);
  // The single Zoom In click adds 10 to the opening 85.
  EXPECT_EQ(f.RvRenderPreview->ZoomFactor(), 95);
}

// Every file dialog of the preview proposes the folder of the client whose data the report
// shows, where what a clerk saves of a client belongs, rather than the program's folder,
// where every clerk's files would meet; with no client, the dialog's own choice.
TEST_F(CustPreviewFormTest, TheFileDialogsProposeTheClientsFolder) {
  SetPreviewExports({[](QIODevice&, const QString&, const QString&) {}, [](QIODevice&, const QString&) {}});
  // Both hooks are set outside the fixture, so they are cleared on every way out of the test.
  const auto unhook = qScopeGuard([] {
    SetPreviewExports({});
    SetReportDataFileHook({});
  });
  TFrmReportPreview& f = Open(1);
  const QString clients = Dir.filePath("clients");
  // The first round has a client and the second has none. The hook returns the path of a data
  // file, such as clients/ACME.P21, and the dialogs must propose its folder, clients. The file
  // itself is never created.
  for (const QString& folder : {clients, QString()}) {
    SCOPED_TRACE(folder.toStdString());
    if (folder.isEmpty()) SetReportDataFileHook({});
    else SetReportDataFileHook([folder] { return folder + "/ACME.P21"; });
    Driver.FileDialogFolders.clear();
    for (TSpeedButton* button : {f.BtnExportPDF, f.BtnExportHTML, f.BtnSave, f.BtnOpen}) button->Click();
    EXPECT_EQ(Driver.FileDialogFolders, std::vector<QString>(4, folder));
  }
}

TEST_F(CustPreviewFormTest, TheRunsOptionsDisablePrintAndSave) {
  // The assignment replaces the whole set, so every other option goes, including those that allow
  // printing and saving. It is done before the window opens.
  Run.SystemOptions = {soPreviewModal};
  TFrmReportPreview& f = Open(2);
  for (TSpeedButton* b : {f.BtnSave, f.BtnPrint, f.BtnExportPDF, f.BtnExportHTML}) EXPECT_FALSE(b->Enabled());
  // The shortcuts are tried as well as the buttons, since a key could reach the action while its
  // button is disabled.
  Key('P', ssCtrl);
  Key('S', ssCtrl);
  EXPECT_TRUE(Spooler->Log->Calls.empty());
  EXPECT_TRUE(Driver.FileDialogTitles.empty());
}

TEST_F(CustPreviewFormTest, TheKeyAndWheelTable) {
  // Bottom_ has its underscore because a plain Bottom would hide the fixture's Bottom(), which
  // this test also calls.
  enum Start { Top, Bottom_, Below };  // the position before the key: 0, the bottom, 10 below the top
  struct Case {
    const char* Name;
    int StartPage;
    Start From;
    int Key;  // 0: the wheel, down; 1: the wheel, up
    TShiftState Shift;
    int Page;
    // Zero or more is an exact position. The negative marks stand for positions that depend on the
    // layout and are worked out after the key.
    int Position;  // -1: the bottom, -2: the box height (held at the bottom), -3: 10 less one line
  };
  const Case cases[] = {
      {"Page Down from the top", 1, Top, VK_NEXT, 0, 1, -2},
      {"Page Down at the bottom", 1, Bottom_, VK_NEXT, ssCtrl, 2, 0},
      {"Page Down at the bottom of the last page", 3, Bottom_, VK_NEXT, 0, 3, -1},
      {"Page Up at the top of page 1", 1, Top, VK_PRIOR, 0, 1, 0},
      {"Page Up at the top of page 2", 2, Top, VK_PRIOR, 0, 1, -1},
      {"Page Up below the top", 2, Below, VK_PRIOR, ssCtrl, 2, 0},
      {"End", 1, Top, VK_END, 0, 1, -1},
      {"Home", 1, Bottom_, VK_HOME, ssCtrl, 1, 0},
      {"Down at the bottom", 1, Bottom_, VK_DOWN, 0, 2, 0},
      {"Down at the bottom of the last page", 3, Bottom_, VK_DOWN, 0, 3, -1},
      {"Up at the top of page 2", 2, Top, VK_UP, 0, 1, -1},
      {"Up below the top", 2, Below, VK_UP, 0, 2, -3},
      {"Shift with Page Down does nothing", 1, Top, VK_NEXT, ssShift, 1, 0},
      {"Alt+N", 1, Top, 'N', ssAlt, 2, 0},
      {"Alt+L", 1, Top, 'L', ssAlt, 3, 0},
      {"Alt+P", 2, Top, 'P', ssAlt, 1, 0},
      {"Alt+F", 3, Top, 'F', ssAlt, 1, 0},
      {"Alt+P on page 1", 1, Top, 'P', ssAlt, 1, 0},
      {"the wheel down at the bottom", 1, Bottom_, 0, 0, 2, 0},
      {"the wheel up at the top of page 3", 3, Top, 1, 0, 2, -1},
  };
  Open(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases share one window, so each sets its own page and scroll position first. RenderPage
    // is called directly, and UpdateButtons then brings the buttons and the status text into line
    // with it.
    Form->RvRenderPreview->RenderPage(c.StartPage);
    Form->UpdateButtons();
    // With more than 20 to scroll, the start at 10 is clear of both the top and the bottom.
    ASSERT_GT(Bottom(), 20);
    Vertical().SetPosition(c.From == Top ? 0 : c.From == Below ? 10 : Bottom());
    if (c.Key > 1) Key(c.Key, c.Shift);
    else TestDriver::Wheel(*Form->ScrollBox1, c.Key == 0);
    EXPECT_EQ(Page(), c.Page);
    // Bottom() is read after the key, so it belongs to the page now shown. For -3, a line step of
    // 8 gives 2, while a step of 16 is held at 0. For -2, a box height of 500 with a bottom of 300
    // gives 300.
    const int position = c.Position == -1   ? Bottom()
                         : c.Position == -2 ? std::min(Form->ScrollBox1->Height(), Bottom())
                         : c.Position == -3 ? std::max(0, 10 - Vertical().Increment)
                                            : c.Position;
    EXPECT_EQ(Vertical().Position(), position);
    EXPECT_EQ(Form->BtnNext->Enabled(), Page() < 3);
    EXPECT_EQ(Form->StatusBar->SimpleText(), QStringLiteral(" Page %1 of 3").arg(Page()));
  }
  // The zoom keys.
  Key('W', ssCtrl);
  EXPECT_EQ(Form->RvRenderPreview->ZoomFactor(), Form->RvRenderPreview->ZoomPageWidthFactor());
  Key('F', ssCtrl);
  EXPECT_EQ(Form->RvRenderPreview->ZoomFactor(), Form->RvRenderPreview->ZoomPageFactor());
}

TEST_F(CustPreviewFormTest, CopiesOnAOneCopyPrinterPrintAsSeparateDocuments) {
  // The limit is changed before the global printer device is reset, and both happen before the
  // window opens.
  Spooler->Find("HP LaserJet")->MaxCopies = 1;
  ResetGlobalPrinterDevice();
  TFrmReportPreview& f = Open(2);
  int printed = 0;
  // Fires once for the whole print command, not once per copy: three documents still leave printed
  // at 1.
  f.OnAfterPreviewPrint = [&](TComponent* sender) {
    EXPECT_EQ(sender, f.RvRenderPrinter);
    ++printed;
  };
  Driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& setup = static_cast<TRPSetupForm&>(form);
    EXPECT_TRUE(setup.PreviewSetup);
    setup.CopiesED->SetText("3");
    TestDriver::Click(*setup.bbtnOK);
  });
  Key('P', ssCtrl);
  EXPECT_EQ(Documents(), 3);
  // Three copies of two pages start six pages.
  EXPECT_EQ(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "StartPage"), 6);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(f.RvRenderPrinter->NDRStream(), nullptr);

  // Cancelling the page range prints nothing.
  Driver.OnModal("TRPSetupForm", [](TForm&) {});
  // The new handler returns without pressing OK, which counts as cancelling. The log still holds
  // the earlier job, so the count stays at 3 rather than 0.
  TestDriver::Click(*f.BtnPrint);
  EXPECT_EQ(Documents(), 3);
  EXPECT_EQ(printed, 1);
}

TEST_F(CustPreviewFormTest, SavingOffersOnlyTheSnapshotAndNeverReplacesTheFileShown) {
  TFrmReportPreview& f = Open(2);
  const QString saved = Dir.filePath("saved.ndr");
  Driver.ChooseFile(saved);
  Key('S', ssCtrl);
  EXPECT_EQ(f.SaveDialogNDR->Filter, "Snapshot Document (*.ndr)|*.ndr");
  EXPECT_EQ(ReadFile(saved), Snapshot);

  // The saved file shown in the window cannot be saved over while it is shown.
  f.OpenFile(saved);
  EXPECT_TRUE(f.Caption().endsWith(" - saved.ndr"));
  Driver.ChooseFile(saved);
  TestDriver::Click(*f.BtnSave);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Cannot replace file \"" + saved + "\". It is open to be read.");
  EXPECT_EQ(ReadFile(saved), Snapshot);
  EXPECT_EQ(f.StatusBar->SimpleText(), " Page 1 of 2");
}

TEST_F(CustPreviewFormTest, OpeningFilesKeepsTheRunsStreamAndReleasesTheFileBefore) {
  TFrmReportPreview& f = Open(1);
  const QString first = Dir.filePath("first.ndr");
  const QString second = Dir.filePath("second.ndr");
  // The run's report has one page and the files two and three, so the page count alone tells which
  // one is shown.
  WriteFile(first, Pages(2));
  WriteFile(second, Pages(3));
  Driver.ChooseFile(first);
  Key('O', ssCtrl);
  EXPECT_EQ(f.RvRenderPreview->Pages(), 2);
  // The run's stream belongs to the fixture, so the window must leave it open when it turns to a
  // file.
  EXPECT_TRUE(Stream.isOpen());
  f.OpenFile(second);
  EXPECT_EQ(f.StatusBar->SimpleText(), " Page 1 of 3");
  // The first file is no longer held: it can be replaced.
  QBuffer other;
  QByteArray bytes = Pages(1);
  other.setBuffer(&bytes);
  other.open(QIODevice::ReadOnly);
  bool readFailed = false;
  EXPECT_TRUE(WriteStreamToFile(other, first, QString(), readFailed));
}

TEST_F(CustPreviewFormTest, TheReportFormsPreviewStep) {
  // Without the setup and status windows, the preview is the form that Execute has to show.
  Run.SystemSetups.Exclude(ssAllowSetup);
  Run.SystemOptions.Exclude(soShowStatus);
  Run.SystemFiler.StreamMode = smTempFile;
  Run.TitlePreview = "Payroll Journal";
  // Differs from the 85 expected below, so the test shows that the preview step opens at its own
  // zoom and not at the run's.
  Run.SystemPreview.SetZoomFactor(150);
  Run.OverridePreview = ReportPreviewOverride;
  Run.OnPrint = [](TComponent* sender) { static_cast<TBaseReport*>(sender)->PrintXY(1, 1, "Only"); };
  TComponent* shown = nullptr;
  Run.OnPreviewShow = [&](TComponent* sender) { shown = sender; };
  QString file;
  // Runs inside Execute, while the window is open. The file name is copied out here because the
  // form and its temporary file are gone once Execute returns.
  Driver.OnModal("TFrmReportPreview", [&](TForm& form) {
    auto& f = static_cast<TFrmReportPreview&>(form);
    file = f.InputFileName;
    EXPECT_EQ(shown, f.RvRenderPreview);
    EXPECT_EQ(f.Caption(), "Payroll Journal");
    EXPECT_EQ(f.RvRenderPreview->ZoomFactor(), 85);
    EXPECT_EQ(f.StatusBar->SimpleText(), " Page 1 of 1");
    TestDriver::Click(*f.BtnExit);
    EXPECT_TRUE(f.FormClosed());
  });
  Run.Execute();
  EXPECT_FALSE(file.isEmpty());
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(Run.PreviewForm(), nullptr);
}

} // namespace
} // namespace qx
