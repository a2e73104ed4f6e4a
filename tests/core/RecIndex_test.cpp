// The employee name index and the "Employee List" window: names in both forms, the sort,
// the choice of an employee, the window's sizes and the refusals.

#include "core/RecIndex.h"

#include "common/TabListBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecList.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ControlForm.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace qx {
namespace {

// The parts are UTF-8 bytes, so a case can spell a letter outside ASCII with escapes;
// OpenEmployees decodes them with fromUtf8.
struct Name {
  const char* Last;
  const char* Suffix;
  const char* First;
};

// Each case writes its own client file with OpenEmployees or OpenStaff and then works on the
// globals that the index code shares with the program: RecIndex, RecIndexDirty, RecIndexTabbed,
// the two employee counts and EmployeeRec. SetUp resets them and pins the locale, because names
// and sorting could otherwise follow the machine's settings.
class RecIndexTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    Client.reset();
    RecIndex.clear();
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    QLocale::setDefault(QLocale::c());
  }

  // A client whose employee n (1-based) has names[n - 1] and EmployeeNum n; employee 1 current.
  void OpenEmployees(const std::vector<Name>& names) {
    std::vector<EmployeeData> staff;
    for (const Name& n : names) {
      EmployeeData e{};
      // The size is read before push_back, so the first employee gets 1. EmployeeNum therefore
      // equals the record number, and a case can tell from EmployeeRec which record was loaded.
      e.EmployeeNum = int(staff.size()) + 1;
      e.LastName = QString::fromUtf8(n.Last);
      e.Suffix = QString::fromUtf8(n.Suffix);
      e.FirstName = QString::fromUtf8(n.First);
      staff.push_back(e);
    }
    QFile::remove(EmployeeFile); // written anew, not over an earlier case's records
    test::WriteClient(EmployeeFile, CompanyData{}, staff);
    Client.emplace(EmployeeFile);
    // BuildRecordIndex and ShowRecordList take no arguments, so the counts go in through globals.
    // The raised flag makes the next build read this file rather than keep the entries of an
    // earlier one.
    NumEmployees = Employees().LastRecord();
    NumEmployeeRecords = Employees().RecordCount();
    RecIndexDirty = true;
  }
  void OpenStaff(int count) {
    std::vector<Name> names(std::size_t(count), Name{"Doe", "", "Jane"});
    OpenEmployees(names);
  }
  // Valid only between OpenEmployees and the next Client.reset(), since it dereferences the
  // optional without a check.
  TRecordSet& Employees() { return *Client->Module.RSEmployee; }

  QStringList IndexNames() const {
    QStringList names;
    for (const RecIndexData& entry : RecIndex) names << entry.Name;
    return names;
  }

  // Runs ShowRecordList with act working the window.
  void ShowList(const std::function<void(TFrmRecList&)>& act) {
    // The handler is registered first because ShowRecordList is modal and returns only when the
    // window has closed. The cast relies on the class name given here.
    Driver.OnModal("TFrmRecList", [&](TForm& f) { act(static_cast<TFrmRecList&>(f)); });
    ShowRecordList();
  }

  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  TestDriver Driver;
  // Declared after Dir, so it is destroyed before the temporary directory that holds its file. The
  // optional lets a case close one client and open another.
  std::optional<test::OpenClient> Client;
};

TEST_F(RecIndexTest, NamesInTabAndCommaFormSortedWithoutRegardToCase) {
  OpenEmployees({{"baker", "", "Ann"},
                 {"Adams", "Jr", "Zoe"},
                 {"Smithe", "", "Al"},
                 {"ADAMS", "", "bob"},
                 {"Smith", "", "John"},
                 {"  Baker ", "", " Carl "}});
  BuildRecordIndex();
  EXPECT_FALSE(RecIndexDirty);
  // Case-only differences sort together; last name first, then the first name.
  EXPECT_EQ(IndexNames(), (QStringList{"ADAMS\tbob", "Adams Jr\tZoe", "baker\tAnn", "Baker\tCarl", "Smith\tJohn",
                                       "Smithe\tAl"}));
  // Index is the record's zero-based position in the file: "ADAMS bob" was written fourth and
  // gives 3, while the padded Baker was written last and gives 5.
  std::vector<int> positions;
  for (const RecIndexData& entry : RecIndex) positions.push_back(entry.Index);
  EXPECT_EQ(positions, (std::vector<int>{3, 1, 0, 5, 4, 2}));

  RecIndexTabbed = false;
  // A change of form does not reach the entries by itself; the build does nothing while the flag
  // is down.
  RecIndexDirty = true;
  BuildRecordIndex();
  // The locale puts the blank before the comma.
  EXPECT_EQ(IndexNames(),
            (QStringList{"Adams Jr, Zoe", "ADAMS, bob", "baker, Ann", "Baker, Carl", "Smith, John", "Smithe, Al"}));
}

