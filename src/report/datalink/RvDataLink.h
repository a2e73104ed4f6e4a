#pragma once
// The report side of the data-link drivers: a link wraps one driver (a library loaded at run
// time and reached through its exported entry points, or a driver class linked into the
// program), the process-wide registry holds the links, and connections and result sets
// reach a database through a link. Driver failures never raise here: handles stay -1, lists
// stay empty, and the error goes to DataLinkErrorHook.

#include "report/datalink/RvDLBase.h"

#include "platform/sys/DynamicLibrary.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qx {

class TDataConnection;

// Receives every driver error the links report, as the entry's export name and the message;
// empty in this program, so the errors are dropped.
using TDataLinkErrorHook = std::function<void(const QString& apiName, const QString& message)>;
extern TDataLinkErrorHook DataLinkErrorHook;

struct TResultSetField {
  QString FieldName;
  TRPDataType DataType = dtString;
  int Width = 0;
  QString FullName;
  QString Description;
};
using TResultSetFieldList = std::vector<TResultSetField>;

class TDuzoDataLink {
public:
  TDuzoDataLink() = default;
  ~TDuzoDataLink();
  TDuzoDataLink(const TDuzoDataLink&) = delete;
  TDuzoDataLink& operator=(const TDuzoDataLink&) = delete;

  // Loads the library, binds all sixteen entry points and reads the driver's description;
  // false, silently, when any of it fails.
  bool InitDynamic(const QString& fileName);
  // Makes the driver instance and reads its description; false when that fails.
  bool InitStatic(const TDLDriverClass& driverClass);

  bool ConnectionConfigure(QString& dataSource, QString& options, QString& userName, QString& password);
  // Sets the handle to the new connection's, or -1.
  void ConnectionOpen(const QString& dataSource, const QString& options, const QString& userName,
                      const QString& password, std::int32_t& connectionHandle);
  void ConnectionClose(std::int32_t connectionHandle);
  void GetTableNames(std::int32_t connectionHandle, QStringList& tableNames);
  void GetFieldDefs(std::int32_t connectionHandle, const QString& tableName, QStringList& fieldDefs);
  // Sets the handle to the new result set's, or -1, and rebuilds the field list on success.
  void ResultSetOpen(std::int32_t connectionHandle, const QString& queryCommand, std::int32_t& resultSetHandle,
                     TResultSetFieldList& fieldList);
  // Sets the handle to -1 in every case.
  void ResultSetClose(std::int32_t& resultSetHandle);
  void ResultSetFirst(std::int32_t resultSetHandle);
  void ResultSetNext(std::int32_t resultSetHandle);
  bool ResultSetEOF(std::int32_t resultSetHandle);
  // On failure the caller's buffer and size are left as they were.
  void ResultSetGetRow(std::int32_t resultSetHandle, std::int32_t transferCount, const std::uint8_t* transferList,
                       const std::uint8_t*& rowBuffer, std::int32_t& rowBufSize);
  bool ResultSetConfigure(QString& queryCommand, std::int32_t connectionHandle, QString& aStruct);

  const QString& DisplayName() const { return FDisplayName; }
  bool Installed() const { return FInstalled; }
  const QString& InternalName() const { return FInternalName; }
  bool IsDynamicLink() const { return !FDriver; }
  int VerMajor() const { return FVerMajor; }
  int VerMinor() const { return FVerMinor; }
  TDLBaseDriver* Driver() const { return FDriver.get(); }

private:
  bool Information();
  // Raises "<display name> is not installed." for a driver that says so.
  void CheckInstalled() const;
  // Calls the entry; an exception goes to the hook under the entry's export name and
  // answers false.
  bool Call(TDLEntry entry, void* params);
  void Invoke(TDLEntry entry, void* params);
  // Hands the driver's error text for the handles to the hook under the entry's export
  // name; an error while doing so goes to the hook under the reporter's name.
  void LogError(const char* reporter, TDLEntry entry, std::int32_t connectionHandle, std::int32_t resultSetHandle,
                const QString& prefix = {});
  void LogConnectionError(TDLEntry entry, std::int32_t connectionHandle, const QString& tableName = {});
  void LogResultSetError(TDLEntry entry, std::int32_t resultSetHandle);
  void LogGlobalError(TDLEntry entry);

