#pragma once
// The strings of script values. A string variable of a script is an 8-byte slot holding a
// handle: 0 is the empty string, any other value names a reference-counted text in one
// table shared by every module, since strings move freely between their data segments.
// A slot's bytes are script memory that damaged code can overwrite, so every handle is
// looked up before use and an unknown one raises instead of being followed.

#include <QString>

#include <cstdint>

namespace qx {

using TStringHandle = std::uint64_t;

// The longest text a script value may hold (16 Mi UTF-16 units). A script that keeps
// doubling a text would otherwise take all memory and bring the program down; past this
// length it gets the error "String too long" instead.
constexpr qint64 MaxScriptStringLength = qint64(1) << 24;
// Raises EReportPrinter "String too long" for a length beyond MaxScriptStringLength.
void CheckScriptStringLength(qint64 length);

// The text of a handle; 0 gives the empty text, an unknown handle raises EReportPrinter.
QString ScriptStringText(TStringHandle handle);
// A new handle with one reference to the text; the empty text gives 0. A text beyond the
// longest length raises.
TStringHandle ScriptStringMake(const QString& text);
// One more reference to a live handle (nothing for 0); an unknown handle raises.
void ScriptStringAddRef(TStringHandle handle);
// One reference less; the text goes with its last reference. An unknown handle raises.
void ScriptStringRelease(TStringHandle handle);
// The number of live texts (for tests and for a host that checks for leaks).
int ScriptStringCount();
// Frees every text; only for a host that knows no script value is left (the fuzzer).
void ScriptStringClearAll();

} // namespace qx
