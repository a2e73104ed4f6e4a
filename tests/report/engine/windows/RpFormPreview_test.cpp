// The standard preview window on the offscreen screen, driven by keys and commands: paging
// and its page line, the scroll keys at the ends of pages, the zoom edit, the window's
// letters, printing copies and printing with no printer installed, Save As, Open, Go to
// Page and the run's options.

#include "SnapshotFixture.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpFormPreview.h"
#include "report/engine/windows/RpFormSetup.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

// A snapshot stream whose reads can be made to fail.
class FailingBuffer : public QBuffer {
public:
  // While set, reads return -1, which is how a QIODevice reports an error. The bytes stay in
  // place, so clearing it makes the snapshot readable again.
  bool Failing = false;

protected:
  qint64 readData(char* data, qint64 maxSize) override {
    return Failing ? -1 : QBuffer::readData(data, maxSize);
  }
};

// Gives each test a three-page snapshot in memory, a run and two fake printers. The window appears
// only when a test calls Open, which leaves room to change the run's options, the hooks or the
// printers first.
class RpFormPreviewTest : public testing::Test {
protected:
  RpFormPreviewTest() {
    Snapshot = test::ComposeSnapshot([](TRvNDRWriter& w) {
      for (int p = 1; p <= 3; ++p) {
        if (p > 1) w.NewPage();
        w.PrintXY(1, 1, QStringLiteral("Page %1").arg(p));
      }
    });
    // The buffer must be set before the stream is opened, as QBuffer ignores setBuffer while open.
    // It only points at Snapshot, which is declared before Stream and so outlives it.
    Stream.setBuffer(&Snapshot);
    Stream.open(QIODevice::ReadOnly);
    Run.OnPreviewShow = [this](TComponent* sender) { Shown = sender; };
  }
  // Hands the window the run and the stream before it is shown. InitFromRPSystem is called last,
  // and when it returns the tests find page 1 on display.
  TDuzoPreviewForm& Open() {
    Form = std::make_unique<TDuzoPreviewForm>(nullptr);
    Form->ReportSystem = &Run;
    Form->InputStream = &Stream;
    Form->Show();
    Form->InitFromRPSystem();
    return *Form;
  }
  int Page() const { return Form->RvRenderPreview->CurrentPage(); }
  TControlScrollBar Vertical() const { return TControlScrollBar(*Form->ScrollBox1, TScrollBarKind::sbVertical); }
  // Presses the key inside the page edit, so the tests also show that an edit with its own key
  // filter lets the window's shortcuts through.
  void Key(int key, TShiftState shift = 0) { TestDriver::PressKey(*Form->PageEdit, key, shift); }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRvSystem Run{nullptr};
  QByteArray Snapshot;
  FailingBuffer Stream;
  TComponent* Shown = nullptr;
  // Declared last and so destroyed first, while the run and the stream it points to still exist.
  std::unique_ptr<TDuzoPreviewForm> Form;
};

TEST_F(RpFormPreviewTest, OpensOnPageOneAndTellsWhereItIs) {
  TDuzoPreviewForm& f = Open();
  EXPECT_EQ(Shown, f.RvRenderPreview);
  EXPECT_EQ(f.PageEdit->Text(), "1");
  EXPECT_EQ(f.PageLabel->Caption(), "of 3");
  EXPECT_EQ(f.sbarMain->SimpleText(), "Page 1 of 3");
  EXPECT_EQ(f.ZoomEdit->Text(), "100.0");
  // On page 1 there is nothing to go back to, so First and Previous are off; on page 3 the same
  // holds for Next.
  EXPECT_FALSE(f.actnPage_First->Enabled());
  EXPECT_FALSE(f.actnPage_Previous->Enabled());
  EXPECT_TRUE(f.actnPage_Next->Enabled());
  EXPECT_TRUE(f.actnPage_Last->Enabled());
  // VK_NEXT is the Page Down key. With Ctrl it turns the page at once, while alone it scrolls to
  // the bottom of the page first.
  Key(VK_NEXT, ssCtrl);
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(f.sbarMain->SimpleText(), "Page 2 of 3");
  EXPECT_TRUE(f.actnPage_First->Enabled());
  Key(VK_END, ssCtrl);
  EXPECT_EQ(Page(), 3);
  EXPECT_FALSE(f.actnPage_Next->Enabled());
  Key(VK_HOME, ssCtrl);
  EXPECT_EQ(Page(), 1);
}

