/*
 * Builds SQLite files with the SQLite library itself, so test data does not depend on the driver
 * under test, and swaps the process-wide registry of data links. Failures are thrown, which stops
 * a test before it runs on missing data.
 */
#include "SQLiteFixture.h"

#include "report/datalink/RvDataLink.h"

#include "fixtures/TestHome.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace qx::test {

QString TestHomeFile(const QString& name) { return TestHome() + QLatin1Char('/') + name; }

QString MakeSQLiteFile(const QString& name, const char* statements) {
  const QString path = TestHomeFile(name);
  // A file left from an earlier run would make create table fail.
  QFile::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot create " + path.toStdString());
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &error);
  // Copied before sqlite3_free releases the text.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
  return path;
}

void LoadSQLiteDriver() {
  GlobalDataLinks = std::make_unique<TDuzoDataLinks>();
  GlobalDataLinks->AddDynamic(QStringLiteral(QX_SQLITE_DRIVER));
  if (GlobalDataLinks->Count() != 1) throw std::runtime_error("the SQLite driver did not load");
}

void UnloadDataLinks() { GlobalDataLinks.reset(); }

} // namespace qx::test
