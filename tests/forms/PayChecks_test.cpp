// Check printing: the amounts, the blank-stock layout over the project's page, the MICR
// line, the POSTNET bar code, the direct-deposit advice, the stub and the page breaks.

#include "forms/PayChecks.h"

#include "forms/CheckDraw.h"
#include "forms/PayCheckSetup.h"

#include "common/DollarEdit.h"
#include "core/RecordSet.h"
#include "fixtures/ReportCapture.h"
#include "reports/TextExtents.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"

#include "CheckFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace qx {
namespace {

using test::CapturedText;
using test::ExpectAt;
using test::ReportCapture;

TEST(CheckAmounts, FiguresAndWordsByStock) {
  const struct {
    double Amount;
    bool Generator;
    const char* Words;
  } cases[] = {
      {1234.56, true, "***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS***"},
      {1234.56, false, "***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100***"},
      {0.45, false, "***ZERO AND 45/100***"},
      {1000000.01, false, "***ONE MILLION AND 01/100***"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetAmount(c.Amount, c.Generator), c.Words) << c.Amount;
  EXPECT_EQ(CheckAmountText(1234.56), "***1,234.56");
}

// A company printing on blank stock, the check in the middle of the sheet, with a stub.
CompanyData BlankStockCompany() {
  CompanyData c{};
  c.Name = QStringLiteral(" Acme Tools ");
  c.Address = QStringLiteral("1 Main St");
  c.PhoneNumber = QStringLiteral("609-555-0100");
  c.PayDateFrom = QStringLiteral("01/01/2021");
  c.PayDateTo = QStringLiteral("01/07/2021");
  c.PayDate = QStringLiteral("01/08/2021");
  c.GenerateChk = true;
  c.CheckPos = 1;
  c.BankName = QStringLiteral("First Bank");
  c.BankAddress1 = QStringLiteral("2 Bank St");
  c.BankAddress2 = QStringLiteral("Trenton, NJ 08601");
  c.BankFraction = QStringLiteral("1-2/210");
  c.BankRtn = QStringLiteral("021000021");
  c.AccountNum = QStringLiteral("12345678");
  c.ChkNumPos = 1;
  c.PrintStub = true;
  c.StartChkNum = 1234;
  return c;
}

class PayChecksTest : public test::CheckTest {
protected:
  // Prints every employee's check through the form's run.
  ReportCapture PrintAll(bool advice = false) {
    TFrmCheck form(Application);
    if (CompanyRec.GenerateChk) Project->SetEngine(form.RptPrintChecks);
    form.ChkDirDeposit->SetChecked(advice);
    form.FirstCheckRecord = 1;
    form.LastCheckRecord = FrmDataModule->RSEmployee->LastRecord();
    return ReportCapture(*form.RptPrintChecks, Driver);
  }
  ReportCapture PrintOne(int record) {
    TFrmCheck form(Application);
    form.FirstCheckRecord = form.LastCheckRecord = record;
    return ReportCapture(*form.RptPrintChecks, Driver);
  }
};

TEST_F(PayChecksTest, AMiddleCheckOnBlankStock) {
  EmployeeData e = test::PaidEmployee(1, 1234.56);
  e.CheckNumber = 1234;
  Open(BlankStockCompany(), {e});
  CompanyCityLine = QStringLiteral("Princeton NJ 08540");
  const ReportCapture c = PrintAll();
  ASSERT_EQ(c.PageCount(), 1);
  // The project's page first, then the check over it.
  EXPECT_EQ(Project->Calls.join('|'), "SetEngine RptPrintChecks|Open|Select CheckMiddle|Execute CheckMiddle|Close");
  EXPECT_EQ(c.Texts.front().Text, "[CheckMiddle]");

  ExpectAt(c, "o1234o", "right", 2.7, 6.75);
  ExpectAt(c, "t021000021t 12345678o", "left", 2.8, 6.75);
  for (const char* micr : {"o1234o", "t021000021t 12345678o"}) {
    EXPECT_EQ(c.Only(micr).Font, "MICR");
    EXPECT_NEAR(c.Only(micr).Size, 10, 0.1);
  }
  ExpectAt(c, "ACME TOOLS", "center", 2.25, 4.13);
  const CapturedText name = c.Only("ACME TOOLS");
  EXPECT_EQ(name.Font, "Arial");
  EXPECT_NEAR(name.Size, 11, 0.1);
  EXPECT_TRUE(name.Bold);
  ExpectAt(c, "1 MAIN ST", "center", 2.25, 4.30);
  ExpectAt(c, "PRINCETON NJ 08540", "center", 2.25, 4.45);
  ExpectAt(c, "609-555-0100", "center", 2.25, 4.60);
  ExpectAt(c, "FIRST BANK", "center", 4.75, 4.13);
  ExpectAt(c, "1-2/210", "center", 4.75, 4.67);
  const std::vector<CapturedText> numbers = c.Find("1234");
  ASSERT_EQ(numbers.size(), 2u); // on the check and in the stub
  EXPECT_EQ(numbers[0].Align, "center");
  EXPECT_NEAR(numbers[0].X, 7.5, 1e-5);
  EXPECT_NEAR(numbers[0].Baseline, 4.25, 1e-5);
  const CapturedText date = c.Find("01/08/2021").at(0); // then in the stub
  EXPECT_NEAR(date.X, 6.1, 1e-5);
  EXPECT_NEAR(date.Baseline, 4.25, 1e-5);
  ExpectAt(c, "***1,234.56***", "left", 6.3, 4.9);
  ExpectAt(c, "***ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 DOLLARS***", "left", 0.3, 5.33);
  // The payee heads the address block; the preprinted payee line is not printed.
  ExpectAt(c, "PAT PAYEE 1", "left", 1, 5.67);
  ExpectAt(c, "12 ELM ST", "left", 1, 5.83);
  EXPECT_EQ(c.EntriesOnPage(1, "Rectangle 0.5 ").value(0).toStdString(), "Rectangle 0.5 7.61125 8 10.0612");
  // The stub below the check.
  ExpectAt(c, "Company Name:", "right", 1.4, 7.22);
  ExpectAt(c, "Acme Tools ", "left", 1.45, 7.22);
}

TEST_F(PayChecksTest, TheCheckNumberAfterTheAccountNumber) {
  CompanyData company = BlankStockCompany();
  company.ChkNumPos = 2;
  EmployeeData e = test::PaidEmployee(1, 10);
  e.CheckNumber = 1234;
  Open(company, {e});
  const ReportCapture c = PrintAll();
  ExpectAt(c, "t021000021t 12345678 1234o", "left", 2.8, 6.75);
  EXPECT_TRUE(c.Find("o1234o").empty());
}

TEST_F(PayChecksTest, TheGeneratorLayoutIsWhatTheCheckSetupShowsAfterwards) {
  Open(BlankStockCompany(), {test::PaidEmployee(1, 10)});
  PrintAll();
  CompanyRec.GenerateChk = false;
  std::map<QString, double> shown;
  Driver.OnModal("TFrmCheckSetup", [&](TForm& form) {
    for (const char* name : {"vpFullName", "hpFullName", "vpAddress1", "hpAddress1", "vpAddress2", "hpAddress2",
                             "vpCheckDate", "hpCheckDate", "vpAmount", "hpAmount", "vpAmountText", "hpAmountText",
                             "vpCheckStub", "hpCheckStub"})
      shown[name] = static_cast<TDollarEdit*>(form.FindComponent(name))->Value();
  });
  TFrmCheckSetup(Application).ShowModal();
  const std::map<QString, double> expected = {
      {"vpFullName", 1},    {"hpFullName", 4.97},   {"vpAddress1", 1},   {"hpAddress1", 5.67},
      {"vpAddress2", 1},    {"hpAddress2", 5.83},   {"vpCheckDate", 6.1}, {"hpCheckDate", 4.25},
      {"vpAmount", 6.3},    {"hpAmount", 4.9},      {"vpAmountText", 0.3}, {"hpAmountText", 5.33},
      {"vpCheckStub", 0.1}, {"hpCheckStub", 7.22}};
  for (const auto& [name, value] : expected) EXPECT_NEAR(shown[name], value, 1e-9) << name.toStdString();
}

// The bars of the page as F (full) and H (half), with their left edges and bottoms.
struct Bars {
  QString Pattern;
  double Left = 0;
  std::set<double> Bottoms;
};
Bars BarsOf(const ReportCapture& c) {
  Bars bars;
  for (const QString& entry : c.EntriesOnPage(1, "Rectangle ")) {
    const QStringList v = entry.split(' ');
    const double top = v[2].toDouble(), bottom = v[4].toDouble();
    if (bars.Pattern.isEmpty()) bars.Left = v[1].toDouble();
    bars.Pattern += std::abs(bottom - top - 0.13) < 1e-4 ? 'F' : 'H';
    bars.Bottoms.insert(std::round(bottom * 1e4) / 1e4);
  }
  return bars;
}

TEST_F(PayChecksTest, APostnetBarCodeUnderAZipPlus4Address) {
  CompanyData company = BlankStockCompany();
  company.PrintStub = false;
  EmployeeData plus4 = test::PaidEmployee(1, 10);
  EmployeeData five = test::PaidEmployee(2, 10);
  five.ZipCode = QStringLiteral("08540");
  Open(company, {plus4, five});
  const ReportCapture c = PrintAll();
  ASSERT_EQ(c.PageCount(), 2);
  const Bars bars = BarsOf(c);
  EXPECT_EQ(bars.Pattern.size(), 52);
  EXPECT_EQ(bars.Pattern, "F" "FFHHH" "FHHFH" "HFHFH" "HFHHF" "FFHHH" "HHHFF" "HHFHF" "HHFFH" "HFHHF" "HHFFH" "F");
  EXPECT_EQ(bars.Pattern.count('F'), 22);
  EXPECT_NEAR(bars.Left, 1, 1e-9);
  EXPECT_EQ(bars.Bottoms, std::set<double>{6.2467});
  EXPECT_TRUE(c.EntriesOnPage(2, "Rectangle ").isEmpty());
  ExpectAt(c, "PAT PAYEE 2", "left", 1, 5.67);
}

TEST_F(PayChecksTest, ADirectDepositAdviceIsVoidAndHasNoMicrLine) {
  CompanyData company = BlankStockCompany();
  company.DirDeposit = true;
  EmployeeData e = test::PaidEmployee(1, 1234.56);
  e.DirDeposit = true;
  e.BankAcctNum = QStringLiteral("987654");
  Open(company, {e});
  const ReportCapture c = PrintAll(true);
  ExpectAt(c, "***VOID***", "center", 7.0, 4.9);
  ExpectAt(c, "***VOID***THIS IS NOT A CHECK***VOID***THIS IS NOT A CHECK***", "left", 0.3, 5.33);
  ExpectAt(c, "FOR DIRECT DEPOSIT ADVICE ONLY", "center", 6.75, 5.97);
  ExpectAt(c, "NOT NEGOTIABLE", "center", 6.75, 6.14);
  ExpectAt(c, "DEPOSIT ACCOUNT: 987654 ", "left", 2.0, 6.75);
  EXPECT_NEAR(c.Only("DEPOSIT AMOUNT: ***1,234.56").Baseline, 6.75, 1e-5);
  for (const CapturedText& t : c.Texts) EXPECT_NE(t.Font, "MICR") << t.Text.toStdString();
  // Without the box the same employee gets a negotiable check.
  const ReportCapture check = PrintAll(false);
  EXPECT_TRUE(check.Find("***VOID***").empty());
  EXPECT_EQ(check.Find("o1001o").size(), 1u);
}

TEST_F(PayChecksTest, StubRows) {
  CompanyData company = BlankStockCompany();
  company.IncludeTips = false;
  EmployeeData salaried = test::PaidEmployee(1, 900);
  salaried.Salaried = true;
  salaried.RegularRate = 1000;
  salaried.Wages = {1000, 0, 0, 3000};
  salaried.GrossWages = {1000, 0, 0, 3000};
  salaried.Tips = {50, 0, 0, 150};
  salaried.Bonus = {0, 0, 0, 250}; // year to date only
  salaried.StateName = QStringLiteral("NJ");
  salaried.DisbTax = {2.5, 0, 0, 7.5};
  EmployeeData hourly = test::PaidEmployee(2, 300);
  hourly.RegularRate = 15;
  hourly.RegularTime = 20;
  hourly.Wages = {300, 0, 0, 0};
  hourly.StateName = QStringLiteral("PA");
  hourly.DisbTax = {1, 0, 0, 0};
  hourly.FICATax = {-0.02, 0, 0, 8853.62}; // given back by the check that reaches the base
  Open(company, {salaried, hourly});
  const ReportCapture c = PrintAll();
  ASSERT_EQ(c.PageCount(), 2);

  const double headings = 7.22 + 0.36 + 0.03125 + 0.138 + 0.1667;
  const double row1 = headings + 0.1667;
  ExpectAt(c, "Salary", "left", 0.6, row1);
  EXPECT_TRUE(c.Find("1,000.000000").empty());
  ExpectAt(c, "4,000.00", "right", 4.9, row1);
  // Bonus follows the salary one row down, with no current amount.
  ExpectAt(c, "Bonus", "left", 0.6, row1 + 0.125);
  ExpectAt(c, "250.00", "right", 4.9, row1 + 0.125);
  for (const CapturedText& t : c.OnPage(1)) {
    if (std::abs(t.Baseline - (row1 + 0.125)) < 1e-5) {
      EXPECT_GT(std::abs(t.X - 4.05), 1e-3) << t.Text.toStdString();
    }
  }
  // Only a first row stands on the first line: the disability row comes one step lower.
  ExpectAt(c, "NJ TDI/FLI Tax", "left", 5.1, row1 + 0.125);
  // Gross year to date with the tips: 4,000 + 200.
  ExpectAt(c, "4,200.00", "center", 1.4375, headings + 2.273 + 0.1783);

  const std::vector<CapturedText> page2 = c.OnPage(2);
  const auto on2 = [&](const QString& text) {
    for (const CapturedText& t : page2)
      if (t.Text == text) return t;
    ADD_FAILURE() << text.toStdString();
    return CapturedText{};
  };
  EXPECT_NEAR(on2("Regular Wages").Baseline, row1, 1e-5);
  EXPECT_NEAR(on2("15.000000").X, 2.45, 1e-5);
  EXPECT_NEAR(on2("20.000000").X, 3.15, 1e-5);
  EXPECT_NEAR(on2("PA State TDI Tax").Baseline, row1 + 0.125, 1e-5);
  // A tax given back prints as a negative figure; the year to date includes it.
  EXPECT_NEAR(on2("-0.02").X, 7.05, 1e-5);
  EXPECT_NEAR(on2("-0.02").Baseline, row1, 1e-5);
  EXPECT_NEAR(on2("8,853.60").X, 7.9, 1e-5);
}

// A client at the limits of its fields: the longest names and captions, and a net pay whose
// amount in words is the longest there is.
CompanyData LongValueCompany(bool generator) {
  CompanyData c = BlankStockCompany();
  c.GenerateChk = generator;
  c.Name = QStringLiteral("MASSACHUSETTS WHOLESALE MERCHANDISE WAREHOUSE");
  c.TradeName = QStringLiteral("WOLFENSTEIN-MURRAY BUILDING SUPPLY & HARDWARE");
  c.Address = QStringLiteral("98765 WESTMINSTER-WOODWARD AVE");
  c.BankName = QStringLiteral("WORCESTER MUTUAL SAVINGS & LOAN COMPANY");
  c.UserEarnings1 = QStringLiteral("WEEKEND DIFFERENTIAL");
  c.UserDeduct1 = QStringLiteral("WORKERS COMPENSATION");
  return c;
}
EmployeeData LongValueEmployee() {
  EmployeeData e = test::PaidEmployee(1, 7777777.77);
  e.EmpFullName = QStringLiteral("ANNA-MARGARETHE WOLFENSTEIN-MURRAY III");
  e.Address = QStringLiteral("12345 WOLFENSTEIN-MURRAY BLVD.");
  e.EmpCityStateZip = QStringLiteral("WESTHAMPTON BEACH, NY 11978-1234");
  e.UserPay1 = {4999999.99, 0, 0, 4999999.99};
  e.UserDeduct1 = {4999999.99, 0, 0, 4999999.99};
  return e;
}

TEST_F(PayChecksTest, LongValuesStayInTheirRoomOnABlankStockCheck) {
  Open(LongValueCompany(true), {LongValueEmployee()});
  const ReportCapture c = PrintAll();
  ASSERT_EQ(c.PageCount(), 1);
  // No text over another or past the paper's margin, the project's page mark aside: the
  // company's names beside the bank's, the stub's company beside its pay period.
  QStringList crowded = test::CrowdedTexts(c);
  crowded.removeIf([](const QString& fault) { return fault.contains("[CheckMiddle]"); });
  EXPECT_EQ(crowded.join('\n').toStdString(), "");
  // The amount in words is complete, smaller, and ends on its rule.
  const CapturedText words = c.Only(GetAmount(7777777.77, true));
  EXPECT_LT(words.Size, 10);
  EXPECT_LE(test::BoxOf(words).Right, GeneratorFace::WordsEndX + 1e-3);
  EXPECT_EQ(c.Find("***7,777,777.77***").size(), 1u);
  // Clear of what the check's art and the stub's frame draw: the memo caption right of the
  // address block (above the stub at 7.22), the column rules right of the captions.
  const struct {
    const char* Prefix;
    bool OnStub;
    double Limit;
  } sides[] = {
      {"ANNA-", false, GeneratorFace::MemoX},
      {"12345 WOLF", false, GeneratorFace::MemoX},
      {"WEEKEND", true, 1.8},
      {"WORKERS", true, 6.2},
  };
  for (const auto& side : sides) {
    SCOPED_TRACE(side.Prefix);
    std::vector<CapturedText> found;
    for (const CapturedText& t : c.Texts)
      if ((t.Baseline > 7.2) == side.OnStub) found.push_back(t);
    EXPECT_LT(test::BoxOf(test::StartingWith(found, side.Prefix)).Right, side.Limit);
  }
}

TEST_F(PayChecksTest, AnAmountInWordsIsMadeSmallerAndGoesOnTwoLinesOnlyWhenItMust) {
  const QString words = GetAmount(7777777.77, false);
  const struct {
    double X;
    int Lines;
  } cases[] = {{0.5, 1}, {5.0, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.X);
    CompanyData company = LongValueCompany(false);
    company.PrintStub = false;
    company.vpFullName = 1, company.hpFullName = 1;
    company.vpCheckDate = 6, company.hpCheckDate = 0.5;
    company.vpAmount = 6, company.hpAmount = 1;
    company.vpAmountText = k.X, company.hpAmountText = 1.5;
    Open(company, {LongValueEmployee()});
    const ReportCapture c = PrintAll();
    std::vector<CapturedText> lines;
    for (const CapturedText& t : c.Texts)
      if (t.Text.startsWith("***SEVEN") || t.Text.endsWith("77/100***")) lines.push_back(t);
    ASSERT_EQ(int(lines.size()), k.Lines);
    QStringList parts;
    for (const CapturedText& t : lines) {
      parts << t.Text;
      EXPECT_NEAR(t.X, k.X, 1e-6);
      EXPECT_LE(test::BoxOf(t).Right, 8.25 + 1e-3);
    }
    // Never cut: the lines hold every word; the last one stands on the amount's line.
    EXPECT_EQ(parts.join(' '), words);
    EXPECT_NEAR(lines.back().Baseline, 1.5, 1e-6);
    if (k.Lines == 2) {
      EXPECT_LT(lines.front().Baseline, 1.5 - 0.05);
    }
  }
}

TEST_F(PayChecksTest, PrintAllBreaksBetweenChecksOnlyAndPrintOneNever) {
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 5; ++n) staff.push_back(test::PaidEmployee(n, n % 2 ? 100.0 * n : 0));
  CompanyData company = BlankStockCompany();
  company.GenerateChk = false;
  company.vpFullName = 1, company.hpFullName = 1;
  company.vpCheckDate = 6, company.hpCheckDate = 0.5;
  company.vpAmount = 6, company.hpAmount = 1;
  company.vpAmountText = 0.5, company.hpAmountText = 1.5;
  company.PrintStub = false;
  Open(company, staff);
  const ReportCapture all = PrintAll();
  EXPECT_EQ(all.PageCount(), 3);
  EXPECT_EQ(all.Only("PAT PAYEE 5").Page, 3);
  EXPECT_TRUE(Project->Calls.isEmpty());
  // Preprinted stock: the payee line, the amount without closing asterisks.
  ExpectAt(all, "***100.00", "left", 6, 1);
  ExpectAt(all, "PAT PAYEE 1", "left", 1, 1);
  EXPECT_EQ(PrintOne(3).PageCount(), 1);
  const ReportCapture unpaid = PrintOne(2);
  EXPECT_EQ(unpaid.PageCount(), 1);
  EXPECT_TRUE(unpaid.Texts.empty());
  // The employee file is back where it was.
  EXPECT_EQ(FrmDataModule->RSEmployee->CurrentRecord(), 1);
}

TEST_F(PayChecksTest, TheFormShowsThePeriodAndOffersWhatTheSetupAllows) {
  std::vector<EmployeeData> staff;
  for (int n = 1; n <= 12; ++n) staff.push_back(test::PaidEmployee(n, 10));
  CompanyData company = BlankStockCompany();
  company.StartChkNum = 500;
  company.DirDeposit = true;
  Open(company, staff);
  Driver.OnModal("TFrmCheck", [](TForm& f) {
    auto& form = static_cast<TFrmCheck&>(f);
    EXPECT_EQ(form.LblPayPeriod->Caption(), "Pay Period: 01/01/2021  to  01/07/2021");
    EXPECT_EQ(form.LblPayDate->Caption(), "Pay Date:   01/08/2021");
    EXPECT_EQ(form.LblTotalChecks->Caption(), "Total Checks: 12");
    EXPECT_EQ(form.LblFromTo->Caption(), "Check #:  500  to  511");
    EXPECT_TRUE(form.ChkDirDeposit->Visible());
    EXPECT_TRUE(form.ChkDirDeposit->Checked());
    EXPECT_TRUE(form.BtnPrintAll->Enabled());
    EXPECT_TRUE(form.BtnPrintOne->Enabled());
    EXPECT_FALSE(form.BtnSetup->Enabled());
    form.BtnHelp->Click();
  });
  TFrmCheck(Application).ShowModal();
  EXPECT_EQ(Driver.HelpContexts, std::vector<int>{28});

  // Preprinted stock without positions offers only the setup; no numbering, no range.
  CompanyRec.GenerateChk = false;
  CompanyRec.StartChkNum = 0;
  Driver.OnModal("TFrmCheck", [](TForm& f) {
    auto& form = static_cast<TFrmCheck&>(f);
    EXPECT_EQ(form.LblFromTo->Caption(), "");
    EXPECT_FALSE(form.ChkDirDeposit->Visible());
    EXPECT_FALSE(form.BtnPrintAll->Enabled());
    EXPECT_FALSE(form.BtnPrintOne->Enabled());
    EXPECT_TRUE(form.BtnSetup->Enabled());
  });
  TFrmCheck(Application).ShowModal();
  EXPECT_TRUE(Driver.UnexpectedForms.empty());
}

} // namespace
} // namespace qx
