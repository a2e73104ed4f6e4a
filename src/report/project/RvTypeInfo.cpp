/*
 * Answers questions about published objects and their classes at run time. Objects enter a
 * process-wide live set when constructed and leave it when destroyed, so that an address can be
 * checked before use. Class tables are linked through Parent, and both inheritance tests and
 * property lookups walk that chain. The merged property lists are cached per class under a mutex,
 * while the registry maps upper-case names to class tables it does not own.
 */
#include "report/project/RvTypeInfo.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "report/engine/composer/RpDefine.h"

#include "platform/sys/Exception.h"
#include "platform/sys/LiveObjects.h"

namespace qx {

namespace {

TLiveObjects& LivePublished() {
  static TLiveObjects live;
  return live;
}

// The lists AllProperties built, by class. It outlives every class (the classes are
// statics that may go after it), so it is never freed.
struct TAllPropertiesTable {
  std::mutex Lock;
  std::unordered_map<const TDuzoClassInfo*, std::vector<const TPropInfo*>> Lists;
};

TAllPropertiesTable& AllPropertiesTable() {
  static auto* table = new TAllPropertiesTable;
  return *table;
}

} // namespace

TPublished::TPublished() { LivePublished().Add(this); }

TPublished::~TPublished() {
  // The derived parts are already destroyed here, so the holder may use the pointer only to
  // identify the object and must not call ClassInfo on it.
  if (PendingRefs) PendingRefs->ForgetForwardRefs(this);
  LivePublished().Remove(this);
}

TPublished* LivePublishedAt(std::uintptr_t address) {
  return LivePublished().Contains(address) ? reinterpret_cast<TPublished*>(address) : nullptr;
}

void TPublished::DefineProperties(TDuzoFiler&) {}

void TPublished::Assign(const TPublished& source) {
  throw EConvertError(
      Trans(QStringLiteral("Cannot assign a %1 to a %2.")).arg(source.ClassInfo().Name, ClassInfo().Name));
}

bool TPublished::InheritsFrom(const TDuzoClassInfo& info) const { return ClassInfo().InheritsFrom(info); }

bool TDuzoClassInfo::InheritsFrom(const TDuzoClassInfo& other) const {
  for (const TDuzoClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

TDuzoClassInfo::~TDuzoClassInfo() {
  TAllPropertiesTable& table = AllPropertiesTable();
  const std::lock_guard<std::mutex> guard(table.Lock);
  table.Lists.erase(this);
}

const std::vector<const TPropInfo*>& TDuzoClassInfo::AllProperties() const {
  TAllPropertiesTable& table = AllPropertiesTable();
  {
    const std::lock_guard<std::mutex> guard(table.Lock);
    if (const auto it = table.Lists.find(this); it != table.Lists.end()) return it->second;
  }
  // The lock is released before this call because the parent takes the same non-recursive mutex;
  // holding it across the recursion would deadlock.
  std::vector<const TPropInfo*> all = Parent ? Parent->AllProperties() : std::vector<const TPropInfo*>{};
  for (const TPropInfo& p : Properties) {
    // A property a class declares again (to change its default or stored rule) takes the
    // ancestor's place instead of being listed, and stored, twice.
    const auto same = std::find_if(all.begin(), all.end(), [&p](const TPropInfo* ancestor) {
      return ancestor->Name.compare(p.Name, Qt::CaseInsensitive) == 0;
    });
    if (same != all.end()) *same = &p;
    else all.push_back(&p);
  }
  // The returned reference stays valid when other classes are added, since a rehash does not move
  // the map's elements. It ends when this class's destructor erases the entry.
  const std::lock_guard<std::mutex> guard(table.Lock);
  // Another thread may have built it meanwhile: the first list stays.
  return table.Lists.try_emplace(this, std::move(all)).first->second;
}

// The search starts at the class itself, so a redeclared property hides the ancestor's entry, in
// agreement with AllProperties.
const TPropInfo* TDuzoClassInfo::FindProperty(const QString& name) const {
  for (const TDuzoClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

// Names and aliases share one map, so a later entry under the same upper-case name replaces the
// earlier one.
void TDuzoClassRegistry::Register(const TDuzoClassInfo& info) { Classes[info.Name.toUpper()] = &info; }

void TDuzoClassRegistry::RegisterAlias(const QString& alias, const TDuzoClassInfo& info) {
  Classes[alias.toUpper()] = &info;
}

const TDuzoClassInfo* TDuzoClassRegistry::Find(const QString& name) const {
  const auto it = Classes.find(name.toUpper());
  return it == Classes.end() ? nullptr : it->second;
}

TDuzoClassRegistry& DuzoClassRegistry() {
  static TDuzoClassRegistry registry;
  return registry;
}

} // namespace qx
