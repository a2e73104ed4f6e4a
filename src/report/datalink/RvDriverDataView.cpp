/*
 * Runs a query through a database object and passes its rows to the report. Opening takes a link
 * from the database, puts the parameter values into the query text, runs it and ties the result
 * columns to child fields; FetchRow then moves through the result set and gives the current row to
 * the base view. FActive says that there is something for Close to give back, while DataOpened is
 * set only when the opening is complete, and without it FetchRow aborts the report. Registration
 * is queued during static initialization.
 */
#include "report/datalink/RvDriverDataView.h"

#include "report/project/RvDataComm.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"


namespace qx {

namespace {

using K = TTypeKindInfo;

// Only ASCII letters, digits and the underscore count, so an accented letter ends a parameter
// name.
bool IsIdentifierChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

} // namespace

QString ReplaceQueryParam(const QString& text, const QString& name, const QString& value) {
  const QString key = QLatin1Char(':') + name;
  QString result;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
    if (at < 0) return result + text.mid(from);
    // The end moves on over the rest of the identifier: for the name A in "x=:AB or y=:a", ":AB"
    // ends one past the key and stays, while ":a" ends with the key and is replaced.
    qsizetype end = at + key.size();
    while (end < text.size() && IsIdentifierChar(text[end])) ++end;
    // Only the whole identifier names the parameter; :AB is no use of A.
    result += end == at + key.size() ? text.mid(from, at - from) + value : text.mid(from, end - from);
    from = end;
  }
}

// ---- The view ----

const TDuzoClassInfo& TDuzoDriverDataView::StaticClass() {
  using C = TDuzoDriverDataView;
  static const TDuzoClassInfo info{
      "TDuzoDriverDataView", &TDuzoBaseDataView::StaticClass(),
      {prop::Make("Database", K::Class, &C::Database, &C::SetDatabase, 0, nullptr, &TDuzoDatabase::StaticClass),
       prop::Make("Query", K::UnicodeString, &C::Query, &C::SetQuery),
       prop::Make("QueryParams", K::Class, &C::QueryParams, &C::SetQueryParams, std::nullopt, nullptr,
                  &TDuzoStrings::StaticClass),
       prop::Make("QueryStruct", K::UnicodeString, &C::QueryStruct, &C::SetQueryStruct)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDriverDataView(owner); }};
  return info;
}

TDuzoDriverDataView::TDuzoDriverDataView(TComponent* owner)
    : TDuzoBaseDataView(owner), FQueryParams(std::make_unique<TDuzoStrings>()) {}

// Within a destructor this call reaches this class's own Close, while the result set and the link
// still exist.
TDuzoDriverDataView::~TDuzoDriverDataView() { Close(); }

void TDuzoDriverDataView::DefineOverrides(TDuzoFiler& filer) {
  TDuzoBaseDataView::DefineOverrides(filer);
  auto* reader = dynamic_cast<TDuzoReader*>(&filer);
  // The old names are accepted on reading only; any other filer gets no overrides here.
  if (!reader) return;
  // Older files store the query as "SQL" and its parameters as "Params".
  const auto readInto = [this, reader](const char* property) {
    // The lambda keeps the reader's address, so it must not be called after the reader is gone.
    return [this, reader, property](TDuzoFiler&) { reader->ReadProperty(this, ClassInfo().FindProperty(property)); };
  };
  filer.OverrideProperty(QStringLiteral("SQL"), readInto("Query"), nullptr);
  filer.OverrideProperty(QStringLiteral("Params"), readInto("QueryParams"), nullptr);
}

void TDuzoDriverDataView::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoBaseDataView::ChangeReference(oldComponent, newComponent);
  // A replacement that is null or no TDuzoDatabase leaves null here, and the next opening then
  // raises "Database is nil."
  if (oldComponent && oldComponent == FDatabase) FDatabase = dynamic_cast<TDuzoDatabase*>(newComponent);
}

QString TDuzoDriverDataView::ExpandQueryParams() const {
  QString text = FQuery;
  for (const QString& line : FQueryParams->Lines) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const QString name = line.left(equals).trimmed();
    // A line without "=" gives -1, for which left() returns the whole line, so the position has to
    // be tested as well as the name. " Id =5" gives the name "Id" and the expression "5".
    if (equals < 0 || name.isEmpty()) continue;
    // A bare name in a value cannot read this view, whose query is not run yet: it prints
    // "(invalid)" instead of opening the view again from within its own opening.
    text = ReplaceQueryParam(text, name, EvaluateDataText(this, nullptr, line.mid(equals + 1)));
  }
  return text;
}

