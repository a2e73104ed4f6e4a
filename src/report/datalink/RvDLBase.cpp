/*
 * Runs a data-link driver behind exported C functions. Each takes a parameter record, which Enter
 * passes through CallDriver and a dispatch table to the matching operation of the global driver.
 * Connections and result sets live in two handle managers, so callers hold only integer handles,
 * returned by an open and released by the matching close. Failures become a result code through
 * CaughtMessage and Outcome, which keeps the message with the object concerned or in a driver-wide
 * text for GetErrorText. A result set is opened on an open connection's handle.
 */
#include "report/datalink/RvDLBase.h"

#include "platform/sys/DynamicLibrary.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProgramFiles.h"

#include <cstring>
#include <string>
#include <array>

namespace qx {

// Globals in the order they go at the end: result sets before the connections they use,
// connections before the driver.
std::unique_ptr<TDLBaseDriver> DataLinkDriver;
std::vector<TDLDriverClass> DriverClassList;
// Holds the message of a failure that has no live connection or result set to carry it, such as a
// failed close.
QString DLErrorText;
QString QueryConfigLibraryName;
// While this is empty, ConnectionConfigure fails with a message instead of showing a form.
TDLConfigForm DriverConfigFormClass;

namespace {

// The table names last handed out by GetTables.
struct TableBuffer {
  // Owns the characters that the pointers in Items refer to, so both are rebuilt together and stay
  // valid until the next successful GetTables.
  std::vector<std::u16string> Names;
  std::vector<TDLTableItem> Items;
} DLTableBuffer;

} // namespace

TDLConnectionManager DLConnectionManager("connections");
TDLResultSetManager DLResultSetManager("result sets");

// ---- Handle managers ----

template <class T>
std::int32_t TDLHandleManager<T>::Add(std::unique_ptr<T> object) {
  // Handles are single bits, and the lowest free one is taken: with 1, 2 and 8 in use, the next is
  // 4. The search stops at 0x40000000, the 31st bit, so a handle stays positive as a signed
  // number. A released handle is given out again.
  std::uint32_t id = 1;
  while ((FID & id) && id < 0x40000000u) id <<= 1;
  if (FID & id) throw EDataLinkError(QStringLiteral("Too many open %1: at most 31 may be open at once.").arg(Kind));
  FID |= id;
  FList.emplace(std::int32_t(id), std::move(object));
  return std::int32_t(id);
}

template <class T>
T* TDLHandleManager<T>::Get(std::int32_t id) const {
  const auto it = FList.find(id);
  return it == FList.end() ? nullptr : it->second.get();
}

template <class T>
void TDLHandleManager<T>::Delete(std::int32_t id) {
  // The lookup also protects the mask: a number never issued, such as 3, would otherwise free bits
  // 1 and 2 while their objects are still listed.
  const auto it = FList.find(id);
  if (it == FList.end()) return;
  FID &= ~std::uint32_t(id);
  FList.erase(it);
}

// The member bodies are visible only in this source file, so each managed type needs its
// instantiation here for other sources to link.
template class TDLHandleManager<TDLBaseConnection>;
template class TDLHandleManager<TDLBaseResultSet>;

// ---- Connections ----

void TDLBaseConnection::GetFields(const QString& tableName) {
  std::unique_ptr<TDLBaseResultSet> resultSet = FDriver->CreateResultSet(*this);
  resultSet->Open(QStringLiteral("select * from ") + tableName + QStringLiteral(" where 0=1"));
  resultSet->GetFields(FDriver->Fields());
  resultSet->Close();
}

// ---- Driver operations ----

std::int32_t TDLBaseDriver::Outcome(const std::optional<QString>& failure, std::int32_t connectionHandle,
                                    std::int32_t resultSetHandle) {
  if (!failure) return DLSuccess;
  if (TDLBaseConnection* connection = DLConnectionManager.Get(connectionHandle)) connection->ErrorText = *failure;
  else if (TDLBaseResultSet* resultSet = DLResultSetManager.Get(resultSetHandle)) resultSet->ErrorText = *failure;
  else DLErrorText = *failure;
  return DLFailure;
}

// Throws on an unknown handle, so it is called inside CaughtMessage, which turns the error into a
// failure code.
TDLBaseConnection& TDLBaseDriver::ConnectionOf(std::int32_t handle) {
  TDLBaseConnection* connection = DLConnectionManager.Get(handle);
  if (!connection) throw EDataLinkError(QStringLiteral("Invalid connection handle (%1).").arg(handle));
  return *connection;
}

TDLBaseResultSet& TDLBaseDriver::ResultSetOf(std::int32_t handle) {
  TDLBaseResultSet* resultSet = DLResultSetManager.Get(handle);
  if (!resultSet) throw EDataLinkError(QStringLiteral("Invalid result set handle (%1).").arg(handle));
  return *resultSet;
}

namespace {

// The empty case is separate because splitting an empty string gives one empty entry, not none.
// There is no quoting: "a,,b" gives three entries, the middle one empty.
QStringList FromCommaText(const QString& text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char(',')); }

} // namespace

