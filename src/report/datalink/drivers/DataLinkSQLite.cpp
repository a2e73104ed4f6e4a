// The SQLite data-link driver, built as the library "DataLinkSQLite.RVD". DataSource is the
// database file (opened for reading and writing, never created); user name, password and
// options are accepted and not used. SQLite allows a connection one thread at a time, which
// is how databases hand connections out: one per thread.
//
// Column types come from the declared type of each result column (for a table, the columns
// of "select * from T where 0=1"). The declared type, upper-cased, is matched against this
// table in order; the first entry it contains decides:
//
//   DATETIME, TIMESTAMP -> dtDateTime    DATE -> dtDate        TIME -> dtTime
//   BOOL                -> dtBoolean     BIGINT, INT64 -> dtInt64   INT -> dtInteger
//   MONEY, CURRENCY     -> dtCurrency    DECIMAL, NUMERIC -> dtBCD
//   MEMO, CLOB          -> dtMemo        CHAR, TEXT -> dtString
//   REAL, FLOA, DOUB    -> dtFloat       GRAPHIC, IMAGE -> dtGraphic   BLOB -> dtBlob
//   anything else, and columns without a declared type (expressions) -> dtString
//
// A width in parentheses ("VARCHAR(40)") becomes the column's width. Dates, times and
// date-times are ISO texts ("2021-03-31", "2021-03-31 14:05:00", "14:05") or Julian day
// numbers, delivered as days since 1899-12-30. Currency and BCD values are delivered as the
// currency integer (units of 1/10000), rounded half to even. A NULL is delivered as null.

#include "report/datalink/RvDLBase.h"

