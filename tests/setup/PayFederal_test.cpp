// The federal table the build ships, and the form that shows it without ever changing it.

#include "setup/PayFederal.h"

#include "common/DollarEdit.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace qx {
namespace {

// Compares the shipped table with expected figures bit for bit, checks that its rows fit together,
// and then drives the form and the code that makes a missing table. Contents and BytesOf turn a
// file and a figure into raw bytes for those comparisons; a file that cannot be opened gives an
// empty array, just as an empty file does. The form tests work on a copy of the table under
// FederalFileName, which SetUp must put in place before LoadFromFile runs. The last test needs no
// form and uses a folder of its own.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray BytesOf(double value) { return QByteArray(reinterpret_cast<const char*>(&value), sizeof value); }

TEST(ShippedFederalTableTest, HoldsThe2021FiguresSlotBySlot) {
  const QByteArray file = Contents(test::ShippedFederalTablePath());
  // 760 bytes are 95 doubles of 8 bytes, slots 0 to 94. A table that could not be read stops the
  // test here with size 0.
  ASSERT_EQ(file.size(), 760);
  // Slots 0 to 83 are three blocks of 28, one for each filing status: 7 lower bounds, 7 upper
  // bounds, 7 amounts and 7 rates. Slot 20 is thus 14 + 6, the single amount of row 7. Slots 87
  // and 92 follow from their neighbours: 142800 at 6.2 percent is 8853.60, and 7000 at 0.6 percent
  // is 42.00.
  const struct {
    int Slot;
    double Value;
  } cells[] = {
      {0, 3950},         {6, 527550},       {7, 13900},  {13, 999999999999}, {20, 157804.25}, {27, 37},
      {28, 12200},       {48, 168993.50},   {56, 10200}, {76, 156355},      {77, 10},        {84, 4300},
      {85, 6.2},         {86, 142800},      {87, 8853.60}, {88, 1.45},      {89, 0},         {90, 0.6},
      {91, 7000},        {92, 42.00},       {93, 0.9},   {94, 200000},
  };
  for (const auto& s : cells) EXPECT_EQ(file.mid(s.Slot * 8, 8), BytesOf(s.Value)) << "slot " << s.Slot;
}

TEST(ShippedFederalTableTest, RowsJoinAndTheTopRowIsOpen) {
  const FederalTaxData t = test::ShippedFederalTable();
  // The pairs hold pointers into t, so t has to outlive the loop.
  for (const auto& [over, notOver] : {std::pair{t.SWagesOver, t.SWagesNotOver},
                                      std::pair{t.MWagesOver, t.MWagesNotOver},
                                      std::pair{t.HOHWagesOver, t.HOHWagesNotOver}}) {
    // Slot 7, the upper bound of the first single row, is 13900, so the lower bound of the second
    // row must be 13900 too. A gap or an overlap between two rows fails here.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(notOver[row], over[row + 1]);
    EXPECT_EQ(notOver[6], 999999999999);
  }
}

// Each row's tax amount is the tax of the rows below it at its lower bound, as the IRS
// schedules are built: a mistyped figure breaks the chain.
TEST(ShippedFederalTableTest, EachRowsAmountIsTheTaxOfTheRowsBelow) {
  const FederalTaxData t = test::ShippedFederalTable();
  const struct {
    const char* Status;
    const double *Over, *Amount, *Rate;
  } schedules[] = {{"single", t.SWagesOver, t.STaxAmount, t.STaxRate},
                   {"married", t.MWagesOver, t.MTaxAmount, t.MTaxRate},
                   {"head of household", t.HOHWagesOver, t.HOHTaxAmount, t.HOHTaxRate}};
  for (const auto& s : schedules) {
    EXPECT_EQ(s.Amount[0], 0) << s.Status;
    // Row 1 has no row below it, so the chain starts at the second. Rates are percentages, hence
    // the division by 100, and the tolerance takes up floating-point rounding.
    for (int row = 1; row < 7; ++row)
      EXPECT_NEAR(s.Amount[row], s.Amount[row - 1] + (s.Over[row] - s.Over[row - 1]) * s.Rate[row - 1] / 100, 1e-6)
          << s.Status << " row " << row + 1;
  }
}

class FederalFormTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    FederalFileName = test::TestProgramFolder() + "/QUILLEX.FTT";
    ASSERT_TRUE(QFile::copy(test::ShippedFederalTablePath(), FederalFileName));
    TFrmFederal::LoadFromFile();
  }
  void TearDown() override { EXPECT_TRUE(Driver.UnexpectedForms.empty()); }

  TestDriver Driver;
};

