// The windows that show amounts, on a client at the limits of its fields (captions of 20
// letters, amounts of nine dollar digits): once a window is shown and laid out under the
// program's window theme, every amount's text fits its cell, measured in the cell's own font,
// and no caption lies over the cell. The prior-period windows show amounts in labels beside
// their captions; the tax forms in their amount boxes, each filled with the largest amount it
// takes.
// With QX_WINDOW_PNG set to a folder, each window (and the inside of its scroll box) is also
// saved there as a picture, to be looked at.

#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "common/DollarEdit.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/PagePictures.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/TestHome.h"
#include "forms/Form1095C.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormW2.h"
#include "forms/FormW3.h"
#include "forms/PayNJUDI.h"
#include "forms/TaxFormProject.h"
#include "core/PayDataModule.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Theme.h"
#include "reports/History.h"
#include "reports/PayPPPOther.h"
#include "reports/PayPPPSummary.h"
#include "reports/PayPriorPayPeriods.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace qx {
namespace {

// Every value of a posted period: two such paychecks add up to nine dollar digits.
constexpr double PeriodAmount = 99999999.99;

CompanyData LimitCompany() {
  CompanyData c{};
  c.Name = QStringLiteral("ANNA-MARGARETHE WOLFENSTEIN-MURRAY HOLDINGS INC");
  c.TradeName = QStringLiteral("WOLFENSTEIN-MURRAY PRECISION TOOLS & DIES CO");
  c.Address = QStringLiteral("12345 NORTHWESTERN BOULEVARD W");
  c.City = QStringLiteral("SOUTH WILLIAMSBURGHS");
  c.State = QStringLiteral("NJ");
  c.ZipCode = QStringLiteral("07999-1234");
  c.CurrentState = 5;
  c.PayrollPosted = true;
  const char* const earnings[] = {"WEEKEND DIFFERENTIAL", "SHIFT DIFFERENTIALS ", "WORKERS COMPENSATION",
                                  "PIECEWORK ADJUSTMENT", "MILEAGE REIMBURSEMNT"};
  ShortString<20> CompanyData::*const earningCaptions[] = {&CompanyData::UserEarnings1, &CompanyData::UserEarnings2,
                                                          &CompanyData::UserEarnings3, &CompanyData::UserEarnings4,
                                                          &CompanyData::UserEarnings5};
  ShortString<20> CompanyData::*const deductionCaptions[] = {&CompanyData::UserDeduct1, &CompanyData::UserDeduct2,
                                                            &CompanyData::UserDeduct3, &CompanyData::UserDeduct4,
                                                            &CompanyData::UserDeduct5};
  ShortString<20> CompanyData::*const liabilityCaptions[] = {&CompanyData::UserLib1, &CompanyData::UserLib2,
                                                            &CompanyData::UserLib3, &CompanyData::UserLib4,
                                                            &CompanyData::UserLib5};
  for (int i = 0; i < 5; ++i) {
    c.*earningCaptions[i] = QString::fromLatin1(earnings[i]);
    c.*deductionCaptions[i] = QStringLiteral("WORKERS COMPENSATION");
    c.*liabilityCaptions[i] = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
  }
  c.PPPCount = 2;
  const char* from[] = {"01/04/2021", "01/11/2021"};
  const char* to[] = {"01/10/2021", "01/17/2021"};
  const char* pay[] = {"01/08/2021", "01/15/2021"};
  for (int s = 0; s < 2; ++s) {
    c.PPPDateFrom[s] = from[s];
    c.PPPDateTo[s] = to[s];
    c.PPPPayDate[s] = pay[s];
  }
  return c;
}

EmployeeData LimitEmployee(int number) {
  EmployeeData e = test::ProcessedEmployee(number, 4999999.99);
  e.FirstName = QStringLiteral("ANNA-MARGARETHE");
  e.LastName = QStringLiteral("WOLFENSTEIN-MURRAY");
  e.EmpFullName = QStringLiteral("ANNA-MARGARETHE WOLFENSTEIN-MURRAY III");
  e.OtherRateDesc = QStringLiteral("WEEKEND DIFFERENTIAL");
  for (int item = 0; item < NumHistoryItems; ++item)
    for (int s = 0; s < 2; ++s) e.PPPAmount[item][s] = PeriodAmount;
  e.PPPCheckNumber[0] = 999999;
  e.PPPCheckNumber[1] = 999999;
  return e;
}

// The amount cell's text fits its room, and no other text of its parent lies over the cell.
void CheckAmountCell(const QWidget& cell, const QString& where) {
  const std::vector<TCaptionRoom> rooms = CaptionRooms(cell);
  ASSERT_EQ(rooms.size(), 1u) << where.toStdString() << ": not an amount cell";
  const TCaptionRoom& amount = rooms.front();
  EXPECT_LE(amount.Needs(cell.font()).width(), amount.Room.width())
      << where.toStdString() << " \"" << amount.Text.toStdString() << "\" needs " << amount.Needs(cell.font()).width()
      << " in " << cell.font().family().toStdString() << " " << cell.font().pointSizeF() << " pt, has "
      << amount.Room.width();
  for (const QObject* sibling : cell.parentWidget()->children()) {
    const auto* other = qobject_cast<const QLabel*>(sibling);
    if (!other || other == &cell || !other->isVisible() || other->text().isEmpty()) continue;
    EXPECT_FALSE(other->geometry().intersects(cell.geometry()))
        << where.toStdString() << " lies under \"" << other->text().toStdString() << "\"";
  }
}

// The amount cells of a prior-period window: the value of each row shown.
template <class Window> std::vector<const TControl*> PanelAmounts(TForm& form) {
  std::vector<const TControl*> cells;
  for (const PanelRow& row : static_cast<Window&>(form).Panel.Rows)
    if (row.Value->Visible()) cells.push_back(row.Value);
  return cells;
}

// The amount boxes of a tax form, each filled with the largest amount it takes: all its
// dollar and cent digits nines.
std::vector<const TControl*> FilledAmountBoxes(TForm& form) {
  std::vector<const TControl*> cells;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* box = dynamic_cast<TDollarEdit*>(form.Component(i)); box && box->Visible()) {
      box->SetValue(std::pow(10.0, box->DollarDigits()) - std::pow(10.0, -box->CentDigits()));
      cells.push_back(box);
    }
  return cells;
}