#include "platform/sys/Win1252.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace qx {
namespace {

struct DeclaredType {
  const char* Contains;
  TRPDataType Type;
};
constexpr std::array<DeclaredType, 22> DeclaredTypes{{
    {"DATETIME", dtDateTime}, {"TIMESTAMP", dtDateTime}, {"DATE", dtDate},    {"TIME", dtTime},
    {"BOOL", dtBoolean},      {"BIGINT", dtInt64},       {"INT64", dtInt64},  {"INT", dtInteger},
    {"MONEY", dtCurrency},    {"CURRENCY", dtCurrency},  {"DECIMAL", dtBCD},  {"NUMERIC", dtBCD},
    {"MEMO", dtMemo},         {"CLOB", dtMemo},          {"CHAR", dtString},  {"TEXT", dtString},
    {"REAL", dtFloat},        {"FLOA", dtFloat},         {"DOUB", dtFloat},   {"GRAPHIC", dtGraphic},
    {"IMAGE", dtGraphic},     {"BLOB", dtBlob},
}};

TRPDataType ColumnType(const QString& declared) {
  const QString upper = declared.toUpper();
  for (const DeclaredType& entry : DeclaredTypes)
    if (upper.contains(QLatin1String(entry.Contains))) return entry.Type;
  return dtString;
}

int ColumnWidth(const QString& declared) {
  static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)"));
  const QRegularExpressionMatch match = width.match(declared);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString Text16(const void* text) { return text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QString(); }

[[noreturn]] void RaiseSQLite(sqlite3* db, const QString& context = {}) {
  const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
  throw EDataLinkError(context.isEmpty() ? message : context + QStringLiteral(": ") + message);
}

// The date of a text that is exactly "YYYY-MM-DD" (digits and two hyphens) naming a day of
// the calendar; an invalid date for any other text. Such a text is never a time of day, so
// the general reading below would find this same date.
QDate PlainIsoDate(const unsigned char* text, int size) {
  if (!text || size != 10 || text[4] != '-' || text[7] != '-') return {};
  const auto number = [text](int from, int count) {
    int value = 0;
    for (int k = from; k < from + count; ++k) {
      if (text[k] < '0' || text[k] > '9') return -1;
      value = value * 10 + (text[k] - '0');
    }
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (year <= 0 || month < 0 || day < 0) return {};
  return QDate(year, month, day);
}

// The Julian day number of 1899-12-30 at midnight.
constexpr double JulianDayOfDelphiEpoch = 2415018.5;

class TSQLiteConnection : public TDLBaseConnection {
public:
  using TDLBaseConnection::TDLBaseConnection;
  ~TSQLiteConnection() override { Disconnect(); }

  void Connect(const QString& dataSource, const QString&, const QString&, const QStringList&) override {
    Disconnect();
    const int rc = sqlite3_open_v2(QFile::encodeName(dataSource).constData(), &Db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) return;
    QString message = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QStringLiteral("out of memory");
    // The system's reason, when the system refused: SQLite's own text does not say why.
    if (const int error = Db ? sqlite3_system_errno(Db) : 0; error != 0)
      message += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    Disconnect();
    throw EDataLinkError(dataSource + QStringLiteral(": ") + message);
  }

  void Disconnect() override {
    // Statements still open keep the file until they are finalized.
    sqlite3_close_v2(Db);
    Db = nullptr;
  }

  void GetTableNames(QStringList& list) override;

  sqlite3* Database() const {
    if (!Db) throw EDataLinkError(QStringLiteral("The connection is not open."));
    return Db;
  }

private:
  sqlite3* Db = nullptr;
};

class TSQLiteResultSet : public TDLBaseResultSet {
public:
  explicit TSQLiteResultSet(TSQLiteConnection& connection) : TDLBaseResultSet(&connection), Db(connection.Database()) {}
  ~TSQLiteResultSet() override { Close(); }

  void Open(const QString& queryCommand) override {
    Close();
    if (sqlite3_prepare16_v2(Db, queryCommand.utf16(), -1, &Stmt, nullptr) != SQLITE_OK) RaiseSQLite(Db);
    if (!Stmt) throw EDataLinkError(QStringLiteral("The query holds no statement."));
    Types.clear();
    for (int i = 0; i < sqlite3_column_count(Stmt); ++i)
      Types.push_back(ColumnType(Text16(sqlite3_column_decltype16(Stmt, i))));
  }

  void GetFields(TDLFieldListManager& fields) override {
    fields.AllocFieldList(int(Types.size()));
    for (int i = 0; i < int(Types.size()); ++i) {
      const QString name = Text16(sqlite3_column_name16(Statement(), i));
      fields.SetFieldItem(i, name, Types[std::size_t(i)], ColumnWidth(Text16(sqlite3_column_decltype16(Stmt, i))),
                          name, QString());
    }
  }

  void Close() override {
    sqlite3_finalize(Stmt);
    Stmt = nullptr;
    AtEof = true;
  }

  void First() override {
    sqlite3_reset(Statement());
    Step();
  }
  void Next() override {
    if (!AtEof) Step();
  }
  bool Eof() override { return AtEof; }

  // The current row into the buffer; a column the caller does not want is delivered as null.
  void FillRow(std::int32_t transferCount, const std::uint8_t* transferList) {
    if (AtEof) throw EDataLinkError(QStringLiteral("There is no current row."));
    TDLBuffer& buffer = Buffer();
    buffer.Init(int(Types.size()));
    for (int i = 0; i < int(Types.size()); ++i) {
      const bool wanted = !transferList || i >= transferCount || transferList[i] != 0;
      if (!wanted || sqlite3_column_type(Stmt, i) == SQLITE_NULL) buffer.WriteNullData();
      else WriteColumn(buffer, i);
    }
  }

private:
  sqlite3_stmt* Statement() const {
    if (!Stmt) throw EDataLinkError(QStringLiteral("The result set is not open."));
    return Stmt;
  }

  void Step() {
    const int rc = sqlite3_step(Stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) RaiseSQLite(Db);
    AtEof = rc == SQLITE_DONE;
  }

  QString ColumnText(int i) const { return Text16(sqlite3_column_text16(Stmt, i)); }
  // The text as the statement holds it, valid until the next step.
  QStringView ColumnView(int i) const {
    return QStringView(static_cast<const char16_t*>(sqlite3_column_text16(Stmt, i)));
  }
  QString ColumnName(int i) const { return Text16(sqlite3_column_name16(Stmt, i)); }

  void WriteColumn(TDLBuffer& buffer, int i) {
    switch (Types[std::size_t(i)]) {
    case dtInteger: {
      const std::int64_t value = sqlite3_column_int64(Stmt, i);
      if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw EDataLinkError(QStringLiteral("Column %1: %2 does not fit an integer.").arg(ColumnName(i)).arg(value));
      buffer.WriteLongData(QString(), std::int32_t(value));
      break;
    }
    case dtInt64: buffer.WriteInt64Data(QString(), sqlite3_column_int64(Stmt, i)); break;
    case dtBoolean: buffer.WriteBoolData(QString(), sqlite3_column_int64(Stmt, i) != 0); break;
    case dtFloat: buffer.WriteFloatData(QString(), sqlite3_column_double(Stmt, i)); break;
    case dtCurrency:
    case dtBCD: buffer.WriteCurrData(QString(), CurrencyUnits(i)); break;
    case dtDate:
    case dtTime:
    case dtDateTime: buffer.WriteDateTimeData(QString(), Days(i)); break;
    case dtMemo: {
      const QByteArray text = ToWin1252(ColumnText(i));
      buffer.WriteBlobData(text.constData(), std::int32_t(text.size()));
      break;
    }
    case dtBlob:
    case dtGraphic: {
      const void* bytes = sqlite3_column_blob(Stmt, i);
      buffer.WriteBlobData(bytes, sqlite3_column_bytes(Stmt, i));
      break;
    }
    default: WriteText(buffer, i); break;
    }
  }

  // Text that is all ASCII, the common case, is taken as the statement holds it; other text
  // goes through SQLite's own conversion to UTF-16. Either way it ends at its first NUL.
  void WriteText(TDLBuffer& buffer, int i) {
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, i));
    const std::size_t size = utf8 ? std::strlen(utf8) : 0;
    if (std::all_of(utf8, utf8 + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      buffer.WriteAsciiStrData(QLatin1StringView(utf8, qsizetype(size)));
    else
      buffer.WriteStrData({}, ColumnView(i));
  }

  std::int64_t CurrencyUnits(int i) const {
    // Within this range every whole unit has an exact double.
    constexpr double limit = 9.0e15;
    const double units = sqlite3_column_type(Stmt, i) == SQLITE_INTEGER
                             ? double(sqlite3_column_int64(Stmt, i)) * 10000.0
                             : std::nearbyint(sqlite3_column_double(Stmt, i) * 10000.0);
    if (!(std::fabs(units) <= limit))
      throw EDataLinkError(QStringLiteral("Column %1: %2 does not fit a currency value.").arg(ColumnName(i), ColumnText(i)));
    return std::int64_t(units);
  }

  double Days(int i) const {
    const int type = sqlite3_column_type(Stmt, i);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(Stmt, i) - JulianDayOfDelphiEpoch;
    static const QDate epoch(1899, 12, 30);
    // The common plain date is read without building a text.
    const QDate plain = PlainIsoDate(sqlite3_column_text(Stmt, i), sqlite3_column_bytes(Stmt, i));
    if (plain.isValid()) return double(epoch.daysTo(plain));
    const QString text = ColumnText(i).trimmed();
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid()) return time.msecsSinceStartOfDay() / 86400000.0;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return double(epoch.daysTo(date));
    QString isoText = text;
    if (isoText.size() > 10 && isoText[10] == QLatin1Char(' ')) isoText[10] = QLatin1Char('T');
    const QDateTime dateTime = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (!dateTime.isValid())
      throw EDataLinkError(QStringLiteral("Column %1: \"%2\" is not a date or time.").arg(ColumnName(i), text));
    return double(epoch.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
  }

  sqlite3* Db;
  sqlite3_stmt* Stmt = nullptr;
  bool AtEof = true;
  std::vector<TRPDataType> Types;
};

void TSQLiteConnection::GetTableNames(QStringList& list) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Database(),
                         "select name from sqlite_master where type in ('table','view') order by name", -1, &stmt,
                         nullptr) != SQLITE_OK)
    RaiseSQLite(Db);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) list << Text16(sqlite3_column_text16(stmt, 0));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) RaiseSQLite(Db);
}