TEST_F(FederalFormTest, ShowsTheTableReadOnlyAndWritesNothing) {
  const QByteArray before = Contents(FederalFileName);
  const FederalTaxData loaded = FederalRec;
  // An ASSERT inside the handler leaves just the handler, so this flag, set on its last line,
  // shows that the handler ran to its end.
  bool shown = false;
  Driver.OnModal("TFrmFederal", [&](TForm& f) {
    auto& form = static_cast<TFrmFederal&>(f);
    const struct {
      const char* Name;
      const char* Text;
    } expected[] = {
        {"SWagesOver1", "$3,950"},          {"SWagesNotOver7", "$999,999,999,999"}, {"STaxAmount7", "157,804.25"},
        {"STaxRate2", "12.00"},             {"MTaxAmount7", "168,993.50"},          {"HOHWagesOver4", "$96,550"},
        {"ExemptionVal", "4,300"},          {"FICARate", "6.20"},                  {"MaxFICAWages", "142,800"},
        {"MedicareRate", "1.45"},           {"MaxMedicareWages", "0"},             {"FUTARate", "0.60"},
        {"MaxFUTAWages", "7,000"},          {"MedSurcharge", "0.90"},              {"MedExclWages", "200,000"},
    };
    for (const auto& x : expected) {
      auto* edit = dynamic_cast<TEdit*>(form.FindComponent(x.Name));
      ASSERT_NE(edit, nullptr) << x.Name;
      EXPECT_EQ(edit->Text(), x.Text) << x.Name;
    }
    int edits = 0;
    for (int i = 0; i < form.ComponentCount(); ++i)
      if (auto* edit = dynamic_cast<TEdit*>(form.Component(i))) {
        ++edits;
        EXPECT_TRUE(edit->ReadOnly()) << edit->Name().toStdString();
        EXPECT_FALSE(edit->TabStop) << edit->Name().toStdString();
      }
    // Three schedules of 7 rows and 4 columns make 84 edits; the nine single figures at the end of
    // the list above make the rest.
    EXPECT_EQ(edits, 84 + 9);
    TestDriver::TypeText(*form.FICARate, "9");
    EXPECT_EQ(form.FICARate->Text(), "6.20");
    TestDriver::Focus(*form.BtnClose);
    TestDriver::PressKey(*form.BtnClose, VK_TAB); // the button is the only tab stop
    EXPECT_TRUE(form.BtnClose->Focused());
    EXPECT_EQ(form.ActiveControl(), form.BtnClose);
    form.BtnClose->Click();
    shown = true;
  });
  TFrmFederal form(nullptr);
  form.ShowModal();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Contents(FederalFileName), before);
  // The comparison takes in the whole record, including figures that no edit shows.
  EXPECT_EQ(std::memcmp(&FederalRec, &loaded, sizeof loaded), 0);
}

TEST_F(FederalFormTest, ShrinksWithTheScalingSetting) {
  // This temporary form is gone before ScalingPct changes, so its width is the unscaled one; a
  // second form is built after the change.
  const int fullWidth = TFrmFederal(nullptr).ClientWidth();
  ScalingPct = 85;
  const TFrmFederal scaled(nullptr);
  // The integer division drops the fraction, so a width that was rounded may differ by 1.
  EXPECT_NEAR(scaled.ClientWidth(), fullWidth * 85 / 100, 1);
  EXPECT_DOUBLE_EQ(scaled.BtnClose->Font().Size, 8 * 0.85);
}

// The table a first start makes is found whole or not at all. An empty table, which a first
// start killed between making and writing it leaves, is made anew, a whole one never. Two
// first starts at once each find a whole table afterwards, whichever of them put it there.
TEST(FederalTableTest, AnEmptyTableIsMadeAnewAndTwoFirstStartsAtOnceBothFindItWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("QUILLEX.FTT");
  QFile left(path);
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  MakeFederalTableIfMissing(path);
  EXPECT_EQ(Contents(path), QByteArray(760, '\0'));
  const QByteArray shipped = Contents(test::ShippedFederalTablePath());
  // The shipped figures differ from the zeros of a new table, so a table made anew would show. The
  // removal comes first because QFile::copy does not overwrite.
  ASSERT_TRUE(QFile::remove(path) && QFile::copy(test::ShippedFederalTablePath(), path));
  MakeFederalTableIfMissing(path);
  EXPECT_EQ(Contents(path), shipped);

  // A single round can miss the moment where the two starts overlap, so the race is run many
  // times, each on a file name not used before.
  constexpr int Rounds = 200, Starts = 2;
  int whole = 0;
  for (int round = 0; round < Rounds; ++round) {
    const QString table = dir.filePath(QStringLiteral("%1.FTT").arg(round));
    std::atomic<int> waiting{Starts};
    std::atomic<int> found{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < Starts; ++i)
      starts.emplace_back([&] {
        // Each thread counts itself down and then yields until both have done so, which brings the
        // two calls as close together as possible.
        for (--waiting; waiting > 0;) std::this_thread::yield();
        // An exception leaving a thread would end the whole test program. Caught here, it keeps
        // found below Starts and the round is not counted.
        try {
          MakeFederalTableIfMissing(table);
          // The size is taken right after the thread's own call, so a start that returned while
          // the other was still writing would see a short file.
          if (QFileInfo(table).size() == 760) ++found;
        } catch (const std::exception&) {
        }
      });
    for (std::thread& start : starts) start.join();
    whole += found == Starts;
  }
  EXPECT_EQ(whole, Rounds);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), Rounds + 1); // no working file left
}

} // namespace
} // namespace qx
