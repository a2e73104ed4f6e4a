#pragma once
// Small SQLite files built in code, and the SQLite driver library loaded into the process's
// registry of data links.

#include <QString>

namespace qx::test {

// The path of a file in the test home.
QString TestHomeFile(const QString& name);
// A new database file in the test home, made by running the statements; its path.
QString MakeSQLiteFile(const QString& name, const char* statements);
// A fresh registry holding the driver library (internal name "SQLite").
void LoadSQLiteDriver();
// Drops the registry and the driver.
void UnloadDataLinks();

} // namespace qx::test
