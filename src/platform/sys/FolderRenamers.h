#pragma once
// Who may rename files in a folder beside a client: the judgement of whether a copy of the
// client kept there could be swapped by a user who may not change the client.

#include "platform/sys/ClientAccess.h"

#include <QString>

namespace qx {

// Whether a user who may not already change the client (ClientAccess::MayChange) may rename
// or remove files in folder, so that a copy kept there could be swapped for an older one: the
// folder's owner is such a user, or, without the sticky bit, a user its list lets write there,
// a member of a group its list or its bits let write there (those the group lists and those
// whose own group it is), or everyone while the client does not let everyone read and write
// it. A folder of this user's or root's that nobody else may write in is judged without the
// client; otherwise client is the client's access, and where it (null: it could not be read)
// or the folder's list cannot be read, the answer is true.
bool OthersMayRenameIn(const QString& folder, const ClientAccess* client);

} // namespace qx