TEST_F(RpFormPreviewTest, CommandsCarryTheirCaptionsHintsKeysAndMenus) {
  // The window is built but never shown, so these are its values from construction. "of 3000"
  // stands there until a report is opened, which makes it "of 3" in the test above.
  TDuzoPreviewForm f(nullptr);
  EXPECT_EQ(f.Caption(), "Report Preview");
  EXPECT_EQ(f.ClientWidth(), 599);
  EXPECT_EQ(f.ClientHeight(), 411);
  EXPECT_EQ(f.PageLabel->Caption(), "of 3000");
  EXPECT_EQ(f.ZoomEdit->Text(), "100.0");
  // A Key of 0 marks a command without a shortcut, and the check that it answers its key is then
  // left out.
  const struct {
    TAction* Action;
    const char *Name, *Category, *Caption, *Hint;
    int Key;
    TShiftState Shift;
  } actions[] = {
      {f.actnFile_Print, "actnFile_Print", "File", "&Print", "Print report", 'P', ssCtrl},
      {f.actnFile_Save, "actnFile_Save", "File", "&Save As", "Save report", 'S', ssCtrl},
      {f.actnFile_Exit, "actnFile_Exit", "File", "E&xit", "Exit viewer", 0, 0},
      {f.actnFile_Open, "actnFile_Open", "File", "&Open", "Open another report", 'O', ssCtrl},
      {f.actnPage_First, "actnPage_First", "Page", "&First", "Move to first page", VK_HOME, ssCtrl},
      {f.actnPage_Next, "actnPage_Next", "Page", "&Next", "Move to next page", VK_NEXT, ssCtrl},
      {f.actnPage_Previous, "actnPage_Previous", "Page", "&Previous", "Move to previous page", VK_PRIOR, ssCtrl},
      {f.actnPage_Last, "actnPage_Last", "Page", "&Last", "Move to last page", VK_END, ssCtrl},
      {f.actnZoom_In, "actnZoom_In", "Zoom", "Zoom &In", "Zoom In (+)", 0, 0},
      {f.actnZoom_Out, "actnZoom_Out", "Zoom", "Zoom &Out", "Zoom Out (-)", 0, 0},
      {f.actnZoom_PageWidth, "actnZoom_PageWidth", "Zoom", "Fit to Page &Width", "Zoom to fit page width", 'W', ssCtrl},
      {f.actnZoom_Page, "actnZoom_Page", "Zoom", "Fit to &Page", "Zoom to fit page", 'F', ssCtrl},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.Name);
    EXPECT_EQ(a.Action->Name(), a.Name);
    EXPECT_EQ(a.Action->Category, a.Category);
    EXPECT_EQ(a.Action->Caption(), a.Caption);
    EXPECT_EQ(a.Action->Hint(), a.Hint);
    if (a.Key != 0) {
      EXPECT_TRUE(a.Action->HandlesShortCut(a.Key, a.Shift));
    }
    // No other action answers the same key.
    for (const auto& other : actions)
      if (other.Action != a.Action) {
        // For a row with Key 0 this asks that the others do not answer key 0 either, so Zoom In,
        // having no shortcut, must not match Exit's empty one.
        EXPECT_FALSE(other.Action->HandlesShortCut(a.Key, a.Shift)) << other.Name;
      }
  }
  // Works for the main menu, its items and the popup menu alike, since each has Count and Item. A
  // caption of "-" is a separator line.
  auto captions = [](auto& menu) {
    QStringList list;
    for (int i = 0; i < menu.Count(); ++i) list << menu.Item(i)->Caption();
    return list;
  };
  EXPECT_EQ(captions(*f.MainMenu1), QStringList({"&File", "&Page", "&Zoom"}));
  EXPECT_EQ(captions(*f.MainMenu1->Item(0)), QStringList({"&Open", "&Save As", "&Print", "-", "E&xit"}));
  EXPECT_EQ(captions(*f.MainMenu1->Item(1)),
            QStringList({"&First", "&Previous", "&Next", "&Last", "-", "&Go to Page #"}));
  EXPECT_EQ(captions(*f.MainMenu1->Item(2)),
            QStringList({"Zoom &In", "Zoom &Out", "-", "Fit to &Page", "Fit to Page &Width"}));
  EXPECT_EQ(captions(*f.PopupMenu1), QStringList({"Zoom &In", "Zoom &Out"}));
  // Go to Page is not among the actions in the table, so its shortcut and hint are checked on the
  // menu item itself.
  EXPECT_EQ(f.GotoPage1->ShortCut(), QKeySequence(Qt::ControlModifier | Qt::Key_G));
  EXPECT_EQ(f.GotoPage1->Hint(), "Go to specified page");
  // Item 2 of the File menu is Print, and the item must show the same Ctrl+P that its action
  // answers.
  EXPECT_EQ(f.MainMenu1->Item(0)->Item(2)->ShortCut(), QKeySequence(Qt::ControlModifier | Qt::Key_P));
  EXPECT_EQ(f.dlogOpen->Title, "Open File");
  EXPECT_EQ(f.dlogOpen->DefaultExt, "ndr");
  EXPECT_EQ(f.dlogOpen->Filter, "Duzo Snapshot Files (*.ndr)|*.ndr|All Files|*.*");
  EXPECT_EQ(f.dlogSave->Title, "Save File");
  EXPECT_EQ(f.dlogSave->DefaultExt, "ndr");
}

