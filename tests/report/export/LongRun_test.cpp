// A report run of more pages than the page range's stored last page (9999) into a PDF file:
// the pages composed, the pages the snapshot holds and the pages of the file.

#include "ExportTools.h"

#include "report/export/RpRenderPDF.h"

#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpSystem.h"

#include "fixtures/FakePrintSystem.h"
#include "fixtures/RecordingRender.h"
#include "platform/ui/TestDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

constexpr int Composed = 10001;

TEST(LongRun, AnOpenRangeWritesEveryPageComposedAndAChosenRangeLimits) {
  struct Case {
    bool Chosen;  // else the run's own range, which the user has not limited
    int First, Last;
    int FirstWritten;  // the page composed that the file starts with
    int Written;
  };
  const Case cases[] = {{false, 0, 0, 1, Composed}, {true, 9998, 10000, 9998, 3}};
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  TestDriver driver;
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Chosen);
    TRvSystem run(nullptr);
    run.SystemSetups.Exclude(ssAllowSetup);
    if (c.Chosen) {
      run.SystemPrinter.FirstPage = c.First;
      run.SystemPrinter.LastPage = c.Last;
    }
    run.DefaultDest = rdFile;
    run.DoNativeOutput = false;
    run.SystemFiler.StreamMode = smFile;
    run.SystemFiler.FileName = dir.filePath("long.ndr");
    run.OutputFileName = dir.filePath("long.pdf");
    TRvRenderPDF pdf(nullptr);
    run.SetRenderObject(&pdf);
    int composed = 0;
    run.OnPrint = [&](TComponent* sender) {
      auto& report = static_cast<TBaseReport&>(*sender);
      for (int page = 1; page <= Composed; ++page) {
        if (page > 1) report.NewPage();
        report.PrintXY(1, 1, QString::number(page));
        ++composed;
      }
    };
    run.Execute();
    EXPECT_EQ(composed, Composed);

    test::RecordingRender snapshot;
    snapshot.Play(test::ReadAll(run.SystemFiler.FileName));
    EXPECT_EQ(int(snapshot.PagesPlayed().size()), c.Written);
    const QStringList texts = snapshot.Entries("LeftText");
    ASSERT_EQ(texts.size(), c.Written);
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("LeftText '%1'").arg(c.FirstWritten)));
    EXPECT_TRUE(texts.back().startsWith(QStringLiteral("LeftText '%1'").arg(c.FirstWritten + c.Written - 1)));

    const test::ToolResult pages = test::RunTool("qpdf", {"--show-npages", run.OutputFileName});
    EXPECT_EQ(pages.Output.trimmed().toInt(), c.Written) << pages.Output.toStdString();
    const QString last = QString::number(c.Written);
    const QString text = test::RunTool("pdftotext", {"-f", last, "-l", last, run.OutputFileName, "-"}).Output;
    EXPECT_EQ(text.trimmed(), QString::number(c.FirstWritten + c.Written - 1));
  }
}

} // namespace
} // namespace qx
