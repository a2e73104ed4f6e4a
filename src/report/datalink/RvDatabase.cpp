/*
 * Hands report code one database connection per thread and counts its nested uses. GetLink looks
 * for the calling thread's entry, then an idle pooled connection, then opens a new one through
 * CreateLink; ReleaseLink undoes one use and, at the last, pools or destroys the connection.
 * FInUse owns the connections handed out while FLinkList holds the matching thread and count, so
 * both lists change together under FLock. InitPool has to run before any connection is kept for
 * reuse, because without a pool a released one is destroyed.
 */
#include "report/datalink/RvDatabase.h"

#include "report/engine/composer/RpDefine.h"

#include <algorithm>

namespace qx {

namespace {
using K = TTypeKindInfo;
} // namespace

// ---- Credentials ----

const TDuzoClassInfo& TDuzoDBAuth::StaticClass() {
  using C = TDuzoDBAuth;
  // Built once, on the first call, and shared afterwards. The factory ignores its owner argument,
  // because credentials belong to the object that holds them and not to a component tree.
  static const TDuzoClassInfo info{"TDuzoDBAuth",
                                   nullptr,
                                   {prop::Make("Datasource", K::UnicodeString, &C::Datasource, &C::SetDatasource),
                                    prop::Make("Options", K::UnicodeString, &C::Options, &C::SetOptions),
                                    prop::Make("Password", K::UnicodeString, &C::Password, &C::SetPassword),
                                    prop::Make("Username", K::UnicodeString, &C::Username, &C::SetUsername)},
                                   [](TComponent*) -> TPublished* { return new TDuzoDBAuth; }};
  return info;
}

void TDuzoDBAuth::Assign(const TPublished& source) {
  const auto* auth = dynamic_cast<const TDuzoDBAuth*>(&source);
  if (!auth) {
    TPublished::Assign(source);
    return;
  }
  // All four arguments are strings, so a swapped pair would still compile; the order is
  // datasource, options, password, username.
  Setup(auth->FDatasource, auth->FOptions, auth->FPassword, auth->FUsername);
}

void TDuzoDBAuth::Setup(const QString& datasource, const QString& options, const QString& password,
                        const QString& username) {
  FDatasource = datasource;
  FOptions = options;
  FPassword = password;
  FUsername = username;
}

// ---- The database ----

const TDuzoClassInfo& TDuzoDatabase::StaticClass() {
  using C = TDuzoDatabase;
  // The two credential properties also pass the class function of TDuzoDBAuth, which describes the
  // nested object; the plain properties need no such argument.
  static const TDuzoClassInfo info{
      "TDuzoDatabase", &TDuzoDataObject::StaticClass(),
      {prop::Make("AuthDesign", K::Class, &C::AuthDesign, &C::SetAuthDesign, std::nullopt, nullptr,
                  &TDuzoDBAuth::StaticClass),
       prop::Make("AuthRun", K::Class, &C::AuthRun, &C::SetAuthRun, std::nullopt, nullptr, &TDuzoDBAuth::StaticClass),
       prop::Make("LinkPoolSize", K::Integer, &C::LinkPoolSize, &C::SetLinkPoolSize),
       prop::Make("LinkType", K::UnicodeString, &C::LinkType, &C::SetLinkType)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDatabase(owner); }};
  return info;
}

TDuzoDatabase::TDuzoDatabase(TComponent* owner)
    : TDuzoDataObject(owner), FAuthDesign(std::make_unique<TDuzoDBAuth>()), FAuthRun(std::make_unique<TDuzoDBAuth>()) {}

// Empties the entry list from the back, whatever counts are still open, so a pointer obtained from
// GetLink is dead after this. Released connections may land in the pool first, which is why the
// pool is reset last.
TDuzoDatabase::~TDuzoDatabase() {
  const std::lock_guard lock(FLock);
  while (!FLinkList.empty()) {
    TLinkInfo& entry = *FLinkList.back();
    // With the count at 1, the decrement in ReleaseLinkLocked reaches 0 and the entry is removed;
    // a higher count would leave it in place and the loop would never end.
    entry.UseCount = 1; // the last use of every entry ends now
    ReleaseLinkLocked(entry.Link);
  }
  FLinkPool.reset();
}

// Copies the strings and keeps no pointer to the source, so the caller still owns it. A null
// source clears the credentials instead of being refused.
void TDuzoDatabase::AssignAuth(TDuzoDBAuth& dest, const TDuzoDBAuth* source) {
  if (source) dest.Assign(*source);
  else dest.Setup({}, {}, {}, {});
}

std::vector<std::unique_ptr<TLinkInfo>>::const_iterator TDuzoDatabase::FindEntry(const TDataConnection* link) const {
  const auto found = std::find_if(FLinkList.rbegin(), FLinkList.rend(), [&](const auto& e) { return e->Link == link; });
  // The base of a reverse iterator lies one past its element: for a match at index 1 of 3, base is
  // index 2 and prev steps back to 1. No match becomes the ordinary end. Callers must hold FLock.
  return found == FLinkList.rend() ? FLinkList.end() : std::prev(found.base());
}

std::vector<std::unique_ptr<TLinkInfo>>::const_iterator TDuzoDatabase::FindEntry(std::thread::id thread) const {
  const auto found =
      std::find_if(FLinkList.rbegin(), FLinkList.rend(), [&](const auto& e) { return e->ThreadID == thread; });
  return found == FLinkList.rend() ? FLinkList.end() : std::prev(found.base());
}

const TLinkInfo* TDuzoDatabase::FindLink(const TDataConnection* link) const {
  const std::lock_guard lock(FLock);
  const auto it = FindEntry(link);
  return it == FLinkList.end() ? nullptr : it->get();
}

const TLinkInfo* TDuzoDatabase::FindLinkForThread() const {
  const std::lock_guard lock(FLock);
  const auto it = FindEntry(std::this_thread::get_id());
  return it == FLinkList.end() ? nullptr : it->get();
}

std::optional<int> TDuzoDatabase::PoolCount() const {
  const std::lock_guard lock(FLock);
  // An existing but drained pool answers 0, which differs from nullopt for no pool.
  return FLinkPool ? std::optional<int>(int(FLinkPool->size())) : std::nullopt;
}

// Takes no lock itself: GetLink and InitPool call it with FLock held, and locking that
// non-recursive mutex again would be an error. Other threads therefore wait while a connection
// opens.
std::unique_ptr<TDataConnection> TDuzoDatabase::CreateLink() const {
  if (!GlobalDataLinks || GlobalDataLinks->Count() == 0) {
    // The replacement name serves the message only; the lookup below still uses FLinkType
    // unchanged.
    const QString name = FLinkType == QLatin1String("IBX") ? QStringLiteral("Interbase") : FLinkType;
    throw EDataLinkError(Trans(QStringLiteral("No DataLink drivers have been loaded.  Use the DataLink") + name +
                               QStringLiteral(".RVD driver file for the Duzo server/IDE or include the unit RvDL") +
                               name + QStringLiteral(" for applications.")));
  }
  std::unique_ptr<TDataConnection> connection = GlobalDataLinks->CreateConnection(FLinkType);
  // A designer would use the design-time credentials; this program has none.
  connection->DataSource = FAuthRun->Datasource();
  connection->UserName = FAuthRun->Username();
  connection->Password = FAuthRun->Password();
  connection->Options = FAuthRun->Options();
  // The credentials must be in place before this call, since opening uses them.
  connection->Open();
  return connection;
}

TDataConnection* TDuzoDatabase::GetLink() {
  const std::lock_guard lock(FLock);
  auto it = FindEntry(std::this_thread::get_id());
  if (it == FLinkList.end()) {
    std::unique_ptr<TDataConnection> connection;
    if (FLinkPool && !FLinkPool->empty()) {
      // Taken from the front while releases append at the back, so the connection idle longest is
      // reused first.
      connection = std::move(FLinkPool->front());
      FLinkPool->erase(FLinkPool->begin());
    } else {
      connection = CreateLink();
    }
    auto entry = std::make_unique<TLinkInfo>();
    // The raw pointer is taken before ownership moves to FInUse; afterwards the local pointer is
    // null.
    entry->Link = connection.get();
    entry->ThreadID = std::this_thread::get_id();
    FInUse.push_back(std::move(connection));
    FLinkList.push_back(std::move(entry));
    it = std::prev(FLinkList.cend());
  }
  // Counts new and repeated requests alike: three nested calls on one thread give 3, and only the
  // third release frees the connection.
  ++(*it)->UseCount;
  return (*it)->Link;
}

void TDuzoDatabase::ReleaseLink(TDataConnection* link) {
  const std::lock_guard lock(FLock);
  ReleaseLinkLocked(link);
}

void TDuzoDatabase::ReleaseLinkLocked(TDataConnection* link) {
  const auto it = FindEntry(link);
  // An unknown or already fully released link is ignored.
  if (it == FLinkList.end()) return;
  if (--(*it)->UseCount > 0) return;
  const auto owned = std::find_if(FInUse.begin(), FInUse.end(), [&](const auto& c) { return c.get() == link; });
  std::unique_ptr<TDataConnection> connection = std::move(*owned);
  FInUse.erase(owned);
  // With room for 2 and 2 idle already, the connection stays in the local pointer and is destroyed
  // on return. A pool size of 0 keeps nothing.
  if (FLinkPool && int(FLinkPool->size()) < FLinkPoolSize) FLinkPool->push_back(std::move(connection));
  FLinkList.erase(it);
}

void TDuzoDatabase::InitPool() {
  const std::lock_guard lock(FLock);
  // Replaces an earlier pool, destroying its idle connections; those in use are unaffected. If
  // CreateLink throws midway, the ones already added stay.
  FLinkPool.emplace();
  for (int i = 0; i < FLinkPoolSize; ++i) FLinkPool->push_back(CreateLink());
}

void RegisterDatabaseClasses() {
  RegisterComponentClasses(QString(), {&TDuzoDatabase::StaticClass()});
  RegisterDataObjectClass(Trans(QStringLiteral("Database Connection")), TDuzoDatabase::StaticClass());
  RegisterClassModules(QStringLiteral("RvData"), {&TDuzoDatabase::StaticClass()});
}

namespace {
// The comma expression exists for its side effect: initializing this constant at program start
// queues the registration function.
const bool DatabaseQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDatabaseClasses), true);
} // namespace

} // namespace qx
