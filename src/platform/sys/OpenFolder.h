#pragma once
// OpenFolder: a folder held open from the check of it to the last file step in it, so that a
// name that another user of the folder above swaps meanwhile (for a link, or for a folder of
// their own) leads nowhere else. The path the user gave is resolved once, from the root down;
// a folder below one held is opened without following a link. Every file step in the folder
// goes through the held descriptor: a file in it is spelled through the system's entry for
// that descriptor (/proc/self/fd/N/NAME), which the system resolves to the very folder held,
// whatever stands at its name now, so that the routines that take paths (opens, makes,
// renames, removals, listings, locks) all act within it. Messages name the folder by the path
// the user gave.

#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileRefusal.h"

#include <QString>

#include <sys/types.h>
#include <vector>

namespace qx {

class OpenFolder {
public:
  OpenFolder() = default;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  // Opens the folder at path (made absolute and clean), one folder at a time from the root
  // down: a link on the way is followed once, as the user's path leads, and remembered. False
  // with errno set when it cannot be reached or is no folder; nothing is held then. So too
  // where the system's entry for the descriptor (/proc/self/fd/N) cannot be reached or leads
  // elsewhere, so that no name in the folder can read as missing (RefusalText tells why).
  bool Open(const QString& path);
  // Opens the folder name in parent without following a link (ENOTDIR or ELOOP for a link or
  // anything else at the name). False with errno set; nothing is held then.
  bool OpenBelow(const OpenFolder& parent, const QString& name);

  bool IsOpen() const { return Fd >= 0; }
  int Descriptor() const { return Fd; }
  // The folder as the user gave it: absolute and clean.
  const QString& Path() const { return Named; }
  // The folder held, as the system names it now (no link on the way): where it was moved, its
  // new place. The path the user gave where the system cannot name it.
  QString RealPath() const;
  // The file name in the folder, or the folder itself, spelled through the held descriptor.
  QString Through(const QString& name = {}) const;
  // path spelled through the held descriptor where it names a file in this folder (as the
  // user named it); any other path as it is.
  QString Reached(const QString& path) const;
  // text with every path spelled through the held descriptor named as the user gave it, or as
  // folder where one is given, in its words and in the arguments of the office program's steps
  // in it, which are quoted then (StepsShown).
  QString Shown(const QString& text, const QString& folder = {}) const;
  // The same of text that spells paths through this folder and through other.
  QString Shown(const QString& text, const OpenFolder& other) const;
  // Whether path is spelled through the descriptor of a held folder (Through).
  static bool SpelledThrough(const QString& path);

  // Why the file at path, in the folder that the last Open failed to hold (for need, with error
  // as it left errno), cannot be had: FileRefusalText, or, where the system's entry for the
  // descriptor was the cause, that the program cannot reach the folder it holds, and why.
  QString RefusalText(const QString& path, FileNeed need, int error) const;
  // Whether the last Open failed for the system's entry for the descriptor (RefusalText).
  bool Unreachable() const { return !Unreached.isEmpty(); }
  // Whether the last Open failed for another user's link on the way that it does not follow,
  // or for the system's entry for the descriptor: RefusalText names why, and the folder is to
  // be reached by no other way.
  bool WayRefused() const { return !Refused.isEmpty() || Unreachable(); }

  // Why a copy of client may not be written in this folder when the disk it lies on keeps no
  // permission bits, so that every user of that disk may read the copy: the program reached
  // the folder through a link, or through a folder in which a user who may not change the
  // client may rename (OthersMayRenameIn), so that the folder reached may not be the one the
  // user named (a folder on that disk itself can only be renamed to another place on it, which
  // gives every file the same bits, and is not counted). Names the first such link or folder
  // with its owner; empty when there is none.
  // client is the client's access (null where it could not be read).
  QString UnsafeReach(const ClientAccess* client) const;

private:
  // A folder looked in on the way, held open, and the name looked up in it.
  struct Step {
    int Folder = -1;
    QString FolderPath;
    QString Name;
    bool Link = false; // the name was a link, followed
    uid_t LinkOwner = 0;
  };
  void Close();
  // text with every path spelled through the held descriptor named as Shown names it.
  QString PutBack(QString text, const QString& folder = {}) const;

  int Fd = -1;
  QString Named;
  QString Unreached; // why the last Open could not reach the folder through its descriptor
  QString Refused;   // why the last Open followed no further: another user's link on the way
  std::vector<Step> Steps;
};

} // namespace qx
