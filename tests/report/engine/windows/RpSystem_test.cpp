// The report run: its settings objects, the three steps with their override handlers, the
// storage of the snapshot by stream mode and what each mode leaves behind after a run that
// completed, was cancelled in the setup or the status window, or failed in its drawing; the
// file destinations; and playing a snapshot that exists without generating it.

#include "SnapshotFixture.h"

#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpFormPreview.h"
#include "report/engine/windows/RpFormStatus.h"
#include "report/engine/windows/RpSystem.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qx {
namespace {

// A file that cannot be opened reads as empty bytes, just like an empty one, so callers compare
// the content and check existence separately.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs leave only this helper: after a failed write the calling test records the failure
// and goes on.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(data), data.size());
}

// The pages a snapshot holds, played by a recording renderer.
std::vector<int> PagesOf(const QByteArray& snapshot) {
  test::RecordingRender render;
  render.Play(snapshot);
  return render.PagesPlayed();
}

TEST(RpSystemSettings, DefaultsAndSetters) {
  TRvSystem run(nullptr);
  // Both sets are compared as bit masks: 511 is the nine lowest bits, and 60 is 4 + 8 + 16 + 32.
  // Adding, removing or reordering default members shows here.
  EXPECT_EQ(run.SystemSetups.Mask(), 511u);
  EXPECT_EQ(run.SystemOptions.Mask(), 60u);
  EXPECT_EQ(run.DefaultDest, rdPreview);
  EXPECT_TRUE(run.DoNativeOutput);
  EXPECT_TRUE(run.TitleSetup.isEmpty());
  EXPECT_EQ(run.SystemFiler.StatusFormat, "Generating page %p");
  EXPECT_EQ(run.SystemPrinter.Title, "Duzo Report");

  struct FactorCase {
    double Factor;
    TPrintUnits Units;
    double Kept;
  };
  // The unit follows from the factor by exact value: 25.4 is unMM, while 25.40001 matches no named
  // unit and becomes unUser with the factor kept. Zero and negative factors end as points at 72.
  for (const FactorCase& c : {FactorCase{25.4, unMM, 25.4}, FactorCase{25.40001, unUser, 25.40001},
                              FactorCase{2.54, unCM, 2.54}, FactorCase{72, unPoint, 72}, FactorCase{0, unPoint, 72},
                              FactorCase{-3, unPoint, 72}}) {
    run.SystemPrinter.SetUnitsFactor(c.Factor);
    EXPECT_EQ(run.SystemPrinter.Units(), c.Units) << c.Factor;
    EXPECT_EQ(run.SystemPrinter.UnitsFactor(), c.Kept) << c.Factor;
  }
  // unUser has no factor of its own, so the 72 left by the last case above stays. A named unit
  // brings its own factor, as unMM does with 25.4.
  run.SystemPrinter.SetUnits(unUser);
  EXPECT_EQ(run.SystemPrinter.UnitsFactor(), 72);
  run.SystemPrinter.SetUnits(unMM);
  EXPECT_EQ(run.SystemPrinter.UnitsFactor(), 25.4);
  run.SystemPrinter.SetTabShade(140);
  EXPECT_EQ(run.SystemPrinter.TabShade(), 100);

  // The zoom is clamped to 10 to 200: 5 becomes 10, 250 becomes 200, and 85 passes unchanged.
  for (auto [asked, kept] : {std::pair{5.0, 10.0}, {250.0, 200.0}, {85.0, 85.0}}) {
    run.SystemPreview.SetZoomFactor(asked);
    EXPECT_EQ(run.SystemPreview.ZoomFactor(), kept);
  }
}

TEST(RpSystemSettings, MonochromeAndShadowsRefuseEachOther) {
  TestDriver driver;
  TSystemPreview preview;
  // Whichever setting is in force first wins. Depth 3 refuses monochrome; once the depth is 0
  // monochrome is accepted, and then depth 2 is refused and stays 0. Each refusal shows one box
  // and the accepted changes show none, hence two boxes.
  preview.SetShadowDepth(3);
  preview.SetMonochrome(true);
  EXPECT_FALSE(preview.Monochrome());
  preview.SetShadowDepth(0);
  preview.SetMonochrome(true);
  preview.SetShadowDepth(2);
  EXPECT_EQ(preview.ShadowDepth(), 0);
  ASSERT_EQ(driver.Boxes.size(), 2u);
  EXPECT_EQ(driver.Boxes[0].Text, "Monochrome not allowed while shadows are in effect.\rChange ShadowDepth to 0 first");
  EXPECT_EQ(driver.Boxes[1].Text, "Shadows not allowed while monochrome in effect.\rChange Monochrome to false first");
}