TEST_F(RpFormPreviewTest, PageDownAtTheBottomMovesOnUnlessOnTheLastPage) {
  Open();
  // Page 2 has a neighbour on both sides, so the turn forward and the turn back can both be seen.
  Form->RvRenderPreview->RenderPage(2);
  int presses = 0;
  int lastPosition = -1;
  // The position is read before each press, so after the loop it is the one from which the page
  // turned. The limit of 10 ends the loop if the page never turns.
  while (Page() == 2 && presses < 10) {
    lastPosition = Vertical().Position();
    Key(VK_NEXT);
    ++presses;
  }
  EXPECT_EQ(Page(), 3);
  // More than one press shows that the first only scrolled, so the page is taller than the window.
  EXPECT_GT(presses, 1);
  // Range minus client length is the furthest the bar can go: a range of 1000 seen through 400
  // would end at 600.
  EXPECT_EQ(lastPosition, Vertical().Range() - Vertical().ClientLength());  // it was at the bottom
  EXPECT_EQ(Vertical().Position(), 0);
  // There is no page after 3, so further presses stop at its bottom and do not wrap to page 1.
  for (int i = 0; i < 10; ++i) Key(VK_NEXT);
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Vertical().Position(), Vertical().Range() - Vertical().ClientLength());
  // Page Up at the top of a page shows the previous one from its bottom.
  Key(VK_HOME);
  EXPECT_EQ(Vertical().Position(), 0);
  Key(VK_PRIOR);
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(Vertical().Position(), Vertical().Range() - Vertical().ClientLength());
  // Left and right scroll only with Ctrl.
  TControlScrollBar horz(*Form->ScrollBox1, TScrollBarKind::sbHorizontal);
  Key(VK_RIGHT);
  EXPECT_EQ(horz.Position(), 0);
  Key(VK_RIGHT, ssCtrl);
  EXPECT_EQ(horz.Position(), horz.Increment);
}

