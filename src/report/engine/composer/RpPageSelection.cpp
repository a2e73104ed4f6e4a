/*
 * Decides whether a page is to be printed, from a typed selection or, failing that, from a first
 * and last page. The selection is scanned once, and each comma settles the token gathered before
 * it.
 */
#include "report/engine/composer/RpPageSelection.h"

#include "report/engine/composer/RpRPTF.h"

namespace qx {

bool PageInSelection(const QString& selection, int page) {
  QString token;
  bool rangePending = false;
  int rangeStart = 0;
  const qsizetype length = selection.size();
  for (qsizetype i = 0; i <= length; ++i) {
    // A comma is supplied after the end, so the last token is settled like the others.
    const QChar c = i < length ? selection[i] : QChar(u',');
    if (c == QLatin1Char('-')) {
      rangeStart = token.isEmpty() ? 1 : RptfToInt(token);
      rangePending = true;
      token.clear();
      continue;
    }
    if (c != QLatin1Char(',')) {
      token += c;
      continue;
    }
    const QString word = token.toUpper();
    bool selected = false;
    if (word == QLatin1String("E") || word == QLatin1String("EVEN")) selected = page % 2 == 0;
    else if (word == QLatin1String("O") || word == QLatin1String("ODD")) selected = page % 2 != 0;
    else if (word == QLatin1String("A") || word == QLatin1String("ALL")) selected = true;
    else if (word == QLatin1String("R")) selected = false;
    else if (word.isEmpty()) selected = rangePending && page >= rangeStart;
    else {
      const int n = RptfToInt(token);
      selected = rangePending ? rangeStart <= page && page <= n : page == n;
    }
    // Stops at the first match, so later tokens are not converted and cannot raise.
    if (selected) return true;
    rangePending = false;
    token.clear();
  }
  return false;
}

bool PageChosen(const QString& selection, int firstPage, int lastPage, int page) {
  if (!selection.isEmpty()) return PageInSelection(selection, page);
  return firstPage <= page && (LastPageIsOpen(lastPage) || page <= lastPage);
}

} // namespace qx
