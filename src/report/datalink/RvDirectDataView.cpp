/*
 * Reads a report's rows from a named data connection by exchanging numbered events through the
 * process-wide data system. Open finds the connection, gets event 9 accepted, then matches the
 * columns from event 4 to the view's child fields; FetchRow, SetFilter and SetRemoteSort need that
 * open state, and Close ends it with event 10. Arguments are written after PrepareEvent and before
 * CallEvent, and a reply is read right after its call, in the order sent. CreateFields runs a
 * separate exchange to list the columns without setting DataOpened.
 */
#include "report/datalink/RvDirectDataView.h"

#include "report/project/RvProjMan.h"
#include "report/project/RvUtil.h"

#include "platform/ui/Dialogs.h"

namespace qx {

namespace {

using K = TTypeKindInfo;

TDuzoDataSystem& System() {
  CreateGlobalDataSystem();
  return *GlobalDataSystem;
}

// Reads one column description: attribute pairs of a tag and its value, ended by an empty
// tag. Only a tag's first letter counts; unknown tags are skipped.
TDuzoDataFieldInfo ReadColumnDescription(TDuzoDataSystem& system) {
  TDuzoDataFieldInfo info;
  for (;;) {
    // The strings "N", "Total", "W", "12" and an empty one give the name Total and width 12. A
    // repeated tag overwrites the earlier value.
    const QString tag = system.ReadStr();
    if (tag.isEmpty()) return info;
    // Read before the tag is examined, so an unknown tag still consumes its value and the next
    // read starts on a tag.
    const QString value = system.ReadStr();
    switch (tag.at(0).unicode()) {
    case 'N': info.FieldName = value; break;
    case 'T':
      if (const auto type = DataTypeFromName(value)) info.DataType = *type;
      else RaiseReportError(Trans(QStringLiteral("Unknown data type \"%1\" from the data connection.")).arg(value));
      break;
    // Text that is not a number gives width 0.
    case 'W': info.Width = value.toInt(); break;
    case 'L': info.FullName = value; break;
    case 'D': info.Description = value; break;
    default: break;
    }
  }
}

} // namespace

const TDuzoClassInfo& TDuzoDataView::StaticClass() {
  using C = TDuzoDataView;
  static const TDuzoClassInfo info{
      "TDuzoDataView",
      &TDuzoBaseDataView::StaticClass(),
      {prop::Make("ConnectionName", K::UnicodeString, &C::ConnectionName, &C::SetConnectionName)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataView(owner); }};
  return info;
}

// Sets the back pointer from the connection record to this view before any event call can pass the
// record on.
TDuzoDataView::TDuzoDataView(TComponent* owner) : TDuzoBaseDataView(owner) { FDataCon.DataView = this; }

void TDuzoDataView::ErrorBox(const QString& text) const {
  // The text is translated with its %s still in place, so the lookup key does not vary with the
  // connection name.
  MessageBox(Trans(text).replace(QLatin1String("%s"), FConnectionName), Trans(QStringLiteral("Error")),
             MB_OK | MB_ICONSTOP);
}

void TDuzoDataView::Open() {
  // Makes repeated calls harmless, which SetFilter and SetRemoteSort rely on when they call Open
  // unconditionally.
  if (DataOpened) return;
  TDuzoDataSystem& system = System();
  if (!system.IsUnique(FConnectionName)) {
    ErrorBox(QStringLiteral("Error!  Duplicate data connections found with name \"%s\".  Aborting report."));
    AbortProjectReport(this);
  }
  // A connection of this process keeps no data event, so it is looked up at every open.
  if (!FDataCon.DataEvent && !system.OpenDataEvent(FConnectionName, FDataCon)) {
    ErrorBox(QStringLiteral("Error!  Could not open data connection \"%s\".  Aborting report."));
    AbortProjectReport(this);
  }
  // Set before the columns are asked for, and left true if event 4 fails, so AfterReport still
  // sends event 10 and closes the data event.
  DataOpened = system.CallEvent(9, FDataCon);
  if (!DataOpened) {
    AbortProjectReport(this);
    return;
  }
  TDuzoBaseDataView::Open();
  if (!system.CallEvent(4, FDataCon)) {
    AbortProjectReport(this);
    return;
  }
  // Has to follow event 4 directly, because it reads that event's reply.
  ReadColumns();
}

// Rebuilds the name list from the reply: a column count, then one description per column. A column
// without a matching child is still listed, with a null field.
void TDuzoDataView::ReadColumns() {
  ClearFieldNames();
  TDuzoDataSystem& system = System();
  try {
    const int count = system.ReadInt();
    for (int i = 0; i < count; ++i) {
      const TDuzoDataFieldInfo column = ReadColumnDescription(system);
      // Child fields are compared in this quoted form, ignoring case; the brackets come off again
      // when the name is listed.
      const QString name = AngleQuoteName(column.FieldName);
      TDuzoDataField* field = nullptr;
      for (int c = 0; c < GetChildCount() && !field; ++c)
        if (auto* child = dynamic_cast<TDuzoDataField*>(GetChild(c));
            child && CompareTextIgnoreCase(child->FieldName(), name) == 0)
          field = child;
      // A field of another type cannot read the column: the view keeps no names at all.
      if (field && field->GetDataType() != column.DataType) {
        ClearFieldNames();
        return;
      }
      // The index is the column's position in the reply, so a field matching the second column
      // gets 1.
      if (field) field->DataIndex = i;
      AddFieldName(StripAngleBrackets(name), field);
    }
  } catch (const EReportPrinter&) {
    // A report error halfway through drops the names added so far, so no partial list remains.
    // Other exceptions pass through.
    ClearFieldNames();
  }
}

void TDuzoDataView::Close() {
  TDuzoBaseDataView::Close();
  if (!DataOpened) return;
  // A refused event 10 leaves the view marked open, and the report is aborted.
  DataOpened = !System().CallEvent(10, FDataCon);
  if (DataOpened) AbortProjectReport(this);
}

void TDuzoDataView::AfterReport() {
  if (DataOpened) {
    Close();
    // Comes after Close, which still needs the data event for event 10.
    System().CloseDataEvent(FDataCon);
  }
  TDuzoBaseDataView::AfterReport();
}

// The reply starts with an end flag. When it is false, a byte count and that many bytes follow,
// for example false, 24 and 24 bytes of row data.
void TDuzoDataView::FetchRow(int eventType) {
  TDuzoDataSystem& system = System();
  if (!DataOpened || !system.CallEvent(eventType, FDataCon)) {
    // A failed call also marks the end of the data, so a loop testing AtEOF stops.
    AtEOF = true;
    AbortProjectReport(this);
    return;
  }
  if (system.ReadBool()) {
    if (Saving() && eventType == 1) FEmpty = true;
    // Null means no row; a row of size 0 is passed as an empty block instead.
    StoreFetchedRow(nullptr);
    return;
  }
  const std::int32_t size = system.ReadInt();
  // Checked before the cast below, where -1 would turn into an enormous unsigned size.
  if (size < 0) RaiseReportError(Trans(QStringLiteral("The data connection's response does not fit its buffer.")));
  const QByteArray row = system.ReadBlock(std::size_t(size));
  StoreFetchedRow(&row);
}

void TDuzoDataView::SetFilter(const std::vector<TDuzoFilterItem>& filter) {
  if (Replaying()) return;
  // Open runs its own events through the same system, so it must finish before PrepareEvent starts
  // this one.
  Open();
  TDuzoDataSystem& system = System();
  system.PrepareEvent(6);
  for (const TDuzoFilterItem& item : filter) {
    system.WriteStr(item.FieldName);
    system.WriteStr(item.Operator);
    system.WriteStr(item.Value);
    const TDuzoDataField* field = item.SourceField;
    // Without a source field the type sent is string and nothing follows it, as the text value is
    // already written. With an integer source field holding 5, the integer 5 follows the type.
    const TRPDataType type = field ? field->GetDataType() : dtString;
    system.WriteInt(type);
    if (!field) continue;
    switch (type) {
    case dtInteger: system.WriteInt(field->GetAsInteger()); break;
    case dtBoolean: system.WriteBool(field->GetAsBoolean()); break;
    case dtFloat: system.WriteFloat(field->GetAsFloat()); break;
    case dtCurrency:
    case dtBCD: system.WriteCurr(field->GetAsCurrency()); break;
    case dtDate:
    case dtTime:
    case dtDateTime: system.WriteDateTime(field->GetAsDateTime()); break;
    case dtInt64: system.WriteInt64(field->GetAsInt64()); break;
    default: break;
    }
  }
  system.WriteStr(QString()); // an empty field name ends the list
  if (!system.CallEvent(0, FDataCon)) AbortProjectReport(this);
}

void TDuzoDataView::SetRemoteSort(const QStringList& sortList) {
  // A replaying view takes its rows without the connection, so the sort order is not sent.
  if (Replaying()) return;
  Open();
  TDuzoDataSystem& system = System();
  system.PrepareEvent(8);
  for (const QString& sort : sortList) system.WriteStr(sort);
  if (!system.CallEvent(0, FDataCon)) AbortProjectReport(this);
}

// Appends to the list, so existing entries stay, and descriptions read before an exception remain
// in it. Nothing is added when control is not gained.
void TDuzoDataView::CreateFields(std::vector<TDuzoDataFieldInfo>& fieldList) {
  TDuzoDataSystem& system = System();
  if (!system.GainControl()) return;
  bool opened = false;
  // Runs on both the normal and the exception path, so control gained above is given back exactly
  // once.
  const auto finish = [&] {
    system.CloseDataEvent(FDataCon);
    system.ReleaseControl();
  };
  try {
    if (system.OpenDataEvent(FConnectionName, FDataCon)) {
      opened = system.CallEvent(9, FDataCon);
      if (!opened) {
        AbortProjectReport(this);
      } else if (system.CallEvent(4, FDataCon)) {
        const int count = system.ReadInt();
        for (int i = 0; i < count; ++i) fieldList.push_back(ReadColumnDescription(system));
      } else {
        AbortProjectReport(this);
      }
      if (opened) {
        // Cleared before event 10 is sent; if that call throws, the handler below does not send it
        // again.
        opened = false;
        if (!system.CallEvent(10, FDataCon)) AbortProjectReport(this);
      }
    }
  } catch (...) {
    if (opened) {
      try {
        system.CallEvent(10, FDataCon);
      } catch (...) {
        // the first failure is the one to report
      }
    }
    finish();
    throw;
  }
  finish();
}

void TDuzoDataView::CreateFields() {
  std::vector<TDuzoDataFieldInfo> fieldList;
  CreateFields(fieldList);
}

void RegisterDirectDataView() {
  RegisterComponentClasses(QStringLiteral("RVCL"), {&TDuzoDataView::StaticClass()});
  RegisterClassModules(QStringLiteral("RvData"), {&TDuzoDataView::StaticClass()});
  RegisterDataObjectClass(Trans(QStringLiteral("Direct Data View")), TDuzoDataView::StaticClass());
}

namespace {
const bool DirectDataViewQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDirectDataView), true);
} // namespace

} // namespace qx
