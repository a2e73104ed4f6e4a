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
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// A floor the payroll benchmarks measure against: every record of the employee file read,
// handed to `change` and written back in place, in order.
template <class Change> void SequentialReadWrite(const QString& path, Change change) {
  QFile file(path);
  Check(file.open(QIODevice::ReadWrite), "cannot open the employee file");
  EmployeeData record;
  const auto size = qint64(sizeof record);
  for (qint64 at = 0; file.seek(at) && file.read(reinterpret_cast<char*>(&record), size) == size; at += size) {
    change(record);
    Check(file.seek(at) && file.write(reinterpret_cast<const char*>(&record), size) == size,
          "cannot write the employee file");
  }
  Check(file.flush(), "cannot write the employee file");
}
inline void SequentialReadWrite(const QString& path) {
  SequentialReadWrite(path, [](EmployeeData&) {});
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

// Employees 1 to count, each as make(n) builds it.
template <class Make> std::vector<EmployeeData> MakeStaff(int count, Make make) {
  std::vector<EmployeeData> staff;
  staff.reserve(std::size_t(count));
  for (int n = 1; n <= count; ++n) staff.push_back(make(n));
  return staff;
}

// A benchmark's client, opened under the test driver, which answers its windows. What
// opening showed is no part of what is measured; the employee file closes with the client.
struct BenchClient {
  TestDriver Driver;
  QString EmployeeFile;

  BenchClient(const CompanyData& company, const std::vector<EmployeeData>& staff)
      : EmployeeFile(OpenBenchClient(company, staff)) {
    Driver.Boxes.clear();
  }
  template <class Make>
  BenchClient(const CompanyData& company, int count, Make make) : BenchClient(company, MakeStaff(count, make)) {}
  BenchClient(const BenchClient&) = delete;
  BenchClient& operator=(const BenchClient&) = delete;
  ~BenchClient() {
    if (FrmDataModule && FrmDataModule->RSEmployee->Active()) FrmDataModule->RSEmployee->CloseRecSet();
  }
};

// Creates a window of class Form, shows it and closes it again: the cost of opening it.
template <class Form> void OpenAndClose() {
  auto form = std::make_unique<Form>(Application);
  form->Show();
  form->Close();
}

// Times one command of a window made afresh for each iteration: making the window, and
// closing and freeing it, are left out of the time.
template <class Make, class Run> void TimeOnFreshWindow(benchmark::State& state, Make make, Run run) {
  for (auto _ : state) {
    state.PauseTiming();
    auto form = make();
    state.ResumeTiming();
    run(*form);
    state.PauseTiming();
    form->Close();
    form.reset();
    state.ResumeTiming();
  }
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

// Prints what a benchmark's time is against its floor's, with the target, where both ran.
inline void PrintRatio(std::map<std::string, double>& ms, const std::string& what, const char* name, const char* floor,
                       const char* target) {
  if (ms[name] > 0 && ms[floor] > 0) std::printf("%s: %.2f (target: %s)\n", what.c_str(), ms[name] / ms[floor], target);
}

// Registers each run once a round, round after round (A B A B A B), so that a load on the
// shared machine falls on every run alike; each registration times one call.
struct InterleavedRun {
  std::string Name;
  std::function<void(benchmark::State&)> Body;
};
inline void RegisterInterleaved(int rounds, const std::vector<InterleavedRun>& runs) {
  for (int round = 1; round <= rounds; ++round)
    for (const InterleavedRun& run : runs)
      benchmark::RegisterBenchmark((run.Name + "/round:" + std::to_string(round)).c_str(), run.Body)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
}
// The median time of a run registered by RegisterInterleaved; 0 when a round did not run.
inline double MedianOfRounds(const std::map<std::string, double>& ms, const std::string& name, int rounds) {
  std::vector<double> times;
  for (int round = 1; round <= rounds; ++round) {
    const auto it = ms.find(name + "/round:" + std::to_string(round));
    if (it == ms.end()) return 0;
    times.push_back(it->second);
  }
  std::sort(times.begin(), times.end());
  return times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
}

// A count with thousands separators ("10,000").
inline std::string Thousands(int n) { return QLocale(QLocale::English).toString(n).toStdString(); }

// Prints a run's median time against its target and its same-run reference, when it ran.
inline void PrintAgainstReference(const std::string& what, double ms, double targetSeconds, const std::string& reference,
                                  double referenceMs) {
  if (ms <= 0) return;
  std::printf("%s: %.1f s (target: at most %.0f s); %s: %.1f s, ratio %.2f\n", what.c_str(), ms / 1000,
              targetSeconds, reference.c_str(), referenceMs / 1000, referenceMs > 0 ? ms / referenceMs : 0.0);
}

// Prints each benchmark's time against the most it may take.
struct TimeTarget {
  const char* Name;
  double Milliseconds;
};
inline void PrintAgainstTargets(std::map<std::string, double>& ms, std::initializer_list<TimeTarget> targets) {
  for (const TimeTarget& t : targets)
    std::printf("%s: %.1f ms (target: under %.0f ms)\n", t.Name, ms[t.Name], t.Milliseconds);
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

// The floor of a walk that rewrites every employee: one pread and one pwrite of each record
// of the employee file, in order, and nothing else; with sync, then one fdatasync.
inline void PreadPwriteEachRecord(const QString& path, bool sync = false) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  Check(fd >= 0, "cannot open the employee file");
  EmployeeData record;
  constexpr auto size = ssize_t(sizeof record);
  bool ok = true;
  for (off_t at = 0;; at += size) {
    const ssize_t got = ::pread(fd, &record, sizeof record, at);
    if (got != size) {
      ok = got == 0;
      break;
    }
    if (::pwrite(fd, &record, sizeof record, at) != size) {
      ok = false;
      break;
    }
  }
  if (ok && sync) ok = ::fdatasync(fd) == 0;
  ::close(fd);
  Check(ok, "cannot read and write the employee file");
}

// A body for RegisterInterleaved that times run after an untimed prepare, when given.
inline std::function<void(benchmark::State&)> TimedCall(std::function<void()> run,
                                                        std::function<void()> prepare = {}) {
  return [run = std::move(run), prepare = std::move(prepare)](benchmark::State& state) {
    for (auto _ : state) {
      if (prepare) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
      }
      run();
    }
  };
}

// Prints the medians of a run registered by RegisterInterleaved and of its floor, named,
// and their ratio, with the target when there is one (above 0).
inline void PrintMedianRatio(const std::map<std::string, double>& ms, const std::string& name,
                             const std::string& floor, const char* floorWhat, int rounds, double target) {
  const double step = MedianOfRounds(ms, name, rounds), base = MedianOfRounds(ms, floor, rounds);
  if (step <= 0 || base <= 0) return;
  std::printf("%s: %.1f ms, median of %d; floor (%s): %.1f ms; ratio %.2f", name.c_str(), step, rounds, floorWhat,
              base, step / base);
  if (target > 0) std::printf(" (target: at most %.2f)", target);
  std::printf("\n");
}

} // namespace qx::bench
