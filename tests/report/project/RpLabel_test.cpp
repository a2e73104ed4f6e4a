// The label shell: stock geometry, the walk over the label positions, skipped positions,
// the events and the outlines, printed on the snapshot writer.

#include "report/project/RpLabel.h"

#include "../engine/SnapshotFixture.h"

#include "report/engine/composer/RpBase.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

// A copy of the position taken during the print event, because the shell's row and column move on
// afterwards. Page, row and column count from 1.
struct TPrinted {
  int Page;
  int Row;
  int Col;
  double OriginX;
  double OriginY;
};

// Prints `records` labels, one per position, and notes where each went.
class LabelRun {
public:
  // Both handlers capture this, so a LabelRun has to stay where it was built and must not be
  // copied or moved.
  explicit LabelRun(int records) : Left(records) {
    Shell.OnLabelPrint = [this](TBaseReport* report, TLabelShell* shell, bool&) {
      Printed.push_back({report->CurrentPage(), shell->Row(), shell->Col(), report->OriginX(), report->OriginY()});
    };
    // Answers whether another record follows. With two records the first call leaves 1 and answers
    // true, the second leaves 0 and answers false, which ends the run.
    Shell.OnLabelAfter = [this](TBaseReport*, TLabelShell*, bool& valid) { valid = --Left > 0; };
  }
  // Composes the whole run into a snapshot and returns its bytes; Printed is filled along the way.
  QByteArray Run() {
    return test::ComposeSnapshot([this](TRvNDRWriter& writer) { Shell.Execute(&writer); });
  }
  TLabelShell Shell{nullptr};
  std::vector<TPrinted> Printed;
  int Left;
};

// The sheet holds 3 x 10 = 30 labels, so 31 records are the smallest number that needs a second
// page.
TEST(RpLabel, Avery5160FillsThreeByTenAndGoesOnToASecondSheet) {
  LabelRun run(31);
  const TLabelShell& s = run.Shell;
  EXPECT_EQ(s.LabelBrand(), lbAV5160);
  EXPECT_EQ((std::vector<double>{double(s.NumAcross()), double(s.NumDown()), s.LabelWidth(), s.LabelHeight(),
                                 s.SpacingLeft(), s.SpacingTop(), s.SpacingWidth(), s.SpacingHeight()}),
            (std::vector<double>{3, 10, 2.625, 1.0, 0.188, 0.5, 2.75, 1.0}));
  run.Run();
  ASSERT_EQ(run.Printed.size(), 31u);
  const TPrinted& first = run.Printed[0];
  EXPECT_EQ((std::vector<double>{double(first.Page), double(first.Row), double(first.Col)}),
            (std::vector<double>{1, 1, 1}));
  EXPECT_NEAR(first.OriginX, 0.188, 1e-9);
  EXPECT_NEAR(first.OriginY, 0.5, 1e-9);
  // Index 4 is one full row of three plus one more label. Its origin is 0.188 + 2.75 = 2.938
  // across and 0.5 + 1.0 = 1.5 down, so the spacings run from one label's start to the next and
  // are not the gaps between labels.
  const TPrinted& fifth = run.Printed[4];  // row 2, column 2
  EXPECT_EQ(fifth.Row, 2);
  EXPECT_EQ(fifth.Col, 2);
  EXPECT_NEAR(fifth.OriginX, 2.938, 1e-9);
  EXPECT_NEAR(fifth.OriginY, 1.5, 1e-9);
  EXPECT_EQ(run.Printed[29].Page, 1);
  EXPECT_EQ(run.Printed[29].Row, 10);
  EXPECT_EQ(run.Printed[29].Col, 3);
  EXPECT_EQ(run.Printed[30].Page, 2);
  EXPECT_EQ(run.Printed[30].Row, 1);
  EXPECT_EQ(run.Printed[30].Col, 1);

  // With exactly 30 records the last label still belongs on page 1.
  LabelRun full(30);
  full.Run();
  EXPECT_EQ(full.Printed.back().Page, 1);
}

