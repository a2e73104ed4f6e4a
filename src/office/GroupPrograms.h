#pragma once
// A leaver's programs that run with the office group's rights (set-group-ID): the bit is
// taken off each one found on the disks walked, so that no copy of such a program keeps the
// group's rights once its maker has left.

#include "office/Outcome.h"
#include "office/Walk.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace qx::office {

// Takes the set-group-ID bit off every plain file of user's of group that has it and lets the
// group run it, on the disks given (folders, each walked within its own mount), or on every
// local disk of the machine where none is given. A folder that changes while the step goes
// through it is passed over where it lies outside the office's own folders (office) and is
// neither user's nor below one of user's.
void TakeGroupBitOff(const std::vector<std::string>& disks, uid_t user, gid_t group, const FolderIds& office,
                     Outcome& out);

} // namespace qx::office
