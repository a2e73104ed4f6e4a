#pragma once
// A component's record written by the project filer into memory, and read back.

#include "report/project/RvClass.h"

#include <QByteArray>

namespace qx::test {

// The component's record with its children.
QByteArray WriteTree(TDuzoComponent& root);
// Reads a record into the object and reports how many bytes were left unread.
qint64 ReadTree(const QByteArray& data, TDuzoComponent& into);

} // namespace qx::test
