#include "office/Descriptors.h"
#include "office/Steps.h"
#include "platform/sys/FilePin.h"

#include <climits>
#include <cstdint>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qx::office {

namespace {

// The path of this program, as a refusal names it to root; its plain name where it cannot
// be read.
std::string ThisProgram() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "qxoffice";
}

} // namespace

std::string ThisProgramsFolder() { return SplitPath(ThisProgram()).first; }

std::optional<struct stat> ProgramFolder() {
  if (ThisProgram().find('/') == std::string::npos) return std::nullopt;
  const FileDescriptor folder(OpenGivenFolder(ThisProgramsFolder()));
  return folder.Fd >= 0 ? StatOf(folder.Fd) : std::nullopt;
}

std::string Invocation(const std::string& step, const Arguments& args) {
  // Appended in place: GCC 12's optimizer warns falsely (-Wrestrict) of a literal added to a
  // temporary string here.
  std::string line = ShellWord(ThisProgram());
  line.append(" ").append(step);
  for (const std::string& arg : args) line.append(" ").append(ShellWord(arg));
  return line;
}

void RefuseSecondName(const std::string& path, const struct stat& st, Outcome& out) {
  out.Refused(path, "a file with another name", "the step passes over it: remove its other names (" +
                                                    Invocation("remove-second-names", {path, FilePin(st)}) +
                                                    ") and run the step again");
}

Pin PinArgument(const std::string& text) {
  // Three numbers, each within its type; a line of an older program gave the inode alone.
  unsigned long long numbers[3] = {};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(':', start) : text.size();
    const std::string number = end == std::string::npos ? std::string() : text.substr(start, end - start);
    if (number.empty() || number.size() > 19 || number.find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("MAJOR:MINOR:INODE names the file as the program printed it, the device of its disk and its "
                       "inode (stat -c %Hd:%Ld:%i shows them); a line that gives the inode alone is an older "
                       "program's: open the client again for the line to run");
    numbers[i] = std::stoull(number);
    start = end + 1;
  }
  if (numbers[0] > UINT32_MAX || numbers[1] > UINT32_MAX) throw UsageError("MAJOR and MINOR are device numbers");
  return {makedev(static_cast<unsigned>(numbers[0]), static_cast<unsigned>(numbers[1])), numbers[2]};
}

bool Pinned(const struct stat& st, const Pin& pin) { return st.st_dev == pin.Device && st.st_ino == pin.Inode; }

} // namespace qx::office
