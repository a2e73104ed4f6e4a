// Status line, page selection and macros.

#include "RecordingReport.h"

#include "report/engine/snapshot/RpFiler.h"

#include "fixtures/FakePrintSystem.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Members are built in order, so the fake print system is in place before the report is
// constructed and is removed only after the report is gone.
class RpMacroTest : public testing::Test {
protected:
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  test::RecordingReport Report;
};

TEST_F(RpMacroTest, StatusLineCodes) {
  Report.SetStatusText({"zero", "one", "two"});
  // No run is started, so the page code prints 0, while the pass codes show the two values set
  // here.
  Report.CurrentPass = 2;
  Report.TotalPasses = 3;
  const struct {
    // Codes ignore case. A digit picks a status text counted from 0, and a missing one such as %5
    // gives nothing. In "%%P" the doubled sign is used up first, so the P stays plain text.
    const char* Format;
    const char* Expected;
  } cases[] = {
      {"Page %p of %l", "Page 0 of 9999"},
      {"%0/%2", "zero/two"},
      {"[%5]%P", "[]0"},
      {"100%", "100%"},
      {"%%P", "%P"},
      {"%x!", "<ERROR-%X>!"},
      {"pass %c of %s%nnext", "pass 2 of 3\rnext"},
      {"%f-%L", "1-9999"},
  };
  for (const auto& c : cases) {
    Report.SetStatusFormat(c.Format);
    EXPECT_EQ(Report.StatusLine(), c.Expected) << c.Format;
  }
}

TEST_F(RpMacroTest, PageSelection) {
  const struct {
    // A selection that is not empty replaces the first and last page set below. An open end runs
    // to the edge, so "10-" takes 10, 11 and 12 here, and a backward range takes nothing.
    const char* Selection;
    std::vector<int> Selected;  // among pages 1 to 12
  } cases[] = {
      {"1-3,7", {1, 2, 3, 7}},
      {"even", {2, 4, 6, 8, 10, 12}},
      {"O", {1, 3, 5, 7, 9, 11}},
      {"10-", {10, 11, 12}},
      {"-2", {1, 2}},
      {"5-2", {}},
      {"R", {}},
      {"A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"", {2, 3, 4}},  // FirstPage 2 to LastPage 4
  };
  Report.SetFirstPage(2);
  Report.SetLastPage(4);
  for (const auto& c : cases) {
    Report.SetSelection(c.Selection);
    std::vector<int> selected;
    for (int page = 1; page <= 12; ++page)
      if (Report.PageSelected(page)) selected.push_back(page);
    EXPECT_EQ(selected, c.Selected) << c.Selection;
  }
  // No last page chosen: the range runs to the end, past the stored 9999.
  Report.SetSelection("");
  for (int last : {OpenLastPage, 0}) {
    Report.SetLastPage(last);
    EXPECT_FALSE(Report.PageSelected(1)) << last;
    EXPECT_TRUE(Report.PageSelected(9999)) << last;
    EXPECT_TRUE(Report.PageSelected(10000)) << last;
    EXPECT_TRUE(Report.PageSelected(123456)) << last;
  }
  // Unlike the open values above, 10000 is a real limit and shuts out page 10001.
  Report.SetLastPage(10000);
  EXPECT_TRUE(Report.PageSelected(10000));
  EXPECT_FALSE(Report.PageSelected(10001));
  Report.SetSelection("3,x");
  // The list is read from the left only as far as needed: page 3 matches before the x is reached,
  // page 4 has to read it and throws.
  EXPECT_TRUE(Report.PageSelected(3));
  EXPECT_THROW(Report.PageSelected(4), EConvertError);
}

TEST_F(RpMacroTest, MacrosAreAnsweredAtOnceByADirectComposer) {
  Report.SetMacroData({"first", "second"});
  // The offset shows only in the relative number: on page 2 that is 2 + 10 = 12, while the current
  // page stays 2.
  Report.PageNumOffset = 10;
  Report.Run([](test::RecordingReport& r) {
    r.NewPage();
    EXPECT_EQ(r.Macro(midCurrentPage), "2");
    EXPECT_EQ(r.Macro(midRelativePage), "12");
    EXPECT_EQ(r.Macro(midTotalPages), "2");
    EXPECT_EQ(r.Macro(midUser02), "second");
    EXPECT_EQ(r.Macro(midUser03), "");
    EXPECT_EQ(r.Macro(midCurrDateUS), r.ReportDateTime.date().toString("MM/dd/yy"));
    EXPECT_EQ(r.Macro(midCurrTime24), r.ReportDateTime.time().toString("HH:mm"));
  });
}

TEST_F(RpMacroTest, TheSnapshotWriterDefersMacrosAsTokens) {
  TRvNDRWriter writer(nullptr);
  // A token is the character 0xFD, the letters and the macro's number in two digits, so number 0
  // is written as 00 and tokens keep one length.
  const QString token = QString(QChar(0xFD)) + "$RPCM";
  EXPECT_EQ(writer.Macro(midTotalPages), token + "10");
  EXPECT_EQ(writer.Macro(midCurrDateShort), token + "00");
  EXPECT_EQ(writer.Macro(midUser20), token + "35");
  // Answered at once from the writer's state, which without a run is page 0 with no offset.
  EXPECT_EQ(writer.Macro(midRelativePage), "0");  // never a token
}

} // namespace
} // namespace qx