  QString FFileName;
  TDynamicLibrary FLibrary;
  std::array<TDLEntryProc, deEntryCount> FProcs{};
  std::unique_ptr<TDLBaseDriver> FDriver;
  bool FInstalled = false;
  QString FInternalName;
  QString FDisplayName;
  int FVerMajor = 0;
  int FVerMinor = 0;
};

class TDuzoDataLinks {
public:
  // A library that does not load, lacks an entry point or describes itself with empty
  // names is not registered, and neither is one whose internal or display name (letter case
  // ignored) is registered already. No message in either case.
  void AddDynamic(const QString& fileName);
  // Failures of the driver class propagate; a duplicate internal name is dropped.
  void AddStatic(const TDLDriverClass& driverClass);
  // A new connection on the link of exactly that internal name; none raises
  // "Unknown DATA link type. (<name>)".
  std::unique_ptr<TDataConnection> CreateConnection(const QString& internalName);
  TDuzoDataLink& FindDataLink(const QString& internalName) const;
  int Count() const { return int(FItems.size()); }
  TDuzoDataLink& Items(int index) const { return *FItems.at(std::size_t(index)); }

private:
  void Append(std::unique_ptr<TDuzoDataLink> link, bool checkDisplayName);
  std::vector<std::unique_ptr<TDuzoDataLink>> FItems;
};

// The registry; null until the first project component creates it.
extern std::unique_ptr<TDuzoDataLinks> GlobalDataLinks;
// Creates the registry when it does not exist and adds every linked driver class.
void InitGlobalDataLinks();

// A connection reached through a link; open from Open to Close.
class TDataConnection {
public:
  explicit TDataConnection(TDuzoDataLink& dataLink) : FDataLink(dataLink) {}
  ~TDataConnection() { Close(); }
  TDataConnection(const TDataConnection&) = delete;
  TDataConnection& operator=(const TDataConnection&) = delete;

  void Open();
  void Close();
  void GetTableNames(QStringList& tableNames) { FDataLink.GetTableNames(FConnectionHandle, tableNames); }
  void GetFieldDefs(const QString& tableName, QStringList& fieldDefs) {
    FDataLink.GetFieldDefs(FConnectionHandle, tableName, fieldDefs);
  }
  bool ResultSetConfigure(QString& queryCommand, QString& aStruct) {
    return FDataLink.ResultSetConfigure(queryCommand, FConnectionHandle, aStruct);
  }
  TDuzoDataLink& DataLink() const { return FDataLink; }
  std::int32_t ConnectionHandle() const { return FConnectionHandle; }

  QString DataSource;
  QString Options;
  QString UserName;
  QString Password;

private:
  TDuzoDataLink& FDataLink;
  std::int32_t FConnectionHandle = DLNoHandle;
};

// A query's result read through its connection's link.
class TDataResultSet {
public:
  explicit TDataResultSet(TDataConnection& connection) : FConnection(connection) {}
  ~TDataResultSet() { Close(); }
  TDataResultSet(const TDataResultSet&) = delete;
  TDataResultSet& operator=(const TDataResultSet&) = delete;

  // A query the driver rejects leaves the result set closed.
  void Open();
  void Close();
  void First();
  void Next();
  // True while not open.
  bool Eof();
  // The current row block; nothing while not open.
  void GetRow(const std::uint8_t*& rowBuffer, std::int32_t& rowBufSize);
  int GetFieldCount() const { return int(FFieldList.size()); }
  const TResultSetFieldList& Fields() const { return FFieldList; }
  bool IsOpen() const { return FResultSetHandle >= 0; }

  QString CommandText;

private:
  TDataConnection& FConnection;
  std::int32_t FResultSetHandle = DLNoHandle;
  TResultSetFieldList FFieldList;
  std::vector<std::uint8_t> FTransferList;
};

} // namespace qx