void TDuzoDriverDataView::Open() {
  if (FActive) return;
  if (!FDatabase) RaiseProjectError(Trans(QStringLiteral("Database is nil.")));
  FDatabase->Open();
  // Set before the try block because Close does nothing while FActive is false. An error from the
  // database's own Open comes earlier and leaves the view inactive.
  FActive = true;
  // Whatever fails from here on gives the connection back and closes the database again.
  try {
    FConnection = FDatabase->GetLink();
    FResultSet = std::make_unique<TDataResultSet>(*FConnection);
    FResultSet->CommandText = ExpandQueryParams();
    FResultSet->Open();
    // The view can be opened repeatedly, so the names of the previous opening go first.
    ClearFieldNames();
    const TResultSetFieldList& columns = FResultSet->Fields();
    for (int i = 0; i < int(columns.size()); ++i) {
      const TResultSetField& column = columns[std::size_t(i)];
      const QString quoted = AngleQuoteName(column.FieldName);
      TDuzoDataField* field = nullptr;
      for (int c = 0; c < GetChildCount() && !field; ++c) {
        auto* child = dynamic_cast<TDuzoDataField*>(GetChild(c));
        if (child && child->FieldName().compare(quoted, Qt::CaseInsensitive) == 0) field = child;
      }
      if (!field) continue;
      if (field->GetDataType() != column.DataType)
        RaiseProjectError(Trans(QStringLiteral("Field %1:%2.  Datatype expected: %3  Datatype found: %4"))
                              .arg(Name(), field->Name(), DataTypeName(field->GetDataType()),
                                   DataTypeName(column.DataType)));
      // The index counts result columns, not child fields: with columns ID, NAME and CITY and
      // fields only for ID and CITY, the fields get 0 and 2.
      field->DataIndex = i;
      AddFieldName(StripAngleBrackets(column.FieldName), field);
    }
  } catch (...) {
    Close();
    throw;
  }
  TDuzoBaseDataView::Open();
  DataOpened = true;
}

void TDuzoDriverDataView::Close() {
  if (!FActive) return;
  // The rows read ahead belong to the query that ends here.
  TDuzoBaseDataView::Close();
  // The result set was built on the link, so it goes before the link is released, and the database
  // is closed last. FConnection is still null when GetLink itself failed.
  FResultSet.reset();
  if (FDatabase) {
    if (FConnection) FDatabase->ReleaseLink(FConnection);
    FDatabase->Close();
  }
  FConnection = nullptr;
  DataOpened = false;
  FActive = false;
}

void TDuzoDriverDataView::FetchRow(int eventType) {
  if (!DataOpened) {
    AtEOF = true;
    AbortProjectReport(this);
    return;
  }
  // Any other event type leaves the cursor where it is and delivers the current row again.
  if (eventType == 1) FResultSet->First();
  else if (eventType == 2) FResultSet->Next();
  if (FResultSet->Eof()) {
    // Only a first fetch that finds no row marks the data as empty, and only while Saving() holds;
    // running out of rows later does not.
    if (eventType == 1 && Saving()) FEmpty = true;
    StoreFetchedRow(nullptr);
    return;
  }
  const std::uint8_t* buffer = nullptr;
  std::int32_t size = 0;
  FResultSet->GetRow(buffer, size);
  // The row stays in the driver's buffer until the view copies it.
  const QByteArray row = QByteArray::fromRawData(reinterpret_cast<const char*>(buffer), buffer ? size : 0);
  StoreFetchedRow(&row);
}

void TDuzoDriverDataView::CreateFields(std::vector<TDuzoDataFieldInfo>& fieldList) {
  // On a view that is already open this returns at once and the columns of the running result set
  // are listed; the Close below ends that result set too.
  Open();
  for (const TResultSetField& column : FResultSet->Fields())
    fieldList.push_back({column.FieldName, column.DataType, column.Width, column.FullName, column.Description});
  Close();
}

void TDuzoDriverDataView::CreateFields() {
  std::vector<TDuzoDataFieldInfo> fieldList;
  CreateFields(fieldList);
}

void TDuzoDriverDataView::SetFilter(const std::vector<TDuzoFilterItem>&) {
  // Open returns at once on an active view, so it must be closed first for the query to run again,
  // with its parameters evaluated anew.
  Close();
  Open();
}

void TDuzoDriverDataView::SetRemoteSort(const QStringList&) {
  RaiseProjectError(Trans(QStringLiteral("SetRemoteSort not supported.")));
}

void RegisterDriverDataViewClasses() {
  DuzoClassRegistry().RegisterAlias(QStringLiteral("TDuzoSQLDataView"), TDuzoDriverDataView::StaticClass());
  RegisterComponentClasses(QString(), {&TDuzoDriverDataView::StaticClass()});
  RegisterClassModules(QStringLiteral("RvData"), {&TDuzoDriverDataView::StaticClass()});
  RegisterDataObjectClass(Trans(QStringLiteral("Driver Data View")), TDuzoDriverDataView::StaticClass());
}

namespace {
// The comma expression queues the procedure as a side effect of initializing the constant, so no
// caller is needed.
const bool DriverDataViewQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDriverDataViewClasses), true);
} // namespace

} // namespace qx
