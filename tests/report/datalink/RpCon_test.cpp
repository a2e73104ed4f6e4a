/*
 * Runs both ends of the data channel, mostly within this process: a TableConnection offers rows
 * under a name, and a data view given that name fetches columns and rows from it. Some tests also
 * look at the shared buffer directly or call the connection's Exec methods without a view. The
 * last one needs a second process that holds a mutex.
 */
#include "report/datalink/RpCon.h"
#include "report/datalink/RvDirectDataView.h"

#include "ConnectionFixture.h"
#include "fixtures/Deadline.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace qx {
namespace {

using test::TableConnection;

// A direct data view of this process, with fields added by the test.
class ViewOf {
public:
  explicit ViewOf(const QString& connectionName) : View(new TDuzoDataView(nullptr)) {
    CreateGlobalDataSystem();
    View->SetConnectionName(connectionName);
  }
  template <class F>
  F* Field(const QString& fieldName) {
    auto* field = new F(View.get());
    field->SetParent(View.get());
    field->SetFieldName(fieldName);
    return field;
  }
  // The text of the field in every row.
  QStringList Column(TDuzoDataField* field) {
    QStringList values;
    // Starting again from the first row lets one view be read for several fields in turn; it is
    // left at its end each time.
    for (View->First(); !View->Eof(); View->Next()) values << field->GetAsString();
    return values;
  }
  std::unique_ptr<TDuzoDataView> View;
};

std::uint8_t* SharedBuffer() {
  // Opens the channel's own buffer by name, or creates it if no connection has done so yet. The
  // static handle keeps the mapping open between calls.
  static TMappingHandle mapping = OpenOrCreateMapping(QStringLiteral("REZEZEZIVE"), DataBufferSize);
  return static_cast<std::uint8_t*>(MapView(*mapping));
}

TEST(DataConnection, AnAliasLineWithNothingAfterItsEqualsSignLeavesTheColumnOut) {
  TableConnection connection("People", {{"Name", dtString}, {"Secret", dtString}, {"Number", dtInteger}},
                             {{"Ann", "x", 1}, {"Bob", "y", 2}});
  // The second line also shows that spaces around an alias and the case of the column name do not
  // matter: " name = Employee" renames Name.
  connection.FieldAliasList = {"Secret=", " name = Employee"};
  // The connection is found without regard to case, as it was named "People".
  ViewOf view("people");
  auto* employee = view.Field<TDuzoStringField>("Employee");
  auto* number = view.Field<TDuzoIntegerField>("Number");
  EXPECT_EQ(view.Column(employee), QStringList({"Ann", "Bob"}));
  EXPECT_EQ(view.Column(number), QStringList({"1", "2"}));
  EXPECT_EQ(number->DataIndex, 1); // counted over the included columns
  EXPECT_EQ(view.View->FieldByName("Secret"), nullptr);
  // An excluded column stays in the definition list but uses up no index: Secret carries 0, and
  // Number after it gets 1 rather than 2.
  ASSERT_EQ(connection.FieldDefList().size(), 3u);
  EXPECT_FALSE(connection.FieldDefList()[1].Included);
  EXPECT_EQ(connection.FieldDefList()[1].FieldIndex, 0);
  EXPECT_EQ(connection.FieldDefList()[2].FieldIndex, 1);
}

TEST(DataConnection, TheLocalFilterKeepsRowsEqualToItsValue) {
  const std::vector<test::TableRow> rows{
      {"Ann", 1, "a"}, {"Bob", 2, QVariant()}, {"Ann", 3, "c"}, {"Cy", 4, "d"}};
  struct Case {
    TDuzoFilterItem Item;
    QStringList Numbers;
  };
  // Each case gives a filter and the Number values of the rows it should leave. A filter on a
  // column that does not exist drops nothing, so Missing keeps all four rows.
  const Case cases[] = {
      {{"Name", "=", "Ann"}, {"1", "3"}},
      {{"Name", "<>", "Ann"}, {"1", "3"}}, // every filter is an equality test
      {{"Note", "=", ""}, {}},             // a null value never passes
      {{"Missing", "=", "x"}, {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    TableConnection connection("Filtered", {{"Name", dtString}, {"Number", dtInteger}, {"Note", dtString}}, rows);
    ViewOf view("Filtered");
    auto* number = view.Field<TDuzoIntegerField>("Number");
    view.View->SetFilter({c.Item});
    EXPECT_EQ(view.Column(number), c.Numbers) << c.Item.FieldName.toStdString() << c.Item.Operator.toStdString();
  }

  // Without the local filter the connection's own handler reads the items.
  TableConnection connection("Filtered", {{"Name", dtString}, {"Number", dtInteger}, {"Note", dtString}}, rows);
  connection.LocalFilter = false;
  QStringList heard;
  connection.OnSetFilter = [&](TRvCustomConnection& c) {
    while (c.GetFilterItem()) heard << c.FilterFieldName + c.FilterFieldOp + c.FilterFieldData;
  };
  ViewOf view("Filtered");
  auto* number = view.Field<TDuzoIntegerField>("Number");
  view.View->SetFilter({{"Name", "=", "Ann"}});
  // The handler has already run by now, before any row is read. It only records the items and
  // skips no rows, so all four still arrive below.
  EXPECT_EQ(heard, QStringList({"Name=Ann"}));
  EXPECT_EQ(view.Column(number), QStringList({"1", "2", "3", "4"}));
}

TEST(DataConnection, ALargeRowMovesIntoAGrowthBufferAndAlternatesWhenItGrowsTwice) {
  const QByteArray first(70000, 'a'), second(70000, 'b'), third(70000, 'c');
  TableConnection connection("Pictures", {{"Front", dtBlob}, {"Back", dtBlob}},
                             {{first, second}, {third, QVariant()}});
  ViewOf view("Pictures");
  auto* front = view.Field<TDuzoBlobField>("Front");
  auto* back = view.Field<TDuzoBlobField>("Back");
  view.View->First();
  // 0 stands for the shared buffer itself, 1 and 2 for the growth buffers. This row's two blobs of
  // 70000 bytes need two growths and end in 2; the next row, with one blob and a null, stops at 1.
  // The number at offset 4 of the shared buffer agrees with it.
  EXPECT_EQ(connection.CurrentFileMap(), 2);
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(SharedBuffer() + 4), 2);
  EXPECT_EQ(front->GetAsBlob(), first);
  EXPECT_EQ(back->GetAsBlob(), second);
  view.View->Next();
  EXPECT_EQ(connection.CurrentFileMap(), 1); // the next message starts over
  EXPECT_EQ(front->GetAsBlob(), third);
  EXPECT_TRUE(back->IsNull());
  view.View->Next();
  EXPECT_TRUE(view.View->Eof());
  EXPECT_EQ(connection.CurrentFileMap(), 0);
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(SharedBuffer() + 4), 0);
}

TEST(DataConnection, ColumnsThatOutgrowTheBufferStillArriveWhole) {
  TableConnection connection("Wide", {}, {});
  // The names alone come to 52,890 characters. Columns can be filled after construction because
  // DoGetCols reads it only when the columns are asked for.
  for (int i = 0; i < 3000; ++i) connection.Columns.push_back({QStringLiteral("Column number %1").arg(i), dtString});
  ViewOf view("Wide");
  // A field name in angle brackets stands for the column named inside them, and FieldByName finds
  // the field without the brackets.
  auto* last = view.Field<TDuzoStringField>("<Column number 2999>");
  view.View->Open();
  EXPECT_EQ(last->DataIndex, 2999);
  EXPECT_EQ(view.View->FieldByName("Column number 2999"), last);
}

TEST(DataConnection, RowWritersRefuseValuesTheColumnsDoNotDeclare) {
  struct Case {
    std::function<void(TRvCustomConnection&)> WriteRow;
    const char* Message;
  };
  // Two columns are declared, so a third value is refused even when it is a null. A string in the
  // integer column is refused with its position, column 2 of 2.
  const Case cases[] = {
      {[](TRvCustomConnection& c) {
         c.WriteStrData("", "a");
         c.WriteIntData("", 1);
         c.WriteNullData();
       },
       "Attempt to write more fields than defined."},
      {[](TRvCustomConnection& c) {
         c.WriteStrData("", "a");
         c.WriteStrData("", "b");
       },
       "Attempt to write different data type than defined (Column 2/2)."},
  };
  for (const Case& c : cases) {
    TableConnection connection("Strict", {{"Name", dtString}, {"Number", dtInteger}}, {{"a", 1}});
    connection.OnGetRow = c.WriteRow;
    // The row writers check against the columns declared here, so this has to come before the row.
    connection.ExecGetCols();
    connection.ExecOpen();
    try {
      connection.ExecGetRow();
      ADD_FAILURE() << c.Message;
    } catch (const EReportPrinter& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(DataConnection, ARequestIsReadOnlyAsFarAsTheBufferGoes) {
  TableConnection connection("Guarded", {{"Name", dtString}}, {{"a"}});
  connection.ExecGetCols();
  std::uint8_t* buffer = SharedBuffer();
  qToLittleEndian<std::int32_t>(6, buffer + 8);
  qToLittleEndian<std::int32_t>(2, buffer + 12);
  // This is 15 below the largest 32-bit integer, so adding it to an offset of 16 or more would
  // overflow a 32-bit sum. The refusal must come as an exception, not as a read past the buffer.
  qToLittleEndian<std::int32_t>(0x7FFFFFF0, buffer + 16); // a name longer than the buffer
  EXPECT_THROW(connection.RunCommand(6), EReportPrinter);
}

TEST(DataConnection, DestroyingJoinsTheWorkerEvenWhenAnotherProcessHoldsTheController) {
  QProcess holder;
  holder.start(QStringLiteral(QX_MUTEX_HOLDER), {QStringLiteral("VADUDARUVIVEZ")});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  // The "H" shows that the other process has the mutex; it keeps it until its input is closed at
  // the end of the test.
  ASSERT_EQ(holder.readLine().trimmed(), "H");
  auto connection = std::make_unique<TableConnection>("Reachable", std::vector<test::TableColumn>{},
                                                       std::vector<test::TableRow>{});
  connection->SetRuntimeVisibility(TRuntimeVisibility::rtEndUser);
  // Gives the worker time to be running when the destructor comes.
  QThread::msleep(100);
  QElapsedTimer waited;
  waited.start();
  connection.reset(); // a worker left running would read the freed connection
  EXPECT_GE(waited.elapsed(), 900); // it waited for the controller first
  // The holder still has the mutex here, so returning in time means that the destructor gave up
  // waiting for it and went on.
  EXPECT_LT(waited.elapsed(), test::StuckAfterMs);
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
}

} // namespace
} // namespace qx
