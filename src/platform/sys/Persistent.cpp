/*
 * Assignment is settled by double dispatch: the target's Assign hands over to the source's
 * AssignTo, and when neither class overrides its half, the call ends in an exception that names
 * both run-time classes.
 */
#include "platform/sys/Persistent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace qx {

QString ClassNameOf(const std::type_info& type) {
  int status = 0;
  const char* mangled = type.name();
  // __cxa_demangle allocates the text with malloc, so it must be released with free, not delete.
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         std::free);
  const QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
  const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
  return colon >= 0 ? name.mid(colon + 2) : name;
}

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

QString TPersistent::ClassName() const { return ClassNameOf(typeid(*this)); }

} // namespace qx
