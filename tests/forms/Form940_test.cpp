// Form 940: a Virgin Islands employer's return with Schedule A, the wage base, Part 5, a
// posted year whose elective deferrals are FUTA wages, and the copy chosen on Form 941
// carried to the next print.

#include "forms/Form940.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayAutomatic.h"
#include "core/PayCompute.h"
#include "core/PayGlobals.h"
#include "core/PayPost.h"
#include "core/PayRecords.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/SampleRecords.h"
#include "forms/Form941.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {
namespace {

EmployeeData FutaEmployee(double fedEarnings, double futaEarnings, double futaLib) {
  EmployeeData e{};
  const int ytd = 3;
  e.FedEarnings[ytd] = fedEarnings;
  e.FUTAEarnings[ytd] = futaEarnings;
  e.FUTALib[ytd] = futaLib;
  return e;
}

CompanyData VirginIslands() {
  CompanyData c = test::SmallCompany();
  c.F940StateCode = QStringLiteral("VI");
  c.F940Amount[14] = 42; // 16b, as posting keeps it
  c.F940Amount[10] = 273; // 13 deposited
  return c;
}

class Form940Test : public test::TaxFormTest {
protected:
  TModalResult Show(const std::function<void(TFrm940&)>& handler) {
    return TaxFormTest::Show<TFrm940>("TFrm940", handler);
  }
};

TEST_F(Form940Test, VirginIslandsReturnPreparesScheduleAAndPrintsWithoutPartFive) {
  Open(VirginIslands(), {FutaEmployee(50000, 7000, 42)});
  Show([&](TFrm940& f) {
    const std::pair<int, double> lines[] = {{1, 50000}, {3, 43000}, {4, 43000}, {5, 7000}, {6, 42},
                                            {9, 231},   {10, 273},  {12, 0},    {18, 42}};
    for (const auto& [n, value] : lines) EXPECT_DOUBLE_EQ(f.F940Amount[n]->Value(), value) << n;
    EXPECT_DOUBLE_EQ(f.F940CRWages[53]->Value(), 7000);
    EXPECT_DOUBLE_EQ(f.F940CRAmount[53]->Value(), 231);
    EXPECT_TRUE(f.F940States[53]->Checked());
    EXPECT_TRUE(FormControl<TCheckBoxEdit>(f, "F940SchAChk2").Checked());
    EXPECT_EQ(f.LblF940CRRate[52]->Caption(), "x 0.033");
    EXPECT_TRUE(f.F940CRWages[53]->Enabled());
    EXPECT_FALSE(f.F940CRWages[1]->Enabled());
    // Line 17 (42.00) differs from line 12, but Part 5 is not printed: no check stops it.
    AnswerCopyDialog(true, false);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_TRUE(Messages().isEmpty());
    PrintLog(f);
    EXPECT_EQ(Project.Executed(), QStringList({"Form940", "ScheduleA"}));
    auto form = Project.ParamMap("Form940");
    EXPECT_EQ(form["F940StateCode1"], "V");
    EXPECT_EQ(form["F940StateCode2"], "I");
    EXPECT_EQ(form["F940SchAChk2"], "X");
    EXPECT_EQ(form["F940Amount10"], "273.00");
    EXPECT_EQ(form.count("F940Amount14"), 0u);
    EXPECT_EQ(form.count("F940Amount18"), 0u);
    auto a = Project.ParamMap("ScheduleA");
    EXPECT_EQ(a["F940States53"], "X");
    EXPECT_EQ(a["F940CRAmount53"], "231.00");
    EXPECT_EQ(a["F940CRWages53"], "7000.00");
    EXPECT_EQ(a["F940TCRAmount"], "231.00");
    EXPECT_EQ(a.count("FormCopy"), 0u);
  });
}

// The credit reduction and line 9 are wages times rate to the exact cent, half a cent up:
// 15.00 x 0.033 is 0.495 and 7.50 x 0.054 is 0.405, whose doubles lie just below the half.
TEST_F(Form940Test, ProductsOfARateAreExactToTheCent) {
  const struct {
    double Line7;
    bool NoStateWages; // line 9 computed
    const char* Reduction;
    const char* Line9;
  } cases[] = {{15, false, "0.50", ""}, {7.5, true, "0.25", "0.41"}, {15, true, "0.50", "0.81"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line7 << (c.NoStateWages ? " line 9" : ""));
    CompanyData company = VirginIslands();
    company.F940NoWages = c.NoStateWages;
    Open(company, {FutaEmployee(c.Line7, c.Line7, 0)});
    Show([&](TFrm940& f) {
      EXPECT_EQ(f.F940CRAmount[53]->Text(), QString(c.Reduction));
      EXPECT_EQ(f.F940Amount[7]->Text(), QString(*c.Line9 ? c.Line9 : "0.00"));
      PrintLog(f);
    });
    auto scheduleA = Project.ParamMap("ScheduleA");
    EXPECT_EQ(scheduleA["F940CRAmount53"], QString(c.Reduction));
    EXPECT_EQ(scheduleA["F940TCRAmount"], QString(c.Reduction));
    auto form = Project.ParamMap("Form940");
    if (*c.Line9) EXPECT_EQ(form["F940Amount7"], QString(c.Line9));
    else EXPECT_EQ(form.count("F940Amount7"), 0u);
    Project.Log.clear();
    Client.reset();
    QFile::remove(Dir.filePath("ACME.P21"));
  }
}

TEST_F(Form940Test, WageBaseAndPartFiveFromFiveHundredAndOneCent) {
  CompanyData c = test::SmallCompany();
  c.F940StateCode = QStringLiteral("OH");
  c.F940Amount[7] = 500.01 - 42; // line 10 makes line 12 500.01
  c.F940Amount[16] = 500.01;     // 16d
  c.F940Amount[10] = 500.01;
  Open(c, {FutaEmployee(50000, 7000, 42), FutaEmployee(20000, 6999.99, 0)});
  Show([&](TFrm940& f) {
    EXPECT_DOUBLE_EQ(f.F940Amount[3]->Value(), 43000); // the second employee adds nothing
    EXPECT_DOUBLE_EQ(f.F940Amount[10]->Value(), 500.01);
    EXPECT_FALSE(f.F940States[53]->Checked());
    PrintLog(f);
    auto form = Project.ParamMap("Form940");
    EXPECT_EQ(form["F940Amount17"], "500.01");
    EXPECT_EQ(form["F940Amount18"], "500.01");
    EXPECT_EQ(Project.Executed(), QStringList({"Form940"}));
    // With Part 5 printed, line 17 must match line 12.
    f.F940Amount[17]->SetValue(500);
    AnswerCopyDialog(true, false);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Messages(), QStringList({"Line 12 must equal line 17."}));
  });
}

