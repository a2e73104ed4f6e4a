#pragma once
// Root's steps for an office, each run from the command line with its arguments (those after
// the step's name) and saying in out what it changed and what it left as it was. A step run
// again changes nothing it changed before.

#include "office/Outcome.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace qx::office {

using Arguments = std::vector<std::string>;

// An argument the step cannot take (a number that is none, a name that is a path).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// OFFICE GROUP PROGRAM_FOLDER: the shared folder and its copies' folders, the program's
// folder and its tables, made the group's.
void SetUp(const Arguments& args, Outcome& out);
// FOLDER NAME MAJOR:MINOR:INODE: moves what a clerk left at a name (one set-up keeps for a
// copies' folder, or a client's) aside within its folder.
void MoveAside(const Arguments& args, Outcome& out);
// GROUP USER: puts the user in the group.
void AddClerk(const Arguments& args, Outcome& out);
// GROUP USER OFFICE PROGRAM_FOLDER [DISK...]: a clerk leaves.
void Leave(const Arguments& args, Outcome& out);
// USER FOLDER NAME: shuts the user out of one client and its copies.
void ShutOut(const Arguments& args, Outcome& out);
// FOLDER USER MAJOR:MINOR:INODE: gives an office's copies' folder and what the user owns in it
// to root.
void GiveToRoot(const Arguments& args, Outcome& out);
// FILE MAJOR:MINOR:INODE: removes the other names of a client.
void RemoveSecondNames(const Arguments& args, Outcome& out);

// Whether name is one that set-up keeps in an office for the clients' copies (Backup,
// Quarterly_Data).
bool IsCopiesFolder(const std::string& name);
// The way on, as a refusal gives it, for what stands at the copies' folder name in the office
// at path, seen as seen, where it is not the office's folder: the step that moves it aside, and
// set-up, which then makes the folder.
std::string MoveCopiesFolderAside(const std::string& path, const std::string& name, const struct stat& seen);
// Leaves what stands at the copies' folder name in the office at path, seen as seen, and is no
// folder, as it was, with that way on.
void RefuseNoCopiesFolder(const std::string& path, const std::string& name, const struct stat& seen, Outcome& out);

// The command line that runs step with args, as a refusal gives it to root.
std::string Invocation(const std::string& step, const Arguments& args);
// Leaves the file at path, seen as st, which has another name, as it was, with the step that
// removes its other names: that name may lie outside the office, where the step would reach.
void RefuseSecondName(const std::string& path, const struct stat& st, Outcome& out);
// A file or folder as a printed step names it (MAJOR:MINOR:INODE): the device of its disk and
// its inode.
struct Pin {
  dev_t Device;
  ino_t Inode;
};
// The pin an argument gives; UsageError where it is none.
Pin PinArgument(const std::string& text);
// Whether st is the very file pin names.
bool Pinned(const struct stat& st, const Pin& pin);
// The folder of this program, which is the program's folder, as the README builds it: its
// path, and what it is (none where it cannot be read). No step removes or moves its names.
std::string ThisProgramsFolder();
std::optional<struct stat> ProgramFolder();

} // namespace qx::office