TEST(RpSystemSettings, PrinterSettingsReachTheComposer) {
  test::ScopedPrintSystem spooler{test::TwoPrinters()};
  TRvSystem run(nullptr);
  TSystemPrinter& p = run.SystemPrinter;
  p.Copies = 3;
  p.Collate = true;
  p.Duplex = dupHorizontal;
  p.FirstPage = 2;
  p.LastPage = 5;
  p.Title = "Journal";
  p.SetUnitsFactor(2.0);
  p.StatusFormat = "Page %p";
  TRvNDRWriter writer(nullptr);
  p.InitPrinter(writer);
  EXPECT_EQ(writer.Copies(), 3);
  EXPECT_TRUE(writer.Collate());
  EXPECT_EQ(writer.Duplex(), dupHorizontal);
  EXPECT_EQ(writer.FirstPage(), 2);
  EXPECT_EQ(writer.LastPage(), 5);
  EXPECT_EQ(writer.Title, "Journal");
  EXPECT_EQ(writer.Units(), unUser);
  EXPECT_EQ(writer.UnitsFactor(), 2.0);
  // InitFiler runs after InitPrinter and replaces the "Page %p" set there with the filer's own
  // format. It also points the composer at the run's stream, which the composer sees as smUser.
  run.SystemFiler.InitFiler(writer);
  EXPECT_EQ(writer.StatusFormat(), "Generating page %p");
  EXPECT_EQ(writer.StreamMode, smUser);
  EXPECT_EQ(writer.Stream, run.Stream());
  EXPECT_NE(run.Stream(), nullptr);
}

// A run whose output is a preview handler that reads the snapshot it is given.
class RpSystemTest : public testing::Test {
protected:
  RpSystemTest() {
    // The setup window would wait for input in every test, so it is off here; a case that needs it
    // includes the option again.
    Run.SystemSetups.Exclude(ssAllowSetup);
    // Page 1 is already open when OnPrint is called, so NewPage comes only before pages 2 and 3.
    // Step runs once, after page 1 has its text, so a cancel or an exception from it strikes with
    // pages still to come.
    Run.OnPrint = [this](TComponent* sender) {
      auto& report = static_cast<TBaseReport&>(*sender);
      for (int page = 1; page <= 3; ++page) {
        if (page > 1) report.NewPage();
        report.PrintXY(1, 1, QStringLiteral("Page %1").arg(page));
        if (page == 1 && Step) Step(report);
      }
    };
    // The snapshot must be copied while the preview is shown, because temporary storage is gone
    // once Execute returns. An empty FileName means the snapshot is in the stream, which is
    // rewound before it is read.
    Run.OverridePreview = [this](TRvSystem& run, TOverrideMode mode, TForm*&) {
      if (mode != omShow) return;
      PreviewFile = run.SystemFiler.FileName;
      if (!PreviewFile.isEmpty()) Shown = ReadFile(PreviewFile);
      else if (run.Stream() && run.Stream()->seek(0)) Shown = run.Stream()->readAll();
    };
  }

