#pragma once
// Owner, group and mode given through the descriptor of the very file checked.

#include "office/Outcome.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qx::office {

// Gives the open file fd (path, seen as st through fd) group and the mode bits mode, where
// they differ, saying what it changed, or why it could not.
void GiveGroupAndMode(int fd, const std::string& path, const struct stat& st, gid_t group, const std::string& groupName,
                      mode_t mode, Outcome& out);
} // namespace qx::office
