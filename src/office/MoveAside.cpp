#include "office/Accounts.h"
#include "office/Descriptors.h"
#include "office/Steps.h"
#include "platform/sys/FilePin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace qx::office {

void MoveAside(const Arguments& args, Outcome& out) {
  const std::string &path = args[0], &name = args[1];
  if (name == "." || name == ".." || name.find('/') != std::string::npos)
    throw UsageError("NAME is a name in FOLDER, no path");
  const Pin pin = PinArgument(args[2]);
  const std::string at = path + "/" + name;
  // The names set-up keeps for the copies' folders are made again by set-up; any other is a
  // client's name, which the refusal that named it looks at again.
  const bool copies = IsCopiesFolder(name);
  const std::string again = copies ? "run set-up again" : "run the step that named it again";
  FileDescriptor office(OpenGivenFolder(path));
  if (office.Fd < 0) return out.Refused(path, std::string("no folder can be opened there: ") + std::strerror(errno));
  const auto folder = StatOf(office.Fd);
  if (!folder) return out.Refused(path, std::string("it cannot be read: ") + std::strerror(errno));
  if (const auto program = ProgramFolder(); program && SameFile(*folder, *program))
    return out.Refused(at, "a name in the program's folder, which the step never moves");
  const auto seen = EntryIn(office.Fd, name);
  if (!seen) return out.Refused(at, "nothing is there", again);
  if (!Pinned(*seen, pin))
    return out.Refused(at, KindOf(*seen) + " of " + Whose(seen->st_uid) + " (" + FilePin(*seen) +
                               ") is there now, not what was refused",
                       again + ", which names what is there");
  // The entry is moved, never removed, and only within its folder, to a name nothing has:
  // whatever a clerk swaps in at the name meanwhile keeps its owner, mode and contents, and
  // can be moved back.
  const std::string aside = name + ".moved." + std::to_string(pin.Inode);
  if (::renameat2(office.Fd, name.c_str(), office.Fd, aside.c_str(), RENAME_NOREPLACE) != 0)
    return out.Refused(at, std::string("it cannot be moved to ") + aside + ": " + std::strerror(errno));
  const auto moved = EntryIn(office.Fd, aside);
  out.Changed(at + " moved to " + path + "/" + aside);
  if (moved && !Pinned(*moved, pin))
    out.Refused(path + "/" + aside, "what was moved is " + KindOf(*moved) + " of " + Whose(moved->st_uid) +
                                        ", which a clerk put at the name meanwhile",
                std::string("move it back if it is ") + (copies ? "the office's folder" : "the client's") + ", and " +
                    again);
}

} // namespace qx::office
