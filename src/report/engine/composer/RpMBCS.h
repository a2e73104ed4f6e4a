#pragma once
// Character-aware text routines: characters are counted as the user sees them, a
// surrogate pair and a character with its combining marks being one character.

#include <QString>

namespace qx {

// count characters from the index-th (from 1; below 1 counts as 1).
QString CharCopy(const QString& text, int index, int count);
// Removes count characters from the index-th on; nothing when the index lies beyond the end.
void CharDelete(QString& text, int index, int count);

} // namespace qx
