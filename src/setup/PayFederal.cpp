#include "setup/PayFederal.h"

#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "platform/sys/Exception.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace qx {
namespace {

[[noreturn]] void RaiseFileError(const QString& action, const QFileDevice& file) {
  throw EInOutError("Unable to " + action + " " + file.fileName() + ": " + file.errorString());
}

} // namespace

void TFrmFederal::LoadFromFile() {
  if (!QFile::exists(FederalFileName)) {
    std::memset(&FederalRec, 0, sizeof FederalRec);
    QSaveFile created(FederalFileName);
    if (!created.open(QIODevice::WriteOnly)) RaiseFileError("create", created);
    if (created.write(reinterpret_cast<const char*>(&FederalRec), sizeof FederalRec) != qint64(sizeof FederalRec) ||
        !created.commit())
      RaiseFileError("write", created);
  }
  QFile file(FederalFileName);
  if (!file.open(QIODevice::ReadOnly)) RaiseFileError("open", file);
  FederalTaxData record;
  if (file.read(reinterpret_cast<char*>(&record), sizeof record) != qint64(sizeof record))
    throw EInOutError("The federal table " + FederalFileName + " is shorter than one record.");
  FederalRec = record;
}

} // namespace qx
