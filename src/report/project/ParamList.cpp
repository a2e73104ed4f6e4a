/*
 * Keeps an ordered list of text lines and finds them by the part before the "=". Reading and
 * writing share one search, which asks a hash of case-folded names and walks the slots only for a
 * name that itself holds "=". The hash stores slot numbers, so a removal marks its slot dead
 * instead of moving the slots behind it, and packing rebuilds slots and hash together.
 */
#include "report/project/ParamList.h"

namespace qx {

namespace {

// The name part of a line, case-folded; null for a line without "=".
QString KeyOf(const QString& line) {
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  return equals < 0 ? QString() : line.left(equals).toCaseFolded();
}

bool Matches(const QString& line, const QString& prefix) {
  return QStringView(line).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

qsizetype TParamList::Find(const QString& name) const {
  // A name holding "=" can match a line whose own name is shorter: only a walk finds it.
  if (name.contains(QLatin1Char('='))) {
    const QString prefix = name + QLatin1Char('=');
    for (std::size_t slot = 0; slot < Slots.size(); ++slot)
      if (Slots[slot].Live && Matches(Slots[slot].Line, prefix)) return qsizetype(slot);
    return -1;
  }
  return Index.value(name.toCaseFolded(), -1);
}

void TParamList::IndexSlot(qsizetype slot) {
  const QString key = KeyOf(Slots[std::size_t(slot)].Line);
  if (key.isNull()) return;
  const auto it = Index.constFind(key);
  // Lines "A=1" and "a=2" share the key "a": it stays on slot 0, and Shared is set.
  if (it == Index.cend()) Index.insert(key, slot);
  else Shared = true;
}

QString TParamList::Get(const QString& name) const {
  const qsizetype slot = Find(name);
  return slot < 0 ? QString() : Slots[std::size_t(slot)].Line.mid(name.size() + 1);
}

void TParamList::Set(const QString& name, const QString& value) {
  const qsizetype slot = Find(name);
  if (slot < 0) {
    if (value.isEmpty()) return;
    Slots.push_back({name + QLatin1Char('=') + value, true});
    ++Count;
    IndexSlot(qsizetype(Slots.size()) - 1);
    return;
  }
  Slot& line = Slots[std::size_t(slot)];
  if (!value.isEmpty()) {
    // The index needs no update: the new text begins with the same name, so key and slot stay as
    // they were.
    line.Line = name + QLatin1Char('=') + value;
    return;
  }
  // Read before the line is cleared, while it still has a name.
  const QString key = KeyOf(line.Line);
  line = {QString(), false};
  --Count;
  if (Index.value(key, -1) == slot) Index.remove(key);
  if (Shared)
    for (std::size_t later = std::size_t(slot) + 1; later < Slots.size(); ++later)
      if (Slots[later].Live && KeyOf(Slots[later].Line) == key) {
        Index.insert(key, qsizetype(later));
        break;
      }
  // A removal that leaves 10 live lines in 37 or more slots packs them. Lines() builds its own
  // list before SetLines clears the slots.
  if (qsizetype(Slots.size()) > 2 * Count + 16) SetLines(Lines());
}

void TParamList::Clear() {
  Slots.clear();
  Index.clear();
  Count = 0;
  Shared = false;
}

QStringList TParamList::Lines() const {
  QStringList lines;
  lines.reserve(Count);
  for (const Slot& slot : Slots)
    if (slot.Live) lines.append(slot.Line);
  return lines;
}

void TParamList::SetLines(const QStringList& lines) {
  Clear();
  for (const QString& line : lines) {
    Slots.push_back({line, true});
    ++Count;
    IndexSlot(qsizetype(Slots.size()) - 1);
  }
}

} // namespace qx
