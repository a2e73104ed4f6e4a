#pragma once
// The named text parameters of a report project: "name=value" lines in the order they were
// first set, a name matching the line that begins with it and "=", ignoring case. An index
// by name keeps setting and reading one parameter as cheap with hundreds set as with one.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qx {

class TParamList {
public:
  // The value after the line's "=", empty when no line matches.
  QString Get(const QString& name) const;
  // Replaces the first matching line in its place, or appends "name=value"; an empty value
  // removes the line.
  void Set(const QString& name, const QString& value);
  void Clear();
  bool IsEmpty() const { return Count == 0; }
  // The lines in order, as a project file stores them.
  QStringList Lines() const;
  void SetLines(const QStringList& lines);

private:
  // The slot of the first line the name matches; -1 when none.
  qsizetype Find(const QString& name) const;
  // Indexes the line of the slot under its name unless an earlier line holds the name.
  void IndexSlot(qsizetype slot);

  struct Slot {
    QString Line;
    bool Live;
  };
  // A removed line leaves a dead slot; the slots are packed when those pile up.
  std::vector<Slot> Slots;
  // Case-folded name to slot, for lines with a "=".
  QHash<QString, qsizetype> Index;
  qsizetype Count = 0;
  // Whether two lines share a name (only lines read whole can).
  bool Shared = false;
};

} // namespace qx