void TDLBaseDriver::ConnectionConfigure(TDLConnectionConfigure& params) {
  DataSource = FromDLWide(params.DataSource);
  OptionList = FromCommaText(FromDLWide(params.Options));
  UserName = FromDLWide(params.UserName);
  Password = FromDLWide(params.PassWord);
  // The values read from the record stay in the driver's members even when there is no form or the
  // user declines.
  if (!DriverConfigFormClass) {
    DLErrorText = QStringLiteral("No configuration available.");
    params.ResultCode = DLFailure;
    return;
  }
  bool accepted = false;
  const auto failure = CaughtMessage([&] { accepted = DriverConfigFormClass(DataSource, OptionList, UserName, Password); });
  if (failure) {
    params.ResultCode = Outcome(failure, DLNoHandle, DLNoHandle);
    return;
  }
  // Three outcomes are told apart: failure, DLSuccess for a form that was declined, and
  // DLAccepted. Only the last writes the settings back to the record.
  params.ResultCode = accepted ? DLAccepted : DLSuccess;
  if (!accepted) return;
  // The joined options go into a member so that the text outlives this call, as the other three
  // strings do.
  FOptionText = OptionList.join(QLatin1Char(','));
  params.DataSource = ToDLWide(DataSource);
  params.Options = ToDLWide(FOptionText);
  params.UserName = ToDLWide(UserName);
  params.PassWord = ToDLWide(Password);
}

void TDLBaseDriver::ConnectionOpen(TDLConnectionOpen& params) {
  std::int32_t handle = DLNoHandle;
  const auto failure = CaughtMessage([&] {
    // The connection is registered before it connects, so a failed Connect still has an object to
    // hold its message. If creation itself fails, the handle stays DLNoHandle and the message
    // becomes driver-wide.
    handle = DLConnectionManager.Add(CreateConnection());
    OptionList = FromCommaText(FromDLWide(params.Options));
    DLConnectionManager.Get(handle)->Connect(FromDLWide(params.DataSource), FromDLWide(params.UserName),
                                             FromDLWide(params.Password), OptionList);
  });
  // On failure the handle still goes back, so that the caller can read the error and close it.
  params.ConnectionHandle = handle;
  params.Resultcode = Outcome(failure, handle, DLNoHandle);
}

void TDLBaseDriver::ConnectionClose(TDLConnectionClose& params) {
  const std::int32_t handle = params.ConnectionHandle;
  const auto failure = CaughtMessage([&] { ConnectionOf(handle).Disconnect(); });
  // The handle is released even when Disconnect fails. The object that could have held the message
  // is then gone, so Outcome gets no handles and uses the driver-wide text.
  DLConnectionManager.Delete(handle);
  params.ConnectionHandle = DLNoHandle;
  params.ResultCode = Outcome(failure, DLNoHandle, DLNoHandle);
}

