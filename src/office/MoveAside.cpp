#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Steps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace qx::office {

void MoveAside(const Arguments& args, Outcome& out) {
  const std::string &path = args[0], &name = args[1];
  if (name != "Backup" && name != "Quarterly_Data") throw UsageError("NAME is Backup or Quarterly_Data");
  const ino_t inode = InodeArgument(args[2]);
  const std::string at = path + "/" + name;
  FileDescriptor office(OpenGivenFolder(path));
  if (office.Fd < 0) return out.Refused(path, std::string("no folder can be opened there: ") + std::strerror(errno));
  const auto seen = EntryIn(office.Fd, name);
  if (!seen) return out.Refused(at, "nothing is there", "run set-up again");
  if (seen->st_ino != inode)
    return out.Refused(at, KindOf(*seen) + " of " + Whose(seen->st_uid) + " (inode " +
                               std::to_string(seen->st_ino) + ") is there now, not what was refused",
                       "run set-up again, which names what is there");
  // The entry is moved, never removed, and only within the office, to a name nothing has:
  // whatever a clerk swaps in at the name meanwhile keeps its owner, mode and contents, and
  // can be moved back.
  const std::string aside = name + ".moved." + args[2];
  if (::renameat2(office.Fd, name.c_str(), office.Fd, aside.c_str(), RENAME_NOREPLACE) != 0)
    return out.Refused(at, std::string("it cannot be moved to ") + aside + ": " + std::strerror(errno));
  const auto moved = EntryIn(office.Fd, aside);
  out.Changed(at + " moved to " + path + "/" + aside);
  if (moved && moved->st_ino != inode)
    out.Refused(path + "/" + aside, "what was moved is " + KindOf(*moved) + " of " + Whose(moved->st_uid) +
                                        ", which a clerk put at the name meanwhile",
                "move it back if it is the office's folder, and run set-up again");
}

} // namespace qx::office
