#pragma once
// What the client-file benchmarks share: their main, a client built in memory, written and
// opened in the test home, and a run that keeps each benchmark's time so that a ratio can be
// printed.

#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::bench {

inline void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// A floor the payroll benchmarks measure against: every record of the employee file read
// once, in order, counting those that match (so that each record is looked at).
template <class Match> int CountEmployeeRecords(const QString& path, Match match) {
  QFile file(path);
  Check(file.open(QIODevice::ReadOnly), "cannot open the employee file");
  EmployeeData record;
  int matching = 0;
  while (file.read(reinterpret_cast<char*>(&record), sizeof record) == qint64(sizeof record))
    matching += match(record) ? 1 : 0;
  return matching;
}

// A floor the payroll benchmarks measure against: every record of the employee file read
// and written back in place, in order.
inline void SequentialReadWrite(const QString& path) {
  QFile file(path);
  Check(file.open(QIODevice::ReadWrite), "cannot open the employee file");
  std::vector<char> record(sizeof(EmployeeData));
  const auto size = qint64(record.size());
  for (qint64 at = 0; file.seek(at) && file.read(record.data(), size) == size; at += size)
    Check(file.seek(at) && file.write(record.data(), size) == size, "cannot write the employee file");
  Check(file.flush(), "cannot write the employee file");
}

// Writes the records as one client file, replacing any file of that name.
template <class Record> void WriteFile(const QString& path, const std::vector<Record>& records) {
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot create a client file");
  const auto size = qint64(records.size() * sizeof(Record));
  Check(file.write(reinterpret_cast<const char*>(records.data()), size) == size, "cannot write a client file");
}

// Points the program's folders into the test home, writes the company and the staff as the
// client "BENCH" and opens it. Answers the employee file's path.
inline QString OpenBenchClient(const CompanyData& company, const std::vector<EmployeeData>& staff) {
  ProgramFolder = test::TestProgramFolder() + "/";
  DataFolder = test::TestHome() + "/Documents/";
  StateFileName = ProgramFolder + "QUILLEX.ST";
  CityFileName = ProgramFolder + "QUILLEX.CIT";
  const QString employeeFile = DataFolder + "BENCH.P21";
  WriteFile(DataFolder + "BENCH.C21", std::vector{company});
  WriteFile(employeeFile, staff);
  FrmDataModule = new TFrmDataModule(Application);
  // The state and city tables open with the client; the main window names them at start.
  FrmDataModule->RSState->FileName = StateFileName;
  FrmDataModule->RSCity->FileName = CityFileName;
  FrmDataModule->OpenClientFile(employeeFile);
  Check(FileIsOpen && FrmDataModule->RSEmployee->LastRecord() == int(staff.size()), "cannot open the client");
  return employeeFile;
}

// Creates a window of class Form, shows it and closes it again: the cost of opening it.
template <class Form> void OpenAndClose() {
  auto form = std::make_unique<Form>(Application);
  form->Show();
  form->Close();
}

// Keeps the real time of each benchmark, in milliseconds, to print the ratio: the mean of a
// plain run, or the median over its repetitions where it repeats (the median holds steady
// on a machine shared with other work).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Milliseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
        Milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the registered benchmarks; answers the real time of each, in milliseconds, by name.
inline std::map<std::string, double> RunTimedBenchmarks() {
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter.Milliseconds;
}

// The main of a client-file benchmark program: an offscreen application over the test home,
// in which `body` registers its benchmarks and runs them. A failure is printed under the
// program's name and makes the exit status 1.
template <class Body> int RunClientBenchmarks(int argc, char** argv, const char* program, Body body) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  test::CreateTestHome();
  int status = 0;
  {
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
      body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", program, e.what());
      status = 1;
    }
    benchmark::Shutdown();
  }
  test::RemoveTestHome();
  return status;
}

} // namespace qx::bench
