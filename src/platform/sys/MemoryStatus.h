#pragma once
// The machine's memory figures, as the platform's memory-status call reports them, read
// from the kernel's /proc/meminfo (the environment variable QUILLEX_MEMINFO may name another
// file of that format, for tests).

#include <QByteArray>

#include <cstdint>

namespace qx {

struct TMemoryStatus {
  std::uint64_t TotalPhys = 0; // bytes
  std::uint64_t AvailPhys = 0; // bytes
  int MemoryLoad = 0;          // percent of the physical memory in use, 0..100
};

// Reads the figures; all 0 when the file cannot be read.
TMemoryStatus GlobalMemoryStatus();
// The figures of a /proc/meminfo text: MemTotal, and MemAvailable (MemFree where the kernel
// gives no MemAvailable), both in kB.
TMemoryStatus ParseMemInfo(const QByteArray& text);

} // namespace qx
