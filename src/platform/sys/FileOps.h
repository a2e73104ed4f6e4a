#pragma once
// File operations with the results the program needs: a copy that never harms its
// source, deletion that reports nothing, and the same-file test behind both.

#include <QString>
#include <QStringList>

#include <vector>

namespace qx {

// True when both paths name one existing file (same device and inode), whatever the spelling.
bool IsSameFile(const QString& a, const QString& b);

// Copies source onto target, replacing target unless failIfExists. Copying a file onto
// itself is refused, and so is a target another process holds open denying writes (a
// running copy of the program working on that client), with the system's reason for a
// sharing violation. The target is written under a temporary name and renamed, so a
// failed copy leaves an existing target as it was. On failure returns false and sets
// error to the system's reason.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists, QString& error);

struct FileCopy {
  QString Source;
  QString Target;
};

// Copies every source onto its target so that either all targets are replaced or none is:
// nothing is touched until every source has been copied beside its target and no target
// is held by another process (as CopyFileTo), and a failed swap puts back the targets
// already replaced. Before its first write a journal beside the first target, synced to
// the disk and held while the copy runs, records that the targets are being replaced; so
// a copy that dies part-way (the program killed, the power lost) is finished by the next
// FinishInterruptedCopy of any of its files, which it runs itself first on its sources
// and targets. On failure returns false with the reason.
bool CopyFilesAllOrNone(const std::vector<FileCopy>& copies, QString& error);

// What FinishInterruptedCopy found and did.
enum class InterruptedCopy {
  None,      // no copy of these files was interrupted
  Undone,    // the files are as they were before the copy began
  Completed, // the files are the new copies
};

// Finishes a CopyFilesAllOrNone of any of files that died part-way: when every new copy
// had been written in full the replacement is completed, otherwise the files from before
// are put back; either way the copies and kept files it left beside them are removed.
// A copy still running in another process is left alone (a sharing violation). On
// failure returns false with the reason.
bool FinishInterruptedCopy(const QStringList& files, InterruptedCopy& found, QString& error);

// Writes data as the whole file path and waits until both the file and its entry in the
// folder have reached the disk. On failure returns false with the reason.
bool WriteFileDurably(const QString& path, const QByteArray& data, QString& error);
// Waits until the entries of the folder (files made, renamed or removed) have reached the disk.
bool SyncFolder(const QString& folder, QString& error);

// Deletes the file when it exists; failures are ignored (callers clean up best-effort).
void DeleteFileIfExists(const QString& path);

bool FileExists(const QString& path);

// Text of a POSIX error number, as the platform describes it.
QString SystemErrorText(int error);

} // namespace qx