// A year of monthly checks of 600.00 with a 10 % 401(k) deferral, each computed by the
// program's calculation and posted as posting posts it: 6480.00 of federal wages, but 7200.00
// of pay, all of it FUTA wages up to the base. FUTA 3.60 a month reaches 7000 in December,
// when 400.00 of the 600.00 are taxed (2.40): 10.80 in each of the first three quarters, 9.60
// in the fourth, 42.00 for the year. Line 3 is 7200.00, line 5 the 200.00 above the base,
// line 7 7000.00.
TEST_F(Form940Test, ElectiveDeferralsAreTaxableFUTAWages) {
  FederalRec = test::ShippedFederalTable();
  CompanyData c = test::SmallCompany();
  EmployeeData staff = test::ProcessedEmployee(1, 0);
  staff.Frequency = 4;
  staff.RegularRate = 600;
  staff.Plan401kPct = 10;
  for (int month = 1; month <= 12; ++month) {
    c.PayDateFrom = c.PayDateTo = c.PayDate = QStringLiteral("%1/15/2021").arg(month, 2, 10, QChar('0'));
    ++c.PPPCount;
    CompanyRec = c;
    EmployeeRec = staff;
    EmployeeRec.RegularTime = 1;
    CalculatePayroll();
    PeriodLiabilitySums sums;
    RecordPaidTime(sums);
    BookPeriodLiabilities(sums, month, 15);
    SavePriorPeriod();
    int paid = 0;
    PostEmployeeToDate(MonthInQuarter(month), paid);
    ClearEmployeeColumn(EmployeeRec, colCurrent + 1);
    staff = EmployeeRec;
    c = CompanyRec;
  }
  EXPECT_DOUBLE_EQ(staff.FedEarnings[colYearToDate], 6480);
  Open(c, {staff});
  Show([&](TFrm940& f) {
    const std::pair<int, double> lines[] = {{1, 7200}, {2, 0},     {3, 200},   {4, 200},   {5, 7000},
                                            {6, 42},   {14, 10.8}, {15, 10.8}, {16, 10.8}, {17, 9.6}};
    for (const auto& [n, value] : lines) EXPECT_EQ(RoundToPlaces(f.F940Amount[n]->Value(), 2), value) << n;
    EXPECT_FALSE(FormControl<TCheckBoxEdit>(f, "F940Exempt3").Checked());
  });
}

