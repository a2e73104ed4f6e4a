/*
 * Looks users and groups up in the system's account database and changes a group's member list by
 * running gpasswd as a child process. The lookups copy the number or name out of the C library's
 * shared record before they return, so a later lookup cannot alter a result. UserName and UserId
 * mirror each other: an account that is gone is written as a number, and that number is read back
 * as the user.
 */
#include "office/Accounts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qx::office {

std::optional<uid_t> UserId(const std::string& name) {
  if (const struct passwd* account = ::getpwnam(name.c_str())) return account->pw_uid;
  // A user whose account is gone is named by number, as the program's refusals name them.
  if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long number = std::stoul(name);
  // The highest value is left out because (uid_t)-1 means "no user" to calls such as chown. The
  // comparison comes before the cast: with a 32-bit uid_t, 4294967296 would otherwise wrap to 0,
  // which is root.
  if (number >= static_cast<unsigned long>(static_cast<uid_t>(-1))) return std::nullopt;
  return static_cast<uid_t>(number);
}

std::optional<gid_t> OwnGroupOf(const std::string& user) {
  const struct passwd* account = ::getpwnam(user.c_str());
  if (!account) return std::nullopt;
  return account->pw_gid;
}

std::optional<gid_t> GroupId(const std::string& name) {
  const struct group* found = ::getgrnam(name.c_str());
  if (!found) return std::nullopt;
  return found->gr_gid;
}

std::string UserName(uid_t user) {
  const struct passwd* account = ::getpwuid(user);
  return account ? std::string(account->pw_name) : std::to_string(user);
}

std::string Whose(uid_t user) { return UserName(user) + "'s"; }

bool ListedInGroup(const std::string& user, const std::string& group) {
  const struct group* found = ::getgrnam(group.c_str());
  if (!found) return false;
  // The member list ends with a null pointer.
  for (char** member = found->gr_mem; *member; ++member)
    if (user == *member) return true;
  return false;
}

bool RunGpasswd(const char* flag, const std::string& user, const std::string& group, std::string& error) {
  const char* program = nullptr;
  // The loop runs on after a hit, so /usr/sbin wins where both can be run.
  for (const char* candidate : {"/usr/bin/gpasswd", "/usr/sbin/gpasswd"})
    if (::access(candidate, X_OK) == 0) program = candidate;
  if (!program) {
    error = "no gpasswd in /usr/bin or /usr/sbin";
    return false;
  }
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) {
    error = "cannot start gpasswd";
    return false;
  }
  // Only standard output is silenced; standard error stays inherited, which is why the failure
  // text below can point to a message above.
  if (::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    error = "cannot start gpasswd";
    return false;
  }
  std::string userArg = user, groupArg = group, flagArg = flag;
  char* argv[] = {const_cast<char*>("gpasswd"), flagArg.data(), userArg.data(), groupArg.data(), nullptr};
  // The child gets this one variable and nothing of the caller's environment.
  char* envp[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, program, &actions, nullptr, argv, envp);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (started != 0) {
    error = std::string("cannot start gpasswd: ") + std::strerror(started);
    return false;
  }
  int status = 0;
  // A signal may interrupt the wait; it is taken up again, or the child's result would be lost.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      error = std::string("cannot wait for gpasswd: ") + std::strerror(errno);
      return false;
    }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = "gpasswd " + flagArg + " failed (its message above)";
  return false;
}

} // namespace qx::office