void SavePictures(const TForm& form, const QString& folder) {
  const QString base = QDir(folder).filePath(form.ClassName() + "-limits");
  EXPECT_TRUE(form.Widget()->grab().save(base + ".png"));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (const auto* box = dynamic_cast<const TScrollBox*>(form.Component(i))) {
      EXPECT_TRUE(box->ContainerWidget()->grab().save(base + "-page.png"));
    }
  }
}

template <class Window> std::unique_ptr<TForm> Make() { return std::make_unique<Window>(Application); }

TEST(AmountsShowWhole, EveryAmountFitsItsCellAtTheFieldLimits) {
  test::ResetProgramState();
  ProgramFolder = AddTrailingPathDelimiter(test::TestProgramFolder());
  Application->Title = AppTitle;
  ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
  test::InstallPagePictures();
  QTemporaryDir dir;
  const QString file = dir.filePath("ACME.P21");
  test::WriteClient(file, LimitCompany(), {LimitEmployee(1), LimitEmployee(2)});
  test::OpenClient client(file);
  // The forms bind the data module's report project when they show.
  SetTaxFormProject(std::make_unique<TRvTaxFormProject>([&client]() -> TRvProject& { return *client.Module.DuzoProject; }));
  PPPSlot = 1;
  TestDriver driver;
  const QString pictures = qEnvironmentVariable("QX_WINDOW_PNG");

  const struct {
    const char* Class;
    std::unique_ptr<TForm> (*New)();
    std::vector<const TControl*> (*Amounts)(TForm&);
  } windows[] = {
      {"TFrmPriorPayPeriods", Make<TFrmPriorPayPeriods>, PanelAmounts<TFrmPriorPayPeriods>},
      {"TFrmPPPSummary", Make<TFrmPPPSummary>, PanelAmounts<TFrmPPPSummary>},
      {"TFrmPPPOther", Make<TFrmPPPOther>, PanelAmounts<TFrmPPPOther>},
      {"TFrm941", Make<TFrm941>, FilledAmountBoxes},
      {"TFrm944", Make<TFrm944>, FilledAmountBoxes},
      {"TFrm940", Make<TFrm940>, FilledAmountBoxes},
      {"TFrmNJUDI", Make<TFrmNJUDI>, FilledAmountBoxes},
      {"TFrmW2", Make<TFrmW2>, FilledAmountBoxes},
      {"TFrmW3", Make<TFrmW3>, FilledAmountBoxes},
      {"TFrm1095C", Make<TFrm1095C>, FilledAmountBoxes},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.Class);
    bool inspected = false;
    driver.OnModal(w.Class, [&](TForm& form) {
      const std::vector<const TControl*> cells = w.Amounts(form);
      // Measured as the user sees it: shown, with its layout requests and resizes handled.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
      EXPECT_FALSE(cells.empty());
      for (const TControl* cell : cells) CheckAmountCell(*cell->Widget(), QString(w.Class) + ": " + cell->Name());
      if (!pictures.isEmpty()) SavePictures(form, pictures);
      inspected = true;
    });
    w.New()->ShowModal();
    EXPECT_TRUE(inspected);
  }
  SetTaxFormProject(nullptr);
  EXPECT_TRUE(driver.Unexpected.empty());
  EXPECT_TRUE(driver.UnexpectedForms.empty());
}

} // namespace
} // namespace qx
