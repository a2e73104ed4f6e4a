/*
 * Copies and deletes by visible character instead of by UTF-16 unit. Both routines turn character
 * numbers into string offsets through one list of grapheme boundaries, so neither can split a
 * surrogate pair.
 */
#include "report/engine/composer/RpMBCS.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace qx {

namespace {

// Offsets of every character start, plus the text's end.
std::vector<qsizetype> CharBounds(const QString& text) {
  std::vector<qsizetype> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() > 0) bounds.push_back(finder.position());
  // Keeps the end as the last entry, so there is one character fewer than bounds; an empty text
  // has the single bound 0 and no characters.
  if (bounds.back() != text.size()) bounds.push_back(text.size());
  return bounds;
}

} // namespace

QString CharCopy(const QString& text, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0) return QString();
  const std::vector<qsizetype> bounds = CharBounds(text);
  const auto chars = qsizetype(bounds.size()) - 1;
  if (index > chars) return QString();
  // A count past the end is clamped to the rest. For units 1, 2 and 1 long the bounds are 0, 1, 3,
  // 4, and character 2 is the two units from offset 1.
  const qsizetype last = std::min<qsizetype>(chars, qsizetype(index) - 1 + count);
  return text.mid(bounds[std::size_t(index - 1)], bounds[std::size_t(last)] - bounds[std::size_t(index - 1)]);
}

void CharDelete(QString& text, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0) return;
  const std::vector<qsizetype> bounds = CharBounds(text);
  const auto chars = qsizetype(bounds.size()) - 1;
  if (index > chars) return;
  const qsizetype last = std::min<qsizetype>(chars, qsizetype(index) - 1 + count);
  text.remove(bounds[std::size_t(index - 1)], bounds[std::size_t(last)] - bounds[std::size_t(index - 1)]);
}

} // namespace qx
