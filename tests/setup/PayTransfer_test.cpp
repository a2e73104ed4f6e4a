// The year-end transfer: last year's clients written byte by byte at their offsets, carried
// into this year's data folder, and the settings copied once per user.

#include "setup/PayTransfer.h"

#include "common/TabListBox.h"
#include "core/PayGlobals.h"
#include "core/PayPriorYearRecords.h"
#include "core/PayRecords.h"
#include "fixtures/ControlForm.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/PriorYearClient.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/sys/Registry.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace qx {
namespace {

using test::PriorBytes;
using test::PriorCompany;
using test::PriorEmployee;
using test::PriorEmployeeRecord;

// A file that can't be opened gives an empty array, the same as an empty file, so a test that
// needs to know a file is absent asks QFile::exists instead.
QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so writing to a path again replaces the file. A failed ASSERT returns from
// this helper only; the calling test carries on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

class TransferTest : public testing::Test {
protected:
  void SetUp() override {
    // The reset comes first, so that the title, settings root and data folder assigned below are
    // the ones the test runs with.
    test::ResetProgramState();
    Application->Title = AppTitle;
    SettingsRoot = QStringLiteral("Software\\Quillex\\2021\\");
    Prior = test::TestHome() + "/Documents/Quillex/2020/Data/";
    DataFolder = test::TestHome() + "/Documents/Quillex/2021/Data/";
    ASSERT_TRUE(QDir().mkpath(Prior));
    ASSERT_TRUE(QDir().mkpath(DataFolder));
  }
  void TearDown() override {
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  // The employee file is the records end to end with no header, so record n starts at (n - 1)
  // times the record size. An empty staff list gives an empty .P20 file.
  void WriteClient(const QString& name, const std::vector<PriorEmployee>& staff) {
    Write(Prior + name + ".C20", PriorCompany(name.toLatin1()));
    QByteArray employees;
    for (const PriorEmployee& p : staff) employees += PriorEmployeeRecordFor(p);
    Write(Prior + name + ".P20", employees);
  }
  static QByteArray PriorEmployeeRecordFor(const PriorEmployee& p) { return PriorEmployeeRecord(p); }
  // The division drops a trailing partial record, and a missing file gives an empty vector, so
  // callers check the size before they index. R must be trivially copyable, since the bytes are
  // copied straight over it.
  template <class R> static std::vector<R> Records(const QString& path) {
    const QByteArray bytes = Contents(path);
    std::vector<R> records(std::size_t(bytes.size()) / sizeof(R));
    std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(R));
    return records;
  }
  // A shown transfer form past OK on the default folder.
  std::unique_ptr<TFrmTransfer> Opened() {
    auto form = std::make_unique<TFrmTransfer>(Application);
    form->Show();
    form->BtnOk->Click();
    return form;
  }
  // The match is exact, including case and the asterisk the list puts before some names. The
  // result is -1 when the name is not listed.
  int ItemNamed(TFrmTransfer& form, const QString& text) {
    for (int i = 0; i < form.FileListBox->ItemCount(); ++i)
      if (form.FileListBox->Item(i) == text) return i;
    return -1;
  }

