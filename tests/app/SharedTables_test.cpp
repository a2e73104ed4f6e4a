// The tax tables every clerk shares lie in the program's folder, which in an office is a group
// folder where every clerk may make files (sticky, 3775). While a table is missing another
// clerk may lay anything at its name: the start that reads the federal table, or the client
// open that reads the state and city tables, then stops at once, naming what lies there and its
// owner, and neither waits on it nor reads or writes through it; so does a table of the wrong
// length. The tables a clerk makes or finds whole serve that clerk and every other, and a start
// or open that dies while it makes them leaves none half made. The tests act as the clerks
// (which needs root; elsewhere they skip).

#include "app/PayMain.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "fixtures/ChildTest.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/Deadline.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

struct Table {
  const char* Name;
  TRecordSet* TFrmDataModule::*Set; // none for the federal table, which the start reads
};
const Table Tables[] = {
    {"QUILLEX.FTT", nullptr}, {"QUILLEX.ST", &TFrmDataModule::RSState}, {"QUILLEX.CIT", &TFrmDataModule::RSCity}};

// What clerk B lays at a table's name (path), given clerk A's private file (secret), and how
// the message names it: "The <Kind> <path> of <B> <Fault>."
struct Laid {
  const char* Name;
  bool (*Lay)(const QByteArray& path, const QByteArray& secret);
  const char* Kind;
  const char* Fault;
};

bool MakeEmpty(const QByteArray& path, const QByteArray& = {}) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd >= 0 && ::fchmod(fd, 0666) == 0 && ::close(fd) == 0;
}
bool MakePipe(const QByteArray& path, const QByteArray&) { return ::mkfifo(path.constData(), 0666) == 0; }
bool LinkNowhere(const QByteArray& path, const QByteArray&) {
  return ::symlink((path + ".gone").constData(), path.constData()) == 0;
}
bool LinkTo(const QByteArray& path, const QByteArray& secret) {
  return ::symlink(secret.constData(), path.constData()) == 0;
}
bool SecondName(const QByteArray& path, const QByteArray&) {
  const QByteArray first = path + ".b";
  return MakeEmpty(first) && ::truncate(first.constData(), 7360) == 0 &&
         ::link(first.constData(), path.constData()) == 0;
}
// A second name, and a third beside it that looks like the program's own working name.
bool ThirdNameAsAWorkingName(const QByteArray& path, const QByteArray& secret) {
  return SecondName(path, secret) && ::link(path.constData(), (path + ".0123abcd.part").constData()) == 0;
}
bool MakeFolder(const QByteArray& path, const QByteArray&) { return ::mkdir(path.constData(), 0777) == 0; }
// A file of halves half records of Record.
template <std::size_t Halves, class Record> bool MakeHalfRecords(const QByteArray& path, const QByteArray& = {}) {
  return MakeEmpty(path) && ::truncate(path.constData(), off_t(Halves * sizeof(Record) / 2)) == 0;
}

constexpr const char* NotPlain = "is not a plain file";
constexpr const char* SecondNamed = "has a second name";
constexpr Laid Pipe{"a pipe", MakePipe, "file", NotPlain};
constexpr Laid Others[] = {
    {"a link that leads nowhere", LinkNowhere, "file", NotPlain},
    {"a link to clerk A's private file", LinkTo, "file", NotPlain},
    {"a second name of a file of B's", SecondName, "file", SecondNamed},
    {"a third name beside it such as the program's own working name", ThirdNameAsAWorkingName, "file", SecondNamed},
    {"a folder", MakeFolder, "folder", "stands where a plain file is needed"},
    {"an empty file", MakeEmpty, "file", "is shorter than one record: it is damaged"},
};
// Files of records that are not whole tables, each laid at the name of one table: a state
// table holds its 54 records, the others whole records.
constexpr const char* EndsWithin = "ends within a record: it is damaged";
constexpr const char* ThreeOf54 = "holds 3 of its 54 records: it is damaged";
const struct {
  const Table& At;
  Laid What;
} WrongLengths[] = {
    {Tables[0], {"a federal record and a half", MakeHalfRecords<3, FederalTaxData>, "file", EndsWithin}},
    {Tables[1], {"three state records", MakeHalfRecords<6, StateTaxData>, "file", ThreeOf54}},
    {Tables[2], {"a city record and a half", MakeHalfRecords<3, CityTaxData>, "file", EndsWithin}},
};

