// A clerk racing a command that looks at a name and then acts on it: swaps two names of a
// folder again and again (one of them a link), each exchange a single step, until the file
// STOP exists; then leaves each name where it was and writes how many exchanges it made.
// It writes "swapping" once the first exchange is made.
// Usage: qx_swap_names FIRST SECOND STOP

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool Exchange(const char* first, const char* second) {
  if (::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) == 0) return true;
  std::perror("renameat2");
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FIRST SECOND STOP\n", argv[0]);
    return 2;
  }
  long exchanges = 0;
  while (::access(argv[3], F_OK) != 0) {
    if (!Exchange(argv[1], argv[2])) return 1;
    if (++exchanges == 1) {
      std::printf("swapping\n");
      std::fflush(stdout);
    }
  }
  if (exchanges % 2 != 0 && !Exchange(argv[1], argv[2])) return 1;
  std::printf("%ld exchanges\n", exchanges);
  return 0;
}
