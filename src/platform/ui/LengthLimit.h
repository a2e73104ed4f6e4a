#pragma once
// Internal: the typing limit of the layer's one-line edits.

class QLineEdit;

namespace qx::detail {

// Limits what the user types or pastes into edit to length characters (0: no limit),
// leaving text the program sets untouched, as a Windows edit's text limit does.
void LimitTypedLength(QLineEdit* edit, int length);

} // namespace qx::detail