TEST_F(Form940Test, StateLinesAreCheckedFirst) {
  CompanyData c = test::SmallCompany();
  c.F940SchAChk1 = true;
  c.F940StateCode = QStringLiteral("OH");
  Open(c, {EmployeeData{}});
  Show([&](TFrm940& f) {
    TestDriver::Click(*f.BtnPrint);
    FormControl<TCheckBoxEdit>(f, "F940SchAChk1").SetChecked(false);
    f.F940StateCode->SetItemIndex(-1);
    TestDriver::Click(*f.BtnPrint);
    FormControl<TCheckBoxEdit>(f, "F940SchAChk1").SetChecked(true);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Messages(), QStringList({"Box 1b must not be checked when box 1a has been completed.",
                                       "Box 1a or 1b must be completed.",
                                       "When the multi-state employer box has been checked,~you must also check "
                                       "atleast 2 states on Schedule A."}));
  });
}

TEST_F(Form940Test, AFileCopyOfForm941CarriesToForm940) {
  CompanyData c = VirginIslands();
  c.F941Amount[11] = 100;
  c.TaxLibQtr = 100;
  c.SignerName = QStringLiteral("Ann Lee");
  PreparerRec.PrepName = QStringLiteral("Pat Doe");
  PreparerRec.FirmName = QStringLiteral("Doe Tax");
  EmployeeData paid = FutaEmployee(50000, 7000, 42);
  paid.FedEarnings[2] = 1000; // paid this quarter: no zero return
  Open(c, {paid});
  AnswerCopyDialog(false, true);
  Driver.OnModal("TRPSetupForm", [](TForm&) {}); // the run's setup window: cancelled
  TaxFormTest::Show<TFrm941>("TFrm941", [&](TFrm941& f) { TestDriver::Click(*f.BtnPrint); });
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_FALSE(FilingCopy);
  Driver.OnModal("TFrmFormCopy", [](TForm& f) { TestDriver::Click(FormControl<TButton>(f, "BtnOk")); });
  Show([&](TFrm940& f) {
    TestDriver::Click(*f.BtnPrint);
    PrintLog(f);
    auto form = Project.ParamMap("Form940");
    EXPECT_EQ(form["FormCopy"], "FILE COPY \u2014 KEEP FOR YOUR RECORDS");
    for (const char* absent : {"SignerName", "Signature", "PrepName", "PrepFirmName"})
      EXPECT_EQ(form.count(absent), 0u) << absent;
    EXPECT_EQ(Project.ParamMap("ScheduleA")["FormCopy"], "CLIENT COPY \u2014 DO NOT FILE");
  });
}

} // namespace
} // namespace qx