  // As a fixture member the driver exists before the test body creates a form and outlives the
  // forms that are local to the body.
  TestDriver Driver;
  // Ends in a slash, because file names are appended to it directly.
  QString Prior;
};

TEST_F(TransferTest, KeptEmployeesAreNumberedAnewWithWhatIsLeftOfTheirMaximum) {
  // Brown's date and Dale's flag keep them out of the new year. Avery and Cole stay, and their
  // numbers 12 and 41 become 1 and 2, in file order and without gaps.
  WriteClient("ACME", {{12, "Avery"}, {40, "Brown", "Sales", "06/30/2020"}, {41, "Cole", "Admin"}, {42, "Dale", "X", "  /  /    ", true}});
  auto form = Opened();
  // Calling TransferData with a file name bypasses the list selection and the Transfer button.
  form->TransferData("ACME.C20");
  EXPECT_EQ(form->TransferredCount, 1);
  const auto company = Records<CompanyData>(DataFolder + "ACME.C21");
  ASSERT_EQ(company.size(), 1u);
  EXPECT_EQ(company[0].Name.Get(), "ACME");
  EXPECT_TRUE(company[0].PayrollPosted);
  // The new company starts on the last half-month of the old year, already marked as posted, and
  // its pay date is blank.
  EXPECT_EQ(company[0].PayDateFrom.Get(), "12/16/2020");
  EXPECT_EQ(company[0].PayDateTo.Get(), "12/31/2020");
  EXPECT_EQ(company[0].StartChkNum, 5120);
  EXPECT_EQ(company[0].CurrentState, 33);
  EXPECT_EQ(company[0].PayDate.Get(), "");
  const auto staff = Records<EmployeeData>(DataFolder + "ACME.P21");
  ASSERT_EQ(staff.size(), 2u);
  EXPECT_EQ(staff[0].EmployeeNum, 1);
  EXPECT_EQ(staff[0].LastName.Get(), "Avery");
  EXPECT_EQ(staff[0].FirstName.Get(), "Pat");
  EXPECT_EQ(staff[1].EmployeeNum, 2);
  EXPECT_EQ(staff[1].LastName.Get(), "Cole");
  EXPECT_EQ(staff[1].DateResigned.Get(), "  /  /    ");
  EXPECT_EQ(staff[1].DateOfBirth.Get(), "04/15/1970");
  // The three slots cover three different results, and the comparison of doubles is exact, so the
  // remainder must come out as 700 with no rounding error.
  EXPECT_EQ(staff[1].UserMaxAmt[0], 700);
  EXPECT_EQ(staff[1].UserMaxAmt[6], 0);
  EXPECT_EQ(staff[1].UserMaxAmt[14], 999999.99);
  EXPECT_EQ(staff[1].RDepCareBen, 25);
  EXPECT_EQ(staff[1].Wages[3], 0);
  // The list is sorted, and each name ends in CR LF. Dale's department X is missing, so an
  // employee who is left behind adds nothing to it.
  EXPECT_EQ(Contents(DataFolder + "ACME.Dep"), "Admin\r\nSales\r\n");
  EXPECT_EQ(Contents(DataFolder + "ACME.Pos"), "Clerk\r\n");
  EXPECT_TRUE(Driver.Boxes.empty());
  // The four are ACME.C21, ACME.P21, ACME.Dep and ACME.Pos.
  EXPECT_EQ(QDir(DataFolder).entryList(QDir::Files).size(), 4); // no temporary file left
}

TEST_F(TransferTest, ListsLastYearsClientsAndRefusesAMissingFolder) {
  WriteClient("ACME", {{1, "Avery"}});
  WriteClient("BETA", {{1, "Brown"}});
  // These two names differ only in case, and just the lower-case one is to be left out of the
  // exclusion. The pair needs a file system that tells case apart, or the second write would
  // replace the first file.
  Write(Prior + "KEM Payroll.C20", PriorCompany("KEM"));
  Write(Prior + "kem payroll.C20", PriorCompany("kem"));
  // A client that already has a file for this year is listed with an asterisk, here as
  // "*BETA.C20".
  Write(DataFolder + "BETA.C21", "this year's");
  {
    TFrmTransfer form(Application);
    form.Show();
    EXPECT_EQ(form.Path->Text(), test::TestHome() + "/Documents/Quillex/2020/Data/");
    // A blank counts as no path at all, while an existing folder without client files gets the
    // second message. Neither refusal disables OK, so the user can correct the path and try again.
    form.Path->SetText(" ");
    form.BtnOk->Click();
    form.Path->SetText(test::TestHome());
    form.BtnOk->Click();
    ASSERT_EQ(Driver.Boxes.size(), 2u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Path to 2020 data files is missing");
    EXPECT_EQ(Driver.Boxes[1].Text, "2020 data files not found in specified location");
    EXPECT_TRUE(form.BtnOk->Enabled());
    // This path is never confirmed with OK; the registry check after the block shows that it is
    // stored all the same once the form has closed.
    form.Path->SetText(Prior);
    form.Close();
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(SettingsRoot + "Transfer", false));
  EXPECT_EQ(reg.ReadString("Path"), Prior);

  auto form = Opened();
  EXPECT_FALSE(form->BtnOk->Enabled());
  EXPECT_EQ(form->FileListBox->ItemCount(), 3);
  EXPECT_GE(ItemNamed(*form, "ACME.C20"), 0);
  EXPECT_GE(ItemNamed(*form, "*BETA.C20"), 0);
  EXPECT_GE(ItemNamed(*form, "kem payroll.C20"), 0);
  EXPECT_EQ(ItemNamed(*form, "KEM Payroll.C20"), -1);

  // Selecting in code is followed by Click, as a user's click would do both; the count and the
  // button are checked after the two together.
  form->FileListBox->SetSelected(ItemNamed(*form, "ACME.C20"), true);
  form->FileListBox->Click();
  EXPECT_EQ(form->StatusBar->SimpleText(), " 1 file selected");
  EXPECT_TRUE(form->BtnTransfer->Enabled());
  form->BtnSelectAll->Click();
  EXPECT_EQ(form->StatusBar->SimpleText(), " 3 files selected");
  EXPECT_FALSE(form->BtnSelectAll->Enabled());
}

TEST_F(TransferTest, AnExistingClientIsSkippedUnlessTheUserAgreesToOverwrite) {
  WriteClient("ACME", {{1, "Avery"}});
  // The only employee has left, so this client is selected and processed but produces nothing.
  WriteClient("NOBODY", {{1, "Gone", "Sales", "01/31/2020"}});
  Write(DataFolder + "ACME.C21", "this year's company");
  Write(DataFolder + "ACME.P21", "this year's staff");
  auto form = Opened();
  form->BtnSelectAll->Click();
  form->BtnTransfer->Click();
  // ACME is skipped because its file for this year exists and the no-overwrite box starts out
  // checked; NOBODY has no one to carry over.
  EXPECT_EQ(form->StatusBar->SimpleText(), " 2 files selected - 0 files transferred");
  EXPECT_EQ(Contents(DataFolder + "ACME.C21"), "this year's company");
  EXPECT_FALSE(QFile::exists(DataFolder + "NOBODY.C21")); // nobody to keep: no files
  EXPECT_EQ(form->BtnCancel->Caption(), "E&xit");

  auto again = Opened();
  // The answer has to be queued before the box is unchecked, because unchecking is what raises the
  // question. With No, the check mark goes back.
  Driver.Answer(IDNO);
  again->ChkNoOverwrite->SetChecked(false);
  EXPECT_TRUE(again->ChkNoOverwrite->Checked());
  Driver.Answer(IDYES);
  again->ChkNoOverwrite->SetChecked(false);
  EXPECT_FALSE(again->ChkNoOverwrite->Checked());
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[0].Flags, 308u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("                          WARNING!\r\rUnchecking"));
  again->BtnSelectAll->Click();
  again->BtnTransfer->Click();
  EXPECT_EQ(again->StatusBar->SimpleText(), " 2 files selected - 1 file transferred");
  // The asterisk shown in the list for an existing client does not get into the name of the file
  // written.
  EXPECT_EQ(Records<CompanyData>(DataFolder + "ACME.C21").at(0).Name.Get(), "ACME");
}

TEST_F(TransferTest, EachClientGetsItsOwnSortedLists) {
  // Sales occurs twice but is listed once. Both clients go through the same form, so the lists
  // must start empty for each; otherwise Admin and Sales would turn up in TWO.Dep.
  WriteClient("ONE", {{1, "A", "Sales"}, {2, "B", "Admin"}, {3, "C", "Sales"}});
  WriteClient("TWO", {{1, "D", "Shop"}});
  auto form = Opened();
  form->TransferData("ONE.C20");
  form->TransferData("TWO.C20");
  EXPECT_EQ(Contents(DataFolder + "ONE.Dep"), "Admin\r\nSales\r\n");
  EXPECT_EQ(Contents(DataFolder + "TWO.Dep"), "Shop\r\n");
}

TEST_F(TransferTest, AFailureLeavesThisYearsFilesAsTheyWere) {
  WriteClient("ACME", {{1, "Avery"}});
  // ACME fails because its employee file is gone, SHORT because its company file of 100 bytes is
  // less than one record.
  QFile::remove(Prior + "ACME.P20");
  Write(Prior + "SHORT.C20", QByteArray(100, 'x'));
  Write(DataFolder + "ACME.C21", "this year's company");
  Write(DataFolder + "ACME.P21", "this year's staff");
  Write(DataFolder + "SHORT.C21", "short's company");
  auto form = Opened();
  // Overwriting is allowed here so that the files survive because of how failures are handled, not
  // because the clients are skipped.
  Driver.Answer(IDYES);
  form->ChkNoOverwrite->SetChecked(false);
  // Removes the overwrite question, so that the boxes counted below are the two transfer errors.
  Driver.Boxes.clear();
  form->TransferData("ACME.C20");
  form->TransferData("SHORT.C20");
  EXPECT_EQ(form->TransferredCount, 0);
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The following error occured during the transfer of file\rACME.C20:\r"));
  EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
  EXPECT_TRUE(Driver.Boxes[1].Text.contains("shorter than one record"));
  EXPECT_EQ(Contents(DataFolder + "ACME.C21"), "this year's company");
  EXPECT_EQ(Contents(DataFolder + "ACME.P21"), "this year's staff");
  EXPECT_EQ(Contents(DataFolder + "SHORT.C21"), "short's company");
  EXPECT_EQ(QDir(DataFolder).entryList(QDir::Files).size(), 3);
}

// Last year's employee file fails to read part-way (another process cuts it short while the
// Transfer reads it) after more than 16 KiB of employees have been written: every employee
// the Transfer counts, each named in the department list, is in the new client.
TEST_F(TransferTest, EveryEmployeeCountedBeforeAFailedReadIsInTheNewClient) {
  constexpr int Staff = 2000;
  std::vector<PriorEmployee> staff;
  // Each employee gets a department named after his number, so a line in the department list
  // identifies exactly one employee.
  for (int n = 1; n <= Staff; ++n) staff.push_back({n, "Avery", QByteArray::number(n)});
  WriteClient("ACME", staff);
  auto form = Opened();
  std::atomic<bool> done{false};
  std::thread cutter([&] {
    // Watches the work folder inside the data folder until its employee file passes 16 KiB, which
    // shows that the transfer is under way and has already written records to disk.
    const auto started = [&] {
      for (const QString& work : QDir(DataFolder).entryList({"transfer-*"}, QDir::Dirs | QDir::Hidden))
        if (QFileInfo(DataFolder + work + "/ACME.P21").size() > 16 * 1024) return true;
      return false;
    };
    while (!done && !started()) std::this_thread::yield();
    // With only three records left, the reader is far past the new end and its next read comes up
    // short.
    EXPECT_TRUE(QFile::resize(Prior + "ACME.P20", 3 * PriorEmployeeRecSize));
  });
  form->TransferData("ACME.C20");
  // Lets the cutter leave its loop if it never saw the file grow. The join must come before the
  // locals it captured by reference go away.
  done = true;
  cutter.join();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.contains("shorter than one record")) << Driver.Boxes[0].Text.toStdString();
  // Unlike a client whose employee file can't be opened, one that breaks off after some employees
  // were read counts as transferred.
  EXPECT_EQ(form->TransferredCount, 1);
  const auto transferred = Records<EmployeeData>(DataFolder + "ACME.P21");
  const QList<QByteArray> departments = Contents(DataFolder + "ACME.Dep").split('\n');
  ASSERT_GT(transferred.size(), 0u);
  // Splitting "1\r\n2\r\n" gives "1\r", "2\r" and an empty piece, so two employees make three
  // pieces. The pieces keep their CR, which the search below adds to the name.
  EXPECT_EQ(departments.size() - 1, qsizetype(transferred.size())); // the last line ends the file
  for (const EmployeeData& e : transferred)
    EXPECT_TRUE(departments.contains(e.Department.Get().toLatin1() + "\r")) << e.Department.Get().toStdString();
}

