#pragma once
// Users and groups as root's steps name them: looked up by name, named in messages, and a
// user put in or taken out of a group by gpasswd, run with a fixed argument list (no shell).

#include <optional>
#include <string>
#include <sys/types.h>

namespace qx::office {

// The user or group of that name; none when there is no such account. A user may also be
// given by number where no account has that name (one whose account is gone).
std::optional<uid_t> UserId(const std::string& name);
std::optional<gid_t> GroupId(const std::string& name);
// The name of the user, or its number where no account has it.
std::string UserName(uid_t user);
// The user's, for messages: "alice's".
std::string Whose(uid_t user);
// Whether user is listed as a member of group (a user's own group, given by the account and
// not by the group's list, is not).
bool ListedInGroup(const std::string& user, const std::string& group);
// The user's own group, which the account gives; none where there is no such user.
std::optional<gid_t> OwnGroupOf(const std::string& user);
// Runs gpasswd flag user group (-a puts the user in, -d takes them out), its report
// silenced; true when it succeeds, else false with error saying why.
bool RunGpasswd(const char* flag, const std::string& user, const std::string& group, std::string& error);

} // namespace qx::office
