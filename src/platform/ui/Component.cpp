#include "platform/ui/Component.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

namespace qx {

TComponent::TComponent(TComponent* owner) : OwnerRef(owner) {
  if (OwnerRef) OwnerRef->Owned.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (OwnerRef) OwnerRef->Remove(this);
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

QString TComponent::ClassName() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
  const qsizetype colon = name.lastIndexOf("::");
  return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace qx