TEST_F(TransferTest, AClientOpenInAnotherCopyIsRefusedAndLeftAlone) {
  WriteClient("ACME", {{1, "Avery"}});
  Write(DataFolder + "ACME.C21", "this year's company");
  Write(DataFolder + "ACME.P21", "this year's staff");
  // Only the employee file is held, yet the company file must stay as it was too: the two are
  // replaced together or not at all.
  test::OtherProcessHold hold(DataFolder + "ACME.P21");
  ASSERT_TRUE(hold.Holding);
  auto form = Opened();
  Driver.Answer(IDYES);
  form->ChkNoOverwrite->SetChecked(false);
  Driver.Boxes.clear();
  form->TransferData("ACME.C20");
  EXPECT_EQ(form->TransferredCount, 0);
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "The following error occured during the transfer of file\rACME.C20:\rThe following "
                                  "error occured during the copy file process:\r" +
                                      QString::fromLatin1(SharingViolationText) +
                                      "\rThese files are in use by another copy of the program. Close the client "
                                      "there, or wait until its command has finished, then try again.");
  EXPECT_EQ(Contents(DataFolder + "ACME.C21"), "this year's company");
  EXPECT_EQ(Contents(DataFolder + "ACME.P21"), "this year's staff");
}

TEST_F(TransferTest, ADamagedLengthByteReadsAsTheFieldsWidth) {
  PriorBytes b(PriorEmployeeRecSize);
  // The length byte sits at offset 4 and the text follows it. Byte overwrites the length that Str
  // stored, and the reader has to cut 200 down to 18 instead of running on into the first name.
  b.Str(4, "Averyyyyyyyyyyyyyy").Byte(4, 200); // length 200 in an 18-character field
  const EmployeeData e = PriorEmployeeToCurrent(TPriorRecord(b.Bytes, PriorEmployeeRecSize), 1);
  EXPECT_EQ(e.LastName.Get(), "Averyyyyyyyyyyyyyy");
  EXPECT_EQ(e.FirstName.Get(), "");
  EXPECT_THROW(TPriorRecord(b.Bytes.left(100), PriorEmployeeRecSize), EInOutError);
  const TPriorRecord whole(b.Bytes, PriorEmployeeRecSize);
  // A double takes 8 bytes, so one that starts 4 bytes before the end would pass it by 4.
  EXPECT_THROW(whole.ReadDouble(PriorEmployeeRecSize - 4), EInOutError);
  EXPECT_THROW(whole.ReadInt32(-1), EInOutError);
  EXPECT_THROW(whole.ReadString(PriorEmployeeRecSize - 5, 5), EInOutError); // the field, not its text, passes the end
  // A field of 5 characters takes 6 bytes with its length byte. Starting 6 before the end it just
  // fits; starting 5 before, it is one byte over.
  EXPECT_EQ(whole.ReadString(PriorEmployeeRecSize - 6, 5), QByteArray());
}

