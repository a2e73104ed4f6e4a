// The employee labels: one label a record on Avery 5160 sheets, the text lower without a bar
// code, the bar code under a ZIP+4 address, and portrait whatever printer setup is stored.

#include "forms/EmpLabels.h"

#include "core/CommandRegistry.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "forms/FormCommands.h"
#include "platform/sys/Registry.h"
#include "report/engine/windows/PrinterSetup.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/engine/windows/RpSettings.h"
#include "report/project/RpLabel.h"

#include "reports/TextExtents.h"

#include "CheckFixture.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ReportCapture;

// Prints employee labels from small client files and checks where each text and bar lands on the
// page, in inches. Each test opens a client, captures the printed report and compares coordinates
// built from the sheet's geometry: a left edge at 0.188, a column pitch of 2.75 and a text margin
// of 0.13. The fixture lends its own registry object to the report settings, so a test can store a
// printer setup before printing. The last test goes through the menu command and its dialogs
// instead of capturing the report directly.
class EmpLabelsTest : public test::CheckTest {
protected:
  EmpLabelsTest() {
    ReportFileName = QDir(test::TestHome()).filePath("QUILLEX.RPT");
    SetReportSettingsHook([this] { return TReportSettings{&Registry, Root}; });
    // The printer setup is a global, so it is blanked here to keep an earlier test's choice out of
    // this one.
    PrinterSetupRec = PrinterSetupData{};
  }
  // The hook's lambda captures this fixture, so it must be removed before Registry and Root are
  // destroyed.
  ~EmpLabelsTest() override { SetReportSettingsHook(nullptr); }

  // Numbers run from 1, so the last name is "Pat Payee" followed by count. A second call in one
  // test replaces the open client.
  void OpenStaff(int count) {
    std::vector<EmployeeData> staff;
    for (int n = 1; n <= count; ++n) staff.push_back(test::PaidEmployee(n, 0));
    Open(CompanyData{}, staff);
  }
  // The labels component lives only for this call; the capture is returned by value and outlives
  // it.
  ReportCapture Print() {
    TEmpLabels labels(Application);
    return ReportCapture(*labels.RptEmpLabels, Driver);
  }

  const QString Root = QStringLiteral("Software\\Quillex\\2021\\");
  TRegistry Registry;
};

TEST_F(EmpLabelsTest, ThirtyFillASheetAndTheThirtyFirstStartsTheNext) {
  OpenStaff(30);
  // Record 7 is neither the first nor the last, so a print run that ended on either would fail the
  // check below.
  FrmDataModule->RSEmployee->SetCurrentRecord(7);
  const ReportCapture thirty = Print();
  EXPECT_EQ(thirty.PageCount(), 1);
  EXPECT_EQ(thirty.Find("Pat Payee 30").size(), 1u);
  // The employee file is back on its record.
  EXPECT_EQ(FrmDataModule->RSEmployee->CurrentRecord(), 7);

  OpenStaff(31);
  const ReportCapture c = Print();
  ASSERT_EQ(c.PageCount(), 2);
  // A count of one for "Pat Payee 1" needs a match on the whole text, since 10 to 19 begin the
  // same way.
  for (int n = 1; n <= 31; ++n) EXPECT_EQ(c.Find(QStringLiteral("Pat Payee %1").arg(n)).size(), 1u) << n;
  const test::CapturedText last = c.Only("Pat Payee 31");
  EXPECT_EQ(last.Page, 2);
  EXPECT_NEAR(last.X, 0.188 + 0.13, 1e-5);
  EXPECT_NEAR(last.Baseline, 0.5 + 0.25, 1e-5);
  // Label 30 is the last cell of the first sheet.
  EXPECT_NEAR(c.Only("Pat Payee 30").X, 0.188 + 2 * 2.75 + 0.13, 1e-5);
  // Ten rows lie one inch apart, so the last is 9 inches below the first: 0.5 + 9 + 0.25 = 9.75.
  EXPECT_NEAR(c.Only("Pat Payee 30").Baseline, 0.5 + 9 + 0.25, 1e-5);
}

