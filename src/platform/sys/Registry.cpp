/*
 * Keeps a tree of keys with typed values in one JSON file. The tree is stored flat: the top-level
 * object maps each key's full backslash path to an object of its values. OpenKey loads the file
 * into Snapshot and sets Current, which must be done before values are read or written. Reads are
 * answered from Snapshot, so another program's change shows only after the next OpenKey or change
 * made here. Changes go through ModifyStore, which rereads the file under a lock, and its result
 * replaces Snapshot.
 */
#include "platform/sys/Registry.h"

#include "platform/sys/Exception.h"
#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

#include <bit>
#include <cstring>
#include <functional>

namespace qx {
namespace {

// The tags name a value's type: each value is an object with one tagged member, so the integer 5
// is kept as {"dword": 5}.
const QString TextType = QStringLiteral("sz");
const QString IntegerType = QStringLiteral("dword");
const QString BinaryType = QStringLiteral("binary"); // the bytes as hex text

ERegistryException InvalidType(const QString& name) {
  return ERegistryException("Invalid data type for '" + name + "'");
}

// Outer backslashes are dropped, so "\Software\App\" and "Software\App" name the same key.
QString NormalizeKey(const QString& key) {
  QString k = key;
  while (k.startsWith('\\')) k.remove(0, 1);
  while (k.endsWith('\\')) k.chop(1);
  return k;
}

// The stored spelling of a key or value name that matches name without regard to case.
QString FindName(const QJsonObject& object, const QString& name) {
  // A scan is needed because QJsonObject's own lookup is case-sensitive. An empty result means not
  // found.
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
  return {};
}

QJsonObject LoadStore() {
  QFile file(TRegistry::StorePath());
  // A file not made yet counts as an empty store. One that is unreadable or damaged throws
  // instead, which also keeps ModifyStore from saving over it.
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw ERegistryException("Unable to read the settings store " + file.fileName() + ": " + file.errorString());
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !doc.isObject())
    throw ERegistryException("The settings store " + file.fileName() + " is damaged: " + parseError.errorString());
  return doc.object();
}

// Runs change on the freshly read store under the lock shared by all running copies and
// saves the result atomically; returns the saved store.
QJsonObject ModifyStore(const std::function<void(QJsonObject&)>& change) {
  const QString path = TRegistry::StorePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    throw ERegistryException("Unable to create the settings folder for " + path);
  QLockFile lock(path + ".lock");
  // Waits up to 10 seconds for another program to finish its change.
  if (!lock.tryLock(10000)) throw ERegistryException("The settings store " + path + " is locked by another program.");
  // The store must be read after the lock is taken: with an older copy, the save would undo what
  // another program wrote in between.
  QJsonObject store = LoadStore();
  change(store);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(store).toJson()) < 0 || !file.commit())
    throw ERegistryException("Unable to write the settings store " + path + ": " + file.errorString());
  return store;
}

} // namespace

TRegistry::TRegistry() = default;

QString TRegistry::StorePath() { return SettingsFolderPath() + "/registry.json"; }

bool TRegistry::KeyExists(const QString& key) const {
  return !FindName(LoadStore(), NormalizeKey(key)).isEmpty();
}

// On false, Current keeps the key opened before, though Snapshot has been loaded afresh.
bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const QString wanted = NormalizeKey(key);
  Snapshot = LoadStore();
  QString found = FindName(Snapshot, wanted);
  if (found.isEmpty()) {
    if (!canCreate) return false;
    Snapshot = ModifyStore([&](QJsonObject& store) {
      // Creating a key creates every missing parent, as the registry does.
      QString path;
      // "A\B\C" makes "A", "A\B" and "A\B\C" in turn. A path already there is left alone, so its
      // values survive.
      for (const QString& part : wanted.split('\\')) {
        path = path.isEmpty() ? part : path + '\\' + part;
        if (FindName(store, path).isEmpty()) store.insert(path, QJsonObject());
      }
    });
    // Looked up again for the stored spelling, which may differ in case if another program made
    // the key meanwhile.
    found = FindName(Snapshot, wanted);
  }
  Current = found;
  return true;
}

bool TRegistry::DeleteKey(const QString& key) {
  const QString wanted = NormalizeKey(key);
  bool removed = false;
  Snapshot = ModifyStore([&](QJsonObject& store) {
    const QStringList keys = store.keys();
    // The names are a copy, so removing from store does not disturb the loop. The added backslash
    // limits the prefix match to subkeys: deleting "App" takes "App\Sub" but leaves "Apple".
    for (const QString& k : keys)
      if (k.compare(wanted, Qt::CaseInsensitive) == 0 || k.startsWith(wanted + '\\', Qt::CaseInsensitive)) {
        store.remove(k);
        removed = true;
      }
  });
  if (removed && Current.compare(wanted, Qt::CaseInsensitive) == 0) Current.clear();
  return removed;
}