class TSQLiteDriver : public TDLBaseDriver {
public:
  void Information(TDLInformation& params) override {
    params.Resultcode = DLSuccess;
    params.Installed = 1;
    params.VerMajor = 1;
    params.VerMinor = 0;
    SetDLText(params.InternalName, QStringLiteral("SQLite"));
    SetDLText(params.DisplayName, QStringLiteral("SQLite"));
  }

  void ResultSetGetRow(TDLResultSetRow& params) override {
    const std::int32_t handle = params.ResultSetHandle;
    params.ResultCode = Outcome(CaughtMessage([&] {
                                  auto& resultSet = static_cast<TSQLiteResultSet&>(ResultSetOf(handle));
                                  resultSet.FillRow(params.TransferCount, params.TransferList);
                                  params.RowBuffer = resultSet.Buffer().Buffer();
                                  params.RowBufSize = resultSet.Buffer().BufferSize();
                                }),
                                DLNoHandle, handle);
  }

  std::unique_ptr<TDLBaseConnection> CreateConnection() override {
    return std::make_unique<TSQLiteConnection>(this);
  }

  std::unique_ptr<TDLBaseResultSet> CreateResultSet(TDLBaseConnection& connection) override {
    return std::make_unique<TSQLiteResultSet>(static_cast<TSQLiteConnection&>(connection));
  }
};

// The library serves this driver from the moment it is loaded.
const bool DriverInstalled = (DataLinkDriver = std::make_unique<TSQLiteDriver>(), true);

} // namespace
} // namespace qx
