// The tax-liability window: its figures over a range of posted periods, refused ranges, and
// the printed page.

#include "HistoryClient.h"

#include "reports/PayTaxLiability.h"

#include "core/CommandRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

using test::ReportCapture;

// Drives the tax-liability window as a user would and checks its figures on the labels and on the
// printed page. Choose sets a list and runs its change handler, which brings the window up to
// date; Amounts then reads the results together, so that they can be compared before and after a
// choice. Printing takes the range chosen last.
class TaxLiabilityTest : public test::HistoryReportTest {
protected:
  // Picks a line of a list as the user does.
  static void Choose(TComboBox& list, int slot) {
    // The index is set before the handler runs, so that OnChange finds the new choice.
    list.SetItemIndex(slot - 1);
    RunHandler([&] { list.OnChange(&list); });
  }
  // The expected lists depend on this order: three federal parts, the Form 941 and Form 940
  // liabilities, three state parts, the state total.
  static QStringList Amounts(const TFrmTaxLiability& f) {
    QStringList shown;
    for (const TLabel* l : {f.LblSocialSecurityAmount, f.LblMedicareAmount, f.LblTaxWithholdingAmount,
                            f.LblForm941LiabilityAmount, f.LblForm940LiabilityAmount, f.LblStateWithholdingTaxAmount,
                            f.LblStateUnemploymentTaxAmount, f.LblStateDisabilityTaxAmount,
                            f.LblTotalStateTaxLiabilityAmount})
      shown << l->Caption();
    return shown;
  }
};

TEST_F(TaxLiabilityTest, FiguresOfARangeOnTheWindowAndThePage) {
  // Slot 3: two employees of 10,000.00 each; some state taxes on one of them.
  test::SetSlot(Staff[1], &EmployeeData::StateTax, 3, 300);
  test::SetSlot(Staff[1], &EmployeeData::UnempTax, 3, 10);
  test::SetSlot(Staff[1], &EmployeeData::UnempLib, 3, 20);
  test::SetSlot(Staff[1], &EmployeeData::DisbTax, 3, 5);
  test::SetSlot(Staff[1], &EmployeeData::DisbLib, 3, 7.5);
  test::SetSlot(Staff[2], &EmployeeData::FUTALib, 3, 42);
  // Not part of any figure.
  test::SetSlot(Staff[2], &EmployeeData::AddMedicareTax, 3, 99);
  Company.Name = "Smith & Sons";
  const ReportCapture c = RunDialog<TFrmTaxLiability>("TFrmTaxLiability", [&](TFrmTaxLiability& f) {
    EXPECT_EQ(f.Caption(), "Employer Federal and State Tax Liabilities");
    // A single ampersand in a caption marks an accelerator key, so the label holds it doubled; the
    // printed page shows it once.
    EXPECT_EQ(f.CompanyName->Caption(), "Smith && Sons");
    // Headings span the page and figures their column, however they were created.
    EXPECT_EQ(f.CompanyName->Width(), 522);
    EXPECT_EQ(f.LblTaxWithholdingAmount->Width(), 75);
    // The whole history at first.
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 0);
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 3);
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the period 01/04/2021 to 01/31/2021");
    EXPECT_EQ(f.LblTaxWithholdingAmount->Caption(), "3,651.73");
    Choose(*f.CbxPayDateFrom, 3);
    Choose(*f.CbxPayDateTo, 3);
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the period 01/18/2021 to 01/24/2021");
    // Social security is 12.4% and Medicare 2.9% of 20,000.00, employee and employer shares
    // together; with 1,000.00 withheld they make $4,060.00. Unemployment is 10 + 20, disability 5
    // + 7.50, and with 300.00 withheld the state total is $342.50. Had AddMedicareTax counted,
    // Medicare would read 679.00.
    EXPECT_EQ(Amounts(f), (QStringList{"2,480.00", "580.00", "1,000.00", "$4,060.00", "$42.00", "300.00", "30.00",
                                       "12.50", "$342.50"}));
    EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
    f.BtnPrint->Click();
  });
  EXPECT_EQ(c.PreviewCaption, "Tax Liability Preview");
  EXPECT_TRUE(c.SnapshotFile.isEmpty());
  ASSERT_EQ(c.PageCount(), 1);
  EXPECT_NEAR(c.Only("Smith & Sons").Baseline, 1.0, 1e-6);
  EXPECT_NEAR(c.Only("Employer Federal and State Tax Liabilities").Baseline, 1.2, 1e-6);
  EXPECT_NEAR(c.Only("For the period 01/18/2021 to 01/24/2021").Baseline, 1.4, 1e-6);
  EXPECT_EQ(At(c, 1, 1.5, 2.0), "Social Security");
  EXPECT_EQ(At(c, 1, 4.0, 2.0), "2,480.00");
  // Totals stand one column to the right of their parts: federal at 4.0 and 5.0, state at 6.0 and
  // 7.0.
  EXPECT_EQ(At(c, 1, 5.0, 2.5), "$4,060.00");
  EXPECT_EQ(At(c, 1, 5.0, 2.67), "$42.00");
  EXPECT_EQ(At(c, 1, 6.0, 3.33), "12.50");
  EXPECT_EQ(At(c, 1, 7.0, 3.5), "$342.50");
  EXPECT_EQ(c.Only("Smith & Sons").Font, "Arial");
  EXPECT_TRUE(c.Only("Smith & Sons").Bold);
}

TEST_F(TaxLiabilityTest, ARefusedRangeKeepsTheOneAcceptedLast) {
  Open();
  Driver.OnModal("TFrmTaxLiability", [&](TForm& form) {
    auto& f = static_cast<TFrmTaxLiability&>(form);
    Choose(*f.CbxPayDateFrom, 2);
    Choose(*f.CbxPayDateTo, 3);
    const QStringList accepted = Amounts(f);
    // Slot 1 was paid on 01/08/2021, before slot 2 on 01/15/2021, so this is refused and both
    // lists must go back to slots 2 and 3.
    Choose(*f.CbxPayDateTo, 1);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "The pay date from cannot be\rgreater than the pay date to.");
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 1);
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 2);
    EXPECT_EQ(Amounts(f), accepted);
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the period 01/11/2021 to 01/24/2021");
    // The later of two equal pay dates before the earlier: an empty range of zeros.
    Choose(*f.CbxPayDateFrom, 4);
    // Slots 4 and 3 were both paid on 01/22/2021. The check compares pay dates, not slots, so no
    // second box appears although the range runs backwards.
    EXPECT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the period 01/25/2021 to 01/24/2021");
    EXPECT_EQ(f.LblForm941LiabilityAmount->Caption(), "$0.00");
    EXPECT_EQ(f.LblSocialSecurityAmount->Caption(), "0.00");
  });
  RunWindow("TFrmTaxLiability");
  // Adding up the staff must leave the first employee current.
  EXPECT_EQ(EmployeeRec.EmployeeNum, 1);
}

} // namespace
} // namespace qx