void TRegistry::CloseKey() { Current.clear(); }

void TRegistry::RequireOpenKey() const {
  if (Current.isEmpty()) throw ERegistryException("No settings key is open.");
}

QJsonObject TRegistry::CurrentValues() const {
  RequireOpenKey();
  return Snapshot.value(Current).toObject();
}

bool TRegistry::ValueExists(const QString& name) const { return !FindName(CurrentValues(), name).isEmpty(); }

// A missing value reads as an empty string here, while the readers that go through TypedValue
// throw.
QString TRegistry::ReadString(const QString& name) const {
  const QJsonObject values = CurrentValues();
  const QString found = FindName(values, name);
  if (found.isEmpty()) return {};
  const QJsonObject typed = values.value(found).toObject();
  if (!typed.contains(TextType)) throw InvalidType(name);
  return typed.value(TextType).toString();
}

QJsonObject TRegistry::TypedValue(const QString& name) const {
  const QJsonObject values = CurrentValues();
  const QString found = FindName(values, name);
  if (found.isEmpty()) throw InvalidType(name);
  return values.value(found).toObject();
}

int TRegistry::ReadInteger(const QString& name) const {
  const QJsonObject typed = TypedValue(name);
  if (!typed.contains(IntegerType)) throw InvalidType(name);
  return typed.value(IntegerType).toInt();
}

bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
  const QJsonObject typed = TypedValue(name);
  if (!typed.contains(BinaryType)) throw InvalidType(name);
  return QByteArray::fromHex(typed.value(BinaryType).toString().toLatin1());
}

double TRegistry::ReadFloat(const QString& name) const {
  const QByteArray bytes = ReadBinaryData(name);
  // The size must be exact before the bytes are copied into the double.
  if (bytes.size() != int(sizeof(double))) throw InvalidType(name);
  double value = 0;
  std::memcpy(&value, bytes.constData(), sizeof value);
  return value;
}

// Text is counted as UTF-16 with its closing null: "abc" gives (3 + 1) * 2 = 8 bytes.
int TRegistry::GetDataSize(const QString& name) const {
  const QJsonObject typed = TypedValue(name);
  if (typed.contains(IntegerType)) return 4;
  if (typed.contains(BinaryType)) return int(ReadBinaryData(name).size());
  return int((typed.value(TextType).toString().size() + 1) * 2);
}

void TRegistry::WriteValue(const QString& name, const QJsonObject& typed) {
  RequireOpenKey();
  const QString key = Current;
  Snapshot = ModifyStore([&](QJsonObject& store) {
    QString storedKey = FindName(store, key);
    if (storedKey.isEmpty()) storedKey = key; // another copy deleted it meanwhile
    QJsonObject values = store.value(storedKey).toObject();
    const QString storedName = FindName(values, name);
    // Reusing the stored spelling makes a write to "width" replace "Width" rather than add a
    // second value. The whole typed object is replaced, so the type may change too.
    values.insert(storedName.isEmpty() ? name : storedName, typed);
    // values is a copy, so it has to be put back into the store.
    store.insert(storedKey, values);
  });
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  WriteValue(name, QJsonObject{{TextType, value}});
}

void TRegistry::WriteInteger(const QString& name, int value) {
  WriteValue(name, QJsonObject{{IntegerType, value}});
}

void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value) {
  WriteValue(name, QJsonObject{{BinaryType, QString::fromLatin1(value.toHex())}});
}

void TRegistry::WriteFloat(const QString& name, double value) {
  // The raw bytes go into the file as they lie in memory: 1.0 becomes the hex text
  // "000000000000f03f".
  static_assert(std::endian::native == std::endian::little, "floats are stored little-endian");
  WriteBinaryData(name, QByteArray(reinterpret_cast<const char*>(&value), sizeof value));
}

bool TRegistry::DeleteValue(const QString& name) {
  RequireOpenKey();
  bool removed = false;
  const QString key = Current;
  Snapshot = ModifyStore([&](QJsonObject& store) {
    const QString storedKey = FindName(store, key);
    // Returning early leaves removed false, and the store is saved with its contents unchanged.
    if (storedKey.isEmpty()) return;
    QJsonObject values = store.value(storedKey).toObject();
    const QString storedName = FindName(values, name);
    if (storedName.isEmpty()) return;
    values.remove(storedName);
    store.insert(storedKey, values);
    removed = true;
  });
  return removed;
}

} // namespace qx
