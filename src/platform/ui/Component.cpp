/*
 * Ties components into ownership lists and a registry of live addresses. Construction enters a
 * component in both, and destruction removes it from both after deleting what it owns.
 */
#include "platform/ui/Component.h"
#include "platform/ui/LiveComponents.h"
#include "platform/ui/OwnedList.h"

#include "platform/sys/LiveObjects.h"
#include "platform/sys/Persistent.h"

#include <typeinfo>

namespace qx {

namespace {

TLiveObjects& LiveComponents() {
  static TLiveObjects live;
  return live;
}

} // namespace

TComponent::TComponent(TComponent* owner) : OwnerRef(owner) {
  LiveComponents().Add(this);
  if (OwnerRef) OwnerRef->Owned.push_back(this);
}

TComponent::~TComponent() {
  // Must come first: each owned component's destructor calls Remove on this one, which still needs
  // its list.
  DestroyComponents();
  if (OwnerRef) OwnerRef->Remove(this);
  LiveComponents().Remove(this);
}

TComponent* LiveComponentAt(std::uintptr_t address) {
  // The address is looked up as a number and becomes a pointer only if registered, so a stale one
  // is never dereferenced here.
  return LiveComponents().Contains(address) ? reinterpret_cast<TComponent*>(address) : nullptr;
}

void TComponent::DestroyComponents() {
  while (!Owned.empty()) delete Owned.back(); // each destructor removes itself
}

void TComponent::Remove(TComponent* c) { EraseFromBack(Owned, c); }

TComponent* TComponent::FindComponent(const QString& name) const {
  for (TComponent* c : Owned)
    if (c->NameText.compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

QString TComponent::ClassName() const { return ClassNameOf(typeid(*this)); }

} // namespace qx
