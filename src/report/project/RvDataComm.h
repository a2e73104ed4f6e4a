#pragma once
// The report side of the data communication channel (TDuzoDataSystem): one shared buffer,
// a controller mutex and named events through which a report pulls rows from a data
// connection of this or another process. A peer process is input: every offset and length
// read from the buffer is checked, and nothing is written beyond the buffer's end.

#include "report/engine/composer/RpDefine.h"

#include "platform/sys/ByteReader.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

namespace qx {

class TDuzoBaseDataView;
class TDuzoDataSystem;

enum TDuzoDataResult : std::uint8_t { drContinue, drAbort, drPause };
enum TDuzoDataAction : std::uint8_t { daOpen, daClose };

using TTimeoutEvent = std::function<void(TDuzoDataSystem& system, int counter, int timeout, int eventType,
                                         const QString& connection, bool first, TDuzoDataResult& result)>;
using TDataActionEvent = std::function<void(TDuzoDataSystem& system, TDuzoDataAction action)>;

struct TDuzoBufferInfo {
  std::int32_t Size = 0;
  std::int32_t FileMap = 0;
  const std::uint8_t* FileBuf = nullptr;
};

// A connection of this process, answering commands in place in the shared buffer.
class TDuzoConnectionEnd {
public:
  virtual ~TDuzoConnectionEnd() = default;
  // Runs the command (1 to 10) whose request is in the buffer; false for any other.
  virtual bool RunCommand(int command) = 0;
};
// Finds a connection of this process by name (ignoring case); empty unless one is installed.
extern std::function<TDuzoConnectionEnd*(const QString& name)> FindInProcessConnection;

class TDuzoDataConnection {
public:
  int Tag = 0;
  QString Name;
  bool Runtime = false;
  std::int64_t AppHandle = 0;
  TDuzoConnectionEnd* Connection = nullptr;
  std::shared_ptr<TNamedEvent> DataEvent;
  int Version = 0;
  TDuzoBaseDataView* DataView = nullptr;
  void Assign(const TDuzoDataConnection& source);
};

// The wire name of a column type ("dtString" ...), and the type of a wire name.
QString DataTypeName(TRPDataType type);
std::optional<TRPDataType> DataTypeFromName(const QString& name);

// A string as the channel carries it: a UTF-16 block, an ANSI block, then the end tag.
QByteArray EncodeChannelString(const QString& value);
// Reads a string at the reader's place, preferring the UTF-16 block; the place moves past
// the end tag. A string that runs beyond the bytes raises EShortRead.
QString DecodeChannelString(TByteReader& in);

// The values the channel carries, written and read at the current place of an end's buffer:
// integers and currency little-endian, floats as their IEEE bits little-endian, booleans as
// one byte, strings as EncodeChannelString makes them. Each end supplies Room(n), the place
// of n more bytes to write, moving the place on and raising where the buffer has too few;
// Input(), a reader of its buffer at the place, and ReadUpTo(p), which moves the place to p
// after a read; and ShortRead(), which raises the end's error for a read beyond the buffer.
template <class End> class TChannelValues {
public:
  void WriteInt(std::int32_t value) { qToLittleEndian(value, self().Room(4)); }
  void WriteInt64(std::int64_t value) { qToLittleEndian(value, self().Room(8)); }
  void WriteBool(bool value) { *self().Room(1) = value ? 1 : 0; }
  void WriteCurr(std::int64_t value) { WriteInt64(value); }
  void WriteFloat(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    qToLittleEndian(bits, self().Room(8));
  }
  void WriteDateTime(double value) { WriteFloat(value); }
  void WriteBuf(const void* buffer, std::size_t length) {
    if (length) std::memcpy(self().Room(length), buffer, length);
  }
  // The whole string is measured first, so a string that does not fit writes nothing.
  void WriteStr(const QString& value) {
    const QByteArray encoded = EncodeChannelString(value);
    WriteBuf(encoded.constData(), std::size_t(encoded.size()));
  }

  std::int32_t ReadInt() {
    return Reading([](TByteReader& in) { return in.ReadInt32(); });
  }
  std::int64_t ReadInt64() {
    return Reading([](TByteReader& in) { return in.ReadInt64(); });
  }
  bool ReadBool() {
    return Reading([](TByteReader& in) { return in.ReadBool(); });
  }
  std::int64_t ReadCurr() { return ReadInt64(); }
  double ReadFloat() {
    return Reading([](TByteReader& in) { return in.ReadDouble(); });
  }
  double ReadDateTime() { return ReadFloat(); }
  void ReadBuf(void* buffer, std::size_t length) {
    Reading([&](TByteReader& in) { in.ReadInto(buffer, length); });
  }
  // Checked before anything is allocated: the length comes from the peer.
  QByteArray ReadBlock(std::size_t length) {
    return Reading([&](TByteReader& in) { return in.ReadBlock(length); });
  }
  QString ReadStr() {
    return Reading([](TByteReader& in) { return DecodeChannelString(in); });
  }

private:
  End& self() { return static_cast<End&>(*this); }
  // One read at the place: the place moves past what it took, or stays when it would pass
  // the buffer's end, which raises the end's error.
  template <class Read> auto Reading(Read read) {
    try {
      TByteReader in = self().Input();
      if constexpr (std::is_void_v<decltype(read(in))>) {
        read(in);
        self().ReadUpTo(in.Position());
      } else {
        auto value = read(in);
        self().ReadUpTo(in.Position());
        return value;
      }
    } catch (const EShortRead&) {
      self().ShortRead();
    }
  }
};

inline constexpr int ConnectionVersion = 30000;
inline constexpr std::size_t DataBufferSize = 65536;
inline constexpr std::array<int, 14> CommandWaitLimit{600, 600, 600, 600, 600, 600, 600,
                                                       600, 600, 600, 600, 600, 600, 600};
inline constexpr std::array<int, 14> LargeTimeoutThreshold{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
extern bool ListAllConnections;

class TDuzoDataSystem : public TChannelValues<TDuzoDataSystem> {
public:
  TDuzoDataSystem();
  ~TDuzoDataSystem();
  TDuzoDataSystem(const TDuzoDataSystem&) = delete;
  TDuzoDataSystem& operator=(const TDuzoDataSystem&) = delete;

  // The controller lock across processes; gains nest within the process. GainControl
  // waits 5 s at a time with a Retry/Cancel box between waits; false after Cancel.
  bool GainControl();
  void ReleaseControl();
  int ControlCount() const { return FControlCount; }

  using TConnectList = std::multimap<QString, std::unique_ptr<TDuzoDataConnection>>; // by upper-case name
  bool IsUnique(const QString& name) const;
  void UpdateConnections();
  const TConnectList* RTConnectList() const { return FRTConnectList.get(); }
  const TConnectList* DTConnectList() const { return FDTConnectList.get(); }

  bool OpenDataEvent(const QString& name, TDuzoDataConnection& dataCon);
  bool CallEvent(int eventType, TDuzoDataConnection& dataCon);
  void CloseDataEvent(TDuzoDataConnection& dataCon);
  void PrepareEvent(int eventType);

  void ClearBuffer();
  TDuzoBufferInfo GetBufferInfo() const;
  void OpenFileMap(TDuzoDataConnection* dataCon);
  void CloseFileMap();
  // The offset of the next read or write in the buffer in use.
  std::size_t FilePos() const { return FilePtr; }

  bool AutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool value) { FAutoUpdate = value; }
  TTimeoutEvent OnSmallTimeout;
  TTimeoutEvent OnLargeTimeout;
  TDataActionEvent OnDataAction;

private:
  // Runs the time-out events for one wait that did not complete; false on drAbort.
  bool TimeoutEvents(int counter, int eventType, const QString& connection, bool& smallCalled, bool& largeCalled);
  void ClosingTimeouts(bool success, int eventType, const QString& connection, bool smallCalled, bool largeCalled);
  // Reads a connection's announcement; answers its visibility (end user when not read).
  int ReadConnectInfo(TDuzoDataConnection& dataCon, bool readVisibility);
  void DataAction(TDuzoDataAction action);
  // The channel's values (TChannelValues): a read beyond the buffer raises EReportPrinter,
  // and so does a write that would not fit.
  friend class TChannelValues<TDuzoDataSystem>;
  std::uint8_t* Room(std::size_t count);
  TByteReader Input() const { return TByteReader(FileBuf, FileSize, FilePtr); }
  void ReadUpTo(std::size_t position) { FilePtr = position; }
  [[noreturn]] void ShortRead() const;
  int CommandLimit(int command, const std::array<int, 14>& table) const;

  int FControlCount = 0;
  TMappingHandle NormFileMap;
  std::uint8_t* NormFileBuf = nullptr;
  TMappingHandle AltFileMap;
  std::uint8_t* FileBuf = nullptr;
  std::size_t FileSize = 0;
  std::size_t FilePtr = 0;
  std::uint8_t CurrentFileMap = 0;
  TDuzoDataConnection* CurrentDataCon = nullptr;
  TMutexHandle ControllerMutex;
  TEventHandle CompletedEvent;
  TEventHandle ErrorEvent;
  std::unique_ptr<TConnectList> FRTConnectList;
  std::unique_ptr<TConnectList> FDTConnectList;
  bool FAutoUpdate = false;
};

// The process's data system; null until the first project component creates it.
extern TDuzoDataSystem* GlobalDataSystem;
void CreateGlobalDataSystem();
void FreeGlobalDataSystem();

} // namespace qx