TEST_F(EmpLabelsTest, AZipPlus4GetsABarCodeAndFiveDigitsPrintLower) {
  std::vector<EmployeeData> staff = {test::PaidEmployee(1, 0), test::PaidEmployee(2, 0)};
  // The ZIP code and the printed city line are separate fields, so both are shortened to five
  // digits.
  staff[1].ZipCode = QStringLiteral("08540");
  staff[1].EmpCityStateZip = QStringLiteral("Princeton, NJ 08540");
  Open(CompanyData{}, staff);
  const ReportCapture c = Print();
  const test::CapturedText first = c.Only("Pat Payee 1");
  EXPECT_NEAR(first.Baseline, 0.5 + 0.25, 1e-5);
  EXPECT_EQ(first.Font, "Arial");
  EXPECT_NEAR(first.Size, 9, 0.15);
  const test::CapturedText city = c.Only("Princeton, NJ 08540-1234");
  const test::CapturedText second = c.Only("Pat Payee 2");
  EXPECT_NEAR(second.Baseline, 0.5 + 0.38, 1e-5);
  EXPECT_NEAR(second.X, 0.188 + 2.75 + 0.13, 1e-5);
  // 52 bars, all in the first label, their bottoms 0.13 below the line after the city line.
  const QStringList bars = c.EntriesOnPage(1, "Rectangle ");
  // A POSTNET code for a ZIP+4 has nine digits and a check digit at five bars each, plus two frame
  // bars: 10 * 5 + 2 = 52.
  ASSERT_EQ(bars.size(), 52);
  // Both employees share this street, so the first match is taken; it is the one in the first
  // label.
  const double lineHeight = city.Baseline - c.Find("12 Elm St").at(0).Baseline;
  for (const QString& bar : bars) {
    // Split at blanks, the entry holds its name at 0, the left edge at 1, the right edge at 3 and
    // the bottom at 4.
    const QStringList v = bar.split(' ');
    EXPECT_LT(v[3].toDouble(), 0.188 + 2.625);
    EXPECT_NEAR(v[4].toDouble(), city.Baseline + lineHeight + 0.13, 1e-4);
  }
  EXPECT_NEAR(bars[0].split(' ')[1].toDouble(), 0.188 + 0.13, 1e-5);
}

TEST_F(EmpLabelsTest, EveryLineStaysWithinItsLabel) {
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 3; ++n) {
    EmployeeData e = test::PaidEmployee(n, 0);
    e.EmpFullName = QStringLiteral("ANNA-MARGARETHE WOLFENSTEIN-MURRAY III");
    e.Address = QStringLiteral("12345 WOLFENSTEIN-MURRAY BLVD.");
    staff.push_back(e);
  }
  Open(CompanyData{}, staff);
  const ReportCapture c = Print();
  // Three lines on each of three labels; the loop relies on them being captured label by label, so
  // text 4 belongs to label 4 / 3 = 1, whose left edge is 2.938.
  ASSERT_EQ(c.Texts.size(), 9u);
  for (std::size_t i = 0; i < c.Texts.size(); ++i) {
    SCOPED_TRACE(c.Texts[i].Text.toStdString());
    // Three labels across, 2.625 wide at a pitch of 2.75 from 0.188, each with its margin.
    const double label = 0.188 + double(i / 3) * 2.75;
    const test::TextBox box = test::BoxOf(c.Texts[i]);
    EXPECT_NEAR(box.Left, label + 0.13, 1e-5);
    EXPECT_LE(box.Right, label + 2.625 - 0.13 + 1e-3);
  }
  // The name is cut, the lines that fit are whole.
  EXPECT_TRUE(c.Texts[0].Text.startsWith("ANNA-MARGARETHE WOLFENSTEIN"));
  EXPECT_NE(c.Texts[0].Text, "ANNA-MARGARETHE WOLFENSTEIN-MURRAY III");
  EXPECT_EQ(c.Find("Princeton, NJ 08540-1234").size(), 3u);
}

TEST_F(EmpLabelsTest, AStoredLandscapeSetupStillPrintsPortrait) {
  ASSERT_TRUE(Registry.OpenKey(Root + "Printer", true));
  Registry.WriteString("Name", "HP LaserJet");
  Registry.WriteString("Paper", "Letter");
  Registry.WriteString("Bin", "");
  Registry.WriteInteger("Orientation", 1);
  Registry.WriteBool("Collate", false);
  Registry.WriteInteger("Duplex", 0);
  Registry.WriteInteger("Copies", 1);
  // The report settings use this same registry object, so the key is closed before printing.
  Registry.CloseKey();
  OpenStaff(1);
  const ReportCapture c = Print();
  ASSERT_EQ(c.PageCount(), 1);
  // A landscape Letter page would be 11 inches wide.
  EXPECT_EQ(c.Pages[0].Width, 8.5);
  EXPECT_EQ(c.Find("Pat Payee 1").size(), 1u);
}

TEST_F(EmpLabelsTest, TheMenuCommandPrintsThroughTheMainWindowsLabels) {
  ClearCommands();
  RegisterFormWindows();
  OpenStaff(2);
  TComponent owner(nullptr);
  bool previewed = false;
  // Both handlers are set before the command runs, because it opens these dialogs modally.
  Driver.OnModal("TRPSetupForm", [](TForm& form) {
    auto& setup = static_cast<TRPSetupForm&>(form);
    setup.PreviewRB->SetChecked(true);
    TestDriver::Click(*setup.bbtnOK);
  });
  Driver.OnModal("TFrmReportPreview", [&](TForm& form) {
    previewed = true;
    EXPECT_EQ(form.Caption(), "Employee Labels Preview (Avery 5160)");
    form.Close();
  });
  ASSERT_TRUE(RunCommand("MnuEmployeeLabelsClick", &owner));
  EXPECT_TRUE(previewed);
  // The components stay with their owner for the next run.
  TEmpLabels* labels = &EmpLabelsOf(&owner);
  ASSERT_TRUE(RunCommand("MnuEmployeeLabelsClick", &owner));
  EXPECT_EQ(&EmpLabelsOf(&owner), labels);
  ClearCommands();
}

} // namespace
} // namespace qx
