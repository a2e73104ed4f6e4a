#include "office/Mounts.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/statfs.h>

namespace qx::office {

namespace {

// The list escapes a space, tab, new line and backslash in a path as three octal digits.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        text += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

// A mount of the list's line: "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw".
std::optional<Mount> Parsed(const std::string& line) {
  std::istringstream fields(line);
  Mount mount;
  std::string root, top, field;
  if (!(fields >> mount.Id >> field >> mount.Device >> root >> top)) return std::nullopt;
  while (fields >> field && field != "-") {
  }
  if (!(fields >> mount.Type >> mount.Source)) return std::nullopt;
  mount.Root = Unescaped(root);
  mount.Top = Unescaped(top);
  mount.Source = Unescaped(mount.Source);
  return mount;
}

// The file systems that are no disk of the machine: the kernel's own, and network shares.
bool LocalDisk(const Mount& mount) {
  static const std::set<std::string> notDisks = {
      "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devpts", "efivarfs",
      "fusectl", "hugetlbfs", "mqueue", "nsfs", "proc", "pstore", "rpc_pipefs", "securityfs", "selinuxfs",
      "sysfs", "tracefs", "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "coda", "ceph", "glusterfs",
      "9p", "fuse.sshfs", "lustre", "gfs2", "ocfs2"};
  if (notDisks.count(mount.Type) || mount.Source.find(':') != std::string::npos || mount.Source.rfind("//", 0) == 0)
    return false;
  // A file system that shows no room at all is one of the kernel's own that the list above
  // does not name.
  struct statfs st {};
  return ::statfs(mount.Top.c_str(), &st) != 0 || st.f_blocks > 0;
}

} // namespace

std::vector<Mount> ParsedMounts(std::istream& list) {
  std::vector<Mount> mounts;
  std::string line;
  while (std::getline(list, line))
    if (const auto mount = Parsed(line)) mounts.push_back(*mount);
  return mounts;
}

std::optional<std::vector<Mount>> Mounts() {
  std::ifstream list("/proc/self/mountinfo");
  if (!list) return std::nullopt;
  std::vector<Mount> mounts = ParsedMounts(list);
  if (list.bad()) return std::nullopt;
  return mounts;
}

std::optional<Mount> MountById(std::uint64_t id) {
  const auto mounts = Mounts();
  if (!mounts) return std::nullopt;
  for (const Mount& mount : *mounts)
    if (mount.Id == id) return mount;
  return std::nullopt;
}

std::vector<Mount> LocalDisks(const std::vector<Mount>& mounts) {
  // A disk mounted whole is walked once, from its shortest path; one mounted only in parts
  // (bind mounts of its folders) is walked in each part.
  std::vector<const Mount*> local;
  std::map<std::string, const Mount*> whole;
  for (const Mount& mount : mounts) {
    if (!LocalDisk(mount)) continue;
    local.push_back(&mount);
    const Mount*& first = whole[mount.Device];
    if (mount.Root == "/" && (!first || mount.Top.size() < first->Top.size())) first = &mount;
  }
  std::vector<Mount> disks;
  for (const Mount* mount : local) {
    const Mount* first = whole[mount->Device];
    if (!first || first == mount) disks.push_back(*mount);
  }
  return disks;
}

} // namespace qx::office
