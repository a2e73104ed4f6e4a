// A clerk racing a command that looks at a name and then acts on it: swaps two names of a
// folder again and again (one of them a link), each exchange a single step, until the file
// STOP exists; then leaves each name where it was and writes how many exchanges it made.
// It writes "swapping" once the first exchange is made. A name missing for a moment (a
// command it races moved it aside, to put it back), or a folder on the way that another
// exchange has made a link to a file or elsewhere, is tried again.
// Further pairs of names are swapped in turn with the first. A line on its input pauses it:
// it puts each name back, writes "paused" and waits for the next line, then goes on (and
// writes "swapping" again), so that a check may prepare each run of a command with the names
// in place without starting the swapping anew. An input that ends is read no further.
// Usage: qx_swap_names FIRST SECOND STOP [FIRST SECOND]...

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

struct Pair {
  const char* First;
  const char* Second;
  long Exchanges = 0;
};

// Exchanges the pair's names once: 0, or the error; a name missing for a moment is no error
// but no exchange either (EAGAIN).
int Exchange(Pair& pair) {
  if (::renameat2(AT_FDCWD, pair.First, AT_FDCWD, pair.Second, RENAME_EXCHANGE) == 0) {
    ++pair.Exchanges;
    return 0;
  }
  return errno == ENOENT || errno == ENOTDIR ? EAGAIN : errno;
}

// Puts each name back where it was: a pair exchanged an odd number of times is exchanged once
// more. 0, or the error.
int PutBack(std::vector<Pair>& pairs) {
  for (Pair& pair : pairs)
    while (pair.Exchanges % 2 != 0)
      if (const int error = Exchange(pair); error != 0 && error != EAGAIN) return error;
  return 0;
}

int Failed(int error) {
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
        if (const int error = PutBack(pairs)) return Failed(error);
        Say("paused");
        input = Line();
        swapping = false;
      }
      continue;
    }
    for (Pair& pair : pairs) {
      const int error = Exchange(pair);
      if (error == EAGAIN) continue;
      if (error != 0) return Failed(error);
      if (!swapping) Say("swapping");
      swapping = true;
    }
  }
  if (const int error = PutBack(pairs)) return Failed(error);
  long exchanges = 0;
  for (const Pair& pair : pairs) exchanges += pair.Exchanges;
  std::printf("%ld exchanges\n", exchanges);
  return 0;
}