// What lies at path, a link not followed: its kind, owner, size, links and where it leads.
QString Found(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("nothing");
  return QStringLiteral("%1 of %2, %3 bytes, %4 links, to %5")
      .arg(st.st_mode, 0, 8)
      .arg(st.st_uid)
      .arg(st.st_size)
      .arg(st.st_nlink)
      .arg(QFile::symLinkTarget(path));
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SharedTables : public testing::Test {
protected:
  void SetUp() override {
    if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can act as two users here";
    test::ResetProgramState();
    Application->Params.clear();
    Application->Title = "Quillex 2021";
    // The clerks of the office work under umask 002 in one group; the test home serves both,
    // and the program's folder is the office's.
    UmaskBefore = ::umask(002);
    for (const QString& folder : {test::TestHome(), test::TestHome() + "/Documents"})
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    Program = test::TestProgramFolder() + "/";
    ASSERT_TRUE(test::GiveTo(Program, {0, test::ClerkA.Gid}, 03775));
    Secret = test::TestHome() + "/secret-of-a";
    DataModule = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = DataModule.get();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (Main) Main->Close();
    Main.reset();
    DataModule.reset();
    FrmDataModule = nullptr;
    ::umask(UmaskBefore);
    EXPECT_TRUE(Driver.Unexpected.empty());
  }

  static QByteArray SecretBytes() { return QByteArray("A's own secret. ").repeated(460); } // 7360 bytes

  // Starts the program as a clerk starts it: the start reads the federal table, and makes it
  // where it is missing.
  void Start() {
    if (Main) Main->Close();
    Main = std::make_unique<TFrmMain>(Application);
    Main->Show();
  }
  void StartAs(test::TestUser user) {
    test::AsUser as(user);
    ASSERT_TRUE(as.Taken);
    Start();
  }
  // Opens and closes a client of the user's: the open reads the state and city tables, and
  // makes them where they are missing.
  void OpenClient(uid_t user, const std::function<void()>& whileOpen = {}) {
    const QString client = DataFolder + QStringLiteral("CLERK%1.P21").arg(user);
    if (!QFileInfo::exists(client)) test::WriteClient(client, CompanyData{}, {EmployeeData{}});
    FrmDataModule->OpenClientFile(client);
    ASSERT_TRUE(FileIsOpen);
    if (whileOpen) whileOpen();
    FrmDataModule->RSEmployee->CloseRecSet();
  }
  void OpenClientAs(test::TestUser user, const std::function<void()>& whileOpen = {}) {
    test::AsUser as(user);
    ASSERT_TRUE(as.Taken);
    OpenClient(user.Uid, whileOpen);
  }
  void EmptyProgramFolder() const {
    for (const QString& name :
         QDir(Program).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      ASSERT_TRUE(::unlink(QFile::encodeName(Program + name).constData()) == 0 ||
                  ::rmdir(QFile::encodeName(Program + name).constData()) == 0)
          << name.toStdString();
  }

  // Clerk B lays laid at the table's name in an empty program folder; clerk A's start, and for
  // the state and city tables A's client open, stop at once with one message that names it and
  // B and says who may remove it. What B laid and A's private file stay as they were.
  void ExpectRefused(const Laid& laid, const Table& table) {
    SCOPED_TRACE(std::string(laid.Name) + " at " + table.Name);
    EmptyProgramFolder();
    // Clerk A's own file, long enough to pass for any of the tables.
    test::WriteFile(Secret, SecretBytes());
    ASSERT_TRUE(test::GiveTo(Secret, test::ClerkA, 0600));
    const QString path = Program + table.Name;
    {
      test::AsUser clerkB(test::ClerkB);
      ASSERT_TRUE(laid.Lay(QFile::encodeName(path), QFile::encodeName(Secret)));
    }
    const QString before = Found(path);
    Driver.Boxes.clear();
    StartAs(test::ClerkA);
    if (table.Set) {
      EXPECT_TRUE(Driver.Boxes.empty());
      Driver.Boxes.clear();
      OpenClientAs(test::ClerkA, [&] { EXPECT_FALSE((FrmDataModule->*table.Set)->Active()); });
    }
    const QString b = UserName(test::ClerkB.Uid);
    // A link is named with where it leads.
    const QFileInfo link(path);
    const QString fault = link.isSymLink() ? QString(laid.Fault) + ": it is a link to " + link.symLinkTarget()
                                           : QString(laid.Fault);
    // A second name goes with the file wherever it is moved: an administrator removes it.
    const QString told = laid.Fault == SecondNamed
                             ? QStringLiteral("The file %1 of %2 has a second name, ").arg(path, b)
                             : QStringLiteral("The %1 %2 of %3 %4. Ask %3, who owns it, or an administrator to remove "
                                              "it, then try again.")
                                   .arg(laid.Kind, path, b, fault);
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
    EXPECT_TRUE(Driver.Boxes[0].Text.contains(told)) << Driver.Boxes[0].Text.toStdString();
    EXPECT_EQ(Found(path), before);
    EXPECT_EQ(Contents(Secret), SecretBytes());
  }

  TestDriver Driver;
  std::unique_ptr<TFrmMain> Main;
  std::unique_ptr<TFrmDataModule> DataModule;
  QString Program, Secret;
  mode_t UmaskBefore = 0;
};

TEST_F(SharedTables, WhatAnotherClerkLaysAtATablesNameStopsTheClerkAtOnceNamingItAndItsOwner) {
  for (const Table& table : Tables)
    for (const Laid& laid : Others) ExpectRefused(laid, table);
  for (const auto& [table, laid] : WrongLengths) ExpectRefused(laid, table);
  // An open that takes a pipe for a file waits for a writer that never comes: the pipes are
  // met in a child, which is stopped if it does not end in time.
  const auto child = test::StartChildTest("SharedTables.DISABLED_APipeAtEachTablesName", {}, true);
  if (!child->waitForFinished(test::ChildStuckAfterMs)) {
    child->kill();
    child->waitForFinished();
    FAIL() << "a clerk waited on a pipe at a table's name";
  }
  const QString output = QString::fromLocal8Bit(child->readAll());
  EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

TEST_F(SharedTables, DISABLED_APipeAtEachTablesName) {
  for (const Table& table : Tables) ExpectRefused(Pipe, table);
}

// With the tables missing, clerk A's start makes the federal table and A's first client open
// the state and city tables, each A's and the group's to read and write. Then A's start and
// open read A's own tables, and so do clerk B's: none is made anew.
TEST_F(SharedTables, TheTablesAClerkMakesServeThatClerkAndEveryOther) {
  StartAs(test::ClerkA);
  OpenClientAs(test::ClerkA);
  EXPECT_TRUE(Driver.Boxes.empty());
  const auto expectMadeByA = [&] {
    for (const Table& table : Tables) {
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(Program + table.Name).constData(), &st), 0) << table.Name;
      EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << table.Name;
      EXPECT_EQ(st.st_uid, test::ClerkA.Uid) << table.Name;
      EXPECT_EQ(st.st_gid, test::ClerkA.Gid) << table.Name;
      EXPECT_EQ(st.st_mode & 07777, 0664u) << table.Name;
    }
  };
  expectMadeByA();
  // The year's figures, written into A's federal table in place, tell a table read from one
  // made anew.
  FederalTaxData year{};
  year.FICARate = 6.2;
  {
    test::AsUser clerkA(test::ClerkA);
    test::WriteFile(Program + "QUILLEX.FTT", QByteArray(reinterpret_cast<const char*>(&year), sizeof year));
  }
  for (const test::TestUser& user : {test::ClerkA, test::ClerkB}) {
    SCOPED_TRACE(user.Uid);
    std::memset(&FederalRec, 0, sizeof FederalRec);
    StartAs(user);
    EXPECT_EQ(FederalRec.FICARate, 6.2);
    OpenClientAs(user, [&] {
      for (TRecordSet* set : {FrmDataModule->RSState, FrmDataModule->RSCity}) {
        EXPECT_TRUE(set->Active()) << set->Name().toStdString();
        EXPECT_FALSE(set->BrowseOnly()) << set->Name().toStdString();
      }
      EXPECT_EQ(FrmDataModule->RSState->RecordCount(), StateCount);
    });
    EXPECT_TRUE(Driver.Boxes.empty());
    expectMadeByA();
  }
}

// Whether the table at path is whole: the length of its records, and each record of the
// state and city tables as they are made (the states in their order, the city "NONE").
bool Whole(const Table& table, const QString& path) {
  const QByteArray bytes = Contents(path);
  if (!table.Set) return bytes.size() == qsizetype(sizeof(FederalTaxData));
  if (table.Set == &TFrmDataModule::RSCity) {
    CityTaxData none;
    std::memcpy(&none, bytes.constData(), std::min(bytes.size(), qsizetype(sizeof none)));
    return bytes.size() == qsizetype(sizeof none) && none.CityName.Get() == "NONE";
  }
  if (bytes.size() != qsizetype(StateCount * sizeof(StateTaxData))) return false;
  for (int n = 1; n <= StateCount; ++n) {
    StateTaxData state;
    std::memcpy(&state, bytes.constData() + (n - 1) * qsizetype(sizeof state), sizeof state);
    if (state.StateNum != n || state.StateCode.Get() != StateCodes[n - 1]) return false;
  }
  return true;
}

// The tables' working files in the program folder.
QStringList WorkingFiles(const QString& program) {
  return QDir(program).entryList({"QUILLEX.*.part"}, QDir::Files | QDir::Hidden | QDir::System);
}

nlink_t Links(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_nlink : 0;
}

// In a program folder where clerks may remove each other's files (no sticky bit), clerk B
// removes the working file of the state table that clerk A's first client open makes, before
// it is put in place: made again, the table is whole and nothing is said; removed each time,
// the open goes on without it, saying which table and why, and the next open makes it. No
// working file stays.
TEST_F(SharedTables, AStateTableWhoseWorkingFileAnotherClerkRemovesIsMadeAgainOrSaidToBeMissing) {
  ASSERT_TRUE(test::GiveTo(Program, {0, test::ClerkA.Gid}, 02775));
  StartAs(test::ClerkA);
  const QString state = Program + "QUILLEX.ST";
  for (const bool everyTime : {false, true}) {
    SCOPED_TRACE(everyTime ? "removed each time" : "removed once");
    ASSERT_TRUE(!QFile::exists(state) || QFile::remove(state));
    int removed = 0;
    FrmDataModule->RSState->OnAfterPost = [&](TComponent*) {
      if (!everyTime && removed > 0) return;
      EXPECT_TRUE(test::BecomeFileUser(test::ClerkB));
      for (const QString& name : WorkingFiles(Program)) removed += QFile::remove(Program + name);
      EXPECT_TRUE(test::BecomeFileUser(test::ClerkA));
    };
    Driver.Boxes.clear();
    OpenClientAs(test::ClerkA, [&] { EXPECT_EQ(FrmDataModule->RSState->Active(), !everyTime); });
    FrmDataModule->RSState->OnAfterPost = nullptr;
    EXPECT_EQ(removed, everyTime ? 3 : 1);
    EXPECT_TRUE(WorkingFiles(Program).isEmpty()) << WorkingFiles(Program).join(' ').toStdString();
    if (everyTime) {
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
      EXPECT_TRUE(Driver.Boxes[0].Text.contains(
          ", written to be put in place as " + state + ", was removed or moved meanwhile by another user or program, "
          "so " + state + " was left as it was. Other users may remove files in the folder " + Program.chopped(1) +
          ": give it the sticky bit, so that nobody may remove what another made there, then try again."))
          << Driver.Boxes[0].Text.toStdString();
      EXPECT_TRUE(IsAbsent(state));
      Driver.Boxes.clear();
      OpenClientAs(test::ClerkA, [&] { EXPECT_TRUE(FrmDataModule->RSState->Active()); });
    }
    EXPECT_TRUE(Driver.Boxes.empty());
    EXPECT_TRUE(Whole(Tables[1], state));
  }
}

// Where a start and first client open are killed in KilledTableMaking: after each of its
// file steps (At the steps, the last past them all), with or without RENAME_NOREPLACE (the test
// seam), or after some of the state table's record posts.
struct KillWay {
  const char* Id;
  const char* Variable; // the kill's: QX_TEST_KILL_AFTER_FILE_STEP or QX_TABLES_CHILD_KILL_AT_POST
  std::vector<int> At;
  bool Linked;      // without RENAME_NOREPLACE: a table takes its name as a second name first
  bool LastFinishes; // At ends past the last step
};
const KillWay KillWays[] = {
    {"AtEachFileStep", "QX_TEST_KILL_AFTER_FILE_STEP", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false, true},
    {"AtEachFileStepWithoutRenameNoReplace", "QX_TEST_KILL_AFTER_FILE_STEP", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
     true, true},
    {"AtStateRecordPosts", "QX_TABLES_CHILD_KILL_AT_POST", {1, 27, StateCount - 1}, false, false},
};

class KilledTableMaking : public SharedTables, public testing::WithParamInterface<KillWay> {};

// A start and a first client open killed after any of their file steps, or after any of the
// state table's records is written, leave each table missing or whole: a table is made whole
// under a working name first, and then put in place. Without RENAME_NOREPLACE it takes its
// name as a second name before its working name goes, and one killed between the two is whole
// with both names. The next start and open then make or take every table whole, of one name,
// and say nothing. The children run a few at a time, each on a program folder of its own.
TEST_P(KilledTableMaking, LeavesEachTableMissingOrWholeAndTheNextOpenHasThemWhole) {
  constexpr std::size_t AtOnce = 4;
  const KillWay& way = GetParam();
  struct Run {
    int At;
    QString Program;
    std::unique_ptr<QProcess> Child;
  };
  std::vector<Run> runs;
  const QTemporaryDir folders;
  for (std::size_t first = 0; first < way.At.size(); first += AtOnce) {
    const std::size_t end = std::min(way.At.size(), first + AtOnce);
    for (std::size_t n = first; n < end; ++n) {
      const QString program = folders.filePath(QString::number(n)) + "/";
      ASSERT_TRUE(QDir().mkpath(program));
      std::vector<std::pair<QString, QString>> variables{{way.Variable, QString::number(way.At[n])},
                                                         {"QX_TABLES_CHILD_PROGRAM", program}};
      if (way.Linked) variables.emplace_back("QX_TEST_WITHOUT_RENAME_NOREPLACE", "1");
      runs.push_back({way.At[n], program,
                      test::StartChildTest("SharedTables.DISABLED_ChildStartsAndOpensAClient", variables, true)});
    }
    for (std::size_t n = first; n < end; ++n) EXPECT_TRUE(runs[n].Child->waitForFinished(90000)) << way.At[n];
  }
  const QByteArray ownProgram = qgetenv("QUILLEX_PROGRAM_DIR");
  const QString ownFolder = QDir::currentPath();
  const auto backHome = qScopeGuard([&] {
    qputenv("QUILLEX_PROGRAM_DIR", ownProgram);
    QDir::setCurrent(ownFolder);
  });
  int secondNames = 0; // tables a kill left with their working name beside them
  for (const Run& run : runs) {
    SCOPED_TRACE("killed at " + std::to_string(run.At));
    const bool finished = run.Child->exitStatus() == QProcess::NormalExit;
    if (finished) {
      EXPECT_EQ(run.Child->exitCode(), 0) << run.Child->readAll().toStdString();
    }
    const bool last = &run == &runs.back();
    if (!way.LastFinishes || last) {
      EXPECT_EQ(finished, way.LastFinishes && last);
    }
    for (const Table& table : Tables) {
      const QString path = run.Program + table.Name;
      if (IsAbsent(path)) continue;
      EXPECT_TRUE(Whole(table, path)) << table.Name;
      secondNames += Links(path) == 2;
    }
    ASSERT_TRUE(qputenv("QUILLEX_PROGRAM_DIR", QFile::encodeName(run.Program)));
    Driver.Boxes.clear();
    Start();
    OpenClient(::getuid());
    EXPECT_TRUE(Driver.Boxes.empty()) << Driver.Boxes.front().Text.toStdString();
    for (const Table& table : Tables) {
      EXPECT_TRUE(Whole(table, run.Program + table.Name)) << table.Name;
      EXPECT_EQ(Links(run.Program + table.Name), 1u) << table.Name;
    }
    EXPECT_TRUE(WorkingFiles(run.Program).isEmpty()) << WorkingFiles(run.Program).join(' ').toStdString();
  }
  EXPECT_EQ(secondNames > 0, way.Linked);
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledTableMaking, testing::ValuesIn(KillWays),
                         [](const testing::TestParamInfo<KillWay>& info) { return std::string(info.param.Id); });

// A clerk's start and first client open of the program folder QX_TABLES_CHILD_PROGRAM names,
// killed after the state table's post QX_TABLES_CHILD_KILL_AT_POST where that is set.
TEST_F(SharedTables, DISABLED_ChildStartsAndOpensAClient) {
  const QString program = qEnvironmentVariable("QX_TABLES_CHILD_PROGRAM");
  if (program.isEmpty()) GTEST_SKIP();
  ASSERT_TRUE(qputenv("QUILLEX_PROGRAM_DIR", QFile::encodeName(program)));
  Start();
  const int killAt = qEnvironmentVariableIntValue("QX_TABLES_CHILD_KILL_AT_POST");
  FrmDataModule->RSState->OnAfterPost = [killAt, posts = 0](TComponent*) mutable {
    if (++posts == killAt) ::raise(SIGKILL);
  };
  OpenClient(::getuid());
  EXPECT_TRUE(Driver.Boxes.empty());
}

} // namespace
} // namespace qx
