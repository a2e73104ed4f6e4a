/*
 * Keeps the row cursor of a data view, and evaluates the data texts that print its fields. First,
 * Next and GetCurrentRow go through MoveRow, which serves rows from a linked read-ahead list while
 * one is being replayed and otherwise calls FetchRow, whose result comes back through
 * StoreFetchedRow. SaveState starts recording rows into that list and RestoreState rewinds to its
 * head; Peek, CheckRowsLeft and CheckBeforeEOF build on this. Outside saving, ValueListPtr equals
 * ValueListHead. EvaluateDataText walks a text term by term and reads fields through FieldByName,
 * which opens a closed view and reads its current row.
 */
#include "report/project/RvData.h"

#include "report/engine/composer/RpBase.h"
#include "report/project/RvDefine.h"
#include "report/project/RvProjMan.h"

#include <array>
#include <utility>

namespace qx {

namespace {

const QString Invalid = QStringLiteral("(invalid)");

enum DataEvent { deFirst = 1, deNext = 2, deCurrent = 5 };

} // namespace

// ---- The view ----

const TDuzoClassInfo& TDuzoBaseDataView::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoBaseDataView", &TDuzoDataObject::StaticClass(), {}, nullptr};
  return info;
}

TDuzoBaseDataView::TDuzoBaseDataView(TComponent* owner) : TDuzoDataObject(owner) {}

TDuzoBaseDataView::~TDuzoBaseDataView() {
  FreeValueList();
  FreeChildren();
  DestroyComponents();
}

bool TDuzoBaseDataView::AcceptChild(const TDuzoClassInfo& childClass) const {
  return childClass.InheritsFrom(TDuzoDataField::StaticClass());
}

