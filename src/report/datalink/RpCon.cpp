/*
 * Answers a report's data requests through shared memory: numbered commands make a connection
 * write its columns, rows and flags into a mapped buffer. A worker thread waits on named events,
 * reads the command number and has commands 1 to 10 run on the thread that owns the connection,
 * while RunCommand runs one directly on the caller's thread. An assigned event takes the place of
 * the matching virtual operation. The column list built by ExecGetCols steers the row writers and
 * holds the local filter values, so columns have to be fetched before filters are set or rows are
 * read. An answer that outgrows the normal buffer moves to a numbered growth mapping, and the
 * normal buffer's header then points there.
 */
#include "report/datalink/RpCon.h"

#include <QCoreApplication>
#include <QObject>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace qx {

// Holds plain pointers and owns none of them: a connection adds itself in its constructor and
// removes itself in its destructor.
TDataConnectManager DataConnectManager;

namespace {

// Two little-endian int32 values: the end position of the message at offset 0 and the number of
// the growth mapping at offset 4. The contents start at offset 8.
constexpr std::size_t HeaderSize = 8;
// Offsets in a row are int32: a message may not grow beyond that.
constexpr std::size_t MaxMessageSize = INT32_MAX;

// Raised when the mapping cannot hold even the header and when a read asks for more than the
// buffer has.
[[noreturn]] void RequestTooShort() {
  RaiseReportError(Trans(QStringLiteral("The report's request does not fit the data channel's buffer.")));
}

template <class T>
QByteArray LittleEndianBytes(T value) {
  QByteArray bytes(qsizetype(sizeof(T)), '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

// The bit pattern is copied into an integer first, so a double travels in the same little-endian
// order as the integers.
QByteArray DoubleBytes(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return LittleEndianBytes(bits);
}

bool ComparesAsDouble(TRPDataType type) {
  return type == dtFloat || type == dtDate || type == dtTime || type == dtDateTime;
}

// The bytes of a typed filter value in a request: none for strings and counted values.
int FilterValueWidth(std::int32_t type) {
  // The type number comes from the request, so its range is checked before it indexes the size
  // table. An unknown number has width 0.
  if (type < 0 || type >= int(DataTypeSizes.size()) || type == dtString) return 0;
  return DataTypeSizes[std::size_t(type)];
}

} // namespace

// ---- Worker thread ----

// Waits on the channel's named events for a connection that other processes may reach.
// Commands 1 to 10 run on the thread that owns the connection (the window thread): the
// worker queues the handler there and waits until it has run.
class TDataConnectThread {
public:
  // The worker starts in the constructor's body, not in the initialiser list, because it uses
  // members declared after it. Context is created here so that it belongs to the constructing
  // thread, which must run an event loop for queued handlers to be executed.
  explicit TDataConnectThread(TRvCustomConnection& connection) : FDataCon(connection) {
    Context = std::make_unique<QObject>();
    Worker = std::thread([this] { Execute(); });
  }
  ~TDataConnectThread() { Stop(); }
  TDataConnectThread(const TDataConnectThread&) = delete;
  TDataConnectThread& operator=(const TDataConnectThread&) = delete;

  // Ends the worker and joins it. With the controller lock (no report side is talking)
  // the worker is woken through its data event; without it within 1000 ms the worker
  // ends after its current wait. A handler queued but not yet run is dropped.
  void Stop() {
    // A second call, such as the destructor's after an explicit Stop, finds no running thread and
    // returns.
    if (!Worker.joinable()) return;
    // Set before PendingLock is taken. SyncExec tests the flag under that lock, so a call is
    // either registered in time to be cancelled below or is not queued at all.
    Terminated = true;
    {
      std::lock_guard guard(PendingLock);
      // The worker may be waiting for a handler that this very thread would have to run.
      // Cancelling the call wakes it; otherwise the join below would never return.
      if (Pending) {
        std::lock_guard callGuard(Pending->Lock);
        Pending->Cancelled = true;
        Pending->Done.notify_all();
      }
    }
    TMutexHandle controller = OpenOrCreateMutex(QStringLiteral("VADUDARUVIVEZ"));
    if (controller && controller->WaitFor(1000)) {
      TEventHandle data = OpenOrCreateEvent(DataEventName(FDataCon.Name()));
      if (data) data->Set();
      Worker.join();
      if (data) data->Reset(); // nothing is left for a later connection of the name
      controller->Release();
    } else {
      Worker.join();
    }
    // Goes after the join because the worker uses Context to queue calls. Qt discards calls still
    // queued to a deleted object.
    Context.reset();
  }

private:
  // Shared by the worker and the queued handler. The shared pointer keeps it alive for whichever
  // of them finishes last, also after a cancelled wait.
  struct SyncCall {
    std::mutex Lock;
    std::condition_variable Done;
    bool Ran = false;
    bool Raised = false;
    bool Cancelled = false;
  };

  static QString DataEventName(const QString& name) { return QStringLiteral("DUZORTDATA_") + name; }

  void Execute() {
    TEventHandle completed = OpenOrCreateEvent(QStringLiteral("DUZOCOMPLETED"));
    TEventHandle error = OpenOrCreateEvent(QStringLiteral("DUZOERROR"));
    TEventHandle disconnect = OpenOrCreateManualEvent(QStringLiteral("DUZODISCONNECT"));
    TEventHandle connect = OpenOrCreateEvent(QStringLiteral("DUZOCONNECT"));
    // Without these four events the worker ends at once and the connection answers no outside
    // requests. The thread stays joinable, so Stop still has to join it.
    if (!completed || !error || !disconnect || !connect) return;
    TEventHandle data, ack;
    // A name other than this placeholder counts as a change, so the first pass opens the data and
    // acknowledge events.
    QString name = QStringLiteral("!");
    bool waitingForConnect = true;
    while (!Terminated) {
      // The event names contain the connection's name, so a renamed connection gets new events.
      // The rename is noticed after the current wait, within about a second if nothing arrives.
      if (const QString current = FDataCon.Name(); current != name) {
        data = OpenOrCreateEvent(DataEventName(current));
        ack = OpenOrCreateEvent(QStringLiteral("DUZORTACK_") + current);
        name = current;
      }
      // Index 0 is a request. Index 1 is connect or disconnect, whichever the worker is waiting
      // for at the moment. A timeout matches neither and just starts the next pass.
      const int which =
          WaitForAnyEvent({data.get(), waitingForConnect ? connect.get() : disconnect.get()}, 1000);
      // Stop wakes the worker through the data event, so the flag is tested before the wake-up is
      // taken for a request.
      if (Terminated) break;
      if (which == 0) {
        // Returns to the normal buffer and sets the position to 8, where the command number of a
        // request stands.
        FDataCon.ClearBuffer();
        const int command = FDataCon.ReadInt();
        bool failed = false;
        if (command >= 1 && command <= 10) {
          failed = !SyncExec(command);
        } else if (command == 11) {
          // Rewinds over the command number just read, so the answer starts right after the
          // header.
          FDataCon.ClearBuffer();
          FDataCon.WriteConnectInfo();
        } else if (command == 12) {
          // Gives up a growth mapping on request and returns to the normal buffer.
          FDataCon.ReleaseGrowthBuffer();
        }
        // A handler that failed leaves no answer: the report side hears of it at once.
        TEventHandle& answer = command == 11 ? ack : failed ? error : completed;
        // Command 11 is acknowledged on the connection's own event; the others share the completed
        // and error events. A number outside 1 to 12 runs nothing and still gets the completed
        // event.
        if (answer) answer->Set();
      } else if (which == 1) {
        // Connect and disconnect take turns. A connect is answered with the connection's details,
        // a disconnect only puts the worker back to waiting for the next connect.
        waitingForConnect = !waitingForConnect;
        if (!waitingForConnect) {
          FDataCon.ClearBuffer();
          FDataCon.WriteConnectInfo();
          completed->Set();
        }
      }
    }
  }

  // Runs the command's handler on the owning thread; false when it raised or was dropped.
  bool SyncExec(int command) {
    auto call = std::make_shared<SyncCall>();
    {
      std::lock_guard guard(PendingLock);
      if (Terminated) return false;
      Pending = call;
    }
    TRvCustomConnection* connection = &FDataCon;
    // The lambda holds its own reference to the call and does not touch this object's members, so
    // it can find the call cancelled after the worker has gone on.
    QMetaObject::invokeMethod(
        Context.get(),
        [call, connection, command] {
          {
            std::lock_guard guard(call->Lock);
            if (call->Cancelled) return;
          }
          bool raised = false;
          // An exception leaving here would end up in Qt's event loop, and Ran would stay false
          // with the worker still waiting.
          try {
            connection->ExecCommand(command);
          } catch (...) {
            raised = true; // the report side is told through "DUZOERROR"
          }
          std::lock_guard guard(call->Lock);
          call->Raised = raised;
          call->Ran = true;
          call->Done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock wait(call->Lock);
    call->Done.wait(wait, [&] { return call->Ran || call->Cancelled; });
    const bool ran = call->Ran && !call->Raised;
    // Released before PendingLock is taken. Stop locks PendingLock first and then the call, so
    // holding both here in the opposite order could deadlock.
    wait.unlock();
    std::lock_guard guard(PendingLock);
    Pending.reset();
    return ran;
  }

  TRvCustomConnection& FDataCon;
  std::unique_ptr<QObject> Context; // lives in the owning thread; queued handlers run there
  std::thread Worker;
  std::atomic<bool> Terminated{false};
  std::mutex PendingLock;
  std::shared_ptr<SyncCall> Pending;
};

// ---- Manager ----

void TDataConnectManager::AddConnection(TRvCustomConnection* connection) { FConnectList.push_back(connection); }

void TDataConnectManager::RemoveConnection(TRvCustomConnection* connection) {
  FConnectList.erase(std::remove(FConnectList.begin(), FConnectList.end(), connection), FConnectList.end());
}

// Names compare without regard to case. With duplicate names the connection added first is found;
// with no match the result is null.
TRvCustomConnection* TDataConnectManager::FindConnection(const QString& connectName) const {
  for (TRvCustomConnection* connection : FConnectList)
    if (CompareTextIgnoreCase(connection->Name(), connectName) == 0) return connection;
  return nullptr;
}

// ---- Connection ----

TRvCustomConnection::TRvCustomConnection(TComponent* owner) : TRpComponent(owner) {
  // The mapping's name is fixed, so connections share one normal buffer and only one exchange can
  // use it at a time. Its real size is read back from the mapping and decides when an answer has
  // to grow.
  NormFileMap = OpenOrCreateMapping(QStringLiteral("REZEZEZIVE"), DataBufferSize);
  if (NormFileMap->Size() < HeaderSize) RequestTooShort();
  NormFileBuf = static_cast<std::uint8_t*>(MapView(*NormFileMap));
  FileBuf = NormFileBuf;
  CurrentMapSize = NormFileMap->Size();
  DataConnectManager.AddConnection(this);
  // Installs the lookup for callers in this process unless one is already set.
  if (!FindInProcessConnection)
    FindInProcessConnection = [](const QString& name) -> TDuzoConnectionEnd* {
      return DataConnectManager.FindConnection(name);
    };
}

TRvCustomConnection::~TRvCustomConnection() {
  DataConnectManager.RemoveConnection(this);
  // The worker reads this connection until it ends, so it is joined before anything goes.
  Thread.reset();
}

// The worker starts the first time the connection becomes visible. Setting rtNone later changes
// the stored value but leaves the worker running until the destructor.
void TRvCustomConnection::SetRuntimeVisibility(TRuntimeVisibility value) {
  FRTVisible = value;
  if (!Thread && value != TRuntimeVisibility::rtNone) Thread = std::make_unique<TDataConnectThread>(*this);
}

// ---- Buffer ----

void TRvCustomConnection::ReleaseGrowthBuffer() {
  // Number 0 means the normal buffer is in use. The write position is not changed here;
  // ClearBuffer resets it.
  if (FCurrentFileMap == 0) return;
  CloseMapping(AltFileMap, FileBuf);
  FileBuf = NormFileBuf;
  CurrentMapSize = NormFileMap->Size();
  FCurrentFileMap = 0;
  // The next response must not be taken for one in the released buffer.
  qToLittleEndian<std::int32_t>(0, NormFileBuf);
  qToLittleEndian<std::int32_t>(0, NormFileBuf + 4);
}

void TRvCustomConnection::ClearBuffer() {
  ReleaseGrowthBuffer();
  FilePtr = HeaderSize;
}

// Writes the header of the buffer in use. A column answer without columns, for instance, has an
// end position of 12: 8 bytes of header and 4 for the count.
void TRvCustomConnection::FixupBufferHeader() {
  qToLittleEndian<std::int32_t>(std::int32_t(FilePtr), FileBuf);
  qToLittleEndian<std::int32_t>(FCurrentFileMap, FileBuf + 4);
}

// A zero end position is the whole answer of commands that return no data.
void TRvCustomConnection::ClearBufferHeader() {
  qToLittleEndian<std::int32_t>(0, FileBuf);
  qToLittleEndian<std::int32_t>(0, FileBuf + 4);
}

// Any write may move the buffer. Pointers into FileBuf are stale afterwards, which is why later
// patches go through FileBuf and an offset.
void TRvCustomConnection::EnsureBufferSpace(std::size_t count) {
  if (count <= CurrentMapSize - FilePtr) return;
  const std::size_t used = FilePtr;
  // The limits are subtracted rather than the sizes added, so the test itself cannot overflow.
  if (used > MaxMessageSize - DataBufferSize || count > MaxMessageSize - DataBufferSize - used)
    RaiseReportError(Trans(QStringLiteral("The data connection's answer is too large for the data channel.")));
  // The numbers run 0 to 1, 1 to 2 and 2 back to 1. The new mapping therefore never has the name
  // of the one its contents are copied from.
  const int number = FCurrentFileMap % 2 + 1;
  TMappingHandle growth =
      OpenOrCreateMapping(QStringLiteral("REZEZEZIVEALT") + QString::number(number), used + count + DataBufferSize);
  auto* view = static_cast<std::uint8_t*>(MapView(*growth));
  // The copy must come before the old growth mapping is closed. The normal buffer stays mapped
  // throughout.
  std::memcpy(view, FileBuf, used);
  if (FCurrentFileMap != 0) CloseMapping(AltFileMap, FileBuf);
  AltFileMap = std::move(growth);
  FileBuf = view;
  CurrentMapSize = AltFileMap->Size();
  FCurrentFileMap = std::uint8_t(number);
  // The normal header now holds size 0 and the mapping's number, which tells the reader where the
  // answer is. The real size goes into the growth buffer's own header.
  qToLittleEndian<std::int32_t>(0, NormFileBuf);
  qToLittleEndian<std::int32_t>(number, NormFileBuf + 4);
}

// The returned address is valid until the next call that may grow the buffer.
std::uint8_t* TRvCustomConnection::Room(std::size_t count) {
  EnsureBufferSpace(count);
  std::uint8_t* at = FileBuf + FilePtr;
  FilePtr += count;
  return at;
}

void TRvCustomConnection::ShortRead() const { RequestTooShort(); }

// The reader gets these values without tags, so their order and types are part of the exchange
// format.
void TRvCustomConnection::WriteConnectInfo() {
  WriteStr(Name());
  WriteBool(true); // no designer here: every connection is a run-time one
  WriteInt(std::int32_t(QCoreApplication::applicationPid()));
  WriteInt(0);
  WriteInt(ConnectionVersion);
  WriteInt(std::int32_t(FRTVisible));
}

// ---- Columns ----

namespace {

// The alias a line "Name=Alias" of the list gives the column; the name itself when none.
QString LookupFieldAlias(const QStringList& aliases, const QString& name) {
  // The first matching line wins and is split at its first equals sign. "City = Town" gives "Town"
  // for the column "city". "City=" gives an empty alias, which makes WriteField leave the column
  // out.
  for (const QString& line : aliases) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals >= 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return name;
}

} // namespace

void TRvCustomConnection::WriteField(const QString& name, TRPDataType dataType, int width, const QString& fullName,
                                     const QString& description) {
  const QString alias = LookupFieldAlias(FieldAliasList, name);
  TDataConnectFieldDef def;
  def.DataType = dataType;
  def.FieldName = name;
  def.Included = !alias.isEmpty();
  // A left-out column repeats its predecessor's index: included, left out, included gives 0, 0, 1,
  // and a left-out first column gets -1.
  const int previous = FFieldDefList.empty() ? -1 : FFieldDefList.back().FieldIndex;
  def.FieldIndex = def.Included ? previous + 1 : previous;
  FFieldDefList.push_back(def);
  // A left-out column stays in the list, because the row writers still supply a value for it and
  // must skip it in step.
  if (!def.Included) return;
  const auto attribute = [this](const char* tag, const QString& value) {
    WriteStr(QString::fromLatin1(tag));
    WriteStr(value);
  };
  // Attributes are pairs of tag and value, and an empty string ends the column. A missing "T"
  // stands for a string column; a missing "W" means no positive width was given.
  attribute("N", alias);
  if (dataType != dtString) attribute("T", DataTypeName(dataType));
  if (width > 0) attribute("W", QString::number(width));
  if (!fullName.isEmpty()) attribute("L", fullName);
  if (!description.isEmpty()) attribute("D", description);
  WriteStr(QString());
}

// The pointer becomes invalid when a further column is added to the list or the list is cleared.
TDataConnectFieldDef* TRvCustomConnection::FindFieldDef(const QString& fieldName) {
  for (TDataConnectFieldDef& def : FFieldDefList)
    if (def.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &def;
  return nullptr;
}

TDataConnectFieldDef* TRvCustomConnection::CurrentFieldDef() {
  return FieldIdx < int(FFieldDefList.size()) ? &FFieldDefList[std::size_t(FieldIdx)] : nullptr;
}

// ---- Row values ----

TDataConnectFieldDef& TRvCustomConnection::FieldForValue() {
  TDataConnectFieldDef* def = CurrentFieldDef();
  if (!def) RaiseReportError(Trans(QStringLiteral("Attempt to write more fields than defined.")));
  return *def;
}

void TRvCustomConnection::CheckFieldType(const TDataConnectFieldDef& def,
                                         std::initializer_list<TRPDataType> types) const {
  // A mismatch is reported with the column counted from 1, so the third of five columns appears as
  // 3/5.
  if (std::find(types.begin(), types.end(), def.DataType) != types.end()) return;
  RaiseReportError(Trans(QStringLiteral("Attempt to write different data type than defined (Column %0:s/%1:s)."))
                       .replace(QLatin1String("%0:s"), QString::number(FieldIdx + 1))
                       .replace(QLatin1String("%1:s"), QString::number(FFieldDefList.size())));
}

// Compares one value with its column's filter. The filters are joined by "and": the first mismatch
// clears LocalFilterValid, which stays false for the rest of the row, so later values are neither
// compared nor written.
bool TRvCustomConnection::FilterRejects(const TDataConnectFieldDef& def, const QByteArray& native,
                                        const QString* text) {
  if (!LocalFilter) return false;
  // A DataSize of 0 means the column has no filter.
  if (LocalFilterValid && def.DataSize != 0) {
    bool equal;
    if (text) {
      equal = QString::localeAwareCompare(def.StrData, *text) == 0;
    } else if (ComparesAsDouble(def.DataType) && native.size() == 8) {
      // Compared as numbers, not bytes: 0.0 and -0.0 are equal but have different bit patterns.
      equal = TByteReader(def.BinData.data(), def.BinData.size()).ReadDouble() == TByteReader(native).ReadDouble();
    } else {
      // The length is tested first, so memcmp never reads beyond the shorter value.
      equal = native.size() == def.DataSize && std::memcmp(def.BinData.data(), native.constData(), native.size()) == 0;
    }
    LocalFilterValid = equal;
  }
  return !LocalFilterValid;
}

// Each included column has 8 bytes at the start of the row: the native offset, then the formatted
// offset. The column with included index 2 uses bytes 16 and 20. Offsets count from the row's
// start, so they stay right when the buffer moves.
void TRvCustomConnection::SetNativeOffset(std::int32_t offset) {
  qToLittleEndian(offset, FileBuf + RowHeaderPtr + std::size_t(IncludedFieldIdx) * 8);
}

void TRvCustomConnection::SetFormattedOffset() {
  qToLittleEndian(std::int32_t(FilePtr - RowHeaderPtr), FileBuf + RowHeaderPtr + std::size_t(IncludedFieldIdx) * 8 + 4);
}

// Must run once for every value, also a skipped one, or the following values would land in the
// wrong columns.
void TRvCustomConnection::NextField() {
  if (FFieldDefList[std::size_t(FieldIdx)].Included) ++IncludedFieldIdx;
  ++FieldIdx;
}

void TRvCustomConnection::WriteValue(std::initializer_list<TRPDataType> types, const QString* formatted,
                                     const QByteArray& native, const QString* text) {
  // The type is checked only for a value that is going to be written; a value of a left-out column
  // or a rejected row passes unchecked.
  const TDataConnectFieldDef& def = FieldForValue();
  if (def.Included && !FilterRejects(def, native, text)) {
    CheckFieldType(def, types);
    const QByteArray formattedBytes = formatted ? EncodeChannelString(*formatted) : QByteArray();
    EnsureBufferSpace(std::size_t(formattedBytes.size()) + std::size_t(native.size()));
    // The formatted text goes before the native value. Without one its offset keeps the 0 that
    // ExecGetRow wrote.
    if (formatted) {
      SetFormattedOffset();
      WriteBuf(formattedBytes.constData(), std::size_t(formattedBytes.size()));
    }
    SetNativeOffset(std::int32_t(FilePtr - RowHeaderPtr));
    WriteBuf(native.constData(), std::size_t(native.size()));
  }
  NextField();
}

void TRvCustomConnection::WriteStrData(const QString& formatData, const QString& nativeData) {
  const bool formatted = !formatData.isEmpty() && formatData != nativeData;
  WriteValue({dtString}, formatted ? &formatData : nullptr, EncodeChannelString(nativeData), &nativeData);
}

// The formatted text is sent only if it adds something: 1200 with "1,200" stores both, 1200 with
// "1200" stores just the four bytes.
void TRvCustomConnection::WriteIntData(const QString& formatData, std::int32_t nativeData) {
  const bool formatted = !formatData.isEmpty() && formatData != QString::number(nativeData);
  WriteValue({dtInteger}, formatted ? &formatData : nullptr, LittleEndianBytes(nativeData));
}

void TRvCustomConnection::WriteInt64Data(const QString& formatData, std::int64_t nativeData) {
  const bool formatted = !formatData.isEmpty() && formatData != QString::number(nativeData);
  WriteValue({dtInt64}, formatted ? &formatData : nullptr, LittleEndianBytes(nativeData));
}

void TRvCustomConnection::WriteBoolData(const QString& formatData, bool nativeData) {
  WriteValue({dtBoolean}, formatData.isEmpty() ? nullptr : &formatData, QByteArray(1, nativeData ? 1 : 0));
}

void TRvCustomConnection::WriteFloatData(const QString& formatData, double nativeData) {
  WriteValue({dtFloat}, formatData.isEmpty() ? nullptr : &formatData, DoubleBytes(nativeData));
}

void TRvCustomConnection::WriteCurrData(const QString& formatData, std::int64_t nativeData) {
  WriteValue({dtCurrency}, formatData.isEmpty() ? nullptr : &formatData, LittleEndianBytes(nativeData));
}

void TRvCustomConnection::WriteBCDData(const QString& formatData, std::int64_t nativeData) {
  WriteValue({dtBCD}, formatData.isEmpty() ? nullptr : &formatData, LittleEndianBytes(nativeData));
}

void TRvCustomConnection::WriteDateTimeData(const QString& formatData, double nativeData) {
  WriteValue({dtDate, dtTime, dtDateTime}, formatData.isEmpty() ? nullptr : &formatData, DoubleBytes(nativeData));
}

void TRvCustomConnection::WriteBlobData(const void* buffer, std::int32_t length) {
  const TDataConnectFieldDef& def = FieldForValue();
  // Blobs are not compared with a filter, but a row that an earlier column rejected does not store
  // them.
  if (LocalFilterValid && def.Included) {
    CheckFieldType(def, {dtBlob, dtMemo, dtGraphic});
    // A negative length counts as 0. The data follows its own int32 length, and space for both is
    // reserved together.
    const std::size_t bytes = std::size_t(std::max<std::int32_t>(length, 0));
    EnsureBufferSpace(bytes + 4);
    SetNativeOffset(std::int32_t(FilePtr - RowHeaderPtr));
    WriteInt(std::int32_t(bytes));
    WriteBuf(buffer, bytes);
  }
  NextField();
}

void TRvCustomConnection::WriteNullData() {
  const TDataConnectFieldDef& def = FieldForValue();
  if (LocalFilter && def.DataSize != 0) LocalFilterValid = false; // null never passes a filter
  // An offset of -1 marks null. A real value never has it, since values lie behind the offset
  // table.
  if (LocalFilterValid && def.Included) SetNativeOffset(-1);
  NextField();
}

// ---- Filter ----

void TRvCustomConnection::ClearFieldFilters() {
  // The zero size is what turns a filter off; bytes left in BinData are not looked at then.
  for (TDataConnectFieldDef& def : FFieldDefList) {
    def.StrData.clear();
    def.DataSize = 0;
  }
}

bool TRvCustomConnection::ReadFilterItem(QString& fieldName, QString& fieldOp, QString& fieldData) {
  fieldName = ReadStr();
  // An empty name ends the list of filters; nothing follows it.
  if (fieldName.isEmpty()) return false;
  fieldOp = ReadStr();
  fieldData = ReadStr();
  const std::int32_t type = ReadInt();
  std::array<std::uint8_t, 8> value{};
  const int width = FilterValueWidth(type);
  // The typed bytes are read even if no column matches, so that the next item starts at the right
  // place.
  ReadBuf(value.data(), std::size_t(width));
  // The operator is not interpreted: every filter is an equality test.
  if (TDataConnectFieldDef* def = FindFieldDef(fieldName); def && def->DataType == type) {
    // For text the size only has to be nonzero to switch the filter on; FilterRejects compares
    // StrData.
    if (type == dtString) {
      def->StrData = fieldData;
      def->DataSize = DataTypeSizes[dtString];
    } else if (width > 0) {
      def->BinData = value;
      def->DataSize = width;
    }
  }
  return true;
}

bool TRvCustomConnection::GetFilterItem() { return ReadFilterItem(FilterFieldName, FilterFieldOp, FilterFieldData); }

// ---- Commands ----

namespace {

// The event when one is assigned, otherwise the virtual operation.
void Run(TRvCustomConnection& connection, const TRPConnectorEvent& event, void (TRvCustomConnection::*operation)()) {
  // The event replaces the operation; the two never both run.
  if (event) event(connection);
  else (connection.*operation)();
}

} // namespace

bool TRvCustomConnection::GetEOF() {
  if (!OnEOF) return DoEOF();
  bool eof = false;
  OnEOF(*this, eof);
  return eof;
}

bool TRvCustomConnection::ExecValidateRow() {
  // A row the local filter rejected is not shown to OnValidateRow.
  if (LocalFilter && !LocalFilterValid) return false;
  if (!OnValidateRow) return DoValidateRow();
  bool valid = true;
  OnValidateRow(*this, valid);
  return valid;
}

void TRvCustomConnection::ExecGetCols() {
  ClearBuffer();
  // Also drops the filter values kept in the definitions, so filters have to be set again after
  // the columns are fetched.
  FFieldDefList.clear();
  // Holds the place of the column count, known only after the columns are written. It is filled in
  // through FileBuf because the buffer may have moved by then.
  WriteInt(0);
  Run(*this, OnGetCols, &TRvCustomConnection::DoGetCols);
  const auto included = std::count_if(FFieldDefList.begin(), FFieldDefList.end(),
                                      [](const TDataConnectFieldDef& def) { return def.Included; });
  qToLittleEndian(std::int32_t(included), FileBuf + HeaderSize);
  FixupBufferHeader();
}

void TRvCustomConnection::ExecGetRow() {
  ClearBuffer();
  // Past the last row the answer is just this flag, without length or values.
  if (GetEOF()) {
    WriteBool(true);
    return;
  }
  WriteBool(false);
  FieldIdx = 0;
  IncludedFieldIdx = 0;
  // Holds the place of the row's length, which is filled in at RowHeaderPtr - 4. The length counts
  // from the offset table: two int32 columns without formatted text take 16 bytes of offsets and 8
  // of values, so 24, with the values at offsets 16 and 20.
  WriteInt(0);
  RowHeaderPtr = FilePtr;
  for (const TDataConnectFieldDef& def : FFieldDefList)
    if (def.Included) {
      WriteInt(0);
      WriteInt(0);
    }
  // Each row starts as accepted; the value writers clear this at the first mismatch.
  LocalFilterValid = true;
  Run(*this, OnGetRow, &TRvCustomConnection::DoGetRow);
  qToLittleEndian(std::int32_t(FilePtr - RowHeaderPtr), FileBuf + RowHeaderPtr - 4);
  FixupBufferHeader();
}

void TRvCustomConnection::ExecFirst() {
  Run(*this, OnFirst, &TRvCustomConnection::DoFirst);
  // The local filter is tested while values are written, so the row has to be written before
  // ExecValidateRow can judge it. Without that filter the row is validated first and written once
  // it is accepted.
  if (LocalFilter) ExecGetRow();
  if (!ExecValidateRow()) ExecNext();
  else if (!LocalFilter) ExecGetRow();
}

void TRvCustomConnection::ExecNext() {
  // Moves on until a row is accepted or the data ends. If of rows 1 to 3 only row 3 passes, a call
  // at row 1 advances twice. With a local filter the last pass has already left the row, or the
  // end flag, in the buffer.
  do {
    Run(*this, OnNext, &TRvCustomConnection::DoNext);
    if (LocalFilter) ExecGetRow();
  } while (!ExecValidateRow() && !GetEOF());
  if (!LocalFilter) ExecGetRow();
}

void TRvCustomConnection::ExecEOF() {
  const bool eof = GetEOF();
  ClearBuffer();
  WriteBool(eof);
  FixupBufferHeader();
}

void TRvCustomConnection::ExecSetFilter() {
  // The buffer is not cleared here, because the filter items still follow the command number at
  // the current read position.
  ClearFieldFilters();
  if (LocalFilter) {
    QString name, op, data;
    while (ReadFilterItem(name, op, data)) {
    }
  } else {
    Run(*this, OnSetFilter, &TRvCustomConnection::DoSetFilter);
  }
  ClearBufferHeader();
}

void TRvCustomConnection::ExecGetSorts() {
  ClearBuffer();
  Run(*this, OnGetSorts, &TRvCustomConnection::DoGetSorts);
  FixupBufferHeader();
}

void TRvCustomConnection::ExecSetSort() {
  // As with filters, the request's contents are still in the buffer for the handler to read, so it
  // is not cleared first.
  Run(*this, OnSetSort, &TRvCustomConnection::DoSetSort);
  ClearBufferHeader();
}

void TRvCustomConnection::ExecOpen() {
  ClearBuffer();
  Run(*this, OnOpen, &TRvCustomConnection::DoOpen);
  ClearBufferHeader();
}

void TRvCustomConnection::ExecRestore() {
  ClearBuffer();
  Run(*this, OnRestore, &TRvCustomConnection::DoRestore);
  ClearBufferHeader();
}

// Commands 11 and 12 are handled by the worker itself and, like unknown numbers, give false here.
bool TRvCustomConnection::ExecCommand(int command) {
  switch (command) {
  case 1: ExecFirst(); return true;
  case 2: ExecNext(); return true;
  case 3: ExecEOF(); return true;
  case 4: ExecGetCols(); return true;
  case 5: ExecGetRow(); return true;
  case 6: ExecSetFilter(); return true;
  case 7: ExecGetSorts(); return true;
  case 8: ExecSetSort(); return true;
  case 9: ExecOpen(); return true;
  case 10: ExecRestore(); return true;
  default: return false;
  }
}

bool TRvCustomConnection::RunCommand(int command) {
  ClearBuffer();
  // Steps over the command number in the buffer, so that filter and sort handlers start reading at
  // their own data. The parameter decides what runs.
  ReadInt();
  return ExecCommand(command);
}

// ---- Defaults ----

void TRvCustomConnection::DoFirst() { DataIndex = 0; }
void TRvCustomConnection::DoNext() { ++DataIndex; }
// With the single row set by DoOpen, index 0 is a row and one DoNext reaches the end.
bool TRvCustomConnection::DoEOF() { return DataIndex >= DataRows; }

// DoGetRow writes exactly one string to match this one column; a descendant that overrides one of
// the two has to keep them in step.
void TRvCustomConnection::DoGetCols() {
  WriteField(QStringLiteral("FieldName"), dtString, 30, QStringLiteral("FieldName"), QString());
}

void TRvCustomConnection::DoGetRow() {
  WriteStrData(QString(), QLatin1Char('[') + Trans(QStringLiteral("Inactive at design-time")) + QLatin1Char(']'));
}

// The empty string stands alone, so the answer names no sort.
void TRvCustomConnection::DoGetSorts() { WriteStr(QString()); }

void TRvCustomConnection::DoOpen() {
  DataRows = 1;
  DataIndex = 0;
}

} // namespace qx
