#pragma once
// The page-selection syntax shared by the page composer and the snapshot player: tokens
// separated by ",", each a page number, a range "from-to" (an empty start means 1, an empty
// end every page from the start on), or one of the words E or EVEN, O or ODD, A or ALL, and
// R (matches nothing). Examples: "1-3,7", "5-", "-2", "ODD".

#include <QString>

namespace qx {

// True when the selection names the page. A token that is neither a word nor a number
// raises EConvertError.
bool PageInSelection(const QString& selection, int page);

} // namespace qx
