// A clerk racing a command that looks at a name and then acts on it: swaps two names of a
// folder again and again (one of them a link), each exchange a single step, until the file
// STOP exists; then leaves each name where it was and writes how many exchanges it made.
// It writes "swapping" once the first exchange is made. A name missing for a moment (a
// command it races moved it aside, to put it back), or a folder on the way that another
// exchange has made a link to a file or elsewhere, is tried again; one missing for longer
// than any command keeps a name aside (GoneAfter) is gone, and it ends with an error naming
// it, so that a check waiting for it fails at once.
// Further pairs of names are swapped in turn with the first. A line on its input pauses it:
// it puts each name back, writes "paused" and waits for the next line, then goes on (and
// writes "swapping" again), so that a check may prepare each run of a command with the names
// in place without starting the swapping anew. An input that ends is read no further.
// Usage: qx_swap_names FIRST SECOND STOP [FIRST SECOND]...

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a name may be missing on end before it counts as gone: a command that moves a
// name aside puts it back within milliseconds, seconds on a machine under load.
constexpr auto GoneAfter = std::chrono::seconds(20);

struct Pair {
  const char* First;
  const char* Second;
  long Exchanges = 0;
  Clock::time_point MissingSince{}; // since when an exchange has found a name missing; {} while none has
};

// Exchanges the pair's names once: 0, or the error; a name missing for a moment is no error
// but no exchange either (EAGAIN), and one missing for longer (GoneAfter) is ENOENT.
int Exchange(Pair& pair) {
  if (::renameat2(AT_FDCWD, pair.First, AT_FDCWD, pair.Second, RENAME_EXCHANGE) == 0) {
    ++pair.Exchanges;
    pair.MissingSince = {};
    return 0;
  }
  if (errno != ENOENT && errno != ENOTDIR) return errno;
  const Clock::time_point now = Clock::now();
  if (pair.MissingSince == Clock::time_point{}) pair.MissingSince = now;
  return now - pair.MissingSince < GoneAfter ? EAGAIN : ENOENT;
}

// Names the pair's name that is gone, where one is.
void SayGone(const Pair& pair) {
  for (const char* name : {pair.First, pair.Second})
    if (struct stat st {}; ::lstat(name, &st) != 0)
      std::fprintf(stderr, "%s: gone (%s)\n", name, std::strerror(errno));
}

// Puts each name back where it was: a pair exchanged an odd number of times is exchanged once
// more. 0, or the error.
int PutBack(std::vector<Pair>& pairs) {
  for (Pair& pair : pairs)
    while (pair.Exchanges % 2 != 0)
      if (const int error = Exchange(pair); error != 0 && error != EAGAIN) return error;
  return 0;
}

int Failed(const std::vector<Pair>& pairs, int error) {
  if (error == ENOENT)
    for (const Pair& pair : pairs) SayGone(pair);
  std::fprintf(stderr, "renameat2: %s\n", std::strerror(error));
  return 1;
}

// Reads a line of the input; false where it has ended.
bool Line() {
  char text[16];
  return std::fgets(text, sizeof text, stdin) != nullptr;
}

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: %s FIRST SECOND STOP [FIRST SECOND]...\n", argv[0]);
    return 2;
  }
  std::vector<Pair> pairs = {{argv[1], argv[2]}};
  for (int i = 4; i < argc; i += 2) pairs.push_back({argv[i], argv[i + 1]});
  const char* stop = argv[3];
  bool swapping = false, input = true;
  while (::access(stop, F_OK) != 0) {
    struct pollfd line = {STDIN_FILENO, POLLIN, 0};
    if (input && ::poll(&line, 1, 0) == 1) {
      input = Line();
      if (input) {
        if (const int error = PutBack(pairs)) return Failed(pairs, error);
        Say("paused");
        input = Line();
        swapping = false;
        for (Pair& pair : pairs) pair.MissingSince = {}; // a pause is no time missing
      }
      continue;
    }
    for (Pair& pair : pairs) {
      const int error = Exchange(pair);
      if (error == EAGAIN) continue;
      if (error != 0) return Failed(pairs, error);
      if (!swapping) Say("swapping");
      swapping = true;
    }
  }
  if (const int error = PutBack(pairs)) return Failed(pairs, error);
  long exchanges = 0;
  for (const Pair& pair : pairs) exchanges += pair.Exchanges;
  std::printf("%ld exchanges\n", exchanges);
  return 0;
}
