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
// Gives the open folder folder (at path, as root names it) and every entry below it in its
// mount that is user's (name) to root, links themselves, each only while it is still user's;
// a disk mounted below, its top included, is left as it was.
void GiveToRootIn(int folder, const std::string& path, uid_t user, const std::string& name, Outcome& out);

} // namespace qx::office
