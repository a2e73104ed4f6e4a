/*
 * Checks TRegistry through its store on disk: a test starts with no store file, writes keys and
 * values through one accessor, and reads them back through the same one or a fresh one. Accessors
 * in a test meet in the file at TRegistry::StorePath(), so a value one writes must reach it for
 * another to see it. A missing key gives false, while a value of the wrong kind or a store that
 * cannot be parsed raises ERegistryException.
 */
#include "platform/sys/Exception.h"
#include "platform/sys/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qx {
namespace {

class RegistryTest : public testing::Test {
protected:
  // Tests reuse key names such as "K", so a store left by an earlier one would change what they
  // find. The result is ignored because there may be no file yet.
  void SetUp() override { QFile::remove(TRegistry::StorePath()); }
};

TEST_F(RegistryTest, MissingKeyOpensOnlyWhenCreated) {
  TRegistry reg;
  // Must come before the creating call, which would make this open succeed.
  EXPECT_FALSE(reg.OpenKey("Software\\Quillex\\2021\\Splash", false));
  EXPECT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Splash", true));
  EXPECT_TRUE(reg.KeyExists("software\\quillex\\2021\\SPLASH"));
  EXPECT_TRUE(reg.KeyExists("Software\\Quillex")); // parents are created too
}

TEST_F(RegistryTest, TypedValuesPersistAcrossAccessors) {
  {
    // This accessor is gone before the next one opens the key, so the values read below come from
    // the store and not from its memory.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", true));
    reg.WriteInteger("ScalingPct", 92);
    reg.WriteBool("Flag", true);
    reg.WriteString("Name", QString::fromUtf8("Café & Co"));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\Scaling", false));
  EXPECT_EQ(reg.ReadInteger("scalingpct"), 92);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.ReadString("Name"), QString::fromUtf8("Café & Co"));
}

TEST_F(RegistryTest, MissingAndMistypedValues) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("Text", "12");
  // An absent string reads as empty without throwing, so only ValueExists tells it from a stored
  // empty one.
  EXPECT_EQ(reg.ReadString("Absent"), QString());
  EXPECT_FALSE(reg.ValueExists("Absent"));
  EXPECT_THROW(reg.ReadInteger("Absent"), ERegistryException);
  // Text is not converted, even where it spells a number.
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_TRUE(reg.DeleteValue("Text"));
  EXPECT_FALSE(reg.ValueExists("Text"));
}

TEST_F(RegistryTest, TwoAccessorsDoNotLoseEachOthersWrites) {
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey("K", true));
  ASSERT_TRUE(second.OpenKey("K", true));
  first.WriteString("A", "1");
  second.WriteString("B", "2"); // second's snapshot predates A; the store must keep both
  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey("K", false));
  EXPECT_EQ(reader.ReadString("A"), "1");
  EXPECT_EQ(reader.ReadString("B"), "2");
}

TEST_F(RegistryTest, DamagedStoreIsReportedNotDiscarded) {
  QFile file(TRegistry::StorePath());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{not json");
  file.close();
  TRegistry reg;
  // Asking to create the key must not replace the unreadable store with a new one.
  EXPECT_THROW(reg.OpenKey("K", true), ERegistryException);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("{not json"));
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeys) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("A\\B\\C", true));
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey("A\\B"));
  EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("A"));
}

TEST_F(RegistryTest, FloatsAreTheDoublesEightBytes) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quillex\\2021\\SSAInfo", true));
    reg.WriteFloat("W2VO", 0.1);
    reg.WriteFloat("W2HO", -0.05);
    // The length is given because the first byte is zero, which would otherwise end the data at
    // once.
    reg.WriteBinaryData("Blob", QByteArray("\x00\x01\xff", 3));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software\\quillex\\2021\\ssainfo", false));
  // Lowest byte first: 0.1 is the double 3FB999999999999A. For -0.05, BFA999999999999A, the sign
  // bit makes the last byte BF.
  EXPECT_EQ(reg.ReadBinaryData("W2VO").toHex(' ').toUpper(), "9A 99 99 99 99 99 B9 3F");
  EXPECT_EQ(reg.ReadBinaryData("W2HO").toHex(' ').toUpper(), "9A 99 99 99 99 99 A9 BF");
  EXPECT_EQ(reg.ReadFloat("W2VO"), 0.1);
  EXPECT_EQ(reg.ReadFloat("w2ho"), -0.05);
  EXPECT_EQ(reg.ReadBinaryData("Blob"), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(reg.GetDataSize("W2VO"), 8);
  EXPECT_EQ(reg.GetDataSize("Blob"), 3);
}

TEST_F(RegistryTest, FloatReadRefusesOtherValues) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteInteger("Int", 1);
  reg.WriteBinaryData("Short", QByteArray(4, '\0'));
  reg.WriteString("Text", "0.1");
  // "Short" is binary but not eight bytes; "Text" has eight bytes but is a string. Both kind and
  // size must fit.
  for (const char* name : {"Absent", "Int", "Short", "Text"})
    EXPECT_THROW(reg.ReadFloat(name), ERegistryException) << name;
  EXPECT_THROW(reg.ReadBinaryData("Int"), ERegistryException);
  EXPECT_EQ(reg.GetDataSize("Int"), 4);
  EXPECT_EQ(reg.GetDataSize("Text"), 8); // "0.1" and its terminating zero, in UTF-16
  EXPECT_THROW(reg.GetDataSize("Absent"), ERegistryException);
}

} // namespace
} // namespace qx