void TDLBaseDriver::GetTables(TDLTables& params) {
  const std::int32_t handle = params.ConnectionHandle;
  const auto failure = CaughtMessage([&] {
    QStringList names;
    ConnectionOf(handle).GetTableNames(names);
    DLTableBuffer.Names.clear();
    DLTableBuffer.Items.clear();
    // All names are stored before any pointer is taken: a growing vector moves its strings, and a
    // short string keeps its characters inside the object, so earlier pointers would dangle.
    for (const QString& name : names) DLTableBuffer.Names.push_back(name.toStdU16String());
    for (const std::u16string& name : DLTableBuffer.Names) DLTableBuffer.Items.push_back({name.c_str()});
    params.TableCount = std::int32_t(DLTableBuffer.Items.size());
    // An empty list is reported as a null pointer with a count of 0.
    params.TableList = DLTableBuffer.Items.empty() ? nullptr : DLTableBuffer.Items.data();
  });
  params.ResultCode = Outcome(failure, handle, DLNoHandle);
}

void TDLBaseDriver::GetFields(TDLFields& params) {
  const std::int32_t handle = params.ConnectionHandle;
  const auto failure = CaughtMessage([&] {
    ConnectionOf(handle).GetFields(FromDLWide(params.TableName));
    params.FieldCount = FFields.FieldCount();
    params.FieldList = FFields.FieldList();
  });
  params.ResultCode = Outcome(failure, handle, DLNoHandle);
}

void TDLBaseDriver::ResultSetOpen(TDLResultSetOpen& params) {
  const std::int32_t connectionHandle = params.ConnectionHandle;
  std::int32_t handle = DLNoHandle;
  const auto failure = CaughtMessage([&] {
    // An invalid connection handle throws before anything is added, so that message goes to the
    // driver-wide text. Errors from Open or GetFields stay with the new result set, whose handle
    // is returned for reading the text and closing.
    handle = DLResultSetManager.Add(CreateResultSet(ConnectionOf(connectionHandle)));
    TDLBaseResultSet& resultSet = *DLResultSetManager.Get(handle);
    resultSet.Open(FromDLWide(params.QueryCommand));
    resultSet.GetFields(resultSet.Fields());
    params.FieldCount = resultSet.Fields().FieldCount();
    params.FieldList = resultSet.Fields().FieldList();
  });
  params.ResultSetHandle = handle;
  params.ResultCode = Outcome(failure, DLNoHandle, handle);
}

void TDLBaseDriver::ResultSetClose(TDLResultSetClose& params) {
  const std::int32_t handle = params.ResultSetHandle;
  const auto failure = CaughtMessage([&] { ResultSetOf(handle).Close(); });
  // As with connections, the handle goes even if Close failed, and the message moves to the
  // driver-wide text.
  DLResultSetManager.Delete(handle);
  params.ResultCode = Outcome(failure, DLNoHandle, DLNoHandle);
}

void TDLBaseDriver::ResultSetFirst(TDLResultSetFirst& params) {
  const std::int32_t handle = params.ResultSetHandle;
  params.ResultCode = Outcome(CaughtMessage([&] { ResultSetOf(handle).First(); }), DLNoHandle, handle);
}

void TDLBaseDriver::ResultSetNext(TDLResultSetNext& params) {
  const std::int32_t handle = params.ResultSetHandle;
  params.ResultCode = Outcome(CaughtMessage([&] { ResultSetOf(handle).Next(); }), DLNoHandle, handle);
}

void TDLBaseDriver::ResultSetEOF(TDLResultSetEOF& params) {
  const std::int32_t handle = params.ResultSetHandle;
  // Eof is written only on success; after a failure the record keeps its previous value.
  params.ResultCode =
      Outcome(CaughtMessage([&] { params.Eof = ResultSetOf(handle).Eof() ? 1 : 0; }), DLNoHandle, handle);
}

// A non-negative connection handle takes precedence, and the result set handle is then ignored. To
// read a result set's error, the caller must pass a negative connection handle. A handle no longer
// open falls back to the driver-wide text.
void TDLBaseDriver::GetErrorText(TDLErrorText& params) {
  const QString* text = &DLErrorText;
  if (params.ConnectionHandle >= 0) {
    if (TDLBaseConnection* connection = DLConnectionManager.Get(params.ConnectionHandle)) text = &connection->ErrorText;
  } else if (params.ResultSetHandle >= 0) {
    if (TDLBaseResultSet* resultSet = DLResultSetManager.Get(params.ResultSetHandle)) text = &resultSet->ErrorText;
  }
  params.ErrorText = ToDLWide(*text);
}

