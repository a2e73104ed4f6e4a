#pragma once
// TPersistent: an object whose contents another object of a fitting class can take over
// with Assign. A class that cannot take the source's contents raises the platform's
// assign error, "Cannot assign a TX to a TY".

#include "platform/sys/Exception.h"

#include <QString>

#include <typeinfo>

namespace qx {

// The class name of a type without its namespace ("TIntegerList").
QString ClassNameOf(const std::type_info& type);

class TPersistent {
public:
  virtual ~TPersistent() = default;
  // Copies source's contents; the default lets the source try (AssignTo).
  virtual void Assign(const TPersistent& source);
  QString ClassName() const;

protected:
  // Copies this object's contents into dest; the default raises the assign error.
  virtual void AssignTo(TPersistent& dest) const;
};

} // namespace qx
