/*
 * Keeps script texts in one process-wide map from handle to text and reference count. A new text
 * starts with one reference, and later changes go through the same checked lookup. Handle 0 has no
 * entry, so each routine that takes a handle answers it before looking.
 */
#include "report/script/RvLEString.h"

#include "report/engine/composer/RpDefine.h"

#include <unordered_map>

namespace qx {

namespace {

struct TStringEntry {
  QString Text;
  std::int64_t Refs = 0;
};

struct TStringTable {
  std::unordered_map<TStringHandle, TStringEntry> Entries;
  // Handles are never reused, so a stale handle finds nothing instead of another text.
  TStringHandle Next = 0x5354520000000001ULL;
};

TStringTable& Table() {
  static TStringTable table;
  return table;
}

TStringEntry& Entry(TStringHandle handle) {
  auto it = Table().Entries.find(handle);
  if (it == Table().Entries.end()) RaiseReportError(Trans(QStringLiteral("Invalid string reference")));
  // The reference survives later insertions, since unordered_map keeps its nodes in place, but not
  // the erasing of its entry.
  return it->second;
}

} // namespace

QString ScriptStringText(TStringHandle handle) { return handle == 0 ? QString() : Entry(handle).Text; }

void CheckScriptStringLength(qint64 length) {
  if (length > MaxScriptStringLength) RaiseReportError(Trans(QStringLiteral("String too long")));
}

TStringHandle ScriptStringMake(const QString& text) {
  if (text.isEmpty()) return 0;
  CheckScriptStringLength(text.size());
  const TStringHandle handle = Table().Next++;
  Table().Entries.emplace(handle, TStringEntry{text, 1});
  return handle;
}

void ScriptStringAddRef(TStringHandle handle) {
  if (handle != 0) ++Entry(handle).Refs;
}

void ScriptStringRelease(TStringHandle handle) {
  if (handle == 0) return;
  // With two references, the first release leaves 1; the second reaches 0 and erases the text.
  if (--Entry(handle).Refs <= 0) Table().Entries.erase(handle);
}

int ScriptStringCount() { return int(Table().Entries.size()); }

void ScriptStringClearAll() { Table().Entries.clear(); }

} // namespace qx
