#include "platform/ui/Component.h"
#include "platform/ui/LiveComponents.h"

#include "platform/sys/Persistent.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace qx {

namespace {

struct TLiveComponents {
  std::mutex Lock;
  std::unordered_set<const TComponent*> Set;
};

TLiveComponents& LiveComponents() {
  static TLiveComponents live;
  return live;
}

} // namespace

TComponent::TComponent(TComponent* owner) : OwnerRef(owner) {
  {
    TLiveComponents& live = LiveComponents();
    const std::lock_guard guard(live.Lock);
    live.Set.insert(this);
  }
  if (OwnerRef) OwnerRef->Owned.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (OwnerRef) OwnerRef->Remove(this);
  TLiveComponents& live = LiveComponents();
  const std::lock_guard guard(live.Lock);
  live.Set.erase(this);
}

TComponent* LiveComponentAt(std::uintptr_t address) {
  TLiveComponents& live = LiveComponents();
  const std::lock_guard guard(live.Lock);
  const auto it = live.Set.find(reinterpret_cast<const TComponent*>(address));
  return it == live.Set.end() ? nullptr : const_cast<TComponent*>(*it);
}

void TComponent::DestroyComponents() {
  while (!Owned.empty()) delete Owned.back(); // each destructor removes itself
}

void TComponent::Remove(TComponent* c) { Owned.erase(std::remove(Owned.begin(), Owned.end(), c), Owned.end()); }

TComponent* TComponent::FindComponent(const QString& name) const {
  for (TComponent* c : Owned)
    if (c->NameText.compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

QString TComponent::ClassName() const { return ClassNameOf(typeid(*this)); }

} // namespace qx
