// Fitting a text into its room: what prints, and at what width, for each rule.

#include "RecordingReport.h"

#include "report/engine/composer/RpFitText.h"

#include "fixtures/FakePrintSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qx {
namespace {

using test::RecordingReport;

// Writes down each printed text with the width it takes in the font it prints in.
class MeasuringReport : public RecordingReport {
public:
  struct Printed {
    QString Text;
    double Width = 0;
  };
  std::vector<Printed> Texts;

  void PrintLeftInch(const QString& text, double x) override {
    Note(text);
    RecordingReport::PrintLeftInch(text, x);
  }
  void PrintCenterInch(const QString& text, double x) override {
    Note(text);
    RecordingReport::PrintCenterInch(text, x);
  }
  void PrintRightInch(const QString& text, double x) override {
    Note(text);
    RecordingReport::PrintRightInch(text, x);
  }

private:
  void Note(const QString& text) { Texts.push_back({text, TextWidth(text)}); }
};

const QString Name = QStringLiteral("ANNA-MARGARETHE WOLFENSTEIN-MURRAY III");
const QString Amount = QStringLiteral("126,913,575.20");

struct FitCase {
  const char* What;
  QString Text;
  TTextFit Fit;
  double RoomShare;       // the room as a share of the text's width at the font's size
  bool Whole;             // the whole text prints
  bool Smaller;           // printed at a smaller size than the font's
};

TEST(RpFitTextTest, EachRuleKeepsTheTextInItsRoom) {
  const FitCase cases[] = {
      {"a name that fits", Name, TTextFit::Cut, 1.01, true, false},
      {"a heading that fits", Name, TTextFit::Shrink, 1.01, true, false},
      {"an amount that fits", Amount, TTextFit::Amount, 1.01, true, false},
      {"a long name is cut", Name, TTextFit::Cut, 0.6, false, false},
      {"a long heading shrinks", Name, TTextFit::Shrink, 0.8, true, true},
      {"a heading is cut below the floor", Name, TTextFit::Shrink, 0.2, false, true},
      {"an amount shrinks", Amount, TTextFit::Amount, 0.8, true, true},
      {"an amount is never cut", Amount, TTextFit::Amount, 0.2, true, true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.What);
    test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
    MeasuringReport report;
    double full = 0, room = 0, after = 0, size = 0;
    report.Run([&](RecordingReport& r) {
      r.SetFont(QStringLiteral("Arial"), 14);
      r.SetBold(true);
      full = r.TextWidth(c.Text);
      size = r.FontSize();
      room = full * c.RoomShare;
      for (TPrintJustify justify : {pjLeft, pjCenter, pjRight})
        PrintFitted(r, c.Text, 4.25, justify, room, c.Fit);
      after = r.TextWidth(c.Text);
      EXPECT_DOUBLE_EQ(r.FontSize(), size);
    });
    EXPECT_DOUBLE_EQ(after, full);  // the font is the report's own again
    ASSERT_EQ(report.Texts.size(), 3u);
    for (const auto& printed : report.Texts) {
      EXPECT_LE(printed.Width, room);
      EXPECT_EQ(printed.Text == c.Text, c.Whole) << printed.Text.toStdString();
      EXPECT_TRUE(c.Text.startsWith(printed.Text));
      EXPECT_FALSE(printed.Text.isEmpty());
      // Printed at the font's own size, a text keeps its width; smaller, a text that is
      // whole is narrower than at full size.
      if (c.Whole) {
        EXPECT_EQ(printed.Width < full, c.Smaller);
      }
    }
  }
}

TEST(RpFitTextTest, FittingSizeStepsByHalfPointsAndSaysWhenNothingFits) {
  test::ScopedPrintSystem spooler{std::make_unique<test::FakePrintSystem>()};
  RecordingReport report;
  report.Run([&](RecordingReport& r) {
    r.SetFont(QStringLiteral("Arial"), 14);
    const double full = r.TextWidth(Name);
    EXPECT_DOUBLE_EQ(FittingFontSize(r, Name, full), r.FontSize());
    const double smaller = FittingFontSize(r, Name, full * 0.75);
    EXPECT_LT(smaller, r.FontSize());
    EXPECT_GE(smaller, FitFloorPoints);
    EXPECT_DOUBLE_EQ(smaller * 2, std::floor(smaller * 2));
    EXPECT_DOUBLE_EQ(FittingFontSize(r, Name, full * 0.1), 0);
    EXPECT_DOUBLE_EQ(r.TextWidth(Name), full);
  });
}

} // namespace
} // namespace qx
