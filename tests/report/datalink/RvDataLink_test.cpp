/*
 * Drives the data link registry with a SQLite driver library and checks connection numbering,
 * error reporting, schema calls and lookup by name. The fixture holds the registry's one link, the
 * handles still open and the errors passed to the hook, while the tests call the link directly
 * with raw handles. The last test works without the fixture: it fills the global list of driver
 * classes and lets a project create the registry. Both ways replace the process-wide
 * GlobalDataLinks, so the registry is set up anew before it is used.
 */
#include "report/datalink/RvDataLink.h"

#include "report/project/RvProject.h"

#include "SQLiteFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qx {
namespace {

class DataLinks : public ::testing::Test {
protected:
  void SetUp() override {
    test::LoadSQLiteDriver();
    Link = &GlobalDataLinks->Items(0);
    File = test::MakeSQLiteFile("links.db", "create table emp(name varchar(30), wage money);"
                                            "insert into emp values('Ann', 12.5);");
    // Each failure arrives as a pair of the API name and its message, so tests can check how many
    // there were and in what order.
    DataLinkErrorHook = [this](const QString& api, const QString& message) { Errors.emplace_back(api, message); };
  }
  // Connections are closed while the driver is still loaded. The hook is cleared because its
  // lambda holds this fixture's address, and the registry goes last because Link points into it.
  void TearDown() override {
    for (std::int32_t handle : Open) Link->ConnectionClose(handle);
    DataLinkErrorHook = nullptr;
    test::UnloadDataLinks();
  }

  std::int32_t Connect(const QString& dataSource) {
    std::int32_t handle = 0;
    Link->ConnectionOpen(dataSource, {}, "user", "secret", handle);
    // A failed open gives -1, which must not be kept for TearDown to close.
    if (handle >= 0) Open.push_back(handle);
    return handle;
  }
  void Disconnect(std::int32_t handle) {
    Link->ConnectionClose(handle);
    std::erase(Open, handle);
  }

  TDuzoDataLink* Link = nullptr;
  QString File;
  std::vector<std::int32_t> Open;
  std::vector<std::pair<QString, QString>> Errors;
};

TEST_F(DataLinks, TheDriverLibraryDescribesItselfAndIsKeptOnce) {
  // Neither a library already loaded nor a path that does not exist adds an entry or calls the
  // hook.
  GlobalDataLinks->AddDynamic(QStringLiteral(QX_SQLITE_DRIVER));
  GlobalDataLinks->AddDynamic(QStringLiteral("/nonexistent/DataLinkNone.RVD"));
  ASSERT_EQ(GlobalDataLinks->Count(), 1);
  EXPECT_EQ(Link->InternalName(), "SQLite");
  EXPECT_TRUE(Link->Installed());
  EXPECT_TRUE(Link->IsDynamicLink());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(DataLinks, ConnectionsAreNumberedByFreePowersOfTwoUpToThirtyOne) {
  EXPECT_EQ(Connect(File), 1);
  EXPECT_EQ(Connect(File), 2);
  EXPECT_EQ(Connect(File), 4);
  Disconnect(2);
  EXPECT_EQ(Connect(File), 2);
  while (Open.size() < 31) ASSERT_GT(Connect(File), 0);
  // With 31 open, the handles are 1 << 0 to 1 << 30; the next power would be the sign bit of an
  // int32_t.
  EXPECT_EQ(Open.back(), 1 << 30);
  // The 32nd fails with an error instead of running past the handle bits.
  EXPECT_EQ(Connect(File), -1);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].first, "DataConnectionOpen");
  EXPECT_EQ(Errors[0].second, "Too many open connections: at most 31 may be open at once.");
  // Every other bit is taken, so the freed 8 is the only handle left to give.
  Disconnect(8);
  EXPECT_EQ(Connect(File), 8);
}

