#pragma once
// The page-selection syntax shared by the page composer and the snapshot player: tokens
// separated by ",", each a page number, a range "from-to" (an empty start means 1, an empty
// end every page from the start on), or one of the words E or EVEN, O or ODD, A or ALL, and
// R (matches nothing). Examples: "1-3,7", "5-", "-2", "ODD". Without a selection, pages
// are chosen by a range from a first to a last page.

#include <QString>

namespace qx {

// The last page a range holds when the user has chosen none: setups show and store it,
// and it means "to the end", however many pages there are.
inline constexpr int OpenLastPage = 9999;

// Whether a range's last page leaves the range open to the end: OpenLastPage, or 0 as
// older snapshots and renderers hold it.
constexpr bool LastPageIsOpen(int lastPage) { return lastPage == OpenLastPage || lastPage == 0; }

// True when the page is chosen: by the selection when there is one, else by the range
// from firstPage to lastPage.
bool PageChosen(const QString& selection, int firstPage, int lastPage, int page);

// True when the selection names the page. A token that is neither a word nor a number
// raises EConvertError.
bool PageInSelection(const QString& selection, int page);

} // namespace qx
