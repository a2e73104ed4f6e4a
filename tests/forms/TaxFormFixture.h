#pragma once
// What the tax-form tests share: a report project that writes down what the forms ask of
// it, a client written to a temporary folder and opened, a form shown modally with a
// handler acting on it, and a form's print procedure composed into a snapshot.

#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "forms/TaxForm.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/TestDriver.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <set>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qx::test {

// Writes down every call: "Engine", "Open", "Select Form941", "Set Name=Value",
// "Execute", "Clear", "Close".
class RecordingProject : public TTaxFormProject {
public:
  QStringList Log;
  std::set<QString> Missing; // reports the project lacks
  int Engines = 0;
  TRpComponent* Engine = nullptr;

  void SetEngine(TRpComponent* engine) override;
  void Open() override { Log << "Open"; }
  bool SelectReport(const QString& name) override;
  void SetParam(const QString& name, const QString& value) override { Log << "Set " + name + "=" + value; }
  void ClearParams() override { Log << "Clear"; }
  void Execute() override { Log << "Execute"; }
  void Close() override { Log << "Close"; }

  // The reports executed, in order.
  QStringList Executed() const;
  // The parameters set for the n-th execution of report (0 the first), in order.
  std::vector<std::pair<QString, QString>> Params(const QString& report, int n = 0) const;
  std::map<QString, QString> ParamMap(const QString& report, int n = 0) const;
};

class TaxFormTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the client and opens it: CompanyRec is company, employee 1 current.
  void Open(const CompanyData& company, const std::vector<EmployeeData>& employees);
  // Shows a form of class className modally, running handler while it is open.
  template <class Form> TModalResult Show(const QString& className, const std::function<void(Form&)>& handler) {
    Driver.OnModal(className, [handler](TForm& f) { handler(static_cast<Form&>(f)); });
    Form form(Application);
    return form.ShowModal();
  }
  // Runs the form's print procedure into a snapshot and plays it: the log of a recording
  // renderer ("BeginPage 1", "Ellipse ...").
  QStringList PrintLog(TTaxForm& form);
  // Presses Print answering the copy dialog with filingCopy and OK (or Cancel).
  void AnswerCopyDialog(bool filingCopy, bool ok = true);
  // The texts of the message boxes shown so far.
  QStringList Messages() const;

  TestDriver Driver;
  RecordingProject Project;
  QTemporaryDir Dir;
  std::unique_ptr<OpenClient> Client;
};

// A company with an EIN, a name and address, a posted payroll in quarter 2.
CompanyData SmallCompany();

} // namespace qx::test
