/*
 * Reads data connections served by other processes, through the global data system and through
 * data views built on it. ConnectionHost plays the serving side; the views find it by connection
 * name, and the lower-level tests send numbered commands with CallEvent. The fixture gains control
 * of the data system before each test and releases it afterwards. Besides the rows, the tests
 * check that the connection's event is let go and that a failing or silent connection does not
 * block the caller.
 */
#include "report/datalink/RvDirectDataView.h"

#include "ConnectionFixture.h"
#include "DataBandFixture.h"
#include "fixtures/Deadline.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace qx {
namespace {

using test::ConnectionHost;

class OtherProcess : public ::testing::Test {
protected:
  void SetUp() override {
    CreateGlobalDataSystem();
    ASSERT_TRUE(System().GainControl());
  }
  void TearDown() override { System().ReleaseControl(); }
  TDuzoDataSystem& System() { return *GlobalDataSystem; }
};

TEST_F(OtherProcess, ADirectDataViewReadsTheRowsOfAConnectionThere) {
  ConnectionHost host("Payees", 3);
  ASSERT_TRUE(host.Listening());
  TDuzoDataView view(nullptr);
  view.SetConnectionName("Payees");
  auto* name = new TDuzoStringField(&view);
  name->SetParent(&view);
  name->SetFieldName("Name");
  auto* amount = new TDuzoCurrencyField(&view);
  amount->SetParent(&view);
  amount->SetFieldName("Amount");
  QStringList names;
  std::vector<std::int64_t> amounts;
  // No Open call comes first: First itself has to reach the connection and load the first row.
  for (view.First(); !view.Eof(); view.Next()) {
    names << name->GetAsString();
    amounts.push_back(amount->GetAsCurrency());
  }
  EXPECT_EQ(names, QStringList({"Row 1", "Row 2", "Row 3"}));
  // Currency values are integers in ten-thousandths: 12345 is 1.2345, and row 2 holds twice that,
  // 24690.
  EXPECT_EQ(amounts, std::vector<std::int64_t>({12345, 24690, 37035}));
  EXPECT_EQ(amount->DataIndex, 2);
  ASSERT_TRUE(view.DataCon().DataEvent);
  EXPECT_EQ(view.DataCon().AppHandle, host.ProcessId()); // the connection's process
  // Reaching the end of the rows keeps the event open; it is AfterReport that closes the view and
  // drops it.
  view.AfterReport();
  EXPECT_FALSE(view.DataOpened);
  EXPECT_FALSE(view.DataCon().DataEvent);
}

// In a report run a data band prints the rows a connection in another process serves.
TEST_F(OtherProcess, ADataBandPrintsTheRowsOfAConnectionThere) {
  ConnectionHost host("Payees", 3);
  ASSERT_TRUE(host.Listening());
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  auto* view = new TDuzoDataView(project);
  view->SetParent(project);
  view->SetName("Payees");
  view->SetConnectionName("Payees");
  const auto addField = [view](TDuzoDataField* field, const char* name) {
    field->SetParent(view);
    field->SetFieldName(name);
  };
  addField(new TDuzoStringField(view), "Name");
  addField(new TDuzoIntegerField(view), "Number");
  addField(new TDuzoCurrencyField(view), "Amount");
  // A second run reaches the connection again.
  for (int run = 1; run <= 2; ++run) {
    EXPECT_EQ(test::PrintRowsInDataBand(*project, *view, {"Name", "Number", "Amount"}),
              QStringList({"Row 1|1|1.2345", "Row 2|2|2.469", "Row 3|3|3.7035"}))
        << run;
    // Both must be undone after a run, or the next one would start on an already opened view.
    EXPECT_FALSE(view->DataOpened);
    EXPECT_FALSE(view->DataCon().DataEvent);
  }
}

TEST_F(OtherProcess, ANameListedTwiceIsNotUnique) {
  ConnectionHost first("Twin", 1), second("Twin", 1), single("Single", 1);
  ASSERT_TRUE(first.Listening() && second.Listening() && single.Listening());
  System().UpdateConnections();
  ASSERT_NE(System().RTConnectList(), nullptr);
  EXPECT_EQ(System().RTConnectList()->size(), 3u);
  // Asked in lower case to show that the comparison ignores case. Both twins stay in the list,
  // which is why its size is 3.
  EXPECT_FALSE(System().IsUnique("twin"));
  EXPECT_TRUE(System().IsUnique("Single"));
  // A name that is not listed counts as unique too; only a second entry makes the answer false.
  EXPECT_TRUE(System().IsUnique("Nobody"));
}

TEST_F(OtherProcess, AHandlerThatRaisesEndsTheCallAtOnce) {
  ConnectionHost host("Broken", 2, true);
  ASSERT_TRUE(host.Listening());
  TDuzoDataConnection connection;
  ASSERT_TRUE(System().OpenDataEvent("Broken", connection));
  // The limit is counted in steps of 100 ms, so 600 steps make the 60 s that the assertion below
  // compares with.
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(System().CallEvent(9, connection)); // its open raised over there
  // Well before the command's wait of 60 s for an answer would run out.
  static_assert(test::StuckAfterMs < CommandWaitLimit[9] * 100);
  EXPECT_LT(waited.elapsed(), test::StuckAfterMs);
  EXPECT_TRUE(System().CallEvent(3, connection)); // and it still answers
  System().CloseDataEvent(connection);
}

TEST_F(OtherProcess, ASilentConnectionIsGivenUpWhenTheTimeoutHandlerAborts) {
  TDuzoDataConnection connection;
  connection.Name = "Silent";
  // The event exists but no process answers on it, so every wait has to run into the timeout.
  connection.DataEvent = OpenOrCreateEvent("DUZORTDATA_Silent");
  std::vector<std::tuple<int, int, bool>> calls;
  System().OnSmallTimeout = [&](TDuzoDataSystem&, int counter, int timeout, int eventType, const QString& name,
                                bool first, TDuzoDataResult& result) {
    EXPECT_EQ(eventType, 1);
    EXPECT_EQ(name, "Silent");
    calls.emplace_back(counter, timeout, first);
    // Leaving result alone keeps the wait going; drAbort at the third timeout ends it, and
    // CallEvent returns false.
    if (counter == 3) result = drAbort;
  };
  EXPECT_FALSE(System().CallEvent(1, connection));
  // The handler refers to the local list of calls and the data system outlives this test, so it
  // must be removed.
  System().OnSmallTimeout = nullptr;
  // Only the first call carries the first flag. After the abort comes one closing call with
  // counter -1 and timeout 0.
  const std::vector<std::tuple<int, int, bool>> expected{
      {1, 600, true}, {2, 600, false}, {3, 600, false}, {-1, 0, false}};
  EXPECT_EQ(calls, expected);
}

} // namespace
} // namespace qx
