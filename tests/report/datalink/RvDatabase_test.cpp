/*
 * Checks how a database component hands out driver connections: per thread, counted by use, and
 * backed by a pool. The first test runs with an empty registry and looks only at the error
 * message. The fixture then loads the SQLite driver, and its test follows one connection from the
 * pool to a thread and back.
 */
#include "report/datalink/RvDatabase.h"

#include "SQLiteFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace qx {
namespace {

TEST(Database, WithoutDriversTheMessageNamesTheDriverToUse) {
  struct Case {
    const char* LinkType;
    const char* Named;
  };
  const Case cases[] = {{"IBX", "Interbase"}, {"SQLite", "SQLite"}};
  GlobalDataLinks = std::make_unique<TDuzoDataLinks>();
  for (const Case& c : cases) {
    TDuzoDatabase database(nullptr);
    database.SetLinkType(c.LinkType);
    try {
      database.GetLink();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      // QString::arg fills both %1 markers, so IBX must give DataLinkInterbase.RVD as well as
      // RvDLInterbase.
      EXPECT_EQ(e.message(), QStringLiteral("No DataLink drivers have been loaded.  Use the DataLink%1.RVD driver file "
                                            "for the Duzo server/IDE or include the unit RvDL%1 for applications.")
                                 .arg(c.Named));
    }
    EXPECT_EQ(database.FindLinkForThread(), nullptr);
  }
  test::UnloadDataLinks();
}

class DatabaseLinks : public ::testing::Test {
protected:
  void SetUp() override {
    test::LoadSQLiteDriver();
    Database.SetLinkType("SQLite");
    Database.AuthRun()->Setup(test::MakeSQLiteFile("db.db", "create table t(a int);"), {}, "pw", "user");
  }
  void TearDown() override {
    // The database goes before the registry, as its connections run through the driver held there.
    Owned.reset();
    test::UnloadDataLinks();
  }

  std::unique_ptr<TDuzoDatabase> Owned = std::make_unique<TDuzoDatabase>(nullptr);
  TDuzoDatabase& Database = *Owned;
};

TEST_F(DatabaseLinks, OneThreadSharesOneConnectionUntilItsLastRelease) {
  Database.SetLinkPoolSize(1);
  Database.InitPool();
  EXPECT_EQ(Database.PoolCount(), 1);
  TDataConnection* first = Database.GetLink();
  TDataConnection* second = Database.GetLink();
  ASSERT_EQ(first, second);
  EXPECT_GE(first->ConnectionHandle(), 1);
  EXPECT_EQ(Database.PoolCount(), 0);
  ASSERT_NE(Database.FindLink(first), nullptr);
  // Two GetLink calls on one thread count 2 on a single entry; each release takes one off, and at
  // 0 the entry is gone.
  EXPECT_EQ(Database.FindLink(first)->UseCount, 2);

  Database.ReleaseLink(first);
  EXPECT_EQ(Database.FindLink(first)->UseCount, 1);
  Database.ReleaseLink(first);
  EXPECT_EQ(Database.FindLink(first), nullptr);
  EXPECT_EQ(Database.PoolCount(), 1); // back in the pool, which had room for one
  EXPECT_EQ(Database.GetLink(), first);

  // Another thread gets a connection of its own.
  TDataConnection* other = nullptr;
  // The main thread still holds the pool's only connection here, so this thread cannot be given
  // it. The join comes before other is read.
  std::thread([&] {
    other = Database.GetLink();
    EXPECT_EQ(Database.FindLinkForThread()->Link, other);
    Database.ReleaseLink(other);
  }).join();
  EXPECT_NE(other, first);
  EXPECT_EQ(Database.FindLinkForThread()->Link, first);
}

} // namespace
} // namespace qx
