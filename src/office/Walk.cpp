#include "office/Walk.h"

#include "office/Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace qx::office {

namespace {

std::string Below(const std::string& path, const std::string& name) {
  return path == "/" ? "/" + name : path + "/" + name;
}

// Whether the open folder fd is one of folders.
bool OneOf(int fd, const FolderIds& folders) {
  const auto st = StatOf(fd);
  return st && std::find(folders.begin(), folders.end(), std::pair{st->st_dev, st->st_ino}) != folders.end();
}

// WalkMount, below the open folder top, which lies in the office's folders where inOffice.
void Walk(int top, const std::string& path, std::uint64_t mount, Outcome& out,
          const std::function<void(const Found&)>& visit, const std::function<bool(const Listed&)>& wanted,
          const FolderIds* office, bool inOffice) {
  inOffice = inOffice || !office || OneOf(top, *office);
  const auto entries = EntriesIn(top);
  if (!entries) {
    const std::string why = std::string("its entries cannot be read: ") + std::strerror(errno);
    return inOffice ? out.Refused(path, why) : out.PassedOver(path, why);
  }
  for (const Listed& entry : *entries) {
    const std::string entryPath = Below(path, entry.Name);
    if (entry.Type == DT_UNKNOWN || !wanted || wanted(entry)) {
      const auto seen = EntryIn(top, entry.Name);
      if (!seen) continue; // removed meanwhile
      visit(Found{top, entry.Name, entryPath, *seen});
      if (!S_ISDIR(seen->st_mode)) continue;
    } else if (entry.Type != DT_DIR) {
      continue;
    }
    FileDescriptor folder(OpenFolderIn(top, entry.Name));
    if (folder.Fd < 0 && errno != ENOENT && !inOffice) folder.Reset(OpenFolderIn(top, entry.Name));
    if (folder.Fd < 0) {
      if (errno == ENOENT) continue;
      const std::string why = std::string("it changed while the step went through it (") + std::strerror(errno) + ")";
      if (inOffice)
        out.Refused(entryPath, why, "run the step again");
      else
        out.PassedOver(entryPath, why + ", and again when looked at once more; it lies outside the office's folders");
      continue;
    }
    if (MountOf(folder.Fd) != mount) continue;
    Walk(folder.Fd, entryPath, mount, out, visit, wanted, office, inOffice);
  }
}

} // namespace

void WalkMount(int top, const std::string& path, std::uint64_t mount, Outcome& out,
               const std::function<void(const Found&)>& visit, const std::function<bool(const Listed&)>& wanted,
               const FolderIds* office) {
  Walk(top, path, mount, out, visit, wanted, office, false);
}

} // namespace qx::office
