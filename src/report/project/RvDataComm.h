#pragma once
// The report side of the data communication channel (TDuzoDataSystem): one shared buffer,
// a controller mutex and named events through which a report pulls rows from a data
// connection of this or another process. A peer process is input: every offset and length
// read from the buffer is checked, and nothing is written beyond the buffer's end.

#include "report/engine/RpDefine.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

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
// Reads a string from the size bytes at data, preferring the UTF-16 block; the bytes it
// took go to used. False when the string runs beyond the bytes.
bool DecodeChannelString(const std::uint8_t* data, std::size_t size, QString& text, std::size_t& used);

inline constexpr int ConnectionVersion = 30000;
inline constexpr std::size_t DataBufferSize = 65536;
inline constexpr std::array<int, 14> CommandWaitLimit{600, 600, 600, 600, 600, 600, 600,
                                                       600, 600, 600, 600, 600, 600, 600};
inline constexpr std::array<int, 14> LargeTimeoutThreshold{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
extern bool ListAllConnections;

class TDuzoDataSystem {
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

  // Values at the current place; a read beyond the buffer raises EReportPrinter, and so
  // does a write that would not fit.
  QString ReadStr();
  std::int32_t ReadInt();
  bool ReadBool();
  double ReadFloat();
  std::int64_t ReadCurr();
  double ReadDateTime();
  void ReadBuf(void* buffer, std::size_t length);
  QByteArray ReadBlock(std::size_t length);
  void WriteStr(const QString& value);
  void WriteInt(std::int32_t value);
  void WriteInt64(std::int64_t value);
  void WriteBool(bool value);
  void WriteFloat(double value);
  void WriteCurr(std::int64_t value);
  void WriteDateTime(double value);
  void WriteBuf(const void* buffer, std::size_t length);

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
  const std::uint8_t* Take(std::size_t count);
  std::uint8_t* Room(std::size_t count);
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
