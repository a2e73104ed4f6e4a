// The three windows over the posted periods: the view's periods and employees, the summary's
// and the other-periods window's totals and ranges, and printing a window's picture.

#include "HistoryClient.h"

#include "reports/PayPPPOther.h"
#include "reports/PayPPPSummary.h"
#include "reports/PayPriorPayPeriods.h"

#include "core/FormFields.h"
#include "core/RSNavigator.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"

#include <QImage>

#include <memory>
#include <tuple>

namespace qx {
namespace {

class PriorPeriodViewTest : public test::HistoryReportTest {
protected:
  // Opens the client and shows a window of class W modally, act working on it.
  template <class W> void Show(const QString& className, std::function<void(W&)> act) {
    Open();
    Driver.OnModal(className, [act](TForm& form) { act(static_cast<W&>(form)); });
    std::make_unique<W>(Application)->ShowModal();
  }
  static QString Value(const TForm& form, const QString& box) { return FormControl<TLabel>(form, box).Caption(); }
  // Whether each of First, Prior, Next and Last is enabled.
  static std::vector<bool> PayDateButtons(const TFrmPriorPayPeriods& f) {
    return {f.BtnFirst->Enabled(), f.BtnPrior->Enabled(), f.BtnNext->Enabled(), f.BtnLast->Enabled()};
  }
  // Chooses a line of a list as the user does.
  static void Choose(TComboBox& list, int index) {
    list.SetItemIndex(index);
    RunHandler([&] { list.OnChange(&list); });
  }
  // Every value box of the panel.
  static QStringList Values(const PriorPeriodPanel& panel) {
    QStringList values;
    for (const PanelRow& row : panel.Rows) values << row.Value->Caption();
    return values;
  }
};

TEST_F(PriorPeriodViewTest, OnePeriodOffersNoSteps) {
  Company.PPPCount = 1;
  Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [](TFrmPriorPayPeriods& f) {
    EXPECT_EQ(f.Caption(), "Prior Payroll Periods");
    EXPECT_EQ(PPPSlot, 1);
    EXPECT_EQ(f.CbxPayDates->Items(), QStringList{"01/08/2021 (1)"});
    EXPECT_EQ(PayDateButtons(f), std::vector<bool>(4, false));
    EXPECT_FALSE(f.BtnOther->Enabled());
    EXPECT_EQ(Value(f, "PPPWages"), "1,234.56");
    EXPECT_EQ(Value(f, "PPPHoursPaid"), "80.00");
    EXPECT_EQ(Value(f, "PPPDateFromTo"), "01/04/2021 to 01/10/2021");
    EXPECT_EQ(f.Panel.Rows.size(), 68u);
  });
}

TEST_F(PriorPeriodViewTest, PayDatesKeepTheEmployeeAndTheNavigatorKeepsTheSlot) {
  Company.PPPCount = 3;
  Staff[1].Married = true;
  Staff[1].FedWithAllow = 12;
  Staff[0].FedWithAllow = 3;
  Staff[0].RegularRate = 15.5;
  Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [](TFrmPriorPayPeriods& f) {
    EXPECT_EQ(f.CbxPayDates->ItemIndex(), 2);
    EXPECT_EQ(PayDateButtons(f), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(f.BtnOther->Enabled());
    EXPECT_EQ(f.EmployeeNum->Caption(), "001");
    EXPECT_EQ(f.EmployeeSocSecNum->Caption(), "123-45-6780");
    EXPECT_EQ(f.EmployeeMarriedFedWithAllow->Caption(), "Single/03");
    EXPECT_EQ(f.EmployeeRegularRate->Caption(), "15.500000");
    // Ann was not paid in slot 3: no check number.
    EXPECT_FALSE(f.LblCheckNumber->Visible());
    EXPECT_FALSE(f.PPPCheckNumber->Visible());
    TestDriver::Click(*f.BtnFirst);
    EXPECT_EQ(PayDateButtons(f), (std::vector<bool>{false, false, true, true}));
    TestDriver::Click(*f.BtnNext);
    EXPECT_EQ(PPPSlot, 2);
    EXPECT_EQ(f.CbxPayDates->ItemIndex(), 1);
    EXPECT_EQ(PayDateButtons(f), std::vector<bool>(4, true));
    EXPECT_TRUE(f.PPPCheckNumber->Visible());
    EXPECT_EQ(f.PPPCheckNumber->Caption(), "1002");
    EXPECT_EQ(Value(f, "PPPWages"), "1,000.00");
    // Next from the next-to-last slot.
    TestDriver::Click(*f.BtnNext);
    EXPECT_EQ(PayDateButtons(f), (std::vector<bool>{true, true, false, false}));
    Choose(*f.CbxPayDates, 0);
    EXPECT_EQ(PPPSlot, 1);
    EXPECT_EQ(Value(f, "PPPWages"), "1,234.56");
    // The next employee in the same slot: Bart has no check number in slot 1.
    TestDriver::PressKey(*f.CbxPayDates, 'N', ssAlt);
    EXPECT_EQ(PPPSlot, 1);
    EXPECT_EQ(f.EmployeeFullName->Caption(), "Bartholomew Quincy Worthington");
    EXPECT_EQ(f.EmployeeMarriedFedWithAllow->Caption(), "Married/12");
    EXPECT_EQ(Value(f, "PPPWages"), "10,000.00");
    EXPECT_EQ(Value(f, "PPPDaysPaid"), "5.00");
    EXPECT_FALSE(f.PPPCheckNumber->Visible());
    TestDriver::Click(*f.RSNavigator->NavBtnNext);
    EXPECT_EQ(f.EmployeeFullName->Caption(), "Cara Cole");
    EXPECT_TRUE(f.PPPCheckNumber->Visible());
    EXPECT_EQ(f.PPPCheckNumber->Caption(), "3001");
  });
  // The employee shown last stays the program's current employee.
  EXPECT_EQ(EmployeeRec.EmpFullName.Get(), "Cara Cole");
}

TEST_F(PriorPeriodViewTest, CompanyLinesAndUserCaptions) {
  struct Case {
    const char* TradeName;
    int AddressTop, CityTop;
  };
  for (const Case& c : {Case{"", 16, 32}, Case{"Smith Tools", 32, 48}}) {
    Company.Name = "Smith & Sons";
    Company.TradeName = c.TradeName;
    Company.SuiteNum = "4B";
    Company.UserEarnings2 = "Car & phone";
    Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [&](TFrmPriorPayPeriods& f) {
      EXPECT_EQ(StripAccelerators(f.CompanyName->Caption()), "Smith & Sons");
      EXPECT_EQ(f.CompanyAddress->Caption(), "12 Main St Ste 4B");
      EXPECT_EQ(f.CompanyAddress->Top(), c.AddressTop);
      EXPECT_EQ(f.CompanyCityStateZip->Top(), c.CityTop);
      EXPECT_EQ(FormControl<TLabel>(f, "LblOtherWages").Caption(), EmployeeRec.OtherRateDesc.Get());
      // A blank user caption hides its value; a given one shows with its ampersand.
      EXPECT_FALSE(FormControl<TLabel>(f, "PPPUserPay1").Visible());
      EXPECT_TRUE(FormControl<TLabel>(f, "PPPUserPay2").Visible());
      EXPECT_TRUE(FormControl<TLabel>(f, "PPPUserDeduct1").Visible());
      const auto row = std::find_if(f.Panel.Rows.begin(), f.Panel.Rows.end(),
                                    [&](const PanelRow& r) { return r.Value->Name() == "PPPUserPay2"; });
      EXPECT_EQ(row->Caption->Caption(), "Car && phone");
    });
  }
}

