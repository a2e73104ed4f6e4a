#include "office/Walk.h"

#include "office/Descriptors.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace qx::office {

namespace {

std::string Below(const std::string& path, const std::string& name) {
  return path == "/" ? "/" + name : path + "/" + name;
}

} // namespace

void WalkMount(int top, const std::string& path, std::uint64_t mount, Outcome& out,
               const std::function<void(const Found&)>& visit, const std::function<bool(const Listed&)>& wanted) {
  const auto entries = EntriesIn(top);
  if (!entries) {
    out.Refused(path, std::string("its entries cannot be read: ") + std::strerror(errno));
    return;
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
    if (folder.Fd < 0) {
      if (errno != ENOENT)
        out.Refused(entryPath, std::string("it changed while the step went through it (") + std::strerror(errno) + ")",
                    "run the step again");
      continue;
    }
    if (MountOf(folder.Fd) != mount) continue;
    WalkMount(folder.Fd, entryPath, mount, out, visit, wanted);
  }
}

} // namespace qx::office