TEST_F(RpFormPreviewTest, TheZoomEditTakesANumberWithOneDecimal) {
  Open();
  // A zoom outside 10 to 200 is brought to the nearer limit when Enter is pressed: 300 becomes 200
  // and 5 becomes 10.
  const struct {
    QString Typed;
    double Zoom;
  } cases[] = {{"150", 150}, {"300", 200}, {"5", 10}, {"87.5", 87.5}};
  for (const auto& c : cases) {
    // Emptied first, because typing adds to the text and a number that already has its decimal
    // takes no further digit.
    Form->ZoomEdit->SetText("");
    TestDriver::TypeText(*Form->ZoomEdit, c.Typed);
    TestDriver::PressKey(*Form->ZoomEdit, VK_RETURN);
    EXPECT_DOUBLE_EQ(Form->RvRenderPreview->ZoomFactor(), c.Zoom) << c.Typed.toStdString();
  }
  EXPECT_EQ(Form->ZoomEdit->Text(), "87.5");
  Form->ZoomEdit->SetText("12.5");
  // 12.5 already has its one decimal, so the 7 is dropped and the text stays as it was.
  TestDriver::TypeText(*Form->ZoomEdit, "7");
  EXPECT_EQ(Form->ZoomEdit->Text(), "12.5");
  // Typed over a selection, a digit is taken.
  Form->ZoomEdit->SelectAll();
  TestDriver::TypeText(*Form->ZoomEdit, "7");
  EXPECT_EQ(Form->ZoomEdit->Text(), "7");
}

TEST_F(RpFormPreviewTest, LettersPageAndZoom) {
  Open();
  TRvRenderPreview& preview = *Form->RvRenderPreview;
  // The rows act on one window, each starting where the row before ended: "+" takes 100 to 110,
  // "-" takes it back, "e" goes to page 3 and "b" to page 1. An "n" on page 3 changes nothing.
  const struct {
    QString Typed;
    int Page;
    double Zoom;  // 0: the page-fitting factor, -1: the width-fitting one
  } cases[] = {
      {"+", 1, 110}, {"-", 1, 100}, {"e", 3, 100}, {"b", 1, 100}, {"n", 2, 100}, {"N", 3, 100},
      {"n", 3, 100}, {"P", 2, 100}, {"X", 2, 100}, {"f", 2, 0},   {"W", 2, -1},
  };
  for (const auto& c : cases) {
    TestDriver::TypeText(*Form->PageEdit, c.Typed);
    EXPECT_EQ(Page(), c.Page) << c.Typed.toStdString();
    // The two fitting factors depend on the size of the window, so they are asked for here and not
    // written in the table.
    const double zoom = c.Zoom == 0 ? preview.ZoomPageFactor() : c.Zoom < 0 ? preview.ZoomPageWidthFactor() : c.Zoom;
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), zoom) << c.Typed.toStdString();
  }
  // The letters acted as commands and did not land in the edit, which shows the current page.
  EXPECT_EQ(Form->PageEdit->Text(), "2");
  EXPECT_TRUE(Form->Widget()->isVisible());
  // The capital X in the table left the window open; the small x closes it.
  TestDriver::TypeText(*Form->PageEdit, "x");
  EXPECT_FALSE(Form->Widget()->isVisible());
}

TEST_F(RpFormPreviewTest, APageNumberTypedIsShownOnEnter) {
  Open();
  Form->PageEdit->SetText("");
  // The page edit takes the digit and drops the point.
  TestDriver::TypeText(*Form->PageEdit, "3.");
  EXPECT_EQ(Form->PageEdit->Text(), "3");
  TestDriver::PressKey(*Form->PageEdit, VK_RETURN);
  EXPECT_EQ(Page(), 3);
}