TEST_F(PriorPeriodViewTest, SummaryAddsUpEveryPaycheckOfTheSlot) {
  Company.Name = "Smith & Sons";
  // A stored net pay that does not agree with the slot's items is not read.
  test::SetSlot(Staff[0], &EmployeeData::NetPay, 2, 5);
  test::SetSlot(Staff[0], &EmployeeData::GrossWages, 2, 7);
  Company.PPPCount = 3;
  bool summaryShown = false;
  Driver.OnModal("TFrmPPPSummary", [&](TForm& form) {
    auto& f = static_cast<TFrmPPPSummary&>(form);
    summaryShown = true;
    EXPECT_EQ(f.Caption(), "Prior Payroll Periods Summary");
    EXPECT_EQ(f.CompanyName->Caption(), "Smith && Sons");
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the Payroll Period 01/11/2021 to 01/17/2021");
    EXPECT_EQ(f.PPPPayDate->Caption(), "Pay Date 01/15/2021");
    EXPECT_EQ(Value(f, "PPPWages"), "21,000.00");
    EXPECT_EQ(Value(f, "PPPGrossWages"), "21,000.00");
    EXPECT_EQ(Value(f, "PPPTotalDeduct"), "2,656.50");
    EXPECT_EQ(Value(f, "PPPNetPay"), "18,343.50");
    EXPECT_EQ(Value(f, "PPPTotalLib"), "1,606.50");
    EXPECT_EQ(Value(f, "PPPHoursPaid"), "440.00");
    EXPECT_EQ(Value(f, "PPPSickTimePaid"), "12.50");
    EXPECT_EQ(Value(f, "PPPLifeIns"), "0.00");
  });
  Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [](TFrmPriorPayPeriods& f) {
    TestDriver::Click(*f.BtnPrior);
    TestDriver::Click(*f.BtnSummary);
  });
  EXPECT_TRUE(summaryShown);
}

