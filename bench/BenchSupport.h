#pragma once
// What the client-file benchmarks share: checked writing of a client file built in memory,
// and a console reporter that keeps each benchmark's time so that a ratio can be printed.

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::bench {

inline void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Writes the records as one client file, replacing any file of that name.
template <class Record> void WriteFile(const QString& path, const std::vector<Record>& records) {
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot create a client file");
  const auto size = qint64(records.size() * sizeof(Record));
  Check(file.write(reinterpret_cast<const char*>(records.data()), size) == size, "cannot write a client file");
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

} // namespace qx::bench
