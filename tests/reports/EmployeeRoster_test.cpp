// The employee roster: a page for every record, and the texts its settings print as.

#include "reports/DialogReportCase.h"

namespace qx {
namespace {

class EmployeeRosterTest : public test::DialogReportCase {};

TEST_F(EmployeeRosterTest, EveryRecordGetsAPageOfItsSettings) {
  // The blanks around the name and the blank trade name must vanish, leaving exactly Acme Tools in
  // the heading.
  Company.Name = "  Acme Tools ";
  Company.TradeName = "  ";
  EmployeeData ann{};
  ann.EmpFullName = "Ann Lee";
  ann.SocSecNum = "123-45-6789";
  // A blank gender prints as Female, as does the unset one of the third employee.
  ann.Gender = u' ';
  ann.Frequency = 0;
  ann.HOH = true;
  ann.FedWithAllow = 5;
  // The exemption wins over the 5 allowances, so the cell reads Exempt. The second employee has
  // neither and prints 00.
  ann.FedWithExempt = true;
  ann.StWithAllow = 12;
  ann.StAddTax = 7.5;
  ann.RegularRate = 1234.5;
  ann.Plan401kPct = 3;
  ann.OtherRateDesc = "Piece work";
  ann.OtherRate = 0.25;
  // The first comment is empty, but the blank that joins the two is still printed, hence the
  // leading blank expected below.
  ann.Comment2 = "second line";
  EmployeeData bob{};
  bob.EmpFullName = "Bob Deceased";
  // Neither a deceased nor a resigned employee is left out of the roster: each still gets a page.
  bob.Deceased = true;
  bob.Gender = u'M';
  bob.Frequency = 3;
  bob.Salaried = true;
  bob.Married = true;
  EmployeeData cy{};
  cy.EmpFullName = "Cy Resigned";
  cy.DateResigned = "01/15/2021";
  Open({ann, bob, cy});
  const test::ReportCapture c = Run(0);
  ASSERT_EQ(c.PageCount(), 3);
  EXPECT_EQ(c.PreviewCaption, "Employee Roster Report Preview");
  EXPECT_EQ(Where(c, "Acme Tools"), (test::Places{{1, 1.25}, {2, 1.25}, {3, 1.25}}));
  EXPECT_EQ(Where(c, "Employee Roster Report"), (test::Places{{1, 1.4166}, {2, 1.4166}, {3, 1.4166}}));
  EXPECT_EQ(Where(c, "As of December 31, 2021"), (test::Places{{1, 1.5834}, {2, 1.5834}, {3, 1.5834}}));
  for (int page = 1; page <= 3; ++page)
    EXPECT_EQ(Where(c, QStringLiteral("Page %1 of 3").arg(page)), (test::Places{{page, 1.75}}));
  struct Cell {
    int Page;
    double X, Y;
    const char* Text;
  };
  // Labels stand at 0.5 and 4.5, their values at 2.75 and 6.75. An empty expected text also passes
  // when nothing is drawn there, because At returns an empty text in both cases.
  const Cell cells[] = {
      {1, 0.5, 2.25, "Employee name:"},
      {1, 2.75, 2.25, "Ann Lee"},
      {1, 2.75, 2.75, "123-45-6789"},
      {1, 6.75, 2.58, "Female"},
      {1, 2.75, 5.75, ""},
      {1, 6.75, 5.75, "HOH"},
      {1, 2.75, 5.92, "Hourly"},
      {1, 2.75, 6.25, "1,234.500000"},
      {1, 0.5, 6.58, "Vaction hours/days accrued:"},
      {1, 4.5, 6.75, "Piece work:"},
      {1, 6.75, 6.75, "0.250000"},
      {1, 2.75, 7.08, "Exempt"},
      {1, 6.75, 7.08, "Exempt"},
      {1, 2.75, 7.25, "12"},
      {1, 6.75, 7.25, "7.50"},
      {1, 2.75, 7.75, "3.00"},
      {1, 0.5, 9.25, " second line"},
      {2, 6.75, 2.58, "Male"},
      {2, 2.75, 5.75, "Semimonthly"},
      {2, 6.75, 5.75, "Married"},
      {2, 2.75, 5.92, "Salary"},
      {2, 6.75, 4.75, "Yes"},
      {2, 2.75, 7.08, "00"},
      {3, 2.75, 4.75, "01/15/2021"},
      {3, 6.75, 4.75, "No"},
      {3, 6.75, 2.58, "Female"},
  };
  for (const Cell& cell : cells) EXPECT_EQ(At(c, cell.Page, cell.X, cell.Y), cell.Text) << cell.Page << " " << cell.Y;
  EXPECT_EQ(c.Only("Ann Lee").Font, "Arial");
  EXPECT_NEAR(c.Only("Ann Lee").Size, 10, 0.1);
}

TEST_F(EmployeeRosterTest, LongValuesAreCutAtTheNextLabelOrThePageMargin) {
  // W and M are wide letters, so these lengths overrun the space in a proportional font.
  Company.Name = QString(45, 'W');
  Company.TradeName = QString(45, 'M');
  EmployeeData e{};
  e.EmpFullName = QString(40, 'W');
  e.Address = QString(30, 'W');
  e.EmpCityStateZip = QString(35, 'W');
  e.Department = QString(20, 'W');
  e.Position = QString(20, 'W');
  e.OtherRateDesc = QString(20, 'W');
  e.Comment1 = QString(60, 'W');
  e.Comment2 = QString(60, 'W');
  Open({e});
  const test::ReportCapture c = Run(0);
  struct Cell {
    double X, Y;
    QString Full;
  };
  // Holds each text as it would print uncut, with the colon added to the rate description and the
  // two comments joined by a blank.
  const Cell cells[] = {
      {2.75, 2.25, e.EmpFullName},   {6.75, 2.25, e.Address},    {2.75, 2.42, e.EmpCityStateZip},
      {6.75, 2.75, e.Department},    {2.75, 2.92, e.Position},   {4.5, 6.75, e.OtherRateDesc.Get() + ':'},
      {0.5, 9.25, e.Comment1.Get() + ' ' + e.Comment2.Get()},
  };
  for (const Cell& cell : cells) {
    const QString shown = At(c, 1, cell.X, cell.Y);
    // The exact cut depends on the font's widths, so the test asks only for a beginning of the
    // full text that is not empty and is shorter than the whole.
    EXPECT_TRUE(!shown.isEmpty() && cell.Full.startsWith(shown) && shown.size() < cell.Full.size())
        << cell.Y << " " << shown.toStdString();
  }
  // The labels they would have run over stay whole.
  EXPECT_EQ(At(c, 1, 4.5, 2.25), "Street address:");
  EXPECT_EQ(At(c, 1, 4.5, 2.42), "Work state:");
  // The company heading is treated differently: it is found with its full text, so it was not cut.
  // It is set smaller than 14 instead and starts no further left than 0.25.
  const test::CapturedText company = c.Only(Company.Name.Get() + ' ' + Company.TradeName.Get());
  EXPECT_LT(company.Size, 14);
  EXPECT_GE(company.X, 0.25);
}

} // namespace
} // namespace qx
