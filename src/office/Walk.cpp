#include "office/Walk.h"

#include "office/Descriptors.h"

#include <cerrno>
#include <cstring>

namespace qx::office {

namespace {

std::string Below(const std::string& path, const std::string& name) {
  return path == "/" ? "/" + name : path + "/" + name;
}

} // namespace

void WalkMount(int top, const std::string& path, std::uint64_t mount, Outcome& out,
               const std::function<void(const Found&)>& visit) {
  const auto names = NamesIn(top);
  if (!names) {
    out.Refused(path, std::string("its entries cannot be read: ") + std::strerror(errno));
    return;
  }
  for (const std::string& name : *names) {
    const auto seen = EntryIn(top, name);
    if (!seen) continue; // removed meanwhile
    const std::string entryPath = Below(path, name);
    visit(Found{top, name, entryPath, *seen});
    if (!S_ISDIR(seen->st_mode)) continue;
    FileDescriptor folder(OpenFolderIn(top, name));
    if (folder.Fd < 0) {
      if (errno != ENOENT)
        out.Refused(entryPath, std::string("it changed while the step went through it (") + std::strerror(errno) + ")",
                    "run the step again");
      continue;
    }
    if (MountOf(folder.Fd) != mount) continue;
    WalkMount(folder.Fd, entryPath, mount, out, visit);
  }
}

} // namespace qx::office