// Example: prefix "Ord" and field "<Unit Price%>" give "OrdUnit_Price"; the blank becomes "_"
// before the filter, which would otherwise drop it.
QString MakeIdentifier(const QString& prefix, const QString& fieldName) {
  QString result = prefix;
  for (QChar c : StripAngleBrackets(fieldName)) {
    if (c == QLatin1Char(' ')) c = QLatin1Char('_');
    const int low = c.unicode() & 0xFF;
    if ((low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z') || (low >= '0' && low <= '9') || low == '_')
      result += c;
  }
  return result;
}

void TDuzoBaseDataView::SetName(const QString& name) {
  const QString old = Name();
  TDuzoDataObject::SetName(name);
  if (Name() == old) return;
  // Only a field that still bears the name derived from the old view name follows the rename: with
  // "Ord" becoming "Sale", "OrdPrice" turns into "SalePrice", while a field named "Total" keeps
  // its name.
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* field = dynamic_cast<TDuzoDataField*>(GetChild(i));
        field && CompareTextIgnoreCase(field->Name(), MakeIdentifier(old, field->FieldName())) == 0)
      field->SetName(MakeIdentifier(Name(), field->FieldName()));
}

void TDuzoBaseDataView::AddFieldName(const QString& name, TDuzoDataField* field) {
  FieldNameList.insert(StripAngleBrackets(name).toUpper(), field);
}

TDuzoDataField* TDuzoBaseDataView::FieldByName(const QString& fieldName) {
  if (!DataOpened) {
    Open();
    GetCurrentRow();
  }
  QString name = fieldName;
  const QString prefix = Name() + QLatin1Char('.');
  if (name.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) name = name.mid(prefix.size());
  return FieldNameList.value(StripAngleBrackets(name).toUpper(), nullptr);
}

// The buffered row under the pointer comes first; while saving with no pointer, the tail is the
// newest row fetched, since SaveState has moved DataRow's content into the list.
const TDuzoDataRow& TDuzoBaseDataView::ActiveDataRow() const {
  if (ValueListPtr) return *ValueListPtr;
  if (FSaving && ValueListTail) return *ValueListTail;
  return DataRow;
}

// ---- Cursor and read-ahead ----

void TDuzoBaseDataView::First() {
  FEmpty = false;
  AtEOF = false;
  MoveRow(deFirst);
}

void TDuzoBaseDataView::Next() {
  if (!Eof()) MoveRow(deNext);
}

void TDuzoBaseDataView::GetCurrentRow() {
  AtEOF = false;
  MoveRow(deCurrent);
}

void TDuzoBaseDataView::MoveRow(int kind) {
  if (ValueListPtr) {
    // On a replayed list First stays at the row under the pointer and does not ask the source
    // again. An entry without data is the end mark, so it is dropped and the view counts as empty.
    if (kind == deFirst) {
      if (ValueListPtr->HasData()) return;
      PopValueRow();
      FEmpty = true;
      AtEOF = true;
      return;
    }
    // Leaving the last buffered row makes the pointer null, and control falls through to a real
    // fetch.
    if (kind == deNext) PopValueRow();
    if (ValueListPtr) {
      AtEOF = ValueListPtr->DataRowType == rtLast;
      if (kind == deCurrent && !ValueListPtr->HasData()) FEmpty = true;
      return;
    }
  }
  Open();
  FetchRow(kind);
}

TDuzoDataRow* TDuzoBaseDataView::AddValueRow(TDataRowType type) {
  auto* row = new TDuzoDataRow;
  row->DataRowType = type;
  if (ValueListTail) ValueListTail->Next = row;
  else ValueListHead = row;
  ValueListTail = row;
  return row;
}

// Needs a non-null ValueListPtr. While saving only the pointer moves, because RestoreState must
// find the passed rows again; otherwise the row is the head, is used up and is deleted.
void TDuzoBaseDataView::PopValueRow() {
  TDuzoDataRow* popped = ValueListPtr;
  ValueListPtr = popped->Next;
  if (FSaving) return;
  if (popped != ValueListHead) RaiseProjectError(Trans(QStringLiteral("ValueList mismatch.")));
  ValueListHead = popped->Next;
  // A tail left pointing at the deleted row would be written to by the next AddValueRow.
  if (!ValueListHead) ValueListTail = nullptr;
  delete popped;
}

void TDuzoBaseDataView::FreeValueList() {
  while (ValueListHead) {
    TDuzoDataRow* next = ValueListHead->Next;
    delete ValueListHead;
    ValueListHead = next;
  }
  ValueListTail = nullptr;
  ValueListPtr = nullptr;
}

// The end of data is stored as an entry too: saving at row 5 with one row left yields rtFirst (5),
// rtMiddle (6) and an empty rtLast, so a replay meets the end at the same place.
void TDuzoBaseDataView::StoreFetchedRow(const QByteArray* row) {
  AtEOF = row == nullptr;
  if (FSaving) {
    TDuzoDataRow* stored = AddValueRow(row ? (ValueListHead ? rtMiddle : rtFirst) : rtLast);
    if (row) stored->Assign(*row);
  } else if (row) {
    DataRow.Assign(*row);
  } else {
    DataRow.Clear();
  }
}

void TDuzoBaseDataView::SaveState() {
  if (FSaving) RaiseProjectError(Trans(QStringLiteral("DataView.SaveState called while Saving.")));
  FSaving = true;
  StateSaveEOF = AtEOF;
  if (ValueListPtr) return;
  if (Eof()) {
    AddValueRow(rtLast);
  } else {
    DataRow.MoveTo(*AddValueRow(rtFirst));
  }
}

// Example: saved at row 5 and read on to 7, the view is back at 5; Next then serves 6 and 7 from
// the list, and the following Next fetches row 8.
void TDuzoBaseDataView::RestoreState() {
  if (!FSaving) RaiseProjectError(Trans(QStringLiteral("DataView.RestoreState called when not saving.")));
  FSaving = false;
  ValueListPtr = ValueListHead;
  AtEOF = StateSaveEOF;
}

void TDuzoBaseDataView::Peek(int amount) {
  // There is one set of these fields, so each Peek needs its Unpeek before the next Peek. They are
  // filled before SaveState, which changes FSaving.
  SaveSaving = FSaving;
  SaveAtEOF = AtEOF;
  SaveValueListPtr = ValueListPtr;
  if (!FSaving) SaveState();
  for (int i = 0; i < amount && !Eof(); ++i) Next();
}

void TDuzoBaseDataView::Unpeek() {
  AtEOF = SaveAtEOF;
  ValueListPtr = SaveValueListPtr;
  if (!SaveSaving) RestoreState();
}

// True if reqRows further rows follow the current one: on the last row but one, 1 gives true and 2
// gives false, because the second Next reaches the end.
bool TDuzoBaseDataView::CheckRowsLeft(int reqRows) {
  Peek(reqRows);
  const bool left = !Eof();
  Unpeek();
  return left;
}

bool TDuzoBaseDataView::CheckBeforeEOF() {
  if (FSaving) {
    TDuzoDataRow* kept = ValueListPtr;
    Next();
    const bool more = !Eof();
    ValueListPtr = kept;
    return more;
  }
  SaveState();
  Next();
  const bool more = !Eof();
  RestoreState();
  return more;
}

void TDuzoBaseDataView::Close() {
  TDuzoDataObject::Close();
  if (!DataOpened) return;
  FSaving = false;
  FreeValueList();
}

void TDuzoBaseDataView::AfterReport() {
  TDuzoDataObject::AfterReport();
  if (DataOpened) Close();
}

namespace {

// Splits keys at "+" outside angle brackets.
QStringList SplitKeys(QString keys) {
  QStringList parts;
  while (!keys.isEmpty()) {
    QChar delimiter;
    parts << SplitNextToken(keys, QStringLiteral("+"), delimiter);
  }
  return parts;
}

} // namespace

void TDuzoBaseDataView::SetDetailFilter(const QString& detailKeys, TDuzoBaseDataView* masterView,
                                        const QString& masterKeys, const QString& sortKeys) {
  if (!sortKeys.isEmpty()) {
    QStringList sorts;
    for (const QString& key : SplitKeys(sortKeys)) sorts << StripAngleBrackets(key);
    sorts << QString();
    SetRemoteSort(sorts);
  }
  if (masterView && !detailKeys.isEmpty() && !masterKeys.isEmpty()) {
    const QStringList details = SplitKeys(detailKeys);
    const QStringList masters = SplitKeys(masterKeys);
    std::vector<TDuzoFilterItem> filter;
    for (qsizetype i = 0; i < details.size() && i < masters.size(); ++i) {
      if (details[i].isEmpty() || masters[i].isEmpty()) break;
      QString name = details[i];
      const qsizetype dot = name.indexOf(QLatin1Char('.'));
      const qsizetype angle = name.indexOf(QLatin1Char('<'));
      // Only a dot ahead of the brackets parts view and field: "Orders.<Cust.No>" gives
      // "<Cust.No>", while "<Cust.No>" stays whole.
      if (dot >= 0 && (angle < 0 || dot < angle)) name = name.mid(dot + 1);
      TDuzoDataField* field = masterView->FieldByName(masters[i]);
      // The master's value is taken as text now, so the filter has to be set again once the master
      // moves to another row.
      filter.push_back({StripAngleBrackets(name), QStringLiteral("="),
                        field ? field->GetAsString() : EvaluateDataText(masterView, masterView, masters[i]), field});
    }
    SetFilter(filter);
  }
  First();
}

// ---- Field text and lookups ----

QString GetDataFieldText(TDuzoBaseDataView* view, const QString& fieldName) {
  TDuzoDataField* field = view ? view->FieldByName(fieldName) : nullptr;
  return field ? field->GetAsString() : Invalid;
}

QString LookupFieldValue(TDuzoBaseDataView* view, const QString& value, TDuzoDataField* valueField,
                         const QString& lookupField, const QString& displayExpr, const QString& invalidText) {
  view->SetFilter({{StripAngleBrackets(lookupField), QStringLiteral("="), value, valueField}});
  QString result;
  try {
    view->First();
    result = view->Eof() ? invalidText : EvaluateDataText(view, view, displayExpr);
  } catch (...) {
    view->SetFilter({});
    throw;
  }
  view->SetFilter({});
  return result;
}

// ---- Data text ----

namespace {

struct MacroName {
  const char* Name;
  TMacroID Id;
};
constexpr std::array<MacroName, 16> ReportMacros{{
    {"DateShort", midCurrDateShort}, {"DateLong", midCurrDateLong},   {"DateUS", midCurrDateUS},
    {"DateInter", midCurrDateInter}, {"TimeShort", midCurrTimeShort}, {"TimeLong", midCurrTimeLong},
    {"TimeAMPM", midCurrTimeAMPM},   {"Time24", midCurrTime24},       {"FirstPage", midFirstPage},
    {"LastPage", midLastPage},       {"TotalPages", midTotalPages},   {"CurrentPage", midCurrentPage},
    {"RelativePage", midRelativePage}, {"PrinterName", midPrinterName}, {"DriverName", midDriverName},
    {"PortName", midPortName},
}};

QString ReportMacro(TBaseReport* report, const QString& name) {
  for (const MacroName& macro : ReportMacros) {
    if (name.compare(QLatin1String(macro.Name), Qt::CaseInsensitive) != 0) continue;
    // The name is checked first: without a report a known macro gives empty text, an unknown one
    // "(invalid)".
    if (!report) return {};
    if (macro.Id == midCurrentPage) return QString::number(report->CurrentPage());
    if (macro.Id == midRelativePage) return QString::number(report->RelativePage());
    return report->Macro(macro.Id);
  }
  return Invalid;
}

// Recursive evaluator: Evaluate and Term take their terms off the front of the same text, and op
// carries the delimiter that ended the last term.
class DataTextEvaluator {
public:
  DataTextEvaluator(const TDuzoComponent* context, TDuzoBaseDataView* defaultView)
      : Project(ProjectManagerOf(context)), DefaultView(defaultView) {}

  // Evaluates terms until the text is used up or, inside an alternative, until ")".
  QString Evaluate(QString& text, QChar stop) {
    QString result;
    QChar op;
    while (!text.isEmpty() && (stop.isNull() || op != stop)) {
      QString value;
      const int first = text[0].unicode() & 0xFF;
      if (first == '"' || first == '\'') {
        value = ReadQuotedLiteral(text, text[0]);
        if (!text.isEmpty()) {
          op = text[0];
          // What follows the operator is trimmed, so that a literal after "+ " is a literal.
          text = text.mid(1).trimmed();
        }
      } else {
        const QString term = SplitNextToken(text, QStringLiteral("+&()"), op);
        if (!term.isEmpty()) value = Term(term, text, op);
      }
      result += value;
      // With "&" an empty value adds no blank: first name "" and last name "Lee" print "Lee",
      // while "Ann" and "Lee" print "Ann Lee"; "+" joins without a blank.
      if (op == QLatin1Char('&') && !value.isEmpty()) result += QLatin1Char(' ');
    }
    return result;
  }

private:
  QString Term(const QString& term, QString& text, QChar& op) {
    const qsizetype dot = term.indexOf(QLatin1Char('.'));
    if (dot < 0) return GetDataFieldText(DefaultView, term);
    const QString prefix = term.left(dot);
    const QString name = StripAngleBrackets(term.mid(dot + 1));
    // The three fixed prefixes are tested ahead of component names, so a view called "Param"
    // cannot be reached by its prefix.
    if (prefix.compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0)
      return ReportMacro(Project ? Project->BaseReport : nullptr, name);
    if (prefix.compare(QLatin1String("PIVAR"), Qt::CaseInsensitive) == 0)
      return Project && Project->BaseReport ? Project->BaseReport->PIVar(name) : QString();
    if (prefix.compare(QLatin1String("PARAM"), Qt::CaseInsensitive) == 0) {
      QString value = Project ? Project->GetParam(name) : QString();
      if (op == QLatin1Char('(')) {
        // The alternative is evaluated even if the parameter has a value, because that is what
        // moves text past the ")".
        const QString alternative = Evaluate(text, QLatin1Char(')'));
        if (value.isEmpty()) value = alternative;
      }
      return value;
    }
    auto* view = dynamic_cast<TDuzoBaseDataView*>(Project ? Project->FindDuzoComponent(prefix, nullptr) : nullptr);
    return view ? GetDataFieldText(view, term.mid(dot + 1)) : Invalid;
  }

  TDuzoProjectManager* Project;
  TDuzoBaseDataView* DefaultView;
};

} // namespace

QString EvaluateDataText(const TDuzoComponent* context, TDuzoBaseDataView* defaultView, const QString& text) {
  QString rest = text.trimmed();
  if (rest.endsWith(QLatin1Char(';'))) rest.chop(1);
  DataTextEvaluator evaluator(context, defaultView);
  return evaluator.Evaluate(rest, QChar());
}

void RegisterDataViewClasses() {
  RegisterClassModules(QStringLiteral("RvData"), {&TDuzoBaseDataView::StaticClass()});
}

namespace {
// The constant exists for its initialiser, which queues the registration under "RVCL" during
// static initialisation.
const bool DataViewsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDataViewClasses), true);
} // namespace

} // namespace qx
