#pragma once
// What a user owns in an office's folders, handed to root when they leave (or when root gives
// a copies' folder they made to root): root takes it, so that the other clerks' commands go on
// with it, while the program still counts every clerk as one who may have written it (the
// group keeps or is given the right to write it: GroupWrite). What the group may not read is
// moved instead into a folder of root's alone, made in the top folder the step was given,
// which the program never reads: what the user made there for themselves stays out of every
// clerk's reach, and is no file the program takes on root's word.

#include "office/Outcome.h"

#include "platform/sys/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qx::office {

class Handover {
public:
  // Hands over what user (name) owns, for the office group group; the folder of root's alone
  // is made, where needed, in the folder open at top (at topPath), which lies in mount.
  Handover(int top, const std::string& topPath, std::uint64_t mount, uid_t user, const std::string& name,
           gid_t group);

  // Hands over the folder open at folder (at path; it is the top folder or below it, in the
  // mount; never moved), where it is the user's, and every entry below it in the mount that is
  // the user's: links themselves, each only while it is still theirs; a disk mounted below,
  // its top included, is left as it was, and so is a file with another name. An entry of theirs
  // gone from its name when looked at, and a folder that anything was put in after the walk
  // read it (WalkEveryFolder), are named, so that the step is run again.
  void Below(int folder, const std::string& path, Outcome& out) { Walk(folder, path, false, out); }
  // The same for the office open at the top folder: whatever stands at a name set-up keeps for
  // a copies' folder and is no folder (a link, a file) is left as it was, whoever's it is, and
  // named with set-up's step that moves it aside; the office's folder belongs at that name.
  void Office(Outcome& out) { Walk(Top, TopPath, true, out); }
  // The same for the folder open at fd, at name in the folder open at folder (at path), which
  // the step may move out of that folder where the group may not read it.
  void Entry(int folder, const std::string& name, const std::string& path, int fd, Outcome& out);

private:
  // Below, or Office where office is set (and folder is the top folder).
  void Walk(int folder, const std::string& path, bool office, Outcome& out);
  // Hands over the entry open at fd (at path; the link itself where it is one), at name in the
  // folder open at parent (-1 for a folder root named, which is never moved), where fd shows
  // it is still the user's and in the mount. True where it stays at its name.
  bool HandOver(int parent, const std::string& name, const std::string& path, int fd, Outcome& out);
  // Moves the entry open at fd, seen as st, from name in parent into the folder of root's
  // alone and gives it to root, the folder with what it holds.
  void MoveOut(int parent, const std::string& name, const std::string& path, int fd, const struct stat& st,
               const std::string& why, Outcome& out);
  // The folder of root's alone, made the first time it is needed; -1 where none can be made
  // (said in out once).
  int RootsAlone(Outcome& out);
  // Gives the entry open at fd to root, where it is still the user's; false where it cannot be.
  bool GiveToRoot(int fd, const std::string& path, Outcome& out);

  int Top;
  std::string TopPath;
  std::uint64_t Mount;
  uid_t User;
  std::string Name;
  gid_t Group;
  FileDescriptor Aside;
  std::string AsidePath;
  bool AsideFailed = false;
};

} // namespace qx::office
