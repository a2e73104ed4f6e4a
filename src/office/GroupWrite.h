#pragma once
// What a clerk who leaves hands to root stays the office group's to write: the program takes
// a file or folder of root's that no other user may change as its own, so that a file the
// leaver chose is to be counted, as before, as one any clerk may have written. Where the group
// could not read it, letting the group write it is no way to keep it: it is moved instead.

#include <string>
#include <sys/types.h>

namespace qx::office {

enum class GroupWrite {
  Writes,        // the group may write it already
  Given,         // the group was given the right to write it
  NotForTheGroup, // the group may not read it, or letting the group write it would let other users write it
  Failed,
};

// Lets the office group write the file or folder open at fd (a descriptor that only locates it
// will do) where that group is its group and may read it: the group's entry, and the access
// list's mask where it has one, are given the right to write, so long as that mask lets no user
// or group that the list names write what they may not now. why says why for NotForTheGroup,
// and error why for Failed.
GroupWrite LetGroupWrite(int fd, gid_t group, std::string& why);

} // namespace qx::office
