#pragma once
// The project filer: TDuzoWriter writes a component record (class name, name, tagged
// property values, defined properties, children) and TDuzoReader reads it back, creating
// components by registered class name, skipping unknown classes and properties, and turning
// references to components not yet read into forward references.

#include "report/project/RvTypeInfo.h"
#include "report/project/RvUtil.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace qx {

class TDuzoComponent;
class TDuzoProjectItem;

// Tags of property values.
enum TDuzoValueTag : std::uint8_t {
  tagIdent = 0,
  tagSmallInt = 1,
  tagSmallNegInt = 2,
  tagInteger = 3,
  tagChar = 4,
  tagFloat = 5,
  tagString = 6,
  tagSet = 7,
  tagObject = 8,
  tagComponentList = 9,
  tagObjectList = 10,
};

using TDuzoReaderProc = std::function<void(TDuzoFiler& filer)>;
using TDuzoWriterProc = std::function<void(TDuzoFiler& filer)>;
// Defined properties exchange their value as the bytes of form-stream values.
using TDefinedReadProc = std::function<void(const QByteArray& data)>;
using TDefinedWriteProc = std::function<QByteArray()>;

class TDuzoFiler {
public:
  TDuzoFiler(TStreamHelper& helper, bool isReader) : FStreamHelper(helper), FIsReader(isReader) {}
  virtual ~TDuzoFiler() = default;

  TStreamHelper& StreamHelper() const { return FStreamHelper; }
  bool IsReader() const { return FIsReader; }
  // Stores a property under its own procedures; only the one for this direction counts.
  void OverrideProperty(const QString& name, TDuzoReaderProc readData, TDuzoWriterProc writeData);
  virtual void DefineProperty(const QString& name, const TDefinedReadProc& readData,
                              const TDefinedWriteProc& writeData, bool hasData) = 0;

  // Values of an override procedure.
  void WriteID(const QString& value);
  void WriteInteger(std::int64_t value);
  void WriteFloat(double value);
  void WriteString(const QString& value);
  QString ReadString() { return FStreamHelper.ReadString(); }
  std::int32_t ReadInteger() { return FStreamHelper.Read<std::int32_t>(); }
  double ReadFloat();

protected:
  struct TPropertyOverride {
    TDuzoReaderProc ReadProc;
    TDuzoWriterProc WriteProc;
  };
  const TPropertyOverride* FindOverride(const QString& name) const;
  std::map<QString, TPropertyOverride> FOverrideList; // by upper-case name
  TStreamHelper& FStreamHelper;
  TDuzoComponent* FRootOwner = nullptr;

private:
  bool FIsReader;
};

class TDuzoWriter : public TDuzoFiler {
public:
  explicit TDuzoWriter(TStreamHelper& helper) : TDuzoFiler(helper, false) {}

  void WriteComponent(TDuzoComponent& value, bool doChildren);
  void WriteChildren(TDuzoComponent& instance);
  void WriteProperties(TPublished& instance);
  void WriteProperty(TPublished& instance, const TPropInfo& prop);
  void DefineProperty(const QString& name, const TDefinedReadProc& readData, const TDefinedWriteProc& writeData,
                      bool hasData) override;

private:
  QString ReferenceName(const TDuzoComponent* target) const;
};

class TDuzoReader : public TDuzoFiler {
public:
  explicit TDuzoReader(TStreamHelper& helper) : TDuzoFiler(helper, true) {}

  // Reads an existing object's own record. A record of another class is read to its end
  // and dropped, so the stream stays in step; the object is left as it was.
  void ReadIntoComponent(TDuzoComponent& value);
  // Reads a child record; null for a class that is unknown or refuses the parent.
  TDuzoComponent* ReadComponent(TDuzoComponent* owner, TDuzoComponent* parent);
  void ReadProperties(TPublished& instance);
  // Reads one tagged value; it is stored only when the property is known, has a setter and
  // nothing is being absorbed.
  void ReadProperty(TPublished* instance, const TPropInfo* prop);
  bool AbsorbProperty() const { return FAbsorbCount > 0; }
  void DefineProperty(const QString& name, const TDefinedReadProc& readData, const TDefinedWriteProc& writeData,
                      bool hasData) override;

  TDuzoProjectItem* MasterProject = nullptr;
  bool AddComponents = false;

private:
  void ReadChildren(TDuzoComponent* owner, TDuzoComponent* parent);
  TDuzoComponent* ResolveReference(const QString& name) const;
  void AddForwardRef(const QString& name, TPublished* instance, const TPropInfo* prop, int index);
  std::int64_t ReadOrdinal(std::uint8_t tag);
  // The members of a set value as bits; unknown gets the first member names lacks.
  std::int64_t ReadSet(const QStringList* names, QString& unknown);
  // Under RejectUnknown, raises the error of a value that prop's type does not know, and of a
  // property that instance's class does not have; both name the component being read.
  void RefuseUnknownValue(const TPublished* instance, const TPropInfo& prop, const QString& value) const;
  void RefuseUnknownProperty(const TPublished* instance, const QString& name) const;
  // The printable name of instance, or of the component whose record holds it.
  QString ComponentNameOf(const TPublished* instance) const;
  void ReadObjectValue(TPublished* instance, const TPropInfo* prop, std::uint8_t tag, bool store);
  void ReadPropertiesOf(TPublished* instance);

  bool PropHandled = false;
  QString PropName;
  int FAbsorbCount = 0;
  int Depth = 0; // nesting of records and objects being read
  TDuzoComponent* FCurrentParent = nullptr;
  TDuzoComponent* FCurrentComp = nullptr;
};

// Form-stream values of defined properties: a list of strings, a string, binary data.
QByteArray FormStringList(const QStringList& lines);
QStringList ReadFormStringList(const QByteArray& data);
QByteArray FormString(const QString& text);
QString ReadFormString(const QByteArray& data);

} // namespace qx
