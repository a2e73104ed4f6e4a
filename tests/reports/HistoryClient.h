#pragma once
// A client with a posted history for the reports over it: three employees and four posted
// periods. Slot 1 runs 01/04/2021 to 01/10/2021 and each later one a week on; the pay dates
// are 01/08, 01/15, 01/22 and again 01/22/2021.
// - Ann Able (hourly) is paid in slots 1, 2 and 4: 1,234.56 over 80 hours, then 1,000.00
//   and 800.00 over 40 hours each.
// - Bartholomew Quincy Worthington (salaried, 30 characters) is paid 10,000.00 in every
//   slot; slot 1 has no check number.
// - Cara Cole (hourly) is paid 10,000.00 over 400 hours in slots 1 to 3, with 12.5 sick
//   hours in slot 2.
// A paycheck of wages w holds social security 6.2 % and Medicare 1.45 % of w from employee
// and employer, federal tax 5 %, and net pay w less the employee's taxes.

#include "reports/History.h"
#include "reports/PayrollReports.h"

#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace qx::test {

inline void SetSlot(EmployeeData& e, AmountItem EmployeeData::*item, int s, double value) {
  e.PPPAmount[HistoryItem(item)][s - 1] = value;
}

// A paycheck in slot s: wages w over hours (days for the salaried), check number check.
inline void PaySlot(EmployeeData& e, int s, double w, double hours, int check) {
  using E = EmployeeData;
  const double fica = RoundToPlaces(w * 0.062, 2);
  const double medicare = RoundToPlaces(w * 0.0145, 2);
  const double federal = RoundToPlaces(w * 0.05, 2);
  const double deductions = fica + medicare + federal;
  SetSlot(e, &E::Wages, s, w);
  SetSlot(e, &E::GrossWages, s, w);
  SetSlot(e, &E::FICATax, s, fica);
  SetSlot(e, &E::FICALib, s, fica);
  SetSlot(e, &E::MedicareTax, s, medicare);
  SetSlot(e, &E::MedicareLib, s, medicare);
  SetSlot(e, &E::FederalTax, s, federal);
  SetSlot(e, &E::TotalDeduct, s, deductions);
  SetSlot(e, &E::NetPay, s, w - deductions);
  SetSlot(e, e.Salaried ? &E::DaysPaid : &E::HoursPaid, s, hours);
  e.PPPCheckNumber[s - 1] = check;
}

inline CompanyData HistoryCompany() {
  CompanyData c{};
  c.Name = "Acme Tools";
  c.Address = "12 Main St";
  c.UserDeduct1 = "Union dues";
  c.PPPCount = 4;
  const char* from[] = {"01/04/2021", "01/11/2021", "01/18/2021", "01/25/2021"};
  const char* to[] = {"01/10/2021", "01/17/2021", "01/24/2021", "01/31/2021"};
  const char* pay[] = {"01/08/2021", "01/15/2021", "01/22/2021", "01/22/2021"};
  for (int s = 0; s < 4; ++s) {
    c.PPPDateFrom[s] = from[s];
    c.PPPDateTo[s] = to[s];
    c.PPPPayDate[s] = pay[s];
  }
  return c;
}

inline std::vector<EmployeeData> HistoryStaff() {
  EmployeeData ann{}, bart{}, cara{};
  ann.EmployeeNum = 1;
  ann.FirstName = "Ann";
  ann.LastName = "Able";
  ann.EmpFullName = "Ann Able";
  ann.StateName = "NJ";
  ann.SocSecNum = "123-45-6780";
  PaySlot(ann, 1, 1234.56, 80, 1001);
  PaySlot(ann, 2, 1000, 40, 1002);
  PaySlot(ann, 4, 800, 40, 1004);
  bart.EmployeeNum = 2;
  bart.FirstName = "Bartholomew";
  bart.LastName = "Worthington";
  bart.EmpFullName = "Bartholomew Quincy Worthington";
  bart.Salaried = true;
  bart.StateName = "NJ";
  for (int s = 1; s <= 4; ++s) PaySlot(bart, s, 10000, 5, s == 1 ? 0 : 2000 + s);
  cara.EmployeeNum = 3;
  cara.FirstName = "Cara";
  cara.LastName = "Cole";
  cara.EmpFullName = "Cara Cole";
  cara.StateName = "NY";
  for (int s = 1; s <= 3; ++s) PaySlot(cara, s, 10000, 400, 3000 + s);
  SetSlot(cara, &EmployeeData::SickTimePaid, 2, 12.5);
  return {ann, bart, cara};
}

// Opens the history client (after a test has changed Company or Staff as it needs) and runs
// the reports against it.
class HistoryReportTest : public testing::Test {
protected:
  HistoryReportTest() {
    ResetProgramState();
    ReportFileName = QDir(TestHome()).filePath("QUILLEX.RPT");
    RegisterPayrollReports();
  }

  void Open() {
    Client.reset();
    // The files are written anew: writing over a longer file would keep its later records.
    for (const char* name : {"ACME.P21", "ACME.C21"}) QFile::remove(Dir.filePath(name));
    WriteClient(EmployeeFile, Company, Staff);
    Client.emplace(EmployeeFile);
  }
  // Opens the client, shows the window of that class, with fill choosing and pressing OK,
  // and captures the report it previews.
  template <class Window> ReportCapture RunDialog(const QString& className, std::function<void(Window&)> fill) {
    Open();
    Driver.OnModal(className, [fill](TForm& form) { fill(static_cast<Window&>(form)); });
    return ReportCapture(Driver, [className] { RunWindow(className); });
  }
  // The text drawn ending at (right) or starting at x on baseline y of the page, or empty.
  static QString At(const ReportCapture& c, int page, double x, double y) {
    for (const CapturedText& t : c.OnPage(page))
      if (std::abs(t.X - x) < 1e-6 && std::abs(t.Baseline - y) < 1e-6) return t.Text;
    return {};
  }
  // The texts on the baseline of a text, left to right as drawn.
  static QStringList LineOf(const ReportCapture& c, const CapturedText& on) {
    QStringList line;
    for (const CapturedText& t : c.OnPage(on.Page))
      if (std::abs(t.Baseline - on.Baseline) < 1e-6) line << t.Text;
    return line;
  }

  ScopedPrintSystem Spooler{TwoPrinters()};
  TestDriver Driver;
  CompanyData Company = HistoryCompany();
  std::vector<EmployeeData> Staff = HistoryStaff();
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<OpenClient> Client;
};

} // namespace qx::test
