#pragma once
// Ending every process of a user: /proc is scanned again and again, each process that runs
// as the user (by its real, effective, saved or file-system user) killed, until a scan finds
// none, so that none started meanwhile is left.

#include "office/Outcome.h"

#include <sys/types.h>

namespace qx::office {

// Ends every process of user (name, for messages), saying how many it ended; one that will
// not end is named in out.
void EndProcessesOf(uid_t user, const std::string& name, Outcome& out);

} // namespace qx::office
