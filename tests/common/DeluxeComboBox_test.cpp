// The history combo box: completion from its list, new entries on top, and its list file
// in Windows-1252.

#include "common/DeluxeComboBox.h"

#include "fixtures/ControlForm.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Keys.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

using test::ControlForm;

// Gives each test its own combo box with three items and a temporary folder for list files. The
// tests type into the box or leave it to see how text and list affect each other, then save and
// load lists and compare them with raw bytes. The order of the items matters, since completion and
// the placing of new entries both depend on it.
class DeluxeComboBoxTest : public testing::Test {
protected:
  DeluxeComboBoxTest() {
    f.Field->AddItem("Sales");
    f.Field->AddItem("Service");
    f.Field->AddItem("Admin");
  }

  // Opened without text mode, so the encoding and the line ends are compared exactly as stored.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  QByteArray FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  ControlForm<TDeluxeComboBox> f;
  QTemporaryDir Folder;
};

TEST_F(DeluxeComboBoxTest, TypingCompletesFromTheListAndNarrows) {
  f.Type("s");
  EXPECT_EQ(f.Field->Text(), "Sales");
  // Both Sales and Service begin with "s", and the first in the list wins. The caret position 1
  // marks where the completed "ales" begins; the next key replaces that part, so "e" makes "Se"
  // and finds Service.
  EXPECT_EQ(f.Field->SelStart(), 1);
  f.Type("e");
  EXPECT_EQ(f.Field->Text(), "Service");
  f.Type("x");
  EXPECT_EQ(f.Field->Text(), "Sex"); // no item begins so: the text stays as typed
}

TEST_F(DeluxeComboBoxTest, BackspaceRemovesWithoutCompletingAgain) {
  f.Type("ad");
  EXPECT_EQ(f.Field->Text(), "Admin");
  TestDriver::PressKey(*f.Field, VK_BACK); // removes the completed part
  TestDriver::PressKey(*f.Field, VK_BACK);
  EXPECT_EQ(f.Field->Text(), "A"); // the completion gave the item's letter case
}

TEST_F(DeluxeComboBoxTest, LeavingPutsTheTextOnTopOfTheList) {
  f.Field->SetText("Shipping");
  f.Leave();
  EXPECT_EQ(f.Field->Items(), (QStringList{"Shipping", "Sales", "Service", "Admin"}));
  f.Enter();
  // The match ignores case: the existing entry moves to the top in its own spelling instead of
  // being added twice, while the field keeps what was typed.
  f.Field->SetText("ADMIN");
  f.Leave();
  EXPECT_EQ(f.Field->Items(), (QStringList{"Admin", "Shipping", "Sales", "Service"}));
  EXPECT_EQ(f.Field->Text(), "ADMIN");
  f.Enter();
  // Blanks make no entry, so the count stays at 4.
  f.Field->SetText("  ");
  f.Leave();
  EXPECT_EQ(f.Field->ItemCount(), 4);
}

TEST_F(DeluxeComboBoxTest, ListFileRoundTripsAccentedNamesInWindows1252) {
  f.Field->ClearItems();
  f.Field->AddItem("Comptabilité");
  f.Field->AddItem("Müller & Söhne");
  f.Field->AddItem("Façade");
  f.Field->FileName = Folder.filePath("Client.Dep");
  f.Field->SaveItems();
  // The literal is split after E7 because a hex escape would otherwise take the following "ade" as
  // more digits.
  EXPECT_EQ(FileBytes(f.Field->FileName), QByteArray("Comptabilit\xE9\r\nM\xFCller & S\xF6hne\r\nFa\xE7"
                                                     "ade\r\n"));

  ControlForm<TDeluxeComboBox> other;
  // Loading must replace the list, so this item has to disappear.
  other.Field->AddItem("stale");
  other.Field->FileName = f.Field->FileName;
  other.Field->LoadItems();
  EXPECT_EQ(other.Field->Items(), f.Field->Items());
}

TEST_F(DeluxeComboBoxTest, ListFilesInUnicodeAndWithOtherLineEndsAreRead) {
  const QString path = Folder.filePath("Client.Pos");
  // The cases cover UTF-8 and UTF-16 files that start with a byte order mark, and lines ended by a
  // lone LF or CR. The UTF-16 bytes need their length of 8 given, since they contain zeros that
  // would end a plain literal.
  const struct {
    QByteArray Bytes;
    QStringList Items;
  } cases[] = {
      {"\xEF\xBB\xBF" "Caf\xC3\xA9\nClerk", {"Café", "Clerk"}},
      {QByteArray("\xFF\xFE" "A\0\r\0B\0", 8), {"A", "B"}},
      {"One\rTwo\r\n", {"One", "Two"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    WriteFile(path, c.Bytes);
    f.Field->FileName = path;
    f.Field->LoadItems();
    EXPECT_EQ(f.Field->Items(), c.Items);
  }
}

TEST_F(DeluxeComboBoxTest, SortedListsLoadInOrderAndTakeNewEntriesOnTop) {
  const QString path = Folder.filePath("Client.Dep");
  WriteFile(path, "Sales\r\nadmin\r\nPayroll\r\n");
  f.Field->SetSorted(true);
  f.Field->FileName = path;
  f.Field->LoadItems();
  // Sorting ignores case: by character code "admin" would come after "Sales".
  EXPECT_EQ(f.Field->Items(), (QStringList{"admin", "Payroll", "Sales"}));
  f.Field->SetText("Zoning");
  f.Leave();
  // In sorted order Zoning would be last, yet a new entry still goes on top.
  EXPECT_EQ(f.Field->Item(0), "Zoning");
}

TEST_F(DeluxeComboBoxTest, MissingFilesAndEmptyListsChangeNoFile) {
  f.Field->FileName = Folder.filePath("None.Dep");
  // A missing file raises nothing but clears the fixture's three items, and the save below relies
  // on that empty list.
  f.Field->LoadItems();
  EXPECT_EQ(f.Field->ItemCount(), 0);

  const QString path = Folder.filePath("Kept.Dep");
  WriteFile(path, "Sales\r\n");
  f.Field->FileName = path;
  f.Field->SaveItems(); // the list is empty
  EXPECT_EQ(FileBytes(path), "Sales\r\n");
}

TEST_F(DeluxeComboBoxTest, FilesThatCannotBeReadOrWrittenRaise) {
  // The fixture's items matter here, because saving an empty list would not touch the file.
  f.Field->FileName = Folder.filePath("NoSuchFolder/Client.Dep");
  EXPECT_THROW(f.Field->SaveItems(), EInOutError);
  f.Field->FileName = Folder.path(); // a folder is no list file
  EXPECT_THROW(f.Field->LoadItems(), EInOutError);
}

} // namespace
} // namespace qx