// The bytes \xc3\x96 are the letter O with an umlaut. The literal is split after them because the
// following d would otherwise be read as another hex digit. Swedish sorts this letter after Z and
// German beside O, so an order taken from the default locale would differ between the runs.
TEST_F(RecIndexTest, OneOrderUnderEveryLocaleWithEqualNamesInRecordOrder) {
  // Record 1 holds the upper-case twin of record 3: equal names keep record order.
  OpenEmployees({{"SMITH", "", "ANN"}, {"Zeller", "", "Max"}, {"Smith", "", "Ann"}, {"\xc3\x96""dman", "", "Eva"}});
  RecIndexTabbed = false;
  std::vector<std::vector<int>> orders;
  for (const char* locale : {"de_DE", "sv_SE", "en_US"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    RecIndexDirty = true;
    BuildRecordIndex();
    std::vector<int> order;
    for (const RecIndexData& entry : RecIndex) order.push_back(entry.Index);
    orders.push_back(order);
  }
  EXPECT_EQ(orders[0], (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(orders[1], orders[0]);
  EXPECT_EQ(orders[2], orders[0]);
}

// The last name has 18 letters, the suffix 3 and the first name 15. With one blank and one tab
// that makes 38 characters; the comma form needs a comma and a blank in place of the tab, so 39.
TEST_F(RecIndexTest, TheLongestNamesFitTheEntryWhole) {
  OpenEmployees({{"Abcdefghijklmnopqr", "III", "Abcdefghijklmno"}, {"B", "", "C"}});
  BuildRecordIndex();
  EXPECT_EQ(RecIndex[0].Name.size(), 38);
  EXPECT_EQ(RecIndex[0].Name, "Abcdefghijklmnopqr III\tAbcdefghijklmno");
  RecIndexTabbed = false;
  RecIndexDirty = true;
  BuildRecordIndex();
  EXPECT_EQ(RecIndex[0].Name.size(), 39);
}

TEST_F(RecIndexTest, BuildingReturnsToTheCurrentEmployeeAsStoredAndRunsOnlyWhenDirty) {
  OpenEmployees({{"Cole", "", "A"}, {"Bell", "", "B"}, {"Avery", "", "C"}});
  Employees().SetCurrentRecord(2);
  Employees().GetRec();
  // The build walks through the employee records and then reads the current one again, so this
  // unsaved rate is lost and the stored 0 comes back.
  EmployeeRec.RegularRate = 99; // not posted
  BuildRecordIndex();
  EXPECT_EQ(Employees().CurrentRecord(), 2);
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  EXPECT_EQ(EmployeeRec.RegularRate, 0);
  // With the flag down, a second build must leave the emptied index empty; if it ran, three
  // entries would return.
  RecIndex.clear();
  BuildRecordIndex();
  EXPECT_TRUE(RecIndex.empty());
}

TEST_F(RecIndexTest, OneEntryPerEmployeeReadEvenWhenTheRecordCountIsLarger) {
  OpenEmployees({{"Cole", "", "A"}, {"Bell", "", "B"}, {"Avery", "", "C"}});
  // The count now promises two more records than the file holds. The build must stop at the
  // employees it could read, without blank or repeated entries.
  NumEmployeeRecords = 5;
  BuildRecordIndex();
  EXPECT_EQ(IndexNames(), (QStringList{"Avery\tC", "Bell\tB", "Cole\tA"}));
}

TEST_F(RecIndexTest, IdenticalNamesEachChooseTheirOwnEmployee) {
  OpenEmployees({{"Smith", "Jr", "John"}, {"Ames", "", "Al"}, {"Smith", "Jr", "John"}});
  for (int line : {1, 2}) {
    ShowList([&](TFrmRecList& f) {
      ASSERT_EQ(f.EmployeeListBox->ItemCount(), 3);
      EXPECT_EQ(f.EmployeeListBox->Item(line), "Smith Jr\tJohn");
      f.EmployeeListBox->SetItemIndex(line);
      f.BtnOk->Click();
    });
    EXPECT_TRUE(RecListChosen);
    EXPECT_EQ(Employees().CurrentRecord(), RecIndex[std::size_t(line)].Index + 1);
    EXPECT_EQ(EmployeeRec.EmployeeNum, RecIndex[std::size_t(line)].Index + 1);
  }
  // The loop compares with RecIndex itself; this line shows that the two choices really led to
  // different records.
  EXPECT_NE(RecIndex[1].Index, RecIndex[2].Index);
  ShowList([](TFrmRecList& f) {
    f.EmployeeListBox->SetItemIndex(0);
    f.EmployeeListBox->DblClick();
  });
  EXPECT_EQ(EmployeeRec.EmployeeNum, 2); // Ames
}

TEST_F(RecIndexTest, CancelEscAndClosingLeaveTheCurrentEmployee) {
  OpenEmployees({{"Cole", "", "A"}, {"Bell", "", "B"}, {"Avery", "", "C"}});
  Employees().SetCurrentRecord(2);
  Employees().GetRec();
  const std::function<void(TFrmRecList&)> ways[] = {
      [](TFrmRecList& f) {
        f.EmployeeListBox->SetItemIndex(0);
        f.BtnCancel->Click();
      },
      [](TFrmRecList& f) {
        f.EmployeeListBox->SetItemIndex(0);
        TestDriver::PressKey(*f.EmployeeListBox, VK_ESCAPE);
        EXPECT_FALSE(f.IsModal());
        EXPECT_EQ(f.ChosenLine, -1);
      },
      [](TFrmRecList& f) { f.EmployeeListBox->SetItemIndex(0); }, // left open: closed by the window
  };
  for (const auto& way : ways) {
    ShowList(way);
    EXPECT_FALSE(RecListChosen);
    EXPECT_EQ(Employees().CurrentRecord(), 2);
    EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  }
}

TEST_F(RecIndexTest, TheWindowGrowsWithTheRecordCountUpToNine) {
  // From 2 to 9 records the form height and the button top both grow by 84, which is 12 a record,
  // and the tenth record adds 12 more.
  struct Case {
    int Records, FormHeight, ButtonTop, ListHeight;
  };
  for (const Case c : {Case{2, 121, 48, 33}, Case{9, 205, 132, 121}, Case{10, 217, 144, 134}}) {
    SCOPED_TRACE(c.Records);
    // The old client has to be closed before OpenEmployees removes and rewrites its file; emplace
    // alone would close it only after the writing.
    Client.reset();
    OpenStaff(c.Records);
    ShowList([&](TFrmRecList& f) {
      EXPECT_EQ(f.Caption(), "Employee List");
      EXPECT_EQ(f.ClientWidth(), 254);
      EXPECT_EQ(f.Height(), c.FormHeight);
      EXPECT_EQ(f.BtnOk->Top(), c.ButtonTop);
      EXPECT_EQ(f.BtnCancel->Top(), c.ButtonTop);
      EXPECT_EQ(f.EmployeeListBox->Height(), c.ListHeight);
      EXPECT_EQ(f.EmployeeListBox->Width(), 254);
      EXPECT_EQ(f.EmployeeListBox->ItemCount(), c.Records);
      EXPECT_EQ(f.ChosenLine, -1);
    });
  }
}

TEST_F(RecIndexTest, BelowTwoEmployeesTheListIsRefusedWithANotice) {
  OpenStaff(1);
  // The handler fails the test if a window opens; when the list is refused it is not called.
  ShowList([](TFrmRecList&) { ADD_FAILURE() << "no window expected"; });
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "The list window is not available when\rthere is only 1 record in the database");
  EXPECT_EQ(Driver.Boxes[0].Caption, AppTitle);
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONINFORMATION);
  EXPECT_FALSE(RecListChosen);
}

} // namespace
} // namespace qx
