// qxoffice: root's steps for an office whose clerks share a folder. Each step acts through
// descriptors of the folders root names, so that nothing a clerk renames, links or mounts
// in the shared folders meanwhile leads it to anything else.

#include "office/Steps.h"

#include <cstdio>
#include <cstring>

namespace {

using qx::office::Arguments;
using qx::office::Outcome;

struct Step {
  const char* Name;
  const char* Usage;
  std::size_t Count;  // arguments taken
  bool MoreDisks;     // further arguments, the disks to walk, may follow
  void (*Run)(const Arguments&, Outcome&);
};

const Step Steps[] = {
    {"set-up", "OFFICE GROUP PROGRAM_FOLDER", 3, false, qx::office::SetUp},
    {"move-aside", "FOLDER NAME MAJOR:MINOR:INODE", 3, false, qx::office::MoveAside},
    {"add-clerk", "GROUP USER", 2, false, qx::office::AddClerk},
    {"leave", "GROUP USER OFFICE PROGRAM_FOLDER [DISK...]", 4, true, qx::office::Leave},
    {"shut-out", "USER FOLDER NAME", 3, false, qx::office::ShutOut},
    {"give-to-root", "OFFICE/Backup|OFFICE/Quarterly_Data USER MAJOR:MINOR:INODE", 3, false, qx::office::GiveToRoot},
    {"remove-second-names", "FILE MAJOR:MINOR:INODE", 2, false, qx::office::RemoveSecondNames},
};

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "qxoffice: %s\n", problem);
  std::fprintf(stderr, "usage:\n");
  for (const Step& step : Steps) std::fprintf(stderr, "  qxoffice %s %s\n", step.Name, step.Usage);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  for (const Step& step : Steps) {
    if (std::strcmp(argv[1], step.Name) != 0) continue;
    const Arguments args(argv + 2, argv + argc);
    if (args.size() < step.Count || (args.size() > step.Count && !step.MoreDisks))
      return Usage(("qxoffice " + std::string(step.Name) + " takes " + step.Usage).c_str());
    for (const std::string& arg : args)
      if (arg.empty()) return Usage("an argument is empty");
    Outcome out;
    try {
      step.Run(args, out);
    } catch (const qx::office::UsageError& error) {
      return Usage(error.what());
    }
    return out.ExitStatus();
  }
  return Usage(("no step " + std::string(argv[1])).c_str());
}
