/*
 * Runs a driver data view against small SQLite databases: opening a query, filling in its
 * parameters, converting column values, printing through a data band and loading older stored
 * projects. The fixture builds a project that holds a database and a view, and the tests add
 * fields whose names pick columns of the query. Opening the view borrows a connection from the
 * database for the current thread, and closing it gives the connection back, which several tests
 * check with FindLinkForThread.
 */
#include "report/datalink/RvDriverDataView.h"

#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"

#include "DataBandFixture.h"
#include "SQLiteFixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace qx {
namespace {

class DriverDataView : public ::testing::Test {
protected:
  void SetUp() override {
    test::LoadSQLiteDriver();
    Project = new TDuzoProjectManager(&Owner);
    Project->SetName("DuzoProject");
    Database = new TDuzoDatabase(Project);
    Database->SetParent(Project);
    Database->SetName("Db");
    Database->SetLinkType("SQLite");
    Database->AuthRun()->SetDatasource(test::MakeSQLiteFile(
        "pay.db", "create table emp(id integer, name varchar(30), dept text, wage money, hired date);"
                  "insert into emp values(1, 'Ann', 'Sales', 12.5, '2021-03-01'), (2, 'Bob', 'Shop', 20, '2021-04-02'),"
                  "  (3, 'Cy', 'Sales', 15.25, null);"));
    View = new TDuzoDriverDataView(Project);
    View->SetParent(Project);
    // The component name, not the table name, is what error messages show, as in "Field
    // Emp:EmpName".
    View->SetName("Emp");
    View->SetDatabase(Database);
  }
  // The view closes first to give its connection back while the database exists. The components
  // are destroyed next, and the driver is unloaded only when nothing uses it any more.
  void TearDown() override {
    View->Close();
    Owner.DestroyComponents();
    test::UnloadDataLinks();
  }

  // The first name selects the query's column; the second is the component's own and may differ
  // from it.
  template <class F>
  F* AddField(const QString& fieldName, const QString& name) {
    auto* field = new F(View);
    field->SetParent(View);
    field->SetFieldName(fieldName);
    field->SetName(name);
    return field;
  }

