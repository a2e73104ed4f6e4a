#include "office/Descriptors.h"
#include "office/Steps.h"

#include <climits>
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

// text as a shell reads it: quoted only where it holds more than letters, digits and "_./-".
std::string Argument(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789_./-") == std::string::npos;
  return plain ? text : ShellQuoted(text);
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
  std::string line = Argument(ThisProgram());
  line.append(" ").append(step);
  for (const std::string& arg : args) line.append(" ").append(Argument(arg));
  return line;
}

ino_t InodeArgument(const std::string& text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("INODE is a number");
  return std::stoull(text);
}

} // namespace qx::office
