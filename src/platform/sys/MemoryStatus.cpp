/*
 * Turns the text of the kernel's memory file into byte counts and a load percentage. Finding and
 * reading the file is kept apart from parsing it, so the parser works on any text.
 */
#include "platform/sys/MemoryStatus.h"

#include <QFile>
#include <QList>

#include <optional>

namespace qx {

TMemoryStatus ParseMemInfo(const QByteArray& text) {
  std::optional<std::uint64_t> total, available, free;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    bool ok = false;
    const std::uint64_t kb = fields[1].toULongLong(&ok);
    if (!ok) continue;
    if (fields[0] == "MemTotal:") total = kb;
    else if (fields[0] == "MemAvailable:") available = kb;
    else if (fields[0] == "MemFree:") free = kb;
  }
  TMemoryStatus status;
  // Without a total everything stays 0, which also keeps the division below from dividing by zero.
  if (!total || *total == 0) return status;
  status.TotalPhys = *total * 1024;
  // Capped at the total so the unsigned subtraction cannot wrap; 1000 kB with 250 available gives
  // a load of 75.
  const std::uint64_t avail = std::min(available.value_or(free.value_or(0)), *total);
  status.AvailPhys = avail * 1024;
  status.MemoryLoad = int((*total - avail) * 100 / *total);
  return status;
}

TMemoryStatus GlobalMemoryStatus() {
  const QString overridden = qEnvironmentVariable("QUILLEX_MEMINFO");
  QFile file(overridden.isEmpty() ? QStringLiteral("/proc/meminfo") : overridden);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // /proc files report a size of 0: read until the end rather than by size.
  return ParseMemInfo(file.readAll());
}

} // namespace qx
