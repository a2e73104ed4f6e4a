#pragma once
// Component records through the project filer, in memory, for tests of the filer and of
// every component class that must come back from a project file.

#include "report/project/RvClass.h"
#include "report/project/RvFiler.h"

#include <QBuffer>
#include <QByteArray>

namespace qx::test {

// The record of the component, with its children, as the writer stores it.
inline QByteArray WriteTree(TDuzoComponent& root) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TStreamHelper helper(buffer);
  TDuzoWriter writer(helper);
  writer.WriteComponent(root, true);
  return buffer.data();
}

// Reads a record into the object and answers how many bytes were left unread.
inline qint64 ReadTree(const QByteArray& data, TDuzoComponent& into) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  TStreamHelper helper(buffer);
  TDuzoReader reader(helper);
  reader.ReadIntoComponent(into);
  return helper.Remaining();
}

} // namespace qx::test
