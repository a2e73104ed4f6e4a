/*
 * Serves rows from memory to the report engine and prints data texts onto it. StringRowBlock
 * encodes a row as bytes, TestDataView keeps such blocks, and FetchRow steps to the next one that
 * passes the filter and stores it in the base view. Opening the view creates its fields.
 */
#include "ReportFixture.h"

#include "ProjectFixture.h"

#include "report/engine/composer/RpBase.h"

#include <QtEndian>

namespace qx::test {

namespace {
using K = TTypeKindInfo;

void Append32(QByteArray& bytes, std::int32_t value) {
  char raw[4];
  qToLittleEndian(value, raw);
  bytes.append(raw, 4);
}

// Overwrites in place, so the four bytes starting at the given position must already exist.
void Put32(QByteArray& bytes, qsizetype at, std::int32_t value) { qToLittleEndian(value, bytes.data() + at); }
} // namespace

const TDuzoClassInfo& PageText::StaticClass() {
  using C = PageText;
  static const TDuzoClassInfo info{"TPageText",
                                   &TDuzoControl::StaticClass(),
                                   {prop::Make("Text", K::UnicodeString, &C::GetText, &C::SetText),
                                    prop::Make("PassesLeft", K::Integer, &C::GetPassesLeft, &C::SetPassesLeft, 0)},
                                   [](TComponent* o) -> TPublished* { return new PageText(o); }};
  return info;
}

// The raise comes first, so a failing pass neither prints nor counts. A PassesLeft of 1 drops to 0
// here and the control then reports done; -1 is left alone and never gets there.
void PageText::PrintSelf(TBaseReport* report) {
  if (Text == QLatin1String("!fail")) throw EReportPrinter(QStringLiteral("The page failed."));
  if (report) report->PrintXY(1, 1, EvaluateDataText(this, nullptr, Text));
  if (PassesLeft > 0) --PassesLeft;
}

// The directory takes eight bytes per field, of which the first four hold the value's offset from
// the start of the block, or -1 for null. For the row "AB", null the directory is 16 bytes with
// the entries 16 and -1; the value adds 4 + 4 + 4 + 4 bytes, which makes 32.
QByteArray StringRowBlock(const TestRow& row) {
  QByteArray bytes(qsizetype(row.size()) * 8, '\0');
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (!row[i]) {
      Put32(bytes, qsizetype(i) * 8, -1);
      continue;
    }
    // The offset is the block's size before the value is appended, so this must precede the
    // appends. An empty string gets an offset as well, which keeps it distinct from null.
    Put32(bytes, qsizetype(i) * 8, std::int32_t(bytes.size()));
    const QString& text = *row[i];
    Append32(bytes, 2);
    // The length counts bytes, two for each UTF-16 unit.
    Append32(bytes, std::int32_t(text.size() * 2));
    for (QChar c : text) {
      char raw[2];
      qToLittleEndian<char16_t>(c.unicode(), raw);
      bytes.append(raw, 2);
    }
    Append32(bytes, 0);
  }
  return bytes;
}

TestDataView::TestDataView(TComponent* owner, const QStringList& fieldNames, const std::vector<TestRow>& rows)
    : TDuzoBaseDataView(owner), FieldNames(fieldNames) {
  for (const TestRow& row : rows) Rows.push_back(StringRowBlock(row));
}

TestDataView::TestDataView(TComponent* owner, std::vector<QByteArray> blocks)
    : TDuzoBaseDataView(owner), Rows(std::move(blocks)) {}

const TDuzoClassInfo& TestDataView::StaticClass() {
  // There is no factory, as both constructors need data that a class record cannot supply.
  static const TDuzoClassInfo info{"TTestDataView", &TDuzoBaseDataView::StaticClass(), {}, nullptr};
  return info;
}

void TestDataView::Open() {
  TDuzoBaseDataView::Open();
  // A second Open must not add the same fields again.
  if (DataOpened) return;
  DataOpened = true;
  CreateFields();
}

void TestDataView::CreateFields() {
  for (const QString& name : FieldNames) AddField<TDuzoStringField>(name);
}

// All filter items must match. A null value or an unknown field name rejects the row, and an empty
// filter passes every row. A name's place in FieldNames is also its column in the block.
bool TestDataView::Matches(const QByteArray& block) const {
  TDuzoDataRow row;
  row.Assign(block);
  for (const TDuzoFilterItem& item : Filter) {
    const qsizetype at = FieldNames.indexOf(item.FieldName);
    if (at < 0 || row.IsNull(int(at)) || row.GetNativeStr(int(at)) != item.Value) return false;
  }
  return true;
}

// Event 1 restarts before the first row, and event 5 stores the current row again if there is one;
// other events move on. With three rows of which the first and last match, Index goes 0, 2, 3, and
// at 3 a null row marks the end.
void TestDataView::FetchRow(int eventType) {
  ++Fetches;
  if (eventType == 1) Index = -1;
  if (eventType != 5 || Index < 0)
    do ++Index;
    while (Index < int(Rows.size()) && !Matches(Rows[std::size_t(Index)]));
  if (Index < int(Rows.size())) {
    StoreFetchedRow(&Rows[std::size_t(Index)]);
  } else {
    StoreFetchedRow(nullptr);
  }
}

// The nested call has its own guard, so a test may call both registration functions in either
// order.
void RegisterReportTestClasses() {
  static const bool done = [] {
    RegisterTestClasses();
    RegisterDuzoComponents(QStringLiteral("Test"), QStringLiteral("Test"), QStringLiteral("TestModule"),
                           {&PageText::StaticClass()});
    return true;
  }();
  (void)done;
}

} // namespace qx::test