TEST_F(RpFormPreviewTest, ADriverOfOneCopyPrintsTheJobOnceForEachCopy) {
  // With a driver that can make only one copy, the copies have to come from repeating the job.
  Spooler->PrinterList[0].MaxCopies = 1;
  TComponent* printed = nullptr;
  Open();
  Form->OnAfterPreviewPrint = [&](TComponent* sender) { printed = sender; };
  Driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& setup = static_cast<TRPSetupForm&>(form);
    EXPECT_TRUE(setup.PreviewSetup);
    // The range proposed ends at the snapshot's last page.
    EXPECT_EQ(setup.ToED->Text(), "3");
    setup.CopiesED->SetText("3");
    TestDriver::Click(*setup.bbtnOK);
  });
  Key('P', ssCtrl);
  EXPECT_EQ(printed, Form->RvRenderPrinter);
  EXPECT_EQ(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "StartDoc Duzo Report"), 3);
  // Three jobs of three pages give nine page settings. Each must ask for one copy, or the driver
  // would be told to multiply jobs that are already repeated.
  EXPECT_EQ(Spooler->Log->PageSettings.size(), 9u);
  for (const TDevMode& page : Spooler->Log->PageSettings) EXPECT_EQ(page.Copies, 1);
  // The renderer has the stream only while it prints and must let go of it afterwards.
  EXPECT_EQ(Form->RvRenderPrinter->NDRStream(), nullptr);

  // Cancel in the print-range window prints nothing.
  Spooler->Log->Calls.clear();
  Driver.OnModal("TRPSetupForm", [](TForm& form) { TestDriver::Click(*static_cast<TRPSetupForm&>(form).CancelBB); });
  Key('P', ssCtrl);
  EXPECT_TRUE(Spooler->Log->Calls.empty());
}

