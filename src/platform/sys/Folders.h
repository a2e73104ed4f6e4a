#pragma once
// Where the program, the user's documents and the settings store live.
// Tests redirect all three: the program folder through QUILLEX_PROGRAM_DIR,
// the other two through HOME and the XDG variables.

#include <QString>

namespace qx {

// Folder of the executable (or QUILLEX_PROGRAM_DIR when set), without a trailing separator.
QString ProgramFolderPath();

// The user's Documents folder (XDG), without a trailing separator; created when missing.
QString DocumentsFolderPath();

// Folder that holds the program's settings store.
QString SettingsFolderPath();

// The place of a working file of this running copy: a relative name lies in a folder of
// the user's that belongs to this copy alone (created when missing), since the program
// folder may be read-only and every running copy shares it; an absolute name is kept.
// The copy holds a lock on its folder while it runs; making the folder first removes the
// folders of copies that no longer run (killed or crashed), with the files they left.
QString RunFilePath(const QString& name);

// Removes this running copy's folder of working files when it is empty.
void RemoveRunFolder();

// Makes dir the process's working folder; false when it cannot.
bool SetWorkingFolder(const QString& dir);

// Creates one folder level when missing, through the folder above as OpenFolder::Open reaches
// it; true when it exists afterwards, reached so.
bool CreateFolderIfMissing(const QString& dir);

// 0 when this user (as files see it) may make files in folder; otherwise the system's error
// that making one would meet: EACCES without the permission, EROFS on a read-only disk, or
// why the folder cannot be reached.
int FolderWriteError(const QString& folder);

// The first folder on the way to the file path, its own folder last, that this user (as files
// see it) may not enter, with the system's error; empty where they may enter every one, or
// where one is missing.
QString FolderClosedOnTheWay(const QString& path, int& error);

} // namespace qx