  // Runs the report; false when it raised.
  bool Execute() {
    // A cancelled run does not raise and so returns true here; tests tell it from a completed one
    // by Aborted().
    try {
      Run.Execute();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Members are destroyed in reverse order, so Run goes while the test driver and the print system
  // it was built under still exist.
  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRvSystem Run{nullptr};
  std::function<void(TBaseReport&)> Step;
  QString PreviewFile;
  QByteArray Shown;
  QTemporaryDir Dir;
};

TEST_F(RpSystemTest, EachStreamModeLeavesItsStorageAsItShould) {
  enum Ending { Completed, SetupCancelled, StatusCancelled, Failed };
  struct Case {
    TStreamMode Mode;
    Ending How;
    bool Previewed;
    bool FileLeft;
  };
  // Only smFile may leave a file: after a completed run, and after a cancel in the status window,
  // when generation had begun. A cancel in the setup window or a failed drawing leaves none, and
  // memory and temporary files leave nothing in any ending.
  const Case cases[] = {
      {smMemory, Completed, true, false},      {smMemory, SetupCancelled, false, false},
      {smMemory, StatusCancelled, false, false}, {smMemory, Failed, false, false},
      {smTempFile, Completed, true, false},    {smTempFile, SetupCancelled, false, false},
      {smTempFile, StatusCancelled, false, false}, {smTempFile, Failed, false, false},
      {smFile, Completed, true, true},         {smFile, SetupCancelled, false, false},
      {smFile, StatusCancelled, false, true},  {smFile, Failed, false, false},
  };
  const QString runFile = RunFilePath("Quillex.Rpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " ending " << int(c.How));
    // The smFile cases share one path. Without this, the file left by the completed run would
    // still be there when the setup-cancelled case expects none.
    DeleteFileIfExists(runFile);
    Shown.clear();
    PreviewFile.clear();
    Run.SystemFiler.StreamMode = c.Mode;
    // The name has no folder; the run resolves it to the path RunFilePath gives, which the
    // PreviewFile check below confirms.
    Run.SystemFiler.FileName = c.Mode == smFile ? QStringLiteral("Quillex.Rpt") : QString();
    QString generated;
    // Takes the composer's file name while it is still alive. The name stays empty when drawing
    // never starts, and the check for a leftover temporary file is then skipped.
    Step = [&](TBaseReport& report) {
      generated = static_cast<TRvNDRWriter&>(report).FileName;
      if (c.How == StatusCancelled) static_cast<TRpStatusForm*>(Run.StatusForm())->CancelButton->Click();
      if (c.How == Failed) throw EReportPrinter("drawing failed");
    };
    if (c.How == SetupCancelled) {
      Run.SystemSetups.Include(ssAllowSetup);
      // The handler presses nothing, so the setup window ends as a cancel.
      Driver.OnModal("TRPSetupForm", [](TForm&) {});
    }
    EXPECT_EQ(Execute(), c.How != Failed);
    Run.SystemSetups.Exclude(ssAllowSetup);

    EXPECT_EQ(!Shown.isEmpty(), c.Previewed);
    if (c.Previewed) {
      EXPECT_EQ(PagesOf(Shown), (std::vector<int>{1, 2, 3}));
    }
    // Aborted() covers a failed drawing as well as both cancels. Stream, composer and status
    // window must be released after every ending, since the next case reuses the same Run.
    EXPECT_EQ(Run.Aborted(), c.How != Completed);
    EXPECT_EQ(Run.Stream(), nullptr);
    EXPECT_EQ(Run.BaseReport(), nullptr);
    EXPECT_EQ(Run.StatusForm(), nullptr);
    if (c.Mode == smTempFile && !generated.isEmpty()) {
      EXPECT_FALSE(FileExists(generated));
    }
    if (c.Mode == smFile) {
      EXPECT_EQ(FileExists(runFile), c.FileLeft);
      if (c.How == Completed) {
        EXPECT_EQ(PreviewFile, runFile);
      }
    }
  }
}

TEST_F(RpSystemTest, AFailedRunKeepsTheSnapshotFileOfTheRunBefore) {
  Run.SystemFiler.StreamMode = smFile;
  Run.SystemFiler.FileName = Dir.filePath("Kept.Rpt");
  ASSERT_TRUE(Execute());
  const QByteArray before = ReadFile(Dir.filePath("Kept.Rpt"));
  // Throws after page 1 is drawn, so the new snapshot was already begun. The file must still hold
  // the bytes of the first run.
  Step = [](TBaseReport&) { throw EReportPrinter("drawing failed"); };
  EXPECT_FALSE(Execute());
  EXPECT_EQ(ReadFile(Dir.filePath("Kept.Rpt")), before);
}

TEST_F(RpSystemTest, OnlyTheStatusWindowTakesInputWhileThePagesAreGenerated) {
  Run.TitleStatus = "Report Status";
  QString label;
  Step = [&](TBaseReport&) {
    auto* status = static_cast<TRpStatusForm*>(Run.StatusForm());
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->BlocksOthers());
    EXPECT_EQ(status->Caption(), "Report Status");
    EXPECT_EQ(status->CancelButton->Caption(), "Cancel");
    // Copied out because the window is gone after the run. Step runs on page 1, so %p reads 1.
    label = status->StatusLabel->Caption();
  };
  ASSERT_TRUE(Execute());
  EXPECT_EQ(label, "Generating page 1");

  Run.SystemOptions.Exclude(soShowStatus);
  Step = [&](TBaseReport&) { EXPECT_EQ(Run.StatusForm(), nullptr); };
  ASSERT_TRUE(Execute());
}

TEST_F(RpSystemTest, FileDestinations) {
  Run.DefaultDest = rdFile;
  std::vector<int> statusModes;
  // Setting an override replaces the default handler. This one creates no form and only records
  // the order of the calls.
  Run.OverrideStatus = [&](TRvSystem&, TOverrideMode mode, TForm*& form) {
    statusModes.push_back(mode);
    if (mode == omFree) form = nullptr;
  };
  // When the snapshot itself is the output, omFree arrives twice, so a handler must accept a form
  // that is already freed. The renderer run below sends it once.
  const std::vector<int> freedTwice{omCreate, omShow, omFree, omFree};

  // The snapshot format: the snapshot itself is the output file; a temporary filer's own
  // clean-up does not touch it.
  Run.DoNativeOutput = false;
  Run.SystemFiler.StreamMode = smTempFile;
  Run.OutputFileName = Dir.filePath("out.ndr");
  ASSERT_TRUE(Execute());
  EXPECT_EQ(PagesOf(ReadFile(Run.OutputFileName)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(statusModes, freedTwice);

  // A renderer: the snapshot is generated into the filer's storage, then rendered into the
  // output file.
  statusModes.clear();
  test::RecordingRender render;
  Run.SetRenderObject(&render);
  Run.SystemFiler.StreamMode = smMemory;
  Run.OutputFileName = Dir.filePath("out.txt");
  ASSERT_TRUE(Execute());
  EXPECT_EQ(render.PagesPlayed(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(render.OutputFileName, Run.OutputFileName);
  EXPECT_EQ(render.NDRStream(), nullptr);
  EXPECT_EQ(statusModes, (std::vector<int>{omCreate, omShow, omFree}));

  // Native output: the printer renderer prints through the driver into the file.
  Run.SetRenderObject(nullptr);
  Run.DoNativeOutput = true;
  Run.OutputFileName = Dir.filePath("out.prn");
  ASSERT_TRUE(Execute());
  // The log spans all three runs, so one output file and three started pages also show that the
  // first two never reached the printer.
  ASSERT_EQ(Spooler->Log->OutputFiles.size(), 1u);
  EXPECT_EQ(Spooler->Log->OutputFiles[0], Run.OutputFileName);
  EXPECT_EQ(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "StartPage"), 3);
}

// A snapshot printed to a file from a client's report gets the client's access whatever the
// umask, narrowed by the file it replaces, as every other file written from a client does.
TEST_F(RpSystemTest, ASnapshotPrintedToAFileTakesTheAccessOfTheReportsClient) {
  const QString client = Dir.filePath("ACME.P21");
  WriteFile(client, "client");
  ASSERT_EQ(::chmod(QFile::encodeName(client).constData(), 0644), 0);
  SetReportDataFileHook([client] { return client; });
  const auto unhook = qScopeGuard([] { SetReportDataFileHook({}); });
  Run.DefaultDest = rdFile;
  Run.DoNativeOutput = false;
  // Under this umask a plainly created file would get 0600, so 0644 can only come from access set
  // explicitly.
  const mode_t umaskBefore = ::umask(077);
  const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
  // Zero stands for no file to replace, which gives the client's 0644. Replacing a file of 0640
  // keeps only the bits both have: 0644 and 0640 give 0640.
  for (const auto& [replaced, expected] : {std::pair{mode_t(0), mode_t(0644)}, std::pair{mode_t(0640), mode_t(0640)}}) {
    SCOPED_TRACE(replaced ? "replacing a file of 0640" : "a new file");
    Run.OutputFileName = Dir.filePath(QString("W2-%1.ndr").arg(replaced, 0, 8));
    if (replaced) {
      WriteFile(Run.OutputFileName, "older");
      // Needed because the umask above would have left the older file at 0600.
      ASSERT_EQ(::chmod(QFile::encodeName(Run.OutputFileName).constData(), replaced), 0);
    }
    ASSERT_TRUE(Execute());
    EXPECT_EQ(PagesOf(ReadFile(Run.OutputFileName)), (std::vector<int>{1, 2, 3}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Run.OutputFileName).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, expected);
  }
}

TEST_F(RpSystemTest, TheDefaultStatusHandlerTakesASecondFree) {
  // Same destination and format as the first run of FileDestinations, but with no override, so the
  // default handler gets the calls.
  Run.DefaultDest = rdFile;
  Run.DoNativeOutput = false;
  Run.OutputFileName = Dir.filePath("twice.ndr");
  ASSERT_TRUE(Execute());
  EXPECT_EQ(Run.StatusForm(), nullptr);
}

TEST_F(RpSystemTest, NoGeneratePlaysTheFileThatExists) {
  Run.SystemFiler.StreamMode = smFile;
  Run.SystemFiler.FileName = Dir.filePath("saved.ndr");
  WriteFile(Run.SystemFiler.FileName, test::ComposeSnapshot([](TRvNDRWriter& w) {
              w.PrintXY(1, 1, "Saved");
              w.NewPage();
              w.PrintXY(1, 1, "Saved 2");
            }));
  Run.SystemOptions.Include(soNoGenerate);
  bool printed = false;
  // The two started pages below can then come only from the saved file, as this handler draws
  // nothing.
  Run.OnPrint = [&](TComponent*) { printed = true; };
  Run.DefaultDest = rdPrinter;
  ASSERT_TRUE(Execute());
  EXPECT_FALSE(printed);
  EXPECT_EQ(std::count(Spooler->Log->Calls.begin(), Spooler->Log->Calls.end(), "StartPage"), 2);
  EXPECT_TRUE(FileExists(Run.SystemFiler.FileName));
}

TEST_F(RpSystemTest, ARenderObjectOverAUserModeWithoutStreamIsRefused) {
  Run.DefaultDest = rdFile;
  Run.DoNativeOutput = false;
  test::RecordingRender render;
  Run.SetRenderObject(&render);
  Run.SystemFiler.StreamMode = smUser;
  Run.SystemOptions.Include(soNoGenerate);
  // Calls Run.Execute directly, since the fixture's Execute would swallow the message being
  // checked.
  try {
    Run.Execute();
    FAIL() << "no refusal";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(QString(e.what()), "StreamMode is smUser but Stream is nil");
  }
  // A caller's stream stays the caller's, read to its end.
  QBuffer mine;
  // Opened for both directions: the run writes the snapshot into it and the renderer then reads it
  // back.
  mine.open(QIODevice::ReadWrite);
  Run.SystemOptions.Exclude(soNoGenerate);
  Run.SetStream(&mine);
  ASSERT_TRUE(Execute());
  EXPECT_EQ(Run.Stream(), &mine);
  EXPECT_EQ(render.PagesPlayed(), (std::vector<int>{1, 2, 3}));
}

TEST_F(RpSystemTest, TheLibraryPreviewShowsTheSnapshotFile) {
  Run.OverridePreview = nullptr;
  Run.SystemFiler.StreamMode = smTempFile;
  Run.TitlePreview = "Report Preview";
  Run.SystemPreview.SetZoomFactor(50);
  QString file;
  int pages = 0;
  // The form exists only during the modal call, so its values are copied out here. Close ends the
  // call and lets Execute return, after which the temporary file must be gone.
  Driver.OnModal("TDuzoPreviewForm", [&](TForm& form) {
    auto& preview = static_cast<TDuzoPreviewForm&>(form);
    file = preview.InputFileName;
    pages = preview.RvRenderPreview->Pages();
    EXPECT_EQ(preview.Caption(), "Report Preview");
    EXPECT_EQ(preview.RvRenderPreview->ZoomFactor(), 50);
    preview.Close();
  });
  ASSERT_TRUE(Execute());
  EXPECT_EQ(pages, 3);
  EXPECT_FALSE(file.isEmpty());
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(Run.PreviewForm(), nullptr);
}

TEST_F(RpSystemTest, GenerateAloneKeepsTheSnapshot) {
  bool statusShown = false;
  Run.OverrideStatus = [&](TRvSystem&, TOverrideMode, TForm*&) { statusShown = true; };
  Run.SystemFiler.StreamMode = smTempFile;
  // Generate does only the middle step: no status window and no preview. Unlike Execute it leaves
  // the temporary file, whose name is read from the filer, and the test has to delete it.
  Run.Generate();
  EXPECT_FALSE(statusShown);
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_EQ(PagesOf(ReadFile(Run.SystemFiler.FileName)), (std::vector<int>{1, 2, 3}));
  DeleteFileIfExists(Run.SystemFiler.FileName);
}

} // namespace
} // namespace qx
