// The value formats and shared blocks of the tax forms' report parameters.

#include "forms/TaxFormParams.h"

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Each test fills the global company and preparer records, calls the parameter helpers on a fresh
// TReportParams, and compares either the whole item list, order included, or single values by
// name. The helpers take their input from those globals and flags, so SetUp resets the program
// state before every test; one test ends with FilingCopy still false.
class TaxFormParamsTest : public testing::Test {
protected:
  void SetUp() override {
    test::ResetProgramState();
    // Fixes the day that the signature and preparer dates print, 07/15/2021.
    Driver.Today = QDate(2021, 7, 15);
  }
  TestDriver Driver;
};

TEST_F(TaxFormParamsTest, AmountsGoAsUnroundedTwoDecimalTextOnlyWhenNotZeroToTheCent) {
  TReportParams p;
  // The cut-off is half a cent: 0.004 of either sign reads back empty, while 0.005 becomes 0.01.
  const std::pair<double, const char*> cases[] = {
      {-12.5, "-12.50"}, {1234.5, "1234.50"}, {0.004, ""}, {-0.004, ""}, {0.005, "0.01"}, {1000000, "1000000.00"}};
  for (const auto& [value, text] : cases) {
    TReportParams one;
    one.Amount("A", value);
    EXPECT_EQ(one.Value("A"), text) << value;
  }
  p.Check("C", false);
  p.Check("D", true);
  p.Count("N", 0);
  // An unchecked box adds no item, but a count of zero is still written as "0", unlike a zero
  // amount.
  EXPECT_EQ(p.Items(), (std::vector<TReportParams::Item>{{"D", "X"}, {"N", "0"}}));
}

TEST_F(TaxFormParamsTest, SignatureAndPreparerOnlyOnTheFilingCopy) {
  CompanyRec.SignerName = QStringLiteral("Ann Lee");
  CompanyRec.SignerTitle = QStringLiteral("Owner");
  CompanyRec.SignForm = true;
  CompanyRec.PrintDate = true;
  CompanyRec.PhoneNumber = QStringLiteral("330-555-0101");
  PreparerRec.PrepName = QStringLiteral("Pat Doe");
  PreparerRec.FirmName = QStringLiteral("");
  PreparerRec.PrintDate = true;
  TReportParams p;
  SignatureParams(p);
  PreparerParams(p, TPreparerKey::PrepName, "PrepDate");
  PreparerParams(p, TPreparerKey::FirmName, "PrepPrintDate"); // blank firm: no block
  // Signature keeps the case as entered while the names and title go in capitals. PrepPrintDate
  // must be absent although PrintDate is set.
  EXPECT_EQ(p.Items(), (std::vector<TReportParams::Item>{{"Signature", "Ann Lee"},
                                                         {"SignerName", "ANN LEE"},
                                                         {"SignerTitle", "OWNER"},
                                                         {"Date", "07/15/2021"},
                                                         {"PhoneNumber", "330-555-0101"},
                                                         {"PrepName", "PAT DOE"},
                                                         {"PrepDate", "07/15/2021"}}));
  NoPrintPrepInfoFlag = true;
  TReportParams omitted;
  PreparerParams(omitted, TPreparerKey::PrepName, "PrepDate");
  EXPECT_TRUE(omitted.Items().empty());
  // Cleared again so that only FilingCopy can account for the missing preparer block below.
  NoPrintPrepInfoFlag = false;
  FilingCopy = false;
  TReportParams fileCopy;
  SignatureParams(fileCopy);
  PreparerParams(fileCopy, TPreparerKey::PrepName, "PrepDate");
  FileCopyParam(fileCopy);
  EXPECT_EQ(fileCopy.Items(), (std::vector<TReportParams::Item>{{"FormCopy", "FILE COPY \u2014 KEEP FOR YOUR RECORDS"}}));
}

TEST_F(TaxFormParamsTest, DesigneeHeaderAndVoucher) {
  CompanyData& c = CompanyRec;
  c.FederalID = QStringLiteral("98-7654321");
  c.Name = QStringLiteral("Acme");
  c.Address = QStringLiteral("1 Main St");
  c.ForeignAdr = true;
  c.ForeignCountry = QStringLiteral("Canada");
  c.State = QStringLiteral("OH");
  c.Designee = true;
  c.DesigneeName = QStringLiteral("Bo");
  c.DesigneePIN = QStringLiteral("123");
  CompanyCityLine = QStringLiteral("Toronto Canada ON M5V");
  TReportParams p;
  HeaderParams(p);
  DesigneeParams(p);
  // The dash of 98-7654321 takes no box, so the nine digits fill EIN1 to EIN9.
  EXPECT_EQ(p.Value("EIN1"), "9");
  EXPECT_EQ(p.Value("EIN9"), "1");
  EXPECT_EQ(p.Value("ForeignCountry"), "CANADA");
  // A foreign address leaves the state blank, even though the record holds OH.
  EXPECT_EQ(p.Value("State"), "");
  EXPECT_EQ(p.Value("DesigneeYes"), "X");
  EXPECT_EQ(p.Value("DesigneePin3"), "3");
  // A three-digit PIN leaves the fourth box empty.
  EXPECT_EQ(p.Value("DesigneePin4"), "");
  TReportParams v;
  EXPECT_FALSE(VoucherDue(0.99));
  EXPECT_TRUE(VoucherDue(1.0));
  VoucherParams(v, "F944", 1234.5);
  // The balance is split into dollars and cents: 1234.5 gives 1234 and 50, under names starting
  // with the prefix passed in.
  EXPECT_EQ(v.Value("F944VBalDue1"), "1234");
  EXPECT_EQ(v.Value("F944VBalDue2"), "50");
  EXPECT_EQ(v.Value("Address"), "1 MAIN ST");
  EXPECT_EQ(v.Value("CityStateZip"), "TORONTO CANADA ON M5V");
}

} // namespace
} // namespace qx
