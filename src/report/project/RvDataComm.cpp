/*
 * Exchanges commands and answers with data connections through one shared memory buffer, a named
 * mutex and named events. A request is written from offset 8, behind two header integers;
 * CallEvent then signals the connection and polls in 100 ms slices while messages are processed,
 * or calls an in-process connection directly. An answer can lie in a second mapping, picked by the
 * header's second integer, which OpenFileMap swaps in and CloseFileMap swaps out. OpenDataEvent
 * binds a connection that CallEvent can then use. Buffer position and size are shared by all of
 * this, and CallEvent does not itself take the lock that GainControl counts.
 */
#include "report/project/RvDataComm.h"

#include "platform/sys/Win1252.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <cstring>

namespace qx {

std::function<TDuzoConnectionEnd*(const QString& name)> FindInProcessConnection;
bool ListAllConnections = false;
TDuzoDataSystem* GlobalDataSystem = nullptr;

namespace {

constexpr int ControlWait = 5000;
constexpr int ConnectCommand = 11;
constexpr int RuntimeEndUser = 0;

void ProcessMessages() {
  if (Application) Application->ProcessMessages();
}

[[noreturn]] void DamagedResponse() {
  RaiseReportError(Trans(QStringLiteral("The data connection's response does not fit its buffer.")));
}

} // namespace

namespace {

// Indexed by the type's numeric value in both directions, so the order must follow TRPDataType.
constexpr std::array<const char*, 13> DataTypeNames{"dtString", "dtInteger", "dtBoolean", "dtFloat", "dtCurrency",
                                                    "dtBCD",    "dtDate",    "dtTime",    "dtDateTime", "dtBlob",
                                                    "dtMemo",   "dtGraphic", "dtInt64"};

void AppendInt(QByteArray& bytes, std::int32_t value) {
  char le[4];
  qToLittleEndian(value, le);
  bytes.append(le, 4);
}

} // namespace

QString DataTypeName(TRPDataType type) {
  // A type code from outside (a driver's column) may lie beyond the names.
  return std::size_t(type) < DataTypeNames.size() ? QString::fromLatin1(DataTypeNames[std::size_t(type)])
                                                  : QString::number(int(type));
}

std::optional<TRPDataType> DataTypeFromName(const QString& name) {
  for (std::size_t i = 0; i < DataTypeNames.size(); ++i)
    if (name.compare(QLatin1String(DataTypeNames[i]), Qt::CaseInsensitive) == 0) return TRPDataType(i);
  return std::nullopt;
}

// Writes tagged blocks: tag, byte count, bytes. "Ab" takes 26 bytes: tag 2, count 4 and two UTF-16
// units, tag 1, count 2 and two Windows-1252 bytes, then tag 0. The 20 in the reserve is the five
// integers.
QByteArray EncodeChannelString(const QString& value) {
  const QByteArray ansi = ToWin1252(value);
  QByteArray bytes;
  bytes.reserve(20 + value.size() * 2 + ansi.size());
  AppendInt(bytes, 2);
  AppendInt(bytes, std::int32_t(value.size() * 2));
  for (const QChar c : value) {
    char le[2];
    qToLittleEndian(c.unicode(), le);
    bytes.append(le, 2);
  }
  AppendInt(bytes, 1);
  AppendInt(bytes, std::int32_t(ansi.size()));
  bytes.append(ansi);
  AppendInt(bytes, 0);
  return bytes;
}

// The UTF-16 block wins in either order: it overwrites an earlier tag 1 text, and later blocks are
// skipped by their count, as are unknown tags.
QString DecodeChannelString(TByteReader& in) {
  QString text;
  bool haveUnicode = false;
  for (;;) {
    const std::int32_t tag = in.ReadInt32() & 0xFF;
    if (tag == 0) return text;
    const std::int32_t count = in.ReadInt32();
    if (count < 0) throw EShortRead("a string", in.Position(), std::size_t(std::uint32_t(count)), in.Remaining());
    if (tag == 2 && !haveUnicode) {
      text = in.ReadUtf16(std::size_t(count) / 2);
      // A count of 5 yields two characters; the odd byte is skipped so that the next tag is read
      // from its start.
      in.Skip(std::size_t(count) % 2);
      haveUnicode = true;
    } else if (tag == 1 && !haveUnicode) {
      text = FromWin1252(in.ReadBlock(std::size_t(count)));
    } else {
      in.Skip(std::size_t(count));
    }
  }
}

void TDuzoDataConnection::Assign(const TDuzoDataConnection& source) {
  Name = source.Name;
  Runtime = source.Runtime;
  AppHandle = source.AppHandle;
  Connection = source.Connection;
  DataEvent = source.DataEvent;
  Version = source.Version;
}

TDuzoDataSystem::TDuzoDataSystem() {
  NormFileMap = OpenOrCreateMapping(QStringLiteral("REZEZEZIVE"), DataBufferSize);
  if (NormFileMap->Size() < 8) DamagedResponse();
  NormFileBuf = static_cast<std::uint8_t*>(MapView(*NormFileMap));
  FileBuf = NormFileBuf;
  FileSize = NormFileMap->Size();
  ControllerMutex = OpenOrCreateMutex(QStringLiteral("VADUDARUVIVEZ"));
  CompletedEvent = OpenOrCreateEvent(QStringLiteral("DUZOCOMPLETED"));
  ErrorEvent = OpenOrCreateEvent(QStringLiteral("DUZOERROR"));
  if (!ControllerMutex || !CompletedEvent || !ErrorEvent)
    RaiseReportError(Trans(QStringLiteral("Unable to create the DUZO Data Communication System.")));
}

TDuzoDataSystem::~TDuzoDataSystem() {
  CloseFileMap();
  if (ControllerMutex)
    while (ControllerMutex->HoldCount() > 0) ControllerMutex->Release();
  CloseMapping(NormFileMap, NormFileBuf);
  if (GlobalDataSystem == this) GlobalDataSystem = nullptr;
}

void CreateGlobalDataSystem() {
  if (!GlobalDataSystem) GlobalDataSystem = new TDuzoDataSystem;
}

void FreeGlobalDataSystem() { delete GlobalDataSystem; }

namespace {
// Frees the data system when the program ends.
struct DataSystemFinalizer {
  ~DataSystemFinalizer() { FreeGlobalDataSystem(); }
} TheDataSystemFinalizer;
} // namespace

// ---- Controller lock ----

bool TDuzoDataSystem::GainControl() {
  // Nested calls only count; the mutex itself is held once, and the ReleaseControl that brings the
  // count to 0 frees it.
  if (FControlCount > 0) {
    ++FControlCount;
    return true;
  }
  for (;;) {
    // The wait is cut into slices so that the program's windows stay alive.
    QElapsedTimer waited;
    waited.start();
    bool gained = false;
    while (!(gained = ControllerMutex->WaitFor(100)) && waited.elapsed() < ControlWait) ProcessMessages();
    if (gained) break;
    const int answer = MessageBox(Trans(QStringLiteral("Unable to gain control of DUZO Data Communication System.")),
                                  Trans(QStringLiteral("Error")), MB_RETRYCANCEL | MB_ICONSTOP);
    // After a false return the count is still 0, so the caller must not call ReleaseControl, which
    // would raise.
    if (answer != IDRETRY) return false;
  }
  FControlCount = 1;
  return true;
}

void TDuzoDataSystem::ReleaseControl() {
  if (FControlCount <= 0) RaiseReportError(Trans(QStringLiteral("Control count underflow on ReleaseControl")));
  if (--FControlCount == 0) ControllerMutex->Release();
}

// ---- Buffer ----

void TDuzoDataSystem::ShortRead() const { DamagedResponse(); }

std::uint8_t* TDuzoDataSystem::Room(std::size_t count) {
  // Compared by subtraction so that a huge count cannot wrap the sum. With size 100 and position
  // 96, 4 bytes fit and 5 raise; the position moves only on success.
  if (count > FileSize || FilePtr > FileSize - count)
    RaiseReportError(Trans(QStringLiteral("The request does not fit the data channel's buffer.")));
  std::uint8_t* at = FileBuf + FilePtr;
  FilePtr += count;
  return at;
}

void TDuzoDataSystem::ClearBuffer() {
  CloseFileMap();
  FilePtr = 8;
}

TDuzoBufferInfo TDuzoDataSystem::GetBufferInfo() const {
  TByteReader header(FileBuf, FileSize);
  const std::int32_t size = header.ReadInt32();
  return {size, header.ReadInt32(), FileBuf};
}

void TDuzoDataSystem::OpenFileMap(TDuzoDataConnection* dataCon) {
  TByteReader header(FileBuf, FileSize, 4);
  const std::int32_t number = header.ReadInt32();
  CurrentDataCon = dataCon;
  if (number == 0) return;
  if (number != 1 && number != 2) DamagedResponse();
  // The growth buffer must exist already: the answering side made it.
  AltFileMap = OpenOrCreateMapping(QStringLiteral("REZEZEZIVEALT") + QString::number(number), 0);
  if (AltFileMap->Size() < 8) {
    // CurrentFileMap is still 0 here, so CloseFileMap would not let go of this mapping.
    AltFileMap.reset();
    DamagedResponse();
  }
  CurrentFileMap = std::uint8_t(number);
  FileBuf = static_cast<std::uint8_t*>(MapView(*AltFileMap));
  FileSize = AltFileMap->Size();
  FilePtr = 8;
}

void TDuzoDataSystem::CloseFileMap() {
  if (CurrentFileMap == 0) return;
  CloseMapping(AltFileMap, FileBuf);
  CurrentFileMap = 0;
  FileBuf = NormFileBuf;
  FileSize = NormFileMap->Size();
  // This position lies in the header, so data may be read or written only after ClearBuffer has
  // set it to 8.
  FilePtr = 0;
}

// Arguments are written after this call; CallEvent with event type 0 then picks up the command
// code stored here.
void TDuzoDataSystem::PrepareEvent(int eventType) {
  ClearBuffer();
  WriteInt(eventType);
}

// ---- Connections ----

void TDuzoDataSystem::DataAction(TDuzoDataAction action) {
  if (OnDataAction) OnDataAction(*this, action);
}

int TDuzoDataSystem::ReadConnectInfo(TDuzoDataConnection& dataCon, bool readVisibility) {
  dataCon.Name = ReadStr();
  dataCon.Runtime = ReadBool();
  dataCon.AppHandle = ReadInt();
  // The value is not used but has to be read, or the version would be taken from the wrong place.
  ReadInt();
  dataCon.Connection = nullptr;
  dataCon.Version = ReadInt();
  return readVisibility && dataCon.Version >= 30003 ? ReadInt() : RuntimeEndUser;
}

bool TDuzoDataSystem::IsUnique(const QString& name) const {
  if (!FRTConnectList || !FDTConnectList) return true;
  const QString key = name.toUpper();
  // Runtime entries decide when there are any: one runtime and two other connections of the same
  // name still count as unique. A name in neither list is unique too.
  if (FRTConnectList->count(key) > 0) return FRTConnectList->count(key) == 1;
  return FDTConnectList->count(key) <= 1;
}

void TDuzoDataSystem::UpdateConnections() {
  FRTConnectList = std::make_unique<TConnectList>();
  FDTConnectList = std::make_unique<TConnectList>();
  TEventHandle connect = OpenOrCreateEvent(QStringLiteral("DUZOCONNECT"));
  if (!connect || !GainControl()) return;
  for (;;) {
    // Each round takes one answer; 250 ms of silence end the listing, while an error only starts
    // another round.
    connect->Set();
    const int which = WaitForAnyEvent({CompletedEvent.get(), ErrorEvent.get()}, 250);
    if (which < 0) {
      // A signal left set would reach a connection that begins to wait after the listing.
      connect->Reset();
      break;
    }
    if (which == 1) continue;
    ClearBuffer();
    auto dataCon = std::make_unique<TDuzoDataConnection>();
    const int visibility = ReadConnectInfo(*dataCon, true);
    if (ListAllConnections || visibility == RuntimeEndUser) {
      TConnectList& list = dataCon->Runtime ? *FRTConnectList : *FDTConnectList;
      const QString key = dataCon->Name.toUpper();
      list.emplace(key, std::move(dataCon));
    }
  }
  if (TEventHandle disconnect = OpenOrCreateManualEvent(QStringLiteral("DUZODISCONNECT"))) {
    disconnect->Pulse();
    QThread::yieldCurrentThread();
  }
  ReleaseControl();
}

int TDuzoDataSystem::CommandLimit(int command, const std::array<int, 14>& table) const {
  return command >= 0 && command < int(table.size()) ? table[std::size_t(command)] : table[0];
}

// Called once per unanswered slice; false means that a handler aborted. The small handler runs
// each time, the large one from the threshold on: with a threshold of 20 it starts at the 20th
// slice, with first set to true.
bool TDuzoDataSystem::TimeoutEvents(int counter, int eventType, const QString& connection, bool& smallCalled,
                                    bool& largeCalled) {
  const int limit = CommandLimit(eventType, CommandWaitLimit);
  const auto run = [&](const TTimeoutEvent& event, bool first) {
    TDuzoDataResult result = drContinue;
    do {
      // Any result but continue or abort asks the same handler again; pause lets messages through
      // in between.
      result = drContinue;
      event(*this, counter, limit, eventType, connection, first, result);
      if (result == drPause) ProcessMessages();
    } while (result != drContinue && result != drAbort);
    return result != drAbort;
  };
  if (OnSmallTimeout) {
    smallCalled = true;
    if (!run(OnSmallTimeout, counter == 1)) return false;
  }
  const int threshold = CommandLimit(eventType, LargeTimeoutThreshold);
  if (counter >= threshold && OnLargeTimeout) {
    largeCalled = true;
    if (!run(OnLargeTimeout, counter == threshold)) return false;
  }
  return true;
}

// Tells the handlers that were called that the wait is over: counter 0 for success, -1 for
// failure, limit 0.
void TDuzoDataSystem::ClosingTimeouts(bool success, int eventType, const QString& connection, bool smallCalled,
                                      bool largeCalled) {
  TDuzoDataResult ignored = drContinue;
  const int counter = success ? 0 : -1;
  if (smallCalled && OnSmallTimeout) OnSmallTimeout(*this, counter, 0, eventType, connection, false, ignored);
  if (largeCalled && OnLargeTimeout) OnLargeTimeout(*this, counter, 0, eventType, connection, false, ignored);
}

bool TDuzoDataSystem::OpenDataEvent(const QString& name, TDuzoDataConnection& dataCon) {
  // An in-process connection needs no events: CallEvent sees Connection set and runs the command
  // directly.
  if (TDuzoConnectionEnd* local = FindInProcessConnection ? FindInProcessConnection(name) : nullptr) {
    dataCon.Connection = local;
    DataAction(daOpen);
    dataCon.DataEvent.reset();
    dataCon.Name = name;
    dataCon.Runtime = true;
    dataCon.AppHandle = QCoreApplication::applicationPid();
    dataCon.Version = ConnectionVersion;
    ClearBuffer();
    return true;
  }
  if (FAutoUpdate) {
    UpdateConnections();
    FAutoUpdate = false;
  }
  TEventHandle rtData = OpenOrCreateEvent(QStringLiteral("DUZORTDATA_") + name);
  TEventHandle rtAck = OpenOrCreateEvent(QStringLiteral("DUZORTACK_") + name);
  if (!rtData || !rtAck) return false;
  const auto bind = [&](TEventHandle dataEvent) {
    DataAction(daOpen);
    ClearBuffer();
    // The connection has put its details in the shared buffer, so they are read before anything
    // else is written there. ReadConnectInfo also sets Connection to null, which sends CallEvent
    // down the event path.
    ReadConnectInfo(dataCon, false);
    dataCon.DataEvent = std::move(dataEvent);
  };
  ClearBuffer();
  WriteInt(ConnectCommand);
  rtData->Set();
  QThread::yieldCurrentThread();
  ProcessMessages();
  // The first pair of events gets 100 ms alone; the second is signalled only if it stays silent.
  if (WaitForAnyEvent({rtAck.get(), ErrorEvent.get()}, 100) == 0) {
    bind(rtData);
    ClearBuffer();
    return true;
  }
  TEventHandle dtData = OpenOrCreateEvent(QStringLiteral("DUZODTDATA_") + name);
  TEventHandle dtAck = OpenOrCreateEvent(QStringLiteral("DUZODTACK_") + name);
  if (!dtData || !dtAck) return false;
  // The connect command from above is still in the buffer. From here on both acknowledgements are
  // accepted, so a late answer to the first signal still binds to its own event.
  dtData->Set();
  QThread::yieldCurrentThread();
  bool success = false;
  bool smallCalled = false, largeCalled = false;
  const int limit = CommandLimit(ConnectCommand, CommandWaitLimit);
  for (int i = 1; i <= limit; ++i) {
    ProcessMessages();
    const int which = WaitForAnyEvent({rtAck.get(), dtAck.get(), ErrorEvent.get()}, 100);
    if (which == 0 || which == 1) {
      bind(which == 0 ? rtData : dtData);
      success = true;
      break;
    }
    if (!TimeoutEvents(i, ConnectCommand, name, smallCalled, largeCalled)) break;
  }
  if (!success) dataCon.DataEvent.reset();
  ClearBuffer();
  ClosingTimeouts(success, ConnectCommand, name, smallCalled, largeCalled);
  return success;
}

bool TDuzoDataSystem::CallEvent(int eventType, TDuzoDataConnection& dataCon) {
  CloseFileMap();
  // A buffer number left by the previous answer would otherwise make OpenFileMap switch to a
  // growth buffer for this one.
  qToLittleEndian<std::int32_t>(0, NormFileBuf);
  qToLittleEndian<std::int32_t>(0, NormFileBuf + 4);
  ClearBuffer();
  int command = eventType;
  if (eventType != 0) WriteInt(eventType);
  else command = ReadInt();
  bool success = false;
  if (dataCon.Connection) {
    // In-process connections take commands 1 to 10; others fail without a call.
    success = command >= 1 && command <= 10 && dataCon.Connection->RunCommand(command);
    if (success) OpenFileMap(&dataCon);
  } else {
    if (!dataCon.DataEvent) return false;
    dataCon.DataEvent->Set();
    QThread::yieldCurrentThread();
    bool smallCalled = false, largeCalled = false;
    const int limit = CommandLimit(command, CommandWaitLimit);
    for (int i = 1; i <= limit; ++i) {
      ProcessMessages();
      const int which = WaitForAnyEvent({CompletedEvent.get(), ErrorEvent.get()}, 100);
      if (which == 0) {
        success = true;
        break;
      }
      if (which == 1) break; // the connection's handler failed: no answer is coming
      if (!TimeoutEvents(i, command, dataCon.Name, smallCalled, largeCalled)) break;
    }
    if (success) OpenFileMap(&dataCon);
    ClosingTimeouts(success, command, dataCon.Name, smallCalled, largeCalled);
  }
  // The reader starts behind the header in either buffer; OpenFileMap leaves the position alone
  // when the buffer number is 0.
  FilePtr = 8;
  return success;
}

void TDuzoDataSystem::CloseDataEvent(TDuzoDataConnection& dataCon) {
  CloseFileMap();
  DataAction(daClose);
  // Without its event, a connection in another process fails in CallEvent before any signal is
  // sent.
  dataCon.DataEvent.reset();
}

} // namespace qx
