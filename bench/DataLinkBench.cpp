// Reading 100,000 rows of an SQLite file through a driver data view (the SQLite driver
// library, its row blocks and the view's fields), against the same query stepped with
// sqlite3_step and its columns read directly; prints both times, their ratio and its target
// (within 1.5x). No part of the tests.

#include "OffscreenMain.h"
#include "report/datalink/RvDriverDataView.h"
#include "report/project/RvProjMan.h"

#include "platform/ui/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

using qx::bench::Seconds;

constexpr int Rows = 100000;
// Both readers run this text. ReadThroughSQLite addresses its columns by position, so reordering
// the list means changing the indexes there. The table has no index on id, so SQLite sorts the
// rows on both sides of the comparison.
const char* const Query = "select id, name, wage, hired from emp order by id";

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// A file of one table with Rows rows.
QString MakeFile(const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("bench.db"));
  sqlite3* db = nullptr;
  Check(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK, "cannot create the file");
  // The trailing begin puts every insert below into one transaction; without it each row would be
  // committed on its own.
  Check(sqlite3_exec(db, "create table emp(id integer, name varchar(30), wage money, hired date); begin;", nullptr,
                     nullptr, nullptr) == SQLITE_OK,
        "cannot create the table");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into emp values(?, ?, ?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < Rows; ++i) {
    const QByteArray name = QStringLiteral("Employee %1").arg(i).toUtf8();
    sqlite3_bind_int(insert, 1, i);
    // SQLite must take its own copy here, because name is destroyed at the end of each pass. The
    // date below is a literal that outlives the statement, so it can be bound without one.
    sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // Wages cycle from 10.00 to 19.99: row 1234 gives 10 + 234 / 100.0 = 12.34.
    sqlite3_bind_double(insert, 3, 10 + (i % 1000) / 100.0);
    sqlite3_bind_text(insert, 4, "2021-06-30", -1, SQLITE_STATIC);
    Check(sqlite3_step(insert) == SQLITE_DONE, "cannot insert");
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  // The statement goes before the connection, since sqlite3_close refuses to close while one is
  // still open.
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK, "cannot commit");
  sqlite3_close(db);
  return path;
}

// Every row and column through the view's fields; the sum keeps the reads alive.
double ReadThroughView(qx::TDuzoDriverDataView& view, qx::TDuzoDataField* const (&fields)[4]) {
  double sum = 0;
  for (view.First(); !view.Eof(); view.Next()) {
    sum += fields[0]->GetAsInteger() + fields[1]->GetAsString().size() + double(fields[2]->GetAsCurrency()) +
           fields[3]->GetAsDateTime();
  }
  // Closing falls inside the timed call, as finalizing and closing do in ReadThroughSQLite.
  view.Close();
  return sum;
}

// The same columns straight from the statement.
double ReadThroughSQLite(const QString& path) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK,
        "cannot open the file");
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, Query, -1, &stmt, nullptr);
  double sum = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // The buffer SQLite returns is valid only until the next step, so the text is copied into a
    // QString, which also gives this side a string to build per row.
    const QString name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 1)));
    const QString hired = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 3)));
    // This sum need not equal the view's: the date counts here as its text length, 10 for
    // 2021-06-30. Neither sum is compared; they only force the reads.
    sum += sqlite3_column_int(stmt, 0) + name.size() + sqlite3_column_double(stmt, 2) * 10000 + hired.size();
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return sum;
}

void BM_DriverDataView(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = MakeFile(folder);
  qx::GlobalDataLinks = std::make_unique<qx::TDuzoDataLinks>();
  qx::GlobalDataLinks->AddDynamic(QStringLiteral(QX_SQLITE_DRIVER));
  Check(qx::GlobalDataLinks->Count() == 1, "the SQLite driver did not load");

  qx::TDuzoContainerControl owner(nullptr);
  auto* project = new qx::TDuzoProjectManager(&owner);
  auto* database = new qx::TDuzoDatabase(project);
  database->SetParent(project);
  database->SetLinkType(QStringLiteral("SQLite"));
  database->AuthRun()->SetDatasource(path);
  auto* view = new qx::TDuzoDriverDataView(project);
  view->SetParent(project);
  view->SetDatabase(database);
  view->SetQuery(QString::fromLatin1(Query));
  // The order must follow names below and the casts of use in ReadThroughView, which reads
  // integer, string, currency and date by index.
  qx::TDuzoDataField* fields[4] = {new qx::TDuzoIntegerField(view), new qx::TDuzoStringField(view),
                                   new qx::TDuzoCurrencyField(view), new qx::TDuzoDateField(view)};
  const char* names[4] = {"id", "name", "wage", "hired"};
  for (int i = 0; i < 4; ++i) {
    fields[i]->SetParent(view);
    fields[i]->SetFieldName(QString::fromLatin1(names[i]));
  }

  double viewSeconds = 0;
  double sqliteSeconds = 0;
  // The side that runs first alternates, so neither always profits from a file cache the other has
  // warmed. Exactly one of the two conditions below holds in an iteration, as the flag flips only
  // after both.
  bool viewFirst = true;
  for (auto _ : state) {
    double viewSum = 0, sqliteSum = 0;
    if (viewFirst) viewSeconds += Seconds([&] { viewSum = ReadThroughView(*view, fields); });
    sqliteSeconds += Seconds([&] { sqliteSum = ReadThroughSQLite(path); });
    if (!viewFirst) viewSeconds += Seconds([&] { viewSum = ReadThroughView(*view, fields); });
    viewFirst = !viewFirst;
    benchmark::DoNotOptimize(viewSum + sqliteSum);
  }
  const double iterations = double(state.iterations());
  state.counters["ms view"] = viewSeconds * 1000 / iterations;
  state.counters["ms sqlite3_step"] = sqliteSeconds * 1000 / iterations;
  // Total times are enough, as the iteration count cancels out: 0.6 s against 0.4 s over 4
  // iterations is 150 ms against 100 ms, a ratio of 1.5.
  state.counters["ratio view:step"] = viewSeconds / sqliteSeconds;
  state.counters["target ratio"] = 1.5;
  // The components are destroyed while the global links still exist; the links are released
  // afterwards.
  owner.DestroyComponents();
  qx::GlobalDataLinks.reset();
}
// An even, fixed count lets each side go first equally often, here twice.
BENCHMARK(BM_DriverDataView)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
  return qx::bench::RunOffscreenBenchmarks(argc, argv);
}