  // Only builds the query text with its parameters filled in; the view is not opened.
  QString Expanded(const QString& query, const QStringList& lines) {
    View->SetQuery(query);
    View->QueryParams()->Lines = lines;
    return View->ExpandQueryParams();
  }

  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = nullptr;
  TDuzoDatabase* Database = nullptr;
  TDuzoDriverDataView* View = nullptr;
};

TEST_F(DriverDataView, ReadsTheRowsOfAQueryWithANamedParameter) {
  auto* id = AddField<TDuzoIntegerField>("id", "EmpId");
  auto* name = AddField<TDuzoStringField>("name", "EmpName");
  auto* wage = AddField<TDuzoCurrencyField>("wage", "EmpWage");
  Project->SetParam("Dept", "Sales");
  // The quotes belong to the query because a parameter is put in as bare text: ':Dept' becomes
  // 'Sales'. The columns are in another order than the fields, so they must be matched by name.
  View->SetQuery("select wage, name, hired, id from emp where dept = ':Dept' order by id");
  // The text after the equals sign is evaluated, here to the project parameter Dept. The name
  // before it matches :Dept regardless of case.
  View->QueryParams()->Lines = {"dept=Param.Dept"};

  View->First();
  ASSERT_FALSE(View->Eof());
  EXPECT_EQ(id->GetAsInteger(), 1);
  EXPECT_EQ(name->GetAsString(), "Ann");
  // Currency is held in ten-thousandths, so 12.5 reads as 125000.
  EXPECT_EQ(wage->GetAsCurrency(), 125000);
  View->Next();
  ASSERT_FALSE(View->Eof());
  // Bob, with id 2, is in Shop and is left out by the query, so Cy follows Ann.
  EXPECT_EQ(id->GetAsInteger(), 3);
  EXPECT_EQ(name->GetAsString(), "Cy");
  EXPECT_EQ(wage->GetAsCurrency(), 152500);
  View->Next();
  EXPECT_TRUE(View->Eof());
  // A column without a field of its name is not listed.
  EXPECT_EQ(View->FieldByName("name"), name);
  EXPECT_EQ(View->FieldByName("hired"), nullptr);

  View->Close();
  EXPECT_EQ(Database->FindLinkForThread(), nullptr);
  EXPECT_FALSE(View->DataOpened);
}

// ASCII text is taken as SQLite holds it, other text through SQLite's UTF-16; both read
// back as stored, up to a NUL, and a number in a text column reads as its text.
TEST_F(DriverDataView, TextsOfEveryKindReadBackAsStored) {
  // Nothing has been opened yet, so the view's first open uses this file. The literal is broken
  // before the 5 because a hex escape would otherwise take that digit in as well.
  Database->AuthRun()->SetDatasource(test::MakeSQLiteFile(
      "texts.db", "create table t(n integer, s text);"
                  "insert into t values(1, 'Ann'), (2, ''), (3, 'Zo\xc3\xab \xe2\x82\xac" "5'), (4, '\xe6\x97\xa5\xe6\x9c\xac'),"
                  "  (5, 'a' || char(0) || 'b'), (6, 42), (7, 'Tab\there');"));
  auto* text = AddField<TDuzoStringField>("s", "Text");
  View->SetQuery("select s from t order by n");
  // Row 5 holds a, NUL, b and reads as "a"; row 6 was inserted as the number 42, which the text
  // column stores as "42".
  const QString expected[] = {"Ann", "", QString::fromUtf8("Zo\u00eb \u20ac5"), QString::fromUtf8("\u65e5\u672c"),
                              "a", "42", "Tab\there"};
  View->First();
  for (const QString& want : expected) {
    ASSERT_FALSE(View->Eof()) << qPrintable(want);
    EXPECT_EQ(text->GetAsString(), want);
    View->Next();
  }
  EXPECT_TRUE(View->Eof());
}

// Dates and times come as ISO texts or as Julian day numbers, and read as days since
// 1899-12-30 with the time as the fraction.
TEST_F(DriverDataView, DatesAndTimesReadAsDaysWhateverTheirForm) {
  Database->AuthRun()->SetDatasource(test::MakeSQLiteFile(
      "days.db", "create table days(n integer, d datetime);"
                 "insert into days values(1, '2021-03-01'), (2, ' 2021-03-01 '), (3, 2459274.75), (4, '14:05'),"
                 "  (5, '1899-12-30'), (6, '2021-12-31');"));
  auto* day = AddField<TDuzoDateTimeField>("d", "Day");
  View->SetQuery("select d from days order by n");
  // Julian days begin at noon and 1899-12-30 00:00 is 2415018.5, so 2459274.75 gives 44256.25,
  // that is 06:00 on 2021-03-01. The time 14:05 has no date and is 14 * 60 + 5 = 845 of the day's
  // 1440 minutes.
  const double expected[] = {44256, 44256, 44256.25, 845 / 1440.0, 0, 44561};
  View->First();
  for (const double days : expected) {
    ASSERT_FALSE(View->Eof());
    EXPECT_DOUBLE_EQ(day->GetAsDateTime(), days);
    View->Next();
  }
  EXPECT_TRUE(View->Eof());
}

// In a report run a data band prints the view's rows, its query taking the department from
// a project parameter through a data text.
TEST_F(DriverDataView, ADataBandPrintsTheRowsOfItsQuery) {
  AddField<TDuzoIntegerField>("id", "EmpId");
  AddField<TDuzoStringField>("name", "EmpName");
  AddField<TDuzoCurrencyField>("wage", "EmpWage");
  Project->SetParam("Dept", "Sales");
  View->SetQuery("select id, name, wage from emp where dept = ':Dept' order by id");
  View->QueryParams()->Lines = {"dept=Param.Dept"};
  // A second run opens the query again.
  for (int run = 1; run <= 2; ++run) {
    EXPECT_EQ(test::PrintRowsInDataBand(*Project, *View, {"id", "name", "wage"}),
              QStringList({"1|Ann|12.5", "3|Cy|15.25"}))
        << run;
    // The run itself has to close the view and return the connection, since nothing here calls
    // Close.
    EXPECT_FALSE(View->DataOpened);
    EXPECT_EQ(Database->FindLinkForThread(), nullptr);
  }
}

TEST_F(DriverDataView, AParameterReplacesOnlyItsWholeName) {
  struct Case {
    const char* Query;
    QStringList Lines;
    const char* Expanded;
  };
  // In the first case :AB must not be read as :A followed by B, :a_1 stays because the underscore
  // belongs to the name, and :ab matches AB regardless of case. Then come blanks around name and
  // value, a value that looks like a parameter and is not expanded again, and lines without an
  // equals sign or a name, which are skipped.
  const Case cases[] = {
      {"select :A, :AB, :a_1, :ab", {"A='1'", "AB='2'"}, "select 1, 2, :a_1, 2"},
      {"where n = :Name", {" name = 'Bob' "}, "where n = Bob"},
      {"select :A", {"A=':A'"}, "select :A"},
      {"select :A", {"A=Bob"}, "select (invalid)"}, // a bare name cannot read the view being opened
      {"select :B", {"no equals sign", "=x"}, "select :B"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.Query, c.Lines), c.Expanded) << c.Query;
}

TEST_F(DriverDataView, AFieldOfAnotherTypeRaisesAndGivesTheConnectionBack) {
  // An integer field is set on a varchar column, so the types disagree as soon as the view opens.
  AddField<TDuzoIntegerField>("name", "EmpName");
  View->SetQuery("select name from emp");
  try {
    View->Open();
    FAIL() << "no exception";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Field Emp:EmpName.  Datatype expected: dtInteger  Datatype found: dtString");
  }
  // By the time the types are compared the query has run on a connection; the failed open must
  // undo both.
  EXPECT_FALSE(View->DataOpened);
  EXPECT_EQ(Database->FindLinkForThread(), nullptr);
}

TEST_F(DriverDataView, ARejectedQueryReadsAsEmptyAndRemoteSortIsRefused) {
  View->SetQuery("select nothing from nowhere");
  // A query the database rejects does not raise here: the view counts as open and is at its end at
  // once.
  View->First();
  EXPECT_TRUE(View->DataOpened);
  EXPECT_TRUE(View->Eof());
  try {
    View->SetRemoteSort({"name", ""});
    FAIL() << "no exception";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "SetRemoteSort not supported.");
  }
}