TEST_F(PriorPeriodViewTest, OtherPeriodsTitledByTheirRange) {
  struct Case {
    int Count;
    bool FromManualEntry;
    const char* Title;
    const char* Period;
    const char* Wages;
  };
  const Case cases[] = {{3, false, "Year-to-Date Earnings Report", "For the Period 01/04/2021 to 01/24/2021", "2,234.56"},
                        {1, false, "Initial Earnings Report", "For the Period 01/04/2021 to 01/10/2021", "1,234.56"},
                        {4, true, "Last Earnings Report", "For the Period 01/25/2021 to 01/31/2021", "800.00"},
                        // Nothing stored yet: no slot is read.
                        {0, true, "Last Earnings Report", "", "0.00"}};
  for (const Case& c : cases) {
    Company.PPPCount = c.Count;
    PriorPeriodsFromManualEntry = c.FromManualEntry;
    Show<TFrmPPPOther>("TFrmPPPOther", [&](TFrmPPPOther& f) {
      EXPECT_EQ(f.Caption(), "Other Payroll Periods");
      EXPECT_EQ(f.EmployeeFullName->Caption(), "Of Employee Ann Able");
      EXPECT_EQ(f.LblReportName->Caption(), c.Title);
      EXPECT_EQ(f.PPPDateFromTo->Caption(), c.Period);
      EXPECT_EQ(Value(f, "PPPWages"), c.Wages);
      EXPECT_EQ(Value(f, "PPPGrossWages"), c.Wages);
      EXPECT_EQ(f.CbxPayDateFrom->ItemCount(), c.Count);
      EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), c.Count - 1);
    });
  }
}

