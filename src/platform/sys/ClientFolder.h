#pragma once
// The folders the program keeps beside the clients (their backup and quarterly copies): a
// command writes into one only when it is a real folder, no link, made by this user, the
// client's owner or an administrator, and it keeps a copy it may have to put back only in a
// folder where no other user can swap that copy for another.

#include <QString>

namespace qx {

// Makes folder (one level) when it is missing, as CreateClientFolderIfMissing does, then
// checks it for the client, whose copies a command is to write there: true when it is a
// folder, not a link nor anything else, owned by this user, the owner of the client or
// root. Otherwise false, with error naming what is there and its owner, and what to do.
bool UseClientFolder(const QString& folder, const QString& client, QString& error);

// Whether a user other than this one, the owner of the client and root, who may not already
// read and write the client, may rename or remove files in folder, so that a copy kept there
// could be swapped for an older one: it is owned by another user, has an access list of its
// own, or its group or everyone may write in it without the sticky bit while the client does
// not let them read and write it.
bool OthersMayRenameIn(const QString& folder, const QString& client);

} // namespace qx