// ---- The query-configuration library ----

namespace {

TDynamicLibrary QueryConfigLibrary;
// Kept once found, so a later change of QueryConfigLibraryName has no effect.
TConfigureQueryProc ConfigureQuery = nullptr;

} // namespace

extern "C" {
// Declared ahead because ResultSetConfigure takes their addresses, while the definitions come from
// the macro at the end.
void DataGetTables(void*);
void DataGetFields(void*);
void DataConnectionClose(void*);
void DataConnectionConfigure(void*);
void DataConnectionOpen(void*);
void DataGetErrorText(void*);
void DataInformation(void*);
void DataResultSetClose(void*);
void DataResultSetEOF(void*);
void DataResultSetFirst(void*);
void DataResultSetGetRow(void*);
void DataResultSetNext(void*);
void DataResultSetOpen(void*);
void DataResultSetSetFilter(void*);
void DataResultSetSetSort(void*);
}

void TDLBaseDriver::ResultSetConfigure(TDLResultSetConfigure& params) {
  const QString library = QStringLiteral("DataLinks/") + QueryConfigLibraryName;
  // The tests run left to right, so nothing is loaded when the procedure is already known, no
  // library is named or the program file check fails. If the procedure is not found, the next call
  // tries again.
  if (!ConfigureQuery && !QueryConfigLibraryName.isEmpty() && CheckProgramFile(ProgramFolderPath(), library) &&
      QueryConfigLibrary.Load(ProgramFolderPath() + u'/' + library))
    ConfigureQuery = reinterpret_cast<TConfigureQueryProc>(QueryConfigLibrary.FindProc("ConfigureQuery"));
  ConfigureQueryParams query{};
  query.ConnectionHandle = params.ConnectionHandle;
  query.QueryCommand = params.QueryCommand;
  query.QueryStruct = params.QueryStruct;
  // The library gets these entries so that it can call back into this driver. It picks them by
  // position, so the order must match what it expects; DataResultSetConfigure is not among them.
  const TDLEntryProc procs[15] = {DataGetTables,       DataGetFields,        DataConnectionClose,
                                  DataConnectionConfigure, DataConnectionOpen, DataGetErrorText,
                                  DataInformation,     DataResultSetClose,   DataResultSetEOF,
                                  DataResultSetFirst,  DataResultSetGetRow,  DataResultSetNext,
                                  DataResultSetOpen,   DataResultSetSetFilter, DataResultSetSetSort};
  std::memcpy(query.Procs, procs, sizeof procs);
  if (ConfigureQuery && ConfigureQuery(&query)) {
    params.QueryCommand = query.QueryCommand;
    params.QueryStruct = query.QueryStruct;
    params.ResultCode = DLAccepted;
  } else {
    // A missing library and a declined dialog both give DLSuccess, leaving the query in the record
    // unchanged.
    params.ResultCode = DLSuccess;
  }
}

// ---- Entry functions ----

