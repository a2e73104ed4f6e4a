/*
 * Runs the project writer and reader over in-memory buffers, so that the bytes WriteTree returns
 * can go straight to ReadTree, which fills an object the caller has already created.
 */
#include "FilerStreams.h"

#include "report/project/RvFiler.h"

#include <QBuffer>

namespace qx::test {

QByteArray WriteTree(TDuzoComponent& root) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TStreamHelper helper(buffer);
  TDuzoWriter writer(helper);
  writer.WriteComponent(root, true);
  return buffer.data();
}

qint64 ReadTree(const QByteArray& data, TDuzoComponent& into) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  TStreamHelper helper(buffer);
  TDuzoReader reader(helper);
  reader.ReadIntoComponent(into);
  return helper.Remaining();
}

} // namespace qx::test
