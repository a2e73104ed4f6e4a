// Writes the shipped federal table "QUILLEX.FTT" from its readable source in data/:
// one FederalTaxData record of 760 bytes, laid out as the program reads it.
//
//   make_federal_table SOURCE.txt OUTPUT.FTT
//
// The source is checked whole before anything is written: seven rising rows per filing
// status, every constant given once, nothing unknown. The output is written beside and
// renamed into place, so a failed run never leaves a partial table.

#include "common/ToolBox.h"
#include "core/PayRecords.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qx::FederalTaxData;

// ReadSource demands exactly this many rows for each status. It matches the [7] of the record's
// arrays, so the two must change together.
constexpr int RowsPerStatus = 7;
constexpr double OpenTopRow = 999999999999.0;

struct Row {
  double Over, Amount, Rate;
};

// Ties a source keyword to its four arrays through member pointers, so one loop in ReadSource
// fills the record for each status.
struct Status {
  const char* Name;
  double (FederalTaxData::*WagesOver)[7];
  double (FederalTaxData::*WagesNotOver)[7];
  double (FederalTaxData::*TaxAmount)[7];
  double (FederalTaxData::*TaxRate)[7];
};

constexpr std::array<Status, 3> Statuses{{
    {"single", &FederalTaxData::SWagesOver, &FederalTaxData::SWagesNotOver, &FederalTaxData::STaxAmount,
     &FederalTaxData::STaxRate},
    {"married", &FederalTaxData::MWagesOver, &FederalTaxData::MWagesNotOver, &FederalTaxData::MTaxAmount,
     &FederalTaxData::MTaxRate},
    {"hoh", &FederalTaxData::HOHWagesOver, &FederalTaxData::HOHWagesNotOver, &FederalTaxData::HOHTaxAmount,
     &FederalTaxData::HOHTaxRate},
}};

struct Constant {
  const char* Name;
  double FederalTaxData::*Field;
};

// The constants the source gives; MaxFICATax and MaxFUTATax are derived.
constexpr std::array<Constant, 9> Constants{{
    {"ExemptionVal", &FederalTaxData::ExemptionVal},
    {"FICARate", &FederalTaxData::FICARate},
    {"MaxFICAWages", &FederalTaxData::MaxFICAWages},
    {"MedicareRate", &FederalTaxData::MedicareRate},
    {"MaxMedicareWages", &FederalTaxData::MaxMedicareWages},
    {"FUTARate", &FederalTaxData::FUTARate},
    {"MaxFUTAWages", &FederalTaxData::MaxFUTAWages},
    {"MedSurcharge", &FederalTaxData::MedSurcharge},
    {"MedExclWages", &FederalTaxData::MedExclWages},
}};

class SourceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Accepts the word only if from_chars uses it up: "1,000" stops at the comma, so ptr falls short
// of end and the word is refused. Negative values are refused too.
double ParseNumber(const std::string& word, const std::string& where) {
  double value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) throw SourceError(where + ": not a number: " + word);
  return value;
}

// Collects rows and constants by name first and fills the record after the last line, since an
// upper bound needs the next row and entries may come in mixed order.
FederalTaxData ReadSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SourceError(path + ": cannot open");
  std::map<std::string, std::vector<Row>> rows;
  std::map<std::string, std::optional<double>> constants;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The empty test comes first because w[0] exists only when the line holds a word.
    if (w.empty() || w[0][0] == '#') continue;
    bool known = false;
    for (const Status& s : Statuses)
      if (w[0] == s.Name) {
        if (w.size() != 4) throw SourceError(where + ": a row is: status over amount rate");
        rows[w[0]].push_back({ParseNumber(w[1], where), ParseNumber(w[2], where), ParseNumber(w[3], where)});
        known = true;
      }
    for (const Constant& c : Constants)
      if (w[0] == c.Name) {
        if (w.size() != 2) throw SourceError(where + ": a constant is: name value");
        // Tests whether a value is present, not what it is, so a constant given as 0 still counts
        // as given.
        if (constants[w[0]]) throw SourceError(where + ": " + w[0] + " given twice");
        constants[w[0]] = ParseNumber(w[1], where);
        known = true;
      }
    if (!known) throw SourceError(where + ": unknown entry " + w[0]);
  }
  // getline ends the loop alike at the end of the file and on a failed read; bad() tells the
  // failed read apart.
  if (in.bad()) throw SourceError(path + ": read error");

  FederalTaxData table{};
  for (const Status& s : Statuses) {
    const std::vector<Row>& r = rows[s.Name];
    // A status without rows gets an empty vector from the map and fails here. The exact count also
    // keeps the indexing below in range.
    if (r.size() != RowsPerStatus)
      throw SourceError(path + ": " + s.Name + " needs " + std::to_string(RowsPerStatus) + " rows");
    for (int i = 0; i < RowsPerStatus; ++i) {
      const bool last = i == RowsPerStatus - 1;
      // Testing last first keeps r[i + 1] inside the vector. Rows starting at 0, 100 and 300 give
      // the first two the upper bounds 100 and 300; equal starts are refused as well.
      if (!last && r[i + 1].Over <= r[i].Over) throw SourceError(path + ": " + s.Name + " rows must rise");
      (table.*s.WagesOver)[i] = r[i].Over;
      (table.*s.WagesNotOver)[i] = last ? OpenTopRow : r[i + 1].Over;
      (table.*s.TaxAmount)[i] = r[i].Amount;
      (table.*s.TaxRate)[i] = r[i].Rate;
    }
  }
  for (const Constant& c : Constants) {
    if (!constants[c.Name]) throw SourceError(path + ": " + c.Name + " is missing");
    table.*c.Field = *constants[c.Name];
  }
  // Must follow the loop above, which sets the wages and rates multiplied here.
  table.MaxFICATax = qx::RoundProductToPlaces(table.MaxFICAWages, table.FICARate, 2, qx::RateUnit::Percent);
  table.MaxFUTATax = qx::RoundProductToPlaces(table.MaxFUTAWages, table.FUTARate, 2, qx::RateUnit::Percent);
  return table;
}

// Writes the record's bytes as they lie in memory, so a change to FederalTaxData's layout changes
// the file.
void WriteTable(const FederalTaxData& table, const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&table), sizeof table);
    // Closing flushes the buffer, so the check below also sees a late write failure; a failed open
    // shows there too.
    out.close();
    if (!out) throw SourceError(temporary.string() + ": write error");
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    throw SourceError(path.string() + ": cannot replace: " + ec.message());
  }
}

} // namespace

// Exit status is 2 for a wrong argument count, 1 for an exception and 0 once the file is in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.FTT\n", argv[0]);
    return 2;
  }
  try {
    WriteTable(ReadSource(argv[1]), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_federal_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