TEST_F(TransferTest, SettingsAreCarriedOncePerUser) {
  const QString prior = "Software\\Quillex\\2020\\";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(prior + "Backup", true));
  reg.WriteString("Path", "/backups/2020");
  ASSERT_TRUE(reg.OpenKey(prior + "Preparer", true));
  reg.WriteString("PrepName", "Pat Doe");
  reg.WriteString("PTIN", "P1234567");
  reg.WriteInteger("SignForm", 1);
  ASSERT_TRUE(reg.OpenKey(prior + "Printer", true));
  reg.WriteString("Name", "Laser");
  reg.WriteInteger("Copies", 2);
  // OK accepts a folder only if it holds client files, so the settings would not be carried
  // without this client.
  WriteClient("ACME", {{1, "Avery"}});
  Opened();
  TRegistry now;
  ASSERT_TRUE(now.OpenKey(SettingsRoot + "Backup", false));
  EXPECT_EQ(now.ReadString("Path"), "/backups/2020");
  ASSERT_TRUE(now.OpenKey(SettingsRoot + "Preparer", false));
  EXPECT_EQ(now.ReadString("PrepName"), "Pat Doe");
  EXPECT_EQ(now.ReadString("PTIN"), ""); // not a valid PTIN
  EXPECT_EQ(now.ReadInteger("SignForm"), 1);
  // Last year's key has no such value, and it reads as 0 here.
  EXPECT_EQ(now.ReadInteger("PrintDate"), 0);
  ASSERT_TRUE(now.OpenKey(SettingsRoot + "Printer", false));
  EXPECT_EQ(now.ReadString("Name"), "Laser");
  EXPECT_EQ(now.ReadInteger("Copies"), 2);
  ASSERT_TRUE(now.OpenKey(SettingsRoot + "Transfer", false));
  // This mark is kept per user, and the second OK below finds it already set.
  EXPECT_EQ(now.ReadInteger("Transferred"), 1);

  // A second OK copies nothing.
  ASSERT_TRUE(reg.OpenKey(prior + "Preparer", true));
  // Changing last year's name makes a second copy visible: it would replace "Pat Doe".
  reg.WriteString("PrepName", "Someone Else");
  Opened();
  TRegistry later;
  ASSERT_TRUE(later.OpenKey(SettingsRoot + "Preparer", false));
  EXPECT_EQ(later.ReadString("PrepName"), "Pat Doe");
}

} // namespace
} // namespace qx
