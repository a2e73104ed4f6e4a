#pragma once
// TRegistry: the settings store that stands in for the current user's registry.
// Keys are backslash-separated paths ("Software\Quillex\2021\Splash"), compared without
// regard to letter case like the registry's; values are typed (text, 32-bit integer or
// binary bytes; a float is a double kept as its 8 bytes, as the registry's float format).
// The store is one JSON file in the settings folder. Every write locks the file against
// other running copies, re-reads it, applies the one change and replaces the file
// atomically, so two copies never lose each other's settings.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qx {

class TRegistry {
public:
  TRegistry();

  // Opens the key, creating it (and its parents) when canCreate; false when it does not exist.
  bool OpenKey(const QString& key, bool canCreate);
  bool KeyExists(const QString& key) const;
  bool DeleteKey(const QString& key);
  void CloseKey();
  const QString& CurrentPath() const { return Current; }

  bool ValueExists(const QString& name) const;
  // A missing text value reads as empty, as the registry's reader does.
  QString ReadString(const QString& name) const;
  // A missing or non-integer value raises ERegistryException.
  int ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const;
  // A missing or non-binary value raises ERegistryException.
  QByteArray ReadBinaryData(const QString& name) const;
  // A binary value of exactly 8 bytes, the double's own bytes (little-endian).
  double ReadFloat(const QString& name) const;
  // Bytes the value holds: 4 for an integer, the bytes of a binary value, and for text its
  // UTF-16 code units with the terminating zero; a missing value raises ERegistryException.
  int GetDataSize(const QString& name) const;

  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  void WriteBool(const QString& name, bool value);
  void WriteBinaryData(const QString& name, const QByteArray& value);
  void WriteFloat(const QString& name, double value);
  bool DeleteValue(const QString& name);

  // Full path of the backing file.
  static QString StorePath();

private:
  void RequireOpenKey() const;
  QJsonObject CurrentValues() const;
  // The typed entry of an existing value; a missing one raises ERegistryException.
  QJsonObject TypedValue(const QString& name) const;
  void WriteValue(const QString& name, const QJsonObject& typed);

  QJsonObject Snapshot; // key path -> { value name -> { type: value } }
  QString Current;      // path of the open key; empty when none
};

} // namespace qx
