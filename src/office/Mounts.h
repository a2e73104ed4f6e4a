#pragma once
// The mounts of this process's view of the machine (/proc/self/mountinfo): where a mount's
// top lies, and which mounts are the machine's local disks.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace qx::office {

struct Mount {
  std::uint64_t Id = 0;
  std::string Device;  // major:minor
  std::string Root;    // the folder of the file system at the top ("/" for the whole of it)
  std::string Top;     // where it is mounted
  std::string Type;    // its file system
  std::string Source;  // what is mounted
};

// Every mount, as the kernel lists them; none where the list cannot be read.
std::optional<std::vector<Mount>> Mounts();
// The mounts of a list in the kernel's form (/proc/self/mountinfo).
std::vector<Mount> ParsedMounts(std::istream& list);
// The mount of that id; none where there is none.
std::optional<Mount> MountById(std::uint64_t id);
// The mounts of the local disks, as df -l counts them (no network share, no file system of
// the kernel's own, none that shows no room at all), each disk once where it is mounted
// whole, by the shortest path.
std::vector<Mount> LocalDisks(const std::vector<Mount>& mounts);

} // namespace qx::office
