#pragma once
// The names that posting, Close Quarter and the put-back of either use for a client: its two
// files, the markers and copies beside them, the Backup and Quarterly_Data folders with the
// copies in them, and the working names of each copy. Another user's link there (or anything
// else that is not what the name is for) is named before any of them is used, so that no way
// out is offered that reads, writes or moves what lies behind it.

#include <QString>

namespace qx {

// Why a command on the client of clientFile, or the put-back of one that did not finish, does
// not go on: the first of its names that holds another user's link or other entry that is not
// what the name is for (OthersEntryText). Empty where none does.
QString OthersEntryAtCommandNames(const QString& clientFile);

// Raises as a failed copy does, before anything is written, where OthersEntryAtCommandNames
// names something for the open client. Posting and Close Quarter ask this before they copy.
void RefuseOthersEntriesAtCommandNamesOrRaise();

} // namespace qx
