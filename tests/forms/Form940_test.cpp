// Form 940: a Virgin Islands employer's return with Schedule A, the wage base, Part 5, posted
// years whose lines agree with the FUTA wages of their checks, the exempt boxes, and the copy
// chosen on Form 941 carried to the next print.

#include "forms/Form940.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayCompute.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "fixtures/PayrollCase.h"
#include "fixtures/SampleRecords.h"
#include "forms/Form941.h"
#include "forms/TaxFormFixture.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/RpSystem.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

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
  // The program reads the federal table at start-up; the form takes the FUTA wage base from it.
  void SetUp() override {
    TaxFormTest::SetUp();
    FederalRec = test::ShippedFederalTable();
  }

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
  Open(c, {FutaEmployee(50000, 7000, 42), FutaEmployee(6999.99, 6999.99, 0)});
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

// An employee of the small company paid a salary of one period at frequency, with a 401(k)
// deferral of pct percent.
EmployeeData Salaried(int frequency, double pct) {
  EmployeeData e = test::ProcessedEmployee(1, 0);
  e.Frequency = std::uint8_t(frequency);
  e.Plan401kPct = pct;
  return e;
}

// The amount lines 3 to 8 (entries 1 to 6) and line 17 (entry 18) as the form shows them.
void ExpectLines(const TFrm940& f, std::initializer_list<std::pair<int, double>> lines) {
  for (const auto& [n, value] : lines) EXPECT_EQ(RoundToPlaces(f.F940Amount[n]->Value(), 2), value) << n;
}

// A year of monthly checks of 600.00 with a 10 % 401(k) deferral, each computed by the
// program's calculation and posted as posting posts it: 6480.00 of federal wages, but 7200.00
// of pay, all of it FUTA wages up to the base. FUTA 3.60 a month reaches 7000 in December,
// when 400.00 of the 600.00 are taxed (2.40): 10.80 in each of the first three quarters, 9.60
// in the fourth, 42.00 for the year. Line 3 is 7200.00, line 5 the 200.00 above the base,
// line 7 7000.00.
TEST_F(Form940Test, ElectiveDeferralsAreTaxableFUTAWages) {
  CompanyData c = test::SmallCompany();
  EmployeeData staff = Salaried(4, 10);
  test::PostChecks(c, staff, std::vector<double>(12, 600), QDate(2021, 1, 15), 30);
  EXPECT_DOUBLE_EQ(staff.FedEarnings[colYearToDate], 6480);
  Open(c, {staff});
  Show([&](TFrm940& f) {
    ExpectLines(f, {{1, 7200}, {2, 0}, {3, 200}, {4, 200}, {5, 7000}, {6, 42}, {14, 10.8}, {15, 10.8}, {16, 10.8},
                    {17, 9.6}});
    EXPECT_FALSE(FormControl<TCheckBoxEdit>(f, "F940Exempt3").Checked());
  });
}

// Two employees whose FUTA wages reach 7,000.00 exactly, which their year holds a rounding step
// below (6999.9999999999991):
// - biweekly 2,307.70 with a 10 % 401(k): 26 checks are 60,000.20 of pay (federal wages
//   26 x 2,076.93 = 54,000.18, deferrals 26 x 230.77 = 6,000.02). FUTA wages 2,307.70 on the
//   first three checks and 76.90 on the fourth: 7,000.00; FUTA 13.85 x 3 = 41.55, then 0.46
//   trued up to 0.45: 42.00. Above the base: 60,000.20 - 7,000.00 = 53,000.20.
// - weekly 226.11 for 52 weeks: 11,757.72 of pay. FUTA wages 30 x 226.11 = 6,783.30, then
//   216.70: 7,000.00; FUTA 1.36 x 30 = 40.80, then 1.30 trued up to 1.20: 42.00. Above the base:
//   4,757.72.
// Line 3 71,757.92; line 4 0; line 5 53,000.20 + 4,757.72 = 57,757.92; line 6 57,757.92;
// line 7 14,000.00; line 8 84.00, which is 0.6 % of line 7.
TEST_F(Form940Test, AYearThatReachesTheBaseInCentsHasReachedIt) {
  CompanyData c = test::SmallCompany();
  EmployeeData biweekly = Salaried(2, 10), weekly = Salaried(1, 0);
  weekly.EmployeeNum = 2;
  test::PostChecks(c, biweekly, std::vector<double>(26, 2307.70), QDate(2021, 1, 8), 14);
  test::PostChecks(c, weekly, std::vector<double>(52, 226.11), QDate(2021, 1, 8), 7);
  Open(c, {biweekly, weekly});
  Show([&](TFrm940& f) {
    ExpectLines(f, {{1, 71757.92}, {2, 0}, {3, 57757.92}, {4, 57757.92}, {5, 14000}, {6, 84}, {18, 84}});
  });
}

// Two weekly employees at 7.25 an hour whose FUTA, rounded check by check, passes the 42.00
// maximum before their wages reach the base: 24.75 hours (179.44, FUTA 1.08) hold 42.12 after 39
// checks, 43.88 hours (318.13, FUTA 1.91) 42.02 after 22. The check that reaches the base brings
// each year back to 42.00: line 8 is 84.00, 0.6 % of line 7's 14,000.00, and line 17 agrees.
TEST_F(Form940Test, LineEightIsTheRateOfLineSevenWhenEveryEmployeeReachesTheBase) {
  CompanyData c = test::SmallCompany();
  std::vector<EmployeeData> staff;
  for (const double hours : {24.75, 43.88}) {
    EmployeeData e = test::ProcessedEmployee(int(staff.size()) + 1, 0);
    test::PostChecks(c, e, std::vector<double>(52, RoundProductToPlaces(7.25, hours, 2)), QDate(2021, 1, 8), 7);
    staff.push_back(e);
  }
  Open(c, staff);
  Show([&](TFrm940& f) {
    ExpectLines(f, {{5, 14000}, {6, 84}, {18, 84}});
    EXPECT_EQ(MoneyCents(f.F940Amount[6]->Value()),
              MoneyCents(RoundProductToPlaces(f.F940Amount[5]->Value(), 0.6, 2, RateUnit::Percent)));
  });
}