TEST_F(PriorPeriodViewTest, OtherPeriodsFromTheViewAndItsRangeRefusal) {
  bool otherShown = false;
  Driver.OnModal("TFrmPPPOther", [&](TForm& form) {
    auto& f = static_cast<TFrmPPPOther&>(form);
    otherShown = true;
    EXPECT_EQ(f.LblReportName->Caption(), "Year-to-Date Earnings Report");
    EXPECT_EQ(Value(f, "PPPWages"), "3,034.56");
    Choose(*f.CbxPayDateTo, 1);
    EXPECT_EQ(f.LblReportName->Caption(), "Periodic Earnings Report");
    EXPECT_EQ(Value(f, "PPPWages"), "2,234.56");
    // From 01/22 to 01/15: refused; both lists, the range and its figures stay as accepted.
    Choose(*f.CbxPayDateFrom, 2);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "The pay date from cannot be\rgreater than the pay date to.");
    EXPECT_EQ(f.CbxPayDateFrom->ItemIndex(), 0);
    EXPECT_EQ(f.CbxPayDateTo->ItemIndex(), 1);
    EXPECT_EQ(OtherLastSlot, 2);
    EXPECT_EQ(Value(f, "PPPWages"), "2,234.56");
    EXPECT_EQ(f.PPPDateFromTo->Caption(), "For the Period 01/04/2021 to 01/17/2021");
    // Slots 4 and 3 share their pay date: accepted, an empty range.
    Choose(*f.CbxPayDateTo, 2);
    Choose(*f.CbxPayDateFrom, 3);
    EXPECT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(OtherFirstSlot, 4);
    EXPECT_EQ(OtherLastSlot, 3);
    EXPECT_EQ(f.LblReportName->Caption(), "Periodic Earnings Report");
    EXPECT_EQ(Values(f.Panel), QStringList(68, "0.00"));
    // Slots 2 to 3.
    Choose(*f.CbxPayDateFrom, 1);
    EXPECT_EQ(f.LblReportName->Caption(), "Periodic Earnings Report");
    EXPECT_EQ(Value(f, "PPPWages"), "1,000.00");
  });
  Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [](TFrmPriorPayPeriods& f) { TestDriver::Click(*f.BtnOther); });
  EXPECT_TRUE(otherShown);
}

// Where the window stands and how large it is, as the form and as the window system see it.
std::tuple<int, int, int, int, QRect, QSize> PlaceOf(const TForm& form) {
  return {form.Left(), form.Top(), form.Width(), form.Height(), form.Widget()->frameGeometry(),
          form.ContainerWidget()->size()};
}

TEST_F(PriorPeriodViewTest, PrintingTheWindowsPicture) {
  Show<TFrmPriorPayPeriods>("TFrmPriorPayPeriods", [&](TFrmPriorPayPeriods& f) {
    const int height = f.Height();
    const auto place = PlaceOf(f);
    // Cancel prints nothing.
    Driver.Answer(2);
    TestDriver::Click(*f.BtnPrint);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Make sure your printer is on line and loaded with paper.");
    EXPECT_EQ(Driver.Boxes[0].Flags, 1u);
    EXPECT_TRUE(Spooler->Log->Calls.empty());
    EXPECT_EQ(f.Height(), height);
    // OK prints one page on the default printer, its picture without the bottom controls.
    Driver.Answer(1);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Spooler->Log->Calls,
              (std::vector<QString>{"StartDoc Prior Payroll Periods", "StartPage", "EndPage", "EndDoc"}));
    ASSERT_EQ(Spooler->Log->Pages.size(), 1u);
    const QImage& page = Spooler->Log->Pages[0];
    QImage blank(page.size(), page.format());
    blank.fill(Qt::white);
    EXPECT_NE(page, blank);
    EXPECT_EQ(PlaceOf(f), place);
    // A printer that fails leaves the window whole.
    Spooler->Refuse = QStringList{"StartPage"};
    Driver.Answer(1);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Spooler->Log->Calls.back(), "AbortDoc");
    EXPECT_EQ(Driver.Boxes.size(), 4u);
    EXPECT_EQ(PlaceOf(f), place);
    EXPECT_TRUE(f.Showing());
    // With no printer at all, the window comes back to its place and size too.
    Spooler->DefaultName.clear();
    Driver.Answer(1);
    TestDriver::Click(*f.BtnPrint);
    EXPECT_EQ(Driver.Boxes.back().Text, "There is no default printer currently selected");
    EXPECT_EQ(PlaceOf(f), place);
  });
}

} // namespace
} // namespace qx
