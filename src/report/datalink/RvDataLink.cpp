/*
 * Drives data-link drivers from the report side, whether they come from a library or are linked
 * into the program. Each operation fills a parameter record and sends it through Call, which turns
 * an exception into false; the operation then checks the record's result code and copies what the
 * driver returned. Most failures end at DataLinkErrorHook instead of reaching the caller. A
 * registry holds the usable drivers by internal name and makes connections on them. A connection
 * must be opened before its result sets, since they pass its handle to the driver.
 */
#include "report/datalink/RvDataLink.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvClass.h"
#include "report/project/RvProject.h"

namespace qx {

// Tested before use; while it is unset, driver failures go unreported and callers see only the
// outcome.
TDataLinkErrorHook DataLinkErrorHook;
std::unique_ptr<TDuzoDataLinks> GlobalDataLinks;

namespace {

// Marked as not returning because FindDataLink ends with this call and has no value to return
// after it.
[[noreturn]] void RaiseLinkError(const QString& message) { throw EDataLinkError(message); }

// The count of a list a driver returned, 0 when the list is missing or its count is out of
// the contract's range.
std::int32_t CheckedCount(std::int32_t count, const void* list) {
  // A count beyond the limit empties the list instead of cutting it: 10000 entries are read, 10001
  // give 0.
  return list && count > 0 && count <= DLMaxListCount ? count : 0;
}

} // namespace

// ---- Loading a driver ----

TDuzoDataLink::~TDuzoDataLink() {
  // The driver object, which InitStatic creates, goes before the library is unloaded.
  FDriver.reset();
  FLibrary.Unload();
}

// Fails unless the library exports every entry point by name and then describes itself. When only
// the description fails, the library stays loaded until the link is destroyed.
bool TDuzoDataLink::InitDynamic(const QString& fileName) {
  FFileName = fileName;
  if (!FLibrary.Load(fileName)) return false;
  for (int entry = 0; entry < deEntryCount; ++entry) {
    // FProcs is indexed by TDLEntry, so it relies on DLExportNames having the same order as the
    // enum.
    FProcs[std::size_t(entry)] = reinterpret_cast<TDLEntryProc>(FLibrary.FindProc(DLExportNames[std::size_t(entry)]));
    if (!FProcs[std::size_t(entry)]) {
      FLibrary.Unload();
      return false;
    }
  }
  return Information();
}

bool TDuzoDataLink::InitStatic(const TDLDriverClass& driverClass) {
  FDriver = driverClass();
  return FDriver && Information();
}

// Reads the driver's identity and rejects one without an internal or display name, since the
// registry compares and finds links by name. A driver that reports itself as not installed still
// passes; CheckInstalled raises later, when it is used.
bool TDuzoDataLink::Information() {
  // Zeroed, so names the driver does not fill in read as empty.
  TDLInformation info{};
  if (!Call(deInformation, &info) || info.Resultcode != DLSuccess) return false;
  FInstalled = info.Installed != 0;
  FVerMajor = info.VerMajor;
  FVerMinor = info.VerMinor;
  FInternalName = GetDLText(info.InternalName);
  FDisplayName = GetDLText(info.DisplayName);
  return !FInternalName.isEmpty() && !FDisplayName.isEmpty();
}

// Raises to the caller before the driver is called, unlike a failure inside the driver, which Call
// reduces to false.
void TDuzoDataLink::CheckInstalled() const {
  if (!FInstalled) RaiseLinkError(FDisplayName + Trans(QStringLiteral(" is not installed.")));
}

// ---- Calls and error reporting ----

void TDuzoDataLink::Invoke(TDLEntry entry, void* params) {
  // A linked-in driver is served directly; otherwise the call goes through the library's exported
  // procedure.
  if (FDriver) CallDriver(*FDriver, entry, params);
  else FProcs[entry](params);
}

// True means only that no exception came out. The driver's own failure is in the record's result
// code, which the operations test separately.
bool TDuzoDataLink::Call(TDLEntry entry, void* params) {
  const auto failure = CaughtMessage([&] { Invoke(entry, params); });
  if (failure && DataLinkErrorHook) DataLinkErrorHook(QString::fromLatin1(DLExportNames[entry]), *failure);
  return !failure;
}

// Fetches the driver's text for the failed call and passes it on under that call's export name.
// The two handles choose whose text is asked for; DLNoHandle in both asks for the driver's own.
void TDuzoDataLink::LogError(const char* reporter, TDLEntry entry, std::int32_t connectionHandle,
                             std::int32_t resultSetHandle, const QString& prefix) {
  if (!DataLinkErrorHook) return;
  const auto failure = CaughtMessage([&] {
    TDLErrorText text{connectionHandle, resultSetHandle, nullptr};
    // Uses Invoke and not Call, so that a failure to fetch the text is reported under the
    // reporter's name below.
    Invoke(deGetErrorText, &text);
    DataLinkErrorHook(QString::fromLatin1(DLExportNames[entry]), prefix + FromDLWide(text.ErrorText));
  });
  if (failure) DataLinkErrorHook(QString::fromLatin1(reporter), *failure);
}

// A table name is put before the text in brackets, so a failure on Orders reads "(Orders) "
// followed by the driver's message.
void TDuzoDataLink::LogConnectionError(TDLEntry entry, std::int32_t connectionHandle, const QString& tableName) {
  LogError("LogConnectionError", entry, connectionHandle, DLNoHandle,
           tableName.isEmpty() ? QString() : QStringLiteral("(") + tableName + QStringLiteral(") "));
}

void TDuzoDataLink::LogResultSetError(TDLEntry entry, std::int32_t resultSetHandle) {
  LogError("LogResultSetError", entry, DLNoHandle, resultSetHandle);
}

void TDuzoDataLink::LogGlobalError(TDLEntry entry) { LogError("LogGlobalError", entry, DLNoHandle, DLNoHandle); }

// ---- Link operations ----

bool TDuzoDataLink::ConnectionConfigure(QString& dataSource, QString& options, QString& userName, QString& password) {
  CheckInstalled();
  // The record carries addresses into the caller's strings, which must stay unchanged until the
  // call returns. The driver may replace these addresses with its own.
  TDLConnectionConfigure params{0, ToDLWide(dataSource), ToDLWide(options), ToDLWide(userName), ToDLWide(password)};
  if (!Call(deConnectionConfigure, &params)) return false;
  // Only DLAccepted takes over new settings. DLSuccess means they were not accepted, without an
  // error, so nothing is logged.
  if (params.ResultCode != DLAccepted) {
    if (params.ResultCode != DLSuccess) LogGlobalError(deConnectionConfigure);
    return false;
  }
  // All four are copied before the first assignment, because an address the driver left alone
  // still points into the caller's string, and assigning could free that text.
  QString values[] = {FromDLWide(params.DataSource), FromDLWide(params.Options), FromDLWide(params.UserName),
                      FromDLWide(params.PassWord)};
  dataSource = values[0];
  options = values[1];
  userName = values[2];
  password = values[3];
  return true;
}

void TDuzoDataLink::ConnectionOpen(const QString& dataSource, const QString& options, const QString& userName,
                                   const QString& password, std::int32_t& connectionHandle) {
  CheckInstalled();
  // Set before the call, so the caller holds no stale handle when the open fails.
  connectionHandle = DLNoHandle;
  TDLConnectionOpen params{0, ToDLWide(dataSource), ToDLWide(options), ToDLWide(userName), ToDLWide(password),
                           DLNoHandle};
  if (!Call(deConnectionOpen, &params)) return;
  if (params.Resultcode != DLSuccess) {
    // The error text is read before the close below, because closing can free the connection that
    // stores it.
    LogConnectionError(deConnectionOpen, params.ConnectionHandle);
    // A failed open may still have numbered a connection; without this close it would stay alive
    // in the driver.
    if (params.ConnectionHandle >= 0) ConnectionClose(params.ConnectionHandle);
    return;
  }
  connectionHandle = params.ConnectionHandle;
}

void TDuzoDataLink::ConnectionClose(std::int32_t connectionHandle) {
  TDLConnectionClose params{0, connectionHandle};
  // Asked for without a handle, as the connection may be gone by now.
  if (Call(deConnectionClose, &params) && params.ResultCode != DLSuccess) LogGlobalError(deConnectionClose);
}

void TDuzoDataLink::GetTableNames(std::int32_t connectionHandle, QStringList& tableNames) {
  CheckInstalled();
  // Cleared before the call, so a failure leaves an empty list. GetFieldDefs clears only after
  // success and keeps the old list on failure.
  tableNames.clear();
  TDLTables params{0, connectionHandle, 0, nullptr};
  if (!Call(deGetTables, &params)) return;
  if (params.ResultCode != DLSuccess) {
    LogConnectionError(deGetTables, connectionHandle);
    return;
  }
  // The names are copied out because the array and its strings belong to the driver.
  for (std::int32_t i = 0; i < CheckedCount(params.TableCount, params.TableList); ++i)
    tableNames << FromDLWide(params.TableList[i].Name);
}

void TDuzoDataLink::GetFieldDefs(std::int32_t connectionHandle, const QString& tableName, QStringList& fieldDefs) {
  CheckInstalled();
  TDLFields params{0, connectionHandle, ToDLWide(tableName), 0, nullptr};
  if (!Call(deGetFields, &params)) return;
  if (params.ResultCode != DLSuccess) {
    LogConnectionError(deGetFields, connectionHandle, tableName);
    return;
  }
  fieldDefs.clear();
  for (std::int32_t i = 0; i < CheckedCount(params.FieldCount, params.FieldList); ++i)
    fieldDefs << FromDLWide(params.FieldList[i].FieldName);
}

void TDuzoDataLink::ResultSetOpen(std::int32_t connectionHandle, const QString& queryCommand,
                                  std::int32_t& resultSetHandle, TResultSetFieldList& fieldList) {
  resultSetHandle = DLNoHandle;
  // This copy keeps the text behind the record's address alive for the whole call, even if the
  // caller's string changes meanwhile.
  const QString query = queryCommand;
  TDLResultSetOpen params{0, connectionHandle, ToDLWide(query), DLNoHandle, 0, nullptr};
  if (!Call(deResultSetOpen, &params)) return;
  if (params.ResultCode != DLSuccess) {
    // As with connections, the text is fetched first and a half-opened result set is closed
    // afterwards.
    LogResultSetError(deResultSetOpen, params.ResultSetHandle);
    // ResultSetClose overwrites the handle it is given, so it gets a local copy and the caller's
    // stays DLNoHandle.
    std::int32_t opened = params.ResultSetHandle;
    if (opened >= 0) ResultSetClose(opened);
    return;
  }
  resultSetHandle = params.ResultSetHandle;
  // Reached only on success; after a failed open the caller's list still has its earlier content.
  fieldList.clear();
  for (std::int32_t i = 0; i < CheckedCount(params.FieldCount, params.FieldList); ++i) {
    const TDLFieldItem& item = params.FieldList[i];
    fieldList.push_back({FromDLWide(item.FieldName), TRPDataType(item.DataType), item.Width,
                         FromDLWide(item.FullName), FromDLWide(item.Description)});
  }
}

void TDuzoDataLink::ResultSetClose(std::int32_t& resultSetHandle) {
  TDLResultSetClose params{0, resultSetHandle};
  if (Call(deResultSetClose, &params) && params.ResultCode != DLSuccess)
    LogResultSetError(deResultSetClose, resultSetHandle);
  // Dropped even when the close failed, so the handle is not used again. The error above had to be
  // logged while it was still known.
  resultSetHandle = DLNoHandle;
}

void TDuzoDataLink::ResultSetFirst(std::int32_t resultSetHandle) {
  TDLResultSetFirst params{0, resultSetHandle};
  if (Call(deResultSetFirst, &params) && params.ResultCode != DLSuccess)
    LogResultSetError(deResultSetFirst, resultSetHandle);
}

// A failure reaches only the hook; the caller has to ask ResultSetEOF whether a row is there.
void TDuzoDataLink::ResultSetNext(std::int32_t resultSetHandle) {
  TDLResultSetNext params{0, resultSetHandle};
  if (Call(deResultSetNext, &params) && params.ResultCode != DLSuccess)
    LogResultSetError(deResultSetNext, resultSetHandle);
}

bool TDuzoDataLink::ResultSetEOF(std::int32_t resultSetHandle) {
  // Eof starts at 1, so a driver that leaves the field untouched ends the rows.
  TDLResultSetEOF params{0, resultSetHandle, 1};
  if (!Call(deResultSetEOF, &params)) return true;
  if (params.ResultCode != DLSuccess) {
    // A driver that cannot tell ends the rows, so no reader loops on a broken result set.
    LogResultSetError(deResultSetEOF, resultSetHandle);
    return true;
  }
  return params.Eof != 0;
}

// Changes the two outputs only on success. After a failure they keep the caller's values, so the
// caller should preset them to tell the cases apart.
void TDuzoDataLink::ResultSetGetRow(std::int32_t resultSetHandle, std::int32_t transferCount,
                                    const std::uint8_t* transferList, const std::uint8_t*& rowBuffer,
                                    std::int32_t& rowBufSize) {
  TDLResultSetRow params{0, resultSetHandle, transferCount, transferList, nullptr, 0};
  if (!Call(deResultSetGetRow, &params)) return;
  if (params.ResultCode != DLSuccess) {
    LogResultSetError(deResultSetGetRow, resultSetHandle);
    return;
  }
  // A negative size, or bytes without an address, is dropped; size 0 with a null address is
  // accepted as an empty row.
  if (params.RowBufSize < 0 || (params.RowBufSize > 0 && !params.RowBuffer)) return;
  // The address is handed on without copying, so the row stays in the driver's memory.
  rowBuffer = params.RowBuffer;
  rowBufSize = params.RowBufSize;
}

bool TDuzoDataLink::ResultSetConfigure(QString& queryCommand, std::int32_t connectionHandle, QString& aStruct) {
  CheckInstalled();
  TDLResultSetConfigure params{0, connectionHandle, ToDLWide(queryCommand), ToDLWide(aStruct)};
  if (!Call(deResultSetConfigure, &params) || params.ResultCode != DLAccepted) return false;
  // Copied before aStruct changes, and queryCommand is assigned last, since either returned
  // address may still point into the caller's strings.
  const QString query = FromDLWide(params.QueryCommand);
  aStruct = FromDLWide(params.QueryStruct);
  queryCommand = query;
  return true;
}

// ---- The registry ----

void TDuzoDataLinks::Append(std::unique_ptr<TDuzoDataLink> link, bool checkDisplayName) {
  // The first link under a name wins. A later one is destroyed on return, which also unloads its
  // library.
  for (const auto& item : FItems)
    if (item->InternalName().compare(link->InternalName(), Qt::CaseInsensitive) == 0 ||
        (checkDisplayName && item->DisplayName().compare(link->DisplayName(), Qt::CaseInsensitive) == 0))
      return;
  FItems.push_back(std::move(link));
}

// A file that fails to load or to describe itself is skipped without an exception.
void TDuzoDataLinks::AddDynamic(const QString& fileName) {
  auto link = std::make_unique<TDuzoDataLink>();
  if (link->InitDynamic(fileName)) Append(std::move(link), true);
}

// Linked-in drivers are compared by internal name only, so two of them may share a display name.
void TDuzoDataLinks::AddStatic(const TDLDriverClass& driverClass) {
  auto link = std::make_unique<TDuzoDataLink>();
  if (link->InitStatic(driverClass)) Append(std::move(link), false);
}

// The match is exact in letter case, although Append treats names differing only in case as
// duplicates: with "Abc" registered, "abc" raises.
TDuzoDataLink& TDuzoDataLinks::FindDataLink(const QString& internalName) const {
  for (const auto& item : FItems)
    if (item->InternalName() == internalName) return *item;
  RaiseLinkError(Trans(QStringLiteral("Unknown DATA link type. (")) + internalName + QStringLiteral(")"));
}

// The connection works on the registry's own link, so the registry must outlive it.
std::unique_ptr<TDataConnection> TDuzoDataLinks::CreateConnection(const QString& internalName) {
  return std::make_unique<TDataConnection>(FindDataLink(internalName));
}

// Can run repeatedly: an existing registry is kept, and Append discards drivers whose internal
// name is already there.
void InitGlobalDataLinks() {
  if (!GlobalDataLinks) GlobalDataLinks = std::make_unique<TDuzoDataLinks>();
  for (const TDLDriverClass& driverClass : DriverClassList) GlobalDataLinks->AddStatic(driverClass);
}

namespace {
// The first project component creates the registry through its hook.
const bool DataLinksHooked = (AddGroupProc(QStringLiteral("RVCL"), [] { InitDataLinks = InitGlobalDataLinks; }), true);
} // namespace

// ---- Connections and result sets ----

void TDataConnection::Open() { FDataLink.ConnectionOpen(DataSource, Options, UserName, Password, FConnectionHandle); }

void TDataConnection::Close() {
  // Makes a second close, or one after a failed open, do nothing.
  if (FConnectionHandle < 0) return;
  FDataLink.ConnectionClose(FConnectionHandle);
  FConnectionHandle = DLNoHandle;
}

void TDataResultSet::Open() {
  FConnection.DataLink().ResultSetOpen(FConnection.ConnectionHandle(), CommandText, FResultSetHandle, FFieldList);
  // Marks every column for transfer, one byte each: three fields give 1, 1, 1.
  FTransferList.assign(FFieldList.size(), 1);
}

void TDataResultSet::Close() {
  if (FResultSetHandle < 0) return;
  // Resets FResultSetHandle through its reference parameter, so no assignment is needed here as in
  // TDataConnection::Close.
  FConnection.DataLink().ResultSetClose(FResultSetHandle);
  FFieldList.clear();
  FTransferList.clear();
}

void TDataResultSet::First() {
  if (IsOpen()) FConnection.DataLink().ResultSetFirst(FResultSetHandle);
}

void TDataResultSet::Next() {
  if (IsOpen()) FConnection.DataLink().ResultSetNext(FResultSetHandle);
}

// A closed result set counts as at its end, so a loop over rows stops at once after a failed open.
bool TDataResultSet::Eof() { return !IsOpen() || FConnection.DataLink().ResultSetEOF(FResultSetHandle); }

void TDataResultSet::GetRow(const std::uint8_t*& rowBuffer, std::int32_t& rowBufSize) {
  // Leaves both outputs as they were when there is no open result set.
  if (!IsOpen()) return;
  FConnection.DataLink().ResultSetGetRow(FResultSetHandle, std::int32_t(FTransferList.size()),
                                         FTransferList.empty() ? nullptr : FTransferList.data(), rowBuffer,
                                         rowBufSize);
}

} // namespace qx
