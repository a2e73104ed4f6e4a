/*
 * Tests the channel that carries requests and answers through a named shared memory block, guarded
 * by a named mutex. The tests open the same block and mutex by name, so they can plant bytes as a
 * peer would and check what the data system wrote. A request either goes to a connection inside
 * this process, which fills the buffers directly, or waits for listeners elsewhere. The block
 * keeps its content between tests, so a test clears the position and resets header fields it has
 * changed.
 */
#include "report/project/RvDataComm.h"

#include "report/project/RvProjMan.h"

#include "ProjectFixture.h"
#include "ReportFixture.h"
#include "RecordingReport.h"

#include "fixtures/Deadline.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace qx {
namespace {

class DataChannel : public ::testing::Test {
protected:
  void SetUp() override { CreateGlobalDataSystem(); }
  TDuzoDataSystem& System() { return *GlobalDataSystem; }
  // The buffer as another process sees it.
  std::uint8_t* Shared() {
    // The static handle keeps the block mapped for the whole run, so each test looks at the same
    // memory.
    static TMappingHandle mapping = OpenOrCreateMapping(QStringLiteral("REZEZEZIVE"), DataBufferSize);
    return static_cast<std::uint8_t*>(MapView(*mapping));
  }
};

TEST_F(DataChannel, StringsTravelAsUnicodeAndAnsiBlocks) {
  System().ClearBuffer();
  System().WriteStr(QString());
  // The data starts at byte 8, after two header integers. An empty string still writes both
  // blocks: kind 2 with length 0, kind 1 with length 0, then a closing 0.
  const std::int32_t expected[] = {2, 0, 1, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(qFromLittleEndian<std::int32_t>(Shared() + 8 + 4 * i), expected[i]) << i;

  const QString text = QString::fromUtf8("Gro\u00df \u20ac \u6f22");
  System().ClearBuffer();
  System().WriteStr(text);
  System().WriteInt(-7);
  // Clearing moves the position back to byte 8 but leaves the bytes, so the reads below see what
  // was just written. They must follow the order of the writes.
  System().ClearBuffer();
  EXPECT_EQ(System().ReadStr(), text);
  EXPECT_EQ(System().ReadInt(), -7);
}

TEST_F(DataChannel, APeerIsInputAndARequestMustFit) {
  // A string whose count runs beyond the buffer.
  System().ClearBuffer();
  qToLittleEndian<std::int32_t>(2, Shared() + 8);
  // The length comes from the other side, so it has to be checked against the buffer before any
  // character is read.
  qToLittleEndian<std::int32_t>(0x7FFFFFF0, Shared() + 12);
  EXPECT_THROW(System().ReadStr(), EReportPrinter);
  // A response that names a growth buffer there is none of.
  qToLittleEndian<std::int32_t>(3, Shared() + 4);
  EXPECT_THROW(System().OpenFileMap(nullptr), EReportPrinter);
  // Zero names no growth buffer. Left at 3, the header would make later reads fail as well.
  qToLittleEndian<std::int32_t>(0, Shared() + 4);
  // A request larger than the buffer writes nothing and fails.
  System().ClearBuffer();
  EXPECT_THROW(System().WriteStr(QString(40000, QChar('x'))), EReportPrinter);
  // The position has not moved from the start of the data, which shows that the size is checked
  // before anything is written.
  EXPECT_EQ(System().FilePos(), 8u);
  System().ClearBuffer();
  // Fills each four-byte slot from byte 8 to the end, so the next integer has no room.
  for (std::size_t i = 8; i + 4 <= DataBufferSize; i += 4) System().WriteInt(1);
  EXPECT_THROW(System().WriteInt(1), EReportPrinter);
}

// A connection of this process that answers in growth buffer 2.
class GrowthAnswer : public TDuzoConnectionEnd {
public:
  bool RunCommand(int command) override {
    Commands.push_back(command);
    // Static, so that the mapping still exists when the caller opens it by name after this
    // function has returned.
    static TMappingHandle growth = OpenOrCreateMapping(QStringLiteral("REZEZEZIVEALT2"), 1024);
    auto* buffer = static_cast<std::uint8_t*>(MapView(*growth));
    qToLittleEndian<std::int32_t>(12, buffer);
    qToLittleEndian<std::int32_t>(0, buffer + 4);
    qToLittleEndian<std::int32_t>(42, buffer + 8);
    TMappingHandle normal = OpenOrCreateMapping(QStringLiteral("REZEZEZIVE"), DataBufferSize);
    auto* header = static_cast<std::uint8_t*>(MapView(*normal));
    qToLittleEndian<std::int32_t>(0, header);
    // The 2 in the normal buffer's header sends the caller on to the growth buffer, where the
    // value 42 waits behind that buffer's own 8-byte header.
    qToLittleEndian<std::int32_t>(2, header + 4);
    return true;
  }
  std::vector<int> Commands;
};

TEST_F(DataChannel, AConnectionOfThisProcessAnswersInPlace) {
  GrowthAnswer answer;
  // The lookup is global and refers to a local object, so it is reset at the end of the test. It
  // ignores case, as the request below uses capitals.
  FindInProcessConnection = [&](const QString& name) -> TDuzoConnectionEnd* {
    return name.compare("Employees", Qt::CaseInsensitive) == 0 ? &answer : nullptr;
  };
  TDuzoDataConnection connection;
  EXPECT_TRUE(System().OpenDataEvent("EMPLOYEES", connection));
  EXPECT_EQ(connection.Connection, &answer);
  EXPECT_TRUE(System().CallEvent(3, connection));
  EXPECT_EQ(System().FilePos(), 8u);
  EXPECT_EQ(System().ReadInt(), 42); // read from the growth buffer
  // Command 12 is refused before it reaches the connection, so its list still holds just the 3.
  EXPECT_FALSE(System().CallEvent(12, connection));
  EXPECT_EQ(answer.Commands, std::vector<int>({3}));
  System().CloseDataEvent(connection);
  FindInProcessConnection = nullptr;
}

TEST_F(DataChannel, ADiscoveryWithoutListenersEndsAfterOneWait) {
  QElapsedTimer waited;
  waited.start();
  System().UpdateConnections();
  EXPECT_GE(waited.elapsed(), 250);
  EXPECT_LT(waited.elapsed(), test::StuckAfterMs);
  // A list that exists but is empty means that the search ran and nobody answered.
  ASSERT_NE(System().RTConnectList(), nullptr);
  EXPECT_TRUE(System().RTConnectList()->empty());
  EXPECT_TRUE(System().IsUnique("Anything"));
  EXPECT_EQ(System().ControlCount(), 0);
}

TEST_F(DataChannel, GainsNestAndAnUnbalancedReleaseRaises) {
  const TMutexHandle mutex = OpenOrCreateMutex(QStringLiteral("VADUDARUVIVEZ"));
  // Only the first gain takes the mutex; the others raise the count. Three releases bring it back
  // to 0, and a fourth has nothing left to give back.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(System().GainControl());
  EXPECT_EQ(mutex->HoldCount(), 1);
  for (int i = 0; i < 3; ++i) System().ReleaseControl();
  EXPECT_EQ(mutex->HoldCount(), 0);
  try {
    System().ReleaseControl();
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_STREQ(e.what(), "Control count underflow on ReleaseControl");
  }
}

TEST_F(DataChannel, ARunWaitsForAnotherProcessAndCancelSkipsIt) {
  QProcess holder;
  holder.start(QStringLiteral(QX_MUTEX_HOLDER), {QStringLiteral("VADUDARUVIVEZ")});
  // The line from the helper process shows that it is running and holds the mutex. Starting the
  // report earlier would leave the outcome to chance.
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_EQ(holder.readLine().trimmed(), "H");

  test::RegisterReportTestClasses();
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->New();
  auto* text = new test::PageText(project->ActiveReport()->FirstPage());
  text->SetParent(project->ActiveReport()->FirstPage());
  text->Text = "'printed'";
  TestDriver driver;
  // The answer is set up in advance, because the run does not return until the message box has
  // been answered.
  driver.Answer(IDCANCEL);
  test::RecordingReport composer;
  QElapsedTimer waited;
  waited.start();
  composer.Run([&](test::RecordingReport& report) { project->ActiveReport()->Execute(&report); });
  EXPECT_GE(waited.elapsed(), 5000);
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_EQ(driver.Boxes[0].Text, "Unable to gain control of DUZO Data Communication System.");
  // The low four bits of the flags select the buttons; the rest covers icon and other options.
  EXPECT_EQ(driver.Boxes[0].Flags & 0xF, MB_RETRYCANCEL);
  EXPECT_TRUE(composer.Entries("left").isEmpty());
  EXPECT_EQ(System().ControlCount(), 0);

  // The helper ends when its input closes. Waiting for its exit makes sure that the mutex is free
  // for the gain below.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_TRUE(System().GainControl());
  System().ReleaseControl();
}

} // namespace
} // namespace qx
