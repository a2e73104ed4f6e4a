/*
 * Writes project components to a tagged binary stream and builds them again from it. A component
 * record holds a lead byte, class name, name, an object tag, named properties closed by an empty
 * name, and a count followed by the child records. The writer takes the properties from the class
 * info; the reader recurses from ReadComponent through ReadPropertiesOf, ReadProperty and
 * ReadObjectValue. Dropped values are still read in full, with FAbsorbCount raised, because the
 * next value starts where the last one ended. Unresolved references go to the project as forward
 * refs.
 */
#include "report/project/RvFiler.h"

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvClass.h"
#include "report/project/RvDefine.h"

#include "platform/sys/Win1252.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>

#include <optional>

namespace qx {

namespace {

// The largest magnitude WriteInteger stores as an index; beyond it the value takes a full 32-bit
// integer.
constexpr int MaxSmallInt = 268435455;
// Records and nested objects inside one another: far deeper than any designed project goes
// (a component on a band in a region on a page, with its events, is a handful of levels); a
// file that goes beyond it is damaged. Kept small, because an error raised at the bottom
// unwinds every level.
constexpr int MaxNesting = 64;

bool IsStringKind(TTypeKindInfo kind) {
  return kind == TTypeKindInfo::ShortString || kind == TTypeKindInfo::AnsiString ||
         kind == TTypeKindInfo::WideString || kind == TTypeKindInfo::UnicodeString;
}

bool IsOrdinalKind(TTypeKindInfo kind) { return kind == TTypeKindInfo::Integer || kind == TTypeKindInfo::Int64; }

bool IsCharKind(TTypeKindInfo kind) { return kind == TTypeKindInfo::Char || kind == TTypeKindInfo::WChar; }

// The kind an unknown property's value has, by its tag.
TTypeKindInfo KindOfTag(std::uint8_t tag) {
  switch (tag) {
  case tagIdent: return TTypeKindInfo::Enumeration;
  case tagSmallInt:
  case tagSmallNegInt:
  case tagInteger: return TTypeKindInfo::Integer;
  case tagChar: return TTypeKindInfo::Char;
  case tagFloat: return TTypeKindInfo::Float;
  case tagString: return TTypeKindInfo::UnicodeString;
  case tagSet: return TTypeKindInfo::Set;
  // The object and list tags land here, and ReadObjectValue then chooses by the tag itself.
  default: return TTypeKindInfo::Class;
  }
}

// A project manager is its own project; any other component is asked for its project. Null in
// gives null out, so callers may pass an owner that does not exist.
TDuzoProjectItem* ProjectOf(TDuzoComponent* c) {
  if (auto* item = dynamic_cast<TDuzoProjectItem*>(c); item && item->IsProjectManager()) return item;
  return c ? c->Project() : nullptr;
}

// Raises a counter for the life of the scope when on. Clean-up runs in destructors rather
// than in handlers that rethrow: every rethrow of a deep read costs as much as a throw.
class CountScope {
public:
  // The flag lets a caller declare the scope unconditionally and decide by a condition whether it
  // counts; the destructor tests the same flag, so the count stays balanced.
  CountScope(int& count, bool on) : Count(count), On(on) {
    if (On) ++Count;
  }
  ~CountScope() {
    if (On) --Count;
  }
  CountScope(const CountScope&) = delete;
  CountScope& operator=(const CountScope&) = delete;

private:
  int& Count;
  bool On;
};

// Counts one level of recursion and raises at the 65th. ReadComponent holds a level while its
// children are read, and ReadPropertiesOf takes one more for the time it runs, so a component at
// level 64 already fails when its properties are read.
struct NestingGuard {
  explicit NestingGuard(int& depth) : Scope(depth, true) {
    if (depth > MaxNesting)
      RaiseProjectError(Trans(QStringLiteral("The project file is damaged: its components nest too deeply.")));
  }
  // Being a member, it is fully built before the constructor body raises, so its destructor still
  // takes the level back.
  CountScope Scope;
};

// Marks a component as being loaded for the life of the scope.
class LoadingScope {
public:
  explicit LoadingScope(TDuzoComponent* component) : Component(component) {
    if (Component) Component->SetStyleFlag(rcsLoading, true);
  }
  ~LoadingScope() {
    if (Component) Component->SetStyleFlag(rcsLoading, false);
  }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

private:
  TDuzoComponent* Component;
};

} // namespace

// ---- Filer ----

void TDuzoFiler::OverrideProperty(const QString& name, TDuzoReaderProc readData, TDuzoWriterProc writeData) {
  // A class may pass both procedures or just one. An override without the procedure for the
  // current direction is not registered, so the property then goes the regular way. Registering a
  // name again, in whatever case, replaces the earlier entry.
  if (FIsReader ? !readData : !writeData) return;
  FOverrideList[name.toUpper()] = {std::move(readData), std::move(writeData)};
}

const TDuzoFiler::TPropertyOverride* TDuzoFiler::FindOverride(const QString& name) const {
  // Most objects override nothing: no need to fold the name's case.
  if (FOverrideList.empty()) return nullptr;
  const auto it = FOverrideList.find(name.toUpper());
  return it == FOverrideList.end() ? nullptr : &it->second;
}

void TDuzoFiler::WriteID(const QString& value) {
  FStreamHelper.WriteByte(tagIdent);
  FStreamHelper.WriteString(value);
}

// The sign lives in the tag, so an index is never negative: 300 becomes tagSmallInt with 300, -5
// becomes tagSmallNegInt with 5, and -268435456 becomes tagInteger with four bytes. The range test
// also keeps the lowest 32-bit value away from the negation.
void TDuzoFiler::WriteInteger(std::int64_t value) {
  const auto v = std::int32_t(value); // the low 32 bits
  if (v >= 0 && v <= MaxSmallInt) {
    FStreamHelper.WriteByte(tagSmallInt);
    FStreamHelper.WriteIndex(v);
  } else if (v < 0 && v >= -MaxSmallInt) {
    FStreamHelper.WriteByte(tagSmallNegInt);
    FStreamHelper.WriteIndex(-v);
  } else {
    FStreamHelper.WriteByte(tagInteger);
    FStreamHelper.Write(v);
  }
}

void TDuzoFiler::WriteFloat(double value) {
  FStreamHelper.WriteByte(tagFloat);
  const TExtendedBytes bytes = DoubleToExtended(value);
  FStreamHelper.WriteBytes(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

void TDuzoFiler::WriteString(const QString& value) {
  FStreamHelper.WriteByte(tagString);
  FStreamHelper.WriteString(value);
}

// Reads the ten bytes behind the tag; ReadProperty has already taken the tag itself. The width has
// to agree with what WriteFloat puts out.
double TDuzoFiler::ReadFloat() {
  const QByteArray raw = FStreamHelper.ReadBytes(10);
  TExtendedBytes bytes{};
  std::copy(raw.begin(), raw.end(), bytes.begin());
  return ExtendedToDouble(bytes);
}

// ---- Writer ----

void TDuzoWriter::WriteComponent(TDuzoComponent& value, bool doChildren) {
  // ReferenceName shortens names relative to this owner. Each record sets it anew and needs it
  // while its own properties are written, which is done before the children change it.
  FRootOwner = dynamic_cast<TDuzoComponent*>(value.Owner());
  FStreamHelper.WriteByte(0);
  FStreamHelper.WriteString(value.ClassInfo().Name);
  FStreamHelper.WriteString(value.Name());
  WriteProperties(value);
  if (doChildren) WriteChildren(value);
  else FStreamHelper.WriteIndex(0);
}

void TDuzoWriter::WriteChildren(TDuzoComponent& instance) {
  FStreamHelper.WriteIndex(instance.GetChildCount());
  for (int i = 0; i < instance.GetChildCount(); ++i) WriteComponent(*instance.GetChild(i), true);
}

void TDuzoWriter::WriteProperties(TPublished& instance) {
  FStreamHelper.WriteByte(tagObject);
  // Objects held by properties come back into this method through WriteProperty. Setting the list
  // aside keeps the overrides of the outer component from being applied to properties of the same
  // name in the inner object.
  const auto saved = std::move(FOverrideList);
  FOverrideList.clear();
  if (auto* component = dynamic_cast<TDuzoComponent*>(&instance)) component->DefineOverrides(*this);
  instance.DefineProperties(*this);
  for (const TPropInfo* p : instance.ClassInfo().AllProperties()) {
    // An override comes first and is called without asking IsStored. The loop writes nothing for
    // it, so the procedure must write the property name as well as the value, or nothing at all.
    if (const TPropertyOverride* o = FindOverride(p->Name); o && o->WriteProc) o->WriteProc(*this);
    else if (p->IsStored(instance)) WriteProperty(instance, *p);
  }
  FStreamHelper.WriteString(QString());
  FOverrideList = saved;
}

// The value is a byte count and raw bytes without a tag. A reader can therefore only get past it
// through a class that defines the same name, which is why the reader makes objects even for
// records it is going to drop.
void TDuzoWriter::DefineProperty(const QString& name, const TDefinedReadProc&, const TDefinedWriteProc& writeData,
                                 bool hasData) {
  if (!hasData || !writeData) return;
  const QByteArray data = writeData();
  FStreamHelper.WriteString(name);
  FStreamHelper.WriteIndex(int(data.size()));
  FStreamHelper.WriteBytes(data);
}

// A target owned by the current owner or by the project goes by its bare name, such as Region1.
// One owned by another component gets that owner in front, as in Page2.Region1. A leading star
// marks a master-shared target, and ResolveReference uses it to choose the project to search.
QString TDuzoWriter::ReferenceName(const TDuzoComponent* target) const {
  QString name = target->Name();
  const TComponent* owner = target->Owner();
  if (owner && owner != FRootOwner && owner != ProjectOf(FRootOwner)) name = owner->Name() + QLatin1Char('.') + name;
  if (target->IsMasterShared()) name.prepend(QLatin1Char('*'));
  return name;
}

// A value equal to its declared default is left out, and the reader then leaves the property as
// the new object has it. A declared default must therefore match what a freshly created object
// holds, or the value changes between saving and loading.
void TDuzoWriter::WriteProperty(TPublished& instance, const TPropInfo& prop) {
  if (!prop.Set || !prop.IsStored(instance)) return;
  const TPropValue value = prop.Get(instance);
  // Without a declared default the value counts as different and is written. Call it for the kinds
  // held as a 64-bit integer only, since std::get raises on another alternative.
  const auto differs = [&] {
    return !prop.Default || *prop.Default != std::get<std::int64_t>(value);
  };
  const auto name = [&] { FStreamHelper.WriteString(prop.Name); };
  switch (prop.Kind) {
  case TTypeKindInfo::Integer:
  case TTypeKindInfo::Int64:
    if (differs()) {
      name();
      WriteInteger(std::get<std::int64_t>(value));
    }
    return;
  case TTypeKindInfo::Char:
  case TTypeKindInfo::WChar:
    if (differs()) {
      name();
      FStreamHelper.WriteByte(tagChar);
      FStreamHelper.WriteByte(std::uint8_t(std::get<std::int64_t>(value)));
    }
    return;
  case TTypeKindInfo::Enumeration:
    if (differs()) {
      name();
      // Enumerations and sets travel by member name, so reordering the members keeps existing
      // files readable, while renaming one makes its stored value unknown.
      WriteID(prop.Names->value(qsizetype(std::get<std::int64_t>(value))));
    }
    return;
  case TTypeKindInfo::Float:
    name();
    WriteFloat(std::get<double>(value));
    return;
  case TTypeKindInfo::ShortString:
  case TTypeKindInfo::AnsiString:
  case TTypeKindInfo::WideString:
  case TTypeKindInfo::UnicodeString:
    if (!std::get<QString>(value).isEmpty()) {
      name();
      WriteString(std::get<QString>(value));
    }
    return;
  case TTypeKindInfo::Set:
    if (differs()) {
      name();
      FStreamHelper.WriteByte(tagSet);
      const std::int64_t bits = std::get<std::int64_t>(value);
      // With the names A, B and C, the bits 101 write A, C and the closing empty name. An empty
      // set that differs from its default writes the closing name alone.
      for (int i = 0; i < 32 && i < prop.Names->size(); ++i)
        if (bits & (std::int64_t(1) << i)) FStreamHelper.WriteString(prop.Names->at(i));
      FStreamHelper.WriteString(QString());
    }
    return;
  case TTypeKindInfo::Class: {
    TPublished* object = std::get<TPublished*>(value);
    if (!object) {
      // A missing entry already reads as null for a new object, so null is written just when the
      // declared default says otherwise. ReadObjectValue takes the index 0 as null.
      if (prop.Default && *prop.Default != 0) {
        name();
        FStreamHelper.WriteByte(tagSmallInt);
        FStreamHelper.WriteIndex(0);
      }
      return;
    }
    name();
    // A component is stored as a reference by name, never in place, because its own record is
    // written among the children of its parent. The component and list tests must come before the
    // final branch, which writes the object's properties in place.
    if (auto* component = dynamic_cast<TDuzoComponent*>(object)) {
      WriteID(ReferenceName(component));
    } else if (auto* list = dynamic_cast<TDuzoComponentList*>(object)) {
      FStreamHelper.WriteByte(tagComponentList);
      for (const TDuzoComponent* entry : list->Items)
        FStreamHelper.WriteString(entry ? ReferenceName(entry) : QString());
      FStreamHelper.WriteString(QString());
    } else if (auto* items = dynamic_cast<TDuzoPersistentList*>(object)) {
      FStreamHelper.WriteByte(tagObjectList);
      for (int i = 0; i < items->Count(); ++i)
        if (TPublished* item = items->Item(i)) {
          // Each item is its class name followed by an object with its own tag and closing name;
          // the empty class name after the loop ends the list.
          FStreamHelper.WriteString(item->ClassInfo().Name);
          WriteProperties(*item);
        }
      FStreamHelper.WriteString(QString());
    } else {
      WriteProperties(*object);
    }
    return;
  }
  case TTypeKindInfo::Variant:
    // The reader has the matching exception for a variant called Tag; other variants end in the
    // error below, on both sides.
    if (prop.Name == QLatin1String("Tag")) return;
    break;
  default: break;
  }
  RaiseProjectError(Trans(QStringLiteral("Attempt to write invalid property type.  TTypeKind = ")) +
                    QString::number(int(prop.Kind)));
}

// ---- Reader ----

void TDuzoReader::ReadIntoComponent(TDuzoComponent& value) {
  FAbsorbCount = 0;
  const LoadingScope loading(&value);
  FRootOwner = dynamic_cast<TDuzoComponent*>(value.Owner());
  FStreamHelper.ReadByte();
  const QString className = FStreamHelper.ReadString();
  const QString name = FStreamHelper.ReadString();
  const TDuzoClassInfo* info = DuzoClassRegistry().Find(className);
  if (info != &value.ClassInfo()) {
    // A record of another class: read to its end and drop it, so the stream stays in step.
    std::unique_ptr<TPublished> other(info && info->Create ? info->Create(nullptr) : nullptr);
    // With the count raised nothing is stored, and the null owner and parent passed to
    // ReadChildren make the whole subtree count as dropped.
    const CountScope absorbing(FAbsorbCount, true);
    FStreamHelper.ReadByte();
    ReadPropertiesOf(other.get());
    ReadChildren(nullptr, nullptr);
    return;
  }
  TDuzoProjectItem* project = ProjectOf(&value);
  // An item added by an import keeps the name the import gave it, which may differ from
  // the name in its file when that one was taken.
  const bool imported = project && project->Importing() && value.Owner() == project;
  if (!imported) value.SetName(name);
  if (project) project->RemoveForwardRefs(&value);
  FStreamHelper.ReadByte();
  ReadProperties(value);
  ReadChildren(&value, &value);
}

void TDuzoReader::ReadChildren(TDuzoComponent* owner, TDuzoComponent* parent) {
  const int count = FStreamHelper.ReadIndex();
  for (int i = 0; i < count; ++i) ReadComponent(owner, parent);
}

// Reads one record and returns the component, or null when it was dropped. In both cases the
// stream stands behind the whole subtree afterwards, so the caller can go on with the next
// sibling.
TDuzoComponent* TDuzoReader::ReadComponent(TDuzoComponent* owner, TDuzoComponent* parent) {
  NestingGuard guard(Depth);
  FRootOwner = owner;
  FCurrentParent = parent;
  FStreamHelper.ReadByte();
  const QString className = FStreamHelper.ReadString();
  const QString name = FStreamHelper.ReadString();

  // Inside a dropped subtree, or for a class that refuses its parent, an object without an
  // owner still reads the record, so that the values its class defines itself are known.
  const bool absorbing = AbsorbProperty() || !owner || !parent;
  const TDuzoClassInfo* info = DuzoClassRegistry().Find(className);
  TPublished* made = info && info->Create ? info->Create(absorbing ? nullptr : owner) : nullptr;
  auto* object = dynamic_cast<TDuzoComponent*>(made);
  // A registered class that is not a component cannot stand here; it is deleted and treated like
  // an unknown one.
  if (!object) delete made;
  std::unique_ptr<TDuzoComponent> rejected;
  TDuzoComponent* accepted = nullptr;
  std::optional<LoadingScope> loading;
  if (!object) {
    // Within a part that is already being dropped there is neither an error nor a message, so an
    // unknown class is reported once and not again for what lies below it.
    if (!absorbing && FStreamHelper.RejectUnknown)
      RaiseProjectError(Trans(QStringLiteral("The project file is damaged: it holds a component of the unknown "
                                             "class \"%1\".")
                                  .arg(PrintableText(className))));
    if (!absorbing)
      ShowMessage(Trans(QStringLiteral("Unknown class \"%1\" found.  You will need to include the unit containing "
                                       "this component to your uses clause.")
                            .arg(className)));
  } else if (!absorbing && object->AcceptParent(parent->ClassInfo()) && parent->AcceptChild(*info)) {
    // Both sides have agreed at this point: the object accepts the parent's class and the parent
    // accepts the object's class.
    accepted = object;
    loading.emplace(accepted);
    // Set before the properties are read, because ReadObjectValue makes it the owner of new events
    // and ComponentNameOf uses it in error messages.
    FCurrentComp = accepted;
    accepted->SetParent(parent);
    accepted->SetName(name);
    if (TDuzoProjectItem* project = ProjectOf(owner)) project->RemoveForwardRefs(accepted);
    // Listeners are told before the properties and children are read, so they find the parent and
    // the name set but no stored values yet.
    if (AddComponents) NotifyComponentAdded(accepted);
  } else {
    rejected.reset(object);
  }
  {
    // An unknown or rejected component is read with its whole subtree and dropped.
    const CountScope absorbing(FAbsorbCount, !accepted);
    FStreamHelper.ReadByte();
    ReadPropertiesOf(accepted ? accepted : rejected.get());
    // The owner is passed on unchanged while the parent moves down a level, so all descendants
    // belong to the same owner. After a rejection the parent is null, which makes ReadComponent
    // drop each descendant too.
    ReadChildren(owner, accepted);
  }
  // Ends the loading state now that the whole subtree is read. Reading the children has moved the
  // two fields below, so they are set back to this level.
  loading.reset();
  FCurrentParent = parent;
  FCurrentComp = accepted;
  return accepted;
}

void TDuzoReader::ReadProperties(TPublished& instance) { ReadPropertiesOf(&instance); }

// Reads properties up to the empty name; the instance may be null, and then the values are just
// consumed. Each name is offered in turn to DefineProperties, to the overrides and to the
// published properties. That order matters, because values written by DefineProperty carry no tag
// and ReadProperty would misread them.
void TDuzoReader::ReadPropertiesOf(TPublished* instance) {
  NestingGuard guard(Depth);
  auto saved = std::move(FOverrideList);
  FOverrideList.clear();
  if (auto* component = dynamic_cast<TDuzoComponent*>(instance)) component->DefineOverrides(*this);
  for (;;) {
    // The name is a member because DefineProperties calls back into DefineProperty, which compares
    // against it and reports a match through PropHandled.
    PropName = FStreamHelper.ReadString();
    if (PropName.isEmpty()) break;
    PropHandled = false;
    const bool position = PropName.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0 ||
                          PropName.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0;
    if (instance && !position) instance->DefineProperties(*this);
    if (PropHandled) continue;
    // While values are being dropped the override is passed over and ReadProperty consumes the
    // value. What an override writes must therefore have the same form as the plain property.
    if (const TPropertyOverride* o = FindOverride(PropName); o && o->ReadProc && !AbsorbProperty()) {
      o->ReadProc(*this);
      continue;
    }
    const TPropInfo* prop = instance ? instance->ClassInfo().FindProperty(PropName) : nullptr;
    if (!prop && instance && !AbsorbProperty()) RefuseUnknownProperty(instance, PropName);
    // An unknown property is read by its tag with storing switched off, which skips exactly its
    // bytes.
    const CountScope unknown(FAbsorbCount, !prop);
    ReadProperty(instance, prop);
  }
  FOverrideList = std::move(saved);
}

void TDuzoReader::DefineProperty(const QString& name, const TDefinedReadProc& readData, const TDefinedWriteProc&,
                                 bool) {
  // The class calls this once for each name it defines; the flag stops a second match from reading
  // on into the next property.
  if (PropHandled || !readData || name.compare(PropName, Qt::CaseInsensitive) != 0) return;
  // The bytes are taken even when the value is dropped; just the callback is left out.
  const QByteArray data = FStreamHelper.ReadBytes(FStreamHelper.ReadIndex());
  if (!AbsorbProperty()) readData(data);
  PropHandled = true;
}

std::int64_t TDuzoReader::ReadOrdinal(std::uint8_t tag) {
  switch (tag) {
  case tagSmallInt: return FStreamHelper.ReadIndex();
  case tagSmallNegInt: return -std::int64_t(FStreamHelper.ReadIndex());
  case tagInteger: return FStreamHelper.Read<std::int32_t>();
  default: return 0;
  }
}

std::int64_t TDuzoReader::ReadSet(const QStringList* names, QString& unknown) {
  std::int64_t bits = 0;
  for (QString member = FStreamHelper.ReadString(); !member.isEmpty(); member = FStreamHelper.ReadString()) {
    // Without names the members are merely consumed. The first unknown one is kept for the message
    // and reading goes on to the closing empty name, so the stream stays in step when unknown
    // values are tolerated.
    const qsizetype at = names ? names->indexOf(member, 0) : -1;
    if (at >= 0 && at < 32) bits |= std::int64_t(1) << at;
    else if (names && unknown.isEmpty()) unknown = member;
  }
  return bits;
}

QString TDuzoReader::ComponentNameOf(const TPublished* instance) const {
  const auto* component = dynamic_cast<const TDuzoComponent*>(instance);
  // An object that is no component, such as an event, is reported under the component being read.
  if (!component) component = FCurrentComp;
  return PrintableText(component ? component->Name() : QString());
}

void TDuzoReader::RefuseUnknownValue(const TPublished* instance, const TPropInfo& prop, const QString& value) const {
  // Returns quietly when unknown values are tolerated, so callers must be ready to carry on after
  // the call.
  if (!FStreamHelper.RejectUnknown) return;
  RaiseProjectError(Trans(QStringLiteral("The project file is damaged: the property %1 of \"%2\" holds the unknown "
                                         "value \"%3\"."))
                        .arg(prop.Name, ComponentNameOf(instance), PrintableText(value)));
}

void TDuzoReader::RefuseUnknownProperty(const TPublished* instance, const QString& name) const {
  if (!FStreamHelper.RejectUnknown) return;
  RaiseProjectError(Trans(QStringLiteral("The project file is damaged: \"%1\" holds the unknown property %2."))
                        .arg(ComponentNameOf(instance), PrintableText(name)));
}

// A starred name is looked up in the master project when there is one, without falling back to the
// own project. Without a master project the star is dropped and the name is searched in the own
// project.
TDuzoComponent* TDuzoReader::ResolveReference(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  if (name.startsWith(QLatin1Char('*')) && MasterProject) return MasterProject->FindDuzoComponent(name.mid(1), FRootOwner);
  const QString plain = name.startsWith(QLatin1Char('*')) ? name.mid(1) : name;
  TDuzoProjectItem* project = ProjectOf(FRootOwner);
  return project ? project->FindDuzoComponent(plain, FRootOwner) : nullptr;
}

// Notes a reference that did not resolve. With a property, the instance is the object that has it;
// with a null property, the instance is a component list and the index is the slot to fill.
// Without a project nothing is noted and the reference stays null.
void TDuzoReader::AddForwardRef(const QString& name, TPublished* instance, const TPropInfo* prop, int index) {
  if (TDuzoProjectItem* project = ProjectOf(FRootOwner))
    project->AddForwardRef({name.startsWith(QLatin1Char('*')) ? name.mid(1) : name, FRootOwner, instance, prop, index});
}

void TDuzoReader::ReadProperty(TPublished* instance, const TPropInfo* prop) {
  const std::uint8_t tag = FStreamHelper.ReadByte();
  const TTypeKindInfo kind = prop ? prop->Kind : KindOfTag(tag);
  // Every branch below reads its value first and looks at this flag afterwards; testing it earlier
  // would leave the bytes in the stream.
  const bool store = !AbsorbProperty() && prop && prop->Set && instance;
  if (IsOrdinalKind(kind)) {
    const std::int64_t value = ReadOrdinal(tag);
    if (store) prop->Set(*instance, value);
  } else if (IsCharKind(kind)) {
    const std::uint8_t value = FStreamHelper.ReadByte();
    if (store) prop->Set(*instance, std::int64_t(value));
  } else if (kind == TTypeKindInfo::Enumeration) {
    // A name the type does not know leaves the property as it was, or is refused.
    const QString value = FStreamHelper.ReadString();
    const qsizetype at = prop && prop->Names ? prop->Names->indexOf(value) : -1;
    if (store && at < 0 && prop->Names) RefuseUnknownValue(instance, *prop, value);
    if (store && at >= 0) prop->Set(*instance, std::int64_t(at));
  } else if (kind == TTypeKindInfo::Float) {
    const double value = ReadFloat();
    if (store) prop->Set(*instance, value);
  } else if (IsStringKind(kind)) {
    const QString value = FStreamHelper.ReadString();
    if (store) prop->Set(*instance, value);
  } else if (kind == TTypeKindInfo::Set) {
    QString unknown;
    const std::int64_t value = ReadSet(prop ? prop->Names : nullptr, unknown);
    if (store && !unknown.isEmpty()) RefuseUnknownValue(instance, *prop, unknown);
    if (store) prop->Set(*instance, value);
  } else if (kind == TTypeKindInfo::Class) {
    ReadObjectValue(instance, prop, tag, store);
  } else if (!(kind == TTypeKindInfo::Variant && prop && prop->Name == QLatin1String("Tag"))) {
    RaiseProjectError(Trans(QStringLiteral("Attempt to read invalid property type.  TTypeKind = ")) +
                      QString::number(int(kind)));
  }
}

void TDuzoReader::ReadObjectValue(TPublished* instance, const TPropInfo* prop, std::uint8_t tag, bool store) {
  switch (tag) {
  case tagIdent: {
    const QString name = FStreamHelper.ReadString();
    if (!store) return;
    TDuzoComponent* target = ResolveReference(name);
    // An unresolved target sets the property to null first, so it does not keep an older reference
    // while the forward ref is pending.
    prop->Set(*instance, static_cast<TPublished*>(target));
    if (!target && !name.isEmpty()) AddForwardRef(name, instance, prop, 0);
    return;
  }
  case tagSmallInt: {
    const int value = FStreamHelper.ReadIndex();
    if (store && value == 0) prop->Set(*instance, static_cast<TPublished*>(nullptr));
    return;
  }
  case tagObject: {
    // Objects held by a property are read in place; a component is never made this way.
    // A value that is not stored is read into an object of the property's class made for
    // the purpose, or for an unknown property into the instance, while absorbing.
    const TDuzoClassInfo* propClass = prop ? prop->PropClass() : nullptr;
    const bool component = propClass && propClass->InheritsFrom(TDuzoComponent::StaticClass());
    TPublished* target = nullptr;
    std::unique_ptr<TPublished> scratch;
    if (store && !component) {
      target = std::get<TPublished*>(prop->Get(*instance));
      if (!target && propClass && propClass->Create) {
        TPublished* made = propClass->Create(nullptr);
        if (auto* event = dynamic_cast<TDuzoEvent*>(made)) event->Owner = FCurrentComp;
        prop->Set(*instance, made);
        // Asked again because the setter may keep a copy, and the values that follow must go into
        // the object the property really holds. If it holds none, the new object is deleted and a
        // scratch object takes the values.
        target = std::get<TPublished*>(prop->Get(*instance));
        if (target != made) delete made; // the setter copied it
      }
    }
    if (!target && propClass && !component && propClass->Create) scratch.reset(propClass->Create(nullptr));
    const CountScope absorbing(FAbsorbCount, !target);
    ReadPropertiesOf(target ? target : scratch ? scratch.get() : prop ? nullptr : instance);
    return;
  }
  case tagComponentList: {
    TDuzoComponentList list;
    QStringList missing;
    std::vector<int> missingAt;
    for (QString name = FStreamHelper.ReadString(); !name.isEmpty(); name = FStreamHelper.ReadString()) {
      TDuzoComponent* target = store ? ResolveReference(name) : nullptr;
      if (store && !target) {
        missing << name;
        // A missing target still takes a null slot, so positions hold: for A, B, C with B missing,
        // the list is A, null, C and the noted index is 1.
        missingAt.push_back(int(list.Items.size()));
      }
      list.Items.push_back(target);
    }
    if (!store) return;
    prop->Set(*instance, &list);
    auto* held = dynamic_cast<TDuzoComponentList*>(std::get<TPublished*>(prop->Get(*instance)));
    // Forward refs must point into the list the property keeps, because the local one is gone when
    // this method returns.
    if (held && held != &list)
      for (qsizetype i = 0; i < missing.size(); ++i) AddForwardRef(missing[i], held, nullptr, missingAt[std::size_t(i)]);
    return;
  }
  case tagObjectList: {
    // The list held by the property takes the items in place of its own. Items of a value
    // that is not stored are read into objects made for the purpose, so that values their
    // class defines itself are known, and dropped.
    auto* list = store ? dynamic_cast<TDuzoPersistentList*>(std::get<TPublished*>(prop->Get(*instance))) : nullptr;
    if (list) list->Clear();
    for (QString name = FStreamHelper.ReadString(); !name.isEmpty(); name = FStreamHelper.ReadString()) {
      FStreamHelper.ReadByte();
      // Owns the item until the list takes it over below, so an error while its properties are
      // read does not leak it.
      std::unique_ptr<TPublished> item;
      if (list) {
        item.reset(list->CreateItem(name, FRootOwner));
      } else if (const TDuzoClassInfo* info = DuzoClassRegistry().Find(name); info && info->Create) {
        item.reset(info->Create(nullptr));
      }
      const bool keep = list && item;
      {
        const CountScope absorbing(FAbsorbCount, !keep);
        ReadPropertiesOf(item.get());
      }
      if (keep) list->Add(item.release());
    }
    return;
  }
  default: return;
  }
}

// ---- Form-stream values ----

namespace {

// The short form has a one-byte length and needs text that survives the trip through Windows-1252
// unchanged. Otherwise the text goes out as a four-byte count of UTF-16 units and two bytes per
// unit, low byte first: a single Ω gives 01 00 00 00 A9 03.
void WriteFormValue(QByteArray& out, const QString& text) {
  const QByteArray ansi = ToWin1252(text);
  if (FromWin1252(ansi) == text && ansi.size() <= 255) {
    out.append(char(TFormValueType::String));
    out.append(char(ansi.size()));
    out.append(ansi);
    return;
  }
  out.append(char(TFormValueType::WString));
  const auto count = std::uint32_t(text.size());
  for (int i = 0; i < 4; ++i) out.append(char(count >> (8 * i)));
  for (const QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
}

QString ReadFormValue(TStreamHelper& in, std::uint8_t type) {
  const auto length = [&] {
    const std::int32_t n = in.Read<std::int32_t>();
    // A negative length can only come from damaged data and must not reach ReadBytes.
    if (n < 0) throw EInOutError(Trans(QStringLiteral("The file ends early: it is damaged or incomplete.")));
    return qint64(n);
  };
  switch (TFormValueType(type)) {
  case TFormValueType::String: return FromWin1252(in.ReadBytes(in.ReadByte()));
  case TFormValueType::LString: return FromWin1252(in.ReadBytes(length()));
  case TFormValueType::UTF8String: return QString::fromUtf8(in.ReadBytes(length()));
  case TFormValueType::WString: {
    const qint64 count = length();
    // Checked before the count sizes anything: with 5 bytes left and a count of 3, 3 exceeds 2,
    // and asking for 6 bytes fails.
    if (count > in.Remaining() / 2) in.ReadBytes(in.Remaining() + 1); // raises: too short
    const QByteArray bytes = in.ReadBytes(count * 2);
    QString text(count, Qt::Uninitialized);
    // The casts to unsigned matter where char is signed: a low byte of E9 would otherwise spread
    // ones over the high byte.
    for (qint64 i = 0; i < count; ++i)
      text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
    return text;
  }
  // A list or an end marker in the place of a value ends here too, so lists cannot be nested.
  default:
    RaiseProjectError(Trans(QStringLiteral("The project file is damaged: a stored value has an unknown type.")));
  }
}

} // namespace

// A list marker, one value per line and an end marker; no count is stored, so ReadFormStringList
// reads until the end marker.
QByteArray FormStringList(const QStringList& lines) {
  QByteArray out(1, char(TFormValueType::List));
  for (const QString& line : lines) WriteFormValue(out, line);
  out.append(char(TFormValueType::Null));
  return out;
}

QStringList ReadFormStringList(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  TStreamHelper in(buffer);
  if (in.ReadByte() != std::uint8_t(TFormValueType::List))
    RaiseProjectError(Trans(QStringLiteral("The project file is damaged: a stored list is not a list.")));
  QStringList lines;
  for (std::uint8_t type = in.ReadByte(); type != std::uint8_t(TFormValueType::Null); type = in.ReadByte())
    lines << ReadFormValue(in, type);
  return lines;
}

QByteArray FormString(const QString& text) {
  QByteArray out;
  WriteFormValue(out, text);
  return out;
}

// Takes the first value and ignores bytes behind it; the data must not be a list, which
// ReadFormValue refuses.
QString ReadFormString(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  TStreamHelper in(buffer);
  return ReadFormValue(in, in.ReadByte());
}

} // namespace qx
