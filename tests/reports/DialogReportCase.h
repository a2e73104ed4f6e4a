#pragma once
// What the tests of the report dialog's reports share: a client written and opened in a
// temporary folder, the state table beside it, and a run of one report kind through the
// dialog (date typed, OK pressed) whose preview is captured.

#include "reports/PayReports.h"
#include "reports/PayrollReports.h"

#include "common/DateEdit.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace qx::test {

class DialogReportCase : public testing::Test {
protected:
  DialogReportCase() {
    ResetProgramState();
    ReportFileName = QDir(TestHome()).filePath("QUILLEX.RPT");
    Company.Name = "Acme Tools";
    Company.TradeName = "Acme Outlet";
    Company.PayDateFrom = "12/01/2021";
    Company.PayDateTo = "12/15/2021";
    Company.PayDate = "12/17/2021";
    RegisterPayrollReports();
  }

  // Writes the client of these employees (and the company), replacing any before, and opens it.
  void Open(const std::vector<EmployeeData>& staff) {
    Client.reset();
    QFile::remove(EmployeeFile);
    WriteClient(EmployeeFile, Company, staff);
    Client.emplace(EmployeeFile);
    RecIndexDirty = true;  // as opening a client leaves it
  }
  // Opens the state table beside the client, created with its 54 states.
  void OpenStates() {
    TRecordSet& states = *Client->Module.RSState;
    states.FileName = Dir.filePath("QUILLEX.ST");
    states.OpenRecSet();
    ASSERT_TRUE(states.Active());
  }

  // Opens the dialog for the kind, types the date and presses OK; captures the preview.
  ReportCapture Run(int kind, const QString& date = QStringLiteral("12/31/2021")) {
    ReportKind = std::uint8_t(kind);
    Driver.OnModal("TFrmReports", [date](TForm& form) {
      auto& dialog = static_cast<TFrmReports&>(form);
      dialog.ReportDate->SetText(date);
      TestDriver::Click(*dialog.BtnOk);
    });
    return ReportCapture(Driver, [] { RunWindow(QStringLiteral("TFrmReports")); });
  }

  // The text drawn at x on the baseline y of the page, or empty. Only texts kept with their
  // anchor are found so: those left-aligned, and those centred or right-aligned without a
  // blank (the snapshot places the others as left-aligned texts).
  static QString At(const ReportCapture& c, int page, double x, double y) {
    for (const CapturedText& t : c.OnPage(page))
      if (std::abs(t.X - x) < 1e-6 && std::abs(t.Baseline - y) < 1e-6) return t.Text;
    return {};
  }
  // Where a text is drawn: (page, baseline) of each occurrence, the baseline to 1e-6.
  static std::vector<std::pair<int, double>> Where(const ReportCapture& c, const QString& text) {
    std::vector<std::pair<int, double>> found;
    for (const CapturedText& t : c.Find(text)) found.emplace_back(t.Page, std::round(t.Baseline * 1e6) / 1e6);
    return found;
  }

  ScopedPrintSystem Spooler{TwoPrinters()};
  TestDriver Driver;
  CompanyData Company{};
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<OpenClient> Client;
};

using Places = std::vector<std::pair<int, double>>;

} // namespace qx::test
