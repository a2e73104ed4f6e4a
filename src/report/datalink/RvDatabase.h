#pragma once
// TDuzoDatabase: the database object of a report project. It names the data link to use,
// holds the credentials, and hands out one open connection per thread (shared by that
// thread's nested requests), with an optional pool of idle connections kept for reuse.

#include "report/datalink/RvDataLink.h"

#include "report/project/RvClass.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qx {

class TDuzoDBAuth : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // Copies the four strings of another TDuzoDBAuth; any other source raises.
  void Assign(const TPublished& source) override;
  void Setup(const QString& datasource, const QString& options, const QString& password, const QString& username);

  QString Datasource() const { return FDatasource; }
  void SetDatasource(const QString& v) { FDatasource = v; }
  QString Options() const { return FOptions; }
  void SetOptions(const QString& v) { FOptions = v; }
  QString Password() const { return FPassword; }
  void SetPassword(const QString& v) { FPassword = v; }
  QString Username() const { return FUsername; }
  void SetUsername(const QString& v) { FUsername = v; }

private:
  QString FDatasource;
  QString FOptions;
  QString FPassword;
  QString FUsername;
};

struct TLinkInfo {
  TDataConnection* Link = nullptr; // owned by the database
  std::thread::id ThreadID;
  int UseCount = 0;
};

class TDuzoDatabase : public TDuzoDataObject {
public:
  explicit TDuzoDatabase(TComponent* owner);
  ~TDuzoDatabase() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsMasterShared() const override { return true; }

  // The calling thread's connection: the one it holds already, else an idle pooled one,
  // else a new one opened with the run credentials.
  TDataConnection* GetLink();
  // Ends one use of the connection; after the last, it goes back to the pool while the
  // pool has room, else it is closed.
  void ReleaseLink(TDataConnection* link);
  // Fills the pool with LinkPoolSize open connections.
  void InitPool();
  // The last entry holding the link, or that the calling thread holds; null when none.
  // The entry stays valid while its thread's uses are unbalanced.
  const TLinkInfo* FindLink(const TDataConnection* link) const;
  const TLinkInfo* FindLinkForThread() const;
  // Idle connections in the pool; nullopt while there is no pool.
  std::optional<int> PoolCount() const;

  TDuzoDBAuth* AuthDesign() const { return FAuthDesign.get(); }
  void SetAuthDesign(TDuzoDBAuth* value) { AssignAuth(*FAuthDesign, value); }
  TDuzoDBAuth* AuthRun() const { return FAuthRun.get(); }
  void SetAuthRun(TDuzoDBAuth* value) { AssignAuth(*FAuthRun, value); }
  int LinkPoolSize() const { return FLinkPoolSize; }
  void SetLinkPoolSize(int value) { FLinkPoolSize = value; }
  QString LinkType() const { return FLinkType; }
  void SetLinkType(const QString& value) { FLinkType = value; }

private:
  static void AssignAuth(TDuzoDBAuth& dest, const TDuzoDBAuth* source);
  std::unique_ptr<TDataConnection> CreateLink() const;
  std::vector<std::unique_ptr<TLinkInfo>>::const_iterator FindEntry(const TDataConnection* link) const;
  std::vector<std::unique_ptr<TLinkInfo>>::const_iterator FindEntry(std::thread::id thread) const;
  void ReleaseLinkLocked(TDataConnection* link);

  std::unique_ptr<TDuzoDBAuth> FAuthDesign;
  std::unique_ptr<TDuzoDBAuth> FAuthRun;
  int FLinkPoolSize = 0;
  QString FLinkType;

  mutable std::mutex FLock; // guards the entries, the connections in use and the pool
  std::vector<std::unique_ptr<TLinkInfo>> FLinkList;
  std::vector<std::unique_ptr<TDataConnection>> FInUse;
  std::optional<std::vector<std::unique_ptr<TDataConnection>>> FLinkPool;
};

// Registers the database class (group "RVCL").
void RegisterDatabaseClasses();

} // namespace qx
