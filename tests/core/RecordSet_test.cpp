// The record file: navigation and walks, appending, deleting with compaction, vetoes and
// refusals, failed file access leaving the file as it was, and the browse-only open when
// another process holds the file.

#include "core/RecordSet.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/NoWriteAccess.h"
#include "fixtures/OtherProcessHold.h"

#include "common/ToolBox.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

constexpr int Size = 32;
const QString Title = QStringLiteral("Quillex 2021");

// n records of 32 bytes, record k filled with the byte k, then `tail` stray bytes.
QByteArray Records(int n, int tail = 0) {
  QByteArray bytes;
  for (int k = 1; k <= n; ++k) bytes.append(Size, char(k));
  return bytes.append(tail, char(0xEE));
}

QByteArray RecordsNumbered(const std::vector<int>& numbers) {
  QByteArray bytes;
  for (int k : numbers) bytes.append(Size, char(k));
  return bytes;
}

using Log = std::vector<std::string>;

// Test cases print as their names.
template <class Case>
  requires requires(const Case& c) { c.Name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name;
}

class RecordSetTest : public testing::Test {
public:
  void SetUp() override {
    SavedTitle = std::exchange(Application->Title, Title);
    Set.FileName = Dir.filePath("CLIENT.P21");
    Set.FileShareMode = smShareDenyWrite; // as the program opens its files
    const std::pair<TNotifyEvent TRecordSet::*, const char*> events[] = {
        {&TRecordSet::OnCreateFile, "CreateFile"},     {&TRecordSet::OnAfterClose, "AfterClose"},
        {&TRecordSet::OnAfterDelete, "AfterDelete"},   {&TRecordSet::OnAfterNewRec, "AfterNewRec"},
        {&TRecordSet::OnAfterOpen, "AfterOpen"},       {&TRecordSet::OnAfterPost, "AfterPost"},
        {&TRecordSet::OnBeforeClose, "BeforeClose"},   {&TRecordSet::OnBeforeDelete, "BeforeDelete"},
        {&TRecordSet::OnBeforeNewRec, "BeforeNewRec"}, {&TRecordSet::OnBeforeOpen, "BeforeOpen"},
        {&TRecordSet::OnBeforePost, "BeforePost"}};
    for (const auto& event : events)
      Set.*event.first = [this, name = event.second](TComponent*) { Events.push_back(name); };
    // A read is logged with the number its record is filled with.
    Set.OnAfterRead = [this](TComponent*) { Events.push_back("Read " + std::to_string(Set.RecordBuffer()[0])); };
  }
  void TearDown() override {
    EXPECT_TRUE(Driver.Unexpected.empty());
    Application->Title = SavedTitle;
  }

