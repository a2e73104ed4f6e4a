// The bar-code components: bounds that follow the symbol, the justification rebuilt on
// loading, printing at the page position and back, and the designed text after a run.

#include "BarFixture.h"

#include "report/components/RvCsBars.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"
#include "platform/sys/Exception.h"

#include "../engine/SnapshotFixture.h"
#include "../project/FilerFixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RvCsBars, PostNetKeepsItsHeightAndPrintsNoReadableLine) {
  TDuzoPostNetBarCode zip(nullptr);
  zip.SetHeight(1.0);
  EXPECT_DOUBLE_EQ(zip.GetHeight(), 0.125);
  EXPECT_FALSE(zip.PrintReadable());
  EXPECT_DOUBLE_EQ(zip.BarCode().BarWidth(), 0.02);

  TDuzoI2of5BarCode i25(nullptr);
  i25.SetText("12A3");
  EXPECT_EQ(i25.GetText(), "123");
  EXPECT_DOUBLE_EQ(i25.GetHeight(), 0.25);
  EXPECT_DOUBLE_EQ(i25.GetWidth(), i25.BarCode().Width());
}

// With AutoSize a width assignment only re-fits the control to the symbol; a centred or
// right-anchored component keeps that edge.
TEST(RvCsBars, AutoSizeKeepsTheAnchorOfTheJustification) {
  for (TPrintJustify justify : {pjLeft, pjCenter, pjRight}) {
    TDuzoCode39BarCode bars(nullptr);
    bars.SetText("AB");
    bars.SetLeft(2);
    bars.SetBarCodeJustify(justify);
    const double left = bars.GetLeft(), center = bars.Center(), right = bars.Right();
    bars.BarCode().SetBarWidth(0.02);  // the symbol grows behind the control's back
    bars.SetWidth(9);
    EXPECT_NEAR(bars.GetWidth(), bars.BarCode().Width(), 1e-9) << int(justify);
    const double kept = justify == pjLeft ? bars.GetLeft() : justify == pjCenter ? bars.Center() : bars.Right();
    EXPECT_NEAR(kept, justify == pjLeft ? left : justify == pjCenter ? center : right, 1e-9) << int(justify);
  }
  TDuzoCode39BarCode fixed(nullptr);
  fixed.SetAutoSize(false);
  fixed.SetWidth(3);
  EXPECT_DOUBLE_EQ(fixed.GetWidth(), 3);
}

TEST(RvCsBars, TheStoredAnchorBringsBackTheJustification) {
  RunGroupProcs("RVCLBars");
  for (TPrintJustify justify : {pjLeft, pjCenter, pjRight}) {
    TDuzoCode128BarCode bars(nullptr);
    bars.SetText("Quillex");
    bars.SetLeft(1.5);
    bars.SetTop(2);
    bars.SetBarCodeJustify(justify);
    TDuzoCode128BarCode copy(nullptr);
    test::ReadTree(test::WriteTree(bars), copy);
    EXPECT_EQ(copy.BarCodeJustify(), justify);
    EXPECT_NEAR(copy.GetLeft(), 1.5, 1e-9);
    EXPECT_NEAR(copy.GetTop(), 2, 1e-9);
    EXPECT_EQ(copy.GetText(), "Quillex");
    EXPECT_NEAR(copy.BarCode().Left(), bars.BarCode().Left(), 1e-9);
  }
}

class FailingWriter : public TRvNDRWriter {
public:
  FailingWriter() : TRvNDRWriter(nullptr) {}
  void Rectangle(double, double, double, double) override { RaiseReportError("no ink"); }
};

// Printing moves the symbol to the page and back, so a second print lands on the same
// place; a print that raises still puts the symbol back and lets go of the composer.
TEST(RvCsBars, PrintingReturnsTheSymbolToTheControlAlsoAfterAnError) {
  TDuzoI2of5BarCode bars(nullptr);
  bars.SetText("1234");
  bars.SetLeft(1);
  bars.SetTop(2);
  bars.SetBarCodeJustify(pjCenter);
  const double center = bars.BarCode().Center();
  const QByteArray snapshot = test::ComposeSnapshot([&](TRvNDRWriter& writer) {
    bars.PrintSelf(&writer);
    bars.PrintSelf(&writer);
  });
  const auto rects = test::SnapshotRectangles(snapshot);
  ASSERT_EQ(rects.size() % 2, 0u);
  const std::size_t half = rects.size() / 2;
  ASSERT_GT(half, 0u);
  EXPECT_NEAR(rects[0][0], 1, 1e-5);
  EXPECT_NEAR(rects[0][1], 2, 1e-5);
  for (std::size_t i = 0; i < half; ++i) EXPECT_EQ(rects[i], rects[half + i]) << i;
  EXPECT_EQ(bars.BarCode().BaseReport(), nullptr);

  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  FailingWriter failing;
  failing.StreamMode = smUser;
  failing.Stream = &buffer;
  failing.OnPrint = [&](TComponent*) { EXPECT_THROW(bars.PrintSelf(&failing), EReportPrinter); };
  failing.Execute();
  EXPECT_EQ(bars.BarCode().BaseReport(), nullptr);
  EXPECT_EQ(bars.BarCodeJustify(), pjCenter);
  EXPECT_NEAR(bars.BarCode().Center(), center, 1e-9);
  EXPECT_NEAR(bars.GetTop(), 2, 1e-9);
}

