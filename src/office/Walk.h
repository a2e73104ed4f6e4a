#pragma once
// A walk through every entry below a folder that lies in the folder's own mount, by
// descriptors alone: each folder below is entered by its name in the folder above, a link
// never followed, and only where it is in the same mount (a disk mounted below, and a bind
// mount of the same disk, are passed over, their tops included). It reaches any depth a disk
// holds with a few dozen descriptors open, and without a call of its own for each level.

#include "office/Descriptors.h"
#include "office/Outcome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace qx::office {

// An entry found: the descriptor of the folder it lies in, its name there, its path (for
// messages; it may be longer than any path a system call takes), and what fstatat showed at
// that name, a link itself where it is one, just before the call. The call says whether the
// entry is still at its name (false where it moved it away, or named it as left as it was),
// so that the walk goes below it.
struct Found {
  int Folder;
  const std::string& Name;
  const std::string& Path;
  const struct stat& Seen;
};

// Folders told apart by device and inode.
using FolderIds = std::vector<std::pair<dev_t, ino_t>>;

using Visit = std::function<bool(const Found&)>;

// Calls visit for each entry below the open folder top (at path) that lies in mount, each
// folder before what it holds; where wanted is given, only for the entries its folder's
// listing shows wanted (and those whose type it does not show), so that a walk through a
// whole disk for a few files looks at no other. A folder the step must see that changed into
// something else while the walk went through it, or that cannot be read, is named in out, so
// that the step is run again; so is an entry of such a folder that its listing showed and that
// is gone from its name when looked at. Where office is given, the folders the step must see
// are those below the office's folders (the office's own), and, where user is given, the
// user's folders and those below them: any other, which another user may change at any time,
// is looked at once more, and then named as passed over.
void WalkMount(int top, const std::string& path, std::uint64_t mount, Outcome& out, const Visit& visit,
               const std::function<bool(const Listed&)>& wanted = nullptr, const FolderIds* office = nullptr,
               std::optional<uid_t> user = std::nullopt);

// As WalkMount, for a step that must see every folder below top and miss no file there that
// another user moves from folder to folder meanwhile (which may then stand, when each folder is
// read, in one read before or after): a folder that anything was put in after the walk read
// it, found when the walk is done with the folder or, for every folder, once the whole walk is
// done, is named in out, so that the step is run again. Folders only root may write in are
// not looked at again: nobody else can put anything in them.
void WalkEveryFolder(int top, const std::string& path, std::uint64_t mount, Outcome& out, const Visit& visit);

} // namespace qx::office