TEST_F(DataLinks, DriverFailuresReachTheHookWithTheDriversText) {
  EXPECT_EQ(Connect(test::TestHomeFile("missing.db")), -1);
  const std::int32_t connection = Connect(File);
  std::int32_t resultSet = 0;
  // Starts with one blank entry, which must not remain in front of the two columns read further
  // down.
  TResultSetFieldList fields(1);
  Link->ResultSetOpen(connection, "select * from nosuch", resultSet, fields);
  EXPECT_EQ(resultSet, -1);
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0].first, "DataConnectionOpen");
  // The file and why the system refused it.
  EXPECT_TRUE(Errors[0].second.endsWith("missing.db: unable to open database file: No such file or directory"))
      << Errors[0].second.toStdString();
  // The result set's own text, fetched with its handle and no connection handle.
  EXPECT_EQ(Errors[1], std::make_pair(QString("DataResultSetOpen"), QString("no such table: nosuch")));

  Link->ResultSetOpen(connection, "select name, wage from emp", resultSet, fields);
  ASSERT_EQ(resultSet, 1);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].FieldName, "name");
  EXPECT_EQ(fields[0].DataType, dtString);
  EXPECT_EQ(fields[0].Width, 30);
  EXPECT_EQ(fields[1].DataType, dtCurrency);
  Link->ResultSetClose(resultSet);
  EXPECT_EQ(resultSet, -1);

  QStringList names{"stale"};
  Link->GetTableNames(connection, names);
  EXPECT_EQ(names, QStringList{"emp"});
  Link->GetFieldDefs(connection, "emp", names);
  EXPECT_EQ(names, (QStringList{"name", "wage"}));
  // A failed call leaves the caller's list as it was, so the names of emp are still there.
  Link->GetFieldDefs(connection, "nosuch", names);
  EXPECT_EQ(names, (QStringList{"name", "wage"}));
  ASSERT_EQ(Errors.size(), 3u);
  EXPECT_EQ(Errors[2], std::make_pair(QString("DataGetFields"), QString("(nosuch) no such table: nosuch")));
}

TEST_F(DataLinks, ALinkIsFoundOnlyByItsExactInternalName) {
  EXPECT_EQ(&GlobalDataLinks->FindDataLink("SQLite"), Link);
  try {
    GlobalDataLinks->CreateConnection("sqlite");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Unknown DATA link type. (sqlite)");
  }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// A driver class linked into the program.
class LinkedDriver : public TDLBaseDriver {
public:
  void Information(TDLInformation& params) override {
    params.Resultcode = DLSuccess;
    params.Installed = 1;
    SetDLText(params.InternalName, "Linked");
    SetDLText(params.DisplayName, "Linked driver");
  }
  void ResultSetGetRow(TDLResultSetRow&) override {}
  // The test only reads the driver's description, so no connection or result set is needed.
  std::unique_ptr<TDLBaseConnection> CreateConnection() override { return nullptr; }
  std::unique_ptr<TDLBaseResultSet> CreateResultSet(TDLBaseConnection&) override { return nullptr; }
};

TEST(DataLinkRegistry, TheFirstProjectComponentCreatesItWithTheLinkedDriverClassesOnce) {
  // The project creates a registry only if there is none, so one left from before would hide the
  // linked classes.
  GlobalDataLinks.reset();
  const auto makeDriver = [] { return std::make_unique<LinkedDriver>(); };
  DriverClassList = {makeDriver, makeDriver};
  TRvProject project(nullptr);
  // The list is global; it is emptied before the first assertion, which could leave the test
  // early.
  DriverClassList.clear();
  ASSERT_NE(GlobalDataLinks, nullptr);
  ASSERT_EQ(GlobalDataLinks->Count(), 1);
  EXPECT_EQ(GlobalDataLinks->Items(0).DisplayName(), "Linked driver");
  EXPECT_FALSE(GlobalDataLinks->Items(0).IsDynamicLink());
  GlobalDataLinks.reset();
}

} // namespace
} // namespace qx