TEST_F(RpFormPreviewTest, SaveAsKeepsTheSnapshotOrWritesThroughARenderer) {
  QTemporaryDir dir;
  Open();
  // The answer is set before the key is pressed, since the file dialog opens and closes within
  // that call.
  Driver.ChooseFile(dir.filePath("copy.ndr"));
  Key('S', ssCtrl);
  QFile copy(dir.filePath("copy.ndr"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // Saving as a snapshot copies the bytes unchanged.
  EXPECT_EQ(copy.readAll(), Snapshot);

  // The test passes this renderer to nobody, yet the filter lists it: a renderer is offered as a
  // format simply because it exists. Choosing report.txt then plays the three pages through it.
  test::RecordingRender text;
  text.SetDisplayName("Text (TXT)");
  text.FileExtension = "*.txt";
  Driver.ChooseFile(dir.filePath("report.txt"));
  Key('S', ssCtrl);
  EXPECT_EQ(Form->dlogSave->Filter, "Duzo Snapshot Files (*.ndr)|*.ndr|Text (TXT)|*.txt");
  EXPECT_EQ(text.OutputFileName, dir.filePath("report.txt"));
  EXPECT_EQ(text.PagesPlayed(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(text.NDRStream(), nullptr);
  // The preview's stream is where it was.
  Key(VK_NEXT, ssCtrl);
  EXPECT_EQ(Page(), 2);
}

TEST_F(RpFormPreviewTest, SaveAsThatCannotReadTheSnapshotSaysSoAndWritesNoFile) {
  QTemporaryDir dir;
  Open();
  // Set only after Open, which has to read the snapshot to show its first page.
  Stream.Failing = true;
  Driver.ChooseFile(dir.filePath("copy.ndr"));
  Key('S', ssCtrl);
  Stream.Failing = false;
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The report file cannot be read")) << Driver.Boxes[0].Text.toStdString();
  // A failed save must not leave an empty or partial file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("copy.ndr")));
}

TEST_F(RpFormPreviewTest, OpenShowsAnotherFileOrTheReadersError) {
  QTemporaryDir dir;
  QFile good(dir.filePath("good.ndr"));
  ASSERT_TRUE(good.open(QIODevice::WriteOnly));
  // One page against the fixture's three, so the page count tells which snapshot is shown.
  good.write(test::ComposeSnapshot([](TRvNDRWriter& w) { w.PrintXY(1, 1, "Other"); }));
  good.close();
  QFile foreign(dir.filePath("foreign.ndr"));
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  // The reader takes the first byte as a header code, and the letter n is 110, the number in the
  // message expected below.
  foreign.write("not a snapshot");
  foreign.close();

  Open();
  Driver.ChooseFile(good.fileName());
  Key('O', ssCtrl);
  EXPECT_EQ(Form->RvRenderPreview->Pages(), 1);
  // The caption shows the file's name without its folder.
  EXPECT_EQ(Form->Caption(), Application->Title + " - [ good.ndr ]");
  EXPECT_EQ(Form->sbarMain->SimpleText(), "Page 1 of 1");

  Driver.ChooseFile(foreign.fileName());
  Key('O', ssCtrl);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "Unexpected header code [110] found in report file.");
  EXPECT_TRUE(Form->Widget()->isVisible());
}

// Save As and Open propose the folder of the client whose data the report shows.
TEST_F(RpFormPreviewTest, SaveAsAndOpenProposeTheClientsFolder) {
  SetReportDataFileHook([] { return QStringLiteral("/clerks/jane/ACME.P21"); });
  // The hook is global, so the guard clears it even when the test leaves early.
  const auto unhook = qScopeGuard([] { SetReportDataFileHook({}); });
  Open();
  // No file is chosen for either dialog, as only the proposed folder counts: the data file's path
  // without ACME.P21.
  Key('S', ssCtrl);
  Key('O', ssCtrl);
  EXPECT_EQ(Driver.FileDialogFolders, (std::vector<QString>{"/clerks/jane", "/clerks/jane"}));
}

TEST_F(RpFormPreviewTest, PrintWithNoPrinterInstalledSaysSo) {
  // Stands in for the fixture's two printers until the test ends.
  test::ScopedPrintSystem none{std::make_unique<test::FakePrintSystem>()};
  Open();
  Driver.OnModal("TRPSetupForm", [](TForm& form) { TestDriver::Click(*static_cast<TRPSetupForm&>(form).bbtnOK); });
  Key('P', ssCtrl);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "No printers installed!");
  EXPECT_TRUE(none->Log->Calls.empty());
  // The printer device is global, so a job left begun here would carry over into later tests.
  EXPECT_FALSE(GlobalPrinterDevice().Printing());
}

TEST_F(RpFormPreviewTest, AFileShownWithoutARunMayBePrintedAndSaved) {
  QTemporaryDir dir;
  QFile file(dir.filePath("report.ndr"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Snapshot);
  file.close();
  // The caller owns the window that PreviewFile returns, already shown and with no run behind it.
  std::unique_ptr<TDuzoPreviewForm> form(TDuzoPreviewForm::PreviewFile(file.fileName()));
  EXPECT_TRUE(form->Widget()->isVisible());
  EXPECT_EQ(form->RvRenderPreview->Pages(), 3);
  EXPECT_TRUE(form->actnFile_Print->Enabled());
  EXPECT_TRUE(form->actnFile_Save->Enabled());
}

TEST_F(RpFormPreviewTest, GoToPageAsksForTheNumber) {
  Open();
  // The cases follow on from each other: "abc" is no number and leaves page 3 on show, "0" goes to
  // the first page and "7" to the last.
  const struct {
    QString Answer;
    int Page;
  } cases[] = {{"3", 3}, {"abc", 3}, {"0", 1}, {"7", 3}};
  for (const auto& c : cases) {
    Driver.OnModal("TInputQueryForm", [&](TForm& form) {
      auto& query = static_cast<TInputQueryForm&>(form);
      EXPECT_EQ(query.Caption(), "Go to Page");
      // The question proposes the page on show, so the expected text changes with each case.
      EXPECT_EQ(query.Edit->Text(), QString::number(Page()));
      query.Edit->SetText(c.Answer);
      TestDriver::Click(*query.BtnOk);
    });
    Key('G', ssCtrl);
    EXPECT_EQ(Page(), c.Page) << c.Answer.toStdString();
  }
}

TEST_F(RpFormPreviewTest, TheRunsOptionsDecidePrintAndSave) {
  // The assignment replaces the whole set, which leaves out the options that allow printing and
  // saving. It comes before Open, because the window takes them over as it opens.
  Run.SystemOptions = {soPreviewModal};
  Open();
  EXPECT_FALSE(Form->actnFile_Print->Enabled());
  EXPECT_FALSE(Form->actnFile_Save->Enabled());
  // The shortcuts are pressed as well, since a disabled command must not answer its key either.
  Key('P', ssCtrl);
  Key('S', ssCtrl);
  EXPECT_TRUE(Spooler->Log->Calls.empty());
  EXPECT_TRUE(Driver.FileDialogTitles.empty());
}

} // namespace
} // namespace qx