// The stored string form of a short name: its length, then its characters.
QByteArray StoredName(const char* name) { return char(std::strlen(name)) + QByteArray(name); }

TEST_F(DriverDataView, OlderProjectsNameTheClassTDuzoSQLDataViewAndItsQuerySQL) {
  // The reader creates components from stored class names, so the class has to be registered,
  // along with its older name.
  RegisterDriverDataViewClasses();
  View->SetQuery("select id from emp");
  View->QueryParams()->Lines = {"dept='Shop'"};
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TStreamHelper writing(buffer);
  TDuzoWriter(writing).WriteComponent(*View, true);
  // The same record as an older project stores it.
  QByteArray older = buffer.data();
  for (const auto& [now, before] : {std::pair{"TDuzoDriverDataView", "TDuzoSQLDataView"},
                                    std::pair{"QueryParams", "Params"}, std::pair{"Query", "SQL"}}) {
    // Without this check a name missing from the record would make replace do nothing, and the
    // test would no longer cover the older form.
    ASSERT_TRUE(older.contains(StoredName(now))) << now;
    // The length byte is swapped together with the text: 19 and TDuzoDriverDataView become 16 and
    // TDuzoSQLDataView. It also keeps Query from matching inside QueryParams.
    older.replace(StoredName(now), StoredName(before));
  }

  TDuzoContainerControl olderOwner(nullptr);
  auto* olderProject = new TDuzoProjectManager(&olderOwner);
  QBuffer reading(&older);
  reading.open(QIODevice::ReadOnly);
  TStreamHelper helper(reading);
  // Gives null both when nothing was read and when the component is of another class.
  auto* read = dynamic_cast<TDuzoDriverDataView*>(TDuzoReader(helper).ReadComponent(olderProject, olderProject));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Query(), "select id from emp");
  EXPECT_EQ(read->QueryParams()->Lines, QStringList{"dept='Shop'"});
}

} // namespace
} // namespace qx
