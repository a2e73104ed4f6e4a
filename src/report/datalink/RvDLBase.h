#pragma once
// The framework a data-link driver is built on: the driver, its connections and result
// sets, the handle managers that number them, and the entry functions through which a
// driver library serves the records of the contract. No exception leaves an entry point:
// every failure becomes ResultCode -1 with an error text fetched through "DataGetErrorText".

#include "report/datalink/RvDLCommon.h"

#include "platform/sys/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qx {

class TDLBaseDriver;

// A failure a driver reports through its result code and error text.
class EDataLinkError : public Exception {
public:
  using Exception::Exception;
};

// The message of an exception the body raises; none when it ran through.
template <class Body>
std::optional<QString> CaughtMessage(Body body) {
  try {
    body();
    return std::nullopt;
  } catch (const Exception& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

class TDLBaseConnection {
public:
  explicit TDLBaseConnection(TDLBaseDriver* driver) : FDriver(driver) {}
  virtual ~TDLBaseConnection() = default;
  TDLBaseConnection(const TDLBaseConnection&) = delete;
  TDLBaseConnection& operator=(const TDLBaseConnection&) = delete;

  virtual void Connect(const QString& dataSource, const QString& userName, const QString& password,
                       const QStringList& optionList) = 0;
  virtual void Disconnect() = 0;
  virtual void GetTableNames(QStringList& list) = 0;
  // Fills the driver's field list with the columns of the table: by default from the
  // columns of a query that returns no rows.
  virtual void GetFields(const QString& tableName);

  TDLBaseDriver* Driver() const { return FDriver; }
  QString ErrorText;

private:
  TDLBaseDriver* FDriver;
};

class TDLBaseResultSet {
public:
  explicit TDLBaseResultSet(TDLBaseConnection* connection) : FConnection(connection) {}
  virtual ~TDLBaseResultSet() = default;
  TDLBaseResultSet(const TDLBaseResultSet&) = delete;
  TDLBaseResultSet& operator=(const TDLBaseResultSet&) = delete;

  virtual void Open(const QString& queryCommand) = 0;
  virtual void GetFields(TDLFieldListManager& fields) = 0;
  virtual void Close() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;

  TDLBaseConnection* Connection() const { return FConnection; }
  TDLBuffer& Buffer() { return FBuffer; }
  TDLFieldListManager& Fields() { return FFields; }
  QString ErrorText;

private:
  TDLBaseConnection* FConnection;
  TDLBuffer FBuffer;
  TDLFieldListManager FFields;
};

// Numbers the live objects of one kind by distinct powers of two (1, 2, 4, ...) and owns them.
template <class T>
class TDLHandleManager {
public:
  explicit TDLHandleManager(const char* kind) : Kind(kind) {}
  // The lowest free handle; with all 31 in use it raises and the object is freed.
  std::int32_t Add(std::unique_ptr<T> object);
  // The object, or null when the handle is not in use.
  T* Get(std::int32_t id) const;
  // Frees the object and releases its handle; nothing when the handle is not in use.
  void Delete(std::int32_t id);

private:
  const char* Kind;
  std::uint32_t FID = 0; // one bit per live handle
  std::map<std::int32_t, std::unique_ptr<T>> FList;
};

using TDLConnectionManager = TDLHandleManager<TDLBaseConnection>;
using TDLResultSetManager = TDLHandleManager<TDLBaseResultSet>;

class TDLBaseDriver {
public:
  TDLBaseDriver() = default;
  virtual ~TDLBaseDriver() = default;
  TDLBaseDriver(const TDLBaseDriver&) = delete;
  TDLBaseDriver& operator=(const TDLBaseDriver&) = delete;

  virtual void ConnectionClose(TDLConnectionClose& params);
  virtual void ConnectionConfigure(TDLConnectionConfigure& params);
  virtual void ConnectionOpen(TDLConnectionOpen& params);
  virtual void GetErrorText(TDLErrorText& params);
  virtual void GetFields(TDLFields& params);
  virtual void GetTables(TDLTables& params);
  virtual void Information(TDLInformation& params) = 0;
  virtual void ResultSetClose(TDLResultSetClose& params);
  virtual void ResultSetConfigure(TDLResultSetConfigure& params);
  virtual void ResultSetEOF(TDLResultSetEOF& params);
  virtual void ResultSetFirst(TDLResultSetFirst& params);
  // Fills the result set's buffer for the current row, one typed write per column.
  virtual void ResultSetGetRow(TDLResultSetRow& params) = 0;
  virtual void ResultSetNext(TDLResultSetNext& params);
  virtual void ResultSetOpen(TDLResultSetOpen& params);
  virtual void ResultSetSetFilter(TDLResultSetFilter&) {}
  virtual void ResultSetSetSort(TDLResultSetSort&) {}
  virtual std::unique_ptr<TDLBaseConnection> CreateConnection() = 0;
  virtual std::unique_ptr<TDLBaseResultSet> CreateResultSet(TDLBaseConnection& connection) = 0;

  QString DataSource;
  QString UserName;
  QString Password;
  QStringList OptionList;
  TDLFieldListManager& Fields() { return FFields; }

protected:
  // The result code of a call: 0, or -1 after storing the failure as the error text of the
  // connection or result set the handles name, or as the driver's own when they name none.
  static std::int32_t Outcome(const std::optional<QString>& failure, std::int32_t connectionHandle,
                              std::int32_t resultSetHandle);
  // The live object of the handle; an unknown handle raises.
  static TDLBaseConnection& ConnectionOf(std::int32_t handle);
  static TDLBaseResultSet& ResultSetOf(std::int32_t handle);

private:
  TDLFieldListManager FFields;
  QString FOptionText;
};

// Hands the record of the entry to the driver's operation for it.
void CallDriver(TDLBaseDriver& driver, TDLEntry entry, void* params);

// Makes the driver instance of a driver class.
using TDLDriverClass = std::function<std::unique_ptr<TDLBaseDriver>()>;
// Lets the user edit the connection settings; true when they were accepted.
using TDLConfigForm =
    std::function<bool(QString& dataSource, QStringList& optionList, QString& userName, QString& password)>;

// The framework's globals: the live connections and result sets, the driver a library
// serves, the driver classes linked into a program, the error text of calls that name no
// object, the query-configuration library's name and the driver's configuration form. A
// driver is called from one thread at a time.
extern TDLConnectionManager DLConnectionManager;
extern TDLResultSetManager DLResultSetManager;
extern std::unique_ptr<TDLBaseDriver> DataLinkDriver;
extern std::vector<TDLDriverClass> DriverClassList;
extern QString DLErrorText;
// A library in DataLinks/ beside the program that configures queries; loaded only where it is
// the program's own (CheckProgramFile).
extern QString QueryConfigLibraryName;
extern TDLConfigForm DriverConfigFormClass;

} // namespace qx