TEST(RpLabel, SkippedAndStartPositionsActOnTheFirstSheetOnly) {
  // Skipping 4 positions on a sheet three across makes the fifth the first one used, which is row
  // 2, column 2. The zeros in the first case leave the start position unset.
  const struct {
    int SkipNum, StartRow, StartCol;
    int FirstRow, FirstCol;
  } cases[] = {
      {4, 0, 0, 2, 2},
      {0, 2, 3, 2, 3},
      {0, 12, 3, 10, 3},  // beyond the sheet: the last row
  };
  for (const auto& c : cases) {
    // A sheet holds at most 30 labels, so 40 records reach page 2 in every case, even when nothing
    // is skipped.
    LabelRun run(40);
    run.Shell.SkipNum = c.SkipNum;
    run.Shell.StartRow = c.StartRow;
    run.Shell.StartCol = c.StartCol;
    run.Run();
    ASSERT_FALSE(run.Printed.empty());
    EXPECT_EQ(run.Printed[0].Row, c.FirstRow) << c.SkipNum << " " << c.StartRow;
    EXPECT_EQ(run.Printed[0].Col, c.FirstCol) << c.SkipNum << " " << c.StartRow;
    // The second sheet starts at its first position.
    const auto second = std::find_if(run.Printed.begin(), run.Printed.end(), [](const TPrinted& p) { return p.Page == 2; });
    // Stops the test here if no label reached page 2, because the lines below dereference the
    // iterator.
    ASSERT_NE(second, run.Printed.end());
    EXPECT_EQ(second->Row, 1);
    EXPECT_EQ(second->Col, 1);
  }
}

// Going down the columns puts the second label at row 2, column 1, where printing by row would put
// it at row 1, column 2. Three labels fit on one sheet, so each page event is expected once.
TEST(RpLabel, ColumnByColumnAndTheEventOrder) {
  LabelRun run(3);
  run.Shell.PrintByRow = false;
  std::vector<std::string> events;
  run.Shell.OnReportBefore = [&](TBaseReport*, TLabelShell*) { events.push_back("report"); };
  run.Shell.OnPageBefore = [&](TBaseReport*, TLabelShell*) { events.push_back("page"); };
  run.Shell.OnPageAfter = [&](TBaseReport*, TLabelShell*) { events.push_back("/page"); };
  run.Shell.OnReportAfter = [&](TBaseReport*, TLabelShell* s) {
    events.push_back("/report");
    // The printer must still be reachable in the last event; it is dropped by the time Execute
    // returns, as the end of the test checks.
    EXPECT_NE(s->ReportPrinter(), nullptr);
  };
  run.Run();
  ASSERT_EQ(run.Printed.size(), 3u);
  EXPECT_EQ(run.Printed[1].Row, 2);
  EXPECT_EQ(run.Printed[1].Col, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"report", "page", "/page", "/report"}));
  EXPECT_EQ(run.Shell.ReportPrinter(), nullptr);
}

// A label-before event that passes over every record, and a label-after event that brings
// the next while records remain, print nothing and end with the records.
TEST(RpLabel, PassingOverEveryRecordPrintsNothing) {
  // The print handler of LabelRun stays in place and would record any label that got through. The
  // after handler is replaced, so the count passed here plays no part.
  LabelRun run(0);
  int records = 5;
  run.Shell.OnLabelBefore = [&](TBaseReport*, TLabelShell*, bool& valid) { valid = false; };
  // This runs for refused labels too, otherwise the records would never advance. Five calls bring
  // the count from 5 to 0, and the last one answers false.
  run.Shell.OnLabelAfter = [&](TBaseReport*, TLabelShell*, bool& valid) { valid = --records > 0; };
  run.Run();
  EXPECT_TRUE(run.Printed.empty());
  EXPECT_EQ(records, 0);
}

TEST(RpLabel, SettersAndStocks) {
  TLabelShell shell(nullptr);
  // A zero spacing is raised to a small positive value, while a zero width further down is ignored
  // and leaves 2.625 in force. Changing the geometry by hand also turns the brand into lbCustom.
  shell.SetSpacingHeight(0);
  EXPECT_DOUBLE_EQ(shell.SpacingHeight(), 0.0001);
  EXPECT_EQ(shell.LabelBrand(), lbCustom);
  shell.SetLabelWidth(0);
  EXPECT_DOUBLE_EQ(shell.LabelWidth(), 2.625);

  shell.SetLabelBrand(lbAV5294);
  EXPECT_EQ(shell.LabelShape(), lsRound);
  EXPECT_EQ(shell.NumAcross(), 3);
  EXPECT_EQ(shell.NumDown(), 4);
  shell.SetLabelBrand(lbAV8167);
  EXPECT_EQ(shell.LabelShape(), lsRoundRect);
  EXPECT_EQ(shell.NumDown(), 20);
  EXPECT_DOUBLE_EQ(shell.SpacingWidth(), 2.063);
  // A stock whose sheet is not known here keeps the geometry there is.
  shell.SetLabelBrand(lbAV5163);
  EXPECT_EQ(shell.LabelBrand(), lbAV5163);
  // The 20 rows are those of lbAV8167, chosen just before.
  EXPECT_EQ(shell.NumDown(), 20);
}