TEST(RvCsBars, TheDesignedTextComesBackAfterARun) {
  TDuzoCode39BarCode bars(nullptr);
  bars.SetText("DESIGN");
  bars.BeforeReport();
  bars.SetText("RUN");
  bars.AfterReport();
  EXPECT_EQ(bars.GetText(), "DESIGN");
  EXPECT_NEAR(bars.GetWidth(), bars.BarCode().Width(), 1e-9);
}

class EmptyView : public TDuzoBaseDataView {
public:
  using TDuzoBaseDataView::TDuzoBaseDataView;
  void FetchRow(int) override {}
  void CreateFields() override {}
  void SetFilter(const std::vector<TDuzoFilterItem>&) override {}
  void SetRemoteSort(const QStringList&) override {}
};

// A data text goes into the symbol for the print only: the bars are those of the evaluated
// text, the control keeps its size, and the designed text is back after the run.
TEST(RvCsBars, ADataFieldPrintsItsTextForTheRun) {
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->SetParam("Zip", "12345-6789");
  auto* zip = new TDuzoPostNetBarCode(project);
  zip->SetParent(project);
  zip->SetText("0");
  zip->SetDataField("Param.Zip");
  const QString designed = zip->GetText();
  const double width = zip->GetWidth();
  TDuzoPostNetBarCode expected(nullptr);
  expected.SetText("123456789");

  zip->BeforeReport();
  const auto printed = test::SnapshotRectangles(test::ComposeSnapshot([&](TRvNDRWriter& w) { zip->PrintSelf(&w); }));
  EXPECT_DOUBLE_EQ(zip->GetWidth(), width);
  zip->AfterReport();
  EXPECT_EQ(printed.size(), 52u); // nine digits and the check digit, framed
  EXPECT_EQ(printed, test::SnapshotRectangles(
                         test::ComposeSnapshot([&](TRvNDRWriter& w) { expected.PrintSelf(&w); })));
  EXPECT_EQ(zip->GetText(), designed);
  EXPECT_DOUBLE_EQ(zip->GetWidth(), width);
}


TEST(RvCsBars, TheDataPropertiesGoIntoTheProjectFile) {
  RunGroupProcs("RVCLBars"); // the reader finds the class by name
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  auto* view = new EmptyView(project);
  view->SetParent(project);
  view->SetName("Emp");
  auto* bars = new TDuzoCode39BarCode(project);
  bars->SetParent(project);
  bars->SetDataView(view);
  bars->SetDataField("Emp.Zip");
  auto* copy = new TDuzoCode39BarCode(project);
  copy->SetParent(project);
  test::ReadTree(test::WriteTree(*bars), *copy);
  EXPECT_EQ(copy->DataView(), view);
  EXPECT_EQ(copy->DataField(), "Emp.Zip");
}

// A view that is replaced follows its replacement; only a view may replace it.
TEST(RvCsBars, TheDataViewFollowsAReplacedView) {
  EmptyView first(nullptr), second(nullptr);
  TDuzoCode39BarCode other(nullptr);
  TDuzoCode39BarCode bars(nullptr);
  bars.SetDataView(&first);
  bars.ChangeReference(&second, nullptr);
  EXPECT_EQ(bars.DataView(), &first);
  bars.ChangeReference(&first, &second);
  EXPECT_EQ(bars.DataView(), &second);
  EXPECT_THROW(bars.ChangeReference(&second, &other), EInvalidCast);
  EXPECT_EQ(bars.DataView(), &second);
  bars.ChangeReference(&second, nullptr);
  EXPECT_EQ(bars.DataView(), nullptr);
}

TEST(RvCsBars, RegisteredUnderTheirGroupAndModule) {
  RunGroupProcs("RVCLBars");
  for (const char* name : {"TDuzoPostNetBarCode", "TDuzoI2of5BarCode", "TDuzoCode39BarCode", "TDuzoCode128BarCode",
                           "TDuzoUPCBarCode", "TDuzoEANBarCode"}) {
    const TDuzoClassInfo* info = DuzoClassRegistry().Find(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(FindClassModule(name), "RVCsBars");
    std::unique_ptr<TPublished> made(info->Create(nullptr));
    EXPECT_TRUE(made->InheritsFrom(TDuzoBaseBarCode::StaticClass())) << name;
  }
}

} // namespace
} // namespace qx