  void WriteFile(const QByteArray& bytes) {
    QFile f(Set.FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray FileBytes() const {
    QFile f(Set.FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void OpenOn(const QByteArray& bytes) {
    WriteFile(bytes);
    Set.OpenRecSet();
    ASSERT_TRUE(Set.Active());
    Events.clear();
  }
  // Makes a Before event log its name and veto the step.
  void Veto(TNotifyEvent TRecordSet::*event, const char* name) {
    Set.*event = [this, name](TComponent*) {
      Events.push_back(name);
      Set.Cancel();
    };
  }
  // The message of a file that cannot be opened: it names the file and the reason.
  QString OpenError(const QString& reason) const {
    return "Unable to open database file \"" + QFileInfo(Set.FileName).absoluteFilePath() + "\". " + reason;
  }
  void ExpectBox(std::size_t index, const QString& text, unsigned flags) const {
    ASSERT_LT(index, Driver.Boxes.size());
    EXPECT_EQ(Driver.Boxes[index].Text, TildeToLineBreak(text));
    EXPECT_EQ(Driver.Boxes[index].Caption, Title);
    EXPECT_EQ(Driver.Boxes[index].Flags, flags);
  }

  QString SavedTitle;
  QTemporaryDir Dir;
  TestDriver Driver;
  TRecordSet Set{nullptr};
  Log Events;
};

// ---- Navigation and walks -------------------------------------------------------------

struct NavigationCase {
  const char* Name;
  int Records;
  int Tail;
  // F first, L last, N next, P prior, R root, O pop, a digit sets CurrentRecord.
  const char* Steps;
  Log Reads;
  int Current;
};

class Navigation : public RecordSetTest, public testing::WithParamInterface<NavigationCase> {};

TEST_P(Navigation, ReadsTheExpectedRecords) {
  const NavigationCase& c = GetParam();
  OpenOn(Records(c.Records, c.Tail));
  EXPECT_EQ(Set.RecordCount(), c.Records);
  EXPECT_EQ(Set.LastRecord(), c.Records);
  for (const char* s = c.Steps; *s; ++s) {
    switch (*s) {
    case 'F': Set.FirstRec(); break;
    case 'L': Set.LastRec(); break;
    case 'N': Set.NextRec(); break;
    case 'P': Set.PriorRec(); break;
    case 'R': Set.RootRec(); break;
    case 'O': Set.PopRec(); break;
    default: Set.SetCurrentRecord(*s - '0'); break;
    }
  }
  EXPECT_EQ(Events, c.Reads);
  EXPECT_EQ(Set.CurrentRecord(), c.Current);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSet, Navigation,
    testing::Values(NavigationCase{"PartialTailIsIgnoredAndNextWraps", 3, 4, "LN", {"Read 3", "Read 1"}, 1},
                    NavigationCase{"PriorWrapsFromFirstToLast", 3, 0, "FP", {"Read 1", "Read 3"}, 3},
                    NavigationCase{"WalkReadsAllThenPopReturns", 3, 0, "2RNNNO",
                                   {"Read 1", "Read 2", "Read 3", "Read 2"}, 2},
                    NavigationCase{"OutOfRangeCurrentIsIgnored", 3, 0, "2409N", {"Read 3"}, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Opening ------------------------------------------------------------------------

struct OpenCase {
  const char* Name;
  const char* FileName; // below the test folder
  bool AutoCreate;
  bool Vetoed;
  bool Opens;
  const char* Reason; // of the refusal; none for a blank name, which names no file
};

class Opening : public RecordSetTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, CreatesAMissingFileOrRefuses) {
  const OpenCase& c = GetParam();
  Set.FileName = IsBlankText(c.FileName) ? QString(c.FileName) : Dir.filePath(c.FileName);
  Set.AutoCreate = c.AutoCreate;
  if (c.Vetoed) Veto(&TRecordSet::OnBeforeOpen, "BeforeOpen");
  Set.OpenRecSet();

  EXPECT_EQ(Set.Active(), c.Opens);
  if (c.Opens) {
    EXPECT_EQ(Events, (Log{"BeforeOpen", "CreateFile", "AfterOpen"}));
    EXPECT_EQ(FileBytes(), QByteArray(Size, '\0'));
    EXPECT_EQ(Set.CurrentRecord(), 1);
    EXPECT_EQ(Set.LastRecord(), 1);
    EXPECT_TRUE(Driver.Boxes.empty());
    SharedFile other; // a file just created is held with no sharing
    EXPECT_EQ(other.Open(Set.FileName, FileAccess::Read, FileSharing::DenyWrite).Result, FileResult::InUse);
    return;
  }
  EXPECT_EQ(Events, Log{"BeforeOpen"});
  EXPECT_FALSE(FileExists(Set.FileName));
  if (c.Vetoed) EXPECT_TRUE(Driver.Boxes.empty());
  else ExpectBox(0, *c.Reason ? OpenError(c.Reason) : QStringLiteral("Unable to open database file"), MB_ICONSTOP);
}

INSTANTIATE_TEST_SUITE_P(RecordSet, Opening,
                         testing::Values(OpenCase{"MissingFileIsCreated", "NEW.P21", true, false, true, ""},
                                         OpenCase{"MissingFileWithoutAutoCreate", "NEW.P21", false, false, false,
                                                  "No such file or directory"},
                                         OpenCase{"BlankFileName", "  ", true, false, false, ""},
                                         OpenCase{"MissingFolder", "none/NEW.P21", true, false, false,
                                                  "No such file or directory"},
                                         OpenCase{"VetoedByBeforeOpen", "NEW.P21", true, true, false, ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file whose creation handler fails (it could not write the records it adds) is removed
// again: the next open creates it afresh instead of taking a half-made file for a whole one.
TEST_F(RecordSetTest, AFileWhoseCreationFailsIsRemovedAndTheSetStaysClosed) {
  Set.FileName = Dir.filePath("NEW.ST");
  Set.OnCreateFile = [this](TComponent*) {
    Events.push_back("CreateFile");
    Set.NewRec();
    throw ERecordSetException("Unable to write to the file");
  };
  EXPECT_THROW(Set.OpenRecSet(), ERecordSetException);
  EXPECT_EQ(Events, (Log{"BeforeOpen", "CreateFile", "BeforeNewRec", "Read 0", "AfterNewRec"}));
  EXPECT_FALSE(Set.Active());
  EXPECT_EQ(Set.LastRecord(), 0);
  EXPECT_FALSE(FileExists(Set.FileName));
  EXPECT_TRUE(Driver.Boxes.empty());
}

// A file cut short below one record is damaged: it is refused, left as it was, and the
// buffer keeps what it held, so no handler takes it for a record of this file.
TEST_F(RecordSetTest, AnExistingFileWithoutOneWholeRecordIsRefused) {
  for (const int bytes : {0, Size - 1}) {
    SCOPED_TRACE(bytes);
    WriteFile(QByteArray(bytes, char(0x11)));
    Driver.Boxes.clear();
    Events.clear();
    Set.OpenRecSet();
    EXPECT_FALSE(Set.Active());
    EXPECT_EQ(Events, Log{"BeforeOpen"});
    ExpectBox(0, OpenError("The file is shorter than one record: it is damaged."), MB_ICONSTOP);
    EXPECT_EQ(FileBytes(), QByteArray(bytes, char(0x11)));
    SharedFile other; // the refused file is not held
    EXPECT_TRUE(other.Open(Set.FileName, FileAccess::ReadWrite, FileSharing::DenyWrite));
  }
}

// More whole records than MaxRec, which NewRec never makes, is a damaged file or another
// program's: it is refused and left as it was. A partial tail does not count.
TEST_F(RecordSetTest, AFileWithMoreRecordsThanMaxRecIsRefused) {
  Set.MaxRec = 3;
  for (const auto& [records, tail, opens] : {std::tuple{3, Size - 1, true}, std::tuple{4, 0, false}}) {
    SCOPED_TRACE(records);
    WriteFile(Records(records, tail));
    Driver.Boxes.clear();
    Events.clear();
    Set.OpenRecSet();
    EXPECT_EQ(Set.Active(), opens);
    if (opens) {
      EXPECT_EQ(Set.LastRecord(), 3);
      Set.CloseRecSet();
      continue;
    }
    EXPECT_EQ(Events, Log{"BeforeOpen"});
    ExpectBox(0,
              TildeToLineBreak(OpenError("The file holds 4 records, more than the 3 this program makes: it is "
                                         "damaged or was written by another program, and was left as it "
                                         "is.~Restore it from a backup to open it.")),
              MB_ICONSTOP);
    EXPECT_EQ(FileBytes(), Records(4));
    SharedFile other; // the refused file is not held
    EXPECT_TRUE(other.Open(Set.FileName, FileAccess::ReadWrite, FileSharing::DenyWrite));
  }
}

// ---- Appending, posting, record size ----------------------------------------------------

TEST_F(RecordSetTest, NewRecAppendsAZeroRecordOverAPartialTailAndPostWritesTheBuffer) {
  OpenOn(Records(3, 4));
  Set.NewRec();
  EXPECT_EQ(Events, (Log{"BeforeNewRec", "Read 0", "AfterNewRec"}));
  EXPECT_EQ(FileBytes(), Records(3) + QByteArray(Size, '\0'));
  EXPECT_EQ(Set.CurrentRecord(), 4);
  EXPECT_EQ(Set.LastRecord(), 4);

  Events.clear();
  Set.OnBeforePost = [this](TComponent*) { std::fill_n(Set.RecordBuffer(), Size, 9); };
  Set.PostRec();
  EXPECT_EQ(Events, Log{"AfterPost"});
  EXPECT_EQ(FileBytes(), RecordsNumbered({1, 2, 3, 9}));
}

// The cached column of one field follows every change the set makes: a post, an append, a
// delete, the removal of an appended record; each answer equals the file's bytes.
TEST_F(RecordSetTest, AFieldColumnFollowsPostsAppendsAndDeletes) {
  OpenOn(Records(3));
  auto column = [this] {
    const std::vector<std::uint8_t>& c = Set.FieldColumn(5, 2);
    return QByteArray(reinterpret_cast<const char*>(c.data()), qsizetype(c.size()));
  };
  auto fromFile = [this] {
    QByteArray expected;
    const QByteArray bytes = FileBytes();
    for (qsizetype at = 0; at + Size <= bytes.size(); at += Size) expected += bytes.mid(at + 5, 2);
    return expected;
  };
  EXPECT_EQ(column(), fromFile());
  Set.OnBeforePost = [this](TComponent*) { std::fill_n(Set.RecordBuffer(), Size, 7); };
  Set.FirstRec();
  Set.PostRec();
  EXPECT_EQ(column(), QByteArray("\x07\x07\x02\x02\x03\x03"));
  Set.NewRec();
  Set.PostRec();
  EXPECT_EQ(column(), fromFile());
  EXPECT_EQ(column().size(), 8);
  Set.RemoveLastRec();
  EXPECT_EQ(column(), fromFile());
  Driver.Answer(IDOK);
  Set.SetCurrentRecord(1);
  Set.DeleteRec();
  EXPECT_EQ(column(), QByteArray("\x02\x02\x03\x03"));
  EXPECT_EQ(column(), fromFile());
}

// Under a head limit a read fills only the head of the buffer and a post writes only the
// head of the record; a field column across the limit stays as the file is.
TEST_F(RecordSetTest, AHeadLimitReadsAndPostsTheHeadAlone) {
  OpenOn(Records(3));
  const auto column = [this] {
    const std::vector<std::uint8_t>& c = Set.FieldColumn(2, 4);
    return QByteArray(reinterpret_cast<const char*>(c.data()), qsizetype(c.size()));
  };
  const auto columnOfFile = [this] {
    QByteArray expected;
    for (int n = 0; n < 3; ++n) expected += FileBytes().mid(n * Size + 2, 4);
    return expected;
  };
  Set.FirstRec();
  Set.LimitToHead(4);
  Set.NextRec();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Set.RecordBuffer()), Size),
            Records(2).mid(Size, 4) + Records(1).mid(4));
  EXPECT_EQ(column(), columnOfFile());
  std::fill_n(Set.RecordBuffer(), Size, 9);
  Set.PostRec();
  EXPECT_EQ(FileBytes(), Records(1) + QByteArray(4, 9) + Records(2).mid(Size + 4) + Records(3).mid(2 * Size));
  EXPECT_EQ(column(), columnOfFile());
  Set.LimitToHead(0);
  Set.GetRec();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Set.RecordBuffer()), Size), FileBytes().mid(Size, Size));
}

// A table kept in memory reads its file once; every later read answers from memory, which
// the set's own writes keep as the file is (a post, an append, a delete).
TEST_F(RecordSetTest, RecordsKeptInMemoryFollowTheSetsOwnWrites) {
  Set.KeepRecordsInMemory = true;
  OpenOn(Records(3));
  const auto read = [this](int n) {
    Set.SetCurrentRecord(n);
    Set.GetRec();
    return QByteArray(reinterpret_cast<const char*>(Set.RecordBuffer()), Size);
  };
  EXPECT_EQ(read(2), Records(3).mid(Size, Size));
  WriteFile(Records(3).replace(0, 1, "\x05")); // behind the set's back: not seen
  EXPECT_EQ(read(1), Records(1));
  Set.OnBeforePost = [this](TComponent*) { std::fill_n(Set.RecordBuffer(), Size, 7); };
  Set.PostRec();
  Set.NewRec();
  EXPECT_EQ(read(4), QByteArray(Size, 0));
  Driver.Answer(IDOK);
  Set.SetCurrentRecord(2);
  Set.DeleteRec();
  EXPECT_EQ(FileBytes(), RecordsNumbered({7, 3, 0}));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(read(n), FileBytes().mid((n - 1) * Size, Size)) << n;
  EXPECT_EQ(Set.FieldColumn(0, Size).size(), std::size_t(3 * Size));
}

TEST_F(RecordSetTest, RecSizeBelow32OrUnchangedKeepsTheBufferOtherwiseAllocatesAZeroedOne) {
  std::fill_n(Set.RecordBuffer(), Size, 0xAB);
  Set.SetRecSize(20);
  Set.SetRecSize(Size);
  EXPECT_EQ(Set.RecSize(), Size);
  EXPECT_EQ(Set.RecordBuffer()[Size - 1], 0xAB);
  Set.SetRecSize(920);
  EXPECT_EQ(Set.RecSize(), 920);
  EXPECT_TRUE(std::all_of(Set.RecordBuffer(), Set.RecordBuffer() + 920, [](std::uint8_t b) { return b == 0; }));
}

// ---- Deleting -----------------------------------------------------------------------

struct DeleteCase {
  const char* Name;
  int Deleted;
  std::vector<int> Left;
  int Current;
  Log Events;
};

class Deleting : public RecordSetTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(Deleting, MovesTheFollowingRecordsDown) {
  const DeleteCase& c = GetParam();
  OpenOn(Records(5));
  Set.SetCurrentRecord(c.Deleted);
  Driver.Answer(IDOK);
  Set.DeleteRec();
  ExpectBox(0, "Confirm request~Delete current record from database?", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(FileBytes(), RecordsNumbered(c.Left));
  EXPECT_EQ(Set.LastRecord(), 4);
  EXPECT_EQ(Set.CurrentRecord(), c.Current);
  EXPECT_EQ(Events, c.Events);
  EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSet, Deleting,
    testing::Values(DeleteCase{"Middle", 2, {1, 3, 4, 5}, 2,
                               {"BeforeDelete", "Read 3", "Read 4", "Read 5", "Read 3", "AfterDelete"}},
                    DeleteCase{"Last", 5, {1, 2, 3, 4}, 1, {"BeforeDelete", "Read 1", "AfterDelete"}},
                    DeleteCase{"First", 1, {2, 3, 4, 5}, 1,
                               {"BeforeDelete", "Read 2", "Read 3", "Read 4", "Read 5", "Read 2", "AfterDelete"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Refusals and vetoes: the file and the set stay as they were ------------------------

struct RefusalCase {
  const char* Name;
  int Records;
  std::function<void(RecordSetTest&)> Arrange;
  std::function<void(TRecordSet&)> Act;
  Log Events;
  QString BoxText; // empty: no box
  unsigned BoxFlags;
};

class Refusal : public RecordSetTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, LeavesTheFileAsItWas) {
  const RefusalCase& c = GetParam();
  OpenOn(Records(c.Records));
  Set.SetCurrentRecord(c.Records);
  if (c.Arrange) c.Arrange(*this);
  c.Act(Set);
  EXPECT_EQ(FileBytes(), Records(c.Records));
  EXPECT_TRUE(Set.Active());
  EXPECT_EQ(Set.LastRecord(), c.Records);
  EXPECT_EQ(Events, c.Events);
  if (c.BoxText.isEmpty()) EXPECT_TRUE(Driver.Boxes.empty());
  else ExpectBox(0, c.BoxText, c.BoxFlags);
}

const QString DeleteQuestion = QStringLiteral("Confirm request~Delete current record from database?");
constexpr unsigned QuestionFlags = MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;

INSTANTIATE_TEST_SUITE_P(
    RecordSet, Refusal,
    testing::Values(
        RefusalCase{"DeletingTheOnlyRecord", 1, nullptr, &TRecordSet::DeleteRec, {},
                    "Unable to delete current record~you cannot delete the first record when~its the only "
                    "record in the database.",
                    MB_ICONSTOP},
        RefusalCase{"DeleteAnsweredCancel", 3, [](RecordSetTest& t) { t.Driver.Answer(IDCANCEL); },
                    &TRecordSet::DeleteRec, {}, DeleteQuestion, QuestionFlags},
        RefusalCase{"NewRecAtMaxRec", 3, [](RecordSetTest& t) { t.Set.MaxRec = 3; }, &TRecordSet::NewRec, {},
                    "Unable to create new record.~You have reached the maximum number of records that~can be "
                    "created with this version of the program.",
                    MB_ICONSTOP},
        RefusalCase{"DeleteVetoed", 3,
                    [](RecordSetTest& t) {
                      t.Driver.Answer(IDOK);
                      t.Veto(&TRecordSet::OnBeforeDelete, "BeforeDelete");
                    },
                    &TRecordSet::DeleteRec, {"BeforeDelete"}, DeleteQuestion, QuestionFlags},
        RefusalCase{"DeleteStoppedByARaise", 3,
                    [](RecordSetTest& t) {
                      t.Driver.Answer(IDOK);
                      t.Set.OnBeforeDelete = [](TComponent*) {
                        throw ERecordSetException("This City record cannot be deleted.");
                      };
                    },
                    [](TRecordSet& s) { EXPECT_THROW(s.DeleteRec(), ERecordSetException); }, {}, DeleteQuestion,
                    QuestionFlags},
        RefusalCase{"NewRecVetoed", 3, [](RecordSetTest& t) { t.Veto(&TRecordSet::OnBeforeNewRec, "BeforeNewRec"); },
                    &TRecordSet::NewRec, {"BeforeNewRec"}, {}, 0},
        RefusalCase{"PostVetoed", 3,
                    [](RecordSetTest& t) {
                      std::fill_n(t.Set.RecordBuffer(), Size, 9);
                      t.Veto(&TRecordSet::OnBeforePost, "BeforePost");
                    },
                    &TRecordSet::PostRec, {"BeforePost"}, {}, 0},
        RefusalCase{"CloseVetoed", 3, [](RecordSetTest& t) { t.Veto(&TRecordSet::OnBeforeClose, "BeforeClose"); },
                    &TRecordSet::CloseRecSet, {"BeforeClose"}, {}, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Failed file access -----------------------------------------------------------------

using test::FileSizeLimit;

struct FailureCase {
  const char* Name;
  int Records;
  rlim_t SizeLimit; // 0: none
  int CutTo;        // the file is cut to this length after the open; -1: not cut
  std::function<void(RecordSetTest&)> Act;
  Log Events;
  int Current;
  QString Reason;
};

class Failure : public RecordSetTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, RaisesWithPathAndReasonAndLeavesTheFileAsItWas) {
  const FailureCase& c = GetParam();
  OpenOn(Records(c.Records));
  if (c.CutTo >= 0) {
    ASSERT_TRUE(QFile::resize(Set.FileName, c.CutTo));
  }
  const QByteArray before = FileBytes();
  std::optional<FileSizeLimit> limit;
  if (c.SizeLimit) limit.emplace(c.SizeLimit);
  try {
    c.Act(*this);
    ADD_FAILURE() << "no exception";
  } catch (const ERecordSetException& e) {
    EXPECT_TRUE(e.message().contains(QFileInfo(Set.FileName).absoluteFilePath())) << e.what();
    EXPECT_TRUE(e.message().endsWith(c.Reason)) << e.what();
  }
  limit.reset();
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(Set.LastRecord(), c.Records);
  EXPECT_EQ(Set.CurrentRecord(), c.Current);
  EXPECT_EQ(Events, c.Events);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSet, Failure,
    testing::Values(
        FailureCase{"PostBeyondTheSizeLimit", 5, 64, -1,
                    [](RecordSetTest& t) {
                      t.Set.SetCurrentRecord(3);
                      t.Set.PostRec();
                    },
                    {"BeforePost"}, 3, SystemErrorText(EFBIG)},
        FailureCase{"NewRecWrittenOnlyInPart", 3, 100, -1, [](RecordSetTest& t) { t.Set.NewRec(); },
                    {"BeforeNewRec"}, 1, SystemErrorText(EFBIG)},
        FailureCase{"DeleteFailingMidwayIsUndone", 5, 64, -1,
                    [](RecordSetTest& t) {
                      t.Set.SetCurrentRecord(2);
                      t.Driver.Answer(IDOK);
                      t.Set.DeleteRec();
                    },
                    {"BeforeDelete", "Read 3", "Read 4", "Read 2"}, 2, SystemErrorText(EFBIG)},
        FailureCase{"ReadOfARecordCutShort", 3, 0, 70, [](RecordSetTest& t) { t.Set.LastRec(); }, {}, 3,
                    "The file ends before the record."}),
    [](const auto& info) { return std::string(info.param.Name); });

// The set holds its file alone, so the length it knows from the open and its own writes is
// the file's: a failed append is cut back to the length after the appends before it.
TEST_F(RecordSetTest, AFailedAppendKeepsTheRecordsAppendedBeforeIt) {
  OpenOn(Records(3));
  Set.NewRec();
  Set.NewRec();
  {
    FileSizeLimit limit(5 * Size + 10);
    EXPECT_THROW(Set.NewRec(), ERecordSetException);
  }
  EXPECT_EQ(FileBytes(), Records(3) + QByteArray(2 * Size, 0));
  EXPECT_EQ(Set.LastRecord(), 5);
  EXPECT_EQ(Set.RecordCount(), 5);
}

TEST_F(RecordSetTest, AFailedWriteBackAtCloseStillLetsTheFileGo) {
  OpenOn(Records(5));
  Set.OnBeforeClose = [this](TComponent*) {
    Events.push_back("BeforeClose");
    Set.SetCurrentRecord(3);
    Set.PostRec();
  };
  {
    FileSizeLimit full(64);
    EXPECT_THROW(Set.CloseRecSet(), ERecordSetException);
  }
  EXPECT_FALSE(Set.Active());
  EXPECT_EQ(Events, (Log{"BeforeClose", "BeforePost", "AfterClose"}));

  // The next open takes the file it names, not the one the failed close left behind.
  const QString other = Dir.filePath("OTHER.P21");
  Set.FileName = other;
  WriteFile(Records(2));
  Set.OpenRecSet();
  EXPECT_TRUE(Set.Active());
  EXPECT_EQ(Set.LastRecord(), 2);
}

// ---- Another process holds the file ---------------------------------------------------------

TEST_F(RecordSetTest, AFileHeldByAnotherProcessOpensBrowseOnlyAndRefusesWrites) {
  WriteFile(Records(3));
  test::OtherProcessHold other(Set.FileName);
  ASSERT_TRUE(other.Holding);
  SharedFile probe;
  EXPECT_EQ(probe.Open(Set.FileName, FileAccess::ReadWrite, FileSharing::DenyWrite).Result, FileResult::InUse);

  Set.OpenRecSet();
  ASSERT_TRUE(Set.Active());
  EXPECT_TRUE(Set.BrowseOnly());
  EXPECT_EQ(Set.LastRecord(), 3);
  ExpectBox(0,
            QFileInfo(Set.FileName).absoluteFilePath() +
                " is already in use!~~The file has been opened in browse only mode. You will not be able to "
                "record any changes.~~Close the client in the other copy of the program, then open it again here to "
                "record changes.",
            MB_ICONINFORMATION);

  for (auto write : {&TRecordSet::PostRec, &TRecordSet::NewRec, &TRecordSet::DeleteRec}) {
    try {
      (Set.*write)();
      ADD_FAILURE() << "a write was not refused";
    } catch (const ERecordSetException& e) {
      EXPECT_EQ(e.message(), "Function is not executable in browse mode.");
    }
  }
  Set.OnBeforeClose = [this](TComponent*) { Set.PostRec(); }; // the write-back of the data module
  EXPECT_NO_THROW(Set.CloseRecSet());
  EXPECT_FALSE(Set.Active());
  EXPECT_EQ(FileBytes(), Records(3));

  // Without ShowOpenMode the fallback is silent; without deny-write there is none.
  TRecordSet quiet(nullptr), denyNone(nullptr);
  for (TRecordSet* s : {&quiet, &denyNone}) s->FileName = Set.FileName;
  quiet.FileShareMode = smShareDenyWrite;
  quiet.ShowOpenMode = false;
  quiet.OpenRecSet();
  EXPECT_TRUE(quiet.BrowseOnly());
  denyNone.OpenRecSet();
  EXPECT_FALSE(denyNone.Active());
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  ExpectBox(1, OpenError(SharingViolationText), MB_ICONSTOP);

  other.Release();
  Set.OpenRecSet();
  EXPECT_TRUE(Set.Active());
  EXPECT_FALSE(Set.BrowseOnly());
  EXPECT_EQ(Driver.Boxes.size(), 2u);
}

// A file the user may only read opens browse-only as well, but its notice says the file is
// read-only rather than sending the user after another running copy, and who can let the user
// write it (as root the tests read it as another user).
TEST_F(RecordSetTest, AFileThatCannotBeWrittenOpensBrowseOnlyWithTheReadOnlyNotice) {
  WriteFile(Records(3));
  {
    test::NoWriteAccess readOnly(Set.FileName);
    ASSERT_TRUE(readOnly.Taken) << "write access to the file could not be taken away";
    Set.OpenRecSet();
  }
  ASSERT_TRUE(Set.Active());
  EXPECT_TRUE(Set.BrowseOnly());
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  ExpectBox(0,
            QFileInfo(Set.FileName).absoluteFilePath() +
                " is read-only!~~The file has been opened in browse only mode. You will not be able to record any "
                "changes.~~" +
                (::geteuid() == 0 ? "Ask root, who owns it, to let you read and write it, then try again."
                                  : "It is this user's own file: give yourself permission to read and write it, then "
                                    "try again."),
            MB_ICONINFORMATION);
  EXPECT_THROW(Set.PostRec(), ERecordSetException);
  Set.CloseRecSet();
  EXPECT_EQ(FileBytes(), Records(3));
}

} // namespace
} // namespace qx