TEST(RpLabel, RefusesASheetWithoutPositionsAndARunWithoutEngine) {
  for (auto [across, down] : {std::pair{0, 10}, std::pair{3, 0}}) {
    LabelRun run(5);
    run.Shell.SetNumAcross(across);
    run.Shell.SetNumDown(down);
    EXPECT_THROW(run.Shell.Execute(nullptr), EReportPrinter);
  }
  TLabelShell shell(nullptr);
  // Caught by hand because the message is checked as well as the type. FAIL reports the case where
  // nothing is thrown.
  try {
    shell.Execute(nullptr);
    FAIL() << "ran without an engine";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "No reporting engine provided for report shell.");
  }
}

// A composer that is not printing yet is started with the shell as its print handler; the
// engine reference is dropped when the engine goes away.
TEST(RpLabel, StartsItsEngineAndForgetsItWhenItIsFreed) {
  // The shell is declared before the writer and outlives it, which the last check needs. The
  // buffer also comes before the writer that streams into it.
  LabelRun run(2);
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  auto writer = std::make_unique<TRvNDRWriter>(nullptr);
  writer->StreamMode = smUser;
  writer->Stream = &buffer;
  run.Shell.SetEngine(writer.get());
  // With null passed in, the shell falls back on the engine given to SetEngine.
  run.Shell.Execute(nullptr);
  EXPECT_EQ(run.Printed.size(), 2u);
  writer.reset();
  EXPECT_EQ(run.Shell.Engine(), nullptr);
}

TEST(RpLabel, ErrorsInEventsStillEndTheLabelAndTheReport) {
  LabelRun run(5);
  bool labelAfter = false, reportAfter = false;
  // Replaces the recording handler, so the first label raises and no position is noted.
  run.Shell.OnLabelPrint = [](TBaseReport*, TLabelShell*, bool&) { RaiseReportError("bad address"); };
  run.Shell.OnLabelAfter = [&](TBaseReport*, TLabelShell*, bool&) { labelAfter = true; };
  run.Shell.OnReportAfter = [&](TBaseReport*, TLabelShell*) { reportAfter = true; };
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  int pageEvents = 0;
  writer.OnPrint = [&](TComponent*) {
    // The exception is caught inside the print handler, so the writer goes on printing and can
    // still be asked for a new page.
    EXPECT_THROW(run.Shell.Execute(&writer), EReportPrinter);
    // Set only after the shell has finished; set earlier, it would also count the page events of
    // the run itself.
    run.Shell.OnPageBefore = [&](TBaseReport*, TLabelShell*) { ++pageEvents; };
    writer.NewPage();  // the shell's page handlers are gone
  };
  writer.Execute();
  EXPECT_TRUE(labelAfter);
  EXPECT_TRUE(reportAfter);
  EXPECT_EQ(pageEvents, 0);
  EXPECT_EQ(run.Shell.ReportPrinter(), nullptr);
}

// One record is printed, yet 30 rectangles are expected: the outlines cover each position of the 3
// x 10 sheet, used or not. The rectangular shape makes them appear as Rectangle entries.
TEST(RpLabel, OutlinesGoToThePreviewOnly) {
  LabelRun run(1);
  run.Shell.DrawExtents = true;
  run.Shell.SetLabelShape(lsRect);
  const QByteArray snapshot = run.Run();
  // The same snapshot is played to both destinations, so the choice to show outlines falls at
  // playback, not while composing. Destination 1 is the preview.
  for (int destination : {0, 1}) {
    test::RecordingRender render(destination);
    render.Play(snapshot);
    SCOPED_TRACE(destination);
    EXPECT_EQ(render.Entries("Rectangle").size(), destination == 1 ? 30 : 0);
  }
}

} // namespace
} // namespace qx