// The wage base is the federal table's, as on the checks: with a base of 8,000.00, 7,500.00 of
// FUTA wages count whole and 9,000.00 count 8,000.00.
TEST_F(Form940Test, TheWageBaseIsTheFederalTables) {
  FederalRec.MaxFUTAWages = 8000;
  Open(test::SmallCompany(), {FutaEmployee(7500, 7500, 45), FutaEmployee(9000, 9000, 48)});
  TFrm940::Calc940Totals();
  EXPECT_EQ(MoneyCents(CompanyRec.F940Amount[4]), 1550000); // line 7
}

// Pay histories of one to three employees, paid weekly to monthly, in equal or unequal checks,
// with and without a deferral: line 3 is every payment, line 7 each employee's FUTA wages (here
// the whole pay) up to 7,000.00, to the cent, and line 5 what is left of line 3 after lines 4
// and 7.
TEST_F(Form940Test, LineSevenIsEachEmployeesFUTAWagesUpToTheBase) {
  std::mt19937 random(940);
  const auto draw = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const struct {
    int Frequency, Checks, DaysApart;
  } frequencies[] = {{1, 52, 7}, {2, 26, 14}, {3, 24, 15}, {4, 12, 30}};
  for (int history = 0; history < 100; ++history) {
    Client.reset(); // each check on the calculation's own tables
    CompanyData c = test::SmallCompany();
    std::vector<EmployeeData> staff;
    std::int64_t payments = 0, taxable = 0; // in cents, as every amount drawn
    for (int n = 1, count = int(draw(1, 3)); n <= count; ++n) {
      const auto& frequency = frequencies[draw(0, 3)];
      EmployeeData e = Salaried(frequency.Frequency, draw(0, 1) ? double(draw(1, 200)) / 10 : 0);
      e.EmployeeNum = n;
      const bool equal = draw(0, 1) == 1;
      const std::int64_t equalPay = draw(2000, 699999);
      std::vector<double> pays;
      std::int64_t pay = 0; // the year's
      for (int check = 0; check < frequency.Checks; ++check) {
        const std::int64_t p = equal ? equalPay : draw(1, 300000);
        pays.push_back(double(p) / 100);
        pay += p;
      }
      test::PostChecks(c, e, pays, QDate(2021, 1, 8), frequency.DaysApart);
      staff.push_back(e);
      payments += pay;
      taxable += std::min<std::int64_t>(pay, 700000);
    }
    Open(c, staff);
    TFrm940::Calc940Totals();
    const double* line = CompanyRec.F940Amount; // line 3 is entry 1
    SCOPED_TRACE(testing::Message() << "history " << history);
    EXPECT_EQ(MoneyCents(line[0]), payments);
    EXPECT_EQ(MoneyCents(line[4]), taxable);
    EXPECT_EQ(MoneyCents(line[2]), MoneyCents(line[0]) - MoneyCents(line[1]) - MoneyCents(line[4]));
  }
}

// A 1,000.00 check with a 100.00 user deduction marked tax-deferred: federal wages 900.00, but
// the whole 1,000.00 is a payment and FUTA wages (FUTA 6.00).
TEST_F(Form940Test, ATaxDeferredDeductionStaysAPaymentAndFUTAWages) {
  CompanyData c = test::SmallCompany();
  c.UserDeduct1 = QStringLiteral("DEFERRED COMP");
  EmployeeData staff = Salaried(1, 0);
  staff.RUserDeduct1 = 100;
  staff.UserMaxAmt[5] = 999999.99;
  staff.UserTaxDefr[0] = true;
  test::PostChecks(c, staff, {1000}, QDate(2021, 1, 8), 7);
  EXPECT_DOUBLE_EQ(staff.FedEarnings[colYearToDate], 900);
  Open(c, {staff});
  Show([&](TFrm940& f) { ExpectLines(f, {{1, 1000}, {2, 0}, {3, 0}, {5, 1000}, {6, 6}}); });
}

// Cafeteria plan benefits are fringe benefits (4a); an employee exempt from FUTA is "Other"
// (4e); both apply to an exempt employee with a cafeteria plan.
TEST_F(Form940Test, ACafeteriaPlanIsAFringeBenefitAndAnExemptEmployeeOther) {
  const struct {
    const char* Name;
    bool Exempt;
    double Cafeteria;
    bool Fringe, Other;
  } cases[] = {{"cafeteria plan", false, 500, true, false},
               {"exempt from FUTA", true, 0, false, true},
               {"exempt with a cafeteria plan", true, 500, true, true}};
  for (const auto& k : cases) {
    EmployeeData e = FutaEmployee(9500, k.Exempt ? 0 : 7000, k.Exempt ? 0 : 42);
    e.FUTAExempt = k.Exempt;
    e.CafePlan[3] = k.Cafeteria;
    Open(test::SmallCompany(), {e});
    TFrm940::Calc940Totals();
    EXPECT_EQ(bool(CompanyRec.F940Exempt1), k.Fringe) << k.Name;
    EXPECT_EQ(bool(CompanyRec.F940Exempt5), k.Other) << k.Name;
    EXPECT_EQ(RoundToPlaces(CompanyRec.F940Amount[1], 2), k.Exempt ? 9500 + k.Cafeteria : k.Cafeteria)
        << k.Name; // line 4
  }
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
