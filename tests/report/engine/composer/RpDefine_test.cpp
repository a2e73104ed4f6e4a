/*
 * Checks the engine's shared helpers by calling them and comparing what comes back, from colour
 * mixing, macro texts and paper sizes to named objects. The mutex test also starts a probe
 * program, because ownership has to be seen from another process. The translation hook and the
 * named objects are state that outlasts a single call, so one test puts the hook back and the
 * others build their names from the process id.
 */
#include "report/engine/composer/RpDefine.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>

namespace qx {
namespace {

TEST(RpDefine, ShadeColorMixesTowardsWhite) {
  const TColor color = RGB(100, 0, 200);
  // At 50 percent each channel lies halfway to 255 with the fraction dropped: red is (100 + 255) /
  // 2 = 177.5, so 177. Above 100 percent the colour comes back as it is.
  const struct {
    int Percent;
    TColor Expected;
  } cases[] = {{0, clWhite}, {50, RGB(177, 127, 227)}, {100, color}, {200, color}};
  for (const auto& c : cases)
    EXPECT_EQ(ShadeColor(color, std::uint8_t(c.Percent)), c.Expected) << c.Percent;
  // A system colour is mixed from its RGB value.
  EXPECT_EQ(ShadeColor(clWindowText, 100), clBlack);
}

TEST(RpDefine, CharsetsForLocaleAndCodePage) {
  for (int charset : {0, 2, 128, 204, 238}) EXPECT_EQ(CharsetForLocale(charset), charset);
  EXPECT_EQ(CharsetFromCodePage(1251), 204);
  EXPECT_EQ(CharsetFromCodePage(932), 128);
  EXPECT_EQ(CharsetFromCodePage(1252), DEFAULT_CHARSET);
  EXPECT_EQ(CharsetFromCodePage(437), DEFAULT_CHARSET);
}

TEST(RpDefine, DateAndTimeMacrosUseUSText) {
  TMacroValues values;
  values.DateTime = QDateTime(QDate(2021, 1, 1), QTime(13, 5, 9));
  const struct {
    TMacroID Id;
    const char* Expected;
  } cases[] = {{midCurrDateShort, "1/1/2021"}, {midCurrDateLong, "Friday, January 1, 2021"},
               {midCurrDateUS, "01/01/21"},    {midCurrDateInter, "01/01/21"},
               {midCurrTimeShort, "1:05 PM"},  {midCurrTimeLong, "1:05:09 PM"},
               {midCurrTimeAMPM, "01:05 PM"},  {midCurrTime24, "13:05"}};
  for (const auto& c : cases) EXPECT_EQ(MacroText(c.Id, values), c.Expected) << int(c.Id);
  // On 1 January day and month look alike, so the first date cannot tell the two orders apart; 24
  // December can.
  values.DateTime = QDateTime(QDate(2021, 12, 24), QTime(9, 30));
  EXPECT_EQ(MacroText(midCurrDateUS, values), "12/24/21");
  EXPECT_EQ(MacroText(midCurrDateInter, values), "24/12/21");
}

TEST(RpDefine, VersionIsFixed) {
  TRpComponent component(nullptr);
  // The call is accepted but changes nothing: reading still gives the fixed text.
  component.SetVersion("1.0");
  EXPECT_EQ(component.Version(), "12.0.1 (X64)");
}

TEST(RpDefine, FormatStateAssignSharesThePreviousLink) {
  TFormatState outer;
  TFormatState source;
  source.Prev = &outer;
  source.Size = 14;
  TFormatState copy;
  copy.Assign(source);
  // Assign copies the pointer, not the state behind it, so outer must outlive the copy as well.
  EXPECT_EQ(copy.Prev, &outer);
  EXPECT_EQ(copy.Size, 14);
}

TEST(RpDefine, PaperTable) {
  ASSERT_EQ(PaperSizeTable().size(), 43u);
  // Number 256 has a row, with zeros for its size, whereas an unknown number such as 42 yields
  // null. Callers must tell the two apart.
  const TPaperSizeName* custom = FindPaperSize(256);
  ASSERT_NE(custom, nullptr);
  EXPECT_STREQ(custom->Name, "Custom");
  EXPECT_EQ(custom->Width, 0);
  EXPECT_EQ(custom->Height, 0);
  const TPaperSizeName* a4 = FindPaperSize(9);
  ASSERT_NE(a4, nullptr);
  // Sizes are kept in inches: 210 millimetres / 25.4 is about 8.27.
  EXPECT_DOUBLE_EQ(a4->Width, 210 / 25.4);
  EXPECT_DOUBLE_EQ(a4->Height, 297 / 25.4);
  EXPECT_STREQ(FindPaperSize(29)->Name, "C3 Envelope,  324- by 458-millimeters");
  EXPECT_EQ(FindPaperSize(42), nullptr);
}

TEST(RpDefine, TextHelpers) {
  // Positions count from 1, which leaves 0 to mean not found. The search heeds case, unlike the
  // comparison below.
  EXPECT_EQ(FindTextPos("lo", "Hello"), 4);
  EXPECT_EQ(FindTextPos("LO", "Hello"), 0);
  EXPECT_EQ(CompareTextIgnoreCase("abc", "ABC"), 0);
  EXPECT_LT(CompareTextIgnoreCase("abc", "abd"), 0);
}

TEST(RpDefine, TranslationHookTranslatesRefusals) {
  // The hook is global, so later tests would get bracketed messages if it stayed. EXPECT lets the
  // test run on to the restoring line after a mismatch.
  const TTranslateTextProc saved = TranslateTextProc;
  TranslateTextProc = [](QString& result, const QString& source) { result = "[" + source + "]"; };
  EXPECT_EQ(MsgNotPrinting(), "[Invalid method call.  ReportPrinter is not printing.]");
  TranslateTextProc = saved;
  EXPECT_EQ(MsgCanvasNotActive(), "Error!  Canvas not yet active.");
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// Answers whether another process got the mutex within the time.
bool OtherProcessGets(const QString& name, int milliseconds) {
  QProcess child;
  child.start(QStringLiteral(QX_MUTEX_PROBE), {name, QString::number(milliseconds)});
  child.waitForFinished(30000);
  // Only a normal exit with code 1 counts as success; a crash or a probe still running after 30
  // seconds reads as not acquired.
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1;
}

TEST(RpDefine, NamedMutexIsSharedBetweenProcesses) {
  const QString name = QStringLiteral("Quillex test mutex %1").arg(QCoreApplication::applicationPid());
  EXPECT_EQ(OpenOrCreateMutex(""), nullptr);
  TMutexHandle mutex = OpenOrCreateMutex(name);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(OpenOrCreateMutex(name), mutex);  // one object per name in the process
  ASSERT_TRUE(mutex->WaitFor(0));
  EXPECT_TRUE(mutex->WaitFor(0));  // holding nests
  // A wait from this process would nest and succeed, so only another process can show that the
  // mutex is held.
  EXPECT_FALSE(OtherProcessGets(name, 50));
  mutex->Release();
  EXPECT_FALSE(OtherProcessGets(name, 50));  // still held once
  mutex->Release();
  EXPECT_TRUE(OtherProcessGets(name, 1000));
  CloseMutexHandle(mutex);
  EXPECT_EQ(mutex, nullptr);
}

TEST(RpDefine, NamedEventsAndSharedMemory) {
  const QString name = QStringLiteral("Quillex test %1").arg(QCoreApplication::applicationPid());
  TEventHandle automatic = OpenOrCreateEvent(name + " auto");
  ASSERT_NE(automatic, nullptr);
  EXPECT_FALSE(automatic->WaitFor(0));
  automatic->Set();
  EXPECT_TRUE(OpenOrCreateEvent(name + " auto")->WaitFor(0));  // the same event
  EXPECT_FALSE(automatic->WaitFor(0));                         // reset by that wait
  TEventHandle manual = OpenOrCreateManualEvent(name + " manual");
  manual->Set();
  EXPECT_TRUE(manual->WaitFor(0));
  EXPECT_TRUE(manual->WaitFor(0));
  TMappingHandle mapping = OpenOrCreateMapping(name, 4096);
  auto* bytes = static_cast<char*>(MapView(*mapping));
  std::strcpy(bytes, "shared");
  TMappingHandle again = OpenOrCreateMapping(name, 16);
  // The mapping that exists keeps its size; the 16 bytes asked for here are ignored.
  EXPECT_EQ(again->Size(), 4096u);
  EXPECT_STREQ(static_cast<const char*>(MapView(*again)), "shared");
  CloseMapping(again, bytes);
  CloseMapping(mapping, bytes);
  EXPECT_EQ(mapping, nullptr);
}

} // namespace
} // namespace qx