namespace {

// Restores the record type that the C interface erased. The caller must pass the record belonging
// to the entry, since nothing here can check it.
template <class R, void (TDLBaseDriver::*Operation)(R&)>
void Dispatch(TDLBaseDriver& driver, void* params) {
  (driver.*Operation)(*static_cast<R*>(params));
}

using TDispatchProc = void (*)(TDLBaseDriver&, void*);
// Indexed by TDLEntry, so the order must follow that enumeration. A surplus line does not compile,
// but a missing one leaves a null pointer at the end.
constexpr std::array<TDispatchProc, deEntryCount> Dispatchers{
    Dispatch<TDLInformation, &TDLBaseDriver::Information>,
    Dispatch<TDLErrorText, &TDLBaseDriver::GetErrorText>,
    Dispatch<TDLConnectionConfigure, &TDLBaseDriver::ConnectionConfigure>,
    Dispatch<TDLConnectionOpen, &TDLBaseDriver::ConnectionOpen>,
    Dispatch<TDLConnectionClose, &TDLBaseDriver::ConnectionClose>,
    Dispatch<TDLTables, &TDLBaseDriver::GetTables>,
    Dispatch<TDLFields, &TDLBaseDriver::GetFields>,
    Dispatch<TDLResultSetOpen, &TDLBaseDriver::ResultSetOpen>,
    Dispatch<TDLResultSetClose, &TDLBaseDriver::ResultSetClose>,
    Dispatch<TDLResultSetFirst, &TDLBaseDriver::ResultSetFirst>,
    Dispatch<TDLResultSetNext, &TDLBaseDriver::ResultSetNext>,
    Dispatch<TDLResultSetEOF, &TDLBaseDriver::ResultSetEOF>,
    Dispatch<TDLResultSetRow, &TDLBaseDriver::ResultSetGetRow>,
    Dispatch<TDLResultSetFilter, &TDLBaseDriver::ResultSetSetFilter>,
    Dispatch<TDLResultSetSort, &TDLBaseDriver::ResultSetSetSort>,
    Dispatch<TDLResultSetConfigure, &TDLBaseDriver::ResultSetConfigure>,
};

// An entry of a driver library. No exception leaves: a missing driver or an escaping error
// sets the result code -1 (the error text record gets the text itself) with the message as
// the driver's error text.
void Enter(TDLEntry entry, void* params) {
  // Most operations catch their own errors; this outer catch handles a missing driver and whatever
  // an operation lets through.
  const auto failure = CaughtMessage([&] {
    if (!DataLinkDriver) throw EDataLinkError(QStringLiteral("No Data Driver class registered."));
    CallDriver(*DataLinkDriver, entry, params);
  });
  if (!failure) return;
  DLErrorText = *failure;
  if (entry == deGetErrorText) {
    static_cast<TDLErrorText*>(params)->ErrorText = ToDLWide(DLErrorText);
  } else {
    const std::int32_t code = DLFailure; // the result code leads every other record
    std::memcpy(params, &code, sizeof code);
  }
}

} // namespace

// Lets exceptions pass to its caller, unlike Enter. The entry must be below deEntryCount, as the
// index is not checked.
void CallDriver(TDLBaseDriver& driver, TDLEntry entry, void* params) { Dispatchers[entry](driver, params); }

// C linkage keeps the plain name, and default visibility exports it even when the library is built
// with hidden symbols, so a host can look it up by name.
#define QX_DL_ENTRY(name, entry)                                                                               \
  extern "C" __attribute__((visibility("default"))) void name(void* params) { Enter(entry, params); }

QX_DL_ENTRY(DataInformation, deInformation)
QX_DL_ENTRY(DataGetErrorText, deGetErrorText)
QX_DL_ENTRY(DataConnectionConfigure, deConnectionConfigure)
QX_DL_ENTRY(DataConnectionOpen, deConnectionOpen)
QX_DL_ENTRY(DataConnectionClose, deConnectionClose)
QX_DL_ENTRY(DataGetTables, deGetTables)
QX_DL_ENTRY(DataGetFields, deGetFields)
QX_DL_ENTRY(DataResultSetOpen, deResultSetOpen)
QX_DL_ENTRY(DataResultSetClose, deResultSetClose)
QX_DL_ENTRY(DataResultSetFirst, deResultSetFirst)
QX_DL_ENTRY(DataResultSetNext, deResultSetNext)
QX_DL_ENTRY(DataResultSetEOF, deResultSetEOF)
QX_DL_ENTRY(DataResultSetGetRow, deResultSetGetRow)
QX_DL_ENTRY(DataResultSetSetFilter, deResultSetSetFilter)
QX_DL_ENTRY(DataResultSetSetSort, deResultSetSetSort)
QX_DL_ENTRY(DataResultSetConfigure, deResultSetConfigure)

#undef QX_DL_ENTRY

} // namespace qx
