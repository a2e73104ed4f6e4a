#include "office/Processes.h"

#include "office/Descriptors.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <list>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace qx::office {

namespace {

// Whether the process of /proc/pid/status runs as user and has not ended (a process that has
// ended but is not yet reaped by its parent holds nothing any more).
bool RunsAs(const std::string& pid, uid_t user) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  bool zombie = false, runsAs = false;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "State:") {
      std::string state;
      zombie = fields >> state && state == "Z";
    } else if (key == "Uid:") {
      uid_t id;
      while (fields >> id) runsAs = runsAs || id == user;
    }
  }
  return runsAs && !zombie;
}

// Kills every process of user found in one scan of /proc, each by a descriptor taken before
// its status is read, so that a process number freed and given to another process meanwhile
// is not killed; returns the descriptors of those killed, to wait for their end.
std::list<FileDescriptor> KillFound(uid_t user, int& failed) {
  std::list<FileDescriptor> killed;
  FileDescriptor proc(OpenGivenFolder("/proc"));
  const auto entries = proc.Fd < 0 ? std::nullopt : EntriesIn(proc.Fd);
  if (!entries) {
    ++failed;
    return killed;
  }
  for (const Listed& entry : *entries) {
    const std::string& name = entry.Name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(name), 0)));
    if (process.Fd < 0 || !RunsAs(name, user)) continue;
    if (::syscall(SYS_pidfd_send_signal, process.Fd, SIGKILL, nullptr, 0) == 0)
      killed.emplace_back(process.Release());
    else if (errno != ESRCH)
      ++failed;
  }
  return killed;
}

} // namespace

void EndProcessesOf(uid_t user, const std::string& name, Outcome& out) {
  // A process may start another until it is killed itself; the scans go on until one finds
  // none, or, should processes that cannot be killed stay, a hundred have been made.
  int ended = 0;
  for (int scan = 0; scan < 100; ++scan) {
    int failed = 0;
    std::list<FileDescriptor> killed = KillFound(user, failed);
    if (killed.empty() && failed == 0) {
      if (ended > 0)
        out.Changed(std::to_string(ended) + (ended == 1 ? " process of " : " processes of ") + name + " ended");
      return;
    }
    ended += static_cast<int>(killed.size());
    for (const FileDescriptor& process : killed) {
      struct pollfd wait = {process.Fd, POLLIN, 0};
      if (::poll(&wait, 1, 1000) < 0 && errno != EINTR) break;
    }
  }
  out.Refused("processes of " + name, "some do not end", "end them (pgrep -l -u " + ShellQuoted(name) +
              " lists them) and run the step again");
}

} // namespace qx::office
