#pragma once
// An access-list entry of a user's own that grants nothing (u:USER:---), read and written
// through the descriptor of the very file checked, so that no name a clerk swaps meanwhile
// leads the list elsewhere.

#include <string>
#include <sys/types.h>

namespace qx::office {

enum class EntryGiven { Added, AlreadyThere, Failed };

// Gives the open file or folder fd the entry u:user:--- (or takes every permission off the
// user's entry it has). The list's mask is kept where it has one, so that no other entry
// gains a right; where it has none, the mask made is the group's own permissions, as the
// bits show them now. Failed comes with error saying why.
EntryGiven ShutOutOf(int fd, uid_t user, std::string& error);
// Whether the open file or folder fd has an entry of user's own that grants nothing.
bool ShutOutBy(int fd, uid_t user);

} // namespace qx::office
