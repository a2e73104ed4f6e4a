#pragma once
// The folders the program keeps beside the clients (their backup and quarterly copies): a
// command writes into one only when it is a real folder, no link, made by a user who may
// already read and write the client (an administrator, this user, the client's owner, or one
// the client's access lets), and it keeps a copy it may have to put back only in a folder
// where no other user can swap that copy for another.

#include "platform/sys/FolderRenamers.h"
#include "platform/sys/OpenFolder.h"

#include <QString>

namespace qx {

// Makes folder (one level) when it is missing, so that it serves the clients of the folder
// above as any folder made there would, and every user the client lets read and write it may
// make files there, whoever makes it (CopiesFolderAccess), then checks it for the client, whose
// copies a command is to write there: true when it is a folder, not a link nor anything
// else, owned by a user who may already read and write the client. Otherwise false, with
// error naming what is there and its owner, and what to do. The folder is checked through
// opened, held open for the command's later steps in it (OpenFolder): the folder above as the
// user named it, and folder below it without following a link.
bool UseClientFolder(const QString& folder, const QString& client, OpenFolder& opened, QString& error);
// The same, for a command that only needs to know.
bool UseClientFolder(const QString& folder, const QString& client, QString& error);

// Makes the folder dir (one level) beside the clients for their copies before any client is
// open, where it is missing: with the permissions of the folder it is made in
// (CreateClientFolderIfMissing), or, where that folder's list names users or groups, letting
// them in as that folder does, as a folder made for a client whose access is that folder's.
// True when it exists afterwards.
bool MakeCopiesFolderIfMissing(const QString& dir);

// Whether a user who may not already change the client file at client may rename or remove
// files in folder (OthersMayRenameIn of its access, read by ReadClientFileAccess).
bool OthersMayRenameIn(const QString& folder, const QString& client);

} // namespace qx
